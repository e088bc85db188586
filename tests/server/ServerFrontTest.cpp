// lexitrope2-server's HTTP front against strangers, on a real listener on 127.0.0.1: silent and
// slow connections by the thousand while a normal client is answered quickly, the time limits that
// close them, hostile headers and lengths answered at once, the share of idle connections per
// address (a busy address behind a NAT served beside a stranger holding its share, ApacheBench
// included), a fresh address served while the connections in all are full, the memory partial
// bodies hold, replies of the right length on kept-alive connections, and numbers too large for
// 64 bits refused.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ServerApp.h"
#include "ServerServices.h"
#include "support/ServerUnderTest.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

typedef std::chrono::steady_clock Clock;

const std::string kKeyFile = std::string(LEX_SOURCE_DIR) + "/data/online/scrambler.key";
const std::string kRead = "action=getscores&board=classic_daily&start=1&end=20";

double MsSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// One reply read by its Content-Length, as a kept-alive client must; empty when none came whole.
std::string ReadReply(int fd, std::string* pending)
{
    auto start = Clock::now();
    for (;;) {
        size_t end = pending->find("\r\n\r\n");
        if (end != std::string::npos) {
            std::string head = pending->substr(0, end);
            std::transform(head.begin(), head.end(), head.begin(), ::tolower);
            size_t at = head.find("content-length:");
            if (at == std::string::npos)
                return std::string();
            size_t length = strtoul(head.c_str() + at + 15, nullptr, 10);
            if (pending->size() >= end + 4 + length) {
                std::string body = pending->substr(end + 4, length);
                pending->erase(0, end + 4 + length);
                return body;
            }
        }
        if (MsSince(start) > 10000)
            return std::string();
        pollfd p { fd, POLLIN, 0 };
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buf[4096];
        ssize_t n = recv(fd, buf, sizeof(buf), 0);
        if (n <= 0)
            return std::string();
        pending->append(buf, (size_t)n);
    }
}

std::string PostText(const std::string& path, const std::string& body, const char* version = "HTTP/1.1",
    const char* extra = "")
{
    return "POST " + path + " " + version + "\r\nHost: 127.0.0.1\r\n" + extra
        + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size())
        + "\r\n\r\n" + body;
}

struct ServerFront : ::testing::Test {
    static void SetUpTestSuite()
    {
        // A connection the server closes while the test still writes is a result, not the end.
        signal(SIGPIPE, SIG_IGN);
        // A thousand connections and their server ends in one process.
        rlimit r;
        if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
            r.rlim_cur = r.rlim_max;
            setrlimit(RLIMIT_NOFILE, &r);
        }
    }
    void SetUp() override
    {
        dir = lextest::MakeTempDir("lexfront");
        settings.m_nPort = 0;
        settings.m_sDataFile = dir + "/server.db";
        settings.m_sKeyFile = kKeyFile;
    }
    void TearDown() override
    {
        for (int fd : fds)
            close(fd);
        app.Term();
        lextest::RemoveTree(dir);
    }
    bool Start()
    {
        if (!app.Init(settings) || !app.Start())
            return false;
        // One row on the board, and the board's reply as the services word it: what every read
        // over HTTP must bring back byte for byte.
        CServerReply reply;
        app.Table().Dispatch(WIRE_PATH_LEADERBOARD,
            "name[1]=Ann&score[1]=5&gameguid[1]=g1&action=addscores&board=classic_daily", &reply);
        app.Table().Dispatch(WIRE_PATH_LEADERBOARD, kRead, &reply);
        board = reply.m_sBody;
        return reply.m_sBody.rfind("retval=ok&", 0) == 0 && reply.m_sBody.find("name[1]=Ann") != std::string::npos;
    }
    // Waits until the server counts this many open connections, at most 30 s.
    bool WaitForConnections(int n)
    {
        for (int i = 0; i < 3000 && app.Http().OpenConnections() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return app.Http().OpenConnections() >= n;
    }

    std::string dir;
    ServerSettings settings;
    CServerApp app;
    std::string board;
    std::vector<int> fds;
};

