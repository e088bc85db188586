// The display manager on the window double: initialisation and its first error, the sorted mode
// list and the mode queries, the conversion colours, and the restore handler.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/host/fake/FakeWindow.h"
#include "support/TestEnv.h"

namespace {

// A window that can refuse full screen (after a number of successes) or hide its desktop mode.
class CStubbornWindow : public host::CFakeWindow {
public:
    // Counts down on requests to enter full screen only; leaving it costs nothing. With 1, the
    // first request goes through and the second is refused.
    int m_nFullScreenAllowed = 1000;
    bool m_bNoDesktop = false;
    bool SetFullScreen(bool on) override
    {
        if (on && m_nFullScreenAllowed-- <= 0)
            return false;
        return host::CFakeWindow::SetFullScreen(on);
    }
    bool GetDesktopMode(host::DisplayMode* mode) override
    {
        return !m_bNoDesktop && host::CFakeWindow::GetDesktopMode(mode);
    }
};

host::WindowDesc Desc()
{
    return host::WindowDesc { "mgr test", 64, 48, false, true, false };
}

// Everything but the size and the bit count is zero, so sorting and queries have only these three
// values to go by. The descriptor is allocated on the heap because the mode list holds pointers.
DDSURFACEDESC* Mode(int w, int h, int bits)
{
    DDSURFACEDESC* d = new DDSURFACEDESC;
    memset(d, 0, sizeof(*d));
    d->dwSize = sizeof(*d);
    d->dwWidth = (DWORD)w;
    d->dwHeight = (DWORD)h;
    d->ddpfPixelFormat.dwRGBBitCount = (DWORD)bits;
    return d;
}

int g_nRestores = 0;
// Returns 7 so that the handler's own result can be told from the 0 that comes back when no
// handler is set.
int Restorer()
{
    g_nRestores++;
    return 7;
}

} // namespace

TEST(DirectDrawMgr, InitWindowedAndFullScreen)
{
    CStubbornWindow window;
    ASSERT_TRUE(window.Open(Desc()));
    window.SetScreenSize(1280, 1024);
    {
        // Each manager has its own scope, so this one is destroyed before the next is initialised
        // on the same window.
        CDirectDrawMgr mgr;
        ASSERT_EQ(1, mgr.Init(&window, nullptr, 0, 0, 0, DDSCL_NORMAL));
        EXPECT_EQ(1, mgr.IsWindowed());
        EXPECT_EQ(32, mgr.GetDepth());
        EXPECT_EQ(0u, mgr.GetInitError());
        EXPECT_NE(nullptr, mgr.GetDirectDraw());
        EXPECT_EQ(0, mgr.IsBankSwitched());
    }
    {
        CDirectDrawMgr mgr;
        ASSERT_EQ(1, mgr.Init(&window, nullptr, 1024, 768, 16, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE));
        EXPECT_EQ(0, mgr.IsWindowed());
        // The depth is the one asked for, although the shifts checked below are those of a 32-bit
        // format. In the windowed case above, a request of 0 reported 32.
        EXPECT_EQ(16, mgr.GetDepth());
        EXPECT_TRUE(window.IsFullScreen());
        // The display's format gives the 32-bit shifts.
        EXPECT_EQ(8, CDirectSurf::s_dwGreenLeftShift);
        EXPECT_EQ(16, CDirectSurf::s_dwBlueLeftShift);
        EXPECT_EQ(0, CDirectSurf::s_dwBlueRightShift);
        mgr.Term(1);
        EXPECT_FALSE(window.IsFullScreen());
    }
}

