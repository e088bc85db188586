// The rules of scoring, each a pure step checked by its table.
#include <gtest/gtest.h>

#include "core/puzzle/ScoreRules.h"
#include "core/puzzle/TileValues.h"

TEST(ScoreRules, BigWordBonusByLength)
{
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
    for (const auto& c : strategy)
        EXPECT_EQ(c.tokens, ScoreRules_StrategyLevelBonusTokens(c.average)) << c.average;
}

// A word's points worked out by hand: 50 x (length - 2)^2 for its length and 25 x each letter's value
// (A 1, B 3, C 3, D 2, E 1, F 4, G 2, H 4, I 1, J 7, K 5, L 1, M 2, N 1, O 1, P 3, Q 8, R 1, S 1, T 1,
// U 2, V 4, W 4, X 9, Y 5, Z 9), times its multiplier power-ups. The words hold every letter, so one
// letter worth the wrong amount fails a case.
TEST(ScoreRules, AWordsPointsFromItsLettersAndItsTiles)
{
    const int N = POWERUP_NONE;
    const struct {
        const char* word;
        int powerups[4];
        int points, multiplier, total, turns, tokens;
        bool vowels, special;
    } cases[] = {
        { "CAT", { N, N, N, N }, 175, 1, 175, 0, 0, false, false }, // 50 + 25 x (3 + 1 + 1)
        { "QUIZ", { N, N, N, N }, 700, 1, 700, 0, 0, false, false }, // 200 + 25 x (8 + 2 + 1 + 9): Qu is two
        { "JUMBO", { N, N, N, N }, 825, 1, 825, 0, 0, false, false }, // 450 + 25 x (7 + 2 + 2 + 3 + 1)
        { "FOXY", { N, N, N, N }, 675, 1, 675, 0, 0, false, false }, // 200 + 25 x (4 + 1 + 9 + 5)
        { "HAWKS", { N, N, N, N }, 825, 1, 825, 0, 0, false, false }, // 450 + 25 x (4 + 1 + 4 + 5 + 1)
        { "GRAVEL", { N, N, N, N }, 1050, 1, 1050, 0, 0, false, false }, // 800 + 25 x (2 + 1 + 1 + 4 + 1 + 1)
        { "PONDS", { N, N, N, N }, 650, 1, 650, 0, 0, false, false }, // 450 + 25 x (3 + 1 + 1 + 2 + 1)
        { "QUARTERBACKS", { N, N, N, N }, 5700, 1, 5700, 0, 0, false, false }, // 5000 + 25 x 28
        // Either case scores; a character that is no letter counts toward the length only.
        { "can't", { N, N, N, N }, 600, 1, 600, 0, 0, false, false }, // 450 + 25 x (3 + 1 + 1 + 1)
        // Qu and one more tile is no word; the rule reads upper case, as the panel shows the word.
        { "QUA", { N, N, N, N }, 0, 1, 0, 0, 0, false, false },
        { "qua", { N, N, N, N }, 325, 1, 325, 0, 0, false, false }, // 50 + 25 x (8 + 2 + 1)
        // Two tiles are no word: nothing is earned, whatever the tiles carry.
        { "AT", { POWERUP_MULTI2, N, N, N }, 0, 2, 0, 0, 0, false, true },
        // CATS: 200 + 25 x (3 + 1 + 1 + 1) = 350; TEAM 200 + 25 x 5 = 325; DOGS 350; BEE 50 + 25 x 5.
        { "CATS", { POWERUP_MULTI2, POWERUP_MULTI3, POWERUP_MULTI4, N }, 350, 24, 8400, 0, 0, false, true },
        { "TEAM", { POWERUP_MULTI4, POWERUP_MULTI4, N, N }, 325, 16, 5200, 0, 0, false, true },
        { "CATS", { POWERUP_TURNS1, POWERUP_TURNS2, POWERUP_TURNS3, N }, 350, 1, 350, 6, 0, false, true },
        { "DOGS", { POWERUP_TURNS1, POWERUP_TURNS3, N, POWERUP_TOKEN }, 350, 1, 350, 4, 1, false, true },
        { "CATS", { POWERUP_TOKEN, POWERUP_TOKEN, N, N }, 350, 1, 350, 0, 2, false, true },
        { "BEE", { N, POWERUP_VOWEL_A, N, N }, 175, 1, 175, 0, 0, true, true },
    };
    for (const auto& c : cases) {
        WordScore_struct s = ScoreRules_ScoreWord(c.word, c.powerups, 4);
        EXPECT_EQ(c.points, s.nPoints) << c.word;
        EXPECT_EQ(c.multiplier, s.nMultiplier) << c.word;
        EXPECT_EQ(c.total, s.nTotal) << c.word;
        EXPECT_EQ(c.turns, s.nExtraTurns) << c.word;
        EXPECT_EQ(c.tokens, s.nTokens) << c.word;
        EXPECT_EQ(c.vowels, s.bVowels) << c.word;
        EXPECT_EQ(c.special, s.bSpecial) << c.word;
    }
    EXPECT_EQ(3, ScoreRules_PowerupMultiplier(POWERUP_MULTI3));
    EXPECT_EQ(1, ScoreRules_PowerupMultiplier(POWERUP_TOKEN));
}