TEST_F(ServerFront, ANormalClientIsAnsweredQuicklyBesideAThousandSilentAndTwentySlowConnections)
{
    // Limits far enough that the strangers stay connected for the whole test: what is measured is
    // that they cost the others nothing, not that they are cut.
    settings.m_Limits.m_nIdleSeconds = 120;
    settings.m_Limits.m_nRequestSeconds = 120;
    ASSERT_TRUE(Start());
    // The silent ones come from twenty addresses, fifty each, under the cap per address.
    for (int i = 0; i < 1000; ++i) {
        std::string from = "127.0.1." + std::to_string(1 + i / 50);
        int fd = lextest::ConnectFrom(app.Port(), from.c_str());
        ASSERT_GE(fd, 0) << i;
        fds.push_back(fd);
    }
    std::vector<int> slow;
    std::string slowText = PostText(WIRE_PATH_LEADERBOARD, kRead);
    for (int i = 0; i < 20; ++i) {
        int fd = lextest::ConnectFrom(app.Port(), "127.0.2.1");
        ASSERT_GE(fd, 0);
        fds.push_back(fd);
        slow.push_back(fd);
    }
    ASSERT_TRUE(WaitForConnections(1020)) << app.Http().OpenConnections();

    std::atomic<bool> done { false };
    std::thread dribble([&] {
        // A byte every 2 s on each slow connection, never the whole request.
        for (size_t at = 0; !done && at + 1 < slowText.size(); ++at) {
            for (int fd : slow)
                send(fd, slowText.data() + at, 1, MSG_NOSIGNAL);
            for (int i = 0; i < 40 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });

    // Half the normal requests on a new connection each, half on one kept alive, over some 6 s.
    std::vector<double> ms;
    httplib::Client kept("127.0.0.1", app.Port());
    kept.set_keep_alive(true);
    for (int i = 0; i < 300; ++i) {
        auto start = Clock::now();
        httplib::Result res = i % 2 ? kept.Post(WIRE_PATH_LEADERBOARD, kRead, "application/x-www-form-urlencoded")
                                    : httplib::Client("127.0.0.1", app.Port())
                                          .Post(WIRE_PATH_LEADERBOARD, kRead, "application/x-www-form-urlencoded");
        ms.push_back(MsSince(start));
        ASSERT_TRUE(res) << i;
        EXPECT_EQ(res->body, board) << i;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    done = true;
    dribble.join();
    std::sort(ms.begin(), ms.end());
    double p99 = ms[ms.size() * 99 / 100];
    EXPECT_LT(p99, 200.0) << "p50 " << ms[ms.size() / 2] << " ms, max " << ms.back() << " ms";
    // The strangers were there all along.
    EXPECT_GE(app.Http().OpenConnections(), 1020);
}

TEST_F(ServerFront, SilentAndSlowConnectionsAreClosedByTheirLimits)
{
    settings.m_Limits.m_nIdleSeconds = 1;
    settings.m_Limits.m_nRequestSeconds = 2;
    ASSERT_TRUE(Start());
    int silent = lextest::ConnectFrom(app.Port());
    int kept = lextest::ConnectFrom(app.Port());
    ASSERT_TRUE(silent >= 0 && kept >= 0);
    fds = { silent, kept };

    // A kept-alive connection that was answered, then left idle, is closed like a silent one.
    std::string pending;
    ASSERT_TRUE(lextest::SendAll(kept, PostText(WIRE_PATH_LEADERBOARD, kRead)));
    EXPECT_EQ(ReadReply(kept, &pending), board);
    bool closed = false;
    auto start = Clock::now();
    lextest::ReadUntilClosed(silent, 10000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_LT(MsSince(start), 4000.0);
    lextest::ReadUntilClosed(kept, 10000, &closed);
    EXPECT_TRUE(closed);

    // A byte every 300 ms keeps a connection from ever being silent; its request's time still ends.
    std::string text = PostText(WIRE_PATH_LEADERBOARD, kRead);
    int slow = lextest::ConnectFrom(app.Port());
    ASSERT_GE(slow, 0);
    fds.push_back(slow);
    start = Clock::now();
    closed = false;
    for (size_t at = 0; at < text.size() && !closed; ++at) {
        send(slow, text.data() + at, 1, MSG_NOSIGNAL);
        lextest::ReadUntilClosed(slow, 300, &closed);
    }
    EXPECT_TRUE(closed);
    EXPECT_GT(MsSince(start), 1500.0);
    EXPECT_LT(MsSince(start), 6000.0);
}

TEST_F(ServerFront, HostileHeadersAndLengthsAreAnsweredAtOnceAndTheServerGoesOn)
{
    ASSERT_TRUE(Start());
    std::string manyHeaders = "POST " WIRE_PATH_LEADERBOARD " HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 20000; ++i)
        manyHeaders += "X-" + std::to_string(i) + ": y\r\n";
    std::string overHeaderCount = "POST " WIRE_PATH_LEADERBOARD " HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 150; ++i)
        overHeaderCount += "X-" + std::to_string(i) + ": y\r\n";
    struct {
        const char* what;
        std::string request;
        const char* status; // the reply's status line starts so; empty: the server may just close
    } cases[] = {
        { "20,000 headers", manyHeaders + "\r\n", "" },
        { "more header lines than allowed", overHeaderCount + "Content-Length: 0\r\n\r\n", "HTTP/1.1 431" },
        { "one header of 100 kB", "POST / HTTP/1.1\r\nHost: x\r\nX: " + std::string(100000, 'a') + "\r\n\r\n", "" },
        { "Content-Length -1", "POST " WIRE_PATH_LEADERBOARD " HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\nabc",
            "HTTP/1.1 400" },
        { "Content-Length past the body limit",
            "POST " WIRE_PATH_LEADERBOARD " HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999\r\n\r\nabc",
            "HTTP/1.1 413" },
        { "Content-Length past 64 bits",
            "POST " WIRE_PATH_LEADERBOARD " HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999999\r\n\r\n",
            "HTTP/1.1 4" },
        { "not HTTP", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) + "\r\n\r\n", "" },
    };
    for (auto& c : cases) {
        int fd = lextest::ConnectFrom(app.Port());
        ASSERT_GE(fd, 0) << c.what;
        auto start = Clock::now();
        lextest::SendAll(fd, c.request);
        shutdown(fd, SHUT_WR);
        bool closed = false;
        std::string reply = lextest::ReadUntilClosed(fd, 8000, &closed);
        close(fd);
        EXPECT_TRUE(closed) << c.what;
        EXPECT_LT(MsSince(start), 3000.0) << c.what;
        EXPECT_EQ(reply.rfind(c.status, 0), 0u) << c.what << ": " << reply.substr(0, 80);
        httplib::Client good("127.0.0.1", app.Port());
        auto res = good.Post(WIRE_PATH_LEADERBOARD, kRead, "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->body, board) << c.what;
    }
}

TEST_F(ServerFront, AnAddressKeepsItsShareOfIdleConnectionsAndItsOldestIdleOnesGoFirst)
{
    settings.m_Limits.m_nMaxPerAddress = 8;
    settings.m_Limits.m_nIdleSeconds = 120;
    ASSERT_TRUE(Start());
    std::vector<int> old, young;
    for (int i = 0; i < 8; ++i) {
        old.push_back(lextest::ConnectFrom(app.Port(), "127.0.3.1"));
        ASSERT_GE(old.back(), 0);
        fds.push_back(old.back());
    }
    ASSERT_TRUE(WaitForConnections(8));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 8; ++i) {
        young.push_back(lextest::ConnectFrom(app.Port(), "127.0.3.1"));
        ASSERT_GE(young.back(), 0);
        fds.push_back(young.back());
    }
    // Meanwhile the address's own busy clients are all served: they hold no idle place.
    std::vector<std::thread> busy;
    std::atomic<int> served { 0 };
    for (int t = 0; t < 16; ++t)
        busy.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                int fd = lextest::ConnectFrom(app.Port(), "127.0.3.1");
                std::string pending;
                if (fd >= 0 && lextest::SendAll(fd, PostText(WIRE_PATH_LEADERBOARD, kRead)) && ReadReply(fd, &pending) == board)
                    ++served;
                if (fd >= 0)
                    close(fd);
            }
        });
    for (auto& t : busy)
        t.join();
    EXPECT_EQ(served, 160);
    // Once the young ones have settled, the address holds 16 idle connections: its eight oldest go.
    for (int fd : old) {
        bool closed = false;
        lextest::ReadUntilClosed(fd, 5000, &closed);
        EXPECT_TRUE(closed);
    }
    for (int fd : young) {
        bool closed = false;
        lextest::ReadUntilClosed(fd, 300, &closed);
        EXPECT_FALSE(closed);
    }
}

