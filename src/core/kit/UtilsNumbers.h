// The toolbox's arithmetic and text helpers: the clamped linear map behind nearly every animation,
// fade and counter; the edit distance that judges a guessed phrase; number and time texts for the
// score displays; the e-mail syntax test of the forms; GUID texts for player and game identities. No
// display and no globals of the game's: the server's core library holds it too.
#pragma once
#include <cstdint>

#include "std/FixedTypes.h"

// The thousands separator of number texts: "," until start-up reads the language's.
extern char g_sThousandsSeparator[64];

// Maps value from [inStart, inEnd] to [outStart, outEnd], clamped: at or below inStart gives outStart,
// at or above inEnd gives outEnd (tested in that order, so an empty input range never divides). The
// integer forms truncate toward outStart.
int Utils_ScaleToRange(int inStart, int inEnd, int outStart, int outEnd, int value);
DWORD Utils_ScaleToRangeDword(DWORD inStart, DWORD inEnd, DWORD outStart, DWORD outEnd, DWORD value);
int64_t Utils_ScaleToRange(int64_t inStart, int64_t inEnd, int64_t outStart, int64_t outEnd, int64_t value);
double Utils_ScaleToRange(double inStart, double inEnd, double outStart, double outEnd, double value);
float Utils_ScaleToRangeFloat(float inStart, float inEnd, float outStart, float outEnd, float value);
// Colours 0x00BBGGRR, each channel mapped on its own.
COLORREF Utils_ScaleToRangeCOLORREF(
    COLORREF inStart, COLORREF inEnd, COLORREF outStart, COLORREF outEnd, COLORREF value);

int Utils_Minimum(int a, int b, int c);
// Edit distance with case counting; -1 when either text is null or empty, or the two are too long
// for the fixed matrix of 65,536 cells ((length(a) + 1) x (length(b) + 1)).
int Utils_LevenshteinDistance(const char* a, const char* b);

// A new GUID as eleven upper-case hexadecimal fields without leading zeros, joined by "-", in braces
// unless plain. The buffer needs 45 bytes. 0 for a null buffer or when no random bytes were had.
int Utils_CreateGuid(char* buffer, bool plain);

// Decimal text with the separator between groups of three digits (values below 1000, negative ones
// included, get none). A null separator means g_sThousandsSeparator. 0 for a null buffer.
int Utils_FormatNumberStringWithCommas(char* buffer, int value, const char* separator);
int Utils_FormatNumberStringWithCommas64(char* buffer, int64_t value, const char* separator);
char* strrev(char* text);
// Characters in the text of |value|, with the thousands separators when asked.
int Utils_GetNumDigits(int value, bool withSeparators);
// "1.5" gives 1 and 5; a leading letter is skipped ("v2.03" gives 2 and 3). 0 for null pointers or a
// text too short.
int Utils_GetVersionNumbersFromString(const char* text, int* major, int* minor);
// Longer than 5 characters, holds "@" and ".", holds no "," and no blank.
bool Utils_IsValidEmail(const char* text);

// Splits a duration in ms; any output may be null. The two-output form does not wrap the minutes.
void Utils_SplitTimeFromMs(DWORD ms, int* hours, int* minutes, int* seconds);
void Utils_SplitTimeFromMs(DWORD ms, int* minutes, int* seconds);
// "m:ss", or "h:mm:ss" once the minutes pass 60. 0 for a null buffer.
int Utils_FormatTimeFromMS(char* buffer, DWORD ms);

// Typing speed; 0 below one second.
int Utils_CalcLettersPerMinute(int letters, DWORD ms);
// The source's bytes sorted into destination (signed byte order); 0 for an empty or null source.
int Utils_AlphabetizeString(const char* source, char* destination);
