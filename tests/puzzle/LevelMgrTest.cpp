// The level tables: start turns, token costs, filling from earlier rows, level limits, save block.
#include <gtest/gtest.h>

#include "game/puzzle/LevelMgr.h"

// Looks up rows of the level tables through SetLevel or Init and compares turns and token costs on
// both sides of the levels where they change. The mode picks the table: 0 has falling start turns,
// 1 has rising costs, and 2 stays at 1 for the values checked. The level is clamped before the
// lookup, and the chosen row is saved together with level and mode.
TEST(LevelMgr, ClassicStartTurns)
{
    const int cases[][2] = { { 1, 20 }, { 2, 19 }, { 10, 11 }, { 11, 10 }, { 14, 10 }, { 15, 9 }, { 19, 9 },
        { 20, 8 }, { 30, 7 }, { 40, 6 }, { 49, 6 }, { 50, 5 }, { 51, 5 }, { 999, 5 } };
    CLevelMgr levels;
    for (const auto& c : cases) {
        levels.SetLevel(c[0], 0);
        EXPECT_EQ(c[1], levels.GetStartTurns()) << "level " << c[0];
        EXPECT_EQ(1, levels.GetSubmitWordTokenCost()) << "level " << c[0];
    }
}

TEST(LevelMgr, StrategyCostsStepUp)
{
    struct Case {
        int level, submit, shuffle, vowel, bigWord, hint;
    };
    // The rows sit around the steps: shuffle rises at 5, vowel at 7, submit at 20 and hint at 48.
    // Level 700 has the costs of level 50, the last one with a row of its own.
    const Case cases[] = { { 1, 1, 1, 2, 3, 4 }, { 4, 1, 1, 2, 3, 4 }, { 5, 1, 2, 2, 3, 4 },
        { 6, 1, 2, 2, 3, 4 }, { 7, 1, 2, 3, 3, 4 }, { 19, 1, 3, 4, 5, 6 }, { 20, 2, 3, 4, 5, 6 },
        { 46, 4, 6, 7, 8, 8 }, { 48, 4, 6, 7, 8, 9 }, { 50, 5, 6, 7, 8, 9 }, { 700, 5, 6, 7, 8, 9 } };
    CLevelMgr levels;
    for (const Case& c : cases) {
        ASSERT_TRUE(levels.Init(c.level, 1));
        EXPECT_EQ(c.submit, levels.GetSubmitWordTokenCost()) << c.level;
        EXPECT_EQ(c.shuffle, levels.GetShuffleTokenCost()) << c.level;
        EXPECT_EQ(c.vowel, levels.GetBuyVowelTokenCost()) << c.level;
        EXPECT_EQ(c.bigWord, levels.GetBigWordTokenCost()) << c.level;
        EXPECT_EQ(c.hint, levels.GetPhraseHintTokenCost()) << c.level;
        EXPECT_EQ(1, levels.GetStartTurns());
    }
}

TEST(LevelMgr, LimitsPartyAndUnknownModes)
{
    CLevelMgr levels;
    // Levels below 1 become 1, and those above 999 become 999.
    for (int level : { 0, -5 }) {
        levels.SetLevel(level, 0);
        EXPECT_EQ(1, levels.GetLevel());
    }
    for (int level : { 1000, 9999 }) {
        levels.SetLevel(level, 0);
        EXPECT_EQ(999, levels.GetLevel());
    }
    levels.SetLevel(33, 2);
    EXPECT_EQ(1, levels.GetStartTurns());
    EXPECT_EQ(1, levels.GetSubmitWordTokenCost());
    EXPECT_EQ(1, levels.GetPhraseHintTokenCost());
    // An unknown mode is kept as given, but the values come from the classic table, where level 12
    // has 10 turns.
    levels.SetLevel(12, 7);
    EXPECT_EQ(7, levels.GetMode());
    EXPECT_EQ(10, levels.GetStartTurns());
    EXPECT_EQ(50, CLevelMgr::GetLastCustomLevel(1));
}

TEST(LevelMgr, SaveBlockRoundTrips)
{
    CLevelMgr levels;
    levels.SetLevel(24, 1);
    unsigned char block[CLevelMgr::SAVE_SIZE];
    EXPECT_EQ(block + 40, levels.Save(block));
    EXPECT_EQ(24, block[0]);
    EXPECT_EQ(1, block[4]);
    EXPECT_EQ(24, block[8]); // the row's own level number
    CLevelMgr back;
    EXPECT_EQ(block + 40, back.Load(block));
    EXPECT_EQ(24, back.GetLevel());
    // The costs come back with the block: 5 is the vowel cost for level 24 in mode 1, which the
    // fresh object was never set to.
    EXPECT_EQ(5, back.GetBuyVowelTokenCost());
    EXPECT_EQ(nullptr, back.Save(nullptr));
    EXPECT_EQ(nullptr, back.Load(nullptr));
}
