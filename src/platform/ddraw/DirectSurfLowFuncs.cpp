// The masked-blit loops. The 32-bit ones run on every masked picture the game draws, so they
// take four pixels at a time with SSE2 where the processor has it; both ways give exactly the
// same bytes.
#include "platform/ddraw/DirectSurfLowFuncs.h"

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The source weight h of each mask byte: m x alpha / 255, or m itself without a constant alpha.
void WeightTable(BYTE alpha, bool withAlpha, BYTE table[256])
{
    // One table per blit replaces a multiply and divide per pixel with a lookup. With alpha 128,
    // mask 100 gives 12800 / 255 = 50 and mask 255 gives 128. The division truncates, so an entry
    // is never larger than its mask byte.
    for (unsigned m = 0; m < 256; m++)
        table[m] = (BYTE)(withAlpha ? m * alpha / 255 : m);
}

#ifdef __SSE2__
// Four pixels: colour bytes (d x (256 - h) + s x h) >> 8 and alpha 255 where h > 1; h holds the
// four weights in its low four 16-bit lanes.
inline void MaskQuad32(BYTE* d, const BYTE* s, __m128i h16)
{
    const __m128i zero = _mm_setzero_si128();
    // The two weights add up to 256 rather than 255, so the division is a plain shift by 8. At h =
    // 255 the destination still keeps a 1/256 share: d = 100 and s = 200 give 51100 >> 8 = 199.
    const __m128i c256 = _mm_set1_epi16(256);
    __m128i dv = _mm_loadu_si128((const __m128i*)d);
    __m128i sv = _mm_loadu_si128((const __m128i*)s);
    // Every byte of a pixel needs its own copy of the weight. Doubling twice turns h0 h1 h2 h3
    // into h0 four times and h1 four times in hlo, then h2 and h3 likewise in hhi.
    __m128i pairs = _mm_unpacklo_epi16(h16, h16);
    __m128i hlo = _mm_unpacklo_epi32(pairs, pairs);
    __m128i hhi = _mm_unpackhi_epi32(pairs, pairs);
    // Pixels 0 and 1, widened to 16 bits. The sum is at most 255 x 256 = 65280, so it fits an
    // unsigned lane and the low halves kept by mullo lose nothing. For d = 100, s = 200, h = 128
    // it is 38400, which becomes 150 after the shift.
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_sub_epi16(c256, hlo)),
        _mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), hlo));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_sub_epi16(c256, hhi)),
        _mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), hhi));
    // The shift must be the logical one, because sums above 0x7FFF would count as negative in an
    // arithmetic shift. Its results are at most 255, so the pack never saturates. The OR then
    // fills the top byte of each pixel, its alpha.
    __m128i r = _mm_or_si128(
        _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)), _mm_set1_epi32((int)0xFF000000));
    // Widening the weights to 32 bits gives one all-ones or all-zeros lane for each pixel, which
    // selects the pixel as a whole.
    __m128i blend = _mm_cmpgt_epi32(_mm_unpacklo_epi16(h16, zero), _mm_set1_epi32(1));
    // All 16 bytes are stored, but a pixel with h <= 1 gets back the bytes read at the start, its
    // old alpha included.
    _mm_storeu_si128((__m128i*)d, _mm_or_si128(_mm_and_si128(blend, r), _mm_andnot_si128(blend, dv)));
}
#endif

