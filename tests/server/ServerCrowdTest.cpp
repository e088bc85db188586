// lexitrope2-server, the program, under a crowd that would hold every party seat kept by polls alone
// or every game: many clients of one network behind the trusted proxy (X-Forwarded-For on the party
// HTTP port, a PROXY header on its TCP port), or many addresses of one network straight from
// loopback (all of 127/8 is this machine, so each 127.x.y.z is a host of its own). Newcomers of other
// networks, proxied and direct, must then be seated all the same, whether they link by TCP or live
// on polls. The bounds are small here; LEX_CROWD_FULL=1 runs the server's own sizes (1,000 poll-only
// seats, 2,000 games) by hand.
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/web/WebWire.h"
#include "core/party/QorMultiClientWire.h"
#include "support/PartyCrowd.h"
#include "support/PartyRecords.h"
#include "support/ServerUnderTest.h"
#include "support/TestEnv.h"

namespace {

using namespace lextest::crowd;

bool Full() { return getenv("LEX_CROWD_FULL") && atoi(getenv("LEX_CROWD_FULL")) > 0; }

// The crowd's i-th client: one of many /64s of one IPv6 /48 behind the proxy, or one of many IPv4
// addresses of one /16 straight from loopback.
Client CrowdClient(bool proxied, int i)
{
    if (proxied)
        return { "127.0.0.1", "2001:db8:1:" + Hex(i) + "::1" };
    return { "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1), "" };
}

// The newcomers' n-th client of each kind: IPv4 behind the proxy, IPv6 of another /48 behind it, and
// direct from another loopback network.
std::vector<Client> Newcomers(int n)
{
    return { { "127.0.0.1", "198.51.100." + std::to_string(n + 1) }, { "127.0.0.1", "2001:db8:2:" + Hex(n + 1) + "::1" },
        { "127.2.0." + std::to_string(n + 1), "" } };
}

// The program on ports of its own, trusting 127.0.0.1 as its proxy, with the bounds given; its party
// HTTP port into *http and TCP port into *tcp.
bool StartServer(lextest::ServerUnderTest* server, const std::vector<std::string>& bounds, int* http, int* tcp)
{
    std::string dir = lextest::MakeTempDir("lexcrowd");
    int web = lextest::FreePort();
    *http = lextest::FreePort();
    *tcp = lextest::FreePort();
    std::vector<std::string> command { LEX_SERVER_EXE, "--port", std::to_string(web), "--data", dir + "/server.db",
        "--key", LEX_SOURCE_DIR "/data/online/scrambler.key", "--party-port", std::to_string(*http),
        "--party-tcp-port", std::to_string(*tcp), "--trusted-proxy", "127.0.0.1", "--party-hello-seconds", "1" };
    command.insert(command.end(), bounds.begin(), bounds.end());
    return server->Start(command) > 0;
}

// Past the seats' hello deadline (1 s), with every seat of the crowd polled once meanwhile as a
// crowd keeps its seats.
void PastTheDeadline(int http, const std::vector<Client>& clients, const std::vector<Seat>& seats)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (size_t i = 0; i < seats.size(); ++i)
        (void)Held(http, clients[i], seats[i]);
    std::this_thread::sleep_until(until);
}

class ServerCrowd : public ::testing::TestWithParam<bool> {};

} // namespace

// A crowd takes every seat it can by polls alone, one a client, and keeps them by polling; then
// newcomers of three other networks join, some by polls alone and some on TCP, and every one keeps
// its seat past its hello deadline.
TEST_P(ServerCrowd, PollOnlySeatsLeaveRoomForNewcomersOfOtherNetworks)
{
    const bool proxied = GetParam();
    const int kPollSeats = Full() ? 1000 : 40, kCrowd = kPollSeats * 11 / 10, kEach = Full() ? 20 : 4;
    lextest::ServerUnderTest server;
    int http = 0, tcp = 0;
    ASSERT_TRUE(StartServer(&server, { "--party-poll-seats", std::to_string(kPollSeats) }, &http, &tcp))
        << server.Error();
    std::vector<Client> crowd;
    std::vector<Seat> crowdSeats;
    auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < kCrowd; ++i) {
        Seat s;
        if (Join(http, CrowdClient(proxied, i), "crowd" + std::to_string(i), &s)) {
            crowd.push_back(CrowdClient(proxied, i));
            crowdSeats.push_back(s);
        }
    }
    double joinSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    PastTheDeadline(http, crowd, crowdSeats);
    int crowdHeld = 0;
    for (size_t i = 0; i < crowdSeats.size(); ++i)
        crowdHeld += Held(http, crowd[i], crowdSeats[i]);
    EXPECT_LE(crowdHeld, kPollSeats);

    // Newcomers of each kind: kEach on polls alone, kEach on TCP.
    std::vector<Client> polling;
    std::vector<Seat> pollSeats;
    std::vector<int> links;
    int tried = 0, joined = 0, linked = 0;
    std::string refused;
    for (int n = 0; n < kEach; ++n)
        for (const Client& c : Newcomers(n))
            for (bool onTcp : { false, true }) {
                ++tried;
                Seat s;
                Client who = c;
                if (onTcp && who.forwarded.empty())
                    who.from = "127.3.0." + std::to_string(n + 1);
                if (!Join(http, who, "new" + std::to_string(tried), &s)) {
                    refused = (who.forwarded.empty() ? who.from : who.forwarded) + ": " + s.refusal;
                    continue;
                }
                ++joined;
                if (onTcp) {
                    int fd = Link(tcp, who, s);
                    linked += fd >= 0;
                    if (fd >= 0)
                        links.push_back(fd);
                } else {
                    polling.push_back(who);
                    pollSeats.push_back(s);
                }
            }
    PastTheDeadline(http, crowd, crowdSeats);
    int kept = 0;
    for (size_t i = 0; i < pollSeats.size(); ++i)
        kept += Held(http, polling[i], pollSeats[i]);
    int crowdAfter = 0;
    for (size_t i = 0; i < crowdSeats.size(); ++i)
        crowdAfter += Held(http, crowd[i], crowdSeats[i]);
    EXPECT_EQ(joined, tried) << refused;
    EXPECT_EQ(linked, tried / 2);
    EXPECT_EQ((size_t)kept, pollSeats.size());
    EXPECT_LE(crowdAfter + kept, kPollSeats);
    printf("%s crowd: %zu of %d joins seated in %.2f s, %d held by polls past the deadline of %d poll-only seats; "
           "newcomers: %d of %d seated (%d of %d on TCP, %d of %zu kept by polls); the crowd then held %d\n",
        proxied ? "IPv6 /48 behind the proxy" : "IPv4 direct", crowdSeats.size(), kCrowd, joinSeconds, crowdHeld,
        kPollSeats, joined, tried, linked, tried / 2, kept, pollSeats.size(), crowdAfter);
    for (int fd : links)
        close(fd);
}

