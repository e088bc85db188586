// The program as a player starts it: under a private X server it shows the loading screen, the logo
// and the title (photographed from outside the program), writes its start-up steps to its log, and
// ends cleanly through the game's ordered shut-down when the player presses Ctrl+Q, when the
// window's close box is used, or when the session asks it to stop; the stores it writes then hold
// the run's count, and a start without its resources says why and fails.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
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
    void StartGame(const std::string& data = LEX_DATA_DIR)
    {
        std::string config = std::string(getenv("XDG_CONFIG_HOME"));
        mkdir(config.c_str(), 0700);
        config += "/lexitrope2";
        mkdir(config.c_str(), 0700);
        std::vector<uint8_t> prefs;
        if (!lextest::ReadFile(config + "/preferences", &prefs))
            lextest::WriteFile(config + "/preferences", std::string("Internal:EnableLogging=1\n"));
        m_game = lextest::Spawn({ LEX_GAME_EXE, "--windowed", "--data", data });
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

    // The game window's picture, 1024 x 768 RGB, from a photograph of the screen.
    bool Shot(std::vector<uint8_t>* out) { return m_x.PhotographArea(m_nX, m_nY, 1024, 768, out); }
    // How many of the sampled pixels of two pictures differ clearly.
    static int Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        return lextest::PictureDifferences(a, b);
    }
    static bool IsMostlyBlack(const std::vector<uint8_t>& a)
    {
        size_t dark = 0, n = 0;
        for (size_t i = 0; i + 2 < a.size(); i += 3 * 97, n++)
            if (a[i] + a[i + 1] + a[i + 2] < 30)
                dark++;
        return dark > n * 9 / 10;
    }
    static std::string UserFile(const char* name)
    {
        return std::string(getenv("XDG_DATA_HOME")) + "/LEXITROPE2/" + name;
    }
    static std::string ReadText(const std::string& path)
    {
        std::vector<uint8_t> bytes;
        lextest::ReadFile(path, &bytes);
        return std::string(bytes.begin(), bytes.end());
    }
    static std::string Log() { return ReadText(UserFile("LEXITROPE2.log")); }
    static std::string Preferences()
    {
        return ReadText(std::string(getenv("XDG_CONFIG_HOME")) + "/lexitrope2/preferences");
    }
    // Waits until the log holds the line, after the last of after when given.
    bool WaitForLog(const std::string& line, const std::string& after = std::string())
    {
        uint32_t start = host::ClockMs();
        while (host::ClockMs() - start < lextest::kPatienceMs) {
            std::string log = Log();
            size_t from = after.empty() ? 0 : log.rfind(after);
            if (from != std::string::npos && log.find(line, from) != std::string::npos)
                return true;
            host::ClockSleep(50);
        }
        return false;
    }
    void Type(const char* keys)
    {
        EXPECT_EQ(
            RunTool({ "xdotool", "mousemove", std::to_string(m_nX + 900), std::to_string(m_nY + 500) }, nullptr), 0);
        EXPECT_EQ(RunTool({ "xdotool", "windowfocus", "--sync", m_sWindow }, nullptr), 0);
        EXPECT_EQ(RunTool({ "xdotool", "key", "--clearmodifiers", keys }, nullptr), 0);
    }
    int WaitQuit(const char* what)
    {
        bool exited;
        int rc = WaitExit(m_game, lextest::kPatienceMs, &exited);
        EXPECT_TRUE(exited) << "the program did not end: " << what;
        if (exited)
            m_game = -1;
        return rc;
    }

    // The processes the game started to show its alert box: the program afresh with --alert-box.
    std::vector<pid_t> AlertProcesses() const
    {
        std::vector<pid_t> found;
        std::string list;
        if (RunTool({ "ps", "-o", "pid=,ppid=,args=", "-e" }, &list) != 0)
            return found;
        size_t at = 0;
        while (at < list.size()) {
            size_t end = list.find('\n', at);
            std::string line = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? list.size() : end + 1;
            int pid = 0, ppid = 0;
            if (sscanf(line.c_str(), "%d %d", &pid, &ppid) == 2 && ppid == m_game
                && line.find("--alert-box") != std::string::npos)
                found.push_back(pid);
        }
        return found;
    }
    // Whether SDL's message box is on the screen: a top window named as the game, without the
    // class the game's own window has.
    bool AlertUp() const
    {
        std::string tree;
        return RunTool({ "xwininfo", "-display", m_x.Display(), "-root", "-tree" }, &tree) == 0
            && tree.find("\"Lexitrope 2\": ()") != std::string::npos;
    }

    std::string m_sDir;
    lextest::XServer m_x;
    std::string m_sWindow;
    pid_t m_game = -1;
    int m_nX = 0, m_nY = 0;
};

} // namespace

