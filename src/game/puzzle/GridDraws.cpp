// The random letter draws on the game's grid; see the header.
#include "game/puzzle/GridDraws.h"

#include "game/puzzle/GridMgr.h"

// Hands each draw on to the letter draws that g_GridMgr owns, together with the manager's draw
// source. Nothing is kept here, so whatever the draws remember lies with the grid manager and is
// shared by these functions.
int LU_GetRandomLetterFromPopulationArray(int avoid1, int avoid2)
{
    return g_GridMgr.GetDraws().FromPopulation(g_GridMgr.GetDrawSource(), avoid1, avoid2);
}

int LU_GetRandomLetterForCow(int col, int row)
{
    return g_GridMgr.GetDraws().ForCell(g_GridMgr.GetDrawSource(), col, row);
}

int LU_GetRandomVowel()
{
    return g_GridMgr.GetDraws().Vowel(g_GridMgr.GetDrawSource());
}

int LU_GetRandomVowel2(int avoid)
{
    return g_GridMgr.GetDraws().Vowel2(g_GridMgr.GetDrawSource(), avoid);
}

int LU_GetRandomConsonant()
{
    return g_GridMgr.GetDraws().Consonant(g_GridMgr.GetDrawSource());
}

int LU_GetRandomPowerupVowel()
{
    return g_GridMgr.GetDraws().PowerupVowel(g_GridMgr.GetDrawSource());
}

int LU_GetRandomLetter()
{
    return g_GridMgr.GetDraws().Plain(g_GridMgr.GetDrawSource());
}
