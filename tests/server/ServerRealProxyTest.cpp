// lexitrope2-server, the program, behind a real nginx and a real HAProxy, each configured as
// docs/hosting.md sets it up: the web port and the party HTTP port as HTTP (the proxy appending the
// client to X-Forwarded-For), the party TCP port as TCP (the proxy opening each link with a PROXY
// header), the server trusting the proxy's address. Every client speaks from an address of 127/8 of
// its own, so the proxy sees it as a host and names it to the server. A crowd, a bot at the pace
// limit, a flood of polls, slow and silent links, oversize and malformed requests and clients naming
// addresses of their own must leave ordinary newcomers seated and answered at once, the server's
// memory and descriptors bounded, and what a client says of its own address counting for nothing.
// LEX_PROXY_MEASURE=1 runs the crowd and the attackers at the server's own sizes and longer.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/web/WebWire.h"
#include "core/party/QorMultiClientWire.h"
#include "support/PartyBot.h"
#include "support/PartyCrowd.h"
#include "support/PartyWords.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

using namespace lextest::crowd;

bool Measure() { return getenv("LEX_PROXY_MEASURE") && atoi(getenv("LEX_PROXY_MEASURE")) > 0; }

const char* const kStreamModule = "/usr/lib/nginx/modules/ngx_stream_module.so";

struct Ports {
    int web = 0, http = 0, tcp = 0;
};

// nginx as docs/hosting.md has it, on loopback, its files in dir: the web port's server block, the
// same for the party HTTP port, and the stream module's PROXY protocol in front of the TCP port.
std::string NginxConfig(const std::string& dir, const Ports& front, const Ports& server)
{
    auto http = [&](int listen, const char* upstream) {
        return "    server {\n        listen 127.0.0.1:" + std::to_string(listen) + ";\n"
            "        client_max_body_size 1m;\n        client_header_timeout 15s;\n        client_body_timeout 15s;\n"
            "        keepalive_timeout 5s;\n        limit_conn lx2_conn 256;\n"
            "        location / {\n            limit_req zone=lx2_rate burst=200 nodelay;\n"
            "            limit_req_status 503;\n            limit_conn_status 503;\n"
            "            limit_req_log_level warn;\n            limit_conn_log_level warn;\n"
            "            proxy_pass http://" + upstream + ";\n            proxy_http_version 1.1;\n"
            "            proxy_set_header Connection \"\";\n"
            "            proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;\n"
            "            proxy_read_timeout 30s;\n        }\n    }\n";
    };
    auto upstream = [](const char* name, int port) {
        return std::string("    upstream ") + name + " {\n        least_conn;\n        server 127.0.0.1:"
            + std::to_string(port) + " max_fails=3 fail_timeout=10s;\n        keepalive 32;\n        keepalive_timeout 4s;\n    }\n";
    };
    return "daemon off;\nmaster_process off;\nerror_log " + dir + "/nginx-error.log;\npid " + dir + "/nginx.pid;\n"
        + "load_module " + kStreamModule + ";\nworker_rlimit_nofile 8192;\nevents { worker_connections 4096; }\n"
        + "http {\n    access_log off;\n    client_body_temp_path " + dir + "/body;\n    proxy_temp_path " + dir
        + "/proxy;\n    fastcgi_temp_path " + dir + "/fastcgi;\n    uwsgi_temp_path " + dir + "/uwsgi;\n"
        + "    scgi_temp_path " + dir + "/scgi;\n" + upstream("lexitrope2", server.web)
        + upstream("lexitrope2_party", server.http)
        + "    limit_req_zone $binary_remote_addr zone=lx2_rate:10m rate=50r/s;\n"
          "    limit_conn_zone $binary_remote_addr zone=lx2_conn:10m;\n"
        + http(front.web, "lexitrope2") + http(front.http, "lexitrope2_party") + "}\n"
        + "stream {\n    server {\n        listen 127.0.0.1:" + std::to_string(front.tcp) + ";\n        proxy_pass 127.0.0.1:"
        + std::to_string(server.tcp) + ";\n        proxy_protocol on;\n    }\n}\n";
}

