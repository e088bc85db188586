// Pictures loaded into surfaces: the surfaces' own BMP, PCX and PID readers, the kit formats, the
// custom decoder plug-in and kit images handed over whole, read back pixel by pixel from the display
// emulation's memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <png.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "../ImageFixtures.h"
#include "SurfTestEnv.h"
#include "platform/ddraw/DirectSurfCustomImageDecoderBase.h"
#include "platform/ddraw/PictureAhead.h"
#include "platform/ddraw/PictureFiles.h"
#include "platform/host/ImageKit.h"
#include "support/TestEnv.h"

using imgtest::PatternPixel;
using surftest::Rgba;
using Bytes = std::vector<BYTE>;

namespace {

void Put16(Bytes& b, size_t at, unsigned v)
{
    b[at] = (BYTE)v;
    b[at + 1] = (BYTE)(v >> 8);
}

void Put32(Bytes& b, size_t at, DWORD v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (BYTE)(v >> (8 * i));
}

// Palette entry i of the test trailers: red i, green 255 - i, blue i / 2.
DWORD TrailerColour(int i)
{
    return Rgba((DWORD)i, 255u - i, (DWORD)i / 2, 255);
}

void AppendTrailer(Bytes& b)
{
    for (int i = 0; i < 256; i++) {
        b.push_back((BYTE)i);
        b.push_back((BYTE)(255 - i));
        b.push_back((BYTE)(i / 2));
    }
}

Bytes Pcx8(int w, int h, const Bytes& runs, bool trailer = true)
{
    Bytes b(128, 0);
    b[0] = 10;
    b[2] = 1;
    b[3] = 8;
    Put16(b, 8, (unsigned)w - 1);
    Put16(b, 10, (unsigned)h - 1);
    b[65] = 1;
    // Grown, then filled (GCC 12 misreads the bounds of an insert at the end).
    size_t at = b.size();
    b.resize(at + runs.size());
    std::copy(runs.begin(), runs.end(), b.begin() + (long)at);
    if (trailer) {
        b.push_back(12);
        AppendTrailer(b);
    }
    return b;
}

Bytes Pid(int w, int h, DWORD flags, const Bytes& runs)
{
    ImageDataHdr_struc hdr = { 0, flags, (DWORD)w, (DWORD)h, 0, 0, 0, 0 };
    Bytes b(32);
    picfile::WritePidHeader(hdr, b.data());
    b.insert(b.end(), runs.begin(), runs.end());
    if (flags & PID_FLAG_PALETTE)
        AppendTrailer(b);
    return b;
}

Bytes Bmp24(int w, int h, const Bytes& rows)
{
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, (DWORD)w);
    Put32(b, 22, (DWORD)h);
    Put16(b, 26, 1);
    Put16(b, 28, 24);
    // Grown, then filled (GCC 12 misreads the bounds of an insert at the end).
    size_t at = b.size();
    b.resize(at + rows.size());
    std::copy(rows.begin(), rows.end(), b.begin() + (long)at);
    return b;
}

// A surface that records the caps it was created with.
class CCapsSurf : public CDirectSurf {
public:
    using CDirectSurf::Init;
    int Init(CDirectDrawMgr* mgr, int width, int height, int depth, DWORD caps) override
    {
        m_dwCaps = caps;
        return CDirectSurf::Init(mgr, width, height, depth, caps);
    }
    DWORD m_dwCaps = 0xDEADBEEF;
};

