// Letter codes, letter tables, letter image sets and the random letter draws; see the header.
#include "game/puzzle/LetterUtils.h"

#include <cstdio>
#include <cstring>

#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/Sprite.h"
#include "game/puzzle/GridLetter.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/puzzle/TileValues.h"
#include "game/puzzle/LetterChain.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/ShellGlobals.h"
#include "std/QorRandom.h"

namespace {

// Copies of each letter in the draw pools, by code - 1: 23 vowels and 70 consonants, 93 in all.
const int aLetters[26] = { 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 5, 4, 5, 4, 4, 1, 5, 5, 5, 4, 2, 2, 1, 3, 1 };
// How many grid cells may hold the letter before the cell chooser refuses it.
const int aMaxes[27] = { 0, 9, 5, 5, 6, 9, 6, 5, 5, 9, 2, 3, 7, 7, 8, 9, 4, 1, 8, 8, 8, 9, 2, 4, 1, 4, 1 };
// The chance, in tenths, that the chooser keeps a letter already standing next to the cell.
const int aDists[27] = { 0, 2, 4, 4, 3, 4, 3, 4, 1, 1, 0, 1, 4, 4, 4, 4, 4, 0, 4, 4, 4, 1, 1, 1, 0, 0, 0 };

const int kPoolSize = 93;
const int kConsonantPoolSize = 70;

const char* const aNonAlphaSuffixes[10] = { "EXCLAMATION", "DOUBLEQUOTE", "COMMA", "APOSTROPHE", "DASH",
    "PERIOD", "COLON", "QUESTION", "SINGLEQUOTE", "AMPERSAND" };
// The characters of codes 32..41; code 40 has none.
const char aNonAlphaChars[10] = { '!', '"', ',', '\'', '-', '.', ':', '?', 0, '&' };

bool IsLetter(int code)
{
    return code >= LETTER_A && code <= LETTER_Z;
}

struct LetterPool {
    int aCodes[kPoolSize];
    int nSize;
};

void FillPool(LetterPool& pool, bool consonantsOnly)
{
    if (pool.nSize)
        return;
    for (int code = LETTER_A; code <= LETTER_Z; code++) {
        if (consonantsOnly && LU_IsVowel(code))
            continue;
        for (int i = 0; i < aLetters[code - 1]; i++)
            pool.aCodes[pool.nSize++] = code;
    }
}

int DrawFromPool(const LetterPool& pool)
{
    return pool.aCodes[Qor_GetRandom(0, pool.nSize - 1)];
}

// The full pools of the plain and the population draw, and the consonant pool; filled on first use.
LetterPool s_PlainPool;
LetterPool s_PopulationPool;
LetterPool s_ConsonantPool;
int s_nLastPlainLetter;
int s_nLastConsonant;
int s_nLastCowLetter;
int s_nLastCowVowel;

CImageSet* FindImageSet(const char* name)
{
    if (!g_Kez.GetImageMgr())
        return nullptr;
    return g_Kez.GetImageMgr()->GetImageSet(name);
}

} // namespace

int LU_CharToLetter(int ch)
{
    if (ch >= 'A' && ch <= 'Z')
        return ch - 'A' + 1;
    if (ch >= 'a' && ch <= 'z')
        return ch - 'a' + 1;
    for (int i = 0; i < 10; i++)
        if (aNonAlphaChars[i] && ch == aNonAlphaChars[i])
            return LETTER_FIRST_NONALPHA + i;
    return LETTER_NONE;
}

int LU_LetterToUpperChar(int code)
{
    return code == LETTER_NONE ? ' ' : code + 64;
}

int LU_LetterToLowerChar(int code)
{
    return code == LETTER_NONE ? ' ' : code + 96;
}

bool LU_IsNonAlphaLetter(int code)
{
    return code >= LETTER_FIRST_NONALPHA && code <= LETTER_LAST_NONALPHA;
}

bool LU_IsNonAlphaChar(int ch)
{
    return LU_IsNonAlphaLetter(LU_CharToLetter(ch));
}

const char* LU_NonAlphaLetterToImageSetFolderSuffix(int code)
{
    return LU_IsNonAlphaLetter(code) ? aNonAlphaSuffixes[code - LETTER_FIRST_NONALPHA] : "";
}

