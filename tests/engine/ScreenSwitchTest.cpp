// Switching between a window and the full screen: the window's side (saved content size, the screen
// covered, the window centred on the way back) on the window double, and the engine's whole switch
// on a drawing window whose place on a pretend screen is kept by the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/DynamicMgr.h"
#include "engine/FullDraw.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/Pal.h"
#include "engine/PalMgr.h"
#include "engine/PageMgr.h"
#include "engine/ViewPage.h"
#include "engine/LogicMgr.h"
#include "engine/Sprite.h"
#include "engine/VirtPage.h"
#include "engine/rez/RezMgr.h"
#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/host/fake/FakeWindow.h"
#include "platform/host/SdlWindow.h"
#include "support/TestEnv.h"

namespace {

struct Bounds {
    int x, y, w, h;
    bool operator==(const Bounds& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

std::ostream& operator<<(std::ostream& os, const Bounds& b)
{
    return os << "(" << b.x << ", " << b.y << ", " << b.w << " x " << b.h << ")";
}

Bounds ContentOf(const host::CHostWindow& window)
{
    Bounds b;
    window.GetContentBounds(&b.x, &b.y, &b.w, &b.h);
    return b;
}

} // namespace

TEST(FullDraw, WithoutAWindowNothingIsTouched)
{
    CFullDraw fd;
    EXPECT_EQ(0, fd.Init(nullptr, 1024, 768));
    EXPECT_EQ(0, fd.IsValid());
    EXPECT_EQ(0, fd.SetFullScreen());
    EXPECT_EQ(0, fd.SetWindowed());
}

TEST(FullDraw, BackFromFullScreenTheSavedSizeIsCentred)
{
    host::CFakeWindow window;
    window.SetScreenSize(1920, 1080);
    ASSERT_TRUE(window.Open(host::WindowDesc { "switch", 1024, 768, false, true, false }));
    // The content has been given a size of its own, away from the middle.
    window.SetContentBounds(30, 40, 800, 600);
    CFullDraw fd;
    ASSERT_EQ(1, fd.Init(&window, 1024, 768));
    fd.UpdateWindowPosition();
    EXPECT_EQ(600, fd.GetContentRect().bottom);

    // The display layer makes the window cover the screen, then the content is set over it.
    ASSERT_TRUE(window.SetFullScreen(true));
    EXPECT_EQ(1, fd.SetFullScreen());
    Bounds asked;
    window.GetAskedBounds(&asked.x, &asked.y, &asked.w, &asked.h);
    EXPECT_EQ((Bounds { 0, 0, 1920, 1080 }), asked);

    // Leaving full screen the window is back where it was with the picture's size; the switch gives
    // it the saved size, centred.
    ASSERT_TRUE(window.SetFullScreen(false));
    EXPECT_EQ((Bounds { 30, 40, 1024, 768 }), ContentOf(window));
    EXPECT_EQ(1, fd.SetWindowed());
    EXPECT_EQ((Bounds { 560, 240, 800, 600 }), ContentOf(window));
}

TEST(FullDraw, AWindowOpenedFullScreenGoesBackToThePictureSize)
{
    host::CFakeWindow window;
    window.SetScreenSize(1600, 1200);
    ASSERT_TRUE(window.Open(host::WindowDesc { "switch", 1024, 768, true, true, false }));
    CFullDraw fd;
    ASSERT_EQ(1, fd.Init(&window, 1024, 768));
    ASSERT_TRUE(window.SetFullScreen(false));
    EXPECT_EQ(1, fd.SetWindowed());
    EXPECT_EQ((Bounds { 288, 216, 1024, 768 }), ContentOf(window));
}

namespace {

const int kWidth = 64;
const int kHeight = 48;
const int kScreenW = 1280, kScreenH = 1024;
const DWORD kWindowed = 0x1680 | KEZFLAG_NOSOUND;

// A drawing window on SDL's offscreen driver that keeps its own place on a pretend screen of
// 1280 x 1024, the way a window system keeps a window's, and counts what it is asked.
class CPlacedWindow : public host::CSdlWindow {
public:
    bool SetFullScreen(bool on) override
    {
        m_nSwitches++;
        if (!host::CSdlWindow::SetFullScreen(on))
            return false;
        m_bFull = on;
        if (!on) {
            m_place.w = kWidth;
            m_place.h = kHeight;
        }
        return true;
    }
    void GetContentBounds(int* x, int* y, int* w, int* h) const override
    {
        Bounds b = m_bFull ? Bounds { 0, 0, kScreenW, kScreenH } : m_place;
        *x = b.x;
        *y = b.y;
        *w = b.w;
        *h = b.h;
    }
    void SetContentBounds(int x, int y, int w, int h) override
    {
        m_nBoundsChanges++;
        m_asked = Bounds { x, y, w, h };
        if (!m_bFull)
            m_place = m_asked;
    }
    void CentreOnScreen() override
    {
        m_nBoundsChanges++;
        if (!m_bFull) {
            m_place.x = (kScreenW - m_place.w) / 2;
            m_place.y = (kScreenH - m_place.h) / 2;
        }
    }
    bool GetDesktopMode(host::DisplayMode* mode) override
    {
        *mode = host::DisplayMode { kScreenW, kScreenH, 60 };
        return true;
    }
    // Keeps each presented picture, read just before the swap.
    void Swap() override
    {
        GetDrawableSize(&m_nFrameWidth, &m_nFrameHeight);
        m_frame.assign((size_t)m_nFrameWidth * m_nFrameHeight * 4, 0);
        ReadPixels(0, 0, m_nFrameWidth, m_nFrameHeight, m_frame.data());
        host::CSdlWindow::Swap();
    }
    // The presented pixel at the middle of the picture, wherever the viewport put it; red low.
    DWORD MiddlePixel() const
    {
        int x, y, w, h;
        GetViewport(&x, &y, &w, &h);
        const BYTE* p = m_frame.data() + ((size_t)(y + h / 2) * m_nFrameWidth + x + w / 2) * 4;
        return (DWORD)p[0] | (DWORD)p[1] << 8 | (DWORD)p[2] << 16;
    }