// The game's kind of plug-in: it "decodes" by building a picture from the first bytes it is given.
class CTestDecoder : public CDirectSurfCustomImageDecoderBase {
public:
    CTestDecoder() { SetTypeAndExtension(0x4A5558, ".JUX"); }
    bool Decode(CxImage& image, unsigned char* data, unsigned int size) override
    {
        m_nCalls++;
        if (size < 2 || !image.Create(data[0], data[1], m_nBpp))
            return false;
        for (unsigned y = 0; y < image.GetHeight(); y++)
            for (unsigned x = 0; x < image.GetWidth(); x++)
                image.SetPixelColor(x, y, RGBQUAD { (BYTE)x, (BYTE)y, 7, 0 });
        if (m_bAlpha) {
            image.AlphaCreate();
            image.AlphaSet(0, 0, 33); // the bottom-left pixel
        }
        return m_bResult;
    }
    int m_nCalls = 0;
    unsigned long m_nBpp = 24;
    bool m_bAlpha = false;
    bool m_bResult = true;
};

class DirectSurfReaders : public surftest::SurfTest {
protected:
    void SetUp() override
    {
        SurfTest::SetUp();
        CDirectSurf::SetImportColorKey(0);
        g_bLoadPngAlphaMasks = false;
    }
    void TearDown() override
    {
        g_pCustomImageDecoder = nullptr;
        g_sCustomImageExtension[0] = 0;
        g_nCustomImageType = 0;
        g_bLoadPngAlphaMasks = false;
        SurfTest::TearDown();
    }
    // Expects every pixel of s to be the test pattern (y from the top) with the given alpha, or the
    // pattern's own alpha when alpha is -1.
    void ExpectPattern(CDirectSurf* s, int alpha = 255, int tolerance = 0)
    {
        for (int y = 0; y < s->GetHeight(); y++)
            for (int x = 0; x < s->GetWidth(); x++) {
                imgtest::Rgba c = PatternPixel(x, y);
                DWORD got = Peek(s, x, y);
                ASSERT_NEAR((int)(got & 0xFF), c.r, tolerance) << x << "," << y;
                ASSERT_NEAR((int)(got >> 8 & 0xFF), c.g, tolerance) << x << "," << y;
                ASSERT_NEAR((int)(got >> 16 & 0xFF), c.b, tolerance) << x << "," << y;
                ASSERT_EQ((int)(got >> 24), alpha < 0 ? c.a : alpha) << x << "," << y;
            }
    }
};

} // namespace

TEST_F(DirectSurfReaders, OddWidthPcxDecodesPixelExact)
{
    // 3 x 2: lines of 4 bytes with a pad byte; the second line is one run of index 200.
    Bytes f = Pcx8(3, 2, { 5, 6, 7, 99, 0xC4, 200 });
    CDirectSurf s;
    ASSERT_EQ(1, s.InitPcx(&m_mgr, f.data(), (DWORD)f.size(), 0));
    ASSERT_EQ(s.GetWidth(), 3);
    ASSERT_EQ(s.GetHeight(), 2);
    EXPECT_EQ(Peek(&s, 0, 0), TrailerColour(5));
    EXPECT_EQ(Peek(&s, 2, 0), TrailerColour(7));
    EXPECT_EQ(Peek(&s, 0, 1), TrailerColour(200));
    EXPECT_EQ(Peek(&s, 2, 1), TrailerColour(200));

    // Reloading from a file of the same size; a picture of another size is refused and changes nothing.
    std::string dir = lextest::MakeTempDir("pcxload");
    Bytes g = Pcx8(3, 2, { 0xC6, 9, 0xC4, 1 });
    ASSERT_TRUE(lextest::WriteFile(dir + "/pic.pcx", g.data(), g.size()));
    ASSERT_EQ(1, s.LoadPcx(&m_mgr, (dir + "/pic.pcx").c_str()));
    EXPECT_EQ(Peek(&s, 1, 0), TrailerColour(9));
    Bytes bigger = Pcx8(3, 3, { 0xC6, 9, 0xC6, 9 });
    EXPECT_EQ(0, s.LoadPcx(&m_mgr, bigger.data(), (DWORD)bigger.size()));
    EXPECT_EQ(Peek(&s, 1, 0), TrailerColour(9));
    EXPECT_EQ(0, s.LoadPcx(&m_mgr, (dir + "/missing.pcx").c_str()));
    EXPECT_EQ(0, s.LoadPcx(&m_mgr, nullptr, 100));
    lextest::RemoveTree(dir);
}