void LU_RemoveNonAlphaFromString(char* s)
{
    if (!s)
        return;
    char* out = s;
    for (const char* in = s; *in; in++)
        if (!LU_IsNonAlphaChar((unsigned char)*in))
            *out++ = *in;
    *out = 0;
}

bool LU_IsNonEnglishLetter(int)
{
    return false;
}

bool LU_IsNonEnglishChar(int)
{
    return false;
}

int LU_NonEnglishCharToLetter(int)
{
    return 0;
}

int LU_NonEnglishLetterToChar(int)
{
    return 0;
}

bool LU_IsVowel(char ch)
{
    return ch == 'A' || ch == 'E' || ch == 'I' || ch == 'O' || ch == 'U' || ch == 'Y';
}

bool LU_IsVowel(int code)
{
    return IsLetter(code) && LU_IsVowel((char)LU_LetterToUpperChar(code));
}

int LU_GetLetterValue(int code)
{
    return IsLetter(code) ? kLetterPoints[code] : 0;
}

int LU_GetLetterValue(char ch)
{
    return LU_GetLetterValue(LU_CharToLetter((unsigned char)ch));
}

bool LU_IsSamePosition(CLetterLink& link, CGridLetter& cell)
{
    return link.GetCol() == cell.GetCol() && link.GetRow() == cell.GetRow();
}

bool LU_IsVowelPowerup(int id)
{
    return TileValues_IsVowelPowerup(id);
}

namespace {
const int aPowerupVowels[6] = { 1, 5, 9, 15, 21, 25 }; // A E I O U Y
}

int LU_GetLetterFromVowelPowerup(int id)
{
    return LU_IsVowelPowerup(id) ? aPowerupVowels[id - 1] : 0;
}

int LU_GetVowelPowerupFromLetter(int code)
{
    for (int i = 0; i < 6; i++)
        if (aPowerupVowels[i] == code)
            return i + 1;
    return 0;
}

int LU_GetPoolCount(int code)
{
    return IsLetter(code) ? aLetters[code - 1] : 0;
}

int LU_GetGridCap(int code)
{
    return IsLetter(code) ? aMaxes[code] : 0;
}

int LU_GetKeepChance(int code)
{
    return IsLetter(code) ? aDists[code] * 10 : 0;
}

CImageSet* LU_GetBigImageSet(int code)
{
    char name[64];
    if (code == LETTER_NONE)
        return FindImageSet("GAME_LETTERS_BIG_BLANK");
    if (!IsLetter(code))
        return nullptr;
    snprintf(name, sizeof name, "GAME_LETTERS_BIG_LETTER%c", LU_LetterToUpperChar(code));
    return FindImageSet(name);
}

CImageSet* LU_GetBigImageSelSet(int code)
{
    char name[64];
    if (code == LETTER_NONE)
        return FindImageSet("GAME_LETTERS_BIG_BLANK_SEL");
    if (!IsLetter(code))
        return nullptr;
    snprintf(name, sizeof name, "GAME_LETTERS_BIG_LETTER%c_SEL", LU_LetterToUpperChar(code));
    return FindImageSet(name);
}

CImageSet* LU_GetSmallImageSet(int code)
{
    char name[64];
    if (code == LETTER_NONE)
        return FindImageSet("GAME_LETTERS_SMALL_BLANK");
    if (IsLetter(code))
        snprintf(name, sizeof name, "GAME_LETTERS_SMALL_LETTER%c", LU_LetterToUpperChar(code));
    else if (LU_IsNonAlphaLetter(code))
        snprintf(name, sizeof name, "GAME_LETTERS_SMALL_NONALPHA_%s",
            LU_NonAlphaLetterToImageSetFolderSuffix(code));
    else
        return nullptr;
    return FindImageSet(name);
}

int LU_GetLetter(CImageSet* set)
{
    if (!set)
        return LETTER_NONE;
    for (int code = LETTER_A; code <= LETTER_Z; code++)
        if (LU_GetBigImageSet(code) == set || LU_GetBigImageSelSet(code) == set)
            return code;
    return LETTER_NONE;
}

int LU_GetLetter(CSprite* sprite)
{
    return sprite ? LU_GetLetter(sprite->GetImageSet()) : LETTER_NONE;
}

CImageSet* LU_GetNumberImageSet(int digit)
{
    if (digit < 0 || digit > 9)
        return LU_GetBlankNumberImageSet();
    char name[64];
    snprintf(name, sizeof name, "GAME_LETTERS_NUMBERS_NUMBER%i", digit);
    return FindImageSet(name);
}