// One 32-bit row: colour bytes (d x (256 - h) + s x h) >> 8, alpha 255; h <= 1 leaves the pixel.
void MaskRow32(
    BYTE* d, const BYTE* s, const BYTE* mask, int n, BYTE alpha, bool withAlpha, const BYTE* weight)
{
    // The index is shared: the SSE2 loop moves it on in steps of eight and the scalar loop carries
    // on from there.
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphav = _mm_set1_epi16(alpha);
    const __m128i magic = _mm_set1_epi16((short)0x8081);
    // Eight mask bytes are loaded at once, so the bound keeps the mask, source and destination
    // reads inside the row.
    for (; i + 8 <= n; i += 8) {
        uint64_t m8;
        // Copying into an integer lets the mask start at any address. The test below clears bit 0
        // of each byte, so only a mask byte of 2 or more leaves something set.
        memcpy(&m8, mask + i, 8);
        // h never exceeds m, so a group of mask bytes all 0 or 1 changes nothing.
        if ((m8 & 0xFEFEFEFEFEFEFEFEull) == 0)
            continue;
        // Mask bytes become 16-bit lanes. Without a constant alpha these are already the weights,
        // just as in the table used by the scalar loop.
        __m128i h = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(mask + i)), zero);
        // m x alpha / 255 exactly: (x x 0x8081) >> 23 for every 16-bit x.
        if (withAlpha)
            h = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(h, alphav), magic), 7);
        // The first call uses the four low weights. The second starts 16 bytes, or four pixels,
        // further on and needs the upper four weights moved down, since MaskQuad32 reads only the
        // low lanes.
        MaskQuad32(d + 4 * i, s + 4 * i, h);
        MaskQuad32(d + 4 * i + 16, s + 4 * i + 16, _mm_unpackhi_epi64(h, h));
    }
#endif
    // Takes the pixels left over: in a row of 19, SSE2 does 16 and this does 3. Without SSE2 it
    // does the whole row, so its arithmetic and its h <= 1 test have to stay the same as in
    // MaskQuad32, or a pixel's result would depend on its place in the row.
    for (; i < n; i++) {
        unsigned h = weight[mask[i]];
        if (h <= 1)
            continue;
        BYTE* p = d + 4 * i;
        const BYTE* q = s + 4 * i;
        for (int k = 0; k < 3; k++)
            p[k] = (BYTE)((p[k] * (256 - h) + q[k] * h) >> 8);
        // A blended pixel ends up opaque whatever alpha the source or destination had.
        p[3] = 255;
    }
}

// dstX and srcX are added to byte pointers, so they are byte offsets, not pixel columns. left and
// right serve only to give the width, while top and bottom are real destination rows and srcRow
// moves along with y.
void MaskBlit32(int dstX, int srcX, int srcRow, int left, int top, int right, int bottom, BYTE* dstBase,
    BYTE* srcBase, BYTE alpha, bool withAlpha, BYTE* mask, int maskSkip, int dstPitch, int srcPitch)
{
    BYTE weight[256];
    WeightTable(alpha, withAlpha, weight);
    int n = right - left;
    for (int y = top; y < bottom; y++, srcRow++) {
        MaskRow32(dstBase + (long)dstPitch * y + dstX, srcBase + (long)srcPitch * srcRow + srcX, mask, n,
            alpha, withAlpha, weight);
        // MaskRow32 advances only its own copy of the pointer, so the whole row is stepped over
        // here. For a 30 pixel wide rectangle in a mask 100 bytes wide, maskSkip is 70.
        mask += n + maskSkip;
    }
}