// ApacheBench's summary: requests that failed and replies that were not 2xx (-1 when it gave none).
void AbFailures(const std::string& out, int* failed, int* non2xx)
{
    *failed = -1;
    *non2xx = 0;
    size_t at = out.find("Failed requests:");
    if (at != std::string::npos)
        *failed = atoi(out.c_str() + at + 16);
    at = out.find("Non-2xx responses:");
    if (at != std::string::npos)
        *non2xx = atoi(out.c_str() + at + 18);
}

TEST_F(ServerFront, ABusyAddressIsServedWhileAStrangerThereHoldsItsShareOfIdleConnections)
{
    settings.m_Limits.m_nIdleSeconds = 120;
    settings.m_Limits.m_nRequestSeconds = 120;
    ASSERT_TRUE(Start());
    // A stranger behind the same address (a NAT) holds the address's whole share of idle places.
    for (int i = 0; i < settings.m_Limits.m_nMaxPerAddress; ++i) {
        int fd = lextest::ConnectFrom(app.Port(), "127.0.4.1");
        ASSERT_GE(fd, 0);
        fds.push_back(fd);
    }
    ASSERT_TRUE(WaitForConnections(settings.m_Limits.m_nMaxPerAddress));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::string bodyFile = dir + "/body";
    FILE* f = fopen(bodyFile.c_str(), "wb");
    ASSERT_TRUE(f);
    fputs(kRead.c_str(), f);
    fclose(f);
    std::string url = "http://127.0.0.1:" + std::to_string(app.Port()) + WIRE_PATH_LEADERBOARD;
    for (bool keepAlive : { false, true }) {
        std::vector<std::string> ab = { "ab", "-q", "-c", "200", "-n", "5000", "-s", "30", "-B", "127.0.4.1", "-p",
            bodyFile, "-T", "application/x-www-form-urlencoded" };
        if (keepAlive)
            ab.push_back("-k");
        ab.push_back(url);
        std::string out;
        ASSERT_EQ(lextest::RunTool(ab, &out, lextest::ErrorOutput::kWithOutput), 0)
            << "ApacheBench (Debian's apache2-utils, see scripts/setup): " << out;
        int failed = 0, non2xx = 0;
        AbFailures(out, &failed, &non2xx);
        EXPECT_EQ(failed, 0) << out;
        EXPECT_EQ(non2xx, 0) << out;
        size_t rate = out.find("Requests per second:");
        printf("ab -c 200 -n 5000%s beside %d idle links: %s\n", keepAlive ? " -k" : "",
            settings.m_Limits.m_nMaxPerAddress,
            rate == std::string::npos ? "?" : out.substr(rate, out.find('\n', rate) - rate).c_str());
    }
    // The stranger's links were never over the share, so they are all still there.
    EXPECT_GE(app.Http().OpenConnections(), settings.m_Limits.m_nMaxPerAddress);
}

