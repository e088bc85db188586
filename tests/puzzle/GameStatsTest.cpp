// Game statistics: averages, best words, level resets and the saved block.
#include <gtest/gtest.h>

#include <cstring>

#include "game/puzzle/GameStats.h"

// Feeds words into a statistics object and checks that the level figures restart on a level reset
// while the totals carry on, and that Init clears the totals too. The second test saves to a
// 60-byte block, reads fields at fixed offsets, then damages the words and loads the block into a
// fresh object.
TEST(GameStats, AveragesAndBestWords)
{
    CGameStats stats;
    EXPECT_EQ(0.0f, stats.GetAverageLevelWordLength());
    stats.AddWord("cat", 175);
    stats.AddWord("quartz", 175);
    EXPECT_FLOAT_EQ(4.5f, stats.GetAverageLevelWordLength());
    EXPECT_STREQ("cat", stats.GetLevelBestWord()); // equal points keep the first
    stats.AddWord("abcdefghijklm", 900);
    // The stored word is cut to 11 letters, though all 13 count towards the averages.
    EXPECT_STREQ("abcdefghijk", stats.GetTotalBestWord());
    EXPECT_EQ(900, stats.GetTotalBestWordPoints());
    // A null word is ignored together with its points.
    stats.AddWord(nullptr, 5000);
    EXPECT_EQ(3, stats.GetTotalWords());

    stats.IncPhraseLettersRevealed();
    stats.ResetLevelStats();
    stats.AddWord("dog", 150);
    EXPECT_FLOAT_EQ(3.0f, stats.GetAverageLevelWordLength());
    // Total letters are 3 + 6 + 13 + 3 = 25 over four words.
    EXPECT_FLOAT_EQ(25.0f / 4, stats.GetAverageTotalWordLength());
    EXPECT_STREQ("dog", stats.GetLevelBestWord());
    EXPECT_EQ(0, stats.GetLevelPhraseLetters());
    EXPECT_EQ(1, stats.GetTotalPhraseLetters());

    ASSERT_TRUE(stats.Init());
    EXPECT_EQ(0, stats.GetTotalWords());
    EXPECT_STREQ("", stats.GetTotalBestWord());
}

TEST(GameStats, SaveBlockLayout)
{
    CGameStats stats;
    stats.AddWord("zebra", 500);
    stats.IncPhraseLettersRevealed();
    unsigned char block[CGameStats::SAVE_SIZE];
    memset(block, 0xAA, sizeof block);
    ASSERT_EQ(block + 60, stats.Save(block));
    float letters;
    memcpy(&letters, block, 4);
    EXPECT_EQ(5.0f, letters);
    EXPECT_EQ(1, block[8]);
    EXPECT_STREQ("zebra", (const char*)block + 24);
    // Each word field takes 14 bytes, 24 to 37 and 38 to 51, followed by the points at 52.
    EXPECT_EQ(0, block[24 + 13]);
    EXPECT_STREQ("zebra", (const char*)block + 38);
    EXPECT_EQ(500 & 0xFF, block[52]);

    // A damaged block with unterminated words still loads terminated words.
    memset(block + 24, 'x', 28);
    CGameStats back;
    ASSERT_EQ(block + 60, back.Load(block));
    EXPECT_EQ(13u, strlen(back.GetLevelBestWord()));
    EXPECT_EQ(500, back.GetTotalBestWordPoints());
    EXPECT_FLOAT_EQ(5.0f, back.GetAverageTotalWordLength());
    EXPECT_EQ(nullptr, back.Load(nullptr));
}
