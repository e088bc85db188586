// The game's random letter draws, played on the grid's model and the game's world (the rules of which
// are GridModel.h's CLetterDraws): what a new or refilled cell, a vowel offer and a power-up show.
#pragma once

int LU_GetRandomLetterForCow(int col, int row);
int LU_GetRandomLetterFromPopulationArray(int avoid1, int avoid2);
int LU_GetRandomVowel();
int LU_GetRandomVowel2(int avoid);
int LU_GetRandomConsonant();
int LU_GetRandomPowerupVowel();
int LU_GetRandomLetter();
