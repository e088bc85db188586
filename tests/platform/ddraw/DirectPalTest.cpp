// The display palette: on this display no palette object is made, so the manager hands out none,
// but a palette's colour table, its range changes and its fades still work on the injected clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/ddraw/DirectPal.h"
#include "platform/host/fake/FakeWindow.h"
#include "support/TestEnv.h"

namespace {

const DWORD kCaps = DDPCAPS_8BIT | DDPCAPS_ALLOW256;

std::string Text(int r, int g, int b)
{
    return "(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ")";
}

// Entry i's red, green and blue, as text so that a failure shows all three.
std::string At(CDirectPal& pal, int i)
{
    const PALETTEENTRY& e = pal.GetColors()[i];
    return Text(e.peRed, e.peGreen, e.peBlue);
}

#define EXPECT_RGB(pal, i, R, G, B) EXPECT_EQ(Text(R, G, B), At(pal, i)) << "entry " << (i) << " "

// 256 triplets whose entry i is (i, 255 - i, i / 2).
std::vector<BYTE> Ramp()
{
    std::vector<BYTE> rgb(768);
    for (int i = 0; i < 256; i++) {
        rgb[3 * i] = (BYTE)i;
        rgb[3 * i + 1] = (BYTE)(255 - i);
        rgb[3 * i + 2] = (BYTE)(i / 2);
    }
    return rgb;
}

// Every report of a failed call, by code.
std::vector<long> g_reports;
void Collect(void*, const char*, int, long code)
{
    g_reports.push_back(code);
}

class DirectPalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_reports.clear();
        CDirectDrawMgr::s_pErrCallback = Collect;
        ASSERT_TRUE(m_window.Open(host::WindowDesc { "palette test", 64, 48, false, true, false }));
        ASSERT_EQ(1, m_mgr.Init(&m_window, nullptr, 0, 0, 0, DDSCL_NORMAL));
        g_reports.clear();
        m_dir = lextest::MakeTempDir("pal");
    }
    void TearDown() override
    {
        CDirectDrawMgr::s_pErrCallback = nullptr;
        lextest::RemoveTree(m_dir);
    }

    // A palette whose colour table holds the ramp (its Init fails: no palette object here).
    void MakeRamp(CDirectPal& pal)
    {
        std::vector<BYTE> rgb = Ramp();
        ASSERT_EQ(0, pal.Init(m_mgr.GetDirectDraw(), rgb.data(), kCaps));
        ASSERT_NE(nullptr, pal.GetColors());
    }
    std::string Write(const char* name, const std::vector<BYTE>& bytes)
    {
        std::string path = m_dir + "/" + name;
        EXPECT_TRUE(lextest::WriteFile(path, bytes.data(), bytes.size()));
        return path;
    }

    host::CFakeWindow m_window;
    CDirectDrawMgr m_mgr;
    std::string m_dir;
};

} // namespace

TEST_F(DirectPalTest, TheManagerMakesNoPaletteOnThisDisplay)
{
    std::vector<BYTE> rgb = Ramp();
    std::vector<PALETTEENTRY> entries(256, PALETTEENTRY { 1, 2, 3, 0 });
    std::vector<BYTE> pcx(1000, 7);
    std::string pal = Write("ramp.pal", rgb);
    std::string pcxFile = Write("pic.PCX", pcx);

    EXPECT_EQ(nullptr, m_mgr.AddPalette(rgb.data(), kCaps));
    EXPECT_EQ(nullptr, m_mgr.AddPalette(entries.data(), kCaps));
    EXPECT_EQ(nullptr, m_mgr.AddPalette(pal.c_str(), kCaps));
    EXPECT_EQ(nullptr, m_mgr.AddPaletteFromPcx(pcx.data(), (DWORD)pcx.size(), kCaps));
    EXPECT_EQ(nullptr, m_mgr.AddPaletteFromPcx(pcxFile.c_str(), kCaps));
    EXPECT_EQ(nullptr, m_mgr.AddPaletteFromPcx((m_dir + "/missing.pcx").c_str(), kCaps));
    EXPECT_EQ(0, m_mgr.GetPaletteCount());
    // Each refused palette object was reported as the generic failure.
    EXPECT_EQ(5u, g_reports.size());
    for (long code : g_reports)
        EXPECT_EQ(DDERR_GENERIC, code);
}

