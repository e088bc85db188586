// The rules of scoring; see ScoreRules.h.
#include "core/puzzle/ScoreRules.h"

#include <cstring>

#include "core/kit/UtilsNumbers.h"
#include "core/puzzle/TileValues.h"

namespace {

// The power-ups that multiply a word's points, and by how much. A new multiplier is one row here:
// the game scores with it and the party game server accepts the totals it gives.
const struct {
    int nPowerup;
    int nTimes;
} kMultipliers[] = {
    { POWERUP_MULTI2, 2 },
    { POWERUP_MULTI3, 3 },
    { POWERUP_MULTI4, 4 },
};

} // namespace

int ScoreRules_PointsForWord(const char* text)
{
    if (!text)
        return 0;
    int len = (int)strlen(text);
    // A Q tile spells "QU", so three characters holding that pair come from only two tiles and
    // earn nothing, like any two-letter word. The match is for capitals.
    if (len <= 2 || (strstr(text, "QU") && len <= 3))
        return 0;
    // The length part equals 50 * (len - 2) squared, so long words gain steeply. "CAT" gets 1 * 50
    // for length plus 25 * (3 + 1 + 1) for its letters, 175 in all.
    int points = (len - 2) * (50 * len - 100);
    for (int i = 0; i < len; i++)
        points += 25 * TileValues_CharPoints(text[i]);
    return points;
}

WordScore_struct ScoreRules_ScoreWord(const char* text, const int* powerups, int count)
{
    WordScore_struct score = {};
    score.nPoints = ScoreRules_PointsForWord(text);
    // Starts at 1 because multipliers compound: a MULTI2 and a MULTI3 in one word give 6.
    score.nMultiplier = 1;
    for (int i = 0; i < count; i++) {
        int id = powerups[i];
        if (int times = ScoreRules_PowerupMultiplier(id); times > 1)
            score.nMultiplier *= times;
        else if (id >= POWERUP_TURNS1 && id <= POWERUP_TURNS3)
            score.nExtraTurns += id - POWERUP_TURNS1 + 1;
        else if (id == POWERUP_TOKEN)
            score.nTokens++;
        else if (TileValues_IsVowelPowerup(id))
            score.bVowels = true;
    }
    score.nTotal = score.nPoints * score.nMultiplier;
    score.bSpecial = score.nMultiplier > 1 || score.nExtraTurns > 0 || score.nTokens > 0 || score.bVowels;
    return score;
}

int ScoreRules_PowerupMultiplier(int powerup)
{
    for (const auto& row : kMultipliers)
        if (row.nPowerup == powerup)
            return row.nTimes;
    return 1;
}

int ScoreRules_BigWordBonus(int length)
{
    static const int kBonus[] = { 500, 1000, 2000, 3000, 4000, 5000, 15000, 20000 };
    // The range test guards the table index: 5 reads entry 0 (500), 12 reads entry 7 (20000).
    return length >= 5 && length <= 12 ? kBonus[length - 5] : 0;
}

int ScoreRules_ClassicLevelBonus(int turnsLeft, int bestWordPoints)
{
    return turnsLeft * bestWordPoints;
}

int ScoreRules_StrategyLevelBonusTokens(float averageWordLength)
{
    // The cast drops the fraction, so adding 0.5 first rounds to the nearest: 17.5 becomes 18.
    return (int)(0.5f + Utils_ScaleToRangeFloat(3.0f, 7.0f, 10.0f, 25.0f, averageWordLength));
}
