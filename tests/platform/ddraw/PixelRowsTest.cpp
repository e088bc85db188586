// The surfaces' pixel loops on small buffers: the constant-level blends at every depth, the blend
// tables, the 16-bit packing, the row import at every pair of depths, the colour-key alpha, the
// nearest-colour search and the run decoders with their carry.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ddraw/DirectSurf.h"
#include "platform/ddraw/PixelRows.h"

using namespace pixrows;

namespace {

void UseShifts(int rl, int gl, int bl, int rr, int gr, int br)
{
    CDirectSurf::s_dwRedLeftShift = rl;
    CDirectSurf::s_dwGreenLeftShift = gl;
    CDirectSurf::s_dwBlueLeftShift = bl;
    CDirectSurf::s_dwRedRightShift = rr;
    CDirectSurf::s_dwGreenRightShift = gr;
    CDirectSurf::s_dwBlueRightShift = br;
    CDirectSurf::CalculateAlphaLookups();
}

void Use565()
{
    UseShifts(11, 5, 0, 3, 2, 3);
}

void Use555()
{
    UseShifts(10, 5, 0, 3, 3, 3);
}

std::vector<PALETTEENTRY> GreyPalette()
{
    std::vector<PALETTEENTRY> p(256);
    for (int i = 0; i < 256; i++)
        p[i] = { (BYTE)i, (BYTE)i, (BYTE)i, 0 };
    return p;
}

} // namespace

TEST(PixelRows, Blend32AtLevel128)
{
    // Level 128: A = 129, B = 127. Opaque white over opaque black gives (126, 126, 126, 255); over
    // a pixel of alpha 0 the destination counts as all zero, so alpha comes out 126 too.
    std::vector<BYTE> d = { 0, 0, 0, 255, 90, 90, 90, 0 }, s = { 255, 255, 255, 255, 255, 255, 255, 255 };
    std::vector<BYTE> out(8);
    BlendRow32(out.data(), d.data(), s.data(), 2, 129, 127, false, 0);
    EXPECT_EQ(std::vector<BYTE>({ 126, 126, 126, 255, 126, 126, 126, 126 }), out);
}

TEST(PixelRows, Blend32MatchesItsFormulaAndSkipsTheKey)
{
    // Eleven pixels, so the four-at-a-time path and the tail both run; every fourth source pixel is
    // the key colour (255, 0, 255), which the key 0xFF00FF00 skips whatever its alpha.
    const int n = 11;
    std::vector<BYTE> d, s;
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 4; k++) {
            d.push_back((BYTE)(k == 3 && i % 3 == 0 ? 0 : 17 * i + 40 * k));
            bool key = i % 4 == 1;
            s.push_back(key ? (BYTE)(k == 1 ? 0 : (k == 3 ? 9 : 255)) : (BYTE)(250 - 20 * i - k));
        }
    for (int level : { 1, 77, 128, 200, 254 }) {
        unsigned a = level + 1, b = 255 - level;
        std::vector<BYTE> out(d.size());
        BlendRow32(out.data(), d.data(), s.data(), n, a, b, true, 0xFF00FF00);
        for (int i = 0; i < n; i++) {
            bool key = i % 4 == 1;
            bool clear = d[4 * i + 3] == 0;
            for (int k = 0; k < 4; k++) {
                unsigned dv = clear ? 0 : d[4 * i + k];
                unsigned want = key ? d[4 * i + k] : (dv * a + s[4 * i + k] * b) >> 8;
                ASSERT_EQ(want, out[4 * i + k]) << "level " << level << " pixel " << i << " byte " << k;
            }
        }
    }
}

TEST(PixelRows, Blend24)
{
    // Level 254 leaves (255 d + s) >> 8; the key is the three bytes in memory order.
    std::vector<BYTE> d = { 100, 200, 50, 1, 2, 3 }, s = { 255, 0, 128, 9, 8, 7 }, out(6);
    BlendRow24(out.data(), d.data(), s.data(), 2, 255, 1, true, 9 | 8 << 8 | 7 << 16);
    EXPECT_EQ(
        std::vector<BYTE>({ (255 * 100 + 255) >> 8, (255 * 200 + 0) >> 8, (255 * 50 + 128) >> 8, 1, 2, 3 }),
        out);
}

TEST(PixelRows, Blend16ThroughTheTables)
{
    Use555();
    WORD red = 31 << 10, blue = 31, line[2];
    struct Case {
        int level;
        unsigned L;
    } cases[] = { { 8, 1 }, { 247, 31 }, { 128, 16 } };
    for (const Case& c : cases) {
        WORD dst[2] = { red, red }, src[2] = { blue, 0x1234 & 0x7FFF };
        // The second source pixel is the key and stays out.
        BlendRows16(dst, src, line, 2, 1, 0, 0, ((unsigned)c.level + 1) >> 3, false, true, src[1],
            &CDirectSurf::s_wAlphaRedLookup[0][0][0], &CDirectSurf::s_wAlphaGreenLookup[0][0][0],
            &CDirectSurf::s_wAlphaBlueLookup[0][0][0]);
        EXPECT_EQ((WORD)(((c.L * 31) / 32) << 10 | ((32 - c.L) * 31) / 32), dst[0]) << c.level;
        EXPECT_EQ(red, dst[1]);
    }
}

