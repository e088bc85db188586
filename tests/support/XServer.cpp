// Programs, a private X server and photographs of its screen for the window tests.
#include "support/XServer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

#include "std/HostClock.h"
#include "support/TestEnv.h"

namespace lextest {

pid_t Spawn(const std::vector<std::string>& args, int outFd, ErrorOutput err)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int devNull = err == ErrorOutput::kDiscard ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
    // The child reports a failed exec through this pipe; a successful one closes it unwritten.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return -1;
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // A test killed by its time limit must not leave its game or X server running on: the child
        // goes with the test process (checked again, since the parent may have gone already).
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        if (outFd >= 0) {
            dup2(outFd, 1);
            if (err == ErrorOutput::kWithOutput)
                dup2(outFd, 2);
        }
        if (devNull >= 0)
            dup2(devNull, 2);
        execvp(argv[0], argv.data());
        int e = errno;
        ssize_t ignored = write(report[1], &e, sizeof(e));
        (void)ignored;
        _exit(127);
    }
    int failure = errno;
    close(report[1]);
    if (devNull >= 0)
        close(devNull);
    if (pid > 0) {
        ssize_t n;
        while ((n = read(report[0], &failure, sizeof(failure))) < 0 && errno == EINTR) {
        }
        if (n == (ssize_t)sizeof(failure)) {
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    close(report[0]);
    if (pid < 0) {
        fprintf(stderr, "cannot start %s: %s\n", args[0].c_str(), strerror(failure));
        return -1;
    }
    return pid;
}

int RunTool(const std::vector<std::string>& args, std::string* out, ErrorOutput err)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t pid = Spawn(args, fds[1], err);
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

int RunTestInChild(const std::string& test, const char* variable, const std::string& value, std::string* out,
    ErrorOutput err)
{
    setenv(variable, value.c_str(), 1);
    // The sanitized child checks for leaks when it ends; the system libraries' own are known.
    setenv("LSAN_OPTIONS", "suppressions=" LEX_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0", 0);
    int rc = RunTool({ "/proc/self/exe", "--gtest_filter=" + test }, out, err);
    unsetenv(variable);
    return rc;
}

void StopChild(pid_t* pid, int sig)
{
    if (*pid <= 0)
        return;
    kill(*pid, sig);
    waitpid(*pid, nullptr, 0);
    *pid = -1;
}

// What Xvfb said on its error output, less the two lines it prints for every display it finds taken
// on its way to a free one (-displayfd tries them from :0 up), which say nothing is wrong.
std::string XServer::ServerSaid() const
{
    std::vector<uint8_t> bytes;
    if (m_sDir.empty() || !ReadFile(m_sDir + "/xvfb.log", &bytes))
        return std::string();
    std::string said, text(bytes.begin(), bytes.end());
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (line.find("_XSERVTransSocketUNIXCreateListener: ...SocketCreateListener() failed") == std::string::npos
            && line.find("_XSERVTransMakeAllCOTSServerListeners: server already running") == std::string::npos
            && !line.empty())
            said += line + "\n";
    }
    return said;
}

bool XServer::Start(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
    m_sDir = MakeTempDir("lexxserver");
    // The server's error output goes to a file of its own, named when it does not come up.
    int log = open((m_sDir + "/xvfb.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The server writes the display number it chose to the pipe once it is ready.
    int fds[2];
    if (log < 0 || pipe(fds) != 0) {
        m_sError = std::string("no log or pipe for Xvfb: ") + strerror(errno);
        if (log >= 0)
            close(log);
        Stop();
        return false;
    }
    m_xvfb = Spawn({ "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                       std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp" },
        log, ErrorOutput::kWithOutput);
    close(fds[1]);
    close(log);
    if (m_xvfb <= 0) {
        close(fds[0]);
        m_sError = "Xvfb did not start";
        Stop();
        return false;
    }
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
    if (number.find('\n') == std::string::npos) {
        m_sError = "Xvfb did not report its display; it said:\n" + ServerSaid();
        Stop();
        return false;
    }
    m_sDisplay = ":" + number.substr(0, number.find('\n'));
    // The photographs are taken and read with ImageMagick and tesseract, whose OpenMP threads spin
    // for processors a loaded machine does not have (see PictureText.cpp): one thread each.
    setenv("OMP_THREAD_LIMIT", "1", 0);
    setenv("MAGICK_THREAD_LIMIT", "1", 0);
    return true;
}

void XServer::UseInThisProcess() const
{
    setenv("DISPLAY", m_sDisplay.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
}

bool XServer::StartWindowManager()
{
    m_wm = Spawn({ "openbox", "--sm-disable" }, -1, ErrorOutput::kDiscard);
    std::string out;
    uint32_t start = host::ClockMs();
    while (m_wm > 0 && host::ClockMs() - start < kPatienceMs) {
        if (RunTool({ "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }, &out) == 0
            && out.find("window id") != std::string::npos)
            break;
        // On a loaded machine the manager can give up on its first try at the display; it is started
        // again rather than waited for.
        if (waitpid(m_wm, nullptr, WNOHANG) == m_wm)
            m_wm = Spawn({ "openbox", "--sm-disable" }, -1, ErrorOutput::kDiscard);
        host::ClockSleep(50);
    }
    if (out.find("window id") == std::string::npos) {
        m_sError = "the window manager did not start: " + out;
        return false;
    }
    return true;
}

void XServer::Stop()
{
    StopChild(&m_wm);
    StopChild(&m_xvfb);
    if (!m_sDir.empty())
        RemoveTree(m_sDir);
    m_sDir.clear();
}

bool XServer::FindWindow(const std::string& name, WindowPlace* place, std::string* id, pid_t pid) const
{
    std::string out;
    std::vector<std::string> search = { "xdotool", "search", "--onlyvisible", "--name", name };
    if (pid > 0)
        search.insert(search.begin() + 2, { "--all", "--pid", std::to_string(pid) });
    if (RunTool(search, &out) != 0 || out.empty())
        return false;
    std::string window = out.substr(0, out.find('\n'));
    if (RunTool({ "xdotool", "getwindowgeometry", "--shell", window }, &out) != 0)
        return false;
    auto field = [&out](const char* what) {
        size_t p = out.find(std::string("\n") + what + "=");
        return p == std::string::npos ? -1 : atoi(out.c_str() + p + strlen(what) + 2);
    };
    place->x = field("X");
    place->y = field("Y");
    place->w = field("WIDTH");
    place->h = field("HEIGHT");
    if (id)
        *id = window;
    return true;
}

bool XServer::Photograph(std::vector<uint8_t>* rgb) const
{
    std::string path = m_sDir + "/screen.rgb";
    if (RunTool({ "import", "-display", m_sDisplay, "-window", "root", "-depth", "8", "rgb:" + path }) != 0)
        return false;
    return ReadFile(path, rgb) && rgb->size() == (size_t)m_nWidth * m_nHeight * 3;
}

void XServer::KeepPhotograph(const std::string& path) const
{
    RunTool({ "import", "-display", m_sDisplay, "-window", "root", path });
}

void XServer::KeepPhotograph(const std::string& path, int x, int y, int w, int h) const
{
    std::string crop = std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y);
    RunTool({ "import", "-display", m_sDisplay, "-window", "root", "-crop", crop, "+repage", path });
}

const uint8_t* XServer::Pixel(const std::vector<uint8_t>& rgb, int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight || rgb.size() < (size_t)m_nWidth * m_nHeight * 3)
        return nullptr;
    return &rgb[((size_t)y * m_nWidth + x) * 3];
}

bool XServer::PhotographArea(int x, int y, int w, int h, std::vector<uint8_t>* out) const
{
    std::vector<uint8_t> rgb;
    if (!Photograph(&rgb))
        return false;
    out->clear();
    for (int row = 0; row < h; row++)
        for (int col = 0; col < w; col++) {
            const uint8_t* p = Pixel(rgb, x + col, y + row);
            if (!p)
                return false;
            out->insert(out->end(), p, p + 3);
        }
    return true;
}

bool XLink::Start(const XServer& server)
{
    m_sServerPath = "/tmp/.X11-unix/X" + server.Display().substr(1);
    m_bCut = false;
    m_nConnections = 0;
    // A client looks for display N in the abstract namespace first, where a name is taken or free
    // at once, with no file left behind. The numbers from 700 up stand clear of those servers pick
    // (-displayfd takes the first free from 0).
    for (int n = 700 + getpid() % 200; n < 1200 && m_nListen < 0; n++) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
        memcpy(addr.sun_path + 1, name.c_str(), name.size());
        socklen_t len = (socklen_t)(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (fd >= 0 && bind(fd, (sockaddr*)&addr, len) == 0 && listen(fd, 8) == 0) {
            m_nListen = fd;
            m_sDisplay = ":" + std::to_string(n);
        } else if (fd >= 0)
            close(fd);
    }
    if (m_nListen < 0 || pipe2(m_wake, O_CLOEXEC) != 0) {
        m_sError = std::string("no display for the link: ") + strerror(errno);
        Stop();
        return false;
    }
    m_thread = std::thread([this] { Pump(); });
    return true;
}

void XLink::Cut()
{
    m_bCut = true;
    char c = 'c';
    ssize_t ignored = write(m_wake[1], &c, 1);
    (void)ignored;
}

void XLink::Stop()
{
    if (m_thread.joinable()) {
        char c = 's';
        ssize_t ignored = write(m_wake[1], &c, 1);
        (void)ignored;
        m_thread.join();
    }
    for (int* fd : { &m_nListen, &m_wake[0], &m_wake[1] }) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

void XLink::Pump()
{
    // Each connection: the client's end and the server's.
    struct Pair {
        int client, server;
        bool cut;
    };
    std::vector<Pair> pairs;
    auto cutPair = [](Pair& p) {
        // The client's writes fail from now on; its reads go on. What it wrote before still goes to
        // the server, so that no request it made waits for an answer that never comes.
        shutdown(p.client, SHUT_RD);
        p.cut = true;
        char buf[65536];
        ssize_t n;
        while ((n = recv(p.client, buf, sizeof buf, MSG_DONTWAIT)) > 0)
            for (ssize_t done = 0; done < n;) {
                ssize_t w = send(p.server, buf + done, (size_t)(n - done), MSG_NOSIGNAL);
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    return;
                done += w;
            }
    };
    bool stopping = false;
    while (!stopping) {
        std::vector<pollfd> fds = { { m_wake[0], POLLIN, 0 }, { m_nListen, POLLIN, 0 } };
        for (const Pair& p : pairs) {
            fds.push_back({ p.client, (short)(p.cut ? 0 : POLLIN), 0 });
            fds.push_back({ p.server, POLLIN, 0 });
        }
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            char c = 0;
            if (read(m_wake[0], &c, 1) == 1 && c == 's')
                stopping = true;
        }
        if (m_bCut)
            for (Pair& p : pairs)
                if (!p.cut)
                    cutPair(p);
        if (fds[1].revents & POLLIN) {
            int client = accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
            int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr = {};
            addr.sun_family = AF_UNIX;
            memcpy(addr.sun_path, m_sServerPath.c_str(), std::min(m_sServerPath.size(), sizeof addr.sun_path - 1));
            if (client >= 0 && server >= 0 && connect(server, (sockaddr*)&addr, sizeof addr) == 0) {
                pairs.push_back({ client, server, false });
                if (m_bCut)
                    cutPair(pairs.back());
                m_nConnections++;
            } else {
                if (client >= 0)
                    close(client);
                if (server >= 0)
                    close(server);
            }
        }
        // Bytes one way or the other; a pair goes when either end does.
        std::vector<Pair> kept;
        size_t polled = (fds.size() - 2) / 2;
        for (size_t i = 0; i < polled; i++) {
            Pair& p = pairs[i];
            const pollfd& c = fds[2 + i * 2];
            const pollfd& sv = fds[3 + i * 2];
            bool alive = true;
            char buf[65536];
            auto pass = [&](int from, int to) {
                ssize_t n = read(from, buf, sizeof buf);
                if (n <= 0)
                    return false;
                for (ssize_t done = 0; done < n;) {
                    ssize_t w = send(to, buf + done, (size_t)(n - done), MSG_NOSIGNAL);
                    if (w < 0 && errno == EINTR)
                        continue;
                    if (w <= 0)
                        return false;
                    done += w;
                }
                return true;
            };
            if (p.cut && (c.revents & (POLLHUP | POLLERR)))
                alive = false; // the client is gone
            else if (!p.cut && (c.revents & (POLLIN | POLLHUP | POLLERR)))
                alive = pass(p.client, p.server);
            if (alive && (sv.revents & (POLLIN | POLLHUP | POLLERR)))
                alive = pass(p.server, p.client);
            if (alive)
                kept.push_back(p);
            else {
                close(p.client);
                close(p.server);
            }
        }
        // Those accepted in this turn were not polled yet.
        for (size_t i = polled; i < pairs.size(); i++)
            kept.push_back(pairs[i]);
        pairs.swap(kept);
    }
    for (const Pair& p : pairs) {
        close(p.client);
        close(p.server);
    }
}

int PictureDifferences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int n = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3 * 97)
        if (abs(a[i] - b[i]) + abs(a[i + 1] - b[i + 1]) + abs(a[i + 2] - b[i + 2]) > 30)
            n++;
    return n;
}

} // namespace lextest
