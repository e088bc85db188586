// The display emulation on a real window: under a private X server the game's 1024 x 768 window
// shows a frame composed on the work page and presented on the primary surface, as a photograph
// of the screen taken from outside the process sees it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "std/HostClock.h"
#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/DirectDrawSurface.h"
#include "platform/host/SdlWindow.h"
#include "support/XServer.h"

namespace {

const int kScreenW = 1280, kScreenH = 1024;
const char* kTitle = "ddraw window test";

using lextest::RunTool;

DDSURFACEDESC Describe(int width, int height, DWORD caps)
{
    DDSURFACEDESC desc;
    memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = (DWORD)width;
    desc.dwHeight = (DWORD)height;
    desc.ddsCaps.dwCaps = caps;
    return desc;
}

void Fill(DIRECTDRAWSURFACE3* s, tagRECT rect, DWORD word)
{
    DDBLTFX fx;
    memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = word;
    s->Blt(&rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

class WindowScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SDL keeps the video driver it started with for the whole process, so the window is made
        // in a process of its own: this binary again, running only this test.
        if (!getenv("LEX_DDRAW_WINDOW_CHILD")) {
            m_bParent = true;
            return;
        }
        std::string ignored;
        if (RunTool({ "sh", "-c", "command -v Xvfb import xdotool" }, &ignored) != 0)
            GTEST_SKIP() << "Xvfb, ImageMagick's import or xdotool is not installed";
        ASSERT_TRUE(m_x.Start(kScreenW, kScreenH)) << m_x.Error();
        // The rest of the binary draws offscreen: the environment is put back afterwards.
        Save("DISPLAY", &m_sOldDisplay);
        Save("SDL_VIDEODRIVER", &m_sOldDriver);
        m_x.UseInThisProcess();
        m_bEnvChanged = true;
    }

    static void Save(const char* name, std::string* value)
    {
        const char* v = getenv(name);
        *value = v ? v : "";
    }

    static void Restore(const char* name, const std::string& value)
    {
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }

    void TearDown() override
    {
        m_window.Close();
        if (m_bEnvChanged) {
            Restore("DISPLAY", m_sOldDisplay);
            Restore("SDL_VIDEODRIVER", m_sOldDriver);
        }
        m_x.Stop();
    }

    host::CSdlWindow m_window;
    lextest::XServer m_x;
    bool m_bParent = false;
    std::string m_sOldDisplay, m_sOldDriver;
    bool m_bEnvChanged = false;
};

} // namespace