// Keep-alive is worth having: a top-20 read from 50 clients at once, with a connection each and
// with kept-alive ones, in one run. A request's own cost (a page read this second and not changed
// since answered on the listener's thread, statements kept prepared, no lock of the whole process
// at each allocation) is small beside a connection's, so keeping one at least doubles the requests
// a second; under the sanitizers the figures are only shown. The page kept gives way to a post.
TEST_F(ServerFront, KeepAliveServesAtLeastTwiceTheRequestsOfNewConnections)
{
    ASSERT_TRUE(Start());
    std::string rows = "action=addscores&board=classic_daily";
    for (int r = 1; r <= 30; ++r)
        rows += "&name[" + std::to_string(r) + "]=N" + std::to_string(r) + "&score[" + std::to_string(r)
            + "]=" + std::to_string(r) + "&gameguid[" + std::to_string(r) + "]=K" + std::to_string(r);
    CServerReply reply;
    app.Table().Dispatch(WIRE_PATH_LEADERBOARD, rows, &reply);
    ASSERT_EQ(reply.m_sBody.rfind("retval=ok&", 0), 0u) << reply.m_sBody;
    std::string bodyFile = dir + "/body";
    FILE* f = fopen(bodyFile.c_str(), "wb");
    ASSERT_TRUE(f);
    fputs(kRead.c_str(), f);
    fclose(f);
    std::string url = "http://127.0.0.1:" + std::to_string(app.Port()) + WIRE_PATH_LEADERBOARD;
    // Two rounds of each, one after the other, so that a busy moment of the machine falls on both.
    double rate[2] = { 0, 0 };
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const char* requests = "5000";
#else
    const char* requests = "20000";
#endif
    for (int round = 0; round < 4; ++round) {
        bool keepAlive = round % 2 == 1;
        std::vector<std::string> ab = { "ab", "-q", "-c", "50", "-n", requests, "-s", "30", "-p", bodyFile, "-T",
            "application/x-www-form-urlencoded" };
        if (keepAlive)
            ab.push_back("-k");
        ab.push_back(url);
        std::string out;
        ASSERT_EQ(lextest::RunTool(ab, &out, lextest::ErrorOutput::kWithOutput), 0) << out;
        int failed = 0, non2xx = 0;
        AbFailures(out, &failed, &non2xx);
        EXPECT_EQ(failed, 0) << out;
        EXPECT_EQ(non2xx, 0) << out;
        size_t at = out.find("Requests per second:");
        ASSERT_NE(at, std::string::npos) << out;
        rate[keepAlive] += atof(out.c_str() + at + 20) / 2;
    }
    printf("ab -c 50 -n %s, a top-20 read: %.0f requests/s with a new connection each, %.0f with keep-alive "
           "(%.2fx)\n", requests, rate[0], rate[1], rate[1] / rate[0]);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_GE(rate[1], 2 * rate[0]);
#endif
    // The page kept for those reads gives way to the next change at once.
    app.Table().Dispatch(WIRE_PATH_LEADERBOARD, "action=addscores&board=classic_daily&name[1]=Top&score[1]=99&gameguid[1]=T",
        &reply);
    ASSERT_EQ(reply.m_sBody, "retval=ok&rank[1]=1");
    int fd = lextest::ConnectFrom(app.Port());
    ASSERT_GE(fd, 0);
    fds.push_back(fd);
    std::string request = PostText(WIRE_PATH_LEADERBOARD, kRead), pending;
    ASSERT_EQ(send(fd, request.data(), request.size(), 0), (ssize_t)request.size());
    EXPECT_EQ(ReadReply(fd, &pending).rfind("retval=ok&gameguid[1]=T&name[1]=Top&score[1]=99&rank[1]=1&", 0), 0u);
}

