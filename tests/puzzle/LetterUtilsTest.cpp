// Letter codes, tables and draws, and the grid cell's letter chooser on seeded grids.
#include <gtest/gtest.h>

#include <cstring>

#include "PuzzleTestEnv.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "game/puzzle/GridDraws.h"
#include "game/puzzle/GridLetter.h"
#include "game/puzzle/LetterUtils.h"
#include "std/QorRandom.h"

using puzzletest::PuzzleTest;

// Covers the conversions between characters, letter codes, vowel power-ups and image sets, then
// the weighted draws, and last the chooser that picks a letter for a grid cell. Code 0 stands for
// blank or no letter, 1 to 26 for A to Z, and codes from 32 for punctuation. Random results are
// checked by repeating a draw many times, either against a rule no draw may break or against a
// count with room for chance. The chooser depends on the shared grid and phrase, so tests that set
// a phrase end it again.
TEST(LetterUtils, CharactersAndCodes)
{
    struct Case {
        int ch;
        int code;
    };
    const Case cases[] = { { 'A', 1 }, { 'z', 26 }, { 'q', 17 }, { ' ', 0 }, { '!', 32 }, { '"', 33 },
        { ',', 34 }, { '\'', 35 }, { '-', 36 }, { '.', 37 }, { ':', 38 }, { '?', 39 }, { '&', 41 },
        { '@', 0 }, { '1', 0 }, { 0, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, LU_CharToLetter(c.ch)) << (char)c.ch;
    // Code 40 has a folder suffix of its own, but no character leads to it: the apostrophe gives
    // 35.
    for (int ch = 0; ch < 256; ch++)
        EXPECT_NE(40, LU_CharToLetter(ch)) << ch;
    EXPECT_EQ(' ', LU_LetterToUpperChar(0));
    EXPECT_EQ('A', LU_LetterToUpperChar(1));
    EXPECT_EQ(' ', LU_LetterToLowerChar(0));
    EXPECT_EQ('z', LU_LetterToLowerChar(26));
    EXPECT_TRUE(LU_IsNonAlphaChar('?'));
    // A space is not counted as punctuation, which is why it stays in the text when the marks are
    // stripped below.
    EXPECT_FALSE(LU_IsNonAlphaChar(' '));
    EXPECT_STREQ("SINGLEQUOTE", LU_NonAlphaLetterToImageSetFolderSuffix(40));
    EXPECT_STREQ("AMPERSAND", LU_NonAlphaLetterToImageSetFolderSuffix(41));
    EXPECT_STREQ("", LU_NonAlphaLetterToImageSetFolderSuffix(5));

    char text[] = "DON'T STOP!";
    LU_RemoveNonAlphaFromString(text);
    EXPECT_STREQ("DONT STOP", text);
    LU_RemoveNonAlphaFromString(nullptr);
}

TEST(LetterUtils, VowelsValuesAndPowerups)
{
    // The argument may be an upper-case character or a letter code; lower-case characters are not
    // recognised, while LU_GetLetterValue takes both cases.
    EXPECT_FALSE(LU_IsVowel('a'));
    EXPECT_TRUE(LU_IsVowel('Y'));
    EXPECT_TRUE(LU_IsVowel(1));
    EXPECT_TRUE(LU_IsVowel(25));
    EXPECT_FALSE(LU_IsVowel(2));
    EXPECT_FALSE(LU_IsVowel(0));
    EXPECT_FALSE(LU_IsVowel(257)); // would be 'A' once cut to a char
    EXPECT_EQ(8, LU_GetLetterValue('q'));
    EXPECT_EQ(8, LU_GetLetterValue('Q'));
    EXPECT_EQ(9, LU_GetLetterValue(26));
    EXPECT_EQ(0, LU_GetLetterValue(0));
    EXPECT_EQ(0, LU_GetLetterValue(32));
    for (int id = 1; id <= 6; id++) {
        EXPECT_TRUE(LU_IsVowelPowerup(id));
        EXPECT_TRUE(LU_IsVowel(LU_GetLetterFromVowelPowerup(id)));
        // The six vowel power-ups and the six vowels, Y included, must map onto each other both
        // ways; anything else gives 0.
        EXPECT_EQ(id, LU_GetVowelPowerupFromLetter(LU_GetLetterFromVowelPowerup(id)));
    }
    EXPECT_EQ(0, LU_GetLetterFromVowelPowerup(7));
    EXPECT_EQ(0, LU_GetVowelPowerupFromLetter(2));
}

TEST(LetterUtils, TablesHoldTheirTotals)
{
    int pool = 0, vowels = 0;
    for (int code = 1; code <= 26; code++) {
        pool += LU_GetPoolCount(code);
        if (LU_IsVowel(code))
            vowels += LU_GetPoolCount(code);
    }
    EXPECT_EQ(93, pool);
    // Y is counted among the vowels here, so 70 of the 93 letters are consonants.
    EXPECT_EQ(23, vowels);
    EXPECT_EQ(1, LU_GetGridCap(17)); // Q
    EXPECT_EQ(9, LU_GetGridCap(1));
    EXPECT_EQ(20, LU_GetKeepChance(1));
    EXPECT_EQ(0, LU_GetKeepChance(10)); // J
    EXPECT_EQ(40, LU_GetKeepChance(20));
}

TEST(LetterUtils, VowelDrawsFollowTheirWeights)
{
    // A fixed seed gives the same draws on each run, so the counts below do not vary.
    Qor_Randomize(7);
    int counts[27] = {};
    const int draws = 14000;
    for (int i = 0; i < draws; i++)
        counts[LU_GetRandomVowel()]++;
    // Weights 2, 2, 2, 3, 3, 2 out of 14: 2000 or 3000 draws each.
    const int expected[6][2]
        = { { 1, 2000 }, { 5, 2000 }, { 9, 2000 }, { 15, 3000 }, { 21, 3000 }, { 25, 2000 } };
    int total = 0;
    for (const auto& e : expected) {
        // Chance alone moves these counts by about 40 to 50, so 250 leaves ample room and still
        // tells a weight of 2 from a weight of 3.
        EXPECT_NEAR(e[1], counts[e[0]], 250) << e[0];
        total += counts[e[0]];
    }
    // The six vowels account for all the draws, so no other code was returned.
    EXPECT_EQ(draws, total);

    // The argument is the letter to leave out, here O.
    for (int i = 0; i < 200; i++)
        EXPECT_NE(15, LU_GetRandomVowel2(15));
    // A consonant draw never repeats the one before it, so the first draw is kept to compare with.
    int last = LU_GetRandomConsonant();
    for (int i = 0; i < 500; i++) {
        int c = LU_GetRandomConsonant();
        EXPECT_FALSE(LU_IsVowel(c));
        EXPECT_NE(last, c);
        last = c;
    }
}

TEST_F(PuzzleTest, PowerupVowelSkipsUsedAndShownVowels)
{
    // Every vowel but O is used or shown: only O can be offered.
    g_GridMgr.CountPowerupUse(1);
    g_GridMgr.CountPowerupUse(2);
    g_GridMgr.CountPowerupUse(3);
    // Power-ups 1 to 3 used up A, E and I, and the phrase already shows U and Y, which leaves O.
    SetPhrase("U Y", "UY");
    int offered[27] = {};
    for (int i = 0; i < 300; i++)
        offered[LU_GetRandomPowerupVowel()]++;
    g_PhraseDisplay.Term();
    // A draw may also come back with 0, meaning no vowel is offered, but nothing other than that
    // or O is allowed.
    EXPECT_EQ(300, offered[15] + offered[0]);
    EXPECT_GT(offered[15], 250);
    // With O used as well nothing is left, and the result must be 0 and not a repeated vowel. The
    // phrase is set again because it was ended above.
    g_GridMgr.CountPowerupUse(4);
    SetPhrase("U Y", "UY");
    EXPECT_EQ(0, LU_GetRandomPowerupVowel());
    g_PhraseDisplay.Term();
}

TEST_F(PuzzleTest, ChooserGivesAVowelToACornerWithoutOne)
{
    // The corner's neighbourhood is only 2 by 2, and with S everywhere it holds no vowel, so each
    // draw has to supply one.
    SetGrid({ "SSSSSSS", "SSSSSSS", "SSSSSSS", "SSSSSSS", "SSSSSSS", "SSSSSSS", "SSSSSSS" });
    for (int i = 0; i < 300; i++) {
        int code = LU_GetRandomLetterForCow(0, 0);
        ASSERT_TRUE(LU_IsVowel(code)) << i;
    }
}

TEST_F(PuzzleTest, ChooserGivesConsonantsWhereHalfTheNeighbourhoodIsVowels)
{
    // Corner (0, 0): 2 of 4; edge (4, 0): 3 of 6; inside (3, 4): 5 of 9.
    SetGrid({ "AT.EAE.", "SE.TTT.", ".......", "..AEA..", "..TOS..", "..IST..", "......." });
    struct Case {
        int col, row;
    };
    // The corner and the edge sit at exactly half and the inner cell just above it, so the rule
    // must already apply at half. The neighbourhood counts the cell itself and shrinks at the
    // border.
    for (Case c : { Case { 0, 0 }, Case { 4, 0 }, Case { 3, 4 } }) {
        for (int i = 0; i < 200; i++)
            ASSERT_FALSE(LU_IsVowel(LU_GetRandomLetterForCow(c.col, c.row))) << c.col << "," << c.row;
    }
}

TEST_F(PuzzleTest, ChooserResultsAreAlwaysLetters)
{
    Qor_Randomize(99);
    SetGrid({ "QUIZXYZ", "ABCDEFG", "HIJKLMN", "OPQRSTU", "VWXYZAB", "CDEFGHI", "JKLMNOP" });
    SetPhrase("QUIZ!"); // the board lends hidden letters, never its punctuation
    for (int i = 0; i < 2000; i++) {
        // Walks over the whole grid column by column and then row by row: i = 8 is cell (1, 1).
        // With 2000 draws, each of the 49 cells is tried at least 40 times.
        int code = LU_GetRandomLetterForCow(i % 7, (i / 7) % 7);
        ASSERT_GE(code, 1);
        ASSERT_LE(code, 26);
    }
    g_PhraseDisplay.Term();
}

TEST_F(PuzzleTest, ChooserCapsLettersButTheHiddenLetterBonusLetsOneMoreThrough)
{
    // A neighbourhood of 2 vowels in 9, Q away from it; the phrase always lends Q.
    const std::vector<std::string> oneQ
        = { "Q.SSSSS", "SSSSSSS", "SSSSSSS", "SSSAESS", "SSSSSSS", "SSSSSSS", "SSSSSSS" };
    SetPhrase("Q");
    auto countQ = [](int draws) {
        int q = 0;
        // Cell (4, 4) sees the A and E in the row above it but neither Q, so only the count over
        // the whole grid can hold Q back.
        for (int i = 0; i < draws; i++)
            q += LU_GetRandomLetterForCow(4, 4) == 17;
        return q;
    };
    SetGrid(oneQ);
    int withOne = countQ(3000);
    std::vector<std::string> twoQ = oneQ;
    // Q has a cap of 1, and being hidden in the phrase raises it to 2. One Q on the grid leaves
    // room for another; this second one uses it up.
    twoQ[0][1] = 'Q';
    SetGrid(twoQ);
    int withTwo = countQ(3000);
    g_PhraseDisplay.Term();
    // About 7% of draws take the lent Q while one stands; with two it is over the raised cap.
    EXPECT_GT(withOne, 120);
    // About 7% of 3000 is 210 draws, so the limits of 120 and 30 keep the two cases well apart.
    EXPECT_LT(withTwo, 30);
}

TEST_F(PuzzleTest, LetterImageSetsByName)
{
    CImageMgr* images = g_Kez.GetImageMgr();
    EXPECT_EQ(images->GetImageSet("GAME_LETTERS_BIG_LETTERA"), LU_GetBigImageSet(1));
    EXPECT_EQ(images->GetImageSet("GAME_LETTERS_BIG_BLANK_SEL"), LU_GetBigImageSelSet(0));
    // The big tiles have no punctuation sets, while the small letters of the phrase do.
    EXPECT_EQ(nullptr, LU_GetBigImageSet(32));
    // A grid sprite's letter is read back from the set it shows, plain or selected.
    EXPECT_EQ(26, LU_GetLetter(LU_GetBigImageSelSet(26)));
    EXPECT_EQ(17, LU_GetLetter(LU_GetBigImageSet(17)));
    EXPECT_EQ(0, LU_GetLetter(LU_GetBigImageSet(0)));
    EXPECT_EQ(0, LU_GetLetter((CImageSet*)nullptr));

    // These sets are added here because the lookups go by name, and a name without a picture gives
    // null.
    for (const char* set : { "GAME_LETTERS_SMALL_LETTERQ", "GAME_LETTERS_SMALL_NONALPHA_DASH",
             "GAME_LETTERS_SMALL_BLANK", "GAME_LETTERS_NUMBERS_NUMBER7", "GAME_LETTERS_NUMBERS_BLANK" })
        AddPicture(set, 0);
    EXPECT_EQ(images->GetImageSet("GAME_LETTERS_SMALL_LETTERQ"), LU_GetSmallImageSet(17));
    EXPECT_EQ(images->GetImageSet("GAME_LETTERS_SMALL_NONALPHA_DASH"), LU_GetSmallImageSet(36));
    EXPECT_EQ(images->GetImageSet("GAME_LETTERS_SMALL_BLANK"), LU_GetSmallImageSet(0));
    EXPECT_EQ(nullptr, LU_GetSmallImageSet(42));
    EXPECT_EQ(nullptr, LU_GetSmallImageSet(32)); // no picture for "!" in this set-up
    CImageSet* seven = images->GetImageSet("GAME_LETTERS_NUMBERS_NUMBER7");
    EXPECT_EQ(seven, LU_GetNumberImageSet(7));
    // A digit can be given as a number or as its character; whatever is neither falls back to the
    // blank set.
    EXPECT_EQ(seven, LU_GetNumberImageSet('7'));
    EXPECT_EQ(LU_GetBlankNumberImageSet(), LU_GetNumberImageSet(12));
    EXPECT_EQ(LU_GetBlankNumberImageSet(), LU_GetNumberImageSet('x'));
    // Without this check, the two comparisons with the blank set would also hold if both sides
    // were null.
    EXPECT_NE(nullptr, LU_GetBlankNumberImageSet());
}
