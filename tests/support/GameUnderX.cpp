// One run of the real game on a private X server, driven from outside and photographed.
#include "support/GameUnderX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>

#include <X11/Xlib.h>

#include "std/HostClock.h"
#include "support/TestEnv.h"

namespace lextest {

GameUnderX::GameUnderX(const XServer* x, const std::string& name)
    : m_pX(x)
    , m_sName(name)
{
    m_sDir = MakeTempDir(("lexgame-" + name).c_str());
}

GameUnderX::~GameUnderX()
{
    Stop();
    // The game's data is complete: a picture drawn as a plain stand-in is a missing or misnamed one.
    std::string log = Log(), missing;
    for (size_t at = log.find("Stand-in picture"); at != std::string::npos; at = log.find("Stand-in picture", at + 1))
        missing += log.substr(at, log.find('\n', at) - at) + "\n";
    EXPECT_TRUE(missing.empty()) << m_sName << " drew stand-ins:\n" << missing;
    std::string reports = SanitizerReports();
    EXPECT_TRUE(reports.empty()) << m_sName << " has sanitizer reports:\n" << reports;
    // A failed test's log and output stay beside the build, for a look at what the game did.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test && ::testing::Test::HasFailure()) {
        std::string folder = std::string(LEX_BINARY_DIR) + "/failed-window-tests";
        std::string file = std::string(test->test_suite_name()) + "." + test->name() + "-" + m_sName;
        // A parameterised test's name holds slashes.
        std::replace(file.begin(), file.end(), '/', '_');
        mkdir(folder.c_str(), 0700);
        std::string kept = folder + "/" + file;
        WriteFile(kept + ".log", log);
        WriteFile(kept + ".out", Output());
        printf("%s: the game's log and output are kept in %s.log and .out\n", m_sName.c_str(), kept.c_str());
    }
    RemoveTree(m_sDir);
}

std::string GameUnderX::UserFile(const std::string& name) const { return m_sDir + "/data/LEXITROPE2/" + name; }

std::string GameUnderX::ConfigFile(const std::string& name) const { return m_sDir + "/config/lexitrope2/" + name; }

std::string GameUnderX::Log() const { return ReadText(UserFile("LEXITROPE2.log")); }

std::string GameUnderX::Output() const { return ReadText(m_sDir + "/output.txt"); }

std::string GameUnderX::SanitizerReports() const
{
    std::string out = Output(), reports;
    for (const char* mark : { "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
             "WARNING: AddressSanitizer", "ERROR: ThreadSanitizer", "WARNING: ThreadSanitizer" })
        for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
            size_t from = out.rfind('\n', at);
            from = from == std::string::npos ? 0 : from + 1;
            // Enough of the report to see where it was; the whole output stays in the run's folder.
            reports += out.substr(from, 3000) + "\n----\n";
        }
    return reports;
}

std::vector<GameUnderX::Control> GameUnderX::Controls(bool top) const
{
    std::vector<Control> controls;
    std::string log = Log();
    size_t at = log.rfind("Controls on ");
    if (at == std::string::npos)
        return controls;
    std::string line = log.substr(at, log.find('\n', at) - at);
    size_t colon = line.find(':');
    int group = -1;
    for (size_t p = colon + 1; p < line.size();) {
        while (p < line.size() && line[p] == ' ')
            p++;
        size_t end = line.find(' ', p);
        std::string word = line.substr(p, end == std::string::npos ? std::string::npos : end - p);
        p = end == std::string::npos ? line.size() : end;
        Control c;
        if (word.size() > 2 && word[0] == '[') {
            group++;
            continue;
        }
        if (sscanf(word.c_str(), "%d@%d,%d,%d,%d", &c.id, &c.left, &c.top, &c.right, &c.bottom) != 5)
            continue;
        c.disabled = word.find("off") != std::string::npos;
        c.group = group;
        controls.push_back(c);
    }
    if (top && !controls.empty()) {
        int last = controls.back().group;
        std::vector<Control> front;
        for (const Control& c : controls)
            if (c.group == last)
                front.push_back(c);
        controls.swap(front);
    }
    return controls;
}

