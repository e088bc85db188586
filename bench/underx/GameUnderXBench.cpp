// The real program under a private X server, timed from outside as a player meets it:
//  - start-up, launch after launch: from the launch to the first picture in the window (the first
//    photograph that is not all black); to the title's first frame with the logo skipped by a key
//    (the first photograph in which the title has begun to show: at least 1 % of its samples have
//    taken the settled title's colours since the photograph before, which the first step of any
//    opening transition reveals, while the loading bar and the logo's sprites change fewer); and
//    to the title drawn (the first photograph that matches the settled title, its opening transition
//    over, in every sample that stood still while the reference stood: the Play button flashes and
//    the stars twinkle, and a photograph caught in the other flash would otherwise not match for up
//    to 0.3 s more), with the resident memory there. The launches go in rounds: the first launch of
//    a round starts with an empty shader cache, as a first start on a new machine does, and the
//    later ones of the round share the cache it filled (each launch still has fresh game folders).
//    First and later launches are reported apart, with how many entries each one wrote into the
//    cache (a later start that finds every program it draws writes none), and round by round how
//    much later a first start drew the title than the later starts of its round (the rounds
//    interleave first and later starts, so a change in the machine's load moves both);
//  - resident memory on a Classic play screen at rest;
//  - idle processor time: the whole process's CPU (all its threads) over 30 s on the title and on a
//    play screen at rest, as a share of one core.
// Usage: bench_GameUnderX GAME DATA [launches a round] [idle seconds] [rounds] (0 idle seconds:
// memory only; LEX_BENCH_SMAPS=DIR keeps the memory maps on the settled title and the play screen).
// The log is off during the timed start-ups (it is on only where the idle run needs it to know which screen stands).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/GameUnderX.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

// After the test support: the X headers' macros would clash with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The process's user + system time in seconds, all threads, from /proc.
double ProcessCpu(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; i++) {
        if (i == 14)
            utime = std::stoull(f);
        if (i == 15)
            stime = std::stoull(f);
    }
    return (double)(utime + stime) / (double)sysconf(_SC_CLK_TCK);
}

