// The program entry. For now it only answers --help and --version; the window comes with the host layer.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--version")) {
            printf("lexitrope2 2.0.0\n");
            return 0;
        }
        if (!strcmp(argv[i], "--help")) {
            printf("usage: lexitrope2 [--help] [--version]\n");
            return 0;
        }
        fprintf(stderr, "lexitrope2: unknown option '%s' (see --help)\n", argv[i]);
        return 2;
    }
    return 0;
}
