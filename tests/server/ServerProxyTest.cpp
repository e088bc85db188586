// lexitrope2-server behind a proxy (--trusted-proxy): which address a request stands for (the
// X-Forwarded-For walk, the PROXY protocol's headers), and a real nginx and HAProxy, configured as
// docs/hosting.md has them, in front of the server, where one client's flood uses up only its own
// allowances and another client's posts, new IDs and mails are taken.
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "GameServer.h"
#include "ServerApp.h"
#include "ServerServices.h"
#include "ServerStore.h"
#include "TrustedProxies.h"
#include "support/PartyRecords.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

const std::string kKeyFile = std::string(LEX_SOURCE_DIR) + "/data/online/scrambler.key";

TEST(TrustedProxies, TheClientIsTheRightMostAddressNotItselfTrusted)
{
    CTrustedProxies p;
    for (const char* bad : { "", "10.0.0.1/33", "10.0.0.1/", "10.0.0.1/x", "2001:db8::/129", "proxy.example.org",
             "10.0.0", "::ffff:10.0.0.0/95" })
        EXPECT_FALSE(p.Add(bad)) << bad;
    EXPECT_TRUE(p.IsEmpty());
    for (const char* good : { "127.0.0.1", "10.1.0.0/16", "2001:db8:5::/48", "::ffff:192.168.7.0/120" })
        EXPECT_TRUE(p.Add(good)) << good;
    const struct {
        const char* peer;
        const char* forwarded;
        const char* client;
    } cases[] = {
        { "127.0.0.1", "203.0.113.9", "203.0.113.9" },
        // What the client wrote itself (on the left) is passed over for what the proxies saw.
        { "127.0.0.1", "1.2.3.4, 203.0.113.9", "203.0.113.9" },
        { "127.0.0.1", "1.2.3.4, 203.0.113.9, 10.1.200.3", "203.0.113.9" },
        { "127.0.0.1", "10.1.0.5,10.1.0.6", "10.1.0.5" },
        { "127.0.0.1", "[2001:db8:9::1]:4711, 10.1.0.6", "2001:db8:9::1" },
        { "127.0.0.1", "198.51.100.7:80", "198.51.100.7" },
        { "127.0.0.1", "::ffff:198.51.100.8", "198.51.100.8" },
        { "127.0.0.1", "2001:db8:5:1::2, 2001:db8:6::3", "2001:db8:6::3" },
        { "127.0.0.1", "192.168.7.9, 192.168.8.1", "192.168.8.1" },
        // An entry that is not an address ends the walk at the proxy that passed it on.
        { "127.0.0.1", "203.0.113.9, unknown", "127.0.0.1" },
        { "127.0.0.1", "203.0.113.9, unknown, 10.1.0.2", "10.1.0.2" },
        { "127.0.0.1", "", "127.0.0.1" },
        // A peer that is not trusted is its own address, whatever it says.
        { "203.0.113.50", "1.2.3.4", "203.0.113.50" },
        { "::ffff:127.0.0.1", "203.0.113.9", "203.0.113.9" },
    };
    for (auto& c : cases)
        EXPECT_EQ(p.Client(c.peer, c.forwarded), c.client) << c.peer << " / " << c.forwarded;
}