// Blends with the same formula and h <= 1 rule as MaskRow32, but byte by byte, so that each result
// can be compared with the old value. The fourth byte of a pixel is left alone here. The video
// surface is only written, never read.
void MaskBlit32Video(int dstX, int srcX, int srcRow, int left, int top, int right, int bottom, BYTE* dstBase,
    BYTE* srcBase, BYTE* dstLine, BYTE* srcLine, BYTE alpha, bool withAlpha, int rowBytes, BYTE* mask,
    int maskSkip, int dstPitch, int srcPitch, BYTE* video, int videoPitch)
{
    BYTE weight[256];
    WeightTable(alpha, withAlpha, weight);
    int n = right - left;
    for (int y = top; y < bottom; y++, srcRow++) {
        BYTE* d = dstBase + (long)dstPitch * y + dstX;
        BYTE* s = srcBase + (long)srcPitch * srcRow + srcX;
        // The video row uses the same y and dstX as the destination, so both must have the same
        // layout apart from the pitch.
        BYTE* v = video + (long)videoPitch * y + dstX;
        memcpy(dstLine, d, (size_t)rowBytes);
        memcpy(srcLine, s, (size_t)rowBytes);
        for (int i = 0; i < n; i++, mask++) {
            unsigned h = weight[*mask];
            if (h <= 1)
                continue;
            for (int k = 0; k < 3; k++) {
                // With d = 200, s = 201 and h = 128 the result is 200 again and nothing is stored.
                // Since unchanged bytes are not sent, the video surface matches the destination
                // only if it matched before the call.
                BYTE c = (BYTE)((d[4 * i + k] * (256 - h) + s[4 * i + k] * h) >> 8);
                // Only what changes goes over the bus to the video surface.
                if (c != d[4 * i + k]) {
                    d[4 * i + k] = c;
                    v[4 * i + k] = c;
                }
            }
        }
        // The inner loop has already moved mask past the n pixels, so only the skip remains,
        // unlike in MaskBlit32.
        mask += maskSkip;
    }
}

// Here the weights add up to 255 and the sum is divided exactly, so h = 255 gives the source
// itself and h = 1 still blends. For d = 100, s = 200, h = 128 the result is 38300 / 255 = 150.
void MaskBlit24(int dstX, int srcX, int srcRow, int left, int top, int right, int bottom, BYTE* dstBase,
    BYTE* srcBase, BYTE* dstLine, BYTE* srcLine, BYTE alpha, bool withAlpha, int rowBytes, BYTE* mask,
    int maskSkip, int dstPitch, int srcPitch)
{
    BYTE weight[256];
    WeightTable(alpha, withAlpha, weight);
    int n = right - left;
    for (int y = top; y < bottom; y++, srcRow++) {
        BYTE* d = dstBase + (long)dstPitch * y + dstX;
        // The blend reads these copies and writes straight to the destination, so writing cannot
        // disturb pixels of the row still to be read. Both buffers need room for rowBytes, which
        // must cover 3 x n bytes.
        memcpy(dstLine, d, (size_t)rowBytes);
        memcpy(srcLine, srcBase + (long)srcPitch * srcRow + srcX, (size_t)rowBytes);
        for (int i = 0; i < n; i++, mask++) {
            unsigned h = weight[*mask];
            if (h == 0)
                continue;
            const BYTE* dl = dstLine + 3 * i;
            const BYTE* sl = srcLine + 3 * i;
            for (int k = 0; k < 3; k++)
                d[3 * i + k] = h == 255 ? sl[k] : (BYTE)((dl[k] * (255 - h) + sl[k] * h) / 255);
        }
        mask += maskSkip;
    }
}

