// The puzzle's letters: the integer letter code every part of the puzzle uses (0 blank, 1..26 A..Z,
// 32..41 phrase punctuation), the per-letter tables that shape the grid (pool counts, grid caps,
// keep chances; a letter's points are in TileValues.h), the names of the letter image sets, and the
// random letter draws, among them the neighbourhood-aware choice of a grid cell's next letter.
#pragma once
#include "game/puzzle/GridModel.h"

class CGridLetter;
class CImageSet;
class CLetterLink;
class CSprite;

enum {
    LETTER_NONE = 0,
    LETTER_A = 1,
    LETTER_Z = 26,
    LETTER_FIRST_NONALPHA = 32,
    LETTER_LAST_NONALPHA = 41,
};

int LU_CharToLetter(int ch);
int LU_LetterToUpperChar(int code);
int LU_LetterToLowerChar(int code);
bool LU_IsNonAlphaLetter(int code);
bool LU_IsNonAlphaChar(int ch);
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
