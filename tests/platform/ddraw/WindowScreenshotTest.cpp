// The display emulation on a real window: under a private X server the game's 1024 x 768 window
// shows a frame composed on the work page and presented on the primary surface, as a photograph
// of the screen taken from outside the process sees it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "lib/std/HostClock.h"
#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/DirectDrawSurface.h"
#include "platform/host/SdlWindow.h"
#include "support/TestEnv.h"

extern char** environ;

namespace {

const int kScreenW = 1280, kScreenH = 1024;
const char* kTitle = "ddraw window test";

pid_t Spawn(const std::vector<std::string>& args, int outFd)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&fa, outFd, 1);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

// Runs a tool to its end with its standard output in *out; its exit status, -1 when it did not run.
int RunTool(const std::vector<std::string>& args, std::string* out)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t pid = Spawn(args, fds[1]);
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

DDSURFACEDESC Describe(int width, int height, DWORD caps)
{
    DDSURFACEDESC desc;
    memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = (DWORD)width;
    desc.dwHeight = (DWORD)height;
    desc.ddsCaps.dwCaps = caps;
    return desc;
}

void Fill(DIRECTDRAWSURFACE3* s, tagRECT rect, DWORD word)
{
    DDBLTFX fx;
    memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = word;
    s->Blt(&rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

class WindowScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SDL keeps the video driver it started with for the whole process, so the window is made
        // in a process of its own: this binary again, running only this test.
        if (!getenv("LEX_DDRAW_WINDOW_CHILD")) {
            m_bParent = true;
            return;
        }
        std::string ignored;
        if (RunTool({ "sh", "-c", "command -v Xvfb import xdotool" }, &ignored) != 0)
            GTEST_SKIP() << "Xvfb, ImageMagick's import or xdotool is not installed";
        m_sDir = lextest::MakeTempDir("lexddwin");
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
        // The rest of the binary draws offscreen: the environment is put back afterwards.
        Save("DISPLAY", &m_sOldDisplay);
        Save("SDL_VIDEODRIVER", &m_sOldDriver);
        setenv("DISPLAY", m_sDisplay.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        m_bEnvChanged = true;
    }

    static void Save(const char* name, std::string* value)
    {
        const char* v = getenv(name);
        *value = v ? v : "";
    }

    static void Restore(const char* name, const std::string& value)
    {
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }

    void TearDown() override
    {
        m_window.Close();
        if (m_bEnvChanged) {
            Restore("DISPLAY", m_sOldDisplay);
            Restore("SDL_VIDEODRIVER", m_sOldDriver);
        }
        if (m_xvfb > 0) {
            kill(m_xvfb, SIGTERM);
            waitpid(m_xvfb, nullptr, 0);
        }
        if (!m_sDir.empty())
            lextest::RemoveTree(m_sDir);
    }

    // The window's place on the screen, from the X server.
    bool FindWindow(int* x, int* y, int* w, int* h)
    {
        std::string out;
        if (RunTool({ "xdotool", "search", "--onlyvisible", "--name", kTitle }, &out) != 0 || out.empty())
            return false;
        std::string id = out.substr(0, out.find('\n'));
        if (RunTool({ "xdotool", "getwindowgeometry", "--shell", id }, &out) != 0)
            return false;
        auto field = [&out](const char* name) {
            size_t p = out.find(std::string("\n") + name + "=");
            return p == std::string::npos ? -1 : atoi(out.c_str() + p + strlen(name) + 2);
        };
        *x = field("X");
        *y = field("Y");
        *w = field("WIDTH");
        *h = field("HEIGHT");
        return true;
    }

    bool Photograph(std::vector<uint8_t>* rgb)
    {
        std::string path = m_sDir + "/screen.rgb";
        if (RunTool({ "import", "-display", m_sDisplay, "-window", "root", "-depth", "8", "rgb:" + path },
                nullptr)
            != 0)
            return false;
        return lextest::ReadFile(path, rgb) && rgb->size() == (size_t)kScreenW * kScreenH * 3;
    }

    host::CSdlWindow m_window;
    std::string m_sDir;
    std::string m_sDisplay;
    bool m_bParent = false;
    std::string m_sOldDisplay, m_sOldDriver;
    bool m_bEnvChanged = false;
    pid_t m_xvfb = -1;
};

} // namespace

