// The Party grid model: a seed makes one grid and only that grid, with the game's global random
// stream left as it was; a word changes its own tiles and no others, and uses the power-ups it
// crosses; and cells that are no chain change nothing.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/puzzle/GridModel.h"
#include "std/QorRandom.h"

namespace {

std::string Letters(const CGridModel& g)
{
    std::string out;
    for (int c = 0; c < CGridModel::COLS; ++c)
        for (int r = 0; r < CGridModel::ROWS; ++r)
            out += (char)('A' + g.GetLetter(c, r) - 1);
    return out;
}

} // namespace

TEST(GridModel, ASeedDealsOneGridAndLeavesTheGamesStreamAlone)
{
    Qor_Randomize(11);
    int expected = Qor_GetRandom();
    Qor_Randomize(11);
    CGridModel a, b, c;
    a.Deal(42, "A STITCH IN TIME");
    b.Deal(42, "a stitch in time");
    c.Deal(43, "A STITCH IN TIME");
    EXPECT_EQ(Qor_GetRandom(), expected);
    EXPECT_EQ(Letters(a), Letters(b));
    EXPECT_NE(Letters(a), Letters(c));
    // Every cell holds a letter, and no two seeds of two hundred deal the same grid.
    std::set<std::string> grids;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        CGridModel g;
        g.Deal(seed, "TEA");
        std::string letters = Letters(g);
        grids.insert(letters);
        for (char ch : letters)
            ASSERT_TRUE(ch >= 'A' && ch <= 'Z') << seed;
    }
    EXPECT_EQ(grids.size(), 200u);
}

TEST(GridModel, AWordChangesItsOwnTilesAndUsesItsPowerups)
{
    CGridModel g;
    g.Deal(7, "A STITCH IN TIME");
    const int cols[] = { 0, 1, 2 }, rows[] = { 0, 1, 1 };
    // Cells that are no chain change nothing.
    const int far[] = { 0, 2, 4 };
    std::string before = Letters(g);
    WordScore_struct score;
    EXPECT_FALSE(g.TakeWord(far, rows, 3, &score));
    EXPECT_FALSE(g.TakeWord(cols, rows, 2, &score));
    const int twice[] = { 0, 1, 0 }, same[] = { 0, 1, 0 };
    EXPECT_FALSE(g.TakeWord(twice, same, 3, &score));
    EXPECT_EQ(Letters(g), before);
    // A word's tiles land on new letters; the others stay.
    int placed = 0, revealedVowels = 0;
    for (int word = 0; word < 200; ++word) {
        int c0 = word % 5, r0 = (word / 5) % 6;
        const int wc[] = { c0, c0 + 1, c0 + 2 }, wr[] = { r0, r0 + 1, r0 };
        int usedId = POWERUP_NONE;
        for (int i = 0; i < 3; ++i)
            if (LU_IsVowelPowerup(g.GetPowerup(wc[i], wr[i])))
                usedId = g.GetPowerup(wc[i], wr[i]);
        before = Letters(g);
        char reveals[1 + CGridModel::MAX_WORD_CELLS];
        int n = 0;
        ASSERT_TRUE(g.TakeWord(wc, wr, 3, &score, reveals, &n));
        EXPECT_EQ(reveals[0], before[(size_t)(wc[0] * CGridModel::ROWS + wr[0])]);
        std::string after = Letters(g);
        for (int c = 0; c < CGridModel::COLS; ++c)
            for (int r = 0; r < CGridModel::ROWS; ++r) {
                bool inWord = (c == wc[0] && r == wr[0]) || (c == wc[1] && r == wr[1]) || (c == wc[2] && r == wr[2]);
                if (!inWord) {
                    ASSERT_EQ(after[(size_t)(c * CGridModel::ROWS + r)], before[(size_t)(c * CGridModel::ROWS + r)]);
                }
            }
        if (usedId != POWERUP_NONE) {
            // The power-up's vowel shows, and its badge is gone from the grid.
            bool shown = false;
            for (int i = 1; i < n; ++i)
                shown = shown || LU_CharToLetter(reveals[i]) == LU_GetLetterFromVowelPowerup(usedId);
            EXPECT_TRUE(shown);
            for (int c = 0; c < CGridModel::COLS; ++c)
                for (int r = 0; r < CGridModel::ROWS; ++r)
                    EXPECT_NE(g.GetPowerup(c, r), usedId);
            revealedVowels++;
        }
        for (int c = 0; c < CGridModel::COLS; ++c)
            for (int r = 0; r < CGridModel::ROWS; ++r)
                placed += g.GetPowerup(c, r) != POWERUP_NONE;
    }
    EXPECT_GT(placed, 0);
    EXPECT_EQ(g.GetWords(), 200);
}
