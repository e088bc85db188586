// The program as a player starts it: under a private X server, its window shows the test frame
// (photographed from outside the program), and it ends cleanly through its own event loop when the
// player presses Ctrl+Q, when the window's close box is used, or when the session asks it to stop.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <X11/Xlib.h>

#include "lib/std/HostClock.h"
#include "support/TestEnv.h"

extern char** environ;

namespace {

const int kScreenW = 1280, kScreenH = 1024;

// Starts a program; with outFd its standard output (and with alsoStderr its error output) goes there.
pid_t Spawn(const std::vector<std::string>& args, int outFd, bool alsoStderr = false)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (outFd >= 0) {
        posix_spawn_file_actions_adddup2(&fa, outFd, 1);
        if (alsoStderr)
            posix_spawn_file_actions_adddup2(&fa, outFd, 2);
    }
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << args[0] << ": " << strerror(rc);
        return -1;
    }
    return pid;
}

// Runs a tool to its end; its standard output (and with alsoStderr its error output) in *out. Returns
// its exit status, -1 when it failed to run.
int RunTool(const std::vector<std::string>& args, std::string* out, bool alsoStderr = false)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t pid = Spawn(args, fds[1], alsoStderr);
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    if (out)
        out->clear();
    while ((n = read(fds[0], buf, sizeof(buf))) > 0)
        if (out)
            out->append(buf, (size_t)n);
    close(fds[0]);
    if (pid < 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
        // A private X server; it writes the display number it chose to the pipe once it is ready.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        m_xvfb = Spawn(
            { "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24", "-nolisten", "tcp" },
            -1);
        close(fds[1]);
        ASSERT_GT(m_xvfb, 0);
        std::string number;
        pollfd pfd = { fds[0], POLLIN, 0 };
        while (number.find('\n') == std::string::npos && poll(&pfd, 1, 20000) > 0) {
            char c[32];
            ssize_t n = read(fds[0], c, sizeof(c));
            if (n <= 0)
                break;
            number.append(c, (size_t)n);
        }
        close(fds[0]);
        ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not report its display";
        m_sDisplay = ":" + number.substr(0, number.find('\n'));
        setenv("DISPLAY", m_sDisplay.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // The sanitized program checks for leaks when it ends; the system libraries' own are known.
        setenv("LSAN_OPTIONS", "suppressions=" LEX_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0", 0);
    }

    void TearDown() override
    {
        if (m_game > 0) {
            kill(m_game, SIGKILL);
            waitpid(m_game, nullptr, 0);
        }
        if (m_xvfb > 0) {
            kill(m_xvfb, SIGTERM);
            waitpid(m_xvfb, nullptr, 0);
        }
        lextest::RemoveTree(m_sDir);
    }

    // Starts the game and waits for its window; its id and place on the screen.
    void StartGame()
    {
        m_game = Spawn({ LEX_GAME_EXE, "--windowed", "--data", m_sDir }, -1);
        ASSERT_GT(m_game, 0);
        uint32_t start = host::ClockMs();
        std::string out;
        while (host::ClockMs() - start < 30000) {
            if (RunTool({ "xdotool", "search", "--onlyvisible", "--name", "^Lexitrope 2$" }, &out) == 0
                && !out.empty())
                break;
            host::ClockSleep(100);
        }
        ASSERT_FALSE(out.empty()) << "no window named Lexitrope 2 appeared";
        m_sWindow = out.substr(0, out.find('\n'));
        ASSERT_EQ(RunTool({ "xdotool", "getwindowgeometry", "--shell", m_sWindow }, &out), 0);
        auto field = [&out](const char* name) {
            size_t p = out.find(std::string(name) + "=");
            return p == std::string::npos ? -1 : atoi(out.c_str() + p + strlen(name) + 1);
        };
        m_nX = field("X");
        m_nY = field("Y");
        EXPECT_EQ(field("WIDTH"), 1024);
        EXPECT_EQ(field("HEIGHT"), 768);
    }

    // A photograph of the whole screen from outside the program, as RGB bytes.
    bool Photograph(std::vector<uint8_t>* rgb)
    {
        std::string path = m_sDir + "/screen.rgb";
        if (RunTool({ "import", "-display", m_sDisplay, "-window", "root", "-depth", "8", "rgb:" + path },
                nullptr)
            != 0)
            return false;
        return lextest::ReadFile(path, rgb) && rgb->size() == (size_t)kScreenW * kScreenH * 3;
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
            int sx = m_nX + s.x, sy = m_nY + s.y;
            if (sx < 0 || sy < 0 || sx >= kScreenW || sy >= kScreenH)
                return "sample outside the screen";
            const uint8_t* p = &rgb[((size_t)sy * kScreenW + sx) * 3];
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
        while (host::ClockMs() - start < 20000) {
            std::vector<uint8_t> rgb;
            if (Photograph(&rgb)) {
                bad = CheckFrame(rgb);
                if (bad.empty())
                    break;
            }
            host::ClockSleep(200);
        }
        EXPECT_EQ(bad, "");
    }

    std::string m_sDir;
    std::string m_sDisplay;
    std::string m_sWindow;
    pid_t m_xvfb = -1;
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
    int rc = WaitExit(m_game, 20000, &exited);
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
    int rc = WaitExit(m_game, 20000, &exited);
    ASSERT_TRUE(exited) << "the program did not end on SIGTERM";
    m_game = -1;
    EXPECT_EQ(rc, 0);
}

TEST_F(WindowE2E, QuitsWhenTheWindowIsClosed)
{
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    // What a window manager sends when the close box is clicked: WM_DELETE_WINDOW.
    Display* dpy = XOpenDisplay(m_sDisplay.c_str());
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
    int rc = WaitExit(m_game, 20000, &exited);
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
        EXPECT_EQ(RunTool(argv, &out, true), c.rc) << c.args[0];
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args[0] << " said: " << out;
    }
}