std::vector<std::string> GameUnderX::OpenScreens() const
{
    std::vector<std::string> open;
    std::string log = Log();
    // Only this run's lines: a later run of the same game writes on in the same log.
    size_t from = log.rfind("CGameMgr::Init() - Enter");
    for (size_t at = log.find("Screen ", from == std::string::npos ? 0 : from); at != std::string::npos;
         at = log.find("Screen ", at + 1)) {
        if (at > 0 && log[at - 1] != '\n')
            continue;
        size_t end = log.find('\n', at);
        std::string line = log.substr(at + 7, (end == std::string::npos ? log.size() : end) - at - 7);
        size_t space = line.rfind(' ');
        if (space == std::string::npos)
            continue;
        std::string name = line.substr(0, space), what = line.substr(space + 1);
        // A screen whose set-up runs its base's twice says it opens twice; it is one screen.
        if (what == "opens" && (open.empty() || open.back() != name))
            open.push_back(name);
        else if (what == "closes")
            for (size_t i = open.size(); i-- > 0;)
                if (open[i] == name) {
                    open.erase(open.begin() + (long)i);
                    break;
                }
    }
    return open;
}

std::string GameUnderX::TopScreen() const
{
    std::vector<std::string> open = OpenScreens();
    return open.empty() ? "" : open.back();
}

bool GameUnderX::WaitForScreen(const std::string& name, uint32_t ms) const
{
    uint32_t start = host::ClockMs();
    do {
        if (TopScreen() == name)
            return true;
        host::ClockSleep(100);
    } while (host::ClockMs() - start < ms);
    return false;
}

bool GameUnderX::ClickControl(int id, int tries)
{
    for (int i = 0; i < tries; i++) {
        const Control* found = nullptr;
        std::vector<Control> controls = Controls();
        for (const Control& c : controls)
            if (c.id == id)
                found = &c;
        if (!found)
            return false;
        int commands = LogCount("\nCommand "), changes = LogCount("\nScreen ");
        Click(found->X(), found->Y());
        bool still = WaitStill();
        if (LogCount("\nCommand ") > commands || LogCount("\nScreen ") > changes || !Running())
            return true;
        if (!still)
            return false;
    }
    return false;
}

int GameUnderX::LogCount(const std::string& line) const
{
    std::string log = Log();
    int n = 0;
    for (size_t p = log.find(line); p != std::string::npos; p = log.find(line, p + line.size()))
        n++;
    return n;
}

bool GameUnderX::WaitForLog(const std::string& line, int count, uint32_t ms) const
{
    uint32_t start = host::ClockMs();
    do {
        if (LogCount(line) >= count)
            return true;
        host::ClockSleep(100);
    } while (host::ClockMs() - start < ms);
    return false;
}

