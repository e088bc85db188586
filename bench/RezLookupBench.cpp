// How fast the archive finds items by path: every screen, sound and image set is looked up this way
// when it loads. The archive holds 5,000 items in 50 directories of 100 items each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/rez/RezFormat.h"
#include "engine/rez/RezMgr.h"

namespace {

// Goes through RezPutU32, so the numbers in the blocks get the same byte order as those in the
// header.
void PutU32(std::vector<BYTE>* v, DWORD x)
{
    BYTE b[4];
    RezPutU32(b, x);
    v->insert(v->end(), b, b + 4);
}

// The closing zero is written even for an empty string, which therefore takes one byte.
void PutStr(std::vector<BYTE>* v, const std::string& s)
{
    v->insert(v->end(), s.begin(), s.end());
    v->push_back(0);
}

const int kDirs = 50, kItemsPerDir = 100;

std::string DirName(int d)
{
    return "FOLDER" + std::to_string(d);
}
std::string ItemName(int i)
{
    return "ITEM" + std::to_string(i);
}

// Each item holds 16 bytes; the directory blocks follow the data, the root block comes last.
std::vector<BYTE> MakeArchive()
{
    // The header's room is taken first, so that out.size() is at every later step an offset from
    // the archive's start; its fields wait until the root block's place is known.
    std::vector<BYTE> out(REZ_HEADER_SIZE, 0);
    std::vector<DWORD> dirPos, dirSize;
    const DWORD pcx = CRezMgr::StrToType("PCX");
    for (int d = 0; d < kDirs; d++) {
        DWORD dataPos = (DWORD)out.size();
        out.insert(out.end(), 16 * kItemsPerDir, (BYTE)d);
        std::vector<BYTE> block;
        // Seven numbers and two strings make an entry: ITEM0 takes 28 + 6 + 1 = 35 bytes, ITEM10
        // takes 36.
        for (int i = 0; i < kItemsPerDir; i++) {
            PutU32(&block, REZ_ENTRY_ITEM);
            // Item 3's bytes begin 48 past the directory's first.
            PutU32(&block, dataPos + 16 * i);
            PutU32(&block, 16);
            PutU32(&block, 0);
            PutU32(&block, 0);
            PutU32(&block, pcx);
            PutU32(&block, 0);
            PutStr(&block, ItemName(i));
            PutStr(&block, "");
        }
        // Must be read before the block is appended, or it would point past the block's end.
        dirPos.push_back((DWORD)out.size());
        dirSize.push_back((DWORD)block.size());
        out.insert(out.end(), block.begin(), block.end());
    }
    // Built only now, since its entries need the position and size of each directory block.
    std::vector<BYTE> root;
    for (int d = 0; d < kDirs; d++) {
        PutU32(&root, REZ_ENTRY_DIR);
        PutU32(&root, dirPos[d]);
        PutU32(&root, dirSize[d]);
        PutU32(&root, 0);
        PutStr(&root, DirName(d));
    }
    DWORD rootPos = (DWORD)out.size();
    out.insert(out.end(), root.begin(), root.end());
    out[REZ_HDR_CR] = 0x0D;
    out[REZ_HDR_LF] = 0x0A;
    out[REZ_HDR_EOF] = 0x1A;
    RezPutU32(&out[REZ_HDR_VERSION], REZ_FORMAT_VERSION);
    RezPutU32(&out[REZ_HDR_ROOT_POS], rootPos);
    RezPutU32(&out[REZ_HDR_ROOT_SIZE], (DWORD)root.size());
    RezPutU32(&out[REZ_HDR_NEXT_WRITE], (DWORD)out.size());
    return out;
}

void BM_RezLookupByPath(benchmark::State& state)
{
    // Declared before mgr, so the bytes outlive the manager that opens them.
    std::vector<BYTE> image = MakeArchive();
    CRezMgr mgr;
    if (!mgr.OpenFromMemory(image.data(), (DWORD)image.size())) {
        state.SkipWithError("the benchmark archive did not open");
        return;
    }
    // Paths in the game's own form, spread over every directory and item.
    std::vector<std::string> paths;
    // Built ahead of the timed loop, so that no string making is measured. Neighbouring paths
    // differ in directory: k = 3 gives FOLDER3\ITEM11, as 111 % 100 is 11.
    for (int k = 0; k < kDirs * kItemsPerDir; k++)
        paths.push_back(DirName(k % kDirs) + "\\" + ItemName((k * 37) % kItemsPerDir));
    const DWORD pcx = CRezMgr::StrToType("PCX");
    size_t next = 0, found = 0;
    for (auto _ : state) {
        CRezItm* item = mgr.GetRezFromPath(paths[next].c_str(), pcx);
        // Adds 1 for a hit and 0 for a null result.
        found += item != nullptr;
        benchmark::DoNotOptimize(item);
        if (++next == paths.size())
            next = 0;
    }
    // One lookup per iteration, so a smaller count means that some of the time measured was for
    // misses.
    if (found != (size_t)state.iterations())
        state.SkipWithError("a lookup missed");
    state.SetItemsProcessed(state.iterations());
    state.counters["lookups_per_s"]
        = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RezLookupByPath);

} // namespace

BENCHMARK_MAIN();