CImageSet* LU_GetNumberImageSet(char digit)
{
    if (digit < '0' || digit > '9')
        return LU_GetBlankNumberImageSet();
    return LU_GetNumberImageSet((int)(digit - '0'));
}

CImageSet* LU_GetBlankNumberImageSet()
{
    return FindImageSet("GAME_LETTERS_NUMBERS_BLANK");
}

int LU_GetRandomLetterFromPopulationArray(int avoid1, int avoid2)
{
    FillPool(s_PopulationPool, false);
    int code = DrawFromPool(s_PopulationPool);
    for (int i = 0; i < 99 && (code == avoid1 || code == avoid2); i++)
        code = DrawFromPool(s_PopulationPool);
    return code;
}

int LU_GetRandomLetterForCow(int col, int row)
{
    int last = s_nLastCowLetter;
    int c = LU_GetRandomLetterFromPopulationArray(last, LETTER_NONE);

    // Now and then the phrase lends one of its hidden letters, which may also go one over its cap.
    int cap = 0;
    if (Qor_IsRandomChance(7)) {
        cap = 1;
        int hidden = g_PhraseDisplay.GetRandomHiddenLetter();
        if (IsLetter(hidden))
            c = hidden;
    }
    if (g_GridMgr.GetNumCellsWithLetter(c) >= LU_GetGridCap(c) + cap)
        c = LU_GetRandomLetterFromPopulationArray(last, c);

    int vowels = g_GridMgr.GetNumNeighborCellsWithVowel(col, row);
    if (vowels == 0)
        c = LU_GetRandomVowel2(s_nLastCowVowel);

    int same = g_GridMgr.GetNumNeighborCellsWithLetter(col, row, c);
    int keep = LU_GetKeepChance(c);
    if (same >= 2 && keep <= 84)
        keep = 85;
    if (same >= 1 && !Qor_IsRandomChance(keep))
        c = LU_GetRandomLetterFromPopulationArray(last, c);

    int size = g_GridMgr.GetNumNeighborCells(col, row);
    if (size > 0 && vowels * 100 / size >= 50) {
        for (int i = 0; i < 32; i++) {
            c = LU_GetRandomLetterFromPopulationArray(last, c);
            if (!LU_IsVowel(c))
                break;
        }
    }

    s_nLastCowLetter = c;
    if (LU_IsVowel(c))
        s_nLastCowVowel = c;
    return c;
}

int LU_GetRandomVowel()
{
    int r = Qor_GetRandom(1, 14);
    if (r <= 2)
        return 1; // A
    if (r <= 4)
        return 5; // E
    if (r <= 6)
        return 9; // I
    if (r <= 9)
        return 15; // O
    if (r <= 12)
        return 21; // U
    return 25; // Y
}

int LU_GetRandomVowel2(int avoid)
{
    int code = LU_GetRandomVowel();
    for (int i = 1; i < 20 && code == avoid; i++)
        code = LU_GetRandomVowel();
    return code;
}

int LU_GetRandomConsonant()
{
    FillPool(s_ConsonantPool, true);
    int code = DrawFromPool(s_ConsonantPool);
    for (int i = 1; i < 100 && code == s_nLastConsonant; i++)
        code = DrawFromPool(s_ConsonantPool);
    s_nLastConsonant = code;
    return code;
}

int LU_GetRandomPowerupVowel()
{
    for (int i = 0; i < 32; i++) {
        int v = LU_GetRandomVowel();
        if (!CGridLetter::IsPowerupAlreadyUsedForVowel(v) && !g_PhraseDisplay.IsLetterAlreadyRevealed(v))
            return v;
    }
    return LETTER_NONE;
}

int LU_GetRandomLetter()
{
    FillPool(s_PlainPool, false);
    int code = DrawFromPool(s_PlainPool);
    for (int i = 1; i < 100 && code == s_nLastPlainLetter; i++)
        code = DrawFromPool(s_PlainPool);
    s_nLastPlainLetter = code;
    if (Qor_IsRandomChance(7)) {
        int hidden = g_PhraseDisplay.GetRandomHiddenLetter();
        if (IsLetter(hidden))
            code = hidden;
    }
    return code;
}
