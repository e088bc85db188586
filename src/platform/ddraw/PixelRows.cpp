// The row loops of the surfaces' blends and imports; see PixelRows.h. The 32-bit blend runs for
// every half-transparent picture the game draws, so it takes four pixels at a time with SSE2
// where the processor has it; both ways give exactly the same bytes.
#include "platform/ddraw/PixelRows.h"

#include <cstring>

#include "core/kit/LittleEndian.h"
#include "platform/ddraw/DirectSurf.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace pixrows {

namespace {

    // The key's colour as the low three bytes of a 32-bit pixel word (red in the low byte).
    DWORD KeyPixelBytes(DWORD key)
    {
        // A key of 0x11223300 gives 0x00332211, the word a little-endian load sees for the bytes
        // 11 22 33 once its alpha is masked off. The key's lowest byte is dropped.
        return (key >> 24 & 0xFF) | (key >> 16 & 0xFF) << 8 | (key >> 8 & 0xFF) << 16;
    }

    // A key of 0 is tested first, so black pixels stay opaque when no key is set. The low byte of
    // the key takes no part in the colour match, yet it does count in the test for non-zero.
    BYTE KeyAlpha(DWORD key, BYTE c0, BYTE c1, BYTE c2)
    {
        return key != 0 && c0 == (BYTE)(key >> 24) && c1 == (BYTE)(key >> 16) && c2 == (BYTE)(key >> 8) ? 0
                                                                                                        : 255;
    }

} // namespace

// The 16-bit lanes of the fast path rely on a + b being at most 256: the largest sum is then 255 x
// 256 = 65280, which still fits. Each step loads its pixels before it stores any, which is what
// lets out be the destination row. Both loops must keep the same rounding, since one row can pass
// through both.
void BlendRow32(BYTE* out, const BYTE* dstLine, const BYTE* srcLine, int count, unsigned a, unsigned b,
    bool keyed, DWORD key)
{
    DWORD keyBytes = KeyPixelBytes(key);
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32((int)0xFF000000);
    const __m128i colourMask = _mm_set1_epi32(0x00FFFFFF);
    const __m128i keyv = _mm_set1_epi32((int)keyBytes);
    const __m128i av = _mm_set1_epi16((short)a);
    const __m128i bv = _mm_set1_epi16((short)b);
    // Only whole groups of four are taken here, and i carries on into the loop below. With a count
    // of 10 this loop does pixels 0 to 7 and leaves 8 and 9.
    for (; i + 4 <= count; i += 4) {
        __m128i dv = _mm_loadu_si128((const __m128i*)(dstLine + 4 * i));
        __m128i sv = _mm_loadu_si128((const __m128i*)(srcLine + 4 * i));
        // A destination of alpha 0 blends as all zero.
        __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(dv, alphaMask), zero);
        __m128i d = _mm_andnot_si128(clear, dv);
        // Bytes are widened to 16 bits by interleaving them with zero. The low half of each
        // product is enough because 255 x 256 does not overflow an unsigned lane.
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), av),
            _mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), bv));
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), av),
            _mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), bv));
        // The shift has to be the logical one: a sum such as 65280 has its top bit set and an
        // arithmetic shift would turn it negative, which the pack would then clamp to 0.
        __m128i r = _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
        if (keyed) {
            __m128i skip = _mm_cmpeq_epi32(_mm_and_si128(sv, colourMask), keyv);
            // Skipped pixels come back from dv and not from d, so a destination of alpha 0 keeps
            // its colour bytes instead of being zeroed.
            r = _mm_or_si128(_mm_andnot_si128(skip, r), _mm_and_si128(skip, dv));
        }
        _mm_storeu_si128((__m128i*)(out + 4 * i), r);
    }
