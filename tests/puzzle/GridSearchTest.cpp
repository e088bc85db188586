// The best-word search on small dictionaries and grids.
#include <gtest/gtest.h>

#include "PuzzleTestEnv.h"
#include "game/puzzle/GridSearch.h"

using puzzletest::PuzzleTest;

namespace {

std::string Text(const CWordSearch& path)
{
    char text[32];
    path.GetWordString(text);
    return text;
}

} // namespace

TEST(WordSearch, PathOperations)
{
    CWordSearch path;
    EXPECT_EQ(-1, path.GetLetterAt(0));
    for (int i = 0; i < 12; i++)
        EXPECT_TRUE(path.AddLetterCow(i == 0 ? 17 : 1, i % 7, i / 7));
    EXPECT_FALSE(path.AddLetterCow(1, 6, 6));
    EXPECT_TRUE(path.ExistCow(4, 1));
    EXPECT_FALSE(path.ExistCow(6, 1));
    EXPECT_EQ("QUAAAAAAAAAAA", Text(path));
    EXPECT_EQ(-1, path.GetRowAt(12));
    EXPECT_FALSE(path.GetWordString(nullptr));

    CGridSearch search;
    EXPECT_FALSE(search.Init(21, 5, 0));
    ASSERT_TRUE(search.Init(3, 2, 7));
    EXPECT_EQ(7, search.GetValueAtCow(2, 1));
    EXPECT_EQ(0, search.GetValueAtCow(3, 1));
    search.SetValueAtCow(1, 0, 4);
    int col = -9, row = -9;
    EXPECT_EQ(4, search.GetUnTaggedValueFromPadDir(0, 1, 9, -1, col, row));
    EXPECT_EQ(1, col);
    EXPECT_EQ(0, row);
    EXPECT_EQ(-1, search.GetUnTaggedValueFromPadDir(0, 1, 4, -1, col, row));
    EXPECT_EQ(-1, col); // written even when outside
    col = -9;
    EXPECT_EQ(-1, search.GetUnTaggedValueFromPadDir(0, 1, 5, -1, col, row));
    EXPECT_EQ(-9, col);
    EXPECT_EQ(-1, search.GetUnTaggedValueFromPadDir(5, 5, 2, -1, col, row));
}

TEST_F(PuzzleTest, BestWordIsTheHighestScoringPathFoundFirst)
{
    SetGrid({ "CATSXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXTAB", "XXXXXXX", "XXXXXXX" });
    AddWords({ "cat", "cats", "catsx", "tab", "tabs", "bat", "bats" });
    CGridSearch search;
    CWordSearch best;
    // CATS and CATSX score; CATSX has no longer word, so it is never scored; BAT and TAB tie below CATS.
    EXPECT_EQ(4, search.FindBestWord(&g_GridMgr, best));
    EXPECT_EQ("CATS", Text(best));
    EXPECT_EQ(CLetterChain::GetPointsForWord("CATS"), search.GetBestPoints());
    EXPECT_EQ(0, best.GetColAt(0));
    EXPECT_EQ(3, best.GetColAt(3));

    // Offensive words are never proposed.
    ASSERT_TRUE(g_BadWords.AddWord("cats"));
    EXPECT_EQ(3, search.FindBestWord(&g_GridMgr, best));
    EXPECT_EQ("CAT", Text(best));
}

TEST_F(PuzzleTest, BestWordTiesGoToTheEarlierStartThenDirection)
{
    // TAB (row 4) and BAT start on the same row; TAB's T comes first in the row.
    SetGrid({ "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XTABXXX", "XXXXXXX", "XXXXXXX" });
    AddWords({ "tab", "bat", "taba", "bata" });
    CGridSearch search;
    CWordSearch best;
    EXPECT_EQ(3, search.FindBestWord(&g_GridMgr, best));
    EXPECT_EQ("TAB", Text(best));
}