TEST_F(DirectPalTest, TheManagerIsKnownFromInitToTerm)
{
    EXPECT_EQ(&m_mgr, CDirectPal::s_pDirectDrawMgr);
    EXPECT_EQ(DD_OK, CDirectPal::WaitForVerticalBlank());
    m_mgr.Term(1);
    EXPECT_EQ(nullptr, CDirectPal::s_pDirectDrawMgr);
    EXPECT_EQ(DDERR_INVALIDPARAMS, CDirectPal::WaitForVerticalBlank());
}

TEST_F(DirectPalTest, AFailedInitStillBuildsTheColourTable)
{
    CDirectPal pal;
    MakeRamp(pal);
    EXPECT_EQ(nullptr, pal.GetPalette());
    EXPECT_RGB(pal, 0, 0, 255, 0);
    EXPECT_RGB(pal, 200, 200, 55, 100);
    EXPECT_EQ(0u, pal.GetColors()[9].peFlags);
    EXPECT_EQ(0x006437C8u, pal.GetColor(200)) << "red in the low byte";
    EXPECT_EQ(0u, pal.GetColor(256));
    EXPECT_EQ(0u, pal.GetColor(-1));
    EXPECT_EQ(1, pal.ForceIdentity());
    EXPECT_EQ(0, pal.ClearSystemPalette());
}

TEST_F(DirectPalTest, ReadsPaletteFilesByTheirExtension)
{
    std::vector<BYTE> rgb = Ramp();
    // A BMP: the file header, the information header, then the colour quads (blue, green, red).
    std::vector<BYTE> bmp(14 + 40 + 1024 + 10, 0);
    for (int i = 0; i < 256; i++) {
        bmp[54 + 4 * i] = (BYTE)(i / 2);
        bmp[54 + 4 * i + 1] = (BYTE)(255 - i);
        bmp[54 + 4 * i + 2] = (BYTE)i;
        bmp[54 + 4 * i + 3] = 0x55;
    }
    // A PCX: pixel data, then the palette in its last 768 bytes.
    std::vector<BYTE> pcx(300, 0xEE);
    // Grown, then filled (GCC 12 misreads the bounds of an insert at the end).
    size_t at = pcx.size();
    pcx.resize(at + rgb.size());
    std::copy(rgb.begin(), rgb.end(), pcx.begin() + (long)at);
    std::vector<BYTE> raw = rgb;
    raw.resize(800, 0xEE);

    const std::string files[] = { Write("a.bmp", bmp), Write("b.Pcx", pcx), Write("c.PAL", raw) };
    for (const std::string& path : files) {
        CDirectPal pal;
        EXPECT_EQ(0, pal.Init(m_mgr.GetDirectDraw(), path.c_str(), kCaps)) << path;
        ASSERT_NE(nullptr, pal.GetColors()) << path;
        EXPECT_RGB(pal, 0, 0, 255, 0);
        EXPECT_RGB(pal, 255, 255, 0, 127);
        EXPECT_EQ(0u, pal.GetColors()[3].peFlags) << path;
    }

    // Short files, unknown kinds and resource names build nothing.
    std::vector<BYTE> shortBmp(bmp.begin(), bmp.begin() + 14 + 1063);
    std::vector<BYTE> shortRaw(rgb.begin(), rgb.begin() + 767);
    const std::string bad[] = { Write("short.bmp", shortBmp), Write("short.pal", shortRaw),
        Write("short.pcx", shortRaw), Write("ramp.act", rgb), "PALETTE_RES", m_dir + "/none.pal" };
    for (const std::string& path : bad) {
        CDirectPal pal;
        EXPECT_EQ(0, pal.Init(m_mgr.GetDirectDraw(), path.c_str(), kCaps)) << path;
        EXPECT_EQ(nullptr, pal.GetColors()) << path;
    }
}

