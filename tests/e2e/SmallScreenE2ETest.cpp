// The game on desktops smaller than its picture, under a private X server with a window manager: on
// 1366 x 768 the window and its title bar do not fit at 1024 x 768, so the window comes up smaller
// with the picture's proportions, wholly on the screen; on 1024 x 600 a window is refused and the
// player's Yes puts the game in full screen, the picture scaled and centred with black bars. Either
// way clicks at the scaled places of the title's controls open the screens those controls open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "std/HostClock.h"
#include "support/GameUnderX.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

using lextest::GameUnderX;
using lextest::RunTool;

const int kChangePlayer = 44075;
const int kProfileOk = 44071;
const int kOptions = 40014;

// Where the picture shows on the screen: its top left and its scaled size.
struct PictureOnScreen {
    int x = 0, y = 0, w = 0, h = 0;
    int X(int px) const { return x + px * w / GameUnderX::kWidth; }
    int Y(int py) const { return y + py * h / GameUnderX::kHeight; }
};

class SmallScreenE2E : public ::testing::Test {
protected:
    SmallScreenE2E() : m_game(&m_x, "small") {}
    void TearDown() override
    {
        m_game.Stop();
        m_x.Stop();
    }

    void StartX(int w, int h)
    {
        std::string ignored;
        if (RunTool({ "sh", "-c", "command -v Xvfb import xdotool xwininfo openbox" }, &ignored) != 0)
            GTEST_SKIP() << "Xvfb, ImageMagick's import, xdotool, xwininfo or openbox is not installed";
        ASSERT_TRUE(m_x.Start(w, h)) << m_x.Error();
        m_x.UseInThisProcess();
        // A window manager frames the window (its title bar takes room) and grants full screen.
        ASSERT_TRUE(m_x.StartWindowManager()) << m_x.Error();
    }

    bool Xdotool(std::vector<std::string> args, std::string* out = nullptr)
    {
        args.insert(args.begin(), { "env", "DISPLAY=" + m_x.Display(), "xdotool" });
        return RunTool(args, out, lextest::ErrorOutput::kDiscard) == 0;
    }

    // The content of the X window id on the screen, as xwininfo measures it (xdotool's place of a
    // framed window leaves the frame out of account).
    bool Measure(const std::string& id, lextest::WindowPlace* place)
    {
        std::string out;
        if (RunTool({ "xwininfo", "-display", m_x.Display(), "-id", id }, &out) != 0)
            return false;
        auto field = [&out](const char* what) {
            size_t p = out.find(what);
            return p == std::string::npos ? -1 : atoi(out.c_str() + p + strlen(what));
        };
        place->x = field("Absolute upper-left X:");
        place->y = field("Absolute upper-left Y:");
        place->w = field("Width:");
        place->h = field("Height:");
        return place->w > 0 && place->h > 0;
    }

    // The game window's content once its size has stood still for a moment (a window being fitted
    // or switched to full screen changes for a while).
    lextest::WindowPlace Settled()
    {
        lextest::WindowPlace last, now;
        uint32_t start = host::ClockMs();
        while (host::ClockMs() - start < lextest::kPatienceMs) {
            if (Measure(m_game.Window(), &now) && now.x == last.x && now.y == last.y && now.w == last.w
                && now.h == last.h)
                return now;
            last = now;
            host::ClockSleep(500);
        }
        ADD_FAILURE() << "the window's place never stood still";
        return now;
    }

    // Clicks a point of the screen: the game's own Click counts from the place it first found.
    void ClickScreen(int x, int y) { m_game.Click(x - m_game.X(), y - m_game.Y()); }

    // Clicks the control with the id, at its place scaled onto the screen, until the front screen is
    // not from any more (a click during a screen's opening is dropped: one the game took and came to
    // rest after is made again).
    bool ClickControlUntilLeaving(const PictureOnScreen& pic, int id, const std::string& from)
    {
        for (int i = 0; i < 8; i++) {
            const GameUnderX::Control* found = nullptr;
            std::vector<GameUnderX::Control> controls = m_game.Controls();
            for (const GameUnderX::Control& c : controls)
                if (c.id == id)
                    found = &c;
            if (!found) {
                ADD_FAILURE() << "no control " << id << " on " << m_game.TopScreen();
                return false;
            }
            ClickScreen(pic.X(found->X()), pic.Y(found->Y()));
            m_game.WaitStill();
            if (m_game.TopScreen() != from)
                return true;
        }
        ADD_FAILURE() << "clicks on control " << id << " never left " << from;
        return false;
    }

    // From the logo to the title.
    bool PastTheLogo()
    {
        if (!m_game.WaitForLog("CGameMgr::Init() - Exit"))
            return false;
        m_game.WaitStill("CGameMgr::Init() - Exit");
        for (int i = 0; i < 20 && m_game.TopScreen() != "TITLE"; i++)
            m_game.Key("space");
        return m_game.WaitForScreen("TITLE");
    }

