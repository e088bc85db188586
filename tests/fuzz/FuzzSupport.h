// What the fuzz targets share: the two libFuzzer entry points every target defines, an in-memory
// resource source (the archive the game would read an item from), a check that stops the run when a
// reader breaks its own promise, and small helpers over the input bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/rez/QorRez.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fuzz {

typedef std::vector<uint8_t> Bytes;

// A reader's promise that failed on this input: reported and the run stopped, so the fuzzer keeps
// the input as a finding just as it keeps a crash.
#define FUZZ_CHECK(cond)                                                                               \
    do {                                                                                               \
        if (!(cond)) {                                                                                 \
            fprintf(stderr, "%s:%d: the check %s failed\n", __FILE__, __LINE__, #cond);                \
            abort();                                                                                   \
        }                                                                                              \
    } while (0)

// Items held in memory; Get hands out exact-size new[] copies with no terminator, as the archive does.
class MemRez : public CQorRez {
public:
    std::map<std::string, Bytes> items;
    bool Get(const char* path, void** data, long* size, char** foundName, int* foundNameSize) override;
};

// The bytes of a file, empty when it cannot be read.
Bytes ReadFile(const std::string& path);
// A file in a private folder made once per process (removed at exit), holding the bytes: for the
// readers the game hands a path rather than bytes.
std::string WriteScratchFile(const char* name, const uint8_t* data, size_t size);
// A font file the text targets load, from the system's fonts.
std::string FontPath();

} // namespace fuzz
