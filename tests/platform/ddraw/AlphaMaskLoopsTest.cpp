// The masked-blit loops on small buffers: each loop's formula at its depth, the pixels a mask
// byte of 0 (and at 32 bits 1) leaves alone, the copies at the opaque end, and the mask walk.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ddraw/DirectSurf.h"
#include "platform/ddraw/DirectSurfLowFuncs.h"

namespace {

CDirectSurfLowFuncs g_loops;

// One row of n pixels at 32 bits through a mask, with or without constant alpha.
std::vector<BYTE> Blend32(std::vector<BYTE> dst, std::vector<BYTE> src, std::vector<BYTE> mask, int alpha)
{
    int n = (int)mask.size();
    std::vector<BYTE> dl(dst.size()), sl(src.size());
    if (alpha < 0)
        g_loops.BltAlphaMask_DoBlit_32_No_Alpha(0, 0, 0, 0, 0, n, 1, dst.data(), src.data(), dl.data(),
            sl.data(), n * 4, mask.data(), 0, n * 4, n * 4);
    else
        g_loops.BltAlphaMask_DoBlit_32_With_Alpha(0, 0, 0, 0, 0, n, 1, dst.data(), src.data(), dl.data(),
            sl.data(), (BYTE)alpha, n * 4, mask.data(), 0, n * 4, n * 4);
    return dst;
}

std::vector<BYTE> Blend24(std::vector<BYTE> dst, std::vector<BYTE> src, std::vector<BYTE> mask, int alpha)
{
    int n = (int)mask.size();
    std::vector<BYTE> dl(dst.size()), sl(src.size());
    if (alpha < 0)
        g_loops.BltAlphaMask_DoBlit_24_No_Alpha(0, 0, 0, 0, 0, n, 1, dst.data(), src.data(), dl.data(),
            sl.data(), n * 3, mask.data(), 0, n * 3, n * 3);
    else
        g_loops.BltAlphaMask_DoBlit_24_With_Alpha(0, 0, 0, 0, 0, n, 1, dst.data(), src.data(), dl.data(),
            sl.data(), (BYTE)alpha, n * 3, mask.data(), 0, n * 3, n * 3);
    return dst;
}

// The blend tables of a 16-bit format.
void UseFormat(bool is565)
{
    CDirectSurf::s_dwRedLeftShift = is565 ? 11 : 10;
    CDirectSurf::s_dwGreenLeftShift = 5;
    CDirectSurf::s_dwBlueLeftShift = 0;
    CDirectSurf::s_dwRedRightShift = 3;
    CDirectSurf::s_dwGreenRightShift = is565 ? 2 : 3;
    CDirectSurf::s_dwBlueRightShift = 3;
    CDirectSurf::CalculateAlphaLookups();
}

WORD Blend16(bool is565, WORD d, WORD s, BYTE m, int alpha)
{
    UseFormat(is565);
    WORD line[1];
    WORD* r = &CDirectSurf::s_wAlphaRedLookup[0][0][0];
    WORD* g = &CDirectSurf::s_wAlphaGreenLookup[0][0][0];
    WORD* b = &CDirectSurf::s_wAlphaBlueLookup[0][0][0];
    if (is565 && alpha < 0)
        g_loops.BltAlphaMask_DoBlit_16_565_No_Alpha(0, 0, 1, 1, &d, &s, line, &m, 0, 0, 0, 1, 1, r, g, b);
    else if (is565)
        g_loops.BltAlphaMask_DoBlit_16_565_With_Alpha(
            0, 0, 1, 1, &d, &s, line, (BYTE)alpha, &m, 0, 0, 0, 1, 1, r, g, b);
    else if (alpha < 0)
        g_loops.BltAlphaMask_DoBlit_16_555_No_Alpha(0, 0, 1, 1, &d, &s, line, &m, 0, 0, 0, 1, 1, r, g, b);
    else
        g_loops.BltAlphaMask_DoBlit_16_555_With_Alpha(
            0, 0, 1, 1, &d, &s, line, (BYTE)alpha, &m, 0, 0, 0, 1, 1, r, g, b);
    return d;
}

WORD Word555(int r, int g, int b)
{
    return (WORD)(r << 10 | g << 5 | b);
}

} // namespace