TEST_F(WindowE2E, LoadingLogoAndTitleThenCtrlQEndsInOrder)
{
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    // The loading screen is up until start-up has set the first screen: photograph it as soon as
    // the window shows something, for as long as the log says start-up is still loading.
    std::vector<uint8_t> loading, logo, title, shot;
    uint32_t start = host::ClockMs();
    while (host::ClockMs() - start < lextest::kPatienceMs && Log().find("Setting starting state") == std::string::npos)
        if (Shot(&shot) && !IsMostlyBlack(shot))
            loading = shot;
    ASSERT_TRUE(WaitForLog("CGameMgr::Init() - Exit"));
    // The logo has come to rest; the game says so.
    ASSERT_TRUE(WaitForLog("\nStill frame", "CGameMgr::Init() - Exit"));
    ASSERT_TRUE(Shot(&logo));
    Type("space"); // skips the logo
    ASSERT_TRUE(WaitForLog("\nStill frame", "Screen TITLE opens"));
    ASSERT_TRUE(Shot(&title));
    m_x.KeepPhotograph(m_sDir + "/title.png");
    EXPECT_FALSE(IsMostlyBlack(logo));
    EXPECT_FALSE(IsMostlyBlack(title));
    EXPECT_GT(Differences(logo, title), 100) << "the logo and the title look alike";
    if (!loading.empty()) {
        EXPECT_GT(Differences(loading, logo), 100) << "the loading screen and the logo look alike";
        EXPECT_GT(Differences(loading, title), 100) << "the loading screen and the title look alike";
    }

    Type("ctrl+q");
    EXPECT_EQ(WaitQuit("Ctrl+Q"), 0);

    // The log holds the start-up and shut-down steps in their order.
    std::string log = Log();
    size_t at = 0;
    for (const char* step : { "Application started.", "CGameMgr::Init() - Enter", "Opened MAIN rez file",
             "loaded info\\game.qnf", "Number of dictionary words", "Loaded ", "Options loaded (run 1)",
             "Profiles loaded", "Engine started", "Logics registered", "Setting loading state",
             "Global assets loaded", "Setting starting state (1)", "CGameMgr::Init() - Exit",
             "CGameMgr::Term() - Enter", "Options saved", "Profiles saved", "Phrases saved", "Word lists saved",
             "Engine stopped", "Terminating the log system - END" }) {
        size_t next = log.find(step, at);
        EXPECT_NE(next, std::string::npos) << "missing or out of order: " << step;
        if (next != std::string::npos)
            at = next;
    }
    EXPECT_NE(Preferences().find("Misc:NumRuns=1"), std::string::npos);
    EXPECT_NE(ReadText(UserFile("Lexitrope2.dat")), "") << "the phrase database was not copied to the user folder";

    // A second start counts itself.
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitForLog("Options loaded (run 2)"));
    kill(m_game, SIGTERM);
    EXPECT_EQ(WaitQuit("SIGTERM"), 0);
    EXPECT_NE(Preferences().find("Misc:NumRuns=2"), std::string::npos);
}

TEST_F(WindowE2E, WithoutItsResourcesTheGameSaysSoAndFails)
{
    // Without a screen for the alert, its text goes to the error output, where the test reads it.
    std::string out;
    int rc = RunTool({ "env", "-u", "DISPLAY", "SDL_VIDEODRIVER=offscreen", LEX_GAME_EXE, "--windowed", "--data",
                         m_sDir },
        &out, lextest::ErrorOutput::kWithOutput);
    EXPECT_EQ(rc, 1);
    EXPECT_NE(out.find("MAIN.REZ"), std::string::npos) << out;
    EXPECT_EQ(Preferences().find("NumRuns"), std::string::npos) << "preferences were written";
}