TEST(PixelRows, BlendTablesAndPacking)
{
    Use565();
    EXPECT_EQ(0x7C0, CDirectSurf::s_wAlphaGreenLookup[32][31][0]);
    EXPECT_EQ(31 << 11, CDirectSurf::s_wAlphaRedLookup[0][0][31]);
    EXPECT_EQ(0xFFFF, CDirectSurf::RgbToWord(255, 255, 255));
    BYTE r, g, b;
    CDirectSurf::WordToRgb(0xFFFF, &r, &g, &b);
    EXPECT_EQ(248, r);
    EXPECT_EQ(252, g);
    EXPECT_EQ(248, b);
    Use555();
    EXPECT_EQ(0x7FFF, CDirectSurf::RgbToWord(255, 255, 255));
    EXPECT_EQ(31 << 5, CDirectSurf::s_wAlphaGreenLookup[32][31][0]);
    EXPECT_EQ(10 << 10, CDirectSurf::s_wAlphaRedLookup[16][5][15]);
}

TEST(PixelRows, TwentyFourToThirtyTwo)
{
    const DWORD magenta = 255u << 24 | 255u << 8;
    BYTE px[3] = { 10, 20, 30 };
    BYTE out[4];
    // Order 2 with a stride reads blue, green, red; any other way the bytes stay in order.
    Convert24To32(out, 4, px, 4, 1, 1, 2, 0);
    EXPECT_EQ(std::vector<BYTE>({ 30, 20, 10, 255 }), std::vector<BYTE>(out, out + 4));
    Convert24To32(out, 4, px, 4, 1, 1, 1, 0);
    EXPECT_EQ(std::vector<BYTE>({ 10, 20, 30, 255 }), std::vector<BYTE>(out, out + 4));
    Convert24To32(out, 4, px, 0, 1, 1, 2, 0);
    EXPECT_EQ(std::vector<BYTE>({ 10, 20, 30, 255 }), std::vector<BYTE>(out, out + 4));
    // The key (255, 0, 255) gets alpha 0 whichever way the bytes came; with key 0 nothing does.
    BYTE bgr[3] = { 255, 0, 255 }, black[3] = { 0, 0, 0 };
    Convert24To32(out, 4, bgr, 4, 1, 1, 2, magenta);
    EXPECT_EQ(0, out[3]);
    Convert24To32(out, 4, black, 4, 1, 1, 2, 0);
    EXPECT_EQ(255, out[3]);
}

TEST(PixelRows, RowOrderAndStride)
{
    // Two 3-pixel rows 12 bytes apart, bottom first: the first source row lands in the last row.
    BYTE src[24] = {};
    for (int x = 0; x < 3; x++) {
        src[3 * x] = (BYTE)(1 + x);
        src[12 + 3 * x] = (BYTE)(101 + x);
    }
    std::vector<BYTE> out(2 * 16);
    Convert24To32(out.data(), 16, src, 12, 3, 2, 1, 0);
    EXPECT_EQ(1, out[0]);
    EXPECT_EQ(101, out[16]);
    Convert24To32(out.data(), 16, src, 12, 3, 2, 2, 0);
    EXPECT_EQ(103, out[2 + 8]); // bottom-up and blue-green-red: byte 2 of row 0 pixel 2 is 103
    EXPECT_EQ(3, out[16 + 8 + 2]);
}

TEST(PixelRows, EightToThirtyTwoHonoursTheStride)
{
    // A 3-pixel-wide 8-bit picture with rows padded to 4 bytes is not sheared.
    std::vector<PALETTEENTRY> pal = GreyPalette();
    pal[7] = { 255, 0, 255, 0 };
    BYTE src[8] = { 1, 2, 7, 0xEE, 4, 5, 6, 0xEE };
    std::vector<BYTE> out(2 * 12);
    Convert8To32(out.data(), 12, src, 4, 3, 2, pal.data(), 1, 255u << 24 | 255u << 8);
    EXPECT_EQ(std::vector<BYTE>(
                  { 1, 1, 1, 255, 2, 2, 2, 255, 255, 0, 255, 0, 4, 4, 4, 255, 5, 5, 5, 255, 6, 6, 6, 255 }),
        out);
}