TEST(AlphaMaskLoops, ThirtyTwoBitsFollowTheirFormulaForEveryMaskByte)
{
    // Nine pixels (so both the four-at-a-time path and the tail run), every mask byte, with and
    // without constant alpha, against the formula.
    for (int alpha : { -1, 255, 128, 77, 1 }) {
        for (int m0 = 0; m0 < 256; m0 += 9) {
            std::vector<BYTE> dst, src, mask;
            for (int i = 0; i < 9; i++) {
                mask.push_back((BYTE)(m0 + i));
                for (int k = 0; k < 4; k++) {
                    dst.push_back((BYTE)(10 + 30 * k + i));
                    src.push_back((BYTE)(250 - 40 * k - i));
                }
            }
            std::vector<BYTE> out = Blend32(dst, src, mask, alpha);
            for (int i = 0; i < 9; i++) {
                unsigned m = mask[i];
                unsigned h = alpha < 0 ? m : m * (unsigned)alpha / 255;
                for (int k = 0; k < 4; k++) {
                    unsigned d = dst[4 * i + k], s = src[4 * i + k];
                    unsigned want = h <= 1 ? d : (k == 3 ? 255 : (d * (256 - h) + s * h) >> 8);
                    ASSERT_EQ(want, out[4 * i + k]) << "alpha " << alpha << " m " << m << " byte " << k;
                }
            }
        }
    }
}

TEST(AlphaMaskLoops, ThirtyTwoBitEdgeCases)
{
    std::vector<BYTE> dst = { 100, 100, 100, 7, 100, 100, 100, 7, 40, 80, 120, 0 };
    std::vector<BYTE> src = { 200, 200, 200, 9, 200, 200, 200, 9, 240, 160, 0, 9 };
    // Mask 0 and 1 leave the pixel, alpha byte included; 255 gives (d + 255 s) >> 8 and alpha 255.
    std::vector<BYTE> out = Blend32(dst, src, { 0, 1, 255 }, -1);
    EXPECT_EQ(std::vector<BYTE>({ 100, 100, 100, 7, 100, 100, 100, 7, (40 + 255 * 240) >> 8,
                  (80 + 255 * 160) >> 8, (120 + 0) >> 8, 255 }),
        out);
    // A run of mask bytes 0 and 1 as long as the loop's widest step, then one that blends.
    std::vector<BYTE> many(40, 50), from(40, 250);
    std::vector<BYTE> got = Blend32(many, from, { 0, 1, 1, 0, 1, 0, 0, 1, 2, 0 }, -1);
    EXPECT_EQ(
        std::vector<BYTE>(many.begin(), many.begin() + 32), std::vector<BYTE>(got.begin(), got.begin() + 32));
    EXPECT_EQ((50 * 254 + 250 * 2) >> 8, got[32]);
    EXPECT_EQ(255, got[35]);
    // Constant alpha 128 with m = 255: h = 128, each colour (d x 128 + s x 128) >> 8.
    out = Blend32({ 10, 20, 30, 0 }, { 110, 120, 130, 0 }, { 255 }, 128);
    EXPECT_EQ(std::vector<BYTE>({ 60, 70, 80, 255 }), out);
}

TEST(AlphaMaskLoops, TwentyFourBits)
{
    // No_Alpha: m = 255 copies the source exactly, 0 leaves the destination, between blends by /255.
    std::vector<BYTE> out = Blend24(
        { 1, 2, 3, 50, 60, 70, 200, 100, 0 }, { 9, 8, 7, 150, 160, 170, 0, 50, 255 }, { 255, 0, 100 }, -1);
    EXPECT_EQ(std::vector<BYTE>({ 9, 8, 7, 50, 60, 70, (200 * 155 + 0 * 100) / 255,
                  (100 * 155 + 50 * 100) / 255, (0 + 255 * 100) / 255 }),
        out);
    // With_Alpha weighs by h = m x alpha / 255: alpha 255 and m 255 copy; alpha 100 and m 255 blend at 100.
    out = Blend24({ 200, 100, 0, 200, 100, 0 }, { 0, 50, 255, 0, 50, 255 }, { 255, 2 }, 100);
    EXPECT_EQ(std::vector<BYTE>(
                  { (200 * 155) / 255, (100 * 155 + 50 * 100) / 255, (255 * 100) / 255, 200, 100, 0 }),
        out);
    out = Blend24({ 200, 100, 0 }, { 0, 50, 255 }, { 255 }, 255);
    EXPECT_EQ(std::vector<BYTE>({ 0, 50, 255 }), out);
}

