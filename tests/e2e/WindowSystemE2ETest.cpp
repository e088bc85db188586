// The game's window among the others on a screen, under a private X server: with a window manager
// (openbox, no compositor) a window laid over the game's and taken away again leaves nothing of
// itself in the game's picture, though the manager gave the other window the focus meanwhile;
// without a window manager full screen (at the start, F11, Alt+Enter) covers the screen with the
// picture, scaled with its proportions, and a click on the Exit the player sees ends the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "game/kit/CommandIds.h"
#include "std/HostClock.h"
#include "support/GameUnderX.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

using lextest::GameUnderX;
using lextest::WindowPlace;

// Pure green, which nothing of the game's pictures is: the covering window's colour.
bool IsCoverGreen(const uint8_t* p) { return p[0] < 16 && p[1] > 240 && p[2] < 16; }

// Pixels of the picture (kWidth x kHeight RGB) in the covering window's colour.
int CoverPixels(const std::vector<uint8_t>& shot)
{
    int n = 0;
    for (size_t i = 0; i + 2 < shot.size(); i += 3)
        n += IsCoverGreen(&shot[i]);
    return n;
}

class WindowManagerE2E : public lextest::GameWindowTest {
protected:
    WindowManagerE2E() : GameWindowTest("uncover") {}
    void SetUp() override
    {
        GameWindowTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(m_x.StartWindowManager()) << m_x.Error();
    }
    // Waits until the game's picture holds at least (more) or at most (!more) count pixels of the
    // cover's colour; the last photograph in *shot. False once the patience has run out.
    bool WaitForCover(bool more, int count, std::vector<uint8_t>* shot)
    {
        uint32_t start = host::ClockMs();
        do {
            if (m_game.Shot(shot)) {
                int n = CoverPixels(*shot);
                if (more ? n >= count : n <= count)
                    return true;
            }
            host::ClockSleep(100);
        } while (host::ClockMs() - start < lextest::kPatienceMs);
        return false;
    }
};

} // namespace

TEST_F(WindowManagerE2E, AWindowLaidOverTheGameAndTakenAwayLeavesNoTrace)
{
    ASSERT_TRUE(m_game.StartToTitle(LEX_GAME_EXE, LEX_DATA_DIR, { "Misc:DisableWorldRecords=1", "Content:NeverDownload=1" }));
    ASSERT_TRUE(m_game.WaitForScreen("TITLE"));
    std::vector<uint8_t> title = m_game.Photo("uncover-title");
    ASSERT_EQ(CoverPixels(title), 0) << "the title itself has the cover's colour";

    // Another program's window over the middle of the game's, which the window manager gives the
    // focus (the game goes into the background, as under any other window).
    Display* dpy = XOpenDisplay(m_x.Display().c_str());
    ASSERT_NE(dpy, nullptr);
    const int kCoverW = 500, kCoverH = 400;
    int x = m_game.X() + 250, y = m_game.Y() + 180;
    Window cover = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), x, y, kCoverW, kCoverH, 0, 0, 0x00FF00);
    XSizeHints hints = {};
    hints.flags = USPosition | USSize;
    hints.x = x, hints.y = y, hints.width = kCoverW, hints.height = kCoverH;
    XSetWMNormalHints(dpy, cover, &hints);
    XStoreName(dpy, cover, "cover");
    XMapRaised(dpy, cover);
    XSync(dpy, False);
    std::vector<uint8_t> shot;
    bool covered = WaitForCover(true, kCoverW * kCoverH / 2, &shot);
    if (covered) {
        XSetInputFocus(dpy, cover, RevertToParent, CurrentTime);
        XSync(dpy, False);
    }
    m_x.KeepPhotograph(m_game.PhotoPath("uncover-covered"));
    EXPECT_TRUE(covered) << "the covering window never showed over the game";

    XDestroyWindow(dpy, cover);
    XSync(dpy, False);
    XCloseDisplay(dpy);
    // The part the cover lay over shows the title again, not the cover's pixels.
    bool gone = WaitForCover(false, 0, &shot);
    m_x.KeepPhotograph(m_game.PhotoPath("uncover-after"));
    EXPECT_TRUE(gone) << CoverPixels(shot) << " pixels of the cover still show in the game's window";
}