    bool m_bFull = false;
    Bounds m_place = { 100, 50, kWidth, kHeight };
    Bounds m_asked = { 0, 0, 0, 0 };
    int m_nSwitches = 0;
    int m_nBoundsChanges = 0;
    int m_nFrameWidth = 0, m_nFrameHeight = 0;
    std::vector<BYTE> m_frame;
};

class ScreenSwitchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Mesa's softpipe, as for the other engine tests: the leak checker at the end of a
        // sanitized run now and then crashes inside the LLVM library behind llvmpipe.
        setenv("GALLIUM_DRIVER", "softpipe", 0);
        ASSERT_TRUE(m_window.Open(host::WindowDesc { "switch test", kWidth, kHeight, false, true, false }));
        ASSERT_EQ(1, m_kez.Init(&m_window, kWidth, kHeight, 16, kWindowed));
        m_window.m_nSwitches = 0;
        m_window.m_nBoundsChanges = 0;
    }
    void TearDown() override
    {
        m_kez.Term();
        m_window.Close();
    }

    CDirectSurf* Screen() { return m_kez.GetPageMgr()->GetViewPage()->GetSurface(); }

    CPlacedWindow m_window;
    CKez m_kez;
};

} // namespace

TEST_F(ScreenSwitchTest, WindowedToFullScreenAndBack)
{
    // Windowed the pages take the desktop's depth.
    EXPECT_EQ(32, m_kez.GetPageMgr()->GetWorkPage()->GetDepth());
    m_kez.SetNoDraw(5);

    ASSERT_EQ(1, m_kez.ToggleScreen());
    EXPECT_TRUE(m_kez.IsFullScreen());
    EXPECT_TRUE(m_window.IsFullScreen());
    EXPECT_EQ(1, m_window.GetRefCon());
    EXPECT_EQ((Bounds { 0, 0, kScreenW, kScreenH }), m_window.m_asked) << "the content covers the screen";
    EXPECT_EQ(16, m_kez.GetPageMgr()->GetWorkPage()->GetDepth()) << "the depth given to Init";
    EXPECT_EQ(16, m_kez.GetPageMgr()->GetBackPage()->GetDepth());
    EXPECT_EQ(kWidth, m_kez.GetPageMgr()->GetViewPage()->GetWidth());
    EXPECT_EQ(5, m_kez.IsNoDraw()) << "the drawing switch is put back";
    EXPECT_TRUE(m_kez.IsValid());

    ASSERT_EQ(1, m_kez.ToggleScreen());
    EXPECT_TRUE(m_kez.IsWindowed());
    EXPECT_FALSE(m_window.IsFullScreen());
    EXPECT_EQ(0, m_window.GetRefCon());
    EXPECT_EQ(
        (Bounds { (kScreenW - kWidth) / 2, (kScreenH - kHeight) / 2, kWidth, kHeight }), ContentOf(m_window))
        << "the content size as before, centred rather than at its old place";
    EXPECT_EQ(32, m_kez.GetPageMgr()->GetWorkPage()->GetDepth());
    EXPECT_TRUE(m_kez.IsValid());

    // The new pages draw and show.
    m_kez.GetPageMgr()->GetWorkPage()->Fill(0x0000FF00);
    EXPECT_EQ(1, m_kez.FullSwap());
}

TEST_F(ScreenSwitchTest, SwitchingToTheModeInForceTouchesNothing)
{
    m_kez.SetNoDraw(3);
    CDirectSurf* screen = Screen();
    int surfaces = m_kez.GetDirectDrawMgr()->GetSurfaceCount();
    EXPECT_EQ(1, m_kez.SetWindowed());
    EXPECT_EQ(screen, Screen());
    EXPECT_EQ(surfaces, m_kez.GetDirectDrawMgr()->GetSurfaceCount());
    EXPECT_EQ(0, m_window.m_nSwitches);
    EXPECT_EQ(0, m_window.m_nBoundsChanges);
    EXPECT_EQ(3, m_kez.IsNoDraw());

    ASSERT_EQ(1, m_kez.SetFullScreen());
    screen = Screen();
    m_window.m_nSwitches = m_window.m_nBoundsChanges = 0;
    EXPECT_EQ(1, m_kez.SetFullScreen());
    EXPECT_EQ(screen, Screen());
    EXPECT_EQ(0, m_window.m_nSwitches);
    EXPECT_EQ(0, m_window.m_nBoundsChanges);
    EXPECT_EQ(3, m_kez.IsNoDraw());
}