TEST(AlphaMaskLoops, SixteenBits)
{
    WORD d = Word555(31, 0, 10), s = Word555(0, 31, 20);
    for (bool is565 : { false, true }) {
        // m = 255 copies the source word, m = 0 leaves the destination.
        EXPECT_EQ(s, Blend16(is565, d, s, 255, -1));
        EXPECT_EQ(d, Blend16(is565, d, s, 0, -1));
        // Alpha 1 (a' = 0) leaves every pixel (D = 255).
        EXPECT_EQ(d, Blend16(is565, d, s, 255, 1));
    }
    // 5:5:5, m = 128: D = 127, L = 15; each channel (15 d + 17 s) / 32 through the tables.
    WORD got = Blend16(false, d, s, 128, -1);
    EXPECT_EQ(Word555((15 * 31 + 17 * 0) / 32, (15 * 0 + 17 * 31) / 32, (15 * 10 + 17 * 20) / 32), got);
    // With_Alpha: D = 255 - m x (alpha - 1) / 255; alpha 129, m 255 gives D = 127 as well.
    EXPECT_EQ(got, Blend16(false, d, s, 255, 129));
    // 5:6:5 reads red at bit 11 and the top five green bits.
    WORD d565 = (WORD)(31 << 11 | 0 << 5 | 10), s565 = (WORD)(0 << 11 | 62 << 5 | 20);
    WORD g565 = Blend16(true, d565, s565, 128, -1);
    EXPECT_EQ((WORD)(((15 * 31) / 32) << 11 | (((17 * 31) / 32) << 5) * 2 | (15 * 10 + 17 * 20) / 32), g565);
}

TEST(AlphaMaskLoops, MaskWalksRowsWithItsSkip)
{
    // A 2 x 2 rectangle at (1, 1) of a 4 x 3 source: the mask starts at row 1, column 1 and skips
    // two bytes after each row; a skip of 0 with a full-width rectangle walks it contiguously.
    const int w = 4, h = 3;
    std::vector<BYTE> src(w * h * 4, 200), dst(w * h * 4, 0), mask(w * h, 0), dl(16), sl(16);
    mask[1 * w + 1] = 255;
    mask[2 * w + 2] = 255;
    g_loops.BltAlphaMask_DoBlit_32_No_Alpha(4, 4, 1, 1, 1, 3, 3, dst.data(), src.data(), dl.data(), sl.data(),
        8, &mask[1 * w + 1], w - 2, w * 4, w * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            bool hit = (x == 1 && y == 1) || (x == 2 && y == 2);
            EXPECT_EQ(hit ? (255 * 200) >> 8 : 0, dst[(y * w + x) * 4]) << x << "," << y;
        }
    std::vector<BYTE> all(w * h * 4, 0), full(w * h, 255);
    g_loops.BltAlphaMask_DoBlit_32_No_Alpha(
        0, 0, 0, 0, 0, w, h, all.data(), src.data(), dl.data(), sl.data(), 16, full.data(), 0, w * 4, w * 4);
    for (int i = 0; i < w * h; i++)
        EXPECT_EQ(255, all[i * 4 + 3]);
}

TEST(AlphaMaskLoops, VideoLoopsWriteOnlyChangedColourBytes)
{
    std::vector<BYTE> dst = { 100, 100, 100, 7, 50, 60, 70, 8 }, src = { 100, 200, 100, 9, 0, 0, 0, 9 };
    std::vector<BYTE> video(8, 1), dl(8), sl(8), mask = { 255, 0 };
    g_loops.BltAlphaMask_DoBlit_32_No_Alpha_Video(0, 0, 0, 0, 0, 2, 1, dst.data(), src.data(), dl.data(),
        sl.data(), 8, mask.data(), 0, 8, 8, video.data(), 8);
    // Red and blue blend back to 100 and are written nowhere; green changes in both places; the
    // alpha byte and the masked-out pixel stay.
    EXPECT_EQ(std::vector<BYTE>({ 100, (100 + 255 * 200) >> 8, 100, 7, 50, 60, 70, 8 }), dst);
    EXPECT_EQ(std::vector<BYTE>({ 1, (100 + 255 * 200) >> 8, 1, 1, 1, 1, 1, 1 }), video);
    EXPECT_FALSE(g_loops.UseMMXToVideoForBitDepth(32));
}