TEST_F(DirectPalTest, PcxDataInMemoryNeedsItsWholePalette)
{
    std::vector<BYTE> rgb = Ramp();
    CDirectPal pal;
    EXPECT_EQ(0, pal.InitPcx(m_mgr.GetDirectDraw(), rgb.data() + 1, 767, kCaps));
    EXPECT_EQ(nullptr, pal.GetColors());
    EXPECT_EQ(0, pal.InitPcx(m_mgr.GetDirectDraw(), rgb.data(), 768, kCaps));
    ASSERT_NE(nullptr, pal.GetColors());
    EXPECT_RGB(pal, 0, 0, 255, 0);
    EXPECT_RGB(pal, 255, 255, 0, 127);
}

TEST_F(DirectPalTest, RangeChanges)
{
    CDirectPal pal;
    MakeRamp(pal);
    pal.GetColors()[0] = PALETTEENTRY { 0, 100, 200, 9 };
    g_reports.clear();
    pal.ScaleRangeToRgb(50, 0, 1, 255, 255, 255);
    EXPECT_RGB(pal, 0, 127, 177, 227);
    EXPECT_EQ(9, pal.GetColors()[0].peFlags);
    EXPECT_RGB(pal, 1, 1, 254, 0) << "outside the range";
    EXPECT_EQ(1u, g_reports.size()) << "the range went to the palette object, which does not exist";

    // Toward a darker colour the steps truncate toward zero as well.
    pal.ScaleRangeToRgb(33, 1, 1, 0, 0, 0);
    EXPECT_RGB(pal, 1, 1, 171, 0);

    pal.SetRangeToRgb(10, 3, 4, 5, 6, 0);
    EXPECT_RGB(pal, 10, 4, 5, 6);
    EXPECT_RGB(pal, 12, 4, 5, 6);
    EXPECT_RGB(pal, 13, 13, 242, 6);

    PALETTEENTRY two[2] = { { 1, 2, 3, 4 }, { 5, 6, 7, 8 } };
    pal.SetColorRange(254, 2, two, 0);
    EXPECT_RGB(pal, 254, 1, 2, 3);
    EXPECT_RGB(pal, 255, 5, 6, 7);
    BYTE triplets[6] = { 10, 20, 30, 40, 50, 60 };
    pal.SetColorRange(20, 2, triplets, 0);
    EXPECT_RGB(pal, 21, 40, 50, 60);
    tagRGBQUAD quads[1] = { { 3, 2, 1, 0 } };
    pal.SetColorRange(30, 1, quads, 0);
    EXPECT_RGB(pal, 30, 1, 2, 3);

    // A range that leaves the 256 entries changes nothing.
    EXPECT_EQ(DDERR_INVALIDPARAMS, pal.SetColorRange(255, 2, two, 0));
    EXPECT_EQ(DDERR_INVALIDPARAMS, pal.SetColorRange(-1, 2, two, 0));
    EXPECT_EQ(DDERR_INVALIDPARAMS, pal.SetRangeToRgb(0, 257, 0, 0, 0, 0));
    EXPECT_EQ(DDERR_INVALIDPARAMS, pal.ScaleRangeToRgb(50, 250, 7, 0, 0, 0));
    EXPECT_EQ(DDERR_INVALIDPARAMS, pal.SetEntries(0, 0xFFFFFFFF, 2, two));
    EXPECT_RGB(pal, 255, 5, 6, 7);
    EXPECT_RGB(pal, 250, 250, 5, 125);

    // Saving reads the palette object, which fails here: restoring puts back the saved table
    // made by Init, which is black.
    pal.SaveColors();
    pal.RestoreColors(0);
    EXPECT_RGB(pal, 100, 0, 0, 0);
}