bool GameUnderX::Start(const std::string& exe, const std::string& dataDir, const std::vector<std::string>& prefs,
    const std::vector<std::string>& args)
{
    for (const char* sub : { "/data", "/config", "/config/lexitrope2" })
        mkdir((m_sDir + sub).c_str(), 0700);
    // A later run keeps what the game stored (its profiles above all, whose saved games are named
    // after them); the given lines replace the stored lines of their keys.
    std::vector<std::string> lines = { "Internal:EnableLogging=1" };
    lines.insert(lines.end(), prefs.begin(), prefs.end());
    std::string stored = ReadText(ConfigFile("preferences")), text;
    for (size_t at = 0; at < stored.size();) {
        size_t end = stored.find('\n', at);
        std::string line = stored.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? stored.size() : end + 1;
        bool replaced = false;
        for (const std::string& given : lines)
            replaced = replaced || line.compare(0, given.find('=') + 1, given, 0, given.find('=') + 1) == 0;
        if (!line.empty() && !replaced)
            text += line + "\n";
    }
    for (const std::string& line : lines)
        text += line + "\n";
    WriteFile(ConfigFile("preferences"), text);

    // env puts this run's folders in place and then becomes the game, so the pid is the game's.
    std::vector<std::string> argv = { "env", "HOME=" + m_sDir, "XDG_DATA_HOME=" + m_sDir + "/data",
        "XDG_CONFIG_HOME=" + m_sDir + "/config", "SDL_AUDIODRIVER=dummy",
        "DISPLAY=" + (m_sGameDisplay.empty() ? m_pX->Display() : m_sGameDisplay),
        "SDL_VIDEODRIVER=x11", "LSAN_OPTIONS=suppressions=" LEX_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0",
        exe, "--data", dataDir };
    if (m_bWindowed)
        argv.insert(argv.end() - 2, "--windowed");
    argv.insert(argv.end(), args.begin(), args.end());
    // The program's output goes to a file of this run's, where its sanitizer reports are looked for.
    int out = open((m_sDir + "/output.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    m_nInputs = 0;
    m_pid = Spawn(argv, out, ErrorOutput::kWithOutput);
    if (out >= 0)
        close(out);
    if (m_pid <= 0) {
        ADD_FAILURE() << m_sName << ": the game did not start";
        return false;
    }
    uint32_t start = host::ClockMs();
    WindowPlace g;
    while (host::ClockMs() - start < kPatienceMs) {
        if (m_pX->FindWindow("^Lexitrope 2$", &g, &m_sWindow, m_pid)) {
            m_nX = g.x;
            m_nY = g.y;
            return true;
        }
        if (!Running()) {
            ADD_FAILURE() << m_sName << ": the game ended before its window showed";
            return false;
        }
        host::ClockSleep(100);
    }
    ADD_FAILURE() << m_sName << ": no window named Lexitrope 2 appeared";
    return false;
}

bool GameUnderX::StartToTitle(const std::string& exe, const std::string& dataDir,
    const std::vector<std::string>& prefs, const std::vector<std::string>& args)
{
    // A second run of the same game writes on in the same log.
    int runs = LogCount("CGameMgr::Init() - Exit");
    if (!Start(exe, dataDir, prefs, args))
        return false;
    if (!WaitForLog("CGameMgr::Init() - Exit", runs + 1)) {
        ADD_FAILURE() << m_sName << ": start-up did not finish";
        return false;
    }
    // A key the logo takes once it stands.
    if (!WaitStill("CGameMgr::Init() - Exit")) {
        ADD_FAILURE() << m_sName << ": the first screen never stood still";
        return false;
    }
    Key("space"); // past the logo
    return true;
}

void GameUnderX::Stop(int sig) { StopChild(&m_pid, sig); }

bool GameUnderX::Running()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) != m_pid)
        return true;
    m_pid = -1;
    m_nExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
}

int GameUnderX::WaitExit(uint32_t ms)
{
    uint32_t start = host::ClockMs();
    while (Running()) {
        if (host::ClockMs() - start >= ms)
            return -1;
        host::ClockSleep(100);
    }
    return m_nExit;
}

bool GameUnderX::MoveTo(int x, int y)
{
    if (!Xdotool({ "windowmove", "--sync", m_sWindow, std::to_string(x), std::to_string(y) }))
        return false;
    WindowPlace g;
    if (!m_pX->FindWindow("^Lexitrope 2$", &g, nullptr, m_pid))
        return false;
    m_nX = g.x;
    m_nY = g.y;
    return m_nX == x && m_nY == y;
}