TEST(PixelRows, ConvertersBetweenOtherDepths)
{
    Use565();
    std::vector<PALETTEENTRY> pal = GreyPalette();
    pal[3] = { 255, 0, 0, 0 };
    BYTE idx[2] = { 3, 0 };
    BYTE out[8] = {};
    Convert8To16(out, 4, idx, 2, 1, pal.data(), 1);
    EXPECT_EQ(0xF800, out[0] | out[1] << 8);
    EXPECT_EQ(0, out[2] | out[3] << 8);
    // 8 to 24 writes blue, green, red.
    Convert8To24(out, 6, idx, 2, 1, pal.data(), 1);
    EXPECT_EQ(std::vector<BYTE>({ 0, 0, 255, 0, 0, 0 }), std::vector<BYTE>(out, out + 6));
    // 24 to 16: order 2 takes the bytes as blue, green, red.
    BYTE rgb[3] = { 255, 0, 0 };
    Convert24To16(out, 2, rgb, 3, 1, 1, 1);
    EXPECT_EQ(0xF800, out[0] | out[1] << 8);
    Convert24To16(out, 2, rgb, 3, 1, 1, 2);
    EXPECT_EQ(0x001F, out[0] | out[1] << 8);
    // 16 to 24 gives the channels with their low bits clear.
    BYTE word[2] = { 0xFF, 0xFF };
    Convert16To24(out, 3, word, 1, 1, 1);
    EXPECT_EQ(std::vector<BYTE>({ 248, 252, 248 }), std::vector<BYTE>(out, out + 3));
    // 16 and 24 to 8 through the nearest palette entry (24 reads the bytes reversed).
    Convert16To8(out, 1, word, 1, 1, pal.data(), 1);
    EXPECT_EQ(249, out[0]); // (248, 252, 248) is nearest to grey 249
    BYTE bgr[3] = { 0, 0, 255 };
    Convert24To8(out, 1, bgr, 3, 1, 1, pal.data(), 1);
    EXPECT_EQ(3, out[0]);
}

TEST(PixelRows, NearestColour)
{
    std::vector<PALETTEENTRY> pal(256, PALETTEENTRY { 200, 200, 200, 0 });
    pal[0] = { 10, 20, 30, 0 };
    pal[5] = { 10, 20, 30, 0 };
    EXPECT_EQ(0, NearestColor(pal.data(), 10, 20, 30));
    // Two equally near entries: the first.
    pal[0] = { 0, 0, 0, 0 };
    pal[5] = { 100, 0, 0, 0 };
    pal[9] = { 100, 0, 0, 0 };
    EXPECT_EQ(5, NearestColor(pal.data(), 99, 0, 0));
    EXPECT_EQ(0, CDirectSurf::GetNearestColor(nullptr, 1, 2, 3));
}

TEST(PixelRows, CopyRowsAndNormalMemcpy)
{
    BYTE src[6] = { 1, 2, 3, 4, 5, 6 }, dst[6] = {};
    CopyRows(dst, 3, src, 3, 3, 2, 2);
    EXPECT_EQ(std::vector<BYTE>({ 4, 5, 6, 1, 2, 3 }), std::vector<BYTE>(dst, dst + 6));
    BYTE untouched[2] = { 7, 7 };
    CDirectSurf::NormalMemcpy(untouched, src, 0);
    CDirectSurf::NormalMemcpy(untouched, src, -3);
    EXPECT_EQ(7, untouched[0]);
}

TEST(PixelRows, RunDecoding)
{
    struct Case {
        std::vector<BYTE> in;
        int width, height;
        std::vector<BYTE> out;
        bool whole;
    } cases[] = {
        // 0xC5 then 7: five bytes of 7.
        { { 0xC5, 7 }, 5, 1, { 7, 7, 7, 7, 7 }, true },
        // 0xC0 then a value writes nothing; the next byte is literal.
        { { 0xC0, 9, 3, 4 }, 2, 1, { 3, 4 }, true },
        // A run of 63 near the end of a 10-pixel row fills it and carries 55 into the next.
        { { 1, 2, 0xFF, 8, 0xC1, 5 }, 10, 7, {}, false },
        // Data that ends before the rows are full.
        { { 0xC3, 1 }, 4, 1, { 1, 1, 1, 0 }, false },
        { { 0xC3 }, 2, 1, { 0, 0 }, false },
    };
    for (const Case& c : cases) {
        std::vector<BYTE> out((size_t)c.width * c.height, 0);
        EXPECT_EQ(c.whole, UnpackRuns8(out.data(), c.width, c.width, c.height, c.in.data(), c.in.size()));
        if (!c.out.empty())
            EXPECT_EQ(c.out, out);
        else {
            // Row 0: 1, 2, then eight 8s; rows 1 to 5 all 8 (55 = 5 x 10 + 5 carried); row 6: five 8s,
            // then 5.
            EXPECT_EQ(1, out[0]);
            EXPECT_EQ(8, out[9]);
            for (int i = 10; i < 65; i++)
                ASSERT_EQ(8, out[i]) << i;
            EXPECT_EQ(5, out[65]);
            EXPECT_EQ(0, out[66]);
        }
    }
}
