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

struct Sample {
    int x, y; // in the window
    uint8_t r, g, b;
};

void Fill(DIRECTDRAWSURFACE3* s, tagRECT rect, DWORD word)
{
    DDBLTFX fx;
    memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = word;
    s->Blt(&rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

// The same window with its picture always in a texture of its own, as on a driver that does not
// keep the back buffer.
class CTexturePictureWindow : public host::CSdlWindow {
public:
    bool KeepsBackBuffer() override { return false; }
};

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

    // Presents until a photograph of the window (w x h) shows every sample; what was wrong at the
    // end.
    std::string Shows(const std::vector<Sample>& samples, const std::function<void()>& present, int w = 1024,
        int h = 768)
    {
        std::string bad = "the window was not found";
        uint32_t start = host::ClockMs();
        while (host::ClockMs() - start < lextest::kPatienceMs) {
            present();
            lextest::WindowPlace g;
            std::vector<uint8_t> rgb;
            if (m_x.FindWindow(kTitle, &g) && m_x.Photograph(&rgb)) {
                bad.clear();
                if (g.w != w || g.h != h)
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
    }

    // In the parent, runs the named test of this file in a child process with its own X server and
    // checks its outcome; what the child said when it skipped.
    std::string RunInChild(const char* name)
    {
        std::string out;
        int rc = lextest::RunTestInChild(std::string("WindowScreenshotTest.") + name, "LEX_DDRAW_WINDOW_CHILD", "1", &out);
        EXPECT_EQ(0, rc) << out;
        return out.find("[  SKIPPED ]") != std::string::npos ? out : std::string();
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
        std::string skipped = RunInChild("APresentedFrameIsOnTheScreen");
        if (!skipped.empty())
            GTEST_SKIP() << skipped;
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
    EXPECT_EQ("", Shows(whole, [&] { primary->Blt(nullptr, work, nullptr, DDBLT_WAIT, nullptr); }));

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
    EXPECT_EQ("", Shows(parts, [&] {
        dd.HoldPresents();
        primary->Blt(&yellowBox, work, &yellowBox, DDBLT_WAIT, nullptr);
        primary->Blt(&cyanBox, work, &cyanBox, DDBLT_WAIT, nullptr);
        dd.ReleasePresents();
    }));
    work->Release();
    primary->Release();
}

// Where the window keeps its back buffer, the primary surface's picture is drawn straight into
// it: the loading bar's fills, a box's capture of the screen, a move within the screen and a
// repaint must give the pixels they give on a picture of its own, and a window whose size changes
// must go on showing its pages.
TEST_F(WindowScreenshotTest, TheWindowsPictureIsFilledReadMovedAndKeptAcrossASizeChange)
{
    if (m_bParent) {
        std::string skipped = RunInChild("TheWindowsPictureIsFilledReadMovedAndKeptAcrossASizeChange");
        if (!skipped.empty())
            GTEST_SKIP() << skipped;
        return;
    }
    host::WindowDesc desc = { kTitle, 1024, 768, false, false, true };
    ASSERT_TRUE(m_window.Open(desc));
    DIRECTDRAW2 dd(&m_window);
    DDSURFACEDESC d = Describe(0, 0, DDSCAPS_PRIMARYSURFACE);
    DIRECTDRAWSURFACE3* primary = nullptr;
    ASSERT_EQ(DD_OK, dd.CreateSurface(&d, &primary, nullptr));
    DIRECTDRAWSURFACE3 *work = nullptr, *page = nullptr, *fromPage = nullptr, *fromScreen = nullptr;
    d = Describe(1024, 768, DDSCAPS_RESERVED1 | DDSCAPS_BACKBUFFER);
    ASSERT_EQ(DD_OK, dd.CreateSurface(&d, &work, nullptr));
    d = Describe(1024, 768, DDSCAPS_RESERVED1 | DDSCAPS_VISIBLE);
    ASSERT_EQ(DD_OK, dd.CreateSurface(&d, &page, nullptr));
    d = Describe(1024, 768, 0);
    ASSERT_EQ(DD_OK, dd.CreateSurface(&d, &fromPage, nullptr));
    ASSERT_EQ(DD_OK, dd.CreateSurface(&d, &fromScreen, nullptr));

    // Fills straight onto the screen, as the loading bar's: one kept to a clip, and a white mark of
    // alpha 0 (a fill of it is meant opaque) in the top left corner that tells up from down.
    const DWORD navy = 0xFF400000, orange = 0xFF0080FF;
    Fill(primary, { 0, 0, 1024, 768 }, navy);
    tagRECT clip = { 0, 0, 200, 768 };
    ASSERT_TRUE(primary->SetDrawClip(&clip));
    Fill(primary, { 100, 100, 300, 120 }, orange);
    ASSERT_TRUE(primary->SetDrawClip(nullptr));
    Fill(primary, { 0, 0, 16, 8 }, 0x00FFFFFF);
    std::vector<Sample> filled = {
        { 2, 2, 255, 255, 255 },
        { 15, 7, 255, 255, 255 },
        { 16, 8, 0, 0, 64 },
        { 100, 100, 255, 128, 0 },
        { 199, 119, 255, 128, 0 },
        { 200, 110, 0, 0, 64 },
        { 99, 110, 0, 0, 64 },
        { 150, 99, 0, 0, 64 },
        { 150, 120, 0, 0, 64 },
        { 1023, 767, 0, 0, 64 },
    };
    // A whole present with nothing new drawn (a repaint) shows the picture as it stands.
    EXPECT_EQ("", Shows(filled, [&] { dd.Present(); }));

    // A box's capture of the screen onto a page, blended as it is drawn, and a read-back of the
    // screen into memory both hold what the window shows.
    Fill(page, { 0, 0, 1024, 768 }, 0xFF00FF00);
    ASSERT_EQ(DD_OK, page->Blt(nullptr, primary, nullptr, DDBLT_WAIT, nullptr));
    ASSERT_EQ(DD_OK, fromPage->Blt(nullptr, page, nullptr, DDBLT_WAIT, nullptr));
    ASSERT_EQ(DD_OK, fromScreen->Blt(nullptr, primary, nullptr, DDBLT_WAIT, nullptr));
    for (DIRECTDRAWSURFACE3* read : { fromPage, fromScreen }) {
        DDSURFACEDESC pixels;
        memset(&pixels, 0, sizeof(pixels));
        pixels.dwSize = sizeof(pixels);
        ASSERT_EQ(DD_OK, read->Lock(nullptr, &pixels, DDLOCK_WAIT, nullptr));
        for (const Sample& s : filled) {
            const BYTE* p = (const BYTE*)pixels.lpSurface + (size_t)s.y * pixels.lPitch + (size_t)s.x * 4;
            EXPECT_EQ((int)s.r, p[0]) << (read == fromPage ? "captured" : "read back") << " at " << s.x << "," << s.y;
            EXPECT_EQ((int)s.g, p[1]) << (read == fromPage ? "captured" : "read back") << " at " << s.x << "," << s.y;
            EXPECT_EQ((int)s.b, p[2]) << (read == fromPage ? "captured" : "read back") << " at " << s.x << "," << s.y;
        }
        read->Unlock(nullptr);
    }

    // A part of the screen copied elsewhere on it.
    tagRECT from = { 100, 100, 200, 120 }, to = { 600, 400, 700, 420 };
    ASSERT_EQ(DD_OK, primary->Blt(&to, primary, &from, DDBLT_WAIT, nullptr));
    std::vector<Sample> moved = filled;
    for (Sample s : std::vector<Sample> { { 600, 400, 255, 128, 0 }, { 699, 419, 255, 128, 0 }, { 700, 410, 0, 0, 64 },
             { 650, 420, 0, 0, 64 }, { 599, 410, 0, 0, 64 } })
        moved.push_back(s);
    EXPECT_EQ("", Shows(moved, [&] { dd.Present(); }));

    // The window made smaller (its picture is scaled then): the work page still reaches it whole.
    const DWORD red = 0xFF0000FF, green = 0xFF00FF00, blue = 0xFFFF0000, grey = 0xFF808080;
    Fill(work, { 0, 0, 512, 384 }, red);
    Fill(work, { 512, 0, 1024, 384 }, green);
    Fill(work, { 0, 384, 512, 768 }, blue);
    Fill(work, { 512, 384, 1024, 768 }, grey);
    int x, y, w, h;
    m_window.GetContentBounds(&x, &y, &w, &h);
    m_window.SetContentBounds(x, y, 800, 600);
    std::vector<Sample> scaled = {
        { 200, 150, 255, 0, 0 },
        { 600, 150, 0, 255, 0 },
        { 200, 450, 0, 0, 255 },
        { 600, 450, 128, 128, 128 },
    };
    EXPECT_EQ("", Shows(scaled, [&] { primary->Blt(nullptr, work, nullptr, DDBLT_WAIT, nullptr); }, 800, 600));
    for (DIRECTDRAWSURFACE3* s : { fromScreen, fromPage, page, work, primary })
        s->Release();
}

// What the window shows after a run of the drawings a frame makes (pages composed with blended
// pictures that lower their alpha, a whole and a partial present, a blit at a constant alpha, a
// darkening and a fill of the screen, a move within it) is the same, pixel for pixel, whether the
// picture lives in the window's back buffer or in a texture of its own.
TEST_F(WindowScreenshotTest, TheSameFramesLookTheSameWithTheWindowsPictureInItsBackBufferOrInATexture)
{
    if (m_bParent) {
        std::string skipped = RunInChild("TheSameFramesLookTheSameWithTheWindowsPictureInItsBackBufferOrInATexture");
        if (!skipped.empty())
            GTEST_SKIP() << skipped;
        return;
    }
    CTexturePictureWindow textureWindow;
    std::vector<uint8_t> shot[2];
    for (int pass = 0; pass < 2; pass++) {
        host::CSdlWindow& window = pass == 0 ? m_window : textureWindow;
        host::WindowDesc desc = { kTitle, 1024, 768, false, false, true };
        ASSERT_TRUE(window.Open(desc));
        {
            DIRECTDRAW2 dd(&window);
            DDSURFACEDESC d = Describe(0, 0, DDSCAPS_PRIMARYSURFACE);
            DIRECTDRAWSURFACE3 *primary = nullptr, *work = nullptr, *back = nullptr, *picture = nullptr;
            ASSERT_EQ(DD_OK, dd.CreateSurface(&d, &primary, nullptr));
            d = Describe(1024, 768, DDSCAPS_RESERVED1 | DDSCAPS_BACKBUFFER);
            ASSERT_EQ(DD_OK, dd.CreateSurface(&d, &work, nullptr));
            d = Describe(1024, 768, DDSCAPS_RESERVED1 | DDSCAPS_VISIBLE);
            ASSERT_EQ(DD_OK, dd.CreateSurface(&d, &back, nullptr));
            d = Describe(256, 192, 0);
            ASSERT_EQ(DD_OK, dd.CreateSurface(&d, &picture, nullptr));
            // A picture whose colour and alpha run across it.
            DDSURFACEDESC pixels;
            memset(&pixels, 0, sizeof(pixels));
            pixels.dwSize = sizeof(pixels);
            ASSERT_EQ(DD_OK, picture->Lock(nullptr, &pixels, DDLOCK_WAIT, nullptr));
            for (int y = 0; y < 192; y++)
                for (int x = 0; x < 256; x++) {
                    BYTE* p = (BYTE*)pixels.lpSurface + (size_t)y * pixels.lPitch + (size_t)x * 4;
                    p[0] = (BYTE)x;
                    p[1] = (BYTE)(y * 4 / 3);
                    p[2] = 128;
                    p[3] = (BYTE)((x + y) * 255 / 447);
                }
            picture->Unlock(nullptr);

            Fill(back, { 0, 0, 1024, 768 }, 0xFF403020);
            Fill(back, { 100, 100, 400, 300 }, 0x80FFFFFF);
            tagRECT all = { 0, 0, 1024, 768 }, at = { 200, 150, 456, 342 }, part = { 600, 400, 856, 592 };
            work->Blt(&all, back, &all, DDBLT_WAIT, nullptr);
            work->Blt(&at, picture, nullptr, DDBLT_WAIT, nullptr);
            primary->Blt(nullptr, work, nullptr, DDBLT_WAIT, nullptr);
            work->Blt(&part, picture, nullptr, DDBLT_WAIT, nullptr);
            primary->Blt(&part, work, &part, DDBLT_WAIT, nullptr);
            DDBLTFX fx;
            memset(&fx, 0, sizeof(fx));
            fx.dwSize = sizeof(fx);
            fx.dwAlphaDestConst = 100;
            tagRECT faded = { 150, 120, 500, 360 };
            primary->Blt(&faded, work, &faded, DDBLT_WAIT | DDBLT_ALPHADEST, &fx);
            primary->Darken({ 50, 50, 250, 150 }, 100);
            Fill(primary, { 700, 100, 900, 150 }, 0xFFFFFF00);
            tagRECT from = { 180, 140, 300, 240 }, to = { 880, 600, 1000, 700 };
            primary->Blt(&to, primary, &from, DDBLT_WAIT, nullptr);
            // A mark the photograph waits for, drawn last.
            Fill(primary, { 1000, 740, 1024, 768 }, 0xFF0000FF);
            EXPECT_EQ("", Shows({ { 1010, 750, 255, 0, 0 } }, [&] { dd.Present(); }));
            lextest::WindowPlace g;
            ASSERT_TRUE(m_x.FindWindow(kTitle, &g));
            ASSERT_TRUE(m_x.PhotographArea(g.x, g.y, 1024, 768, &shot[pass]));
            for (DIRECTDRAWSURFACE3* s : { picture, back, work, primary })
                s->Release();
        }
        window.Close();
    }
    ASSERT_EQ(shot[0].size(), shot[1].size());
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < shot[0].size(); i += 3)
        if (memcmp(&shot[0][i], &shot[1][i], 3) != 0 && differ++ == 0)
            first = i / 3;
    EXPECT_EQ(0u, differ) << "pixels differ, the first at (" << first % 1024 << "," << first / 1024 << ")";
}
