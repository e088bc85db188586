/*
 * Gives tests their temporary folders, file contents, environment changes and plain loopback
 * sockets. File helpers mostly report failure through their result, while a temporary folder that
 * cannot be made aborts the process. The socket helpers build on each other: PostFrom connects,
 * sends the request and gathers the reply through ReadUntilClosed, which is ReadUntil with a
 * condition that never holds, and ReplyBody then splits what came. Descriptors from ConnectFrom
 * belong to the caller, who must close them.
 */
#include "support/TestEnv.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace lextest {

std::string MakeTempDir(const char* prefix)
{
    const char* tmp = getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp replaces the six X's in place, so it needs a writable buffer with its own
    // terminating zero.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        perror("mkdtemp");
        abort();
    }
    return std::string(buf.data());
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void RemoveTree(const std::string& path)
{
    std::error_code ec;
    // The error_code form reports a failure instead of throwing, which matters to callers such as
    // destructors.
    std::filesystem::remove_all(path, ec);
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* out)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    // Cleared only after the file has opened, so a failed open leaves *out as it was.
    out->clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        out->insert(out->end(), buf, buf + n);
    fclose(f);
    return true;
}

bool WriteFile(const std::string& path, const void* data, size_t size)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(data, 1, size, f) == size;
    // fclose stands first so that it runs even after a short write. It also flushes the buffer, so
    // a full disk may show only here.
    return fclose(f) == 0 && ok;
}

bool WriteFile(const std::string& path, const std::string& text)
{
    return WriteFile(path, text.data(), text.size());
}

std::string Fixture(const std::string& name) { return std::string(LEX_FIXTURES_DIR) + "/" + name; }

bool DataFolderWith(const std::string& dir, const std::string& config)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (fs::directory_iterator it(LEX_DATA_DIR, ec), end; !ec && it != end; it.increment(ec)) {
        fs::path link = fs::path(dir) / it->path().filename();
        fs::remove(link, ec); // a link left by an earlier start
        fs::create_symlink(it->path(), link, ec);
    }
    if (ec)
        return false;
    // Never written through a link into the built folder.
    fs::remove(dir + "/config.qnf", ec);
    return WriteFile(dir + "/config.qnf", config);
}

void ScopedEnv::Set(const char* name, const char* value)
{
    const char* old = getenv(name);
    // The old value is copied before setenv can invalidate getenv's pointer. The flag tells a
    // variable set to "" from one that was not set.
    m_saved.push_back({ name, old ? old : "", old != nullptr });
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    // The order matters when one name was set twice: the second entry holds the first new value,
    // and only the first entry holds the original.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->bSet)
            setenv(it->sName.c_str(), it->sValue.c_str(), 1);
        else
            unsetenv(it->sName.c_str());
    }
}

std::vector<uint8_t> SolidBmp(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    // BMP rows are padded to a multiple of 4 bytes: for w = 5, 15 bytes become 16, and with h = 2
    // the file is 54 + 32 = 86 bytes.
    const int row = (w * 3 + 3) & ~3;
    const int size = 54 + row * h;
    std::vector<uint8_t> f((size_t)size, 0);
    auto put32 = [&f](int at, uint32_t v) {
        // Lowest byte first, as BMP wants it, whatever the machine's own order.
        for (int i = 0; i < 4; i++)
            f[(size_t)at + i] = (uint8_t)(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, (uint32_t)size);
    // The pixels start after the 14-byte file header and the 40-byte information header.
    put32(10, 54);
    put32(14, 40);
    put32(18, (uint32_t)w);
    put32(22, (uint32_t)h);
    f[26] = 1;
    f[28] = 24;
    put32(34, (uint32_t)(row * h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* p = &f[54 + (size_t)y * row + (size_t)x * 3];
            // BMP stores blue first. Row padding keeps the zeros the vector was filled with.
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    return f;
}

} // namespace lextest

int lextest::FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    int port = 0;
    // The port in sa is still 0, which asks the kernel to choose one; getsockname then reads the
    // choice back. On any failure the result stays 0.
    if (fd >= 0 && bind(fd, (sockaddr*)&sa, sizeof sa) == 0 && getsockname(fd, (sockaddr*)&sa, &len) == 0)
        port = ntohs(sa.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

int lextest::ConnectFrom(int port, const char* from)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a {};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, from, &a.sin_addr);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons((uint16_t)port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // Binding before connecting fixes the source address the server sees; its port is left at 0
    // for the kernel to pick.
    if (bind(fd, (sockaddr*)&a, sizeof(a)) != 0 || connect(fd, (sockaddr*)&to, sizeof(to)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool lextest::SendAll(int fd, const std::string& data)
{
    for (size_t at = 0; at < data.size();) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would end the test process.
        ssize_t n = send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        at += (size_t)n;
    }
    return true;
}

bool lextest::ReadUntil(int fd, int ms, std::string* got, const std::function<bool(const std::string&)>& done,
    bool* closed)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    if (closed)
        *closed = false;
    // The condition is asked before the clock and before any read, so text already in *got can
    // satisfy it, and bytes that came just before the deadline still count.
    while (!done(*got)) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        pollfd p { fd, POLLIN, 0 };
        // Waiting in slices of 50 ms lets the deadline be checked while the peer is silent.
        if (poll(&p, 1, 50) <= 0)
            continue;
        char buf[8192];
        ssize_t n = recv(fd, buf, sizeof(buf), 0);
        // A receive error counts as closed, just as an orderly end does.
        if (n <= 0) {
            if (closed)
                *closed = true;
            return false;
        }
        got->append(buf, (size_t)n);
    }
    return true;
}

std::string lextest::ReadUntilClosed(int fd, int ms, bool* closed)
{
    std::string got;
    ReadUntil(fd, ms, &got, [](const std::string&) { return false; }, closed);
    return got;
}

std::string lextest::PostFrom(int port, const std::string& path, const std::string& body, const char* from, int ms,
    const std::string& headers)
{
    int fd = ConnectFrom(port, from);
    if (fd < 0)
        return std::string();
    std::string got;
    // No Connection header is sent unless headers holds one, so a server that keeps the connection
    // open makes this wait the full ms.
    if (SendAll(fd, "POST " + path + " HTTP/1.1\r\nHost: x\r\n" + headers + "Content-Length: "
                + std::to_string(body.size()) + "\r\n\r\n" + body))
        got = ReadUntilClosed(fd, ms);
    close(fd);
    return got;
}

std::string lextest::ReplyBody(const std::string& reply, std::string* status)
{
    // The first blank line ends the header: "HTTP/1.1 200 OK\r\nA: b\r\n\r\nhi" gives the body
    // "hi" and the status "HTTP/1.1 200 OK". Without it *status is left untouched.
    size_t end = reply.find("\r\n\r\n");
    if (end == std::string::npos)
        return std::string();
    if (status)
        *status = reply.substr(0, reply.find("\r\n"));
    return reply.substr(end + 4);
}