// The 16-bit loops differ only in the weight of the destination and in where green sits.
void MaskBlit16(WORD* dst, WORD* src, WORD* dstLine, BYTE alpha, bool withAlpha, bool is565, BYTE* mask,
    int maskSkip, DWORD dstSkip, DWORD srcSkip, int width, int height, const WORD* red, const WORD* green,
    const WORD* blue)
{
    // The constant alpha is lowered by one, so 128 counts as 127 and a full mask byte then gives D
    // = 255 - 127 = 128.
    BYTE a = (BYTE)(alpha - 1);
    // Red is the top field in both formats. In 565 green has six bits, and the shift by 6 drops
    // the lowest so that five index the table. In 555 the red shift keeps bit 15, so the table
    // index relies on that bit being clear.
    int redShift = is565 ? 11 : 10;
    int greenShift = is565 ? 6 : 5;
    for (int y = 0; y < height; y++) {
        // Destination pixels are read from this copy, which needs room for width words.
        memcpy(dstLine, dst, (size_t)width * sizeof(WORD));
        for (int x = 0; x < width; x++, dst++, src++, mask++) {
            // D is the weight of the destination, the reverse of h in the other loops: 255 keeps
            // the pixel and 0 copies the source without the tables. Both shortcuts still advance
            // dst, src and mask, because the loop header does that.
            unsigned D = withAlpha ? 255 - *mask * a / 255 : 255 - *mask;
            if (D == 255)
                continue;
            WORD s = *src;
            if (D == 0) {
                *dst = s;
                continue;
            }
            unsigned d = dstLine[x];
            // Each table has 32 weight levels of 32 x 32 entries, indexed by destination and then
            // source value. D = 128 is level 16, so L = 16384, and destination red 10 with source
            // red 20 reads entry 16384 + 320 + 20 = 16724. The three results are ORed, so the
            // entries must already sit in their own bit fields.
            unsigned L = (D >> 3) * 1024;
            *dst = (WORD)(red[L + (d >> redShift) * 32 + (s >> redShift)]
                | green[L + ((d >> greenShift) & 31) * 32 + ((s >> greenShift) & 31)]
                | blue[L + (d & 31) * 32 + (s & 31)]);
        }
        // The pointers have already moved by width, so the skips are the pitch less the width, in
        // pixels and not bytes.
        dst += dstSkip;
        src += srcSkip;
        mask += maskSkip;
    }
}

} // namespace

// Being virtual, the answer can be changed by a subclass.
bool CDirectSurfLowFuncs::UseMMXToVideoForBitDepth(int)
{
    return false;
}

// The line buffers and row length go unread, since MaskBlit32 blends in place.
void CDirectSurfLowFuncs::BltAlphaMask_DoBlit_32_With_Alpha(int dstX, int srcX, int srcRow, int left, int top,
    int right, int bottom, BYTE* dstBase, BYTE* srcBase, BYTE*, BYTE*, BYTE alpha, int, BYTE* mask,
    int maskSkip, int dstPitch, int srcPitch)
{
    MaskBlit32(dstX, srcX, srcRow, left, top, right, bottom, dstBase, srcBase, alpha, true, mask, maskSkip,
        dstPitch, srcPitch);
}

// The 255 is only a filler: with withAlpha false the mask byte itself is the weight.
void CDirectSurfLowFuncs::BltAlphaMask_DoBlit_32_No_Alpha(int dstX, int srcX, int srcRow, int left, int top,
    int right, int bottom, BYTE* dstBase, BYTE* srcBase, BYTE*, BYTE*, int, BYTE* mask, int maskSkip,
    int dstPitch, int srcPitch)
{
    MaskBlit32(dstX, srcX, srcRow, left, top, right, bottom, dstBase, srcBase, 255, false, mask, maskSkip,
        dstPitch, srcPitch);
}

// Unlike the 32-bit pair, this one needs real line buffers, because MaskBlit24 copies each row
// into them first.
void CDirectSurfLowFuncs::BltAlphaMask_DoBlit_24_With_Alpha(int dstX, int srcX, int srcRow, int left, int top,
    int right, int bottom, BYTE* dstBase, BYTE* srcBase, BYTE* dstLine, BYTE* srcLine, BYTE alpha,
    int rowBytes, BYTE* mask, int maskSkip, int dstPitch, int srcPitch)
{
    MaskBlit24(dstX, srcX, srcRow, left, top, right, bottom, dstBase, srcBase, dstLine, srcLine, alpha, true,
        rowBytes, mask, maskSkip, dstPitch, srcPitch);
}

void CDirectSurfLowFuncs::BltAlphaMask_DoBlit_24_No_Alpha(int dstX, int srcX, int srcRow, int left, int top,
    int right, int bottom, BYTE* dstBase, BYTE* srcBase, BYTE* dstLine, BYTE* srcLine, int rowBytes,
    BYTE* mask, int maskSkip, int dstPitch, int srcPitch)
{
    MaskBlit24(dstX, srcX, srcRow, left, top, right, bottom, dstBase, srcBase, dstLine, srcLine, 255, false,
        rowBytes, mask, maskSkip, dstPitch, srcPitch);
}

