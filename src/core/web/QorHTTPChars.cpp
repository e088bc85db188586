// The escape needs four characters of room even for the doubled backslash, which writes two: the
// room rule is the same for every escape so that a buffer sized for the worst case always fits.
#include "core/web/QorHTTPChars.h"

#include <new>
#include <string.h>

namespace {

// The backslash is absent here because Encode tests for it separately and doubles it. With
// highBytes set, 0x7f is escaped along with everything from 0x80 up.
bool NeedsOctal(unsigned char c, bool highBytes)
{
    return c == '&' || c == '=' || c == '[' || c == ']' || (highBytes && c > 0x7e);
}

int Encode(const char* text, char* out, int outSize, bool highBytes)
{
    if (!text || !out || outSize <= 0)
        return 0;
    int i = 0;
    // Reading through unsigned char keeps bytes from 0x80 up positive, so the comparison with 0x7e
    // and the octal shifts work where char is signed.
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
        unsigned char c = *p;
        if (c == '\\' || NeedsOctal(c, highBytes)) {
            if (i + 4 > outSize)
                return 0;
            out[i++] = '\\';
            if (c == '\\') {
                out[i++] = '\\';
            } else {
                // Three bits per digit, highest first: "&" is 38, which gives 0, 4, 6 and goes out
                // as \046.
                out[i++] = (char)('0' + ((c >> 6) & 7));
                out[i++] = (char)('0' + ((c >> 3) & 7));
                out[i++] = (char)('0' + (c & 7));
            }
        } else {
            if (i >= outSize)
                return 0;
            out[i++] = (char)c;
        }
    }
    // The text may have filled the buffer exactly, leaving no place for the terminator.
    if (i >= outSize)
        return 0;
    out[i] = 0;
    return 1;
}

bool IsOctal(char c)
{
    return c >= '0' && c <= '7';
}

// Reverses Encode in one pass. A backslash that starts no valid escape is copied as an ordinary
// character, so malformed input passes through instead of failing.
int Decode(const char* text, char* out, int outSize, int maxValue)
{
    if (!text || !out || outSize <= 0)
        return 0;
    int i = 0;
    size_t len = strlen(text);
    for (size_t k = 0; k < len;) {
        if (i >= outSize)
            return 0;
        if (text[k] == '\\' && k + 1 < len) {
            // Tested before the octal form, so an escaped backslash followed by 046 comes back as
            // those four characters and not as "&".
            if (text[k + 1] == '\\') {
                out[i++] = '\\';
                k += 2;
                continue;
            }
            if (k + 3 < len && IsOctal(text[k + 1]) && IsOctal(text[k + 2]) && IsOctal(text[k + 3])) {
                int v = (text[k + 1] - '0') * 64 + (text[k + 2] - '0') * 8 + (text[k + 3] - '0');
                // Zero would end the output early, and a value above maxValue is not this pair's
                // escape. \777 is 511, so it stays as text.
                if (v >= 1 && v <= maxValue) {
                    out[i++] = (char)(unsigned char)v;
                    k += 4;
                    continue;
                }
            }
        }
        out[i++] = text[k++];
    }
    if (i >= outSize)
        return 0;
    out[i] = 0;
    return 1;
}

char* Allocating(const char* text, int (*fn)(const char*, char*, int))
{
    if (!text)
        return nullptr;
    size_t len = strlen(text);
    // The largest length let through gives 4 * 536870911 + 1 = 2147483645, which still fits an
    // int.
    if (len > 0x1fffffff)
        return nullptr;
    int size = (int)(4 * len + 1);
    char* out = new (std::nothrow) char[size];
    if (!out)
        return nullptr;
    // A failed conversion frees the buffer here, so the caller owns only finished texts.
    if (!fn(text, out, size)) {
        delete[] out;
        return nullptr;
    }
    return out;
}

int EncodeNew(const char* t, char* o, int n)
{
    return Encode(t, o, n, true);
}
int DecodeNew(const char* t, char* o, int n)
{
    return Decode(t, o, n, 255);
}
int EncodeOld(const char* t, char* o, int n)
{
    return Encode(t, o, n, false);
}
// With the limit at 127, an escape such as \303 stays as four characters.
int DecodeOld(const char* t, char* o, int n)
{
    return Decode(t, o, n, 127);
}

} // namespace

int QorEncodeSpecialHTTPChars(const char* text, char* out, int outSize)
{
    return EncodeNew(text, out, outSize);
}
int QorDecodeSpecialHTTPChars(const char* text, char* out, int outSize)
{
    return DecodeNew(text, out, outSize);
}
char* QorEncodeSpecialHTTPChars(const char* text)
{
    return Allocating(text, &EncodeNew);
}
char* QorDecodeSpecialHTTPChars(const char* text)
{
    return Allocating(text, &DecodeNew);
}

int encodeSpecialHTTPChars(const char* text, char* out, int outSize)
{
    return EncodeOld(text, out, outSize);
}
int decodeSpecialHTTPChars(const char* text, char* out, int outSize)
{
    return DecodeOld(text, out, outSize);
}
char* encodeSpecialHTTPChars(const char* text)
{
    return Allocating(text, &EncodeOld);
}
char* decodeSpecialHTTPChars(const char* text)
{
    return Allocating(text, &DecodeOld);
}