TEST(TrustedProxies, ProxyProtocolHeadersAreReadWholeOrRefused)
{
    const std::string v2sig("\r\n\r\n\0\r\nQUIT\n", 12);
    std::string v2four = v2sig + std::string("\x21\x11\x00\x0c", 4) + std::string("\xcb\x00\x71\x09", 4)
        + std::string("\x7f\x00\x00\x01", 4) + std::string("\x12\x34\x1f\x91", 4) + "HELLO";
    std::string v2six = v2sig + std::string("\x21\x21\x00\x24", 4) + std::string("\x20\x01\x0d\xb8", 4)
        + std::string(11, '\0') + "\x01" + std::string(16, '\0') + std::string(4, '\0');
    std::string v2local = v2sig + std::string("\x20\x00\x00\x00", 4);
    const struct {
        std::string data;
        int taken;
        const char* source;
    } cases[] = {
        { "PROXY TCP4 203.0.113.9 127.0.0.1 4711 8129\r\nHELLO", 44, "203.0.113.9" },
        { "PROXY TCP6 2001:db8::1 ::1 4711 8129\r\n", 38, "2001:db8::1" },
        { "PROXY UNKNOWN\r\n", 15, "" },
        { "PROXY UNKNOWN ffff::1 ffff::2 1 2\r\n", 35, "" },
        { "PROXY TCP4 203.0.113.9 127.0.0.1 4711", 0, "" },
        { "PRO", 0, "" },
        { "PROXY TCP4 2001:db8::1 ::1 4711 8129\r\n", -1, "" },
        { "PROXY TCP4 203.0.113.9 127.0.0.1 4711 8129\n", -1, "" },
        { "PROXY TCP5 203.0.113.9 127.0.0.1 4711 8129\r\n", -1, "" },
        { "PROXY TCP4 junk 127.0.0.1 4711 8129\r\n", -1, "" },
        // The destination and both ports are checked as the source is: the line is taken whole or not.
        { "PROXY TCP4 203.0.113.9 junk 4711 8129\r\n", -1, "" },
        { "PROXY TCP4 203.0.113.9 ::1 4711 8129\r\n", -1, "" },
        { "PROXY TCP6 2001:db8::1 127.0.0.1 4711 8129\r\n", -1, "" },
        { "PROXY TCP4 203.0.113.9 127.0.0.1 65536 8129\r\n", -1, "" },
        { "PROXY TCP4 203.0.113.9 127.0.0.1 4711 99999\r\n", -1, "" },
        { "PROXY TCP4 203.0.113.9 127.0.0.1 4711 81x9\r\n", -1, "" },
        { "PROXY TCP4 203.0.113.9 127.0.0.1 +4711 8129\r\n", -1, "" },
        { "PROXY TCP4 203.0.113.9 127.0.0.1 04711 8129\r\n", -1, "" },
        { "PROXY TCP4 203.0.113.9 127.0.0.1  8129\r\n", -1, "" },
        { "PROXY TCP4 203.0.113.9 127.0.0.1 4711 8129 \r\n", -1, "" },
        { "PROXY TCP4 203.0.113.9 127.0.0.1 0 65535\r\n", 42, "203.0.113.9" },
        { "PROXY TCP4 203.0.113.9 " + std::string(100, '1'), -1, "" },
        { "GET / HTTP/1.1\r\n", -1, "" },
        { std::string("\x00\x16\x00\x01", 4), -1, "" },
        { v2four, 28, "203.0.113.9" },
        { v2four.substr(0, 20), 0, "" },
        { v2six, 52, "2001:db8::1" },
        { v2local, 16, "" },
        { v2sig + std::string("\x31\x11\x00\x00", 4), -1, "" },
        { v2sig.substr(0, 7), 0, "" },
    };
    for (auto& c : cases) {
        std::string source = "x";
        EXPECT_EQ(ProxyHeaderRead(c.data.data(), c.data.size(), &source), c.taken) << c.data;
        if (c.taken > 0) {
            EXPECT_EQ(source, c.source) << c.data;
        }
    }
}

