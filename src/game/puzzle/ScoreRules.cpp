// The rules of scoring; see ScoreRules.h.
#include "game/puzzle/ScoreRules.h"

#include <cstring>

#include "game/kit/UtilsNumbers.h"
#include "game/puzzle/GridLetter.h"
#include "game/puzzle/LetterUtils.h"

// Pure calculations turn a word, its power-ups or a level's result into points, turns and tokens,
// and keep no state, so the caller must apply what they return.
int ScoreRules_PointsForWord(const char* text)
{
    if (!text)
        return 0;
    int len = (int)strlen(text);
    // Q and U share one tile, so a three-character word with QU has only two letters and scores
    // nothing.
    if (len <= 2 || (strstr(text, "QU") && len <= 3))
        return 0;
    // Five letters give 3 * 150 = 450 before the letter values are added, three give 1 * 50 = 50.
    int points = (len - 2) * (50 * len - 100);
    for (int i = 0; i < len; i++)
        points += 25 * LU_GetLetterValue(text[i]);
    return points;
}

WordScore_struct ScoreRules_ScoreWord(const char* text, const int* powerups, int count)
{
    WordScore_struct score = {};
    score.nPoints = ScoreRules_PointsForWord(text);
    score.nMultiplier = 1;
    // Multipliers compound, so a 2 and a 3 make 6, while turns and tokens add up.
    for (int i = 0; i < count; i++) {
        int id = powerups[i];
        if (id == POWERUP_MULTI2)
            score.nMultiplier *= 2;
        else if (id == POWERUP_MULTI3)
            score.nMultiplier *= 3;
        else if (id == POWERUP_MULTI4)
            score.nMultiplier *= 4;
        else if (id >= POWERUP_TURNS1 && id <= POWERUP_TURNS3)
            score.nExtraTurns += id - POWERUP_TURNS1 + 1;
        else if (id == POWERUP_TOKEN)
            score.nTokens++;
        else if (LU_IsVowelPowerup(id))
            score.bVowels = true;
    }
    score.nTotal = score.nPoints * score.nMultiplier;
    score.bSpecial = score.nMultiplier > 1 || score.nExtraTurns > 0 || score.nTokens > 0 || score.bVowels;
    return score;
}

int ScoreRules_BigWordBonus(int length)
{
    // Indexed from length 5, so a word of 7 gets 2000.
    static const int kBonus[] = { 500, 1000, 2000, 3000, 4000, 5000, 15000, 20000 };
    return length >= 5 && length <= 12 ? kBonus[length - 5] : 0;
}

int ScoreRules_ClassicLevelBonus(int turnsLeft, int bestWordPoints)
{
    return turnsLeft * bestWordPoints;
}

int ScoreRules_StrategyLevelBonusTokens(float averageWordLength)
{
    // Adding 0.5 before the cast rounds a positive result to the nearest whole token.
    return (int)(0.5f + Utils_ScaleToRangeFloat(3.0f, 7.0f, 10.0f, 25.0f, averageWordLength));
}