TEST_F(WindowScreenshotTest, APresentedFrameIsOnTheScreen)
{
    if (m_bParent) {
        std::string out;
        int rc = lextest::RunTestInChild(
            "WindowScreenshotTest.APresentedFrameIsOnTheScreen", "LEX_DDRAW_WINDOW_CHILD", "1", &out);
        EXPECT_EQ(0, rc) << out;
        if (out.find("[  SKIPPED ]") != std::string::npos)
            GTEST_SKIP() << out;
        return;
    }
    host::WindowDesc desc = { kTitle, 1024, 768, false, false, true };
    ASSERT_TRUE(m_window.Open(desc));
    DIRECTDRAW2 dd(&m_window);
    DDSURFACEDESC d = Describe(0, 0, DDSCAPS_PRIMARYSURFACE);
    DIRECTDRAWSURFACE3* primary = nullptr;
    ASSERT_EQ(DD_OK, dd.CreateSurface(&d, &primary, nullptr));
    ASSERT_EQ(1024, primary->GetWidth());
    ASSERT_EQ(768, primary->GetHeight());
    d = Describe(1024, 768, DDSCAPS_RESERVED1 | DDSCAPS_BACKBUFFER);
    DIRECTDRAWSURFACE3* work = nullptr;
    ASSERT_EQ(DD_OK, dd.CreateSurface(&d, &work, nullptr));

    // Four quarters, and a white mark in the top left corner that tells up from down.
    const DWORD red = 0xFF0000FF, green = 0xFF00FF00, blue = 0xFFFF0000, grey = 0xFF808080;
    Fill(work, { 0, 0, 512, 384 }, red);
    Fill(work, { 512, 0, 1024, 384 }, green);
    Fill(work, { 0, 384, 512, 768 }, blue);
    Fill(work, { 512, 384, 1024, 768 }, grey);
    Fill(work, { 0, 0, 16, 8 }, 0xFFFFFFFF);

    struct Sample {
        int x, y;
        uint8_t r, g, b;
    };
    // Presents until a photograph of the window shows every sample; what was wrong at the end.
    auto shows = [&](const std::vector<Sample>& samples, const std::function<void()>& present) {
        std::string bad = "the window was not found";
        uint32_t start = host::ClockMs();
        while (host::ClockMs() - start < lextest::kPatienceMs) {
            present();
            lextest::WindowPlace g;
            std::vector<uint8_t> rgb;
            if (m_x.FindWindow(kTitle, &g) && m_x.Photograph(&rgb)) {
                bad.clear();
                if (g.w != 1024 || g.h != 768)
                    bad = "the window is " + std::to_string(g.w) + " x " + std::to_string(g.h);
                for (const Sample& s : samples) {
                    const uint8_t* p = m_x.Pixel(rgb, g.x + s.x, g.y + s.y);
                    if (!p) {
                        bad += "a sample lies off the screen; ";
                        continue;
                    }
                    if (p[0] != s.r || p[1] != s.g || p[2] != s.b)
                        bad += "(" + std::to_string(s.x) + "," + std::to_string(s.y) + ") is "
                            + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2])
                            + "; ";
                }
                if (bad.empty())
                    break;
            }
            host::ClockSleep(200);
        }
        return bad;
    };
    std::vector<Sample> whole = {
        { 2, 2, 255, 255, 255 },
        { 15, 7, 255, 255, 255 },
        { 16, 8, 255, 0, 0 },
        { 511, 383, 255, 0, 0 },
        { 512, 0, 0, 255, 0 },
        { 1023, 383, 0, 255, 0 },
        { 0, 384, 0, 0, 255 },
        { 0, 767, 0, 0, 255 },
        { 512, 384, 128, 128, 128 },
        { 1023, 767, 128, 128, 128 },
    };
    // The windowed present: the work page onto the primary surface, shown at once.
    EXPECT_EQ("", shows(whole, [&] { primary->Blt(nullptr, work, nullptr, DDBLT_WAIT, nullptr); }));

    // Two areas changed on the work page and shown in one present, as a frame of moving sprites
    // shows them: they reach the window with their edges exact, and the rest of it stays.
    tagRECT yellowBox = { 100, 100, 160, 140 }, cyanBox = { 600, 500, 700, 560 };
    Fill(work, yellowBox, 0xFF00FFFF);
    Fill(work, cyanBox, 0xFFFFFF00);
    std::vector<Sample> parts = whole;
    for (Sample s : std::vector<Sample> { { 100, 100, 255, 255, 0 }, { 159, 139, 255, 255, 0 }, { 99, 100, 255, 0, 0 },
             { 160, 139, 255, 0, 0 }, { 130, 140, 255, 0, 0 }, { 600, 500, 0, 255, 255 }, { 699, 559, 0, 255, 255 },
             { 599, 530, 128, 128, 128 }, { 700, 530, 128, 128, 128 }, { 650, 560, 128, 128, 128 } })
        parts.push_back(s);
    EXPECT_EQ("", shows(parts, [&] {
        dd.HoldPresents();
        primary->Blt(&yellowBox, work, &yellowBox, DDBLT_WAIT, nullptr);
        primary->Blt(&cyanBox, work, &cyanBox, DDBLT_WAIT, nullptr);
        dd.ReleasePresents();
    }));
    work->Release();
    primary->Release();
}