TEST_F(PuzzleTest, BestWordNeedsThreeTilesAndNeverRevisitsACell)
{
    // ZAZ would score more than ZAC but needs the one Z twice; ZA is too short to count.
    SetGrid({ "ZACXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX" });
    AddWords({ "za", "zaz", "zazz", "zac", "zacs" });
    CGridSearch search;
    CWordSearch best;
    EXPECT_EQ(3, search.FindBestWord(&g_GridMgr, best));
    EXPECT_EQ("ZAC", Text(best));

    g_WordMgr.RemoveAllWords();
    EXPECT_EQ(0, search.FindBestWord(&g_GridMgr, best));
    EXPECT_EQ(0, best.GetWordLength());
    EXPECT_EQ(0, search.FindBestWord(nullptr, best));
}

TEST_F(PuzzleTest, TwelveTilePathIsScoredButNotExtended)
{
    // A snake of twelve letters spelling ABCDEFGHIJKL, with M next to its end.
    SetGrid({ "ABCDEFG", "MLKJIHX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX" });
    AddWords({ "abcdefghijkl", "abcdefghijklm" });
    CGridSearch search;
    CWordSearch best;
    EXPECT_EQ(12, search.FindBestWord(&g_GridMgr, best));
    EXPECT_EQ("ABCDEFGHIJKL", Text(best));
}

// The dictionary as it ships is read straight into its flat trie; one given its words by edits makes
// its flat trie from the letter trie. The search must find the same in both.
TEST_F(PuzzleTest, TheSearchFindsTheSameInAReadAndAnEditedDictionary)
{
    struct Case {
        std::vector<std::string> grid;
        std::vector<const char*> words;
        const char* bad;
    } cases[] = {
        { { "CATSXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXTAB", "XXXXXXX", "XXXXXXX" },
            { "cat", "cats", "catsx", "tab", "tabs", "bat", "bats" }, nullptr },
        { { "CATSXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXTAB", "XXXXXXX", "XXXXXXX" },
            { "cat", "cats", "catsx", "tab", "tabs", "bat", "bats" }, "cats" },
        { { "ZACXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX" },
            { "za", "zaz", "zazz", "zac", "zacs" }, nullptr },
        { { "ABCDEFG", "MLKJIHX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX" },
            { "abcdefghijkl", "abcdefghijklm" }, nullptr },
        // A Q tile stands for QU; QUIT needs the U the tile brings, QIT is no path to it.
        { { "QITSXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX" },
            { "quit", "quits", "quitsx", "qit", "qits" }, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid[0] + (c.bad ? std::string(" without ") + c.bad : std::string()));
        // Sorted, as the game's dictionary is, so that every run of its tree is in letter order.
        ASSERT_TRUE(g_WordMgr.Init(nullptr, nullptr, true, false, true));
        g_BadWords.RemoveAllWords();
        SetGrid(c.grid);
        for (const char* word : c.words)
            ASSERT_TRUE(g_WordMgr.AddWord(word));
        if (c.bad)
            ASSERT_TRUE(g_BadWords.AddWord(c.bad));
        ASSERT_FALSE(g_WordMgr.IsFlatOnly());
        CGridSearch trieSearch;
        CWordSearch trieBest;
        int trieLength = trieSearch.FindBestWord(&g_GridMgr, trieBest);

        std::vector<char> tree(1 << 16);
        int size = g_WordMgr.WriteWordTreeToMem(tree.data(), (int)tree.size());
        ASSERT_GT(size, 0);
        tree.resize((size_t)size);
        tree.push_back(0);
        g_WordMgr.RemoveAllWords();
        ASSERT_EQ((int)c.words.size(), g_WordMgr.ReadWordTreeFromMem(tree.data()));
        ASSERT_TRUE(g_WordMgr.IsFlatOnly());
        CGridSearch indexSearch;
        CWordSearch indexBest;
        EXPECT_EQ(trieLength, indexSearch.FindBestWord(&g_GridMgr, indexBest));
        EXPECT_EQ(Text(trieBest), Text(indexBest));
        EXPECT_EQ(trieSearch.GetBestPoints(), indexSearch.GetBestPoints());
        for (int i = 0; i < trieBest.GetWordLength(); i++) {
            EXPECT_EQ(trieBest.GetColAt(i), indexBest.GetColAt(i));
            EXPECT_EQ(trieBest.GetRowAt(i), indexBest.GetRowAt(i));
        }
    }
    g_BadWords.RemoveAllWords();
}