    // The title's controls clicked where the scale puts them: the profile list opens and closes by
    // its OK, and the Options button in the bottom row opens the options.
    void ClickTheTitlesControls(const PictureOnScreen& pic, const std::string& photo)
    {
        // The title says where its controls are a moment after it opens.
        ASSERT_TRUE(m_game.WaitForLog("Controls on TITLE"));
        ASSERT_TRUE(ClickControlUntilLeaving(pic, kChangePlayer, "TITLE"));
        EXPECT_EQ(m_game.TopScreen(), "USERLIST");
        ASSERT_TRUE(m_game.WaitForLog("Controls on USERLIST"));
        m_game.WaitStill();
        m_x.KeepPhotograph(m_game.PhotoPath(photo + "-profiles"));
        // The title's controls are the front set again once it traces them anew.
        int titleTraces = m_game.LogCount("Controls on TITLE");
        ASSERT_TRUE(ClickControlUntilLeaving(pic, kProfileOk, "USERLIST"));
        EXPECT_TRUE(m_game.WaitForScreen("TITLE"));
        ASSERT_TRUE(m_game.WaitForLog("Controls on TITLE", titleTraces + 1));
        ASSERT_TRUE(ClickControlUntilLeaving(pic, kOptions, "TITLE"));
        EXPECT_EQ(m_game.TopScreen(), "OPTIONS");
        m_game.WaitStill();
        m_x.KeepPhotograph(m_game.PhotoPath(photo + "-options"));
    }

    lextest::XServer m_x;
    GameUnderX m_game;
};

TEST_F(SmallScreenE2E, AWindowTooBigForTheDesktopIsMadeSmallerAndItsControlsStillAnswer)
{
    StartX(1366, 768);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(m_game.Start(LEX_GAME_EXE, LEX_DATA_DIR, { "Misc:DisableWorldRecords=1", "Content:NeverDownload=1" }));
    ASSERT_TRUE(PastTheLogo());
    lextest::WindowPlace w = Settled();
    // The whole window, its title bar above it included, is on the screen, and it keeps the
    // picture's proportions.
    EXPECT_LT(w.h, 768);
    EXPECT_GT(w.y, 0) << "no room left for the title bar";
    EXPECT_LE(w.y + w.h, 768);
    EXPECT_GE(w.x, 0);
    EXPECT_LE(w.x + w.w, 1366);
    EXPECT_NEAR(w.w * 3, w.h * 4, 4) << w.w << " x " << w.h;
    ClickTheTitlesControls(PictureOnScreen { w.x, w.y, w.w, w.h }, "small-window");
}

TEST_F(SmallScreenE2E, FullScreenOnADesktopTooSmallForAWindowScalesThePictureAndTheClicks)
{
    StartX(1024, 600);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(m_game.Start(LEX_GAME_EXE, LEX_DATA_DIR, { "Misc:DisableWorldRecords=1", "Content:NeverDownload=1" }));
    // Asked for a window on a desktop below 768 pixels, the game offers full screen: the box is the
    // other window of that name on this private screen (xdotool does not find it), and Return
    // answers Yes.
    std::string box;
    uint32_t start = host::ClockMs();
    while (box.empty() && host::ClockMs() - start < lextest::kPatienceMs) {
        std::string out;
        if (RunTool({ "xwininfo", "-display", m_x.Display(), "-root", "-tree" }, &out) == 0)
            for (size_t at = out.find("\"Lexitrope 2\""); at != std::string::npos;
                 at = out.find("\"Lexitrope 2\"", at + 1)) {
                size_t from = out.rfind("0x", at);
                unsigned long id = from == std::string::npos ? 0 : strtoul(out.c_str() + from, nullptr, 16);
                if (id && id != strtoul(m_game.Window().c_str(), nullptr, 10))
                    box = std::to_string(id);
            }
        if (box.empty())
            host::ClockSleep(200);
    }
    ASSERT_FALSE(box.empty()) << "the game never asked about full screen";
    host::ClockSleep(500);
    m_x.KeepPhotograph(m_game.PhotoPath("small-question"));
    for (int i = 0; i < 10 && m_game.LogCount("CGameMgr::Init() - Exit") == 0; i++) {
        Xdotool({ "windowfocus", "--sync", box, "key", "--clearmodifiers", "Return" });
        m_game.WaitForLog("CGameMgr::Init() - Exit", 1, 2000);
    }
    ASSERT_TRUE(PastTheLogo());
    lextest::WindowPlace w = Settled();
    EXPECT_EQ(w.x, 0);
    EXPECT_EQ(w.y, 0);
    EXPECT_EQ(w.w, 1024);
    EXPECT_EQ(w.h, 600);
    // 800 x 600 in the middle, black bars of 112 each side.
    PictureOnScreen pic { 112, 0, 800, 600 };
    std::vector<uint8_t> shot;
    ASSERT_TRUE(m_x.Photograph(&shot));
    for (int y : { 10, 300, 590 })
        for (int x : { 5, 100, 924, 1018 }) {
            const uint8_t* p = m_x.Pixel(shot, x, y);
            EXPECT_TRUE(p[0] < 16 && p[1] < 16 && p[2] < 16) << "the bar at " << x << ", " << y << " is not black";
        }
    int lit = 0;
    for (int y = 20; y < 600; y += 40)
        for (int x = 130; x < 900; x += 40) {
            const uint8_t* p = m_x.Pixel(shot, x, y);
            lit += p[0] + p[1] + p[2] > 96;
        }
    EXPECT_GT(lit, 200) << "the picture does not fill the middle";
    ClickTheTitlesControls(pic, "small-full");
}

} // namespace
