// The UTF conversions: one decoder per source form hands code points to one encoder per target
// form, so the rules on ill-formed input are written once.
#include "lib/font/QorConvertUTF.h"

#include <cstring>

namespace {

const unsigned long kReplacement = 0xFFFD;
const unsigned long kMaxCodePoint = 0x10FFFF;

// kPoint means that c holds a code point and the source has moved past it. kEnd is the terminator,
// and kFail ends the whole conversion.
enum Step { kPoint, kEnd, kFail };

bool IsSurrogate(unsigned long c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// Checks a decoded value; a lenient conversion replaces what strict refuses.
Step Legal(unsigned long& c, ConversionFlags flags)
{
    if (c <= kMaxCodePoint && !IsSurrogate(c))
        return kPoint;
    // In lenient mode control falls through to the replacement, so an ill-formed value yields one
    // U+FFFD and the caller still sees kPoint.
    if (flags == strictConversion)
        return kFail;
    c = kReplacement;
    return kPoint;
}

// The lead byte gives the number of continuation bytes and the top bits of the value; each
// continuation byte then adds six bits. E2 82 AC starts as 0x2, becomes 0x82 and ends as 0x20AC.
Step NextUTF8(const char*& src, unsigned long& c, ConversionFlags flags)
{
    const unsigned char* p = (const unsigned char*)src;
    unsigned char b = p[0];
    if (b == 0)
        return kEnd;
    int extra;
    unsigned long min;
    if (b < 0x80) {
        c = b;
        src++;
        return kPoint;
    } else if (b >= 0xC2 && b <= 0xDF) {
        extra = 1;
        c = b & 0x1F;
        // The smallest value that needs this length. The lead ranges alone let some overlong forms
        // through, such as E0 80 AF, which decodes to 0x2F and is refused below because it is
        // under 0x800.
        min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2;
        c = b & 0x0F;
        min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3;
        c = b & 0x07;
        min = 0x10000;
    } else {
        return kFail; // a continuation byte, an overlong lead or a lead past U+10FFFF
    }
    // The loop stops at the first byte that is no continuation, the terminator included, so
    // nothing past the end of the source is read.
    for (int i = 1; i <= extra; i++) {
        if (p[i] == 0)
            return kFail; // cut short by the terminator
        if ((p[i] & 0xC0) != 0x80)
            return kFail;
        c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < min)
        return kFail; // overlong
    // Well-formed bytes can still spell an illegal value: ED A0 80 gives the surrogate 0xD800 and
    // F4 90 80 80 gives 0x110000. Legal refuses or replaces those as the mode asks, once the
    // source is past the whole sequence.
    src += 1 + extra;
    return Legal(c, flags);
}

Step NextUTF16(const unsigned short*& src, unsigned long& c, ConversionFlags flags)
{
    unsigned long u = src[0];
    if (u == 0)
        return kEnd;
    if (u >= 0xD800 && u <= 0xDBFF) {
        unsigned long v = src[1];
        // This fails in lenient mode too, unlike a high surrogate followed by some other unit.
        if (v == 0)
            return kFail; // a pair cut short by the terminator
        if (v >= 0xDC00 && v <= 0xDFFF) {
            // D83D DE00 gives 0xF400 + 0x200 + 0x10000 = 0x1F600.
            c = ((u - 0xD800) << 10) + (v - 0xDC00) + 0x10000;
            src += 2;
            return kPoint;
        }
    }
    // An ordinary unit or an unpaired surrogate. Only one unit is consumed, so whatever follows a
    // lone high surrogate is decoded by the next call.
    c = u;
    src++;
    return Legal(c, flags);
}

Step NextUTF32(const unsigned long*& src, unsigned long& c, ConversionFlags flags)
{
    c = src[0];
    if (c == 0)
        return kEnd;
    src++;
    return Legal(c, flags);
}

// Each encoder writes c at dst[*used] when the whole sequence fits below the last unit.
bool PutUTF8(char* dst, int capacity, int* used, unsigned long c)
{
    unsigned char b[4];
    int n;
    if (c < 0x80) {
        b[0] = (unsigned char)c;
        n = 1;
    } else if (c < 0x800) {
        b[0] = (unsigned char)(0xC0 | (c >> 6));
        b[1] = (unsigned char)(0x80 | (c & 0x3F));
        n = 2;
    } else if (c < 0x10000) {
        b[0] = (unsigned char)(0xE0 | (c >> 12));
        b[1] = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
        b[2] = (unsigned char)(0x80 | (c & 0x3F));
        n = 3;
    } else {
        b[0] = (unsigned char)(0xF0 | (c >> 18));
        b[1] = (unsigned char)(0x80 | ((c >> 12) & 0x3F));
        b[2] = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
        b[3] = (unsigned char)(0x80 | (c & 0x3F));
        n = 4;
    }
    // The last unit is kept for the terminator. With a capacity of 4, a three-byte sequence fits
    // at offset 0 but not at offset 1, and then none of it is written.
    if (*used + n > capacity - 1)
        return false;
    memcpy(dst + *used, b, (size_t)n);
    *used += n;
    return true;
}

// Relies on the decoders passing only legal code points: a value below 0x10000 then fits one unit,
// and a larger one fits a surrogate pair.
bool PutUTF16(unsigned short* dst, int capacity, int* used, unsigned long c)
{
    int n = c >= 0x10000 ? 2 : 1;
    if (*used + n > capacity - 1)
        return false;
    if (n == 1) {
        dst[(*used)++] = (unsigned short)c;
    } else {
        // 0x1F600 leaves 0xF600; its top ten bits, 0x3D, give D83D and its low ten bits, 0x200,
        // give DE00.
        c -= 0x10000;
        dst[(*used)++] = (unsigned short)(0xD800 + (c >> 10));
        dst[(*used)++] = (unsigned short)(0xDC00 + (c & 0x3FF));
    }
    return true;
}

bool PutUTF32(unsigned long* dst, int capacity, int* used, unsigned long c)
{
    if (*used + 1 > capacity - 1)
        return false;
    dst[(*used)++] = c;
    return true;
}

// The loop shared by all six conversions: next takes one code point from the source and advances
// it, put appends it and advances used. Both are chosen by the public functions below, which hold
// no logic of their own.
template <typename Src, typename Dst>
bool Convert(const Src* src, Dst* dst, int capacity, ConversionFlags flags,
    Step (*next)(const Src*&, unsigned long&, ConversionFlags), bool (*put)(Dst*, int, int*, unsigned long))
{
    if (!dst || capacity <= 0)
        return false;
    // Clearing comes before the check of the source, so a null source still leaves an empty
    // string. The zeros also serve as the terminator, since no encoder writes one.
    memset(dst, 0, sizeof(Dst) * (size_t)capacity);
    if (!src)
        return false;
    int used = 0;
    for (;;) {
        unsigned long c = 0;
        Step s = next(src, c, flags);
        if (s == kEnd)
            return true;
        if (s == kFail || !put(dst, capacity, &used, c))
            return false;
    }
}

} // namespace

bool QorConvertUTF8ToUTF16(const char* src, unsigned short* dst, int capacity, ConversionFlags flags)
{
    return Convert(src, dst, capacity, flags, NextUTF8, PutUTF16);
}

bool QorConvertUTF8ToUTF32(const char* src, unsigned long* dst, int capacity, ConversionFlags flags)
{
    return Convert(src, dst, capacity, flags, NextUTF8, PutUTF32);
}

bool QorConvertUTF16ToUTF8(const unsigned short* src, char* dst, int capacity, ConversionFlags flags)
{
    return Convert(src, dst, capacity, flags, NextUTF16, PutUTF8);
}

bool QorConvertUTF16ToUTF32(
    const unsigned short* src, unsigned long* dst, int capacity, ConversionFlags flags)
{
    return Convert(src, dst, capacity, flags, NextUTF16, PutUTF32);
}

bool QorConvertUTF32ToUTF8(const unsigned long* src, char* dst, int capacity, ConversionFlags flags)
{
    return Convert(src, dst, capacity, flags, NextUTF32, PutUTF8);
}

bool QorConvertUTF32ToUTF16(
    const unsigned long* src, unsigned short* dst, int capacity, ConversionFlags flags)
{
    return Convert(src, dst, capacity, flags, NextUTF32, PutUTF16);
}