TEST_F(WindowScreenshotTest, APresentedFrameIsOnTheScreen)
{
    if (m_bParent) {
        setenv("LEX_DDRAW_WINDOW_CHILD", "1", 1);
        // The sanitized child checks for leaks when it ends; the system libraries' own are known.
        setenv("LSAN_OPTIONS", "suppressions=" LEX_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0", 0);
        std::string out;
        int rc = RunTool(
            { "/proc/self/exe", "--gtest_filter=WindowScreenshotTest.APresentedFrameIsOnTheScreen" }, &out);
        unsetenv("LEX_DDRAW_WINDOW_CHILD");
        EXPECT_EQ(0, rc) << out;
        if (out.find("[  SKIPPED ]") != std::string::npos)
            GTEST_SKIP() << out;
        return;
    }
    host::WindowDesc desc = { kTitle, 1024, 768, false, false, true };
    ASSERT_TRUE(m_window.Open(desc));
    DIRECTDRAW2 dd(&m_window);
    DDSURFACEDESC d = Describe(0, 0, DDSCAPS_PRIMARYSURFACE);
    DIRECTDRAWSURFACE3* primary = nullptr;
    ASSERT_EQ(DD_OK, dd.CreateSurface(&d, &primary, nullptr));
    ASSERT_EQ(1024, primary->GetWidth());
    ASSERT_EQ(768, primary->GetHeight());
    d = Describe(1024, 768, DDSCAPS_RESERVED1 | DDSCAPS_BACKBUFFER);
    DIRECTDRAWSURFACE3* work = nullptr;
    ASSERT_EQ(DD_OK, dd.CreateSurface(&d, &work, nullptr));

    // Four quarters, and a white mark in the top left corner that tells up from down.
    const DWORD red = 0xFF0000FF, green = 0xFF00FF00, blue = 0xFFFF0000, grey = 0xFF808080;
    Fill(work, { 0, 0, 512, 384 }, red);
    Fill(work, { 512, 0, 1024, 384 }, green);
    Fill(work, { 0, 384, 512, 768 }, blue);
    Fill(work, { 512, 384, 1024, 768 }, grey);
    Fill(work, { 0, 0, 16, 8 }, 0xFFFFFFFF);

    struct Sample {
        int x, y;
        uint8_t r, g, b;
    } samples[] = {
        { 2, 2, 255, 255, 255 },
        { 15, 7, 255, 255, 255 },
        { 16, 8, 255, 0, 0 },
        { 511, 383, 255, 0, 0 },
        { 512, 0, 0, 255, 0 },
        { 1023, 383, 0, 255, 0 },
        { 0, 384, 0, 0, 255 },
        { 0, 767, 0, 0, 255 },
        { 512, 384, 128, 128, 128 },
        { 1023, 767, 128, 128, 128 },
    };
    std::string bad = "the window was not found";
    uint32_t start = host::ClockMs();
    while (host::ClockMs() - start < 20000) {
        // The windowed present: the work page onto the primary surface, shown at once.
        primary->Blt(nullptr, work, nullptr, DDBLT_WAIT, nullptr);
        int x, y, w, h;
        std::vector<uint8_t> rgb;
        if (FindWindow(&x, &y, &w, &h) && Photograph(&rgb)) {
            bad.clear();
            if (w != 1024 || h != 768)
                bad = "the window is " + std::to_string(w) + " x " + std::to_string(h);
            for (const Sample& s : samples) {
                int sx = x + s.x, sy = y + s.y;
                if (sx < 0 || sy < 0 || sx >= kScreenW || sy >= kScreenH) {
                    bad += "a sample lies off the screen; ";
                    continue;
                }
                const uint8_t* p = &rgb[((size_t)sy * kScreenW + sx) * 3];
                if (p[0] != s.r || p[1] != s.g || p[2] != s.b)
                    bad += "(" + std::to_string(s.x) + "," + std::to_string(s.y) + ") is "
                        + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2])
                        + "; ";
            }
            if (bad.empty())
                break;
        }
        host::ClockSleep(200);
    }
    EXPECT_EQ("", bad);
    work->Release();
    primary->Release();
}