// A phrase database named with --phrases that is not there, or holds no phrase: the box names the
// file and what is wrong with it, and the start fails.
TEST_F(WindowE2E, APhrasesFileThatCannotBeReadIsNamedInTheBox)
{
    const std::string empty = m_sDir + "/empty phrases.dat";
    ASSERT_TRUE(lextest::WriteFile(empty, ""));
    struct {
        std::string file;
        const char* wrong;
    } cases[] = { { m_sDir + "/no such/phrases.dat", "is missing" }, { empty, "holds no phrase" } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string out;
        int rc = RunTool({ "env", "-u", "DISPLAY", "SDL_VIDEODRIVER=offscreen", LEX_GAME_EXE, "--windowed", "--data",
                             LEX_DATA_DIR, "--phrases", c.file },
            &out, lextest::ErrorOutput::kWithOutput);
        EXPECT_EQ(rc, 1);
        size_t box = out.find("alert: the ");
        ASSERT_NE(box, std::string::npos) << "no box: " << out;
        std::string said = out.substr(box);
        EXPECT_NE(said.find(c.file + " " + c.wrong), std::string::npos) << said;
    }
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

// With no display named and no video driver chosen, the game would run where nobody sees it: it
// says so in one line and stops. (The test's process has its own environment.)
TEST(ProgramOptions, WithoutADisplayTheGameSaysSoAndStops)
{
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER" })
        unsetenv(name);
    std::string out;
    EXPECT_EQ(RunTool({ LEX_GAME_EXE, "--windowed" }, &out, lextest::ErrorOutput::kWithOutput), 1);
    EXPECT_NE(out.find("lexitrope2: no display"), std::string::npos) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "not one line: " << out;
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

// A start-up failure's box on a screen of the game's own size, 1024 x 768: the long message (a
// phrase database that is not there) is broken into lines, so the whole box stands on the screen
// (the failure comes before the game's window, so the box is the one window of that name).
TEST_F(WindowE2E, TheStartupErrorBoxWrapsToTheScreen)
{
    lextest::XServer small;
    ASSERT_TRUE(small.Start(1024, 768)) << small.Error();
    small.UseInThisProcess();
    m_game = lextest::Spawn({ LEX_GAME_EXE, "--windowed", "--data", LEX_DATA_DIR, "--phrases", "/nonexistent/x.dat" });
    ASSERT_GT(m_game, 0);
    lextest::WindowPlace box;
    bool found = false;
    for (uint32_t start = host::ClockMs(); !found && host::ClockMs() - start < lextest::kPatienceMs;) {
        found = small.FindWindow("^Lexitrope 2$", &box) && box.w > 0;
        if (!found)
            host::ClockSleep(100);
    }
    ASSERT_TRUE(found) << "the box never showed";
    host::ClockSleep(500); // drawn
    if (const char* photos = getenv("LEX_TOUR_PHOTOS"))
        small.KeepPhotograph(std::string(photos) + "/startup-error-box.png");
    // Nothing else is on the screen: its left and right edges stay black unless the box runs past them.
    std::vector<uint8_t> screen;
    ASSERT_TRUE(small.Photograph(&screen));
    int edges = 0;
    for (int y = 0; y < 768; y++)
        for (int x : { 0, 1023 }) {
            const uint8_t* p = &screen[3 * ((size_t)y * 1024 + x)];
            edges += p[0] + p[1] + p[2] > 30;
        }
    EXPECT_EQ(edges, 0) << "the box runs past the screen's edges (" << box.x << ", " << box.w << " wide)";
    EXPECT_GT(box.h, 100) << "the message stands on one line";
    lextest::StopChild(&m_game, SIGTERM);
    small.Stop();
    m_x.UseInThisProcess();
}

// The session ends the program while the box that says the resources are missing is up, by each
// of the signals a session sends: the box goes and the program ends, as the box's OK would.
TEST_F(WindowE2E, TheSessionEndsItWhileABoxIsUp)
{
    for (int sig : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(strsignal(sig));
        m_game = lextest::Spawn({ LEX_GAME_EXE, "--windowed", "--data", m_sDir });
        ASSERT_GT(m_game, 0);
        bool shown = false;
        for (uint32_t start = host::ClockMs(); !shown && host::ClockMs() - start < lextest::kPatienceMs;) {
            shown = AlertUp();
            if (!shown)
                host::ClockSleep(100);
        }
        ASSERT_TRUE(shown) << "the box never showed";
        // The box is a process of its own, the program started afresh to show it.
        std::vector<pid_t> boxes = AlertProcesses();
        EXPECT_EQ(boxes.size(), 1u) << "the box is not shown by the program's --alert-box process";
        kill(m_game, sig);
        EXPECT_EQ(WaitQuit("the box up"), 1) << "not the failed start's status";
        EXPECT_FALSE(AlertUp()) << "the box stayed up";
        for (pid_t box : boxes) {
            // Gone once reaped; a zombie still answers kill(0), so its state is read.
            bool gone = false;
            for (uint32_t start = host::ClockMs(); !gone && host::ClockMs() - start < lextest::kPatienceMs;) {
                std::string stat = lextest::ReadText("/proc/" + std::to_string(box) + "/stat");
                gone = stat.empty() || stat.find(") Z ") != std::string::npos;
                if (!gone)
                    host::ClockSleep(100);
            }
            EXPECT_TRUE(gone) << "the box's process " << box << " outlived the program";
        }
    }
}
