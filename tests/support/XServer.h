// What the window tests share: starting programs and collecting their output, a private X server
// (Xvfb) with an optional window manager, finding a window on it and photographing its screen.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace lextest {

// How long a window test waits for something that should happen (a window, a frame, an exit) before it
// gives up. Generous, because a sanitized program under a loaded machine can be slow; a passing test
// never waits this long.
const uint32_t kPatienceMs = 90000;

// Where a started program's error output goes.
enum class ErrorOutput { kKeep, kWithOutput, kDiscard };

// Starts a program found on PATH; its standard output goes to outFd when one is given. Its pid, or
// -1 (said on stderr) when it could not start.
pid_t Spawn(const std::vector<std::string>& args, int outFd = -1, ErrorOutput err = ErrorOutput::kKeep);
// Runs a program to its end with its standard output (with kWithOutput its error output too) in
// *out; its exit status, -1 when it did not run or was killed.
int RunTool(
    const std::vector<std::string>& args, std::string* out = nullptr, ErrorOutput err = ErrorOutput::kKeep);
// Runs only the named test of this binary again in a process of its own, with variable set to
// value there and the sanitizer's known leaks of the system libraries suppressed; as RunTool.
int RunTestInChild(const std::string& test, const char* variable, const std::string& value, std::string* out,
    ErrorOutput err = ErrorOutput::kKeep);
// Ends a child with sig and reaps it; *pid becomes -1. Nothing happens when *pid is not above 0.
void StopChild(pid_t* pid, int sig = 15 /* SIGTERM */);

// How many sampled pixels (every 97th) of two RGB pictures differ clearly.
int PictureDifferences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// A window's place and size on the screen.
struct WindowPlace {
    int x = -1, y = -1, w = -1, h = -1;
};

// A private X server for one test, started with -displayfd so that it picks a free display itself
// and says which once it is ready; stopped (with its window manager) by its pid. What it says
// goes to a file in its own temporary folder.
class XServer {
public:
    ~XServer() { Stop(); }
    // Starts Xvfb with one screen of width x height x 24 and waits for its display number; false,
    // with Error() saying why, when it does not come up.
    bool Start(int width, int height);
    // Points DISPLAY at this server and SDL at its X11 driver.
    void UseInThisProcess() const;
    // Starts openbox and waits until it manages the screen; the tools it and FindWindow run talk to
    // the server DISPLAY names, so UseInThisProcess comes first.
    bool StartWindowManager();
    void Stop();

    const std::string& Display() const { return m_sDisplay; }
    const std::string& Error() const { return m_sError; }
    // What the server has said on its error output so far, its notes of displays found taken on
    // the way to a free one left out (they would fill a test's output with lines that mean nothing).
    std::string ServerSaid() const;
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

    // The first visible window whose name matches, from xdotool: its place and, when asked, its id;
    // with a pid, only a window of that process.
    bool FindWindow(const std::string& name, WindowPlace* place, std::string* id = nullptr, pid_t pid = -1) const;
    // The whole screen, photographed with ImageMagick's import, as Width() x Height() RGB triples.
    bool Photograph(std::vector<uint8_t>* rgb) const;
    // The screen kept as a picture file (the format after the name's extension), for a look by eye.
    void KeepPhotograph(const std::string& path) const;
    // Only the w x h part whose top left stands at (x, y).
    void KeepPhotograph(const std::string& path, int x, int y, int w, int h) const;
    // A photographed pixel; nullptr when (x, y) lies off the screen.
    const uint8_t* Pixel(const std::vector<uint8_t>& rgb, int x, int y) const;
    // The w x h picture whose top left stands at (x, y), photographed as RGB triples; false when
    // the photograph fails or the picture reaches off the screen.
    bool PhotographArea(int x, int y, int w, int h, std::vector<uint8_t>* out) const;

private:
    pid_t m_xvfb = -1;
    pid_t m_wm = -1;
    int m_nWidth = 0, m_nHeight = 0;
    std::string m_sDisplay;
    std::string m_sDir;
    std::string m_sError;
};

// A display of its own in front of an XServer, passing every byte both ways, for a test that cuts
// a program's connection to its display at a moment of its own choosing. Cut shuts the way from
// the program to the server: the program's next write to its display fails (EPIPE), as when the
// server ends while the program writes to it, while what the server sends still comes through (and
// what the program wrote before the cut still reaches the server, so no answer it waits for is lost).
class XLink {
public:
    ~XLink() { Stop(); }
    // Listens on a free display number of its own (a local socket) for clients of server; false,
    // with Error() saying why, when it cannot.
    bool Start(const XServer& server);
    void Cut();
    void Stop();
    const std::string& Display() const { return m_sDisplay; }
    const std::string& Error() const { return m_sError; }
    // Connections made so far.
    int Connections() const { return m_nConnections; }

private:
    void Pump();

    int m_nListen = -1;
    int m_wake[2] = { -1, -1 };
    std::string m_sServerPath;
    std::string m_sDisplay;
    std::string m_sError;
    std::thread m_thread;
    std::atomic<bool> m_bCut { false };
    std::atomic<int> m_nConnections { 0 };
};

} // namespace lextest