TEST_F(ServerFront, AFreshAddressDoesNotWaitWhileManyAddressesHoldAlmostTheirShareEach)
{
    settings.m_Limits.m_nIdleSeconds = 120;
    settings.m_Limits.m_nRequestSeconds = 120;
    ASSERT_TRUE(Start());
    // 33 x 63: more idle connections than the server holds in all, none over its address's share.
    for (int a = 0; a < 33; ++a) {
        std::string from = "127.0.5." + std::to_string(1 + a);
        for (int i = 0; i < 63; ++i) {
            int fd = lextest::ConnectFrom(app.Port(), from.c_str());
            ASSERT_GE(fd, 0) << from << " " << i;
            fds.push_back(fd);
        }
    }
    ASSERT_TRUE(WaitForConnections(settings.m_Limits.m_nMaxConnections));
    std::vector<double> ms;
    for (int i = 0; i < 50; ++i) {
        auto start = Clock::now();
        int fd = lextest::ConnectFrom(app.Port(), "127.0.6.1");
        ASSERT_GE(fd, 0);
        std::string pending;
        EXPECT_TRUE(lextest::SendAll(fd, PostText(WIRE_PATH_LEADERBOARD, kRead)));
        EXPECT_EQ(ReadReply(fd, &pending), board) << i;
        close(fd);
        ms.push_back(MsSince(start));
    }
    std::sort(ms.begin(), ms.end());
    printf("a fresh address beside 33 x 63 idle links: p50 %.1f ms, slowest %.1f ms of 50\n", ms[ms.size() / 2],
        ms.back());
    EXPECT_LT(ms.back(), 1000.0) << "p50 " << ms[ms.size() / 2] << " ms";
}