TEST_F(DirectPalTest, TimedFadeRunsOnTheClock)
{
    host::FakeClock clock(5000);
    CDirectPal pal;
    MakeRamp(pal);
    pal.SetRangeToRgb(0, 256, 0, 0, 0, 0);

    EXPECT_EQ(1, pal.StartRangeFade(0, 256, 200, 0, 0, 1000));
    EXPECT_TRUE(pal.IsFading());
    EXPECT_RGB(pal, 0, 0, 0, 0);
    clock.Advance(500);
    EXPECT_EQ(1, pal.UpdateFade());
    EXPECT_RGB(pal, 0, 100, 0, 0);
    EXPECT_RGB(pal, 255, 100, 0, 0);

    // A second call in the same millisecond draws nothing.
    pal.GetColors()[7].peRed = 42;
    EXPECT_EQ(1, pal.UpdateFade());
    EXPECT_EQ(42, pal.GetColors()[7].peRed);

    clock.Advance(499);
    EXPECT_EQ(1, pal.UpdateFade());
    EXPECT_RGB(pal, 7, 199, 0, 0);
    clock.Advance(1);
    EXPECT_EQ(0, pal.UpdateFade());
    EXPECT_FALSE(pal.IsFading());
    EXPECT_RGB(pal, 7, 200, 0, 0);
    EXPECT_EQ(0, pal.UpdateFade()) << "no fade runs";
}

TEST_F(DirectPalTest, TimedFadeToColoursTakesTheTargetFromItsFirstEntry)
{
    host::FakeClock clock;
    CDirectPal pal;
    MakeRamp(pal);
    pal.SetRangeToRgb(0, 256, 100, 100, 100, 0);
    PALETTEENTRY target[2] = { { 0, 200, 100, 0 }, { 50, 50, 50, 0 } };

    EXPECT_EQ(1, pal.StartRangeFade(10, 2, target, 400));
    clock.Advance(100);
    pal.UpdateFade();
    EXPECT_RGB(pal, 10, 75, 125, 100);
    EXPECT_RGB(pal, 11, 88, 88, 88) << "-12.5 truncates to -12";
    EXPECT_RGB(pal, 12, 100, 100, 100) << "outside the range";

    // A new fade ends the running one at its goal first.
    EXPECT_EQ(1, pal.StartRangeFade(0, 1, 0, 0, 0, 100));
    EXPECT_RGB(pal, 10, 0, 200, 100);
    EXPECT_RGB(pal, 11, 50, 50, 50);
    pal.EndFade();
    EXPECT_RGB(pal, 0, 0, 0, 0);

    // A fade of no time ends at once; a bad range starts nothing.
    EXPECT_EQ(0, pal.StartRangeFade(5, 1, 9, 9, 9, 0));
    EXPECT_RGB(pal, 5, 9, 9, 9);
    EXPECT_EQ(0, pal.StartRangeFade(200, 100, 1, 1, 1, 100));
    EXPECT_FALSE(pal.IsFading());
}

namespace {
// A clock that moves on 3 ms at every reading, so a spinning fade finishes.
uint32_t s_now = 0;
uint32_t Ticking(void*)
{
    return s_now += 3;
}
} // namespace

TEST_F(DirectPalTest, BlockingFadeEndsAtTheGoal)
{
    CDirectPal pal;
    MakeRamp(pal);
    pal.SetRangeToRgb(0, 256, 0, 0, 0, 0);
    host::SetClockTap(Ticking, nullptr);
    g_reports.clear();
    EXPECT_EQ(1, pal.FadeRangeToRgb(0, 4, 90, 60, 30, 300));
    size_t steps = g_reports.size();
    PALETTEENTRY target[2] = { { 7, 8, 9, 0 }, { 10, 11, 12, 0 } };
    EXPECT_EQ(1, pal.FadeRangeToColors(100, 2, target, 30));
    host::SetClockTap(nullptr, nullptr);

    EXPECT_RGB(pal, 3, 90, 60, 30);
    EXPECT_RGB(pal, 4, 0, 0, 0);
    EXPECT_RGB(pal, 100, 7, 8, 9);
    EXPECT_RGB(pal, 101, 10, 11, 12);
    // About one drawn step per reading of the clock, each passed to the (missing) palette object.
    EXPECT_GT(steps, 50u);
    EXPECT_LT(steps, 110u);
    EXPECT_EQ(0, pal.FadeRangeToRgb(250, 10, 0, 0, 0, 100));
}