TEST(DirectDrawMgr, InitErrorsKeepTheFirst)
{
    // Each row makes a different step of Init fail. In the first the window is never opened, so
    // full screen fails despite the 1000 allowed. The second allows one full screen request, which
    // gets past the cooperative level and leaves the display mode to fail. The third hides the
    // desktop mode, from which the pixel format would come.
    struct Case {
        const char* what;
        bool open;
        int allowed;
        bool noDesktop;
        int width;
        DWORD flags;
        DWORD error;
    } cases[] = {
        { "cooperative level refused", false, 1000, false, 0, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE,
            DDMGR_ERR_COOPERATIVE },
        { "display mode refused", true, 1, false, 1024, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE,
            DDMGR_ERR_DISPLAYMODE },
        { "no pixel format", true, 1000, true, 1024, DDSCL_NORMAL, DDMGR_ERR_RGBFORMAT },
    };
    for (const Case& c : cases) {
        CStubbornWindow window;
        if (c.open) {
            ASSERT_TRUE(window.Open(Desc()));
        }
        window.m_nFullScreenAllowed = c.allowed;
        window.m_bNoDesktop = c.noDesktop;
        // A fresh manager for each row, since an error once set is kept and would hide the next
        // one.
        CDirectDrawMgr mgr;
        EXPECT_EQ(0, mgr.Init(&window, nullptr, c.width, c.width ? 768 : 0, 32, c.flags)) << c.what;
        EXPECT_EQ(c.error, mgr.GetInitError()) << c.what;
    }
    CDirectDrawMgr mgr;
    EXPECT_EQ(1004u, mgr.SetInitError(1004));
    // The call returns the error that is kept, not the one passed in: 1005 comes too late and 1004
    // stays.
    EXPECT_EQ(1004u, mgr.SetInitError(1005));
    EXPECT_EQ(1004u, mgr.GetInitError());
}

TEST(DirectDrawMgr, ModesSortAndAnswerQueries)
{
    CDirectDrawMgr mgr;
    CPtrArray& modes = mgr.GetDisplayModes();
    modes.Add(Mode(800, 600, 32));
    modes.Add(Mode(640, 480, 32));
    modes.Add(Mode(800, 600, 16));
    modes.Add(Mode(1024, 768, 32));
    mgr.SortDisplayModes();
    // Ordered by width, then height, then bit count, which puts 800 by 600 at 16 bits before the
    // same size at 32.
    const int want[4][3] = { { 640, 480, 32 }, { 800, 600, 16 }, { 800, 600, 32 }, { 1024, 768, 32 } };
    for (int i = 0; i < 4; i++) {
        DDSURFACEDESC* d = (DDSURFACEDESC*)modes[i];
        EXPECT_EQ((DWORD)want[i][0], d->dwWidth) << i;
        EXPECT_EQ((DWORD)want[i][1], d->dwHeight) << i;
        EXPECT_EQ((DWORD)want[i][2], d->ddpfPixelFormat.dwRGBBitCount) << i;
    }
    // The closest mode is the smallest of the same depth that covers the request. For 700 by 500
    // at 32 bits, entry 0 is too narrow and entry 1 has 16 bits, which leaves entry 2. A width of
    // 1100 exceeds every entry and gives -1.
    EXPECT_EQ(2, mgr.FindClosestMode(700, 500, 32));
    EXPECT_EQ(1, mgr.FindClosestMode(700, 500, 16));
    EXPECT_EQ(-1, mgr.FindClosestMode(1100, 500, 32));
    EXPECT_EQ(3, mgr.FindMode(1024, 768, 32));
    EXPECT_EQ(-1, mgr.FindMode(1024, 768, 16));
    int w, h;
    mgr.GetClosestDisplayModeSize(700, 500, 32, &w, &h);
    EXPECT_EQ(800, w);
    EXPECT_EQ(600, h);
    // Stepping stays within the depth: from 800 by 600 at 32 bits the 16-bit entry just before it
    // is passed over for 640 by 480.
    mgr.GetNextSmallerDisplayModeSize(800, 600, 32, &w, &h);
    EXPECT_EQ(640, w);
    EXPECT_EQ(480, h);
    mgr.GetNextBiggerDisplayModeSize(800, 600, 32, &w, &h);
    EXPECT_EQ(1024, w);
    mgr.GetNextBiggerDisplayModeSize(1024, 768, 32, &w, &h);
    EXPECT_EQ(-1, w);
    // 700 by 500 is not itself in the list, so the answer is -1 even though 640 by 480 is smaller.
    mgr.GetNextSmallerDisplayModeSize(700, 500, 32, &w, &h);
    EXPECT_EQ(-1, h);
}

