// The puzzle's letters as the game shows them: the names of the letter image sets, the punctuation's
// image folders, and the game's random letter draws, played on the grid's model and the game's world
// (the rules of which are GridModel.h's, as are the letter tables and the letter code's conversions;
// the code itself is TileValues.h's).
#pragma once
#include "core/puzzle/GridModel.h"

class CGridLetter;
class CImageSet;
class CLetterLink;
class CSprite;

const char* LU_NonAlphaLetterToImageSetFolderSuffix(int code);
void LU_RemoveNonAlphaFromString(char* s);
// An alphabet beyond A to Z would hook in here; there is none.
bool LU_IsNonEnglishLetter(int code);
bool LU_IsNonEnglishChar(int ch);
int LU_NonEnglishCharToLetter(int ch);
int LU_NonEnglishLetterToChar(int code);
int LU_GetLetterValue(int code);
int LU_GetLetterValue(char ch);
bool LU_IsSamePosition(CLetterLink& link, CGridLetter& cell);


CImageSet* LU_GetBigImageSet(int code);
CImageSet* LU_GetBigImageSelSet(int code);
CImageSet* LU_GetSmallImageSet(int code);
int LU_GetLetter(CImageSet* set);
int LU_GetLetter(CSprite* sprite);
CImageSet* LU_GetNumberImageSet(int digit);
CImageSet* LU_GetNumberImageSet(char digit);
CImageSet* LU_GetBlankNumberImageSet();

int LU_GetRandomLetterForCow(int col, int row);
int LU_GetRandomLetterFromPopulationArray(int avoid1, int avoid2);
int LU_GetRandomVowel();
int LU_GetRandomVowel2(int avoid);
int LU_GetRandomConsonant();
int LU_GetRandomPowerupVowel();
int LU_GetRandomLetter();