long ResidentKiB(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// With LEX_BENCH_SMAPS=DIR in the environment, the game's memory map with each mapping's resident
// size (/proc/PID/smaps) is copied to DIR/NAME.smaps, to see what holds the memory.
void KeepSmaps(pid_t pid, const char* name)
{
    const char* dir = getenv("LEX_BENCH_SMAPS");
    if (!dir || !*dir)
        return;
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::ofstream out(std::string(dir) + "/" + name + ".smaps");
    out << in.rdbuf();
}

// How many files the tree at path holds, the cache's own index left out.
int CountFiles(const std::string& path)
{
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return 0;
    int n = 0;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::string full = path + "/" + name;
        struct stat st;
        if (stat(full.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            n += CountFiles(full);
        else if (S_ISREG(st.st_mode) && name != "index")
            n++;
    }
    closedir(dir);
    return n;
}

// A direct connection to the server: fast photographs of one window and the key that skips the logo.
class XConn {
public:
    explicit XConn(const std::string& name) : m_pDisplay(XOpenDisplay(name.c_str()))
    {
        // A window may go between finding it and asking about it (the launch is killed, a dialog
        // closes): such errors only mean "not there".
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    }
    ~XConn()
    {
        if (m_pDisplay)
            XCloseDisplay(m_pDisplay);
    }
    bool Ok() const { return m_pDisplay != nullptr; }

    // The top-level window named Lexitrope 2, or 0.
    Window Find()
    {
        Window root = DefaultRootWindow(m_pDisplay), parent, *children = nullptr;
        unsigned int n = 0;
        Window found = 0;
        if (!XQueryTree(m_pDisplay, root, &root, &parent, &children, &n))
            return 0;
        for (unsigned int i = 0; i < n && !found; i++) {
            char* name = nullptr;
            XWindowAttributes a;
            if (XFetchName(m_pDisplay, children[i], &name) && name) {
                if (strcmp(name, "Lexitrope 2") == 0 && XGetWindowAttributes(m_pDisplay, children[i], &a)
                    && a.map_state == IsViewable)
                    found = children[i];
                XFree(name);
            }
        }
        if (children)
            XFree(children);
        return found;
    }

    // Every 16th pixel of every 16th row as 0xRRGGBB; empty when the window cannot be read.
    std::vector<unsigned> Sample(Window w)
    {
        std::vector<unsigned> out;
        XImage* image = XGetImage(m_pDisplay, w, 0, 0, lextest::GameUnderX::kWidth, lextest::GameUnderX::kHeight,
            AllPlanes, ZPixmap);
        XSync(m_pDisplay, False);
        if (!image)
            return out;
        for (int y = 0; y < image->height; y += 16)
            for (int x = 0; x < image->width; x += 16)
                out.push_back((unsigned)XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
        return out;
    }

    void Key(Window w, const char* name)
    {
        KeyCode code = XKeysymToKeycode(m_pDisplay, XStringToKeysym(name));
        for (int press = 1; press >= 0; press--) {
            XKeyEvent e = {};
            e.type = press ? KeyPress : KeyRelease;
            e.display = m_pDisplay;
            e.window = w;
            e.root = DefaultRootWindow(m_pDisplay);
            e.keycode = code;
            e.same_screen = True;
            XSendEvent(m_pDisplay, w, True, press ? KeyPressMask : KeyReleaseMask, (XEvent*)&e);
        }
        XFlush(m_pDisplay);
    }

private:
    ::Display* m_pDisplay;
};

bool AllBlack(const std::vector<unsigned>& s)
{
    return std::all_of(s.begin(), s.end(), [](unsigned p) { return (p & 0xF0F0F0) == 0; });
}

bool Near(unsigned a, unsigned b)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF)) > 24)
            return false;
    return true;
}

// How many samples differ between two photographs.
int Differences(const std::vector<unsigned>& a, const std::vector<unsigned>& b)
{
    if (a.size() != b.size())
        return (int)std::max(a.size(), b.size());
    int n = 0;
    for (size_t i = 0; i < a.size(); i++)
        n += !Near(a[i], b[i]);
    return n;
}

// The samples that moved while the reference title stood (1: moved); empty before it is taken.
std::vector<char> s_moving;

// How many samples that stand still on the settled title differ between a and the reference.
int StillDifferences(const std::vector<unsigned>& a, const std::vector<unsigned>& reference, int* still)
{
    *still = 0;
    if (a.size() != reference.size() || s_moving.size() != reference.size())
        return (int)std::max(a.size(), reference.size());
    int n = 0;
    for (size_t i = 0; i < a.size(); i++) {
        if (s_moving[i])
            continue;
        ++*still;
        n += !Near(a[i], reference[i]);
    }
    return n;
}

// How many samples match the reference photograph in now but did not in before (the same test
// Differences makes).
int NewlyMatching(const std::vector<unsigned>& before, const std::vector<unsigned>& now,
    const std::vector<unsigned>& reference)
{
    if (before.size() != now.size() || now.size() != reference.size())
        return 0;
    int n = 0;
    for (size_t i = 0; i < now.size(); i++)
        n += Near(now[i], reference[i]) && !Near(before[i], reference[i]);
    return n;
}

struct Launch {
    double firstPicture = -1, titleFirstFrame = -1, title = -1;
    long rssKiB = -1;
};