TEST_F(DirectSurfReaders, TwentyFourBitPcxAndItsPaletteRule)
{
    // 2 x 1, three planes of 2 bytes: red 10, 11; green 20, 21; blue 30, 31.
    Bytes f = Pcx8(2, 1, { 10, 11, 20, 21, 30, 31 }, false);
    f[65] = 3;
    CDirectSurf s;
    ASSERT_EQ(1, s.InitPcx(&m_mgr, f.data(), (DWORD)f.size(), 0));
    EXPECT_EQ(Peek(&s, 0, 0), Rgba(10, 20, 30, 255));
    EXPECT_EQ(Peek(&s, 1, 0), Rgba(11, 21, 31, 255));

    // An 8-bit picture converted for the display needs the trailer: data of 768 bytes or fewer fails.
    Bytes noTrailer = Pcx8(2, 1, { 1, 2 }, false);
    CDirectSurf t;
    EXPECT_EQ(0, t.InitPcx(&m_mgr, noTrailer.data(), (DWORD)noTrailer.size(), 0));
}

TEST_F(DirectSurfReaders, PidWidthPaletteKeyAndMemoryFlags)
{
    Bytes runs = { 0xC8, 3, 0xC8, 4 }; // two lines of 8
    Bytes f = Pid(8, 2, PID_FLAG_PALETTE | PID_FLAG_COLORKEY, runs);
    CDirectSurf s;
    ASSERT_EQ(1, s.InitPid(&m_mgr, f.data(), (DWORD)f.size(), 0, 0x11223300));
    EXPECT_EQ(Peek(&s, 7, 0), TrailerColour(3));
    EXPECT_EQ(Peek(&s, 0, 1), TrailerColour(4));
    EXPECT_TRUE(s.IsTransparent());
    EXPECT_EQ(s.GetSrcColorKey(), 0x11223300u);

    Bytes six = Pid(6, 2, PID_FLAG_PALETTE, runs);
    CDirectSurf t;
    EXPECT_EQ(0, t.InitPid(&m_mgr, six.data(), (DWORD)six.size(), 0, 0));

    // With the palette flag, data of exactly 768 bytes fails.
    Bytes exact = f;
    exact.resize(768);
    EXPECT_EQ(0, t.InitPid(&m_mgr, exact.data(), 768, 0, 0));
    // Without the flag and without conversion colours there is no palette to convert with.
    Bytes bare = Pid(8, 2, 0, runs);
    EXPECT_EQ(0, t.InitPid(&m_mgr, bare.data(), (DWORD)bare.size(), 0, 0));

    // 0x4 wins over 0x2 (and 0x1 has nothing to do with memory).
    struct {
        DWORD flags, caps, want;
    } cases[] = {
        { 0x7, DDSCAPS_VIDEOMEMORY, DDSCAPS_SYSTEMMEMORY },
        { 0x6, 0, DDSCAPS_SYSTEMMEMORY },
        { 0x3, DDSCAPS_SYSTEMMEMORY, 0 },
        { 0x1, DDSCAPS_VIDEOMEMORY, DDSCAPS_VIDEOMEMORY },
    };
    for (auto& c : cases) {
        Bytes g = Pid(8, 2, c.flags | PID_FLAG_PALETTE, runs);
        CCapsSurf spy;
        ASSERT_EQ(1, spy.InitPid(&m_mgr, g.data(), (DWORD)g.size(), c.caps, 0)) << c.flags;
        EXPECT_EQ(spy.m_dwCaps, c.want) << c.flags;
    }
    // A reload keeps the surface's memory whatever the flags say.
    EXPECT_EQ(1, s.LoadPid(&m_mgr, f.data(), (DWORD)f.size(), 0));
}

