// The phrase library at its largest: 10,000 phrases added one after another (as a server reply or
// the game's own file adds them), and the game's phrase file of 10,000 read back, as the game reads
// it before its first picture.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/web/QorEncrypt.h"
#include "game/puzzle/PhraseMgr.h"

namespace {

std::string DataPath(const char* name)
{
    const char* dir = getenv("LEXITROPE2_DATA");
    return std::string(dir ? dir : LEX_BENCH_DATA_DIR) + "/Data/" + name;
}

// Phrase i's text, letters only as a phrase's must be.
std::string Text(int i)
{
    std::string text = "phrase number " + std::to_string(i);
    for (char& c : text)
        if (c >= '0' && c <= '9')
            c = (char)('a' + c - '0');
    return text;
}

void Fill(CPhraseMgr& mgr)
{
    for (int i = 0; i < PHRASE_MAX_SLOTS; ++i)
        mgr.AddPhrase((DWORD)i + 1, "things", Text(i).c_str(), i % 2 ? "Credit" : "", 0);
}

void BM_AddTenThousandPhrases(benchmark::State& state)
{
    std::unique_ptr<CPhraseMgr> mgr(new CPhraseMgr);
    for (auto _ : state) {
        mgr->Init();
        Fill(*mgr);
        benchmark::DoNotOptimize(mgr->GetNumValidPhrases());
    }
}

void BM_LoadTenThousandPhraseFile(benchmark::State& state)
{
    if (!QorEncryptLoadKeyFile(DataPath("scrambler.key").c_str())) {
        state.SkipWithError("no scrambler key; run scripts/bench, which makes the data");
        return;
    }
    std::unique_ptr<CPhraseMgr> mgr(new CPhraseMgr);
    mgr->Init();
    Fill(*mgr);
    char path[] = "/tmp/lexitrope2-phrases-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0 || !mgr->SavePhrasesToFile(path, true, true)) {
        state.SkipWithError("cannot write the phrase file");
        return;
    }
    close(fd);
    int loaded = 0;
    for (auto _ : state) {
        mgr->Init();
        loaded = mgr->LoadPhrasesFromFile(path);
        benchmark::DoNotOptimize(loaded);
    }
    unlink(path);
    state.counters["phrases"] = loaded;
}

} // namespace

BENCHMARK(BM_AddTenThousandPhrases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTenThousandPhraseFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