bool GameUnderX::CloseBox()
{
    Display* dpy = XOpenDisplay(m_pX->Display().c_str());
    if (!dpy)
        return false;
    XEvent ev;
    memset(&ev, 0, sizeof(ev));
    ev.xclient.type = ClientMessage;
    ev.xclient.window = (::Window)strtoul(m_sWindow.c_str(), nullptr, 10);
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    ev.xclient.data.l[1] = CurrentTime;
    bool sent = XSendEvent(dpy, ev.xclient.window, False, NoEventMask, &ev) != 0;
    XFlush(dpy);
    XCloseDisplay(dpy);
    return sent;
}

bool GameUnderX::SizeTo(int w, int h)
{
    const std::string line = "Window size " + std::to_string(w) + " x " + std::to_string(h) + "\n";
    int before = LogCount(line);
    if (!Xdotool({ "windowsize", "--sync", m_sWindow, std::to_string(w), std::to_string(h) }))
        return false;
    return WaitForLog(line, before + 1) && WaitStill(line);
}

bool GameUnderX::ShotOf(int w, int h, std::vector<uint8_t>* out) const
{
    return m_pX->PhotographArea(m_nX, m_nY, w, h, out);
}

bool GameUnderX::Shot(std::vector<uint8_t>* out) const { return m_pX->PhotographArea(m_nX, m_nY, kWidth, kHeight, out); }

bool GameUnderX::WaitStill(const std::string& after)
{
    uint32_t start = host::ClockMs();
    do {
        std::string log = Log();
        // This run's lines only: a later run of the same game writes on in the same log.
        size_t run = log.rfind("CGameMgr::Init() - Enter");
        size_t at = run == std::string::npos ? 0 : run;
        int inputs = 0;
        for (size_t p = at; inputs < m_nInputs && (p = log.find("\nInput ", p)) != std::string::npos; p++) {
            inputs++;
            at = p;
        }
        // A screen that opened or closed since (a box the game put up on its own, say) has come to
        // rest too.
        size_t screen = log.rfind("\nScreen ");
        if (screen != std::string::npos && (run == std::string::npos || screen > run))
            at = std::max(at, screen);
        if (!after.empty()) {
            size_t mark = log.rfind(after);
            if (mark == std::string::npos || (run != std::string::npos && mark < run))
                at = std::string::npos;
            else
                at = std::max(at, mark);
        }
        if (inputs >= m_nInputs && at != std::string::npos && log.find("\nStill frame", at) != std::string::npos)
            return true;
        if (!Running() || Ending())
            return false;
        host::ClockSleep(50);
    } while (host::ClockMs() - start < kPatienceMs);
    return false;
}

std::vector<uint8_t> GameUnderX::Settle()
{
    std::vector<uint8_t> shot;
    // A program that ends (ctrl+q) or is ending has nothing more to show.
    if (!WaitStill() && Running() && !Ending())
        ADD_FAILURE() << m_sName << ": the game never stood still after its input";
    Shot(&shot);
    return shot;
}

std::string GameUnderX::PhotoPath(const std::string& name) const
{
    const char* keep = getenv("LEX_TOUR_PHOTOS");
    return (keep && *keep ? std::string(keep) : m_sDir) + "/" + name + ".png";
}

void GameUnderX::PhotoNow(const std::string& name) const
{
    m_pX->KeepPhotograph(PhotoPath(name), m_nX, m_nY, kWidth, kHeight);
}

std::vector<uint8_t> GameUnderX::Photo(const std::string& name)
{
    std::vector<uint8_t> shot = Settle();
    m_pX->KeepPhotograph(PhotoPath(name), m_nX, m_nY, kWidth, kHeight);
    return shot;
}

bool GameUnderX::Ending() const
{
    std::string log = Log();
    size_t run = log.rfind("CGameMgr::Init() - Enter");
    return log.find("CGameMgr::Term() - Enter", run == std::string::npos ? 0 : run) != std::string::npos;
}

bool GameUnderX::Xdotool(std::vector<std::string> args)
{
    args.insert(args.begin(), "xdotool");
    // The tool talks to this game's X server whatever this process's DISPLAY says.
    args.insert(args.begin(), { "env", "DISPLAY=" + m_pX->Display() });
    if (RunTool(args, nullptr, ErrorOutput::kDiscard) == 0)
        return true;
    // Input that finds the window gone with a program on its way out is no fault of the input.
    return !Running() || Ending();
}