// HAProxy as docs/hosting.md has it after Debian's own global and defaults sections, on loopback.
std::string HaproxyConfig(const std::string&, const Ports& front, const Ports& server)
{
    auto frontend = [](const char* name, int listen, const char* backend) {
        return std::string("frontend ") + name + "\n    bind 127.0.0.1:" + std::to_string(listen) + "\n    mode http\n"
            + "    timeout client 15s\n    timeout http-request 15s\n    timeout http-keep-alive 5s\n"
              "    stick-table type ipv6 size 1m expire 10m store http_req_rate(10s),conn_cur\n"
              "    http-request track-sc0 src\n"
              "    http-request deny deny_status 503 if { sc_http_req_rate(0) gt 500 } || { sc_conn_cur(0) gt 256 }\n"
              "    option forwardfor\n    option http-buffer-request\n    default_backend " + backend + "\n";
    };
    auto backend = [](const char* name, int port, const char* check) {
        return std::string("backend ") + name + "\n    mode http\n    balance leastconn\n" + check
            + "    http-reuse safe\n    timeout connect 5s\n    timeout server 30s\n    server a 127.0.0.1:"
            + std::to_string(port) + " check\n";
    };
    return "global\n    maxconn 4000\n"
           "defaults\n    mode http\n    option dontlognull\n    timeout connect 5000\n    timeout client 50000\n"
           "    timeout server 50000\n"
        + frontend("lx2_web", front.web, "lx2_servers") + backend("lx2_servers", server.web, "    option httpchk GET /\n")
        + frontend("lx2_party", front.http, "lx2_party_servers") + backend("lx2_party_servers", server.http, "")
        + "frontend lx2_party_tcp\n    bind 127.0.0.1:" + std::to_string(front.tcp)
        + "\n    mode tcp\n    default_backend lx2_party_tcp_servers\n"
          "backend lx2_party_tcp_servers\n    mode tcp\n    server a 127.0.0.1:"
        + std::to_string(server.tcp) + " send-proxy-v2 check\n";
}

struct ProxyKind {
    const char* name;
    const char* program;
    std::string (*config)(const std::string& dir, const Ports& front, const Ports& server);
    std::vector<std::string> (*command)(const std::string& dir, const std::string& file);
};

void PrintTo(const ProxyKind& kind, std::ostream* out) { *out << kind.name; }

const ProxyKind kKinds[] = {
    { "nginx", "/usr/sbin/nginx", &NginxConfig,
        [](const std::string& dir, const std::string& file) {
            return std::vector<std::string> { "/usr/sbin/nginx", "-c", file, "-p", dir, "-e", dir + "/nginx-error.log" };
        } },
    { "haproxy", "/usr/sbin/haproxy", &HaproxyConfig,
        [](const std::string&, const std::string& file) {
            return std::vector<std::string> { "/usr/sbin/haproxy", "-db", "-f", file };
        } },
};

double Ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Answer times: their median and 99th percentile.
struct Times {
    std::vector<double> ms;
    double At(double share) const
    {
        if (ms.empty())
            return 0;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[std::min(s.size() - 1, (size_t)(share * (double)s.size()))];
    }
    std::string Text() const
    {
        char t[64];
        snprintf(t, sizeof(t), "median %.1f ms, p99 %.1f ms", At(0.5), At(0.99));
        return t;
    }
};

// Newcomers' joins through the proxy, one from each address given: how many were seated, and how
// many of those linked on TCP (their hello through the proxy's TCP port) and were sent the round.
struct Newcomers {
    int tried = 0, seated = 0, linked = 0;
    Times join, link;
    std::string refusal;
    std::string Text() const
    {
        return std::to_string(seated) + " of " + std::to_string(tried) + " seated, " + std::to_string(linked)
            + " linked; join " + join.Text() + ", link " + link.Text();
    }
};

