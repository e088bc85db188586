// The one writer of the score and the turns, with the limits it keeps.
#include <gtest/gtest.h>

#include "core/puzzle/ScoreRules.h"
#include "game/puzzle/PlayRound.h"

// Drives the shared score and turn count through their setters in order, each check building on
// the value the last step left: 150 less 40 is 110, then taking 500 stops at 0. Both globals end
// at zero.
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
    EXPECT_FALSE(Play_UseTurn());
    EXPECT_EQ(0, g_nTurns);
    Play_AddTurns(3);
    EXPECT_EQ(3, g_nTurns);
    Play_SetTurns(SCORERULES_MAX_TURNS - 1);
    Play_AddExtraTurn();
    Play_AddExtraTurn();
    EXPECT_EQ(SCORERULES_MAX_TURNS, g_nTurns);
    Play_SetScore(0);
    Play_SetTurns(0);
}
