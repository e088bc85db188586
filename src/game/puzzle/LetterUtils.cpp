// Letter codes, letter tables and letter image sets; see the header.
#include "game/puzzle/LetterUtils.h"

#include <cstdio>
#include <cstring>

#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/Sprite.h"
#include "core/puzzle/TileValues.h"
#include "game/kit/ShellGlobals.h"

namespace {

// Turns letter codes and digits into image sets by building a set's name and asking the image
// manager for it, and turns a big set back into its letter by trying the names in turn. Nothing is
// cached here, so each call looks its names up again. The table lists the punctuation names in
// code order, starting at LETTER_FIRST_NONALPHA.
const char* const aNonAlphaSuffixes[10] = { "EXCLAMATION", "DOUBLEQUOTE", "COMMA", "APOSTROPHE", "DASH",
    "PERIOD", "COLON", "QUESTION", "SINGLEQUOTE", "AMPERSAND" };

// Null while there is no image manager, so callers of the set functions must be ready for null.
CImageSet* FindImageSet(const char* name)
{
    if (!g_Kez.GetImageMgr())
        return nullptr;
    return g_Kez.GetImageMgr()->GetImageSet(name);
}

} // namespace

const char* LU_NonAlphaLetterToImageSetFolderSuffix(int code)
{
    return LU_IsNonAlphaLetter(code) ? aNonAlphaSuffixes[code - LETTER_FIRST_NONALPHA] : "";
}

void LU_RemoveNonAlphaFromString(char* s)
{
    if (!s)
        return;
    // Works in place: out never gets ahead of in, so no unread character is overwritten. The cast
    // below keeps characters above 127 from turning negative.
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

int LU_GetLetterValue(int code)
{
    return LU_IsLetter(code) ? kLetterPoints[code] : 0;
}

int LU_GetLetterValue(char ch)
{
    return LU_GetLetterValue(LU_CharToLetter((unsigned char)ch));
}

CImageSet* LU_GetBigImageSet(int code)
{
    char name[64];
    if (code == LETTER_NONE)
        return FindImageSet("GAME_LETTERS_BIG_BLANK");
    if (!LU_IsLetter(code))
        return nullptr;
    snprintf(name, sizeof name, "GAME_LETTERS_BIG_LETTER%c", LU_LetterToUpperChar(code));
    return FindImageSet(name);
}

CImageSet* LU_GetBigImageSelSet(int code)
{
    char name[64];
    if (code == LETTER_NONE)
        return FindImageSet("GAME_LETTERS_BIG_BLANK_SEL");
    if (!LU_IsLetter(code))
        return nullptr;
    snprintf(name, sizeof name, "GAME_LETTERS_BIG_LETTER%c_SEL", LU_LetterToUpperChar(code));
    return FindImageSet(name);
}

// Punctuation has pictures here, while the big sets give null for it. The longest name, ending in
// DOUBLEQUOTE, has 39 characters and fits the buffer.
CImageSet* LU_GetSmallImageSet(int code)
{
    char name[64];
    if (code == LETTER_NONE)
        return FindImageSet("GAME_LETTERS_SMALL_BLANK");
    if (LU_IsLetter(code))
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
    // Without this check null would match A whenever there is no image manager, since every lookup
    // then gives null too.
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

// '7' goes on as the int 7; its character code passed to the int overload would lie outside 0 to 9
// and give the blank.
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