#endif
    // Finishes the last pixels of the row, or does the whole row where SSE2 is not compiled in.
    for (; i < count; i++) {
        const BYTE* s = srcLine + 4 * i;
        const BYTE* d = dstLine + 4 * i;
        BYTE* o = out + 4 * i;
        // The source's alpha byte is left out of the comparison, as the mask does in the fast
        // path.
        if (keyed && (s[0] | s[1] << 8 | s[2] << 16) == (int)keyBytes) {
            // o and d may be the same address, which memmove allows and memcpy does not.
            memmove(o, d, 4);
            continue;
        }
        bool clear = d[3] == 0;
        // Alpha is blended like the colours. With a = 129 and b = 127, a destination of 200 and a
        // source of 100 give (25800 + 12700) >> 8 = 150.
        for (int k = 0; k < 4; k++)
            o[k] = (BYTE)(((clear ? 0 : d[k]) * a + s[k] * b) >> 8);
    }
}

// The key is laid out differently from the 32-bit blend: its lowest byte is matched against the
// first byte of the pixel, so 0x00332211 matches the bytes 11 22 33. There is no alpha here, so
// every unkeyed destination pixel is blended as it stands.
void BlendRow24(BYTE* out, const BYTE* dstLine, const BYTE* srcLine, int count, unsigned a, unsigned b,
    bool keyed, DWORD key)
{
    for (int i = 0; i < count; i++) {
        const BYTE* s = srcLine + 3 * i;
        const BYTE* d = dstLine + 3 * i;
        BYTE* o = out + 3 * i;
        if (keyed && s[0] == (BYTE)key && s[1] == (BYTE)(key >> 8) && s[2] == (BYTE)(key >> 16)) {
            memmove(o, d, 3);
            continue;
        }
        for (int k = 0; k < 3; k++)
            o[k] = (BYTE)((d[k] * a + s[k] * b) >> 8);
    }
}

// Each table holds 32 x 32 entries per level, indexed by the destination's five bits and then the
// source's. At level 2, a destination red of 3 and a source red of 5 read entry 2048 + 96 + 5 =
// 2149. The entries are joined by OR, so they must already sit at their channel's place in the
// pixel.
void BlendRows16(WORD* dst, const WORD* src, WORD* dstLine, int width, int height, long dstSkip, long srcSkip,
    unsigned level, bool is565, bool keyed, DWORD key, const WORD* red, const WORD* green, const WORD* blue)
{
    int redShift = is565 ? 11 : 10;
    // At 565 green has six bits, and a shift of 6 drops the lowest so that it fits the 32-step
    // tables. The mask of 31 then removes the red bits above it.
    int greenShift = is565 ? 6 : 5;
    unsigned L = level * 1024;
    for (int y = 0; y < height; y++) {
        // The old destination is read from this copy, so the loop below only writes to the
        // surface.
        memcpy(dstLine, dst, (size_t)width * sizeof(WORD));
        for (int x = 0; x < width; x++, dst++, src++) {
            unsigned s = *src;
            // Leaving the pixel untouched is enough, because the loop header still advances both
            // pointers.
            if (keyed && s == (key & 0xFFFF))
                continue;
            unsigned d = dstLine[x];
            *dst = (WORD)(red[L + (d >> redShift) * 32 + (s >> redShift)]
                | green[L + ((d >> greenShift) & 31) * 32 + ((s >> greenShift) & 31)]
                | blue[L + (d & 31) * 32 + (s & 31)]);
        }
        dst += dstSkip;
        src += srcSkip;
    }
}

// The source is walked forwards and only the target row changes with the order: three rows with
// order 2 land on rows 2, 1, 0.
void CopyRows(BYTE* dst, long pitch, const BYTE* src, long srcStep, int rowBytes, int height, int order)
{
    for (int i = 0; i < height; i++, src += srcStep)
        CDirectSurf::NormalMemcpy(dst + pitch * TargetRow(i, height, order), (BYTE*)src, rowBytes);
}

// src is never reset between rows, so the source must be packed at 2 x width bytes a row.
void Convert16To8(
    BYTE* dst, long pitch, const BYTE* src, int width, int height, const PALETTEENTRY* palette, int order)
{
    for (int i = 0; i < height; i++) {
        BYTE* out = dst + pitch * TargetRow(i, height, order);
        for (int x = 0; x < width; x++, src += 2) {
            BYTE r, g, b;
            CDirectSurf::WordToRgb(GetUInt16(src), &r, &g, &b);
            out[x] = (BYTE)NearestColor(palette, r, g, b);
        }
    }
}