TEST_F(DirectSurfReaders, BmpRowsArePaddedAndBottomUp)
{
    // 3 x 2, rows of 12 bytes (9 pixel bytes, blue first, and 3 pad bytes), bottom row first.
    Bytes rows = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0 };
    Bytes f = Bmp24(3, 2, rows);
    CDirectSurf s;
    ASSERT_EQ(1, s.InitBmp(&m_mgr, f.data(), (DWORD)f.size(), 0));
    EXPECT_EQ(Peek(&s, 0, 1), Rgba(3, 2, 1, 255));
    EXPECT_EQ(Peek(&s, 2, 1), Rgba(9, 8, 7, 255));
    EXPECT_EQ(Peek(&s, 0, 0), Rgba(13, 12, 11, 255));
    // The same bytes cut short fail instead of reading past them.
    EXPECT_EQ(0, s.LoadBmp(&m_mgr, f.data(), (DWORD)f.size() - 1));

    // An 8-bit BMP written by the writer reads back through its colour table.
    PALETTEENTRY pal[256];
    for (int i = 0; i < 256; i++)
        pal[i] = PALETTEENTRY { (BYTE)i, (BYTE)(255 - i), (BYTE)(i / 2), 0 };
    Bytes idx = { 10, 20, 30, 40, 50, 60 };
    Bytes file;
    ASSERT_TRUE(picfile::BuildBmpFile(&file, 3, 2, 8, idx.data(), 3, pal));
    CDirectSurf t;
    ASSERT_EQ(1, t.InitBmp(&m_mgr, file.data(), (DWORD)file.size(), 0));
    EXPECT_EQ(Peek(&t, 0, 0), TrailerColour(10));
    EXPECT_EQ(Peek(&t, 2, 1), TrailerColour(60));
}

TEST_F(DirectSurfReaders, PngLoadsWithAlphaOnlyWhileTheSwitchIsOn)
{
    Bytes rgb = imgtest::PatternPng(7, 5, false);
    CDirectSurf a;
    ASSERT_EQ(1, a.InitPng(&m_mgr, rgb.data(), (DWORD)rgb.size(), 0, 0));
    ExpectPattern(&a);

    Bytes rgba = imgtest::PatternPng(7, 5, true);
    CCapsSurf off;
    ASSERT_EQ(1, off.InitPng(&m_mgr, rgba.data(), (DWORD)rgba.size(), DDSCAPS_VIDEOMEMORY, 0));
    EXPECT_EQ(off.m_dwCaps, (DWORD)DDSCAPS_VIDEOMEMORY);
    ExpectPattern(&off, 255);

    g_bLoadPngAlphaMasks = true;
    CCapsSurf on;
    ASSERT_EQ(1, on.InitPng(&m_mgr, rgba.data(), (DWORD)rgba.size(), DDSCAPS_VIDEOMEMORY, 0));
    EXPECT_EQ(on.m_dwCaps, (DWORD)DDSCAPS_SYSTEMMEMORY);
    ExpectPattern(&on, -1);
    EXPECT_EQ(on.GetAlphaMask(), nullptr);

    // A paletted PNG is raised to 24 bits first.
    uint8_t map[3 * 2] = { 255, 0, 0, 0, 0, 255 };
    uint8_t pix[4] = { 0, 1, 1, 0 };
    Bytes pal = imgtest::EncodePng(2, 2, PNG_FORMAT_RGB_COLORMAP, pix, map, 2);
    CDirectSurf p;
    ASSERT_EQ(1, p.InitPng(&m_mgr, pal.data(), (DWORD)pal.size(), 0, 0));
    EXPECT_EQ(Peek(&p, 0, 0), Rgba(255, 0, 0, 255));
    EXPECT_EQ(Peek(&p, 1, 0), Rgba(0, 0, 255, 255));

    // A 100 x 50 picture does not go into a 100 x 60 surface, which stays as it was.
    Bytes wide = imgtest::PatternPng(100, 50, false);
    CDirectSurf* s = Make(100, 60);
    PokeAll(s, 0x12345678);
    EXPECT_EQ(0, s->LoadPng(&m_mgr, wide.data(), (DWORD)wide.size(), 0));
    EXPECT_EQ(Peek(s, 50, 25), 0x12345678u);
}