namespace {

class FullScreenWithoutManagerE2E : public lextest::GameWindowTest {
protected:
    FullScreenWithoutManagerE2E() : GameWindowTest("cover") {}
    // Waits until the game's window has the size wanted, and the place when x is not negative (no
    // window manager runs, so they are the game's own doing); false after the patience, with the
    // last place in *at.
    bool WaitForPlace(int x, int y, int w, int h, WindowPlace* at)
    {
        uint32_t start = host::ClockMs();
        do {
            if (m_x.FindWindow("^Lexitrope 2$", at, nullptr, m_game.Pid()) && (x < 0 || (at->x == x && at->y == y))
                && at->w == w && at->h == h)
                return true;
            host::ClockSleep(100);
        } while (host::ClockMs() - start < lextest::kPatienceMs);
        return false;
    }
    // The screen is covered by the title scaled to its width (1280 x 960) between black bars of
    // 32 rows: the wood at the right edge and the bottom shows, the bars are black.
    void CheckCovered(const std::string& name)
    {
        WindowPlace at;
        EXPECT_TRUE(WaitForPlace(0, 0, m_x.Width(), m_x.Height(), &at))
            << name << ": the window stays at " << at.x << "," << at.y << " " << at.w << "x" << at.h;
        m_game.WaitStill();
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(m_x.Photograph(&rgb));
        m_x.KeepPhotograph(m_game.PhotoPath(name));
        auto black = [&](int x, int y) {
            const uint8_t* p = m_x.Pixel(rgb, x, y);
            return p && p[0] < 8 && p[1] < 8 && p[2] < 8;
        };
        for (int x : { 10, 640, 1270 }) {
            EXPECT_TRUE(black(x, 10)) << name << ": the top bar at x " << x;
            EXPECT_TRUE(black(x, 1015)) << name << ": the bottom bar at x " << x;
            EXPECT_FALSE(black(x, 400)) << name << ": the picture at x " << x << " is black";
            EXPECT_FALSE(black(x, 960)) << name << ": the picture's foot at x " << x << " is black";
        }
    }
};

} // namespace

TEST_F(FullScreenWithoutManagerE2E, FullScreenCoversTheScreenAndClicksLandOnThePicture)
{
    m_game.SetWindowed(false);
    ASSERT_TRUE(m_game.StartToTitle(LEX_GAME_EXE, LEX_DATA_DIR, { "Misc:DisableWorldRecords=1", "Content:NeverDownload=1" }));
    ASSERT_TRUE(m_game.WaitForScreen("TITLE"));
    CheckCovered("fullscreen-at-start");

    // F11 gives the window back at the picture's size; Alt+Enter covers the screen again.
    m_game.Key("F11");
    WindowPlace at;
    EXPECT_TRUE(WaitForPlace(-1, -1, GameUnderX::kWidth, GameUnderX::kHeight, &at))
        << "windowed again the window is " << at.w << "x" << at.h;
    m_game.Key("F11");
    CheckCovered("fullscreen-f11");
    m_game.Key("alt+Return");
    EXPECT_TRUE(WaitForPlace(-1, -1, GameUnderX::kWidth, GameUnderX::kHeight, &at))
        << "windowed again the window is " << at.w << "x" << at.h;
    m_game.Key("alt+Return");
    CheckCovered("fullscreen-alt-enter");

    // Exit where the player sees it: its place in the picture, scaled by 1.25 below the top bar.
    GameUnderX::Control exitButton;
    for (const GameUnderX::Control& c : m_game.Controls())
        if (c.id == CMD_QUIT)
            exitButton = c;
    ASSERT_EQ(exitButton.id, CMD_QUIT) << "no Exit on the title";
    int sx = exitButton.X() * 5 / 4, sy = 32 + exitButton.Y() * 5 / 4;
    m_game.Click(sx - m_game.X(), sy - m_game.Y());
    EXPECT_EQ(m_game.WaitExit(lextest::kPatienceMs), 0) << "a click on the Exit the player sees did not end the game";
}