// The source is read as blue, green, red whatever the order; here the order only turns the rows
// over.
void Convert24To8(BYTE* dst, long pitch, const BYTE* src, long srcStep, int width, int height,
    const PALETTEENTRY* palette, int order)
{
    for (int i = 0; i < height; i++, src += srcStep) {
        BYTE* out = dst + pitch * TargetRow(i, height, order);
        for (int x = 0; x < width; x++)
            out[x] = (BYTE)NearestColor(palette, src[3 * x + 2], src[3 * x + 1], src[3 * x]);
    }
}

void Convert8To16(
    BYTE* dst, long pitch, const BYTE* src, int width, int height, const PALETTEENTRY* palette, int order)
{
    static WORD promote[256];
    // Converting the 256 entries once leaves a plain lookup per pixel. The table is static but
    // refilled on every call, since the palette may differ.
    for (int k = 0; k < 256; k++)
        promote[k] = CDirectSurf::RgbToWord(palette[k].peRed, palette[k].peGreen, palette[k].peBlue);
    for (int i = 0; i < height; i++, src += width) {
        BYTE* out = dst + pitch * TargetRow(i, height, order);
        for (int x = 0; x < width; x++) {
            WORD w = promote[src[x]];
            // The word is stored low byte first, one byte at a time.
            out[2 * x] = (BYTE)w;
            out[2 * x + 1] = (BYTE)(w >> 8);
        }
    }
}

void Convert24To16(BYTE* dst, long pitch, const BYTE* src, long srcStep, int width, int height, int order)
{
    for (int i = 0; i < height; i++, src += srcStep) {
        BYTE* out = dst + pitch * TargetRow(i, height, order);
        for (int x = 0; x < width; x++) {
            const BYTE* s = src + 3 * x;
            // Order 2 therefore changes two things at once: the rows are turned over and the first
            // and third bytes trade places.
            WORD w = order == 2 ? CDirectSurf::RgbToWord(s[2], s[1], s[0])
                                : CDirectSurf::RgbToWord(s[0], s[1], s[2]);
            out[2 * x] = (BYTE)w;
            out[2 * x + 1] = (BYTE)(w >> 8);
        }
    }
}

void Convert8To24(
    BYTE* dst, long pitch, const BYTE* src, int width, int height, const PALETTEENTRY* palette, int order)
{
    for (int i = 0; i < height; i++, src += width) {
        BYTE* out = dst + pitch * TargetRow(i, height, order);
        for (int x = 0; x < width; x++) {
            const PALETTEENTRY& e = palette[src[x]];
            out[3 * x] = e.peBlue;
            out[3 * x + 1] = e.peGreen;
            out[3 * x + 2] = e.peRed;
        }
    }
}

void Convert16To24(BYTE* dst, long pitch, const BYTE* src, int width, int height, int order)
{
    for (int i = 0; i < height; i++) {
        BYTE* out = dst + pitch * TargetRow(i, height, order);
        for (int x = 0; x < width; x++, src += 2)
            CDirectSurf::WordToRgb(
                GetUInt16(src), &out[3 * x], &out[3 * x + 1], &out[3 * x + 2]);
    }
}

void Convert8To32(BYTE* dst, long pitch, const BYTE* src, long srcStep, int width, int height,
    const PALETTEENTRY* palette, int order, DWORD key)
{
    // The alpha of each palette entry once, rather than per pixel.
    BYTE alpha[256];
    // All 256 entries are read here, so the palette must be full even if the picture uses only a
    // few colours.
    for (int k = 0; k < 256; k++)
        alpha[k] = KeyAlpha(key, palette[k].peRed, palette[k].peGreen, palette[k].peBlue);
    for (int i = 0; i < height; i++, src += srcStep) {
        BYTE* out = dst + pitch * TargetRow(i, height, order);
        for (int x = 0; x < width; x++) {
            const PALETTEENTRY& e = palette[src[x]];
            out[4 * x] = e.peRed;
            out[4 * x + 1] = e.peGreen;
            out[4 * x + 2] = e.peBlue;
            out[4 * x + 3] = alpha[src[x]];
        }
    }
}