// Pictures decoded ahead on the worker load as those decoded on the spot do (alpha, a palette
// raised to 24 bits); a picture is known by its bytes, so other bytes of the same length are decoded
// for what they are; what Clear drops is decoded on the spot.
TEST_F(DirectSurfReaders, PngDecodedAheadLoadsAsIfDecodedHere)
{
    auto waitDecoded = [](int n) {
        for (int i = 0; i < 2000 && picahead::Decoded() < n; i++)
            usleep(5000);
        return picahead::Decoded();
    };
    picahead::Clear();
    g_bLoadPngAlphaMasks = true;
    Bytes rgba = imgtest::PatternPng(7, 5, true);
    uint8_t redBlue[3 * 2] = { 255, 0, 0, 0, 0, 255 }, blueRed[3 * 2] = { 0, 0, 255, 255, 0, 0 };
    uint8_t pix[4] = { 0, 1, 1, 0 };
    Bytes red = imgtest::EncodePng(2, 2, PNG_FORMAT_RGB_COLORMAP, pix, redBlue, 2);
    Bytes blue = imgtest::EncodePng(2, 2, PNG_FORMAT_RGB_COLORMAP, pix, blueRed, 2);
    ASSERT_EQ(red.size(), blue.size());
    picahead::Queue(rgba);
    picahead::Queue(red);
    ASSERT_EQ(waitDecoded(2), 2);
    CDirectSurf a;
    ASSERT_EQ(1, a.InitPng(&m_mgr, rgba.data(), (DWORD)rgba.size(), 0, 0));
    ExpectPattern(&a, -1);
    EXPECT_EQ(picahead::Decoded(), 1);
    CDirectSurf b;
    ASSERT_EQ(1, b.InitPng(&m_mgr, blue.data(), (DWORD)blue.size(), 0, 0));
    EXPECT_EQ(Peek(&b, 0, 0), Rgba(0, 0, 255, 255)) << "another picture's decoding was taken";
    CDirectSurf r;
    ASSERT_EQ(1, r.InitPng(&m_mgr, red.data(), (DWORD)red.size(), 0, 0));
    EXPECT_EQ(Peek(&r, 0, 0), Rgba(255, 0, 0, 255));
    EXPECT_EQ(Peek(&r, 1, 0), Rgba(0, 0, 255, 255));
    EXPECT_EQ(picahead::Decoded(), 0);

    picahead::Queue(rgba);
    ASSERT_EQ(waitDecoded(1), 1);
    picahead::Clear();
    EXPECT_EQ(picahead::Decoded(), 0);
    CDirectSurf c;
    ASSERT_EQ(1, c.InitPng(&m_mgr, rgba.data(), (DWORD)rgba.size(), 0, 0));
    ExpectPattern(&c, -1);
}

