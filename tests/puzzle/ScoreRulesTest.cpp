// The rules of scoring, each a pure step checked by its table, and the one writer of the score and
// the turns with the limits it keeps.
#include <gtest/gtest.h>

#include "game/puzzle/PlayRound.h"
#include "game/puzzle/GridLetter.h"
#include "core/puzzle/ScoreRules.h"

// Feeds tables of inputs to the scoring rules and compares each result with a worked value,
// printing the failing input in most loops. These rules take what they need as arguments, so their
// cases can run in any order. The last test differs: it changes the global score and turns step by
// step, so its order matters.
TEST(ScoreRules, BigWordBonusByLength)
{
    // Lengths past 12 drop to no bonus; they do not keep the 20000 of a 12-letter word.
    const struct {
        int length, bonus;
    } cases[] = { { -1, 0 }, { 0, 0 }, { 4, 0 }, { 5, 500 }, { 6, 1000 }, { 7, 2000 }, { 8, 3000 },
        { 9, 4000 }, { 10, 5000 }, { 11, 15000 }, { 12, 20000 }, { 13, 0 }, { 100, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(c.bonus, ScoreRules_BigWordBonus(c.length)) << c.length;
}

TEST(ScoreRules, LevelEndBonuses)
{
    const struct {
        // The bonus is turns left times best word points, 7 x 700 = 4900, so a zero in either
        // gives nothing.
        int turns, best, bonus;
    } classic[] = { { 0, 700, 0 }, { 1, 175, 175 }, { 7, 700, 4900 }, { 3, 0, 0 } };
    for (const auto& c : classic)
        EXPECT_EQ(c.bonus, ScoreRules_ClassicLevelBonus(c.turns, c.best)) << c.turns << " x " << c.best;

    // The average word length scales from 3 (10 tokens) to 7 (25), clamped, rounded half up.
    const struct {
        float average;
        int tokens;
    } strategy[] = { { 0.0f, 10 }, { 2.5f, 10 }, { 3.0f, 10 }, { 4.25f, 15 }, { 5.0f, 18 }, { 7.0f, 25 },
        { 9.0f, 25 } };
    // An average of 4.25 gives 10 + 1.25 x 15 / 4 = 14.69, so 15; 5.0 gives exactly 17.5 and shows
    // the half going up to 18.
    for (const auto& c : strategy)
        EXPECT_EQ(c.tokens, ScoreRules_StrategyLevelBonusTokens(c.average)) << c.average;
}

TEST(ScoreRules, PowerupTilesOfAWord)
{
    const int N = POWERUP_NONE;
    // Multipliers combine by product (2 x 3 x 4 = 24), while extra turns add up (1 + 2 + 3 = 6)
    // and tokens are counted.
    const struct {
        const char* word;
        int powerups[4];
        int multiplier, turns, tokens;
        bool vowels, special;
    } cases[] = {
        { "CATS", { N, N, N, N }, 1, 0, 0, false, false },
        { "CATS", { POWERUP_MULTI2, POWERUP_MULTI3, POWERUP_MULTI4, N }, 24, 0, 0, false, true },
        { "CATS", { POWERUP_TURNS1, POWERUP_TURNS2, POWERUP_TURNS3, N }, 1, 6, 0, false, true },
        { "CATS", { POWERUP_TOKEN, POWERUP_TOKEN, N, N }, 1, 0, 2, false, true },
        { "CATS", { POWERUP_VOWEL_A, N, N, N }, 1, 0, 0, true, true },
    };
    for (const auto& c : cases) {
        WordScore_struct s = ScoreRules_ScoreWord(c.word, c.powerups, 4);
        EXPECT_EQ(ScoreRules_PointsForWord(c.word), s.nPoints);
        EXPECT_EQ(c.multiplier, s.nMultiplier);
        EXPECT_EQ(s.nPoints * c.multiplier, s.nTotal);
        EXPECT_EQ(c.turns, s.nExtraTurns);
        EXPECT_EQ(c.tokens, s.nTokens);
        EXPECT_EQ(c.vowels, s.bVowels);
        EXPECT_EQ(c.special, s.bSpecial);
    }
    // Nothing on a word too short to score: the power-ups still count, the points are none.
    const int doubled[] = { POWERUP_MULTI2, N };
    WordScore_struct shortWord = ScoreRules_ScoreWord("AT", doubled, 2);
    EXPECT_EQ(0, shortWord.nTotal);
    EXPECT_EQ(2, shortWord.nMultiplier);
}

// Which products a word's tiles can reach: one multiplier power-up a tile at most.
TEST(ScoreRules, MultipliersThatFitTheTiles)
{
    const int64_t kAllFours = 16777216; // 4 to the 12th
    // A product fits if it splits into 2s, 3s and 4s over no more tiles than given: 32 is 4 x 4 x
    // 2 and needs three, as does 18 as 2 x 3 x 3. A factor of 5 or 7 never fits, however many
    // tiles there are.
    const struct {
        int64_t multiplier;
        int cells;
        bool fits;
    } cases[] = {
        { 1, 0, true }, { 2, 0, false }, { 0, 3, false }, { -4, 3, false }, { 5, 12, false }, { 7, 12, false },
        { 24, 3, true }, { 24, 2, false }, { 16, 2, true }, { 32, 2, false }, { 32, 3, true }, { 27, 2, false },
        { 27, 3, true }, { 2 * 9, 2, false }, { kAllFours, 12, true }, { kAllFours * 2, 12, false },
        { kAllFours * 5, 13, false }, { 9007199254740992LL, 12, false }, // 2 to the 53rd
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.fits, ScoreRules_MultiplierFits(c.multiplier, c.cells)) << c.multiplier << " on " << c.cells;
    EXPECT_EQ(3, ScoreRules_PowerupMultiplier(POWERUP_MULTI3));
    // A power-up that is no multiplier counts as 1, leaving the product unchanged.
    EXPECT_EQ(1, ScoreRules_PowerupMultiplier(POWERUP_TOKEN));
}

TEST(PlayRound, ScoreNeverBelowZeroAndTurnsWithinTheirLimits)
{
    Play_SetScore(100);
    Play_AddScore(50);
    EXPECT_EQ(150, g_nScore);
    Play_SubScore(40);
    EXPECT_EQ(110, g_nScore);
    Play_SubScore(500);
    EXPECT_EQ(0, g_nScore);

    Play_SetTurns(1);
    EXPECT_TRUE(Play_UseTurn());
    EXPECT_EQ(0, g_nTurns);
    // With no turns left the call reports false and the count stays at 0.
    EXPECT_FALSE(Play_UseTurn());
    EXPECT_EQ(0, g_nTurns);
    Play_AddTurns(3);
    EXPECT_EQ(3, g_nTurns);
    // Starting one below the limit, the first extra turn reaches it and the second changes
    // nothing.
    Play_SetTurns(SCORERULES_MAX_TURNS - 1);
    Play_AddExtraTurn();
    Play_AddExtraTurn();
    EXPECT_EQ(SCORERULES_MAX_TURNS, g_nTurns);
    Play_SetScore(0);
    Play_SetTurns(0);
}
