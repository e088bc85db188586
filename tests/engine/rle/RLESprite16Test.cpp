// RLE sprites on 16-bit pixels: conversion through the palette at load, the plain walk, the
// blend, and the 8-to-16-bit promotions, with the display's 5:6:5 format set for the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/rle/ColorLookup.h"
#include "engine/rle/RLESprite.h"
#include "platform/ddraw/DirectSurf.h"

namespace {

// Puts the display's channel shifts to 5:6:5 (or 5:5:5) for one test and back afterwards.
class RLESprite16Test : public ::testing::Test {
protected:
    void SetUp() override { Format(11, 3, 5, 2, 0, 3); }
    void TearDown() override { Format(0, 0, 8, 0, 16, 0); }
    static void Format(int rl, int rr, int gl, int gr, int bl, int br)
    {
        CDirectSurf::s_dwRedLeftShift = rl;
        CDirectSurf::s_dwRedRightShift = rr;
        CDirectSurf::s_dwGreenLeftShift = gl;
        CDirectSurf::s_dwGreenRightShift = gr;
        CDirectSurf::s_dwBlueLeftShift = bl;
        CDirectSurf::s_dwBlueRightShift = br;
        CDirectSurf::CalculateAlphaLookups();
    }
};

// A PID item: 32-byte header, runs, and the palette trailer (index i = (8i, 4i, 2i)).
std::vector<BYTE> Pid(DWORD flags, int w, int h, const std::vector<BYTE>& runs, bool palette = true)
{
    std::vector<BYTE> v(32, 0);
    auto put = [&](int i, DWORD x) {
        for (int k = 0; k < 4; k++)
            v[4 * i + k] = (BYTE)(x >> (8 * k));
    };
    put(1, flags | (palette ? 0x80u : 0u));
    put(2, (DWORD)w);
    put(3, (DWORD)h);
    // Grown, then filled (GCC 12 misreads the bounds of an insert at the end).
    size_t at = v.size();
    v.resize(at + runs.size());
    std::copy(runs.begin(), runs.end(), v.begin() + (long)at);
    if (palette)
        for (int i = 0; i < 256; i++) {
            v.push_back((BYTE)(8 * i));
            v.push_back((BYTE)(4 * i));
            v.push_back((BYTE)(2 * i));
        }
    return v;
}

WORD Colour(int i)
{
    return CDirectSurf::RgbToWord((BYTE)(8 * i), (BYTE)(4 * i), (BYTE)(2 * i));
}

std::vector<WORD> Draw(CRLESprite& s, std::vector<WORD> buf, int w, int h, int mirror = 0, int invert = 0)
{
    tagRECT r = { 0, 0, s.GetWidth() - 1, s.GetHeight() - 1 };
    EXPECT_EQ(1, s.BltBytes(&r, (BYTE*)buf.data(), w * 2, 2, w, h, &r, mirror, invert));
    return buf;
}

TEST_F(RLESprite16Test, ConvertsThroughThePaletteAndDrawsTheColours)
{
    // 3 x 2: row 0 = skip 1, literal 2 (5 6); row 1 = literal 2 (7 8), literal 1 (9), the last run
    // one pixel long.
    std::vector<BYTE> pid = Pid(0x20, 3, 2, { 0x81, 2, 5, 6, 2, 7, 8, 1, 9 });
    CRLESprite s;
    ASSERT_EQ(1, s.Load(pid.data(), (DWORD)pid.size(), 16));
    EXPECT_EQ(2, s.GetDataFormat());
    EXPECT_EQ(nullptr, s.GetPalette());
    EXPECT_EQ(1u + 5 + 5 + 3, s.GetMemSize());
    std::vector<BYTE> out(6);
    EXPECT_EQ(0, s.Decode(out.data())); // 16-bit data does not decode

    const WORD bg = 0x1234;
    std::vector<WORD> got = Draw(s, std::vector<WORD>(6, bg), 3, 2);
    EXPECT_EQ((std::vector<WORD> { bg, Colour(5), Colour(6), Colour(7), Colour(8), Colour(9) }), got);
    got = Draw(s, std::vector<WORD>(6, bg), 3, 2, 1, 1);
    EXPECT_EQ((std::vector<WORD> { Colour(9), Colour(8), Colour(7), Colour(6), Colour(5), bg }), got);

    // Without a palette there is nothing to convert with.
    std::vector<BYTE> bare = Pid(0x20, 3, 2, { 0x81, 2, 5, 6, 2, 7, 8, 1, 9 }, false);
    CRLESprite t;
    EXPECT_EQ(0, t.Load(bare.data(), (DWORD)bare.size(), 16));
    EXPECT_EQ(1, t.Load(bare.data(), (DWORD)bare.size(), 8));
    EXPECT_EQ(0, t.Load(pid.data(), (DWORD)pid.size(), 32));
}

TEST_F(RLESprite16Test, BlendWeighsTheDestinationByTheEffectValue)
{
    std::vector<BYTE> pid = Pid(0x20, 1, 1, { 1, 31 });
    CRLESprite s;
    ASSERT_EQ(1, s.Load(pid.data(), (DWORD)pid.size(), 16));
    s.SetBlitType(RLE_BLT_BLEND16, nullptr);
    const WORD src = Colour(31);
    const WORD dst = CDirectSurf::RgbToWord(8, 200, 96);
    auto blend = [&](int v) {
        s.SetSFXValue(v);
        return Draw(s, std::vector<WORD>(1, dst), 1, 1)[0];
    };
    // The blend works on green's upper five bits, so green's lowest bit (bit 5) comes out 0.
    EXPECT_EQ(src & 0xFFDF, blend(0));
    EXPECT_EQ(dst & 0xFFDF, blend(256));
    WORD half = blend(128);
    EXPECT_EQ(((src >> 11) + (dst >> 11)) / 2, half >> 11);
    EXPECT_EQ((((src >> 6) & 31) + ((dst >> 6) & 31)) / 2, (half >> 6) & 31);
    EXPECT_EQ(((src & 31) + (dst & 31)) / 2, half & 31);
}

TEST_F(RLESprite16Test, IndexedSpritesPromoteOntoSixteenBits)
{
    // Flag 0x40 keeps the indices on a 16-bit display.
    std::vector<BYTE> pid = Pid(0x20 | 0x40, 2, 1, { 2, 3, 4 });
    CRLESprite s;
    ASSERT_EQ(1, s.Load(pid.data(), (DWORD)pid.size(), 16));
    EXPECT_EQ(1, s.GetDataFormat());
    static WORD promote[256];
    for (int i = 0; i < 256; i++)
        promote[i] = (WORD)(0x0800 * (i & 31));
    CColorLookup p(promote);
    s.SetBlitType(RLE_BLT_PROMOTE, &p);
    EXPECT_EQ((std::vector<WORD> { 0x1800, 0x2000 }), Draw(s, std::vector<WORD>(2, 0), 2, 1));
    s.SetBlitType(RLE_BLT_PROMOTEBLEND, &p);
    s.SetSFXValue(256);
    EXPECT_EQ((std::vector<WORD> { 0x0841, 0x0841 }), Draw(s, std::vector<WORD>(2, 0x0841), 2, 1));
    // The plain blit and the blend need 16-bit data for a 16-bit destination.
    std::vector<WORD> buf(2, 0);
    tagRECT r = { 0, 0, 1, 0 };
    s.SetBlitType(RLE_BLT_NORMAL, nullptr);
    EXPECT_EQ(0, s.BltBytes(&r, (BYTE*)buf.data(), 4, 2, 2, 1, &r, 0, 0));
    s.SetBlitType(RLE_BLT_BLEND16, nullptr);
    EXPECT_EQ(0, s.BltBytes(&r, (BYTE*)buf.data(), 4, 2, 2, 1, &r, 0, 0));
}

} // namespace