TEST_F(DirectSurfReaders, JpegTgaAndTheirDepthRule)
{
    const int w = 16, h = 8;
    Bytes rgb((size_t)w * h * 3), grey((size_t)w * h, 90);
    for (int i = 0; i < w * h; i++) {
        rgb[3 * i] = 200;
        rgb[3 * i + 1] = 40;
        rgb[3 * i + 2] = 90;
    }
    Bytes j = imgtest::EncodeJpeg(w, h, 3, rgb.data());
    CCapsSurf s;
    ASSERT_EQ(1, s.InitJpg(&m_mgr, j.data(), (DWORD)j.size(), DDSCAPS_VIDEOMEMORY, 0));
    EXPECT_EQ(s.m_dwCaps, (DWORD)DDSCAPS_VIDEOMEMORY);
    DWORD px = Peek(&s, 3, 3);
    EXPECT_NEAR((int)(px & 0xFF), 200, 3);
    EXPECT_NEAR((int)(px >> 8 & 0xFF), 40, 3);
    EXPECT_NEAR((int)(px >> 16 & 0xFF), 90, 3);
    EXPECT_EQ(px >> 24, 255u);
    Bytes jg = imgtest::EncodeJpeg(w, h, 1, grey.data());
    CDirectSurf g;
    EXPECT_EQ(0, g.InitJpg(&m_mgr, jg.data(), (DWORD)jg.size(), 0, 0)); // greyscale is 8 bits: refused

    // TGA: 2 x 1 at 24 bits loads; the same at 32 bits decodes to 32 bits and is refused.
    Bytes t(18, 0);
    t[2] = 2;
    Put16(t, 12, 2);
    Put16(t, 14, 1);
    t[16] = 24;
    Bytes t24 = t;
    const BYTE p24[6] = { 1, 2, 3, 4, 5, 6 };
    t24.insert(t24.end(), p24, p24 + 6);
    CDirectSurf a;
    ASSERT_EQ(1, a.InitTga(&m_mgr, t24.data(), (DWORD)t24.size(), 0));
    EXPECT_EQ(Peek(&a, 1, 0), Rgba(6, 5, 4, 255));
    Bytes t32 = t;
    t32[16] = 32;
    const BYTE p32[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    t32.insert(t32.end(), p32, p32 + 8);
    CDirectSurf b;
    EXPECT_EQ(0, b.InitTga(&m_mgr, t32.data(), (DWORD)t32.size(), 0));
}

TEST_F(DirectSurfReaders, Jpeg2000AlphaBecomesASeparateMask)
{
    const int w = 6, h = 4;
    Bytes planes((size_t)w * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            imgtest::Rgba c = PatternPixel(x, y);
            BYTE v[4] = { c.r, c.g, c.b, c.a };
            for (int k = 0; k < 4; k++)
                planes[(size_t)k * w * h + y * w + x] = v[k];
        }
    Bytes withAlpha = imgtest::EncodeJp2(w, h, 4, planes.data());
    CCapsSurf s;
    ASSERT_EQ(1, s.InitJp2(&m_mgr, withAlpha.data(), (DWORD)withAlpha.size(), DDSCAPS_VIDEOMEMORY));
    EXPECT_EQ(s.m_dwCaps, (DWORD)DDSCAPS_SYSTEMMEMORY);
    ExpectPattern(&s, 255); // the pixels stay opaque
    ASSERT_NE(s.GetAlphaMask(), nullptr);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            ASSERT_EQ(s.GetAlphaMask()[y * w + x], PatternPixel(x, y).a) << x << "," << y;

    // A reload without alpha leaves no mask.
    Bytes noAlpha = imgtest::EncodeJp2(w, h, 3, planes.data());
    ASSERT_EQ(1, s.LoadJp2(&m_mgr, noAlpha.data(), (DWORD)noAlpha.size()));
    EXPECT_EQ(s.GetAlphaMask(), nullptr);
    ExpectPattern(&s);
}

TEST_F(DirectSurfReaders, CustomDecoderIsUsedOnlyWhileRegistered)
{
    CTestDecoder jux;
    EXPECT_EQ(jux.GetType(), 0x4A5558u);
    EXPECT_STREQ(jux.GetExtension(), ".JUX");
    const BYTE item[2] = { 3, 2 }; // a 3 x 2 picture
    CDirectSurf s;
    EXPECT_EQ(0, s.InitCustom(&m_mgr, (BYTE*)item, 2, 0));
    EXPECT_EQ(jux.m_nCalls, 0);

    g_pCustomImageDecoder = &jux;
    ASSERT_EQ(1, s.InitCustom(&m_mgr, (BYTE*)item, 2, 0));
    EXPECT_EQ(jux.m_nCalls, 1);
    // Kit row 0 is the bottom row: surface row 1 has y = 0.
    EXPECT_EQ(Peek(&s, 2, 1), Rgba(7, 0, 2, 255));
    EXPECT_EQ(Peek(&s, 2, 0), Rgba(7, 1, 2, 255));

    // Its alpha always goes into the pixels and asks for system memory.
    jux.m_bAlpha = true;
    CCapsSurf a;
    ASSERT_EQ(1, a.InitCustom(&m_mgr, (BYTE*)item, 2, DDSCAPS_VIDEOMEMORY));
    EXPECT_EQ(a.m_dwCaps, (DWORD)DDSCAPS_SYSTEMMEMORY);
    EXPECT_EQ(Peek(&a, 0, 1) >> 24, 33u);
    EXPECT_EQ(Peek(&a, 1, 1) >> 24, 255u);

    // A decode that says it worked but gives 8 bits, or that fails, loads nothing.
    jux.m_nBpp = 8;
    EXPECT_EQ(0, s.LoadCustom(&m_mgr, (BYTE*)item, 2));
    jux.m_nBpp = 24;
    jux.m_bResult = false;
    EXPECT_EQ(0, s.LoadCustom(&m_mgr, (BYTE*)item, 2));
    jux.m_bResult = true;

    g_pCustomImageDecoder = nullptr;
    int calls = jux.m_nCalls;
    EXPECT_EQ(0, s.LoadCustom(&m_mgr, (BYTE*)item, 2));
    EXPECT_EQ(jux.m_nCalls, calls);
}

TEST_F(DirectSurfReaders, KitImageHandedOverWholeKeepsItsAlphaAndStaysTheCallers)
{
    CxImage image(4, 2, 24);
    image.SetPixelColor(1, 1, RGBQUAD { 30, 20, 10, 0 });
    image.AlphaCreate();
    image.AlphaSet(1, 1, 77);
    CCapsSurf s;
    ASSERT_EQ(1, s.InitCxImage(&m_mgr, &image, 0, 0));
    EXPECT_EQ(s.m_dwCaps, (DWORD)DDSCAPS_SYSTEMMEMORY);
    EXPECT_EQ(Peek(&s, 1, 0), Rgba(10, 20, 30, 77));
    EXPECT_EQ(Peek(&s, 0, 0), Rgba(0, 0, 0, 255));
    EXPECT_TRUE(image.IsValid());
    CxImage grey(4, 2, 8);
    EXPECT_EQ(0, s.LoadCxImage(&m_mgr, &grey, 0));
    EXPECT_EQ(0, s.LoadCxImage(&m_mgr, nullptr, 0));
}

// Every prefix and many damaged copies of a picture of each reader load or fail without reading or
// writing outside a buffer (the sanitizer build watches).
TEST_F(DirectSurfReaders, TruncatedAndCorruptedPicturesFailCleanly)
{
    Bytes pcx = Pcx8(5, 3, { 0xC6, 1, 0xC6, 2, 0xC6, 3 });
    Bytes pcx24 = Pcx8(3, 2, { 0xC8, 9, 1, 2, 3, 4, 0xC4, 5, 6, 7, 8, 9, 0xC4, 1 }, false);
    pcx24[65] = 3;
    Bytes pid = Pid(8, 2, PID_FLAG_PALETTE, { 0xC8, 3, 0xC4, 4, 1, 2, 3, 4 });
    Bytes bmp = Bmp24(3, 2, Bytes(24, 0x40));
    Bytes png = imgtest::PatternPng(6, 4, true);
    g_bLoadPngAlphaMasks = true;
    Bytes rgb(8 * 8 * 3, 0x80), planes(6 * 4 * 4, 0x30);
    Bytes jpg = imgtest::EncodeJpeg(8, 8, 3, rgb.data());
    Bytes jp2 = imgtest::EncodeJp2(6, 4, 4, planes.data());
    Bytes tga(18, 0);
    tga[2] = 10; // run-length true colour, 2 x 2 at 24 bits
    Put16(tga, 12, 2);
    Put16(tga, 14, 2);
    tga[16] = 24;
    const BYTE tgaRuns[] = { 0x81, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9 };
    tga.insert(tga.end(), tgaRuns, tgaRuns + sizeof(tgaRuns));
    struct Reader {
        const char* name;
        Bytes bytes;
        int (*load)(CDirectSurf&, CDirectDrawMgr*, Bytes&);
    } readers[] = {
        { "pcx", pcx,
            [](CDirectSurf& s, CDirectDrawMgr* m, Bytes& b) {
                return s.InitPcx(m, b.data(), (DWORD)b.size(), 0);
            } },
        { "pcx24", pcx24,
            [](CDirectSurf& s, CDirectDrawMgr* m, Bytes& b) {
                return s.InitPcx(m, b.data(), (DWORD)b.size(), 0);
            } },
        { "pid", pid,
            [](CDirectSurf& s, CDirectDrawMgr* m, Bytes& b) {
                return s.InitPid(m, b.data(), (DWORD)b.size(), 0, 0);
            } },
        { "bmp", bmp,
            [](CDirectSurf& s, CDirectDrawMgr* m, Bytes& b) {
                return s.InitBmp(m, b.data(), (DWORD)b.size(), 0);
            } },
        { "png", png,
            [](CDirectSurf& s, CDirectDrawMgr* m, Bytes& b) {
                return s.InitPng(m, b.data(), (DWORD)b.size(), 0, 0);
            } },
        { "jpg", jpg,
            [](CDirectSurf& s, CDirectDrawMgr* m, Bytes& b) {
                return s.InitJpg(m, b.data(), (DWORD)b.size(), 0, 0);
            } },
        { "jp2", jp2,
            [](CDirectSurf& s, CDirectDrawMgr* m, Bytes& b) {
                return s.InitJp2(m, b.data(), (DWORD)b.size(), 0);
            } },
        { "tga", tga,
            [](CDirectSurf& s, CDirectDrawMgr* m, Bytes& b) {
                return s.InitTga(m, b.data(), (DWORD)b.size(), 0);
            } },
    };
    for (Reader& r : readers) {
        SCOPED_TRACE(r.name);
        {
            CDirectSurf whole;
            ASSERT_EQ(1, r.load(whole, &m_mgr, r.bytes));
        }
        for (size_t n = 1; n < r.bytes.size(); n += 1 + n / 64) {
            Bytes cut(r.bytes.begin(), r.bytes.begin() + n);
            CDirectSurf s;
            r.load(s, &m_mgr, cut);
        }
        for (size_t at = 0; at < r.bytes.size(); at += 1 + at / 16) {
            for (BYTE v : { (BYTE)0x00, (BYTE)0xFF, (BYTE)0xC1 }) {
                Bytes bad = r.bytes;
                bad[at] = v;
                CDirectSurf s;
                r.load(s, &m_mgr, bad);
            }
        }
    }
}

TEST_F(DirectSurfReaders, SaveBmpOfAThirtyTwoBitSurfaceWritesNothing)
{
    std::string dir = lextest::MakeTempDir("savebmp");
    std::string path = dir + "/out.bmp";
    CDirectSurf* s = Make(4, 4);
    ASSERT_EQ(s->GetDepth(), 32);
    EXPECT_EQ(0, s->SaveBmp(path.c_str(), nullptr, 0));
    Bytes out;
    EXPECT_FALSE(lextest::ReadFile(path, &out));
    EXPECT_EQ(0, s->SaveBmp24(path.c_str(), nullptr, 0));
    EXPECT_EQ(0, s->SaveBmp16(path.c_str(), nullptr, 1));
    EXPECT_EQ(0, s->SaveBmp("", nullptr, 0));
    lextest::RemoveTree(dir);
}