// The rectangle's edges are ignored: dst, src and mask already point at its first pixel, and width
// and height give its size.
void CDirectSurfLowFuncs::BltAlphaMask_DoBlit_16_555_With_Alpha(int, int, int, int, WORD* dst, WORD* src,
    WORD* dstLine, BYTE alpha, BYTE* mask, int maskSkip, DWORD dstSkip, DWORD srcSkip, int width, int height,
    WORD* red, WORD* green, WORD* blue)
{
    MaskBlit16(dst, src, dstLine, alpha, true, false, mask, maskSkip, dstSkip, srcSkip, width, height, red,
        green, blue);
}

// Without a constant alpha, a mask byte of 255 gives D = 0, so fully opaque pixels are copied
// directly.
void CDirectSurfLowFuncs::BltAlphaMask_DoBlit_16_555_No_Alpha(int, int, int, int, WORD* dst, WORD* src,
    WORD* dstLine, BYTE* mask, int maskSkip, DWORD dstSkip, DWORD srcSkip, int width, int height, WORD* red,
    WORD* green, WORD* blue)
{
    MaskBlit16(dst, src, dstLine, 255, false, false, mask, maskSkip, dstSkip, srcSkip, width, height, red,
        green, blue);
}

void CDirectSurfLowFuncs::BltAlphaMask_DoBlit_16_565_With_Alpha(int, int, int, int, WORD* dst, WORD* src,
    WORD* dstLine, BYTE alpha, BYTE* mask, int maskSkip, DWORD dstSkip, DWORD srcSkip, int width, int height,
    WORD* red, WORD* green, WORD* blue)
{
    MaskBlit16(dst, src, dstLine, alpha, true, true, mask, maskSkip, dstSkip, srcSkip, width, height, red,
        green, blue);
}

void CDirectSurfLowFuncs::BltAlphaMask_DoBlit_16_565_No_Alpha(int, int, int, int, WORD* dst, WORD* src,
    WORD* dstLine, BYTE* mask, int maskSkip, DWORD dstSkip, DWORD srcSkip, int width, int height, WORD* red,
    WORD* green, WORD* blue)
{
    MaskBlit16(dst, src, dstLine, 255, false, true, mask, maskSkip, dstSkip, srcSkip, width, height, red,
        green, blue);
}

// The destination and the video surface are updated together, and the video copy needs its own
// pitch.
void CDirectSurfLowFuncs::BltAlphaMask_DoBlit_32_With_Alpha_Video(int dstX, int srcX, int srcRow, int left,
    int top, int right, int bottom, BYTE* dstBase, BYTE* srcBase, BYTE* dstLine, BYTE* srcLine, BYTE alpha,
    int rowBytes, BYTE* mask, int maskSkip, int dstPitch, int srcPitch, BYTE* video, int videoPitch)
{
    MaskBlit32Video(dstX, srcX, srcRow, left, top, right, bottom, dstBase, srcBase, dstLine, srcLine, alpha,
        true, rowBytes, mask, maskSkip, dstPitch, srcPitch, video, videoPitch);
}

void CDirectSurfLowFuncs::BltAlphaMask_DoBlit_32_No_Alpha_Video(int dstX, int srcX, int srcRow, int left,
    int top, int right, int bottom, BYTE* dstBase, BYTE* srcBase, BYTE* dstLine, BYTE* srcLine, int rowBytes,
    BYTE* mask, int maskSkip, int dstPitch, int srcPitch, BYTE* video, int videoPitch)
{
    MaskBlit32Video(dstX, srcX, srcRow, left, top, right, bottom, dstBase, srcBase, dstLine, srcLine, 255,
        false, rowBytes, mask, maskSkip, dstPitch, srcPitch, video, videoPitch);
}

