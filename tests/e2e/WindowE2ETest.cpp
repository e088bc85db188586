// The program as a player starts it: under a private X server, its window shows the test frame
// (photographed from outside the program), and it ends cleanly through its own event loop when the
// player presses Ctrl+Q, when the window's close box is used, or when the session asks it to stop.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <X11/Xlib.h>

#include "std/HostClock.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

const int kScreenW = 1280, kScreenH = 1024;

using lextest::RunTool;

// Waits up to ms for a child to end; its exit status, or -1 when it is still running or was killed.
int WaitExit(pid_t pid, uint32_t ms, bool* exited)
{
    uint32_t start = host::ClockMs();
    *exited = false;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            *exited = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (host::ClockMs() - start > ms)
            return -1;
        host::ClockSleep(20);
    }
}

class WindowE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sDir = lextest::MakeTempDir("lexe2e");
        ASSERT_TRUE(m_x.Start(kScreenW, kScreenH)) << m_x.Error();
        m_x.UseInThisProcess();
        // The sanitized program checks for leaks when it ends; the system libraries' own are known.
        setenv("LSAN_OPTIONS", "suppressions=" LEX_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0", 0);
    }

    void TearDown() override
    {
        lextest::StopChild(&m_game, SIGKILL);
        m_x.Stop();
        lextest::RemoveTree(m_sDir);
    }

    // Starts the game and waits for its window; its id and place on the screen.
    void StartGame()
    {
        m_game = lextest::Spawn({ LEX_GAME_EXE, "--windowed", "--data", m_sDir });
        ASSERT_GT(m_game, 0);
        uint32_t start = host::ClockMs();
        lextest::WindowPlace g;
        bool found = false;
        while (!found && host::ClockMs() - start < lextest::kPatienceMs) {
            found = m_x.FindWindow("^Lexitrope 2$", &g, &m_sWindow);
            if (!found)
                host::ClockSleep(100);
        }
        ASSERT_TRUE(found) << "no window named Lexitrope 2 appeared";
        m_nX = g.x;
        m_nY = g.y;
        EXPECT_EQ(g.w, 1024);
        EXPECT_EQ(g.h, 768);
    }

    // The test frame's pixels at sample points: the centre of each colour bar and of checker squares.
    std::string CheckFrame(const std::vector<uint8_t>& rgb)
    {
        struct {
            int x, y;
            uint8_t r, g, b;
        } samples[] = {
            { 64, 192, 255, 255, 255 },
            { 192, 192, 255, 255, 0 },
            { 320, 192, 0, 255, 255 },
            { 448, 192, 0, 255, 0 },
            { 576, 192, 255, 0, 255 },
            { 704, 192, 255, 0, 0 },
            { 832, 192, 0, 0, 255 },
            { 960, 192, 0, 0, 0 },
            { 0, 0, 255, 255, 255 },
            { 1023, 383, 0, 0, 0 },
            { 32, 416, 64, 64, 64 },
            { 96, 416, 192, 192, 192 },
            { 32, 480, 192, 192, 192 },
            { 1023, 767, 64, 64, 64 },
        };
        std::string bad;
        for (auto& s : samples) {
            const uint8_t* p = m_x.Pixel(rgb, m_nX + s.x, m_nY + s.y);
            if (!p)
                return "sample outside the screen";
            if (p[0] != s.r || p[1] != s.g || p[2] != s.b) {
                char line[128];
                snprintf(line, sizeof(line), "(%d,%d) is %d,%d,%d, want %d,%d,%d; ", s.x, s.y, p[0], p[1],
                    p[2], s.r, s.g, s.b);
                bad += line;
            }
        }
        return bad;
    }

    void ExpectTestFrameOnScreen()
    {
        // The first frames may still be on their way: look again for a while.
        std::string bad = "no photograph";
        uint32_t start = host::ClockMs();
        while (host::ClockMs() - start < lextest::kPatienceMs) {
            std::vector<uint8_t> rgb;
            if (m_x.Photograph(&rgb)) {
                bad = CheckFrame(rgb);
                if (bad.empty())
                    break;
            }
            host::ClockSleep(200);
        }
        EXPECT_EQ(bad, "");
    }

    std::string m_sDir;
    lextest::XServer m_x;
    std::string m_sWindow;
    pid_t m_game = -1;
    int m_nX = 0, m_nY = 0;
};

} // namespace

TEST_F(WindowE2E, ShowsTheTestFrameAndQuitsOnCtrlQ)
{
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    ExpectTestFrameOnScreen();

    // Ctrl+Q, typed into the window through the X server's test extension.
    EXPECT_EQ(
        RunTool({ "xdotool", "mousemove", std::to_string(m_nX + 512), std::to_string(m_nY + 384) }, nullptr),
        0);
    EXPECT_EQ(RunTool({ "xdotool", "windowfocus", "--sync", m_sWindow }, nullptr), 0);
    EXPECT_EQ(RunTool({ "xdotool", "key", "--clearmodifiers", "ctrl+q" }, nullptr), 0);
    bool exited;
    int rc = WaitExit(m_game, lextest::kPatienceMs, &exited);
    ASSERT_TRUE(exited) << "the program did not quit on Ctrl+Q";
    m_game = -1;
    EXPECT_EQ(rc, 0);
}

TEST_F(WindowE2E, EndsCleanlyWhenTheSessionAsksItToStop)
{
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    // SIGTERM becomes a quit record in the event loop, so the program shuts down as on Ctrl+Q.
    kill(m_game, SIGTERM);
    bool exited;
    int rc = WaitExit(m_game, lextest::kPatienceMs, &exited);
    ASSERT_TRUE(exited) << "the program did not end on SIGTERM";
    m_game = -1;
    EXPECT_EQ(rc, 0);
}

TEST_F(WindowE2E, QuitsWhenTheWindowIsClosed)
{
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    // What a window manager sends when the close box is clicked: WM_DELETE_WINDOW.
    Display* dpy = XOpenDisplay(m_x.Display().c_str());
    ASSERT_NE(dpy, nullptr);
    XEvent ev;
    memset(&ev, 0, sizeof(ev));
    ev.xclient.type = ClientMessage;
    ev.xclient.window = (Window)strtoul(m_sWindow.c_str(), nullptr, 10);
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    ev.xclient.data.l[1] = CurrentTime;
    EXPECT_NE(XSendEvent(dpy, ev.xclient.window, False, NoEventMask, &ev), 0);
    XFlush(dpy);
    XCloseDisplay(dpy);
    bool exited;
    int rc = WaitExit(m_game, lextest::kPatienceMs, &exited);
    ASSERT_TRUE(exited) << "the program did not quit when its window was closed";
    m_game = -1;
    EXPECT_EQ(rc, 0);
}

TEST(ProgramOptions, HelpVersionAndMistakesAnswerWithoutAWindow)
{
    struct {
        std::vector<std::string> args;
        int rc;
        const char* says;
    } cases[] = {
        { { "--help" }, 0, "--windowed" },
        { { "--version" }, 0, "lexitrope2 2.0.0" },
        { { "--data", "/nowhere", "--help" }, 0, "--data DIR" },
        { { "--fullscreen" }, 2, "unknown option '--fullscreen' (see --help)" },
        { { "--data" }, 2, "--data needs a folder (see --help)" },
        { { "--data=" }, 2, "--data needs a folder (see --help)" },
    };
    for (auto& c : cases) {
        std::vector<std::string> argv = { LEX_GAME_EXE };
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string out;
        EXPECT_EQ(RunTool(argv, &out, lextest::ErrorOutput::kWithOutput), c.rc) << c.args[0];
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args[0] << " said: " << out;
    }
}
