// The replay driver: the fuzz targets built with the ordinary compiler and run over saved inputs
// (every file in the folders or the files named on the command line), so every run of the tests
// feeds each reader the inputs that once broke it. It fails on the first input a target rejects and,
// through the sanitizers, on any memory or undefined-behaviour fault; an input that takes longer than
// LEX_FUZZ_SLOW_SECONDS (default 30) counts as a hang.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; i++) {
        std::error_code ec;
        if (std::filesystem::is_directory(argv[i], ec)) {
            // Names starting with a dot (the file that keeps an empty folder in git) are no inputs.
            for (const auto& e : std::filesystem::directory_iterator(argv[i], ec))
                if (e.is_regular_file() && e.path().filename().string()[0] != '.')
                    inputs.push_back(e.path().string());
        } else if (std::filesystem::is_regular_file(argv[i], ec)) {
            inputs.push_back(argv[i]);
        } else {
            fprintf(stderr, "replay: %s is neither a folder nor a file\n", argv[i]);
            return 2;
        }
    }
    std::sort(inputs.begin(), inputs.end());
    const char* slow = getenv("LEX_FUZZ_SLOW_SECONDS");
    double limit = slow && atof(slow) > 0 ? atof(slow) : 30.0;
    for (const std::string& path : inputs) {
        fuzz::Bytes bytes = fuzz::ReadFile(path);
        fprintf(stderr, "replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
        auto start = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds > limit) {
            fprintf(stderr, "replay: %s took %.1f s, past %.0f s: a hang\n", path.c_str(), seconds, limit);
            return 1;
        }
    }
    printf("replay: %zu inputs, no fault\n", inputs.size());
    return 0;
}