void GameUnderX::Focus()
{
    // A window being switched to or from the full screen is unmapped for a moment and takes no focus.
    for (int i = 0; i < 20; i++) {
        if (Xdotool({ "windowfocus", "--sync", m_sWindow }))
            return;
        host::ClockSleep(200);
    }
    ADD_FAILURE() << m_sName << ": the window takes no focus";
}

void GameUnderX::Click(int x, int y)
{
    Focus();
    EXPECT_TRUE(Xdotool({ "mousemove", std::to_string(m_nX + x), std::to_string(m_nY + y), "sleep", "0.2",
        "mousedown", "1", "sleep", "0.1", "mouseup", "1" }))
        << m_sName;
    m_nInputs++;
}

void GameUnderX::ClickBurst(int x, int y, int clicks)
{
    Focus();
    EXPECT_TRUE(Xdotool({ "mousemove", std::to_string(m_nX + x), std::to_string(m_nY + y), "sleep", "0.2", "click",
        "--repeat", std::to_string(clicks), "--delay", "40", "1" }))
        << m_sName;
    m_nInputs += clicks;
}

void GameUnderX::RightClick(int x, int y)
{
    Focus();
    EXPECT_TRUE(Xdotool({ "mousemove", std::to_string(m_nX + x), std::to_string(m_nY + y), "sleep", "0.2",
        "mousedown", "3", "sleep", "0.1", "mouseup", "3" }))
        << m_sName;
    m_nInputs++;
}

std::vector<uint8_t> GameUnderX::ClickToChange(int x, int y, int tries)
{
    std::vector<uint8_t> before = Settle(), after;
    for (int i = 0; i < tries; i++) {
        Click(x, y);
        after = Settle();
        // A changed screen differs in far more places than a hover highlight or a blinking cursor.
        if (PictureDifferences(before, after) > 100)
            break;
    }
    return after;
}

void GameUnderX::Drag(const std::vector<std::pair<int, int>>& points, const char* step)
{
    if (points.empty())
        return;
    Focus();
    std::vector<std::string> args = { "mousemove", std::to_string(m_nX + points[0].first),
        std::to_string(m_nY + points[0].second), "sleep", "0.2", "mousedown", "1" };
    for (size_t i = 1; i < points.size(); i++) {
        // Through the middle of each step, so no cell on the way is skipped by a fast jump.
        int mx = (points[i - 1].first + points[i].first) / 2, my = (points[i - 1].second + points[i].second) / 2;
        for (auto p : { std::make_pair(mx, my), points[i] })
            args.insert(args.end(),
                { "sleep", step, "mousemove", std::to_string(m_nX + p.first), std::to_string(m_nY + p.second) });
    }
    args.insert(args.end(), { "sleep", "0.2", "mouseup", "1" });
    EXPECT_TRUE(Xdotool(args)) << m_sName;
    m_nInputs++;
}

void GameUnderX::Key(const std::string& key, bool settle)
{
    Focus();
    EXPECT_TRUE(Xdotool({ "key", "--clearmodifiers", key })) << m_sName;
    // One key besides its modifiers ("ctrl+q" is one).
    m_nInputs++;
    if (settle)
        Settle();
}

bool GameUnderX::DestroyWindow() { return Xdotool({ "windowclose", m_sWindow }); }

void GameUnderX::MoveMouse(int x, int y)
{
    EXPECT_TRUE(Xdotool({ "mousemove", std::to_string(m_nX + x), std::to_string(m_nY + y) })) << m_sName;
}

