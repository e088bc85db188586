// The one writer of the score and the turns; see ScoreKeeper.h.
#include "game/puzzle/ScoreKeeper.h"

#include "game/kit/PlayInput.h"
#include "game/puzzle/ScoreRules.h"

// Two plain globals hold the score and the turns; the setters and adders store unchecked, while
// subtracting, the extra turn and using a turn each apply a limit.
int g_nScore = 0;
int g_nTurns = 0;

void Play_SetScore(int score)
{
    g_nScore = score;
}

void Play_AddScore(int points)
{
    g_nScore += points;
}

void Play_SubScore(int points)
{
    g_nScore = g_nScore - points > 0 ? g_nScore - points : 0;
}

void Play_SetTurns(int turns)
{
    g_nTurns = turns;
}

void Play_AddTurns(int turns)
{
    g_nTurns += turns;
}

void Play_AddExtraTurn()
{
    // Turns already above the cap stay as they are.
    if (g_nTurns < SCORERULES_MAX_TURNS)
        g_nTurns++;
}

bool Play_UseTurn()
{
    if (g_nTurns <= 0)
        return false;
    g_nTurns--;
    return true;
}