// A crowd of addresses of one network makes private one-seat games, each seat on TCP, until every
// game is taken, and holds no more than the bound however many it asks for; fresh joins to an open
// game from other networks are all seated and linked, the crowd's games giving way for theirs.
TEST_P(ServerCrowd, TheGamesLeaveRoomForNewcomersOfOtherNetworks)
{
    RaiseDescriptorLimit();
    const bool proxied = GetParam();
    const int kGames = Full() ? 2000 : 40, kPerAddress = Full() ? 16 : 4, kAddresses = kGames / kPerAddress + 5;
    const int kEach = Full() ? 14 : 3; // of each of the three kinds
    lextest::ServerUnderTest server;
    int http = 0, tcp = 0;
    ASSERT_TRUE(StartServer(&server,
        { "--party-max-games", std::to_string(kGames), "--party-games-per-address", std::to_string(kPerAddress) }, &http,
        &tcp))
        << server.Error();
    std::vector<int> crowdLinks;
    const std::string keepAlive = lextest::PartyRecord(QORMULTICLIENT_SEND_KEEP_ALIVE, 0, 0, std::string());
    int crowdSeated = 0;
    auto started = std::chrono::steady_clock::now();
    for (int a = 0; a < kAddresses; ++a)
        for (int k = 0; k < kPerAddress; ++k) {
            Client c = CrowdClient(proxied, a);
            Seat s;
            if (!Join(http, c, "crowd" + std::to_string(a) + "x" + std::to_string(k), &s))
                continue;
            int fd = Link(tcp, c, s);
            crowdSeated += fd >= 0;
            if (fd >= 0)
                crowdLinks.push_back(fd);
            // Keep-alives, as the crowd's seats send them, so that none goes for its silence.
            if (fd >= 0 && crowdLinks.size() % 200 == 0)
                for (int l : crowdLinks)
                    (void)!send(l, keepAlive.data(), keepAlive.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
    double joinSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The crowd's links still open (the server closes a seat's link when its game gives way).
    auto crowdOpen = [&]() {
        int open = 0;
        for (int fd : crowdLinks)
            open += !Closed(fd);
        return open;
    };
    // The crowd's joins past the bound took each other's games at most: it holds the bound, no more.
    const int crowdHeld = crowdOpen();
    EXPECT_EQ(crowdHeld, kGames);
    std::vector<int> links;
    int tried = 0, seated = 0;
    std::string refusal;
    for (int n = 0; n < kEach; ++n)
        for (const Client& c : Newcomers(n)) {
            ++tried;
            Seat s;
            if (!Join(http, c, "", &s)) {
                refusal = s.refusal;
                continue;
            }
            int fd = Link(tcp, c, s);
            seated += fd >= 0;
            if (fd >= 0)
                links.push_back(fd);
        }
    // The newcomers sit four to an open game, each such game one of the crowd's that gave way.
    const int crowdClosed = crowdHeld - crowdOpen();
    EXPECT_EQ(seated, tried) << refusal;
    EXPECT_EQ(crowdClosed, (tried + 3) / 4);
    printf("%s crowd: %d one-seat games seated on TCP from %d addresses in %.2f s, %d held at the bound of %d; "
           "newcomers: %d of %d seated in open games; %d of the crowd's games gave way\n",
        proxied ? "IPv6 /48 behind the proxy" : "IPv4 direct", crowdSeated, kAddresses, joinSeconds, crowdHeld, kGames,
        seated, tried, crowdClosed);
    for (int fd : crowdLinks)
        close(fd);
    for (int fd : links)
        close(fd);
}

INSTANTIATE_TEST_SUITE_P(Crowds, ServerCrowd, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "BehindTheProxy" : "Direct"); });