void Convert24To32(
    BYTE* dst, long pitch, const BYTE* src, long stride, int width, int height, int order, DWORD key)
{
    // The swap needs both conditions: packed rows with order 2 are still turned over, but keep
    // their byte order. KeyAlpha sees the bytes after the swap, so the key is compared with the
    // colour as written.
    bool swap = stride != 0 && order == 2;
    long step = stride ? stride : 3L * width;
    for (int i = 0; i < height; i++, src += step) {
        BYTE* out = dst + pitch * TargetRow(i, height, order);
        for (int x = 0; x < width; x++) {
            const BYTE* s = src + 3 * x;
            BYTE c0 = swap ? s[2] : s[0], c1 = s[1], c2 = swap ? s[0] : s[2];
            out[4 * x] = c0;
            out[4 * x + 1] = c1;
            out[4 * x + 2] = c2;
            out[4 * x + 3] = KeyAlpha(key, c0, c1, c2);
        }
    }
}

// Compares squared distances over 256 entries, which need no root to be ranked and reach at most 3
// x 255 x 255 = 195075. The strict comparison makes the lowest index win a tie, and an exact match
// ends the search early.
int NearestColor(const PALETTEENTRY* palette, BYTE r, BYTE g, BYTE b)
{
    auto distance = [&](int k) {
        int dr = r - palette[k].peRed, dg = g - palette[k].peGreen, db = b - palette[k].peBlue;
        return dr * dr + dg * dg + db * db;
    };
    int best = 0, bestDistance = distance(0);
    for (int k = 1; k < 256 && bestDistance != 0; k++) {
        int d = distance(k);
        if (d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}

namespace {

    // The run state that carries from row to row (and plane to plane).
    struct RunReader {
        const BYTE* data;
        size_t size;
        size_t pos;
        // Copies still owed from a run that overran its row; carryValue has a meaning only while
        // this is above 0.
        int carry;
        BYTE carryValue;

        // Fills count bytes step apart; false when the data ends first.
        bool Fill(BYTE* out, int count, int step)
        {
            int x = 0;
            // Owed copies go out before any new byte is read. If more are owed than the row holds,
            // the rest waits for the next call.
            if (carry > 0) {
                int n = carry < count ? carry : count;
                for (; x < n; x++)
                    out[x * step] = carryValue;
                carry -= n;
            }
            while (x < count) {
                // Pixels already written stay in the surface when the data ends early.
                if (pos >= size)
                    return false;
                BYTE b = data[pos++];
                // A value of 192 or more cannot stand for itself, so it has to come as a run of
                // one: 193, then the value.
                if (b < 192) {
                    out[x++ * step] = b;
                    continue;
                }
                if (pos >= size)
                    return false;
                // The byte 192 gives a run of 0: its value byte is consumed and nothing is
                // written.
                int run = b & 63;
                BYTE value = data[pos++];
                // With 10 pixels a row and x at 7, a run of 8 fills the last 3 and carries 5 over.
                if (run > count - x) {
                    carry = run - (count - x);
                    carryValue = value;
                    run = count - x;
                }
                for (int k = 0; k < run; k++)
                    out[x++ * step] = value;
            }
            return true;
        }
    };

} // namespace

bool UnpackRuns8(BYTE* dst, long pitch, int width, int height, const BYTE* data, size_t size)
{
    // One reader serves the whole picture; a new one per row would lose the carried run and the
    // read position.
    RunReader in = { data, size, 0, 0, 0 };
    for (int y = 0; y < height; y++)
        if (!in.Fill(dst + pitch * y, width, 1))
            return false;
    return true;
}

bool UnpackRuns24(BYTE* dst, long pitch, int width, int height, const BYTE* data, size_t size)
{
    RunReader in = { data, size, 0, 0, 0 };
    // With a width of 2, plane 0 fills bytes 2 and 5, plane 1 bytes 1 and 4, plane 2 bytes 0 and
    // 3. A run may cross from one plane into the next as well as between rows.
    for (int y = 0; y < height; y++)
        for (int plane = 0; plane < 3; plane++)
            if (!in.Fill(dst + pitch * y + (2 - plane), width, 3))
                return false;
    return true;
}

} // namespace pixrows