// Goes through the virtual plain version, so a subclass that overrides that one changes this one
// as well. The same holds for the 16-bit methods below.
void CDirectSurfLowFuncs::BltAlphaMask_DoBlit_24_With_Alpha_Video(int dstX, int srcX, int srcRow, int left,
    int top, int right, int bottom, BYTE* dstBase, BYTE* srcBase, BYTE* dstLine, BYTE* srcLine, BYTE alpha,
    int rowBytes, BYTE* mask, int maskSkip, int dstPitch, int srcPitch, BYTE*, int)
{
    BltAlphaMask_DoBlit_24_With_Alpha(dstX, srcX, srcRow, left, top, right, bottom, dstBase, srcBase, dstLine,
        srcLine, alpha, rowBytes, mask, maskSkip, dstPitch, srcPitch);
}

void CDirectSurfLowFuncs::BltAlphaMask_DoBlit_24_No_Alpha_Video(int dstX, int srcX, int srcRow, int left,
    int top, int right, int bottom, BYTE* dstBase, BYTE* srcBase, BYTE* dstLine, BYTE* srcLine, int rowBytes,
    BYTE* mask, int maskSkip, int dstPitch, int srcPitch, BYTE*, int)
{
    BltAlphaMask_DoBlit_24_No_Alpha(dstX, srcX, srcRow, left, top, right, bottom, dstBase, srcBase, dstLine,
        srcLine, rowBytes, mask, maskSkip, dstPitch, srcPitch);
}

void CDirectSurfLowFuncs::BltAlphaMask_DoBlit_16_555_With_Alpha_Video(int left, int top, int right,
    int bottom, WORD* dst, WORD* src, WORD* dstLine, BYTE alpha, BYTE* mask, int maskSkip, DWORD dstSkip,
    DWORD srcSkip, int width, int height, WORD* red, WORD* green, WORD* blue, BYTE*, int)
{
    BltAlphaMask_DoBlit_16_555_With_Alpha(left, top, right, bottom, dst, src, dstLine, alpha, mask, maskSkip,
        dstSkip, srcSkip, width, height, red, green, blue);
}

void CDirectSurfLowFuncs::BltAlphaMask_DoBlit_16_555_No_Alpha_Video(int left, int top, int right, int bottom,
    WORD* dst, WORD* src, WORD* dstLine, BYTE* mask, int maskSkip, DWORD dstSkip, DWORD srcSkip, int width,
    int height, WORD* red, WORD* green, WORD* blue, BYTE*, int)
{
    BltAlphaMask_DoBlit_16_555_No_Alpha(left, top, right, bottom, dst, src, dstLine, mask, maskSkip, dstSkip,
        srcSkip, width, height, red, green, blue);
}

void CDirectSurfLowFuncs::BltAlphaMask_DoBlit_16_565_With_Alpha_Video(int left, int top, int right,
    int bottom, WORD* dst, WORD* src, WORD* dstLine, BYTE alpha, BYTE* mask, int maskSkip, DWORD dstSkip,
    DWORD srcSkip, int width, int height, WORD* red, WORD* green, WORD* blue, BYTE*, int)
{
    BltAlphaMask_DoBlit_16_565_With_Alpha(left, top, right, bottom, dst, src, dstLine, alpha, mask, maskSkip,
        dstSkip, srcSkip, width, height, red, green, blue);
}

void CDirectSurfLowFuncs::BltAlphaMask_DoBlit_16_565_No_Alpha_Video(int left, int top, int right, int bottom,
    WORD* dst, WORD* src, WORD* dstLine, BYTE* mask, int maskSkip, DWORD dstSkip, DWORD srcSkip, int width,
    int height, WORD* red, WORD* green, WORD* blue, BYTE*, int)
{
    BltAlphaMask_DoBlit_16_565_No_Alpha(left, top, right, bottom, dst, src, dstLine, mask, maskSkip, dstSkip,
        srcSkip, width, height, red, green, blue);
}
