// The toolbox's arithmetic and text helpers; see UtilsNumbers.h.
#include "core/kit/UtilsNumbers.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/kit/LittleEndian.h"
#include "core/host/HostSystem.h"

// Small helpers over plain values and the caller's text buffers. The typed scale functions are
// thin fronts for two templates, one for integers and one for floating point, and the number texts
// all come from the 64-bit formatter. Functions that write text take no buffer size, so the caller
// must provide the room. Two things are shared between calls: this separator, read when a caller
// passes none, and the edit distance matrix, which each comparison overwrites, so two comparisons
// must not run at once.
char g_sThousandsSeparator[64] = ",";

namespace {

// The inner step of the integer maps. Products are formed in a wider type than the values so that a
// large span cannot overflow; the division still truncates toward zero, so the result lies on the
// output start's side of the exact value.
template <typename T, typename Wide> T ScaleInteger(T inStart, T inEnd, T outStart, T outEnd, T value)
{
    // Testing the start first settles an empty range: with inStart equal to inEnd, any value stops
    // at one of the two tests and span is never 0 below.
    if (value <= inStart)
        return outStart;
    if (value >= inEnd)
        return outEnd;
    // Both tests passed, so inStart < value < inEnd.
    Wide offset = (Wide)value - (Wide)inStart;
    Wide span = (Wide)inEnd - (Wide)inStart;
    // Rising and falling outputs are handled apart so that the difference is never negative, which
    // the unsigned instance could not hold. Mapping 5 from 0..10 to 0..3 gives 0 + 15 / 10 = 1; to
    // 3..0 it gives 3 - 15 / 10 = 2.
    if (outStart < outEnd)
        return (T)((Wide)outStart + offset * ((Wide)outEnd - (Wide)outStart) / span);
    return (T)((Wide)outStart - offset * ((Wide)outStart - (Wide)outEnd) / span);
}

template <typename T> T ScaleFloating(T inStart, T inEnd, T outStart, T outEnd, T value)
{
    // The same order of tests as in ScaleInteger, but the result below keeps its fraction: 5 from
    // 0..10 to 0..3 gives 1.5.
    if (value <= inStart)
        return outStart;
    if (value >= inEnd)
        return outEnd;
    T offset = value - (inStart < inEnd ? inStart : inEnd);
    T span = inEnd > inStart ? inEnd - inStart : inStart - inEnd;
    if (outStart < outEnd)
        return outStart + offset * (outEnd - outStart) / span;
    return outStart - offset * (outStart - outEnd) / span;
}

// The digits of text (a "%i" or "%lld" rendering of a positive number) with sep after every third
// digit from the right, except in front of the first.
void InsertSeparators(const char* digits, const char* sep, char* out)
{
    size_t n = strlen(digits), sepLen = strlen(sep);
    char* p = out;
    for (size_t i = 0; i < n; i++) {
        *p++ = digits[i];
        // Counts the digits still to come. In "1234567" it is 6 after the 1 and 3 after the 4,
        // giving "1,234,567"; the test for 0 keeps a separator off the end.
        size_t left = n - 1 - i;
        if (left > 0 && left % 3 == 0) {
            memcpy(p, sep, sepLen);
            p += sepLen;
        }
    }
    *p = 0;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

const int kLevenshteinCells = 65536;
// One flat matrix for all comparisons, static because 65,536 ints are a lot to put on a stack.
// Utils_LevenshteinDistance sets up the cells it uses anew each time.
int s_aLevenshtein[kLevenshteinCells];

} // namespace

int Utils_ScaleToRange(int inStart, int inEnd, int outStart, int outEnd, int value)
{
    return ScaleInteger<int, int64_t>(inStart, inEnd, outStart, outEnd, value);
}

DWORD Utils_ScaleToRangeDword(DWORD inStart, DWORD inEnd, DWORD outStart, DWORD outEnd, DWORD value)
{
    return ScaleInteger<DWORD, uint64_t>(inStart, inEnd, outStart, outEnd, value);
}

int64_t Utils_ScaleToRange(int64_t inStart, int64_t inEnd, int64_t outStart, int64_t outEnd, int64_t value)
{
    return ScaleInteger<int64_t, __int128>(inStart, inEnd, outStart, outEnd, value);
}

double Utils_ScaleToRange(double inStart, double inEnd, double outStart, double outEnd, double value)
{
    return ScaleFloating(inStart, inEnd, outStart, outEnd, value);
}

float Utils_ScaleToRangeFloat(float inStart, float inEnd, float outStart, float outEnd, float value)
{
    return ScaleFloating(inStart, inEnd, outStart, outEnd, value);
}

COLORREF Utils_ScaleToRangeCOLORREF(
    COLORREF inStart, COLORREF inEnd, COLORREF outStart, COLORREF outEnd, COLORREF value)
{
    // The ends are returned whole, top byte included; a colour mapped in between has its top byte
    // 0.
    if (value <= inStart)
        return outStart;
    if (value >= inEnd)
        return outEnd;
    DWORD channels[3];
    for (int i = 0; i < 3; i++) {
        int shift = 8 * i;
        // The input range stays whole while each output channel is cut down to 0..255. Mapping the
        // packed colour as one number would let one channel's fraction spill into the next.
        channels[i] = Utils_ScaleToRangeDword(
            inStart, inEnd, (outStart >> shift) & 0xFF, (outEnd >> shift) & 0xFF, value);
    }
    return channels[0] | channels[1] << 8 | channels[2] << 16;
}

int Utils_Minimum(int a, int b, int c)
{
    int m = a < b ? a : b;
    return m < c ? m : c;
}

int Utils_LevenshteinDistance(const char* a, const char* b)
{
    if (!a || !b || !*a || !*b)
        return -1;
    size_t la = strlen(a), lb = strlen(b);
    // The single lengths are tested first so that the product is formed only from small numbers.
    // Two texts of 255 characters need 256 x 256 = 65,536 cells and just fit.
    if (la >= kLevenshteinCells || lb >= kLevenshteinCells || (la + 1) * (lb + 1) > kLevenshteinCells)
        return -1;
    int n = (int)la + 1, m = (int)lb + 1;
    int* d = s_aLevenshtein;
    // The first row and column hold the cost of reaching a prefix from an empty text: i or j
    // single edits.
    for (int i = 0; i < n; i++)
        d[i] = i;
    for (int j = 0; j < m; j++)
        d[j * n] = j;
    for (int i = 1; i < n; i++) {
        for (int j = 1; j < m; j++) {
            int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            // Cell (i, j) is the distance between the first i characters of a and the first j of
            // b, the least of three edits: insert, delete, or replace at cost 0 or 1. "cat" and
            // "cut" end at 1. The neighbours it reads are already filled in by this loop order.
            d[j * n + i]
                = Utils_Minimum(d[(j - 1) * n + i] + 1, d[j * n + i - 1] + 1, d[(j - 1) * n + i - 1] + cost);
        }
    }
    return d[(m - 1) * n + (n - 1)];
}

int Utils_CreateGuid(char* buffer, bool plain)
{
    if (!buffer)
        return 0;
    unsigned char b[16];
    // On failure the buffer becomes an empty text, so no caller is left with an old GUID in it.
    if (!host::RandomIdentityBytes(b, sizeof(b))) {
        buffer[0] = 0;
        return 0;
    }
    unsigned int d1 = GetUInt32(b);
    unsigned int d2 = GetUInt16(b + 4);
    unsigned int d3 = GetUInt16(b + 6);
    const char* format = plain ? "%X-%X-%X-%X-%X-%X-%X-%X-%X-%X-%X" : "{%X-%X-%X-%X-%X-%X-%X-%X-%X-%X-%X}";
    // The longest text is 8 + 4 + 4 digits, eight bytes of 2, ten dashes and two braces, 44
    // characters; the closing zero makes 45.
    snprintf(buffer, 45, format, d1, d2, d3, b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return 1;
}

int Utils_FormatNumberStringWithCommas(char* buffer, int value, const char* separator)
{
    return Utils_FormatNumberStringWithCommas64(buffer, value, separator);
}

int Utils_FormatNumberStringWithCommas64(char* buffer, int64_t value, const char* separator)
{
    if (!buffer)
        return 0;
    // Negative values leave here too, so InsertSeparators never meets a minus sign and would not
    // count it as a digit.
    if (value < 1000) {
        sprintf(buffer, "%lld", (long long)value);
        return 1;
    }
    char digits[32];
    snprintf(digits, sizeof(digits), "%lld", (long long)value);
    InsertSeparators(digits, separator ? separator : g_sThousandsSeparator, buffer);
    return 1;
}

char* strrev(char* text)
{
    if (!text)
        return text;
    size_t n = strlen(text);
    for (size_t i = 0; i < n / 2; i++) {
        char c = text[i];
        text[i] = text[n - 1 - i];
        text[n - 1 - i] = c;
    }
    return text;
}

int Utils_GetNumDigits(int value, bool withSeparators)
{
    // Widened before negating, because the smallest int has no positive counterpart in an int.
    int64_t v = value < 0 ? -(int64_t)value : value;
    // 19 digits and 6 separators of up to 63 bytes each.
    char text[32 + 6 * 64];
    if (withSeparators)
        Utils_FormatNumberStringWithCommas64(text, v, nullptr);
    else
        snprintf(text, sizeof(text), "%lld", (long long)v);
    return (int)strlen(text);
}

int Utils_GetVersionNumbersFromString(const char* text, int* major, int* minor)
{
    if (!text || !major || !minor)
        return 0;
    size_t len = strlen(text);
    if (len <= 2)
        return 0;
    if (!isdigit((unsigned char)text[0])) {
        // A skipped first character must still leave three, hence the stricter length.
        if (len <= 3)
            return 0;
        text++;
    }
    // At least three characters remain, so the minor's position lies within the text.
    *major = atoi(text);
    *minor = atoi(text + (*major > 9 ? 3 : 2));
    return 1;
}

bool Utils_IsValidEmail(const char* text)
{
    if (!text || strlen(text) <= 5)
        return false;
    if (!strchr(text, '@') || !strchr(text, '.') || strchr(text, ','))
        return false;
    for (const char* p = text; *p; p++)
        if (IsBlank(*p))
            return false;
    return true;
}

void Utils_SplitTimeFromMs(DWORD ms, int* hours, int* minutes, int* seconds)
{
    // 3,725,000 ms is 3725 s: 1 hour, 62 - 60 = 2 minutes and 3725 - 62 * 60 = 5 seconds.
    int s = (int)(ms / 1000);
    int h = s / 3600;
    if (hours)
        *hours = h;
    if (minutes)
        *minutes = s / 60 - h * 60;
    if (seconds)
        *seconds = s - (s / 60) * 60;
}

void Utils_SplitTimeFromMs(DWORD ms, int* minutes, int* seconds)
{
    int s = (int)(ms / 1000);
    if (minutes)
        *minutes = s / 60;
    if (seconds)
        *seconds = s % 60;
}

int Utils_FormatTimeFromMS(char* buffer, DWORD ms)
{
    if (!buffer)
        return 0;
    int minutes, seconds;
    Utils_SplitTimeFromMs(ms, &minutes, &seconds);
    // Exactly 60 minutes still reads "60:00"; 61 minutes reads "1:01:00".
    if (minutes > 60)
        sprintf(buffer, "%i:%02i:%02i", minutes / 60, minutes % 60, seconds);
    else
        sprintf(buffer, "%i:%02i", minutes, seconds);
    return 1;
}

int Utils_CalcLettersPerMinute(int letters, DWORD ms)
{
    double seconds = (double)ms / 1000.0;
    if (seconds < 1.0)
        return 0;
    // The 5 is added to the rate before the fraction is cut off: 30 letters in 10,000 ms give 180
    // + 5 = 185.
    return (int)((double)letters / seconds * 60.0 + 5.0);
}

int Utils_AlphabetizeString(const char* source, char* destination)
{
    if (!source || !*source || !destination)
        return 0;
    // destination needs room for the source and its closing zero, as the sorting is done in place
    // there.
    strcpy(destination, source);
    size_t n = strlen(destination);
    for (size_t i = 0; i + 1 < n; i++) {
        for (size_t j = i + 1; j < n; j++) {
            // Compared as signed, bytes from 0x80 up count as negative and sort ahead of ASCII
            // letters.
            if ((signed char)destination[j] < (signed char)destination[i]) {
                char c = destination[i];
                destination[i] = destination[j];
                destination[j] = c;
            }
        }
    }
    return 1;
}
