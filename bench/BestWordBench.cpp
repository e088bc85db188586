// The Strategy big-word button searches the whole 7 x 7 grid for its best word while the player
// waits. This measures that search over the shipped dictionary (build/data/Data/wordtree.qwt, made
// by tools/wordtree) beside the same search over a hash table of the same words and their prefixes:
// both walk the paths of neighbouring tiles up to 12, score every word they meet (the ones that
// begin no longer word too) and go on only where a longer word begins; the ratio between the two
// runs is the speed-up.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Kez.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/GridSearch.h"
#include "game/puzzle/LetterChain.h"
#include "game/puzzle/LetterUtils.h"
#include "game/puzzle/WordSearch.h"
#include "game/shell/Logics.h"
#include "game/shell/PlayPlaceholders.h"
#include "core/word/QorWordMgr.h"
#include "platform/host/SdlWindow.h"

namespace {

// A full grid of common letters (no blanks), the same for every run.
const char kGrid[7][8] = { "SEATRON", "LIDEMAP", "TORENSA", "CALIPER", "NOTEDSH", "MARINES", "GOLDTEA" };

std::string TreePath()
{
    const char* dir = getenv("LEXITROPE2_DATA");
    return std::string(dir ? dir : LEX_BENCH_DATA_DIR) + "/Data/wordtree.qwt";
}

// Hands every word of the tree to a list.
class CWordCollector : public CQorWordMgr {
public:
    std::vector<std::string> m_words;
    void GetAllWords_Return(const char* word) override { m_words.push_back(word); }
};

// The engine and the play screen's grid, which the search copies its letters from.
bool MakeGrid()
{
    static host::CSdlWindow s_window;
    static bool s_bMade = false;
    if (s_bMade)
        return true;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    host::WindowDesc desc = { "best word benchmark", 1024, 768, false, true, false };
    if (!s_window.Open(desc) || !g_Kez.Init(&s_window, 1024, 768, 32, 0x1680 | KEZFLAG_NOSOUND))
        return false;
    AddLogics(&g_Kez);
    PlayPlaceholders_Make(); // the tiles' pictures, which a cell needs before it takes a letter
    GridInit_struct init = { 60, 60, 7, 7, 6, 9, 422, 210 };
    if (!g_GridMgr.Init(&init))
        return false;
    for (int row = 0; row < 7; row++)
        for (int col = 0; col < 7; col++)
            g_GridMgr.SetLetterAtCow(col, row, LU_CharToLetter(kGrid[row][col]));
    s_bMade = true;
    return true;
}

bool LoadDictionary()
{
    static bool s_bLoaded = false, s_bTried = false;
    if (!s_bTried) {
        s_bTried = true;
        s_bLoaded = g_WordMgr.Init(nullptr, nullptr, false, false, false)
            && g_WordMgr.ReadWordTreeFromFile(TreePath().c_str()) > 0
            && g_BadWords.Init(nullptr, nullptr, false, false, false);
    }
    return s_bLoaded;
}

void BM_TrieSearch(benchmark::State& state)
{
    if (!LoadDictionary()) {
        state.SkipWithError("no word tree; run scripts/bench, which makes the data");
        return;
    }
    if (!MakeGrid()) {
        state.SkipWithError("no offscreen engine");
        return;
    }
    CGridSearch search;
    for (auto _ : state) {
        CWordSearch best;
        benchmark::DoNotOptimize(search.FindBestWord(&g_GridMgr, best));
    }
    state.counters["best_points"] = search.GetBestPoints();
}

// The same search over a hash table: every stored word and every prefix of one, each marked with
// whether it is a word and whether a longer word begins with it, so that the walk prunes by prefix
// as the trie's search does and goes to the same 12 tiles, scoring each word it meets, whether or
// not a longer one begins with it.
struct Plain {
    enum { kWord = 1, kLonger = 2 };
    std::unordered_map<std::string, unsigned char> entries;
    bool used[7][7] = {};
    int found = 0;
    int best = 0;
    void Add(const std::string& word)
    {
        entries[word] |= kWord;
        for (size_t n = 1; n < word.size(); n++)
            entries[word.substr(0, n)] |= kLonger;
    }
    void Walk(int col, int row, std::string& text, int tiles)
    {
        text.push_back(kGrid[row][col]);
        auto it = entries.find(text);
        if (it != entries.end()) {
            used[col][row] = true;
            if (tiles >= 3 && (it->second & kWord)) {
                found++;
                int points = CLetterChain::GetPointsForWord(text.c_str());
                if (points > best)
                    best = points;
            }
            if (tiles < CWordSearch::MAX_LENGTH && (it->second & kLonger))
                for (int dc = -1; dc <= 1; dc++)
                    for (int dr = -1; dr <= 1; dr++) {
                        int c = col + dc, r = row + dr;
                        if ((dc || dr) && c >= 0 && c < 7 && r >= 0 && r < 7 && !used[c][r])
                            Walk(c, r, text, tiles + 1);
                    }
            used[col][row] = false;
        }
        text.pop_back();
    }
};

void BM_HashSetPrunedSearch(benchmark::State& state)
{
    if (!LoadDictionary()) {
        state.SkipWithError("no word tree; run scripts/bench, which makes the data");
        return;
    }
    Plain plain;
    // The same words as the tree holds.
    CWordCollector collector;
    if (!collector.Init(nullptr, nullptr, false, false, false)
        || collector.ReadWordTreeFromFile(TreePath().c_str()) <= 0) {
        state.SkipWithError("the word tree did not load");
        return;
    }
    collector.GetAllWords();
    for (auto& w : collector.m_words)
        plain.Add(w);
    collector.Term();
    for (auto _ : state) {
        plain.found = 0;
        plain.best = 0;
        std::string text;
        for (int col = 0; col < 7; col++)
            for (int row = 0; row < 7; row++)
                plain.Walk(col, row, text, 1);
        benchmark::DoNotOptimize(plain.found);
    }
    state.counters["words_found"] = plain.found;
    state.counters["best_points"] = plain.best;
}

} // namespace

BENCHMARK(BM_TrieSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashSetPrunedSearch)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