void GameUnderX::Type(const std::string& text)
{
    Focus();
    EXPECT_TRUE(Xdotool({ "type", "--delay", "60", text })) << m_sName;
    // A printable ASCII letter is a key the game takes. A letter beyond ASCII is a key on a keyboard
    // that has it (n-tilde on a Spanish one) and may come as its text alone on one that does not, so
    // how many of those the game took is read from its log once it has rested after them: counted
    // short, every later wait would be met by a rest from before the input it waits on.
    int letters = 0, others = 0;
    for (char c : text) {
        unsigned char u = (unsigned char)c;
        if (u >= 0x20 && u < 0x7f)
            letters++;
        else if (u >= 0xc0)
            others++; // the first byte of a UTF-8 sequence
    }
    m_nInputs += letters;
    if (others)
        TakeInputsFromLog(m_nInputs + others);
}

void GameUnderX::TakeInputsFromLog(int most)
{
    uint32_t start = host::ClockMs();
    do {
        std::string log = Log();
        size_t run = log.rfind("CGameMgr::Init() - Enter"), last = std::string::npos;
        int inputs = 0;
        for (size_t p = run == std::string::npos ? 0 : run; (p = log.find("\nInput ", p)) != std::string::npos; p++) {
            inputs++;
            last = p;
        }
        bool rested = last != std::string::npos && log.find("\nStill frame", last) != std::string::npos;
        if (inputs >= most || (inputs >= m_nInputs && rested)) {
            m_nInputs = std::min(inputs, most);
            return;
        }
        if (!Running() || Ending())
            return;
        host::ClockSleep(50);
    } while (host::ClockMs() - start < kPatienceMs);
    ADD_FAILURE() << m_sName << ": the game never stood still after the typed text";
}

std::vector<std::pair<int, int>> FindThreeLetterWord(
    const std::string& grid, const std::vector<std::string>& words, std::string* word)
{
    if (grid.size() < 7 * 8 - 1)
        return {};
    auto at = [&](int col, int row) { return col >= 0 && col < 7 && row >= 0 && row < 7 ? grid[row * 8 + col] : 0; };
    for (const std::string& w : words) {
        if (w.size() != 3)
            continue;
        for (int c0 = 0; c0 < 7; c0++)
            for (int r0 = 0; r0 < 7; r0++) {
                if (at(c0, r0) != w[0])
                    continue;
                for (int c1 = c0 - 1; c1 <= c0 + 1; c1++)
                    for (int r1 = r0 - 1; r1 <= r0 + 1; r1++) {
                        if ((c1 == c0 && r1 == r0) || at(c1, r1) != w[1])
                            continue;
                        for (int c2 = c1 - 1; c2 <= c1 + 1; c2++)
                            for (int r2 = r1 - 1; r2 <= r1 + 1; r2++) {
                                if ((c2 == c1 && r2 == r1) || (c2 == c0 && r2 == r0) || at(c2, r2) != w[2])
                                    continue;
                                if (word)
                                    *word = w;
                                return { { PlayTileX(c0), PlayTileY(r0) }, { PlayTileX(c1), PlayTileY(r1) },
                                    { PlayTileX(c2), PlayTileY(r2) } };
                            }
                    }
            }
    }
    return {};
}

const std::vector<std::string>& CommonThreeLetterWords()
{
    static const std::vector<std::string> s_words = { "CAT", "ACT", "TAB", "BAT", "CAN", "NAP", "PAN", "TAP", "PAT",
        "PET", "BET", "BIT", "CUT", "PUT", "TUB", "BUT", "SUB", "BUS", "CUP", "CAR", "BAR", "RAP", "PIN", "NIB", "SIP",
        "TIP", "PIT", "COT", "POT", "TOP", "COP", "MAD", "DIM", "MUD", "DOG", "GOD", "PEN", "NET", "TEN", "SAT", "SET",
        "SIT", "RAT", "TAR", "ART", "EAT", "TEA", "ATE", "SEA", "USE", "SUN", "RUN", "NUT", "TON", "NOT", "ONE", "OUR",
        "RED" };
    return s_words;
}

} // namespace lextest