class RealProxy : public ::testing::TestWithParam<ProxyKind> {
protected:
    void SetUp() override
    {
        signal(SIGPIPE, SIG_IGN);
        RaiseDescriptorLimit();
        if (access(GetParam().program, X_OK) != 0)
            GTEST_SKIP() << GetParam().program << " is not installed (scripts/setup installs it)";
        if (std::string(GetParam().name) == "nginx" && access(kStreamModule, R_OK) != 0)
            GTEST_SKIP() << kStreamModule << " is not installed (scripts/setup installs libnginx-mod-stream)";
        dir = lextest::MakeTempDir("lexrealproxy");
        server.web = lextest::FreePort();
        server.http = lextest::FreePort();
        server.tcp = lextest::FreePort();
        front.web = lextest::FreePort();
        front.http = lextest::FreePort();
        front.tcp = lextest::FreePort();
    }
    void TearDown() override
    {
        lextest::StopChild(&proxyPid);
        lextest::StopChild(&serverPid);
        if (!dir.empty())
            lextest::RemoveTree(dir);
    }

    // The program with its README options and the bounds given, trusting 127.0.0.1, its output in
    // the test's folder; then the proxy in front of it, up once a request through each HTTP port is
    // answered by the server.
    bool Start(const std::vector<std::string>& bounds)
    {
        std::vector<std::string> command { "env", "LEXITROPE2_GET_PASSWORD=pick-one",
            "LEXITROPE2_SUBMIT_PASSWORD=pick-another", LEX_SERVER_EXE, "--data", dir + "/lx2-server.db", "--key",
            LEX_SOURCE_DIR "/data/online/scrambler.key", "--port", std::to_string(server.web), "--party-port",
            std::to_string(server.http), "--party-tcp-port", std::to_string(server.tcp), "--trusted-proxy", "127.0.0.1" };
        command.insert(command.end(), bounds.begin(), bounds.end());
        int log = open((dir + "/server.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        serverPid = lextest::Spawn(command, log, lextest::ErrorOutput::kWithOutput);
        close(log);
        std::string file = dir + "/" + GetParam().name + ".conf";
        if (serverPid <= 0 || !lextest::WriteFile(file, GetParam().config(dir, front, server)))
            return false;
        bool listening = false;
        for (int i = 0; i < 300 && !listening; ++i) {
            listening = Log().find("listening on http://") != std::string::npos;
            if (!listening)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!listening)
            return false;
        proxyPid = lextest::Spawn(GetParam().command(dir, file), -1, lextest::ErrorOutput::kDiscard);
        for (int i = 0; i < 300; ++i) {
            std::string web = lextest::ReplyBody(lextest::PostFrom(front.web, "/", "", "127.0.0.1", 2000, "Connection: close\r\n"));
            std::string party = lextest::ReplyBody(lextest::PostFrom(front.http, WIRE_PATH_MULTIGAME, "action=none",
                "127.0.0.1", 2000, "Connection: close\r\n"));
            if (web.rfind("retval=error&reason=unknownpath", 0) == 0 && party == WIRE_REPLY_FAILED)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::string Log() const { return lextest::ReadText(dir + "/server.log"); }

    // The server's resident memory in kB, and its open descriptors.
    long RssKb() const
    {
        std::string status = lextest::ReadText("/proc/" + std::to_string(serverPid) + "/status");
        size_t at = status.find("VmRSS:");
        return at == std::string::npos ? -1 : atol(status.c_str() + at + 6);
    }
    int Fds() const
    {
        std::string out;
        lextest::RunTool({ "sh", "-c", "ls /proc/" + std::to_string(serverPid) + "/fd | wc -l" }, &out);
        return atoi(out.c_str());
    }
    bool Alive() const { return serverPid > 0 && kill(serverPid, 0) == 0; }

    // count newcomers through the proxy, from 127.net.0.1 on, gapMs apart: each joins an open game,
    // and every other one links on TCP through the proxy's TCP port and is sent the round there. Their links
    // are closed at the end (they leave).
    Newcomers Join(int net, int count, int gapMs = 0)
    {
        Newcomers n;
        std::vector<int> links;
        for (int i = 0; i < count; ++i) {
            Client c { "127." + std::to_string(net) + "." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1), "" };
            Seat s;
            if (gapMs && i)
                std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
            ++n.tried;
            auto start = std::chrono::steady_clock::now();
            if (!lextest::crowd::Join(front.http, c, "", &s)) {
                n.refusal = c.from + ": " + s.refusal;
                continue;
            }
            n.join.ms.push_back(Ms(start));
            ++n.seated;
            if (i % 2)
                continue;
            start = std::chrono::steady_clock::now();
            int fd = Link(front.tcp, c, s);
            if (fd >= 0) {
                n.link.ms.push_back(Ms(start));
                ++n.linked;
                links.push_back(fd);
            }
        }
        for (int fd : links)
            close(fd);
        return n;
    }

    std::string dir;
    Ports server, front;
    pid_t serverPid = -1, proxyPid = -1;
};

} // namespace

// A crowd of one network joins through the proxy, each client naming an address of another /16 in
// an X-Forwarded-For of its own, and keeps its seats by polls; then newcomers of other networks,
// through the proxy, are all seated, on polls alone and on TCP, because what the crowd named counts
// for nothing: the proxy's own entry for each is what the server counts. A client naming many
// addresses holds only one address's seats, and one opening its TCP link with a PROXY line of its
// own behind the proxy's is refused.
TEST_P(RealProxy, ACrowdNamingAddressesOfItsOwnLeavesNewcomersSeated)
{
    const int kPollSeats = Measure() ? 1000 : 40, kCrowd = kPollSeats * 11 / 10, kEach = Measure() ? 40 : 6;
    ASSERT_TRUE(Start({ "--party-hello-seconds", "1", "--party-poll-seats", std::to_string(kPollSeats),
        "--party-seats-per-address", "4", "--writes-per-hour", "3" }))
        << GetParam().name << " or the server did not answer; see " << dir << "\n"
        << Log();
    std::vector<Client> crowd;
    std::vector<Seat> seats;
    auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < kCrowd; ++i) {
        Client c { "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1),
            "10." + std::to_string(i % 250 + 1) + "." + std::to_string(i / 250) + ".1" };
        Seat s;
        if (lextest::crowd::Join(front.http, c, "crowd" + std::to_string(i), &s)) {
            crowd.push_back(c);
            seats.push_back(s);
        }
    }
    double joinSeconds = Ms(started) / 1000;
    auto poll = [&]() {
        int held = 0;
        for (size_t i = 0; i < seats.size(); ++i)
            held += Held(front.http, crowd[i], seats[i]);
        return held;
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    int held = poll();
    EXPECT_LE(held, kPollSeats * 3 / 4 + 1) << "the crowd is one network, held to the shared three quarters";

    // A PROXY line of the client's own, after the proxy's, is no hello.
    Seat forged;
    Client liar { "127.1.200.1", "" };
    ASSERT_TRUE(lextest::crowd::Join(front.http, liar, "", &forged));
    liar.forwarded = "198.51.100.77";
    EXPECT_LT(Link(front.tcp, liar, forged), 0);
    // One address naming eight others holds the seats of one address.
    int seated = 0;
    for (int i = 0; i < 8; ++i) {
        Seat s;
        seated += lextest::crowd::Join(front.http, { "127.4.0.1", "203.0.113." + std::to_string(i + 1) }, "", &s);
    }
    EXPECT_EQ(seated, 4);
    // On the web port too: an address naming others gets its own three new IDs, and another address
    // its own after it.
    int ids = 0;
    for (int i = 0; i < 6; ++i)
        ids += lextest::ReplyBody(lextest::PostFrom(front.web, WIRE_PATH_MULTIGAME,
                   "action=generateid&game=LX2&installguid=F" + std::to_string(i), "127.4.0.2", 10000,
                   "Connection: close\r\nX-Forwarded-For: 203.0.113." + std::to_string(i + 1) + "\r\n"))
                   .rfind("retval=ok&data=", 0)
            == 0;
    EXPECT_EQ(ids, 3);
    EXPECT_EQ(lextest::ReplyBody(lextest::PostFrom(front.web, WIRE_PATH_MULTIGAME,
                  "action=generateid&game=LX2&installguid=G1", "127.4.0.3", 10000, "Connection: close\r\n"))
                  .rfind("retval=ok&data=", 0),
        0u);

    Newcomers n = Join(2, 2 * kEach);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    int after = poll();
    EXPECT_EQ(n.seated, n.tried) << n.refusal;
    EXPECT_EQ(n.linked, kEach);
    EXPECT_TRUE(Alive());
    printf("%s: the crowd seated %zu of %d in %.2f s and held %d of %d poll-only seats past the deadline (%d after); "
           "one address naming 8 others: %d seated, and on the web port %d new IDs of 6 asked; newcomers: %s\n",
        GetParam().name, seats.size(), kCrowd, joinSeconds, held, kPollSeats, after, seated, ids, n.Text().c_str());
}

// Slow clients of the proxy's HTTP ports (silent, sending their request's head or its body a byte a
// second, or half a head before closing their side) cost the server none of its links: the proxy
// holds them. Then, while a bot plays two seats
// at the pace limit through the proxy, a flood of polls comes from a few addresses, slow and silent
// links sit on the proxy's TCP port and on every port of the server itself, and oversize and
// malformed requests come on each: ordinary newcomers are seated and answered at once all the
// while, the server holds a bounded number of descriptors and of memory, it does not fall over, and
// its log does not flood.
TEST_P(RealProxy, ABotFloodsAndSlowLinksLeaveOrdinaryPlayersServed)
{
    const auto words = lextest::GameWords();
    ASSERT_TRUE(words);
    const int kSlow = Measure() ? 1800 : 150, kFlooders = 4, kEach = Measure() ? 40 : 8;
    const int seconds = Measure() ? 60 : 8;
    ASSERT_TRUE(Start({})) << GetParam().name << " or the server did not answer; see " << dir << "\n" << Log();
    long rssBefore = RssKb();
    int fdsBefore = Fds();
    Newcomers calm = Join(3, kEach);

    std::atomic<bool> stop(false);
    // Links that send nothing, or a request a byte a second (its head, or a whole head and its body),
    // or half a head and then close their sending side.
    auto openSlow = [](const std::vector<int>& ports, int count, int net, std::vector<int>* fds) {
        for (int i = 0; i < count; ++i) {
            std::string from = "127." + std::to_string(net) + "." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1);
            int fd = lextest::ConnectFrom(ports[(size_t)i % ports.size()], from.c_str());
            if (fd < 0)
                continue;
            if (fds->size() % 4 == 3) {
                (void)!send(fd, "POST " WIRE_PATH_MULTIGAME " HTTP/1.1\r\nHost:", 50, MSG_NOSIGNAL | MSG_DONTWAIT);
                shutdown(fd, SHUT_WR);
            }
            fds->push_back(fd);
        }
    };
    auto dribble = [&stop](const std::vector<int>& fds) {
        const std::string head = "POST " WIRE_PATH_MULTIGAME " HTTP/1.1\r\nHost: x\r\nX-Long: ";
        const std::string body = "POST " WIRE_PATH_MULTIGAME " HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n";
        for (size_t i = 2; i < fds.size(); i += 4)
            (void)!send(fds[i], body.data(), body.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        for (size_t at = 0; !stop; ++at) {
            for (size_t i = 0; i < fds.size(); ++i)
                if (i % 4 == 1)
                    (void)!send(fds[i], at < head.size() ? &head[at] : "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                else if (i % 4 == 2)
                    (void)!send(fds[i], "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            for (int w = 0; w < 10 && !stop; ++w)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    };
    std::vector<int> proxied, direct;
    openSlow({ front.web, front.http }, kSlow, 7, &proxied);
    std::thread dribbleProxied(dribble, std::cref(proxied));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    int fdsProxied = Fds();
    EXPECT_LT(fdsProxied, fdsBefore + 40) << "the proxy passed its slow clients on to the server";

    // The bot, from one address of its own, polling as often as the game does.
    lextest::PartyBot bot;
    const int http = front.http;
    ASSERT_TRUE(bot.Join(
        [http](const std::string& body) {
            return lextest::ReplyBody(
                lextest::PostFrom(http, WIRE_PATH_MULTIGAME, body, "127.5.0.1", 10000, "Connection: close\r\n"));
        },
        { "BOTA", "BOTB" }, "farm"));
    // It plays for the time given and then on until the server has recorded a round of its (a round
    // takes some twenty words at the pace limit: on a loaded machine the time given may end first);
    // the patience only guards against a server that never records one.
    std::thread botThread([&]() {
        bot.Play(*words, seconds * 1000, lexserver::kPartyMinWordMs, 100);
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(lextest::kPatienceMs);
        while (bot.RoundsPlayed() == 0 && std::chrono::steady_clock::now() < until)
            bot.Play(*words, 1000, lexserver::kPartyMinWordMs, 100);
    });
    // The flood of polls: seated clients asking for the state as fast as the proxy takes them.
    std::atomic<long> floodPolls(0), floodAnswered(0);
    std::vector<std::thread> flooders;
    for (int f = 0; f < kFlooders; ++f)
        flooders.emplace_back([&, f]() {
            Client c { "127.6.0." + std::to_string(f + 1), "" };
            Seat s;
            if (!lextest::crowd::Join(front.http, c, "", &s))
                return;
            while (!stop) {
                floodPolls++;
                floodAnswered += Held(front.http, c, s);
            }
        });
    openSlow({ front.tcp, server.web, server.http, server.tcp }, kSlow, 8, &direct);
    std::thread dribbleDirect(dribble, std::cref(direct));
    // Oversize and malformed requests, through the proxy and straight to the server.
    const std::string bad[] = {
        "POST " WIRE_PATH_MULTIGAME " HTTP/1.1\r\nHost: x\r\nContent-Length: 5000000\r\n\r\n" + std::string(70000, 'a'),
        "POST " WIRE_PATH_MULTIGAME " HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(65536, 'b') + "\r\nContent-Length: 0\r\n\r\n",
        std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) + std::string(500, '\xff'),
        "POST " WIRE_PATH_MULTIGAME " HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\nabc",
        "POST " WIRE_PATH_MULTIGAME " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\nabc\r\n",
        "PROXY TCP4 198.51.100.9 127.0.0.1 4711 8129\r\nPOST " WIRE_PATH_MULTIGAME " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n",
    };
    std::atomic<int> badSent(0);
    std::thread badThread([&]() {
        const int ports[] = { front.web, front.http, front.tcp, server.web, server.http, server.tcp };
        while (!stop)
            for (const std::string& b : bad)
                for (int port : ports) {
                    int fd = lextest::ConnectFrom(port, "127.9.0.1");
                    if (fd < 0)
                        continue;
                    (void)lextest::SendAll(fd, b);
                    (void)lextest::ReadUntilClosed(fd, 100);
                    close(fd);
                    ++badSent;
                }
    });
    // Ordinary newcomers meanwhile, one every 200 ms while the bot plays.
    Newcomers busy = Join(10, kEach, 200);
    long rssPeak = RssKb();
    int fdsPeak = Fds();
    botThread.join();
    stop = true;
    for (auto* t : { &dribbleProxied, &dribbleDirect, &badThread })
        t->join();
    for (auto& t : flooders)
        t.join();
    for (int fd : proxied)
        close(fd);
    for (int fd : direct)
        close(fd);
    Newcomers afterwards = Join(11, kEach);

    EXPECT_TRUE(Alive());
    EXPECT_EQ(calm.seated, calm.tried) << calm.refusal;
    EXPECT_EQ(busy.seated, busy.tried) << busy.refusal;
    EXPECT_EQ(busy.linked, (kEach + 1) / 2);
    EXPECT_EQ(afterwards.seated, afterwards.tried) << afterwards.refusal;
    EXPECT_GT(bot.RoundsPlayed(), 0);
    EXPECT_GT(floodAnswered.load(), 0);
    // The server's own bounds on its slow links, with room for the proxy's links to it.
    EXPECT_LT(fdsPeak, fdsBefore + kSlow + 100);
    std::string log = Log(), proxyLog = lextest::ReadText(dir + "/nginx-error.log");
    size_t lines = (size_t)std::count(log.begin(), log.end(), '\n');
    size_t proxyLines = (size_t)std::count(proxyLog.begin(), proxyLog.end(), '\n');
    EXPECT_LT(lines, 200u) << log.substr(0, 4000);
    // nginx says why it closed a bad request; the flood's polls it turned away are not written one by one.
    EXPECT_LT(proxyLines, (size_t)badSent.load() + 200) << proxyLog.substr(0, 4000);
    printf("%s: calm newcomers %s\n  %zu slow links through the proxy's HTTP ports: the server at %d descriptors (%d "
           "before)\n  under the bot (%d rounds, %d words), %ld polls (%ld answered) from %d flooders, %zu slow links "
           "on the proxy's TCP port and the server's own, %d bad requests: %s\n  afterwards: %s\n  server: %ld kB -> "
           "%ld kB resident, %d descriptors at the peak, %zu lines of log (nginx's error log: %zu)\n",
        GetParam().name, calm.Text().c_str(), proxied.size(), fdsProxied, fdsBefore, bot.RoundsPlayed(),
        bot.WordsPlayed(), floodPolls.load(), floodAnswered.load(), kFlooders, direct.size(), badSent.load(),
        busy.Text().c_str(), afterwards.Text().c_str(), rssBefore, rssPeak, fdsPeak, lines, proxyLines);
}


// Measures, by hand (LEX_PROXY_MEASURE=1): a seat linked through the proxy's TCP port that sends only
// the game's keep-alive every 10 s, in a game where nothing else happens, and one linked straight to
// the server beside it: how long each link lasts.
TEST_P(RealProxy, MeasureAQuietLinkThroughTheProxy)
{
    if (!Measure())
        GTEST_SKIP() << "LEX_PROXY_MEASURE=1 runs it";
    ASSERT_TRUE(Start({})) << Log();
    const std::string keepAlive = lextest::PartyRecord(QORMULTICLIENT_SEND_KEEP_ALIVE, 0, 0, std::string());
    Client a { "127.11.0.1", "" }, b { "127.11.0.2", "" };
    Seat sa, sb;
    ASSERT_TRUE(lextest::crowd::Join(front.http, a, "quiet1", &sa));
    ASSERT_TRUE(lextest::crowd::Join(server.http, b, "quiet2", &sb));
    int proxied = Link(front.tcp, a, sa), direct = Link(server.tcp, b, sb);
    ASSERT_GE(proxied, 0);
    ASSERT_GE(direct, 0);
    auto start = std::chrono::steady_clock::now();
    double proxiedLasted = 0, directLasted = 0;
    for (int s = 1; s <= 120 && (!proxiedLasted || !directLasted); ++s) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (s % 10 == 0)
            for (int fd : { proxied, direct })
                (void)!send(fd, keepAlive.data(), keepAlive.size(), MSG_NOSIGNAL);
        if (!proxiedLasted && Closed(proxied))
            proxiedLasted = Ms(start) / 1000;
        if (!directLasted && Closed(direct))
            directLasted = Ms(start) / 1000;
    }
    printf("%s: a quiet link through the proxy lasted %.0f s, one straight to the server %.0f s (0: all 120 s)\n",
        GetParam().name, proxiedLasted, directLasted);
    close(proxied);
    close(direct);
}

// Measures, by hand: bursts of 20 requests at once through the proxy to the web port, 5 s apart, so
// that each comes on the links the proxy keeps just as the server's idle limit (5 s) closes them:
// how many fail.
TEST_P(RealProxy, MeasureRequestsAtTheServersIdleLimit)
{
    if (!Measure())
        GTEST_SKIP() << "LEX_PROXY_MEASURE=1 runs it";
    ASSERT_TRUE(Start({})) << Log();
    std::atomic<int> failed(0), tried(0);
    std::string last;
    for (int burst = 0; burst < 30; ++burst) {
        std::vector<std::thread> at;
        for (int i = 0; i < 20; ++i)
            at.emplace_back([&, burst, i]() {
                std::string from = "127.12." + std::to_string(burst) + "." + std::to_string(i + 1), status;
                std::string body = lextest::ReplyBody(lextest::PostFrom(front.web, WIRE_PATH_MULTIGAME,
                    "action=check&qorid=IDLE", from.c_str(), 10000, "Connection: close\r\n"), &status);
                ++tried;
                if (status.find(" 200 ") == std::string::npos) {
                    ++failed;
                    last = status;
                }
            });
        for (auto& t : at)
            t.join();
        std::this_thread::sleep_for(std::chrono::milliseconds(4970 + (burst % 7) * 10));
    }
    printf("%s: %d of %d requests at the idle limit failed (%s)\n", GetParam().name, failed.load(), tried.load(),
        last.c_str());
}

INSTANTIATE_TEST_SUITE_P(Proxies, RealProxy, ::testing::ValuesIn(kKinds),
    [](const ::testing::TestParamInfo<ProxyKind>& info) { return std::string(info.param.name); });
