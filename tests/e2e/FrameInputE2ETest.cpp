// The application frame on a real X server: keys typed and a click made from outside the program
// (xdotool, through the X test extension) travel through SDL, the event host and the game window's
// translation to a test screen, with the right character and key codes and window coordinates.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "lib/framework/QorGameApp.h"
#include "lib/framework/QorGameMgr.h"
#include "lib/framework/QorGameStateMgr.h"
#include "std/HostClock.h"
#include "platform/host/EventHost.h"
#include "support/XServer.h"

namespace {

using lextest::RunTool;

// What the test screen heard, in order.
std::vector<std::string> g_heard;
const std::vector<std::string> kExpected = {
    "KeyDown 97 0", // 'a' on the A key (Mac virtual key 0)
    "Char 97 0",
    "KeyDown 65 0", // Shift+A types 'A'
    "Char 65 0",
    "KeyDown 8 51", // Backspace types 8 on the Mac's delete key
    "Char 8 0",
    "LDown 1 100 200", // a left click at (100, 200) of the window
};

class CTestScreen : public CQorGameState {
public:
    bool OnKeyDown(int ch, LONG key) override { return Hear("KeyDown", ch, key); }
    bool OnChar(int ch, LONG flags) override { return Hear("Char", ch, flags); }
    bool OnLButtonDown(WORD flags, int x, int y) override
    {
        return Hear("LDown", flags, x) && (g_heard.back() += " " + std::to_string(y), true);
    }

private:
    bool Hear(const char* what, long a, long b);
};

CQorGameState* MakeScreen(UINT, int, void*, UINT)
{
    return new CTestScreen;
}

CQorGameStateMgr g_screens;

// The manager hands input to the current screen, as the game's does.
class CRoutingMgr : public CQorGameMgr {
public:
    bool OnKeyDown(int ch, LONG key) override { return Cur() && Cur()->OnKeyDown(ch, key); }
    bool OnChar(int ch, LONG flags) override { return Cur() && Cur()->OnChar(ch, flags); }

private:
    CQorGameState* Cur() const { return g_screens.GetCurState(); }
};

class CRoutingWnd : public CQorGameWnd {
public:
    bool OnLButtonDown(WORD flags, int x, int y) override
    {
        return g_screens.GetCurState() && g_screens.GetCurState()->OnLButtonDown(flags, x, y);
    }
};

class CTestApp : public CQorGameApp {
public:
    CQorGameWnd* OnCreateGameWindow() override { return new CRoutingWnd; }
    CQorGameMgr* OnCreateGameManager() override { return new CRoutingMgr; }
};

CTestApp g_app;

bool CTestScreen::Hear(const char* what, long a, long b)
{
    g_heard.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
    if (g_heard.size() >= kExpected.size())
        g_app.Abort(0, 0);
    return true;
}

// Types and clicks into the window from outside, as a player would.
void Player(std::atomic<bool>* failed, std::atomic<bool>* done)
{
    std::string wnd;
    // Polled rather than waited for, so that a window that never shows lets the test end.
    for (int i = 0; i < 200 && !done->load() && wnd.empty(); i++) {
        if (RunTool({ "xdotool", "search", "--onlyvisible", "--name", "^Frame Input$" }, &wnd) != 0)
            wnd.clear();
        wnd = wnd.substr(0, wnd.find('\n'));
        if (wnd.empty())
            host::ClockSleep(100);
    }
    bool ok = !wnd.empty();
    // Without a window manager nothing gives the window the keyboard; the player does.
    ok = ok && RunTool({ "xdotool", "windowfocus", "--sync", wnd }) == 0;
    ok = ok && RunTool({ "xdotool", "key", "--clearmodifiers", "a", "shift+a", "BackSpace" }) == 0;
    ok = ok
        && RunTool({ "xdotool", "mousemove", "--sync", "--window", wnd, "100", "200", "click", "1" }) == 0;
    if (!ok) {
        fprintf(stderr, "player: %s\n", wnd.empty() ? "the window did not appear" : "xdotool failed");
        failed->store(true);
        host::MainEventHost().Quit();
    }
}

// The child process: the frame under the X server, ended by the screen once it heard everything or
// by a watchdog after 30 s.
void RunFrame()
{
    if (!g_app.Init(
            nullptr, "Frame Input", "FRAMEINPUT", nullptr, kQorAppWindowed | kQorAppCentred, 1024, 768)) {
        fprintf(stderr, "frame: the application did not start\n");
        exit(2);
    }
    g_screens.Init(MakeScreen);
    g_screens.SetState(1, 0, nullptr, 0);
    std::atomic<bool> failed(false), done(false);
    std::thread player(Player, &failed, &done);
    std::thread watchdog([&done] {
        for (int i = 0; i < 300 && !done.load(); i++)
            host::ClockSleep(100);
        if (!done.load())
            host::MainEventHost().Quit();
    });
    int ran = g_app.Run();
    done.store(true);
    player.join();
    watchdog.join();
    g_app.Term();
    g_screens.Term();
    std::string heard;
    for (const std::string& h : g_heard)
        heard += h + "; ";
    fprintf(stderr, "frame: heard %s\n", heard.c_str());
    exit(ran == 1 && !failed.load() && g_heard == kExpected ? 0 : 1);
}

// The display the test's X server runs on, for the child process the test re-executes.
const char kDisplayVar[] = "LEX_FRAME_E2E_DISPLAY";

} // namespace

TEST(FrameInputE2E, KeysAndAClickFromOutsideReachTheScreen)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this body again from the start: it uses the parent's X server rather than
    // starting one that would hold the parent's pipe to the child open.
    lextest::XServer x;
    if (!getenv(kDisplayVar)) {
        ASSERT_TRUE(x.Start(1280, 1024)) << x.Error();
        setenv(kDisplayVar, x.Display().c_str(), 1);
    }
    setenv("DISPLAY", getenv(kDisplayVar), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // The child checks for leaks when it ends; the system libraries' own are known.
    setenv("LSAN_OPTIONS", "suppressions=" LEX_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0", 0);
    EXPECT_EXIT(RunFrame(), ::testing::ExitedWithCode(0),
        "frame: heard KeyDown 97 0; Char 97 0; KeyDown 65 0; Char 65 0; KeyDown 8 51; Char 8 0; LDown 1 100 "
        "200;");
    unsetenv(kDisplayVar);
    x.Stop();
}
