// The start-up options dialog on a real X server: Shift held as the game starts opens it, and the
// session's signal (a logout, `systemctl stop`) ends the program from it at once, with status 0 and
// the stored preferences as they were.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "std/HostClock.h"
#include "support/GameUnderX.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

// Whether the X server's keyboard holds a Shift key down.
bool ShiftDown(const std::string& display)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    char keys[32] = { 0 };
    XQueryKeymap(d, keys);
    bool down = false;
    for (KeySym sym : { XK_Shift_L, XK_Shift_R }) {
        KeyCode k = XKeysymToKeycode(d, sym);
        down = down || (k != 0 && (keys[k / 8] & (1 << (k % 8))) != 0);
    }
    XCloseDisplay(d);
    return down;
}

} // namespace

TEST(StartupOptionsE2E, TheSessionsSignalEndsTheProgramFromTheDialogAtOnce)
{
    lextest::XServer x;
    ASSERT_TRUE(x.Start(1280, 1024)) << x.Error();
    x.UseInThisProcess();
    lextest::GameUnderX game(&x, "startup");
    for (const char* sub : { "/data", "/config", "/config/lexitrope2" })
        mkdir((game.Dir() + sub).c_str(), 0700);
    const std::string prefs = "Internal:EnableLogging=1\nDisplay:FullScreen=0\nDisplay:FullScreen32Bit=0\n"
                              "Misc:DisableWorldRecords=1\nContent:NeverDownload=1\n";
    ASSERT_TRUE(lextest::WriteFile(game.ConfigFile("preferences"), prefs));

    // Shift is held (by a client that keeps the key down until it ends) as the game starts.
    // A client refused its connection (a busy server, now and then) ends at once: it is started again.
    std::vector<std::string> hold = { "env", "DISPLAY=" + x.Display(), "xdotool", "keydown", "shift", "sleep", "600" };
    pid_t shift = lextest::Spawn(hold);
    ASSERT_GT(shift, 0);
    for (uint32_t start = host::ClockMs(); !ShiftDown(x.Display()) && host::ClockMs() - start < lextest::kPatienceMs;) {
        if (waitpid(shift, nullptr, WNOHANG) == shift) {
            shift = lextest::Spawn(hold);
            ASSERT_GT(shift, 0);
        }
        host::ClockSleep(50);
    }
    ASSERT_TRUE(ShiftDown(x.Display()));
    int out = open((game.Dir() + "/output.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    pid_t pid = lextest::Spawn({ "env", "HOME=" + game.Dir(), "XDG_DATA_HOME=" + game.Dir() + "/data",
                                   "XDG_CONFIG_HOME=" + game.Dir() + "/config", "SDL_AUDIODRIVER=dummy",
                                   "DISPLAY=" + x.Display(), "SDL_VIDEODRIVER=x11",
                                   "LSAN_OPTIONS=suppressions=" LEX_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0",
                                   LEX_GAME_EXE, "--windowed", "--data", LEX_DATA_DIR },
        out, lextest::ErrorOutput::kWithOutput);
    if (out >= 0)
        close(out);
    ASSERT_GT(pid, 0);
    lextest::WindowPlace place;
    bool shown = false;
    for (uint32_t start = host::ClockMs(); !shown && host::ClockMs() - start < lextest::kPatienceMs;) {
        shown = x.FindWindow("^Lexitrope 2 start-up options$", &place, nullptr, pid);
        if (!shown)
            host::ClockSleep(100);
    }
    lextest::StopChild(&shift);
    ASSERT_TRUE(shown) << "the start-up options never showed\n" << game.Output();

    uint32_t asked = host::ClockMs();
    kill(pid, SIGTERM);
    int status = -1;
    pid_t ended = 0;
    while (ended == 0 && host::ClockMs() - asked < lextest::kPatienceMs) {
        ended = waitpid(pid, &status, WNOHANG);
        if (ended == 0)
            host::ClockSleep(20);
    }
    uint32_t took = host::ClockMs() - asked;
    if (ended == 0)
        lextest::StopChild(&pid, SIGKILL);
    ASSERT_EQ(ended, pid) << "the program did not end after SIGTERM\n" << game.Output();
    printf("the program ended %u ms after SIGTERM with the start-up options open\n", took);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << game.Output();
    EXPECT_LT(took, 30000u);
    // The dialog was cancelled, not confirmed: what was stored stays, and the game's window never
    // opened behind it.
    EXPECT_EQ(lextest::ReadText(game.ConfigFile("preferences")), prefs);
    EXPECT_FALSE(x.FindWindow("^Lexitrope 2$", &place));
    EXPECT_EQ(game.SanitizerReports(), "");
}