TEST_F(ScreenSwitchTest, PalettesOnARunningEngine)
{
    // At 16 and 32 bits selecting a palette changes nothing, and none can be made to select.
    CPal pal(&m_kez, 0, 0);
    EXPECT_EQ(1, pal.Select());
    BYTE rgb[768] = {};
    EXPECT_EQ(nullptr, m_kez.GetPalMgr()->AddPalette(rgb, "GAME", 0));
    EXPECT_EQ(0, m_kez.GetPalMgr()->GetNumPalettes());
    ASSERT_EQ(1, m_kez.SetFullScreen());
    EXPECT_EQ(1, pal.Select());
    EXPECT_EQ(nullptr, m_kez.GetActivePalette());
}

namespace {

using lextest::SolidBmp;

int Still(CDynamic*)
{
    return 1;
}

} // namespace

TEST_F(ScreenSwitchTest, AScreensSpriteStillShowsAfterEachSwitch)
{
    // A screen's pictures (TITLE\IMAGES\LOGO) and the shared ones (GAME\IMAGES\DOT), from a folder
    // read as an archive.
    std::string root = lextest::MakeTempDir("switchpics");
    for (const char* dir :
        { "/TITLE", "/TITLE/IMAGES", "/TITLE/IMAGES/LOGO", "/GAME", "/GAME/IMAGES", "/GAME/IMAGES/DOT" })
        mkdir((root + dir).c_str(), 0755);
    std::vector<BYTE> logo = SolidBmp(24, 24, 200, 60, 30);
    std::vector<BYTE> dot = SolidBmp(4, 4, 10, 250, 10);
    ASSERT_TRUE(lextest::WriteFile(root + "/TITLE/IMAGES/LOGO/LOGO1.BMP", logo.data(), logo.size()));
    ASSERT_TRUE(lextest::WriteFile(root + "/GAME/IMAGES/DOT/DOT1.BMP", dot.data(), dot.size()));
    CRezMgr rez;
    ASSERT_EQ(1, rez.Open(root.c_str(), 1, 0));

    CImageMgr* images = m_kez.GetImageMgr();
    images->SetSourceColorKeyForBitDepth(255, 0, 255);
    ASSERT_EQ(1, images->AddImageSets(rez.GetDirFromPath("TITLE\\IMAGES"), "TITLE", "_"));
    ASSERT_EQ(1, images->AddImageSets(rez.GetDirFromPath("GAME\\IMAGES"), "GAME", "_"));
    // A picture made in memory cannot be made again: it only loses its surface.
    CImage* blank = images->AddImage(8, 8, "BLANK", 1, 0);
    ASSERT_NE(nullptr, blank);
    m_kez.GetLogicMgr()->AddLogic(Still, "Still", 0);
    CSprite* sprite = m_kez.GetDynamicMgr()->AddSprite(1, kWidth / 2, kHeight / 2, 1, "Still", 0);
    ASSERT_NE(nullptr, sprite);
    sprite->SetImage("TITLE_LOGO", 1);
    CImage* picture = images->GetImage("TITLE_LOGO", 1);
    ASSERT_EQ(picture, sprite->GetImage());
    const DWORD kLogo = 200 | 60 << 8 | 30 << 16;

    auto frame = [this]() {
        m_kez.UpdateObjects(1);
        m_kez.DrawFixedObjects();
        m_kez.DrawDynamicObjects();
        return m_kez.FullSwap();
    };
    ASSERT_EQ(1, frame());
    EXPECT_EQ(kLogo, m_window.MiddlePixel()) << "windowed, before any switch";

    for (int i = 0; i < 2; i++) {
        const char* mode = i == 0 ? "full screen" : "back in the window";
        ASSERT_EQ(1, m_kez.ToggleScreen()) << mode;
        ASSERT_NE(nullptr, picture->GetSurface()) << mode << ": the screen's picture was made again";
        EXPECT_EQ(24, picture->GetWidth());
        EXPECT_NE(nullptr, images->GetImage("GAME_DOT", 1)->GetSurface()) << mode;
        EXPECT_EQ(nullptr, blank->GetSurface()) << mode << ": no pointer to a deleted surface is kept";
        EXPECT_EQ(picture, sprite->GetImage()) << mode << ": the sprite keeps its picture";
        ASSERT_EQ(1, frame());
        EXPECT_EQ(kLogo, m_window.MiddlePixel()) << mode;
    }
    rez.Close();
    lextest::RemoveTree(root);
}
