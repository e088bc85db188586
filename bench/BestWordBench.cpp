// The Strategy big-word button searches the whole 7 x 7 grid for its best word while the player
// waits. This measures that search over the shipped dictionary (build/data/Data/wordtree.qwt, made
// by tools/wordtree) beside the plain way: walk every path of neighbouring tiles and look each one up
// in a std::unordered_set of the same words. The plain walk has no prefix test to stop it, so it is
// capped at 6 letters (over a million paths) while the trie's search runs to its full 12; the ratio
// between the two runs is the speed-up.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Kez.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/GridSearch.h"
#include "game/puzzle/LetterUtils.h"
#include "game/puzzle/WordSearch.h"
#include "game/shell/Logics.h"
#include "game/shell/PlayPlaceholders.h"
#include "lib/word/QorWordMgr.h"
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

struct Plain {
    std::unordered_set<std::string> words;
    bool used[7][7] = {};
    int found = 0;
    void Walk(int col, int row, std::string& text)
    {
        used[col][row] = true;
        text.push_back(kGrid[row][col]);
        if (text.size() >= 3 && words.count(text))
            found++;
        if (text.size() < 6)
            for (int dc = -1; dc <= 1; dc++)
                for (int dr = -1; dr <= 1; dr++) {
                    int c = col + dc, r = row + dr;
                    if ((dc || dr) && c >= 0 && c < 7 && r >= 0 && r < 7 && !used[c][r])
                        Walk(c, r, text);
                }
        text.pop_back();
        used[col][row] = false;
    }
};

void BM_UnorderedSetEveryPath(benchmark::State& state)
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
        plain.words.insert(w);
    collector.Term();
    for (auto _ : state) {
        plain.found = 0;
        std::string text;
        for (int col = 0; col < 7; col++)
            for (int row = 0; row < 7; row++)
                plain.Walk(col, row, text);
        benchmark::DoNotOptimize(plain.found);
    }
    state.counters["words_found"] = plain.found;
}

} // namespace

BENCHMARK(BM_TrieSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedSetEveryPath)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
