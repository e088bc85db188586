// rezpack SOURCE_FOLDER OUT_FILE: packs a folder of the game's data into a REZ archive.
#include <cstdio>
#include <string>

#include "rezpack/RezPack.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: rezpack SOURCE_FOLDER OUT_FILE\n");
        return 2;
    }
    std::string error;
    if (!RezPackToFile(argv[1], argv[2], &error)) {
        fprintf(stderr, "rezpack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