// The game started by hand (not through GameUnderX, whose window search polls at a tenth of a
// second), its folders under dir.
// The GL driver keeps its compiled shaders in the cache folder given (it would otherwise use the
// user's real one, found from the password file rather than HOME).
pid_t StartGame(const lextest::XServer& x, const std::string& exe, const std::string& data, const std::string& dir,
    bool log, const std::string& shaderCache)
{
    mkdir(shaderCache.c_str(), 0700);
    for (const char* sub : { "", "/data", "/config", "/config/lexitrope2" })
        mkdir((dir + sub).c_str(), 0700);
    std::ofstream prefs(dir + "/config/lexitrope2/preferences");
    prefs << "Internal:EnableLogging=" << (log ? 1 : 0) << "\nMisc:DisableWorldRecords=1\nContent:NeverDownload=1\n";
    prefs.close();
    return lextest::Spawn({ "env", "HOME=" + dir, "XDG_DATA_HOME=" + dir + "/data", "XDG_CONFIG_HOME=" + dir + "/config",
                              "XDG_CACHE_HOME=" + shaderCache, "MESA_SHADER_CACHE_DIR=" + shaderCache,
                              "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11", "DISPLAY=" + x.Display(), exe,
                              "--windowed", "--data", data },
        -1, lextest::ErrorOutput::kDiscard);
}

