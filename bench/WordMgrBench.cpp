// How fast the dictionary answers and loads: the play screen looks up every word the player drags and
// the best-word search probes it many times per grid, and start-up reads the whole word tree. Run over
// the same ~115,000 words the game ships (Debian's wamerican-large, filtered as tools/wordtree does),
// against std::unordered_set<std::string>.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "core/word/QorWordMgr.h"

namespace {

const char* kList = "/usr/share/dict/american-english-large";

// Counts the bytes a container takes from the heap.
size_t s_nHashBytes = 0;
template <typename T> struct CountingAlloc {
    typedef T value_type;
    CountingAlloc() = default;
    template <typename U> CountingAlloc(const CountingAlloc<U>&) { }
    T* allocate(size_t n)
    {
        s_nHashBytes += n * sizeof(T);
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n)
    {
        s_nHashBytes -= n * sizeof(T);
        std::allocator<T>().deallocate(p, n);
    }
    template <typename U> bool operator==(const CountingAlloc<U>&) const { return true; }
    template <typename U> bool operator!=(const CountingAlloc<U>&) const { return false; }
};

struct Fixture {
    std::vector<std::string> words; // in the list's order
    std::vector<std::string> hits; // the same words shuffled, lower case as a player would type them
    std::vector<std::string> misses; // words with one letter changed, not in the list, shuffled
    std::unordered_set<std::string> set;
    CQorWordMgr dict;
    std::string treePath;
    size_t hashBytes = 0;

    Fixture()
    {
        std::ifstream in(kList);
        std::string line;
        while (std::getline(in, line))
            if (line.size() >= 3 && line.size() <= 24
                && std::all_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
                words.push_back(line);
        // The set is filled in the list's order and asked in another, so neither structure gets the
        // queries in the order its memory was laid out.
        set.insert(words.begin(), words.end());
        hits = words;
        std::mt19937 rng(7);
        std::shuffle(hits.begin(), hits.end(), rng);
        // Built the way tools/wordtree builds it, then read back the way start-up reads it, so the
        // nodes lie in the file's order as they do in the game.
        CQorWordMgr built;
        built.Init(nullptr, nullptr, true, false, true);
        for (const std::string& w : words)
            built.AddWord(w.c_str());
        for (const std::string& w : words) {
            std::string m = w;
            m[m.size() / 2] = (char)('a' + (m[m.size() / 2] - 'a' + 7) % 26);
            if (!set.count(m))
                misses.push_back(m);
        }
        std::shuffle(misses.begin(), misses.end(), rng);

        std::unordered_set<std::string, std::hash<std::string>, std::equal_to<std::string>,
            CountingAlloc<std::string>>
            counted(words.begin(), words.end());
        hashBytes = s_nHashBytes;
        for (const std::string& w : words)
            if (w.size() > 15) // longer than the short-string buffer: the text is on the heap too
                hashBytes += w.size() + 1;

        char tmpl[] = "/tmp/wordtreebenchXXXXXX";
        int fd = mkstemp(tmpl);
        if (fd >= 0)
            close(fd);
        treePath = tmpl;
        built.SaveWordTreeToFile(treePath.c_str());
        dict.Init(nullptr, nullptr, true, false, true);
        dict.ReadWordTreeFromFile(treePath.c_str());
    }
    ~Fixture() { remove(treePath.c_str()); }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

void BM_ExistWord_Trie(benchmark::State& state)
{
    Fixture& f = Data();
    size_t i = 0, found = 0;
    for (auto _ : state) {
        found += f.dict.ExistWord(f.hits[i].c_str());
        if (++i == f.hits.size())
            i = 0;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
    state.counters["words"] = (double)f.words.size();
    const CQorWordIndex* index = f.dict.GetIndex();
    state.counters["bytes_per_word"]
        = (double)(f.dict.GetTreeMemUsage() + (index ? index->GetMemUsage() : 0)) / f.words.size();
}
BENCHMARK(BM_ExistWord_Trie);

void BM_ExistWord_HashSet(benchmark::State& state)
{
    Fixture& f = Data();
    size_t i = 0, found = 0;
    for (auto _ : state) {
        found += f.set.count(f.hits[i]);
        if (++i == f.hits.size())
            i = 0;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_per_word"] = (double)f.hashBytes / f.words.size();
}
BENCHMARK(BM_ExistWord_HashSet);

// The same lookups in the list's order, where each word shares its first letters with the one before,
// as the best-word search's probes do: the paths the trie walks are then in the cache.
void BM_ExistWord_Trie_ListOrder(benchmark::State& state)
{
    Fixture& f = Data();
    size_t i = 0, found = 0;
    for (auto _ : state) {
        found += f.dict.ExistWord(f.words[i].c_str());
        if (++i == f.words.size())
            i = 0;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExistWord_Trie_ListOrder);

void BM_ExistWord_HashSet_ListOrder(benchmark::State& state)
{
    Fixture& f = Data();
    size_t i = 0, found = 0;
    for (auto _ : state) {
        found += f.set.count(f.words[i]);
        if (++i == f.words.size())
            i = 0;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExistWord_HashSet_ListOrder);

void BM_MissWord_Trie(benchmark::State& state)
{
    Fixture& f = Data();
    size_t i = 0, found = 0;
    for (auto _ : state) {
        found += f.dict.ExistWord(f.misses[i].c_str());
        if (++i == f.misses.size())
            i = 0;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MissWord_Trie);

void BM_MissWord_HashSet(benchmark::State& state)
{
    Fixture& f = Data();
    size_t i = 0, found = 0;
    for (auto _ : state) {
        found += f.set.count(f.misses[i]);
        if (++i == f.misses.size())
            i = 0;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MissWord_HashSet);

// Start-up's read: the word-tree file into a fresh manager.
void BM_ReadWordTreeFile(benchmark::State& state)
{
    Fixture& f = Data();
    int words = 0;
    for (auto _ : state) {
        CQorWordMgr m;
        m.Init(nullptr, nullptr, true, false, true);
        words = m.ReadWordTreeFromFile(f.treePath.c_str());
        benchmark::DoNotOptimize(words);
    }
    state.counters["words"] = words;
}
BENCHMARK(BM_ReadWordTreeFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
