// The rules of scoring, each a pure step over plain figures: what a word's letters are worth, what
// the power-ups on its tiles add, the big-word bonus, the level-end bonuses of both modes, the bonus
// sign and the token awards. Nothing here reads the grid, the board, the engine or the game's
// globals, so the game and the party game server count a word the same way, and each rule is
// checked on its own by a table of cases.
#pragma once
#include <cstdint>

// What a word earns from its letters and the power-ups on its tiles.
struct WordScore_struct {
    int nPoints; // the word's own points
    int nMultiplier; // the product of its multiplier power-ups
    int nTotal; // nPoints * nMultiplier, what the score gains
    int nExtraTurns; // from its turn power-ups
    int nTokens; // its token power-ups, each flying to the counter
    bool bVowels; // a vowel power-up is among them
    // Any power-up that does something: the special sound, and no random power-up is added.
    bool bSpecial;
};

// A word's own points from its letters: 0 for two characters or fewer and for a "QU" word of three.
int ScoreRules_PointsForWord(const char* text);
// The word's points with the power-ups on its tiles (count ids, one a tile, in chain order).
WordScore_struct ScoreRules_ScoreWord(const char* text, const int* powerups, int count);
// What a power-up multiplies a word's points by: 1 for one that multiplies nothing.
int ScoreRules_PowerupMultiplier(int powerup);
// The big-word award's bonus for a word of this many tiles: 0 below five or above twelve.
int ScoreRules_BigWordBonus(int length);
// Classic's end-of-level bonus: the turns left times the level's best word's points.
int ScoreRules_ClassicLevelBonus(int turnsLeft, int bestWordPoints);
// Strategy's end-of-level bonus tokens from the level's average word length (10 at 3 letters or
// fewer, 25 at 7 or more, rounded to the nearest in between).
int ScoreRules_StrategyLevelBonusTokens(float averageWordLength);

enum {
    SCORERULES_BONUS_SIGN_POINTS = 10000, // Classic's bonus sign
    SCORERULES_BONUS_SIGN_TOKENS = 10, // Strategy's bonus sign
    SCORERULES_MAX_TURNS = 99, // an extra turn never takes the turns above this
};