// The resident memory of a process in kB, from /proc.
long ResidentKb(pid_t pid)
{
    std::string path = "/proc/" + std::to_string(pid) + "/status";
    FILE* f = fopen(path.c_str(), "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    while (fgets(line, sizeof(line), f))
        if (!strncmp(line, "VmRSS:", 6))
            kb = atol(line + 6);
    fclose(f);
    return kb;
}

TEST(ServerFrontMemory, PartialBodiesFromManyAddressesHoldOnlyTheBodyMemoryAndOthersAreServed)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer's shadow is several times the memory the server touches";
#endif
    signal(SIGPIPE, SIG_IGN);
    std::string dir = lextest::MakeTempDir("lexbodies");
    lextest::ServerUnderTest server;
    std::vector<std::string> command = { LEX_SERVER_EXE, "--port", "0", "--data", dir + "/server.db", "--key",
        kKeyFile, "--party-port", "0", "--party-tcp-port", "0", "--idle-seconds", "120", "--request-seconds",
        "120" };
#if defined(__SANITIZE_ADDRESS__)
    // What the sanitizer keeps of freed memory is its own, not the server's.
    const char* asan = getenv("ASAN_OPTIONS");
    command.insert(command.begin(),
        { "env", std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":quarantine_size_mb=8" });
#endif
    int port = server.Start(command);
    ASSERT_GT(port, 0) << server.Error();
    long before = ResidentKb(server.Pid());
    // 420 bodies of 1 MB, each sent but for its last byte, from 11 addresses.
    std::string head = PostText(WIRE_PATH_LEADERBOARD, std::string(SERVERFORM_MAX_BODY, 'a'));
    head.resize(head.size() - 1);
    std::vector<int> held;
    for (int i = 0; i < 420; ++i) {
        std::string from = "127.0.7." + std::to_string(1 + i % 11);
        int fd = lextest::ConnectFrom(port, from.c_str());
        ASSERT_GE(fd, 0) << i;
        held.push_back(fd);
        ASSERT_TRUE(lextest::SendAll(fd, head)) << i;
    }
    // The server has read every byte once it answers a request sent after them; and a player's
    // post from another address is served, not told the server is busy.
    httplib::Client c("127.0.0.1", port);
    auto res = c.Post(WIRE_PATH_LEADERBOARD, kRead, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "retval=ok&");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    long after = ResidentKb(server.Pid());
    printf("server resident memory: %ld kB before, %ld kB holding 420 partial 1 MB bodies\n", before, after);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer shadows what the server touches: the goal is Release's, here only its growth.
    EXPECT_LT(after - before, 2 * 128 * 1024);
#else
    EXPECT_LT(after, 128 * 1024);
#endif
    for (int fd : held)
        close(fd);
    server.Stop();
    lextest::RemoveTree(dir);
}