TEST(DirectDrawMgr, EnumeratedModesComeSortedWithoutABitCount)
{
    host::CFakeWindow window;
    ASSERT_TRUE(window.Open(Desc()));
    // Given out of order, with the mode without a refresh rate last. 800 by 600 thus follows 640
    // by 480 here and takes over its 75, and sorting then moves it to entry 1.
    window.SetDisplayModes({ { 1024, 768, 60 }, { 640, 480, 75 }, { 800, 600, 0 } });
    CDirectDrawMgr mgr;
    ASSERT_EQ(1, mgr.Init(&window, nullptr, 0, 0, 0, DDSCL_NORMAL));
    CPtrArray& modes = mgr.GetDisplayModes();
    ASSERT_EQ(3, modes.GetSize());
    EXPECT_EQ(640u, ((DDSURFACEDESC*)modes[0])->dwWidth);
    EXPECT_EQ(1024u, ((DDSURFACEDESC*)modes[2])->dwWidth);
    // The mode that told no refresh keeps the one before it in the enumeration.
    EXPECT_EQ(75u, ((DDSURFACEDESC*)modes[1])->dwRefreshRate);
    // Enumerated modes carry a bit count of 0, so asking for 32 matches none of them and asking
    // for 0 finds 800 by 600.
    EXPECT_EQ(-1, mgr.FindClosestMode(700, 500, 32));
    EXPECT_EQ(1, mgr.FindClosestMode(700, 500, 0));
}

TEST(DirectDrawMgr, ConversionColours)
{
    CDirectDrawMgr mgr;
    EXPECT_EQ(nullptr, mgr.GetConversionColors());
    // One byte short of the 1000 that are accepted below; the refusal must leave the manager
    // without colours.
    std::vector<BYTE> pcx(999, 1);
    EXPECT_EQ(0, mgr.SetConversionColorsFromPcx(pcx.data(), (DWORD)pcx.size(), 0));
    EXPECT_EQ(0, mgr.HaveConversionColors());
    pcx.assign(1000, 0);
    // The palette is the last 768 bytes, from 1000 - 768 = 232 on. The values count up from 0 and
    // wrap at 256, so entry 0 is (0, 1, 2) and the blue of entry 255, byte 767, is 767 - 512 =
    // 255.
    for (int i = 232; i < 1000; i++)
        pcx[i] = (BYTE)(i - 232);
    ASSERT_EQ(1, mgr.SetConversionColorsFromPcx(pcx.data(), (DWORD)pcx.size(), 5));
    PALETTEENTRY* p = mgr.GetConversionColors();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0, p[0].peRed);
    EXPECT_EQ(1, p[0].peGreen);
    EXPECT_EQ((BYTE)(767 - 512), p[255].peBlue);
    EXPECT_EQ(5u, mgr.GetConversionFlags());
    // The file form reads the last 768 bytes.
    std::string dir = lextest::MakeTempDir("mgr");
    std::string path = dir + "/pal.pcx";
    ASSERT_TRUE(lextest::WriteFile(path, std::string((const char*)pcx.data(), pcx.size())));
    // A second manager, so that the colours checked can only have come from the file.
    CDirectDrawMgr other;
    ASSERT_EQ(1, other.SetConversionColorsFromPcx(path.c_str(), 0));
    EXPECT_EQ(1, other.GetConversionColors()[0].peGreen);
    EXPECT_EQ(0, other.SetConversionColorsFromPcx((dir + "/missing.pcx").c_str(), 0));
    // The cast picks the BYTE overload, as a bare nullptr would not say which pointer type is
    // meant.
    EXPECT_EQ(0, other.SetConversionColors((BYTE*)nullptr, 0));
}

TEST(DirectDrawMgr, RestoreHandler)
{
    // The handler is static and outlives any one manager, so the test clears it first to start
    // from a known state and again at the end to keep Restorer out of later tests.
    CDirectDrawMgr::RegisterRestoreSurfacesHandler(nullptr);
    EXPECT_EQ(0, CDirectDrawMgr::OnRestoreSurfaces());
    CDirectDrawMgr::RegisterRestoreSurfacesHandler(Restorer);
    g_nRestores = 0;
    EXPECT_EQ(7, CDirectDrawMgr::OnRestoreSurfaces());
    EXPECT_EQ(1, g_nRestores);
    CDirectDrawMgr::RegisterRestoreSurfacesHandler(nullptr);
}
