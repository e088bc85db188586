// The puzzle's letters as the game shows them: the names of the letter image sets and the punctuation's
// image folders (the letter tables and the letter code's conversions are GridModel.h's, the code itself
// TileValues.h's). The random letter draws on the grid are GridDraws.h's.
#pragma once
#include "core/puzzle/GridModel.h"

class CImageSet;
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

CImageSet* LU_GetBigImageSet(int code);
CImageSet* LU_GetBigImageSelSet(int code);
CImageSet* LU_GetSmallImageSet(int code);
int LU_GetLetter(CImageSet* set);
int LU_GetLetter(CSprite* sprite);
CImageSet* LU_GetNumberImageSet(int digit);
CImageSet* LU_GetNumberImageSet(char digit);
CImageSet* LU_GetBlankNumberImageSet();
