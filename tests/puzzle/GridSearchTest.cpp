// The best-word search on small dictionaries and grids.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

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
    // CATSX begins no longer word and still scores best; BAT and TAB tie below CATS.
    EXPECT_EQ(5, search.FindBestWord(&g_GridMgr, best));
    EXPECT_EQ("CATSX", Text(best));
    EXPECT_EQ(CLetterChain::GetPointsForWord("CATSX"), search.GetBestPoints());
    EXPECT_EQ(0, best.GetColAt(0));
    EXPECT_EQ(2, best.GetColAt(4));
    EXPECT_EQ(1, best.GetRowAt(4));

    // Offensive words are never proposed.
    ASSERT_TRUE(g_BadWords.AddWord("catsx"));
    EXPECT_EQ(4, search.FindBestWord(&g_GridMgr, best));
    EXPECT_EQ("CATS", Text(best));
    ASSERT_TRUE(g_BadWords.AddWord("cats"));
    EXPECT_EQ(3, search.FindBestWord(&g_GridMgr, best));
    EXPECT_EQ("CAT", Text(best));
    g_BadWords.RemoveAllWords();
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
        if (c.bad) {
            ASSERT_TRUE(g_BadWords.AddWord(c.bad));
        }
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

namespace {

// The search's neighbour order: the keypad's directions 1, 2, 3, 4, 6, 7, 8, 9 as column and row steps.
const int kStepCol[8] = { -1, 0, 1, -1, 1, -1, 0, 1 };
const int kStepRow[8] = { 1, 1, 1, 0, 0, -1, -1, -1 };

// The tiles that spell a stored word: one a letter, QU one Q tile; empty when a Q has no U after it
// (no tile spells that).
std::string Tiles(const std::string& upper)
{
    std::string tiles;
    for (size_t i = 0; i < upper.size(); i++) {
        tiles.push_back(upper[i]);
        if (upper[i] == 'Q') {
            if (i + 1 >= upper.size() || upper[i + 1] != 'U')
                return "";
            i++;
        }
    }
    return tiles;
}

// A path in the order the search meets it: its first cell row by row, then the direction of each
// step. A path comes before the paths that extend it, as a vector before the longer ones it begins.
using PathKey = std::vector<int>;

// The best word found the slow way: every stored word tried on every path that could spell it.
struct ReferenceSearch {
    std::vector<std::string> rows;
    int points = 0;
    std::string word;
    PathKey key;

    char At(int col, int row) const
    {
        return row >= 0 && row < 7 && col >= 0 && col < 7 ? rows[row][col] : '.';
    }
    // The first path in the search's order that spells tiles from its i-th tile on, into first.
    bool Spell(const std::string& tiles, size_t i, int col, int row, bool used[7][7], PathKey& path, PathKey& first)
    {
        if (At(col, row) != tiles[i] || used[col][row])
            return false;
        if (i + 1 == tiles.size()) {
            first = path;
            return true;
        }
        used[col][row] = true;
        bool found = false;
        for (int d = 0; d < 8 && !found; d++) {
            path.push_back(d);
            found = Spell(tiles, i + 1, col + kStepCol[d], row + kStepRow[d], used, path, first);
            path.pop_back();
        }
        used[col][row] = false;
        return found;
    }
    void Run(const std::vector<std::string>& upperWords, const std::set<std::string>& bad)
    {
        for (const std::string& upper : upperWords) {
            std::string tiles = Tiles(upper);
            int wordPoints = CLetterChain::GetPointsForWord(upper.c_str());
            if (tiles.size() < 3 || tiles.size() > 12 || bad.count(upper) || wordPoints <= 0 || wordPoints < points)
                continue;
            // The earliest start cell that spells the word holds its earliest path.
            PathKey first;
            bool found = false;
            for (int start = 0; start < 49 && !found; start++) {
                bool used[7][7] = {};
                PathKey path { start };
                found = Spell(tiles, 0, start % 7, start / 7, used, path, first);
            }
            if (found && (wordPoints > points || first < key)) {
                points = wordPoints;
                word = upper;
                key = first;
            }
        }
    }
};

PathKey KeyOf(const CWordSearch& path)
{
    PathKey key;
    for (int i = 0; i < path.GetWordLength(); i++) {
        if (i == 0) {
            key.push_back(path.GetRowAt(0) * 7 + path.GetColAt(0));
            continue;
        }
        int dc = path.GetColAt(i) - path.GetColAt(i - 1), dr = path.GetRowAt(i) - path.GetRowAt(i - 1);
        int d = 0;
        while (d < 8 && (kStepCol[d] != dc || kStepRow[d] != dr))
            d++;
        key.push_back(d); // 8 when the step is no neighbour's
    }
    return key;
}

} // namespace