// One launch: times to the first picture and to the title (the reference photograph of the
// settled title, empty on the first launch, which makes it).
bool TimeLaunch(const lextest::XServer& x, const std::string& exe, const std::string& data, const std::string& dir,
    const std::string& shaderCache, std::vector<unsigned>* titleShot, Launch* out)
{
    // The server may refuse a connection for a moment while it is still letting the last launch
    // go; the timing starts only once the connection stands.
    std::unique_ptr<XConn> conn;
    for (int i = 0; i < 100 && !(conn && conn->Ok()); i++) {
        if (i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        conn.reset(new XConn(x.Display()));
    }
    if (!conn->Ok()) {
        fprintf(stderr, "the bench's connection to the X server did not open\n");
        return false;
    }
    XConn& d = *conn;
    Clock::time_point start = Clock::now();
    // The reference launch keeps its log, which says when the title opens.
    bool reference = titleShot->empty();
    pid_t pid = StartGame(x, exe, data, dir, reference, shaderCache);
    std::string logPath = dir + "/data/LEXITROPE2/LEXITROPE2.log";
    if (pid <= 0) {
        fprintf(stderr, "the game did not start\n");
        return false;
    }
    Window w = 0;
    bool ok = false;
    Clock::time_point keyAt, lastKey;
    std::vector<unsigned> last;
    // The photograph before, once there is a picture.
    std::vector<unsigned> previous;
    while (Seconds(start, Clock::now()) < 60) {
        if (!w)
            w = d.Find();
        if (w) {
            std::vector<unsigned> shot = d.Sample(w);
            if (!shot.empty() && out->firstPicture < 0 && !AllBlack(shot))
                out->firstPicture = Seconds(start, Clock::now());
            if (out->firstPicture >= 0) {
                // The logo takes a key from its first frame on; the loading screen drops keys. A key
                // goes every 20 ms, so the time to the title is the game's, not the key's wait.
                if (Seconds(lastKey, Clock::now()) > 0.02) {
                    d.Key(w, "space");
                    lastKey = Clock::now();
                }
                if (reference) {
                    // The first launch: the title is the picture that stands still for 1.5 s once
                    // the log says the title opened. Its stars twinkle: a picture stands when all
                    // but 2 % of it stays.
                    std::ifstream log(logPath);
                    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
                    bool opened = text.find("Screen TITLE opens") != std::string::npos;
                    if (opened && !last.empty() && Differences(shot, last) <= (int)shot.size() / 50
                        && !AllBlack(shot)) {
                        for (size_t i = 0; i < shot.size() && i < last.size(); i++)
                            s_moving[i] |= !Near(shot[i], last[i]);
                        if (Seconds(keyAt, Clock::now()) > 1.5) {
                            *titleShot = shot;
                            out->title = -1;
                            ok = true;
                            break;
                        }
                    } else {
                        keyAt = Clock::now();
                        s_moving.assign(shot.size(), 0);
                    }
                    last = shot;
                } else {
                    if (out->titleFirstFrame < 0 && !previous.empty()
                        && NewlyMatching(previous, shot, *titleShot) >= std::max(1, (int)shot.size() / 100))
                        out->titleFirstFrame = Seconds(start, Clock::now());
                    if (!shot.empty())
                        previous = shot;
                    int still = 0;
                    int differences = StillDifferences(shot, *titleShot, &still);
                    if (differences <= still / 100) {
                        if (out->titleFirstFrame < 0)
                            out->titleFirstFrame = Seconds(start, Clock::now());
                        out->title = Seconds(start, Clock::now());
                        out->rssKiB = ResidentKiB(pid);
                        ok = true;
                        break;
                    }
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!ok)
        fprintf(stderr, "no title after %.1f s (window %s)\n", Seconds(start, Clock::now()), w ? "found" : "never found");
    lextest::StopChild(&pid, 9);
    return ok;
}

double IdleShare(pid_t pid, int seconds)
{
    double a = ProcessCpu(pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    double b = ProcessCpu(pid);
    return (b - a) / seconds;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s GAME DATA [launches a round] [idle seconds] [rounds]\n", argv[0]);
        return 2;
    }
    std::string exe = argv[1], data = argv[2];
    int launches = argc > 3 ? std::max(2, atoi(argv[3])) : 3;
    int idle = argc > 4 ? atoi(argv[4]) : 30;
    int rounds = argc > 5 ? std::max(1, atoi(argv[5])) : 3;
    lextest::XServer x;
    if (!x.Start(1280, 1024)) {
        fprintf(stderr, "no X server: %s\n", x.Error().c_str());
        return 1;
    }
    x.UseInThisProcess();
    std::string root = lextest::MakeTempDir("underx-bench");

    // The first launch only photographs the title; the timed ones compare with it. Each launch has
    // fresh folders, as a first start has.
    std::vector<unsigned> titleShot;
    Launch first;
    if (!TimeLaunch(x, exe, data, root + "/ref", root + "/ref-shaders", &titleShot, &first)) {
        fprintf(stderr, "the title never stood still\n");
        return 1;
    }
    printf("the settled title: %d of %zu samples move (the flashing Play button, the stars) and are not compared\n",
        (int)std::count(s_moving.begin(), s_moving.end(), 1), s_moving.size());
    // Each round's first launch fills the round's cache; its later ones find their programs in it.
    std::vector<double> firstPictures, firstTitleFirsts, firstTitles, firstRss, firstWritten;
    std::vector<double> firsts, titleFirsts, titles, rss, written, gaps, firstFrameGaps;
    for (int round = 0; round < rounds; round++) {
        std::string shaders = root + "/shaders" + std::to_string(round);
        double firstTitle = -1, firstFrame = -1;
        std::vector<double> laterTitles, laterFrames;
        for (int i = 0; i < launches; i++) {
            Launch l;
            int before = CountFiles(shaders);
            std::string dir = root + "/run" + std::to_string(round) + "-" + std::to_string(i);
            if (!TimeLaunch(x, exe, data, dir, shaders, &titleShot, &l)) {
                fprintf(stderr, "round %d, launch %d: the title did not show\n", round + 1, i + 1);
                continue;
            }
            int entries = CountFiles(shaders) - before;
            printf("round %d, launch %d%s: first picture %.3f s, title's first frame %.3f s, title drawn %.3f s, "
                   "resident %.1f MiB, %d shader cache entries written\n",
                round + 1, i + 1, i == 0 ? " (empty shader cache)" : "", l.firstPicture, l.titleFirstFrame, l.title,
                l.rssKiB / 1024.0, entries);
            if (i == 0) {
                firstPictures.push_back(l.firstPicture);
                firstTitleFirsts.push_back(l.titleFirstFrame);
                firstTitles.push_back(l.title);
                firstRss.push_back(l.rssKiB / 1024.0);
                firstWritten.push_back(entries);
                firstTitle = l.title;
                firstFrame = l.titleFirstFrame;
                continue;
            }
            firsts.push_back(l.firstPicture);
            titleFirsts.push_back(l.titleFirstFrame);
            titles.push_back(l.title);
            rss.push_back(l.rssKiB / 1024.0);
            written.push_back(entries);
            laterTitles.push_back(l.title);
            laterFrames.push_back(l.titleFirstFrame);
        }
        // The title's opening reveal is one of several drawn at random, of different lengths: its
        // first frame is the fairer comparison, the title drawn the one a player waits for.
        if (firstTitle >= 0 && !laterTitles.empty()) {
            gaps.push_back(firstTitle - Median(laterTitles));
            firstFrameGaps.push_back(firstFrame - Median(laterFrames));
            printf("round %d: on the first start the title's first frame %.3f s and the title drawn %.3f s later than "
                   "the later starts' medians\n",
                round + 1, firstFrameGaps.back(), gaps.back());
        }
        fflush(stdout);
    }
    printf("first launches (empty shader cache), median of %zu: first picture %.3f s, title's first frame %.3f s, "
           "title drawn %.3f s, resident at the title %.1f MiB, %.0f shader cache entries written\n",
        firstTitles.size(), Median(firstPictures), Median(firstTitleFirsts), Median(firstTitles), Median(firstRss),
        Median(firstWritten));
    printf("later launches (shaders cached), median of %zu: first picture %.3f s, title's first frame %.3f s, title "
           "drawn %.3f s, resident at the title %.1f MiB, %.0f shader cache entries written (most %.0f)\n",
        titles.size(), Median(firsts), Median(titleFirsts), Median(titles), Median(rss), Median(written),
        written.empty() ? 0.0 : *std::max_element(written.begin(), written.end()));
    printf("first start against later ones, median of %zu rounds: the title's first frame %.3f s later, the title "
           "drawn %.3f s later\n",
        gaps.size(), Median(firstFrameGaps), Median(gaps));
    fflush(stdout);

    // Idle: the title, then a Classic play screen once its first level stands and the how-to-play
    // pages are closed; the resident memory on both.
    {
        lextest::GameUnderX game(&x, "idle");
        if (!game.StartToTitle(exe, data, { "Misc:DisableWorldRecords=1", "Content:NeverDownload=1" })) {
            fprintf(stderr, "idle: the title did not come\n");
            return 1;
        }
        game.Settle();
        printf("resident on the settled title: %.1f MiB\n", ResidentKiB(game.Pid()) / 1024.0);
        KeepSmaps(game.Pid(), "title");
        if (idle > 0) {
            double title = IdleShare(game.Pid(), idle);
            printf("idle on the title over %d s: %.1f %% of one core\n", idle, title * 100);
        }
        fflush(stdout);
        for (int i = 0; i < 10 && game.LogCount("Screen MODE opens") == 0; i++) {
            game.Click(231, 602);
            game.WaitForLog("Screen MODE opens", 1, 4000);
        }
        for (int i = 0; i < 10 && game.LogCount("CPlayState::Init() - Enter") == 0; i++) {
            game.Click(597, 318);
            game.WaitForLog("CPlayState::Init() - Enter", 1, 4000);
        }
        if (!game.WaitForLog("CPlayState - the level stands")) {
            fprintf(stderr, "idle: the play screen did not come\n");
            return 1;
        }
        game.Settle();
        game.Key("Return"); // the how-to-play pages of a first game
        game.MoveMouse(1000, 20);
        game.Settle();
        printf("resident on a play screen at rest: %.1f MiB\n", ResidentKiB(game.Pid()) / 1024.0);
        KeepSmaps(game.Pid(), "play");
        if (idle > 0) {
            double play = IdleShare(game.Pid(), idle);
            printf("idle on the play screen over %d s: %.1f %% of one core\n", idle, play * 100);
        }
        game.Stop();
    }
    lextest::RemoveTree(root);
    return 0;
}
