// Switching the real window between a window and the full screen: under a private X server with a
// window manager, the engine shows a screen's sprite in its 1024 x 768 window, goes full screen
// (the window covers the 1280 x 1024 screen, the picture scaled with black bars) and comes back
// (the window's size again, centred), and photographs of the screen taken from outside the process
// show the sprite after each switch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/DynamicMgr.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/LogicMgr.h"
#include "engine/PageMgr.h"
#include "engine/Sprite.h"
#include "engine/VirtPage.h"
#include "engine/rez/RezMgr.h"
#include "std/HostClock.h"
#include "platform/dsound/MacDirectSound.h"
#include "platform/host/Mixer.h"
#include "platform/host/SdlWindow.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

const int kScreenW = 1280, kScreenH = 1024;
const int kWidth = 1024, kHeight = 768;
const char* kTitle = "screen switch test";
const uint8_t kLogo[3] = { 200, 60, 30 };
const uint8_t kGrey[3] = { 64, 64, 64 };
const uint8_t kBlack[3] = { 0, 0, 0 };

using lextest::RunTool;

std::vector<uint8_t> SolidBmp(int w, int h, const uint8_t rgb[3])
{
    return lextest::SolidBmp(w, h, rgb[0], rgb[1], rgb[2]);
}

int Still(CDynamic*)
{
    return 1;
}

struct Geometry {
    int x, y, w, h;
};

struct Sample {
    int x, y; // on the screen
    const uint8_t* rgb;
    const char* what;
};

class ScreenSwitchWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SDL keeps the video driver it started with for the whole process, so the window is made
        // in a process of its own: this binary again, running only this test.
        if (!getenv("LEX_SCREEN_SWITCH_CHILD")) {
            m_bParent = true;
            return;
        }
        std::string ignored;
        if (RunTool({ "sh", "-c", "command -v Xvfb import xdotool xprop xwininfo openbox" }, &ignored) != 0)
            GTEST_SKIP()
                << "Xvfb, ImageMagick's import, xdotool, xprop, xwininfo or openbox is not installed";
        m_sDir = lextest::MakeTempDir("lexswitch");
        ASSERT_TRUE(m_x.Start(kScreenW, kScreenH)) << m_x.Error();
        m_x.UseInThisProcess();
        // Full screen is the window manager's to grant: without one the X window keeps its size.
        ASSERT_TRUE(m_x.StartWindowManager()) << m_x.Error();
    }

    void TearDown() override
    {
        m_window.Close();
        m_x.Stop();
        if (!m_sDir.empty())
            lextest::RemoveTree(m_sDir);
    }

    bool FindWindow(Geometry* g)
    {
        std::string out;
        if (RunTool({ "xdotool", "search", "--onlyvisible", "--name", kTitle }, &out) != 0 || out.empty())
            return false;
        std::string id = out.substr(0, out.find('\n'));
        // xwininfo, not xdotool: under a window manager's frame xdotool counts the frame's offset
        // twice.
        if (RunTool({ "xwininfo", "-id", id }, &out) != 0)
            return false;
        auto field = [&out](const char* name) {
            size_t p = out.find(name);
            return p == std::string::npos ? -1 : atoi(out.c_str() + p + strlen(name));
        };
        *g = Geometry { field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"),
            field("Height:") };
        return true;
    }

    void Frame(CKez& kez)
    {
        kez.UpdateObjects(1);
        kez.DrawFixedObjects();
        kez.DrawDynamicObjects();
        kez.FullSwap();
    }

    // Draws frames until the window has the geometry `fits` accepts and the photograph shows the
    // samples `where` gives for it; "" then, else what was wrong last. The picture is kept as name.
    std::string ShowAndCheck(CKez& kez, const std::function<std::string(const Geometry&)>& fits,
        const std::function<std::vector<Sample>(const Geometry&)>& where, const char* name)
    {
        std::string bad = "the window was not found";
        uint32_t start = host::ClockMs();
        while (host::ClockMs() - start < lextest::kPatienceMs) {
            Frame(kez);
            Geometry g;
            std::vector<uint8_t> rgb;
            if (FindWindow(&g) && m_x.Photograph(&rgb)) {
                bad = fits(g);
                if (bad.empty())
                    for (const Sample& s : where(g)) {
                        const uint8_t* p = m_x.Pixel(rgb, s.x, s.y);
                        if (!p) {
                            bad += std::string(s.what) + " lies off the screen; ";
                            continue;
                        }
                        if (memcmp(p, s.rgb, 3) != 0)
                            bad += std::string(s.what) + ": " + std::to_string(p[0]) + ","
                                + std::to_string(p[1]) + "," + std::to_string(p[2]) + "; ";
                    }
                if (bad.empty())
                    break;
                bad += "(window at " + std::to_string(g.x) + ", " + std::to_string(g.y) + ")";
            }
            host::ClockSleep(100);
        }
        // The photograph, kept for a look by eye.
        m_x.KeepPhotograph(std::string(LEX_BINARY_DIR) + "/" + name);
        return bad;
    }

    host::CSdlWindow m_window;
    std::string m_sDir;
    lextest::XServer m_x;
    bool m_bParent = false;
};

} // namespace