// A port free on 127.0.0.1 just now (the kernel picks it; the proxy binds it next).
int FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    int port = 0;
    if (bind(fd, (sockaddr*)&a, sizeof(a)) == 0 && getsockname(fd, (sockaddr*)&a, &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// One POST from the address from on a connection of its own; the reply's status and body.
std::string Ask(int port, const char* from, const char* path, const std::string& body)
{
    int fd = lextest::ConnectFrom(port, from);
    if (fd < 0)
        return "<no connection>";
    std::string text = std::string("POST ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size())
        + "\r\n\r\n" + body;
    if (send(fd, text.data(), text.size(), MSG_NOSIGNAL) != (ssize_t)text.size()) {
        close(fd);
        return "<not sent>";
    }
    std::string in;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        pollfd p { fd, POLLIN, 0 };
        if (poll(&p, 1, 200) <= 0)
            continue;
        char buf[4096];
        ssize_t n = recv(fd, buf, sizeof(buf), 0);
        if (n <= 0)
            break;
        in.append(buf, (size_t)n);
    }
    close(fd);
    size_t head = in.find("\r\n\r\n");
    if (in.compare(0, 9, "HTTP/1.1 ") != 0 || head == std::string::npos)
        return "<no reply> " + in;
    return in.substr(9, 3) + " " + in.substr(head + 4);
}

// A proxy program run by the test: its configuration written to a folder of the test's own, its
// port free on 127.0.0.1, stopped when the test ends.
struct ProxyKind {
    const char* name;
    const char* program;
    // The configuration for a proxy on port in front of the server on serverPort, its files in dir.
    std::string (*config)(const std::string& dir, int port, int serverPort);
    std::vector<std::string> (*command)(const std::string& program, const std::string& file);
};

// As docs/hosting.md has it, on loopback, with its files in the test's folder.
std::string NginxConfig(const std::string& dir, int port, int serverPort)
{
    return "daemon off;\nmaster_process off;\nerror_log " + dir + "/error.log;\npid " + dir + "/nginx.pid;\n"
        "events { worker_connections 1024; }\n"
        "http {\n"
        "    access_log off;\n"
        "    client_body_temp_path " + dir + "/body;\n    proxy_temp_path " + dir + "/proxy;\n"
        "    fastcgi_temp_path " + dir + "/fastcgi;\n    uwsgi_temp_path " + dir + "/uwsgi;\n"
        "    scgi_temp_path " + dir + "/scgi;\n"
        "    upstream lexitrope2 {\n        server 127.0.0.1:" + std::to_string(serverPort) + ";\n        keepalive 32;\n    }\n"
        "    server {\n"
        "        listen 127.0.0.1:" + std::to_string(port) + ";\n"
        "        client_max_body_size 1m;\n"
        "        location / {\n"
        "            proxy_pass http://lexitrope2;\n"
        "            proxy_http_version 1.1;\n"
        "            proxy_set_header Connection \"\";\n"
        "            proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;\n"
        "        }\n"
        "    }\n"
        "}\n";
}

std::vector<std::string> NginxCommand(const std::string& program, const std::string& file)
{
    std::string dir = file.substr(0, file.rfind('/'));
    return { program, "-c", file, "-p", dir, "-e", dir + "/error.log" };
}

std::string HaproxyConfig(const std::string&, int port, int serverPort)
{
    return "global\n    maxconn 4096\n"
           "defaults\n    mode http\n    timeout connect 5s\n    timeout client 15s\n    timeout server 30s\n"
           "frontend lx2_web\n    bind 127.0.0.1:" + std::to_string(port) + "\n"
           "    timeout http-request 15s\n    option forwardfor\n    default_backend lx2_servers\n"
           "backend lx2_servers\n    http-reuse safe\n    server a 127.0.0.1:" + std::to_string(serverPort) + "\n";
}

std::vector<std::string> HaproxyCommand(const std::string& program, const std::string& file)
{
    return { program, "-db", "-f", file };
}

void PrintTo(const ProxyKind& kind, std::ostream* out)
{
    *out << kind.name;
}

const ProxyKind kProxies[] = {
    { "nginx", "/usr/sbin/nginx", &NginxConfig, &NginxCommand },
    { "haproxy", "/usr/sbin/haproxy", &HaproxyConfig, &HaproxyCommand },
};

struct BehindProxy : ::testing::TestWithParam<ProxyKind> {
    void SetUp() override
    {
        signal(SIGPIPE, SIG_IGN);
        if (access(GetParam().program, X_OK) != 0)
            GTEST_SKIP() << GetParam().program << " is not installed (scripts/setup installs it)";
        ServerStoreLimits() = ServerLimits();
        dir = lextest::MakeTempDir("lexproxy");
        settings.m_nPort = 0;
        settings.m_sKeyFile = kKeyFile;
        settings.m_sDataFile = dir + "/server.db";
        ASSERT_TRUE(settings.m_TrustedProxies.Add("127.0.0.1"));
    }
    void TearDown() override
    {
        lextest::StopChild(&proxy);
        app.Term();
        if (!dir.empty())
            lextest::RemoveTree(dir);
        ServerStoreLimits() = ServerLimits();
    }
    // Starts the server and the proxy in front of it; the proxy's port.
    int Start()
    {
        if (!app.Init(settings) || !app.Start())
            return 0;
        int port = FreePort();
        std::string file = dir + "/" + GetParam().name + ".conf";
        FILE* f = fopen(file.c_str(), "w");
        if (!f)
            return 0;
        fputs(GetParam().config(dir, port, app.Port()).c_str(), f);
        fclose(f);
        proxy = lextest::Spawn(GetParam().command(GetParam().program, file));
        // The proxy is up once a request through it is answered by the server.
        for (int i = 0; i < 300; ++i) {
            if (Ask(port, "127.0.0.1", "/", "").rfind("404 retval=error&reason=unknownpath", 0) == 0)
                return port;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    }

    std::string dir;
    ServerSettings settings;
    CServerApp app;
    pid_t proxy = -1;
};

// One client (127.0.0.2) floods the server through the proxy with posts, new IDs and mail until
// each of its own allowances is used up; another client (127.0.0.3) through the same proxy then
// posts, gets a new ID and sends its mail as if the flood had never been.
TEST_P(BehindProxy, OneClientsFloodLeavesAnotherClientsPostsIdsAndMailsTaken)
{
    ServerLimits& lim = ServerStoreLimits();
    lim.m_nPostRowsPerHour = 200;
    lim.m_nWritesPerHour = 10;
    lim.m_nMailPerClient = 6;
    int port = Start();
    ASSERT_GT(port, 0) << GetParam().name << " did not answer; see " << dir;
    auto post = [&](const char* from, int serial) {
        std::string text = "action=addscores&board=classic_daily";
        for (int r = 1; r <= WIRE_SCORES_ROWS_PER_POST; ++r) {
            std::string k = std::to_string(serial * 100 + r), i = "[" + std::to_string(r) + "]=";
            text += "&name" + i + "N" + k + "&score" + i + k + "&gameguid" + i + "G" + k;
        }
        return Ask(port, from, WIRE_PATH_LEADERBOARD, text);
    };
    auto newId = [&](const char* from, const std::string& install) {
        return Ask(port, from, WIRE_PATH_MULTIGAME, "action=generateid&game=LX2&installguid=" + install);
    };
    auto tell = [&](const char* from, const std::string& sender) {
        return Ask(port, from, WIRE_PATH_TELLFRIEND,
            "action=tellfriend&name=X&fromemail=" + sender + "@example.org&toemail1=f@example.org&installguid=" + sender);
    };
    // The flood, until each allowance of its own refuses it.
    int posts = 0, ids = 0, mails = 0;
    std::string r;
    for (; (r = post("127.0.0.2", posts)).rfind("200 retval=ok&", 0) == 0 && posts < 100; ++posts) {
    }
    EXPECT_EQ(r, "200 retval=error&reason=toomanyposts");
    for (; (r = newId("127.0.0.2", "F" + std::to_string(ids))).rfind("200 retval=ok&data=", 0) == 0 && ids < 100; ++ids) {
    }
    EXPECT_EQ(r, "200 retval=error&reason=toomany");
    for (; (r = tell("127.0.0.2", "f" + std::to_string(mails))) == "200 retval=ok&sentmail=1" && mails < 100; ++mails) {
    }
    EXPECT_EQ(r, "200 retval=error&reason=toomany");
    printf("%s: the flooding client got %d posts of %d rows, %d IDs and %d mails before its allowances refused it\n",
        GetParam().name, posts, WIRE_SCORES_ROWS_PER_POST, ids, mails);
    EXPECT_EQ(posts, (int)(lim.m_nPostRowsPerHour / WIRE_SCORES_ROWS_PER_POST));
    EXPECT_EQ(ids, lim.m_nWritesPerHour);
    EXPECT_EQ(mails, lim.m_nMailPerClient);
    // The other client is served in full.
    EXPECT_EQ(post("127.0.0.3", 1000).rfind("200 retval=ok&rank[1]=", 0), 0u);
    EXPECT_EQ(newId("127.0.0.3", "H1").rfind("200 retval=ok&data=", 0), 0u);
    EXPECT_EQ(tell("127.0.0.3", "h1"), "200 retval=ok&sentmail=1");
    EXPECT_EQ(Ask(port, "127.0.0.3", WIRE_PATH_MULTIGAME, "action=recoverbyemail&email=h1@example.org&installguid=H1"),
        "200 retval=ok&sendok=true");
    // What the store charged is the clients', never the proxy's.
    CServerStmt s(app.Db(), "SELECT COUNT(*) FROM hourly_allowances WHERE akey LIKE '%127.0.0.1'");
    ASSERT_TRUE(s.Step());
    EXPECT_EQ(s.Int(0), 0);
}

// Whether a link is still open: nothing to read, and not closed.
bool StillOpen(int fd)
{
    char b;
    ssize_t n = recv(fd, &b, 1, MSG_PEEK | MSG_DONTWAIT);
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// The party TCP port behind HAProxy in TCP mode, sending the PROXY protocol's header (v1 and v2):
// each client's links waiting for their hello count as its own, so one client opening many keeps
// only its share and another client's links, older than all of them, stay.
TEST(BehindTcpProxy, EachClientsPartyLinksCountAsItsOwn)
{
    if (access("/usr/sbin/haproxy", X_OK) != 0)
        GTEST_SKIP() << "/usr/sbin/haproxy is not installed (scripts/setup installs it)";
    signal(SIGPIPE, SIG_IGN);
    for (const char* send : { "send-proxy", "send-proxy-v2" }) {
        SCOPED_TRACE(send);
        std::string dir = lextest::MakeTempDir("lexpartyproxy");
        ServerSettings settings;
        settings.m_nPort = 0;
        settings.m_sKeyFile = kKeyFile;
        settings.m_sDataFile = dir + "/server.db";
        settings.m_PartyLimits.maxPerAddress = 4;
        settings.m_PartyLimits.helloMs = 120000;
        ASSERT_TRUE(settings.m_TrustedProxies.Add("127.0.0.0/30"));
        CServerApp app;
        ASSERT_TRUE(app.Init(settings));
        ASSERT_TRUE(app.Start());
        int port = FreePort();
        std::string file = dir + "/haproxy.conf";
        FILE* f = fopen(file.c_str(), "w");
        ASSERT_TRUE(f);
        fprintf(f, "global\n    maxconn 4096\ndefaults\n    mode tcp\n    timeout connect 5s\n    timeout client 300s\n"
                   "    timeout server 300s\nfrontend party\n    bind 127.0.0.1:%d\n    default_backend party_servers\n"
                   "backend party_servers\n    server a 127.0.0.1:%d %s\n",
            port, app.GameServer().TcpPort(), send);
        fclose(f);
        pid_t proxy = lextest::Spawn({ "/usr/sbin/haproxy", "-db", "-f", file });
        int probe = -1;
        for (int i = 0; i < 300 && probe < 0; ++i) {
            probe = lextest::ConnectFrom(port, "127.0.0.1");
            if (probe < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_GE(probe, 0) << "haproxy did not listen";
        close(probe);
        // The other client's two links first, then a moment for their headers to be read.
        std::vector<int> other, flood;
        for (int i = 0; i < 2; ++i)
            other.push_back(lextest::ConnectFrom(port, "127.0.0.6"));
        std::this_thread::sleep_for(std::chrono::seconds(2));
        for (int i = 0; i < 8; ++i)
            flood.push_back(lextest::ConnectFrom(port, "127.0.0.5"));
        auto open = [](const std::vector<int>& fds) {
            int n = 0;
            for (int fd : fds)
                n += fd >= 0 && StillOpen(fd);
            return n;
        };
        for (int i = 0; i < 600 && open(flood) > settings.m_PartyLimits.maxPerAddress; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(open(flood), settings.m_PartyLimits.maxPerAddress);
        EXPECT_EQ(open(other), 2);
        for (int fd : other)
            close(fd);
        for (int fd : flood)
            close(fd);
        lextest::StopChild(&proxy);
        app.Term();
        lextest::RemoveTree(dir);
    }
}

// The party HTTP port: a poll from a trusted proxy counts as the client its X-Forwarded-For names,
// so each client behind the proxy has its own seats; a peer that is not trusted is its own address
// whatever it names.
TEST(BehindHttpProxy, EachClientsPartySeatsAreItsOwn)
{
    lexserver::GameServerSettings settings;
    settings.maxSeatsPerAddress = 2;
    ASSERT_TRUE(settings.trustedProxies.Add("127.0.0.1"));
    lexserver::CGameServer server;
    ASSERT_TRUE(server.Start(settings));
    int n = 0;
    auto join = [&](const char* from, const std::string& forwarded) {
        std::string body = "action=message&game=-1&player=0&gameinstname=g" + std::to_string(n++)
            + "&data=" + lextest::JoinRecord("PLAYER", "Ann");
        std::string reply = lextest::ReplyBody(lextest::PostFrom(server.HttpPort(), WIRE_PATH_MULTIGAME, body, from,
            20000, ("Connection: close\r\nX-Forwarded-For: " + forwarded + "\r\n").c_str()));
        if (reply.rfind("retval=ok&data=", 0) != 0 || reply.size() < 15 + 8)
            return 0;
        return (unsigned char)reply[17] | (unsigned char)reply[18] << 8;
    };
    const int kSeated = QORMULTICLIENT_SERVER_JOIN_ANSWER, kRefused = QORMULTICLIENT_SERVER_JOIN_REFUSED;
    EXPECT_EQ(join("127.0.0.1", "203.0.113.7"), kSeated);
    EXPECT_EQ(join("127.0.0.1", "198.51.100.1, 203.0.113.7"), kSeated);
    EXPECT_EQ(join("127.0.0.1", "203.0.113.7"), kRefused);
    EXPECT_EQ(join("127.0.0.1", "203.0.113.8"), kSeated);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(join("127.0.0.4", "203.0.113." + std::to_string(20 + i)), i < 2 ? kSeated : kRefused) << i;
    EXPECT_EQ(server.NumPlayers(), 5);
    server.Stop();
}

INSTANTIATE_TEST_SUITE_P(Proxies, BehindProxy, ::testing::ValuesIn(kProxies),
    [](const ::testing::TestParamInfo<ProxyKind>& info) { return std::string(info.param.name); });

} // namespace
