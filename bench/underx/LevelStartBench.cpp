// The level start as a player waits through it, timed from outside under a private X server: from
// the click on Classic in the mode screen to the first level standing (its tiles spun in, the
// phrase in place: the log's "the level stands"), every frame the game shows is seen as the X
// server's damage to its window, with the server's own time of each; the longest stretch with no
// frame is the longest the player looks at a picture that does not move, the game's loop held.
// Each run is a first start on fresh folders (the mode screen's pictures and the play screen's are
// then read for the first time, as a player's first game reads them).
// Usage: bench_LevelStartUnderX GAME DATA [runs (5)]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/GameUnderX.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

// After the test support: the X headers' macros would clash with it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

namespace {

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A connection that watches one window's damage and can ask the server for its time.
class DamageWatch {
public:
    explicit DamageWatch(const std::string& display) : m_pDisplay(XOpenDisplay(display.c_str()))
    {
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
        int error = 0;
        if (!m_pDisplay || !XDamageQueryExtension(m_pDisplay, &m_nEventBase, &error))
            return;
        // A window of the bench's own, never shown, whose property changes carry the server's time.
        m_clock = XCreateSimpleWindow(m_pDisplay, DefaultRootWindow(m_pDisplay), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(m_pDisplay, m_clock, PropertyChangeMask);
        m_atom = XInternAtom(m_pDisplay, "LEX_BENCH_CLOCK", False);
        m_bOk = true;
    }
    ~DamageWatch()
    {
        if (m_pDisplay)
            XCloseDisplay(m_pDisplay);
    }
    bool Ok() const { return m_bOk; }

    void Watch(unsigned long window)
    {
        m_damage = XDamageCreate(m_pDisplay, (Window)window, XDamageReportRawRectangles);
        XSync(m_pDisplay, False);
    }

    // The server's time now (ms), the frames' times taken meanwhile.
    unsigned long Now()
    {
        unsigned char one = 1;
        XChangeProperty(m_pDisplay, m_clock, m_atom, XA_INTEGER, 8, PropModeReplace, &one, 1);
        XFlush(m_pDisplay);
        for (;;) {
            XEvent e;
            XNextEvent(m_pDisplay, &e);
            if (e.type == PropertyNotify && e.xproperty.window == m_clock)
                return e.xproperty.time;
            Take(e);
        }
    }

    // Reads what has come (the frames' times), without waiting.
    void Drain()
    {
        while (XPending(m_pDisplay)) {
            XEvent e;
            XNextEvent(m_pDisplay, &e);
            Take(e);
        }
    }

    std::vector<unsigned long> m_frames;

private:
    void Take(const XEvent& e)
    {
        if (e.type == m_nEventBase + XDamageNotify) {
            const XDamageNotifyEvent& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
            // One present comes as a few rectangles with the same time.
            if (m_frames.empty() || m_frames.back() != d.timestamp)
                m_frames.push_back(d.timestamp);
        }
    }

    ::Display* m_pDisplay;
    int m_nEventBase = 0;
    bool m_bOk = false;
    Window m_clock = 0;
    Atom m_atom = 0;
    Damage m_damage = 0;
};

struct Run {
    double longestGap = -1, gapAt = -1, total = -1;
    int frames = 0;
};

bool TimeLevelStart(lextest::XServer& x, const std::string& exe, const std::string& data, int n, Run* out)
{
    lextest::GameUnderX game(&x, "levelstart" + std::to_string(n));
    if (!game.StartToTitle(exe, data, { "Misc:DisableWorldRecords=1", "Content:NeverDownload=1" })) {
        fprintf(stderr, "run %d: the title did not come\n", n);
        return false;
    }
    game.Settle();
    for (int i = 0; i < 10 && game.LogCount("Screen MODE opens") == 0; i++) {
        game.Click(231, 602);
        game.WaitForLog("Screen MODE opens", 1, 4000);
    }
    if (!game.WaitStill()) {
        fprintf(stderr, "run %d: the mode screen did not come to rest\n", n);
        return false;
    }
    DamageWatch watch(x.Display());
    if (!watch.Ok()) {
        fprintf(stderr, "the X server has no DAMAGE extension\n");
        return false;
    }
    watch.Watch(strtoul(game.Window().c_str(), nullptr, 10));
    // The click's button comes up just before the click tool returns: the time taken then is the
    // click's, give or take a few milliseconds.
    game.Click(597, 318);
    unsigned long clicked = watch.Now();
    watch.m_frames.clear();
    if (!game.WaitForLog("CPlayState::Init() - Enter", 1, 10000)) {
        fprintf(stderr, "run %d: the click on Classic was not taken\n", n);
        return false;
    }
    auto start = std::chrono::steady_clock::now();
    while (game.LogCount("CPlayState - the level stands") == 0
        && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(lextest::kPatienceMs)) {
        watch.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (game.LogCount("CPlayState - the level stands") == 0) {
        fprintf(stderr, "run %d: the level never stood\n", n);
        return false;
    }
    unsigned long stood = watch.Now();
    std::vector<unsigned long> times = { clicked };
    for (unsigned long t : watch.m_frames)
        if (t > clicked && t < stood)
            times.push_back(t);
    times.push_back(stood);
    out->frames = (int)times.size() - 2;
    out->total = (stood - clicked) / 1000.0;
    for (size_t i = 1; i < times.size(); i++) {
        double gap = (times[i] - times[i - 1]) / 1000.0;
        if (gap > out->longestGap) {
            out->longestGap = gap;
            out->gapAt = (times[i - 1] - clicked) / 1000.0;
        }
    }
    game.Stop();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s GAME DATA [runs]\n", argv[0]);
        return 2;
    }
    std::string exe = argv[1], data = argv[2];
    int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 5;
    lextest::XServer x;
    if (!x.Start(1280, 1024)) {
        fprintf(stderr, "no X server: %s\n", x.Error().c_str());
        return 1;
    }
    x.UseInThisProcess();
    std::vector<double> gaps, totals;
    for (int n = 1; n <= runs; n++) {
        Run r;
        if (!TimeLevelStart(x, exe, data, n, &r))
            continue;
        printf("run %d: from the click on Classic to the level standing %.3f s, %d frames; the longest stretch "
               "with no frame %.3f s, from %.3f s after the click\n",
            n, r.total, r.frames, r.longestGap, r.gapAt);
        fflush(stdout);
        gaps.push_back(r.longestGap);
        totals.push_back(r.total);
    }
    if (gaps.empty())
        return 1;
    printf("level start, %zu runs: the longest stretch with no frame %.3f s median, %.3f s at most (goal under "
           "0.25 s); the click to the level standing %.3f s median\n",
        gaps.size(), Median(gaps), *std::max_element(gaps.begin(), gaps.end()), Median(totals));
    return *std::max_element(gaps.begin(), gaps.end()) < 0.25 ? 0 : 1;
}