// Random grids, some with blank cells, each with a dictionary of words the grid spells (many of
// them beginning no longer word, some with a Q tile's QU), prefixes of them, words one or two
// letters longer than one the grid spells, and words of random letters; a few words are offensive.
// The search must answer what trying every word on every path answers: the same points, word and
// path, the earliest path winning a tie.
TEST_F(PuzzleTest, BestWordMatchesTryingEveryWordOnEveryPath)
{
    std::mt19937 rng(20261224);
    auto below = [&](int n) { return (int)(rng() % (unsigned)n); };
    const char* letters = "AAAAEEEEEIIIOOOUUSSSTTTRRRNNNLLDDGCMPBHFYWKVXZJQ";
    int grids = 300, wrong = 0;
    for (int g = 0; g < grids; g++) {
        ReferenceSearch ref;
        ref.rows.assign(7, std::string(7, '.'));
        int blanks = g % 4 == 3 ? 30 : 0; // percent of blank cells in every fourth grid
        for (auto& row : ref.rows)
            for (char& ch : row)
                ch = below(100) < blanks ? '.' : letters[below((int)strlen(letters))];
        SetGrid(ref.rows);

        std::vector<std::string> words;
        auto text = [](const std::string& tiles) {
            std::string upper;
            for (char ch : tiles)
                upper += ch == 'Q' ? std::string("QU") : std::string(1, ch);
            return upper;
        };
        for (int n = 0; n < 60; n++) {
            // A random walk over unused neighbours of 2 to 12 tiles.
            int col = below(7), row = below(7), length = 2 + below(11);
            bool used[7][7] = {};
            std::string tiles;
            while (ref.At(col, row) != '.' && !used[col][row] && (int)tiles.size() < length) {
                used[col][row] = true;
                tiles.push_back(ref.At(col, row));
                int d = below(8);
                for (int tries = 0; tries < 8; tries++, d = (d + 1) % 8) {
                    int c = col + kStepCol[d], r = row + kStepRow[d];
                    if (ref.At(c, r) != '.' && !used[c][r])
                        break;
                }
                col += kStepCol[d], row += kStepRow[d];
            }
            if (tiles.size() < 2)
                continue;
            words.push_back(text(tiles));
            if (below(3) == 0)
                words.push_back(text(tiles.substr(0, 2 + below((int)tiles.size() - 1))));
            if (below(3) == 0)
                words.push_back(text(tiles) + letters[below(47)] + (below(2) ? std::string(1, letters[below(47)]) : ""));
        }
        for (int n = 0; n < 30; n++) {
            std::string random;
            for (int k = 3 + below(6); k > 0; k--)
                random.push_back(letters[below(47)]);
            words.push_back(random);
        }

        g_WordMgr.RemoveAllWords();
        g_BadWords.RemoveAllWords();
        for (const std::string& w : words)
            g_WordMgr.AddWord(w.c_str());
        std::set<std::string> bad;
        for (int n = 0; n < 3; n++) {
            const std::string& w = words[below((int)words.size())];
            if (g_BadWords.AddWord(w.c_str()))
                bad.insert(w);
        }
        ref.Run(words, bad);

        CGridSearch search;
        CWordSearch best;
        int length = search.FindBestWord(&g_GridMgr, best);
        std::string found = Text(best);
        if (search.GetBestPoints() != ref.points || found != ref.word || KeyOf(best) != ref.key
            || length != (int)Tiles(ref.word).size()) {
            if (wrong++ < 5)
                ADD_FAILURE() << "grid " << g << ": found " << found << " (" << search.GetBestPoints()
                              << " points), the best is " << ref.word << " (" << ref.points << " points)";
        }
    }
    EXPECT_EQ(0, wrong) << "of " << grids << " grids";
    g_BadWords.RemoveAllWords();
}