TEST_F(ScreenSwitchWindowTest, ASpriteShowsInTheWindowInFullScreenAndBack)
{
    if (m_bParent) {
        // Mesa's softpipe: the leak checker ending the child now and then crashes on the thread-local
        // blocks of the LLVM library behind llvmpipe.
        setenv("GALLIUM_DRIVER", "softpipe", 0);
        std::string out;
        int rc = lextest::RunTestInChild("ScreenSwitchWindowTest.ASpriteShowsInTheWindowInFullScreenAndBack",
            "LEX_SCREEN_SWITCH_CHILD", "1", &out);
        EXPECT_EQ(0, rc) << out;
        if (out.find("[  SKIPPED ]") != std::string::npos)
            GTEST_SKIP() << out;
        return;
    }
    // A screen's picture, TITLE\IMAGES\LOGO, in a folder read as an archive.
    for (const char* dir : { "/TITLE", "/TITLE/IMAGES", "/TITLE/IMAGES/LOGO" })
        mkdir((m_sDir + dir).c_str(), 0755);
    std::vector<uint8_t> logo = SolidBmp(200, 160, kLogo);
    ASSERT_TRUE(lextest::WriteFile(m_sDir + "/TITLE/IMAGES/LOGO/LOGO1.BMP", logo.data(), logo.size()));
    CRezMgr rez;
    ASSERT_EQ(1, rez.Open(m_sDir.c_str(), 1, 0));

    host::Mixer mixer;
    MACDIRECTSOUND::SetOutputMixer(&mixer);
    host::WindowDesc desc = { kTitle, kWidth, kHeight, false, false, true };
    ASSERT_TRUE(m_window.Open(desc));
    CKez kez;
    ASSERT_EQ(1, kez.Init(&m_window, kWidth, kHeight, 16, 0x1680 | KEZFLAG_NOSOUND));
    kez.GetPageMgr()->GetBackPage()->Fill(0xFF404040);
    CImageMgr* images = kez.GetImageMgr();
    images->SetSourceColorKeyForBitDepth(255, 0, 255);
    ASSERT_EQ(1, images->AddImageSets(rez.GetDirFromPath("TITLE\\IMAGES"), "TITLE", "_"));
    kez.GetLogicMgr()->AddLogic(Still, "Still", 0);
    CSprite* sprite = kez.GetDynamicMgr()->AddSprite(1, kWidth / 2, kHeight / 2, 1, "Still", 0);
    ASSERT_NE(nullptr, sprite);
    sprite->SetImage("TITLE_LOGO", 1);

    // Windowed: the logo in the middle of the window on the grey background.
    auto windowed = [](const Geometry& g) {
        return g.w == kWidth && g.h == kHeight
            ? std::string()
            : "window of " + std::to_string(g.w) + " x " + std::to_string(g.h) + "; ";
    };
    auto inWindow = [](const Geometry& g) {
        return std::vector<Sample> { { g.x + kWidth / 2, g.y + kHeight / 2, kLogo, "the logo" },
            { g.x + kWidth / 2 - 90, g.y + kHeight / 2 + 70, kLogo, "the logo's corner" },
            { g.x + 20, g.y + 20, kGrey, "the background" } };
    };
    EXPECT_EQ("", ShowAndCheck(kez, windowed, inWindow, "screen-switch-window.png"));

    // Full screen: the window covers the screen; the picture is 1280 x 960 between black bars.
    ASSERT_EQ(1, kez.ToggleScreen());
    ASSERT_TRUE(kez.IsFullScreen());
    // The pages are new after a switch: the background is painted again, as a screen does.
    kez.GetPageMgr()->GetBackPage()->Fill(0xFF404040);
    auto covering = [](const Geometry& g) {
        return g.x == 0 && g.y == 0 && g.w == kScreenW && g.h == kScreenH
            ? std::string()
            : "full-screen window at " + std::to_string(g.x) + ", " + std::to_string(g.y) + " of "
                + std::to_string(g.w) + " x " + std::to_string(g.h) + "; ";
    };
    auto onScreen = [](const Geometry&) {
        return std::vector<Sample> { { kScreenW / 2, kScreenH / 2, kLogo, "the logo" },
            { kScreenW / 2 - 110, kScreenH / 2 + 90, kLogo, "the logo's corner, scaled" },
            { 25, 57, kGrey, "the background" }, { kScreenW / 2, 10, kBlack, "the bar above" },
            { kScreenW / 2, kScreenH - 10, kBlack, "the bar below" } };
    };
    EXPECT_EQ("", ShowAndCheck(kez, covering, onScreen, "screen-switch-full.png"));

    // Back in the window: its own size again, in the middle of the screen (give or take the
    // window manager's frame).
    ASSERT_EQ(1, kez.ToggleScreen());
    ASSERT_TRUE(kez.IsWindowed());
    kez.GetPageMgr()->GetBackPage()->Fill(0xFF404040);
    auto centred = [](const Geometry& g) {
        int cx = (kScreenW - kWidth) / 2, cy = (kScreenH - kHeight) / 2;
        if (g.w != kWidth || g.h != kHeight)
            return "window of " + std::to_string(g.w) + " x " + std::to_string(g.h) + "; ";
        if (abs(g.x - cx) > 40 || abs(g.y - cy) > 40)
            return "window at " + std::to_string(g.x) + ", " + std::to_string(g.y) + ", not centred; ";
        return std::string();
    };
    EXPECT_EQ("", ShowAndCheck(kez, centred, inWindow, "screen-switch-back.png"));

    kez.Term();
    rez.Close();
    MACDIRECTSOUND::SetOutputMixer(nullptr);
}