TEST_F(ServerFront, KeptAliveConnectionsGetEveryReplyWholeInBothHttpVersions)
{
    ASSERT_TRUE(Start());
    // Replies of different lengths one after another on one connection: a reply cut or run on
    // would show as the next one read wrong. HTTP/1.0 with Keep-Alive is what ApacheBench sends.
    const std::string expected[] = { board, "retval=ok&valid=false",
        "retval=error&reason=unknownaction" };
    const std::pair<const char*, std::string> requests[] = { { WIRE_PATH_LEADERBOARD, kRead },
        { WIRE_PATH_MULTIGAME, "action=validatecrc&id=x" }, { WIRE_PATH_PHRASES, "action=nothing" } };
    for (const char* version : { "HTTP/1.1", "HTTP/1.0" }) {
        int fd = lextest::ConnectFrom(app.Port());
        ASSERT_GE(fd, 0);
        fds.push_back(fd);
        const char* extra = strcmp(version, "HTTP/1.0") ? "" : "Connection: Keep-Alive\r\n";
        std::string pending;
        for (int i = 0; i < 300; ++i) {
            auto& r = requests[i % 3];
            ASSERT_TRUE(lextest::SendAll(fd, PostText(r.first, r.second, version, extra))) << version << " " << i;
            ASSERT_EQ(ReadReply(fd, &pending), expected[i % 3]) << version << " " << i;
        }
        // Two requests in one segment are answered in order.
        std::string two = PostText(requests[1].first, requests[1].second, version, extra)
            + PostText(requests[0].first, requests[0].second, version, extra);
        ASSERT_TRUE(lextest::SendAll(fd, two));
        EXPECT_EQ(ReadReply(fd, &pending), expected[1]) << version;
        EXPECT_EQ(ReadReply(fd, &pending), expected[0]) << version;
    }
}

TEST_F(ServerFront, BodiesUpToTheLimitAreReadAndPastItRefused)
{
    ASSERT_TRUE(Start());
    httplib::Client c("127.0.0.1", app.Port());
    // Past the 8 kB that was once the cap, and sent in chunks with no length given.
    std::string big = kRead + "&x=" + std::string(200000, 'a');
    auto res = c.Post(WIRE_PATH_LEADERBOARD, big, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, board);
    size_t sent = 0;
    std::string piece(64 * 1024, 'a');
    res = c.Post(
        WIRE_PATH_LEADERBOARD,
        [&](size_t, httplib::DataSink& sink) {
            if (sent > SERVERFORM_MAX_BODY + piece.size())
                sink.done();
            else
                sink.write(piece.data(), piece.size());
            sent += piece.size();
            return true;
        },
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);
}

TEST(ServerNumbers, NumbersPastSixtyFourBitsAreRefusedLikeAnyBadField)
{
    struct {
        const char* text;
        bool ok;
        int64_t value;
    } cases[] = {
        { "9223372036854775807", true, INT64_MAX },
        { "-9223372036854775807", true, -INT64_MAX },
        { "0000000000000000042", true, 42 },
        { "-0", true, 0 },
        { "9223372036854775808", false, 0 },
        { "9999999999999999999", false, 0 },
        { "-9999999999999999999", false, 0 },
        { "18446744073709551616", false, 0 },
        { "", false, 0 },
        { "-", false, 0 },
        { "+1", false, 0 },
        { "1 ", false, 0 },
        { "0x10", false, 0 },
    };
    for (auto& c : cases) {
        int64_t v = -1;
        EXPECT_EQ(CServerForm::ParseInt(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST_F(ServerFront, ANineteenDigitRangeIsRefusedAndTheServerGoesOn)
{
    ASSERT_TRUE(Start());
    httplib::Client c("127.0.0.1", app.Port());
    for (const char* range : { "start=9999999999999999999&end=1", "start=1&end=9223372036854775808" }) {
        auto res = c.Post(WIRE_PATH_LEADERBOARD, std::string("action=getscores&board=classic_daily&") + range,
            "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << range;
        EXPECT_EQ(res->body, "retval=error&reason=badrange") << range;
    }
    auto res = c.Post(WIRE_PATH_LEADERBOARD, kRead, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, board);
}

} // namespace
