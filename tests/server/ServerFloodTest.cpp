// lexitrope2-server's party ports under one stranger pushing them, from loopback addresses of their
// own (all of 127/8 is this machine): a seat asking for the game's state flat out and reading
// nothing, by TCP or by polls; slow readers behind a flood of chat; and links dribbling request
// bodies behind heads of near the largest size. The server must stay up and within its memory
// budget, and the other tables must go on being served promptly.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "GameServer.h"
#include "core/party/PartyWire.h"
#include "core/web/WebWire.h"
#include "game/online/QorMultiClient.h"
#include "support/PartyCrowd.h"
#include "support/PartyRecords.h"
#include "support/ServerUnderTest.h"
#include "support/TestEnv.h"

namespace {

using namespace lextest::crowd;
typedef std::chrono::steady_clock Clock;

// The peak resident memory of a process, in KiB, from /proc.
long PeakKiB(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return atol(line.c_str() + 6);
    return -1;
}

// The program on ports of its own; its party HTTP and TCP ports into *http and *tcp. Under
// AddressSanitizer the freed blocks wait in its quarantine before they are used again, which would
// hide what the server itself keeps: the quarantine is turned off.
bool StartProgram(lextest::ServerUnderTest* server, int* http, int* tcp, std::string* dir)
{
    *dir = lextest::MakeTempDir("lexflood");
    int web = lextest::FreePort();
    *http = lextest::FreePort();
    *tcp = lextest::FreePort();
    const char* asan = getenv("ASAN_OPTIONS");
    std::string asanOptions
        = std::string("ASAN_OPTIONS=") + (asan && *asan ? asan + std::string(":") : "") + "quarantine_size_mb=0";
    return server->Start({ "env", asanOptions, LEX_SERVER_EXE, "--port", std::to_string(web), "--data",
               *dir + "/server.db", "--key", LEX_SOURCE_DIR "/data/online/scrambler.key", "--party-port",
               std::to_string(*http), "--party-tcp-port", std::to_string(*tcp) })
        > 0;
}

// A fresh table is served: a newcomer of another address is seated and linked, and its round comes.
bool FreshTableServed(int http, int tcp, const char* from)
{
    Client c { from, "" };
    Seat s;
    if (!Join(http, c, "fresh", &s))
        return false;
    int fd = Link(tcp, c, s);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

struct Flood {
    const char* name;
    bool tcp; // else by polls
    bool mate; // a second seat at the table, whose joined record each answer repeats
};

class ServerFlood : public ::testing::TestWithParam<Flood> {};

// One seat asks for the game's state as fast as it can send and reads nothing (by polls, it takes
// only what each answer holds). Every request is answered by the one answer still waiting, so its
// backlog never grows past a few records: the server stays up, far inside its budget, and seats a
// fresh table afterwards. A seat the server lets go joins again and floods on.
TEST_P(ServerFlood, OneSeatAskingForTheStateFlatOutLeavesTheServerUpAndWithinBounds)
{
    const Flood flood = GetParam();
    RaiseDescriptorLimit();
    lextest::ServerUnderTest server;
    int http = 0, tcp = 0;
    std::string dir;
    ASSERT_TRUE(StartProgram(&server, &http, &tcp, &dir)) << server.Error();
    const Client flooder { "127.0.0.2", "" }, mate { "127.0.0.3", "" };
    const std::string code = flood.mate ? "flood" : "alone";
    Seat m;
    int mateFd = -1;
    if (flood.mate) {
        ASSERT_TRUE(Join(http, mate, code, &m));
        mateFd = Link(tcp, mate, m);
        ASSERT_GE(mateFd, 0);
    }
    const long peak0 = PeakKiB(server.Pid());
    std::atomic<long> asked { 0 }, rejoined { 0 };
    auto until = Clock::now() + std::chrono::seconds(6);
    // The seat's requests, a burst of them at a time: 4,000 of 56 bytes, within a poll's body.
    auto burstOf = [](const Seat& s) {
        std::string burst;
        for (int i = 0; i < 4000; ++i)
            burst += GetState(s);
        return burst;
    };
    if (flood.tcp) {
        Seat f;
        int fd = -1;
        std::string burst;
        size_t at = 0; // where in the burst the link's stream is
        while (Clock::now() < until) {
            if (fd < 0) {
                if (!Join(http, flooder, code, &f) || (fd = Link(tcp, flooder, f)) < 0)
                    break;
                burst = burstOf(f);
                at = 0;
                rejoined++;
            }
            ssize_t n = send(fd, burst.data() + at, burst.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                asked += ((long)at + n) / 56 - (long)at / 56;
                at = (at + (size_t)n) % burst.size();
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else {
                close(fd);
                fd = -1;
            }
        }
        if (fd >= 0)
            close(fd);
    } else {
        // Four polls at once, each with a burst; a seat that answers nothing a few times over (let
        // go, or its answers all taken by the other polls) joins again.
        Seat f;
        ASSERT_TRUE(Join(http, flooder, code, &f));
        std::mutex seatLock;
        std::vector<std::thread> polls;
        for (int t = 0; t < 4; ++t)
            polls.emplace_back([&] {
                int empty = 0;
                while (Clock::now() < until) {
                    Seat s;
                    {
                        std::lock_guard<std::mutex> g(seatLock);
                        s = f;
                    }
                    std::string reply = lextest::ReplyBody(lextest::PostFrom(http, WIRE_PATH_MULTIGAME,
                        "action=message&game=" + std::to_string(s.game) + "&player=" + std::to_string(s.index)
                            + "&token=" + s.Token() + "&data=" + burstOf(s),
                        flooder.from.c_str(), 10000, "Connection: close\r\n"));
                    asked += 4000;
                    empty = lextest::PollRecords(reply).empty() ? empty + 1 : 0;
                    if (empty >= 3) {
                        empty = 0;
                        std::lock_guard<std::mutex> g(seatLock);
                        if (f.index == s.index && f.game == s.game && Join(http, flooder, code, &f))
                            rejoined++;
                    }
                }
            });
        for (std::thread& t : polls)
            t.join();
    }
    const long peak1 = PeakKiB(server.Pid());
    printf("%s: %ld requests for the state in 6 s (%ld joins); the server's peak memory grew by %ld KiB\n", flood.name,
        asked.load(), rejoined.load(), peak1 - peak0);
    EXPECT_GT(asked.load(), 10000);
    EXPECT_LE(peak1 - peak0, 256 * 1024) << "the server's peak memory grew by " << (peak1 - peak0) << " KiB";
    EXPECT_TRUE(FreshTableServed(http, tcp, "127.0.0.4")) << "the server serves no fresh table";
    if (mateFd >= 0)
        close(mateFd);
    server.Stop();
    lextest::RemoveTree(dir);
}

INSTANTIATE_TEST_SUITE_P(Floods, ServerFlood,
    ::testing::Values(Flood { "TcpWithAMate", true, true }, Flood { "TcpAlone", true, false },
        Flood { "PollsWithAMate", false, true }),
    [](const ::testing::TestParamInfo<Flood>& info) { return std::string(info.param.name); });

// Sixteen addresses hold tables of four: one seat on TCP chats to the table flat out, three sit on
// polls and never take what waits for them. Each reader's backlog stops at its bound, and a reader
// whose backlog does not drain goes: the readers cost a few hundred kilobytes each at most.
TEST(ServerSlowReaders, SlowReadersOfSixteenAddressesCostAFewHundredKilobytesEach)
{
    RaiseDescriptorLimit();
    lextest::ServerUnderTest server;
    int http = 0, tcp = 0;
    std::string dir;
    ASSERT_TRUE(StartProgram(&server, &http, &tcp, &dir)) << server.Error();
    const int kAddresses = 16, kTables = 4, kChatBytes = 1200 * 1024;
    std::vector<Client> chatters;
    std::vector<int> links;
    int readers = 0;
    for (int a = 0; a < kAddresses; ++a)
        for (int t = 0; t < kTables; ++t) {
            Client c { "127.0.0." + std::to_string(10 + a), "" };
            std::string code = "slow" + std::to_string(a) + "x" + std::to_string(t);
            Seat chatter;
            ASSERT_TRUE(Join(http, c, code, &chatter));
            for (int r = 0; r < 3; ++r) {
                Seat reader;
                ASSERT_TRUE(Join(http, c, code, &reader)) << reader.refusal;
                ++readers;
            }
            int fd = Link(tcp, c, chatter);
            ASSERT_GE(fd, 0);
            links.push_back(fd);
        }
    const long peak0 = PeakKiB(server.Pid());
    // Each chatter's lines, a batch at a time on its own link; what comes back is read and let go.
    std::vector<std::thread> senders;
    for (int a = 0; a < kAddresses; ++a)
        senders.emplace_back([&, a] {
            int line = 0;
            for (int sent = 0; sent < kChatBytes;) {
                std::string batch = lextest::ChatFlood(&line);
                sent += (int)batch.size();
                for (int t = 0; t < kTables; ++t) {
                    int fd = links[(size_t)(a * kTables + t)];
                    lextest::SendAll(fd, batch);
                    Closed(fd);
                }
            }
        });
    for (std::thread& t : senders)
        t.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long peak1 = PeakKiB(server.Pid());
    const double perReader = (double)(peak1 - peak0) / 1024.0 / readers;
    printf("%d slow readers of %d addresses behind %d chatters of %d kB each: the server's peak memory grew by "
           "%ld KiB, %.3f MB a reader\n",
        readers, kAddresses, (int)links.size(), kChatBytes / 1024, peak1 - peak0, perReader);
    EXPECT_LE(perReader, 0.34);
    EXPECT_TRUE(FreshTableServed(http, tcp, "127.0.0.4")) << "the server serves no fresh table";
    for (int fd : links)
        close(fd);
    server.Stop();
    lextest::RemoveTree(dir);
}

// A mate chats 400 kB to the table: a seat on polls alone that never takes what waits for it goes
// once its backlog has not drained for the time it may wait, as if silent, and its mate is told it
// timed out; a seat on TCP whose game reads its link keeps its place.
TEST(ServerBacklog, ASeatWhoseBacklogDoesNotDrainGoesAsIfSilent)
{
    lexserver::GameServerSettings settings;
    settings.drainMs = 1000;
    lexserver::CGameServer server;
    ASSERT_TRUE(server.Start(settings));
    const int http = server.HttpPort(), tcp = server.TcpPort();
    const Client player { "127.0.0.1", "" };
    Seat chatter, away, reader;
    ASSERT_TRUE(Join(http, player, "backlog", &chatter));
    ASSERT_TRUE(Join(http, player, "backlog", &away));
    ASSERT_TRUE(Join(http, player, "backlog", &reader));
    int fd = Link(tcp, player, chatter), readerFd = Link(tcp, player, reader);
    ASSERT_GE(fd, 0);
    ASSERT_GE(readerFd, 0);
    std::atomic<bool> stop { false };
    std::thread reading([&] {
        while (!stop) {
            Closed(readerFd);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    int line = 0;
    std::string told;
    for (size_t sent = 0; sent < 400 * 1024;) {
        std::string batch = lextest::ChatFlood(&line);
        sent += batch.size();
        ASSERT_TRUE(lextest::SendAll(fd, batch));
    }
    auto until = Clock::now() + std::chrono::seconds(20);
    bool timedOut = false;
    while (!timedOut && Clock::now() < until) {
        lextest::ReadUntil(fd, 100, &told, [](const std::string&) { return false; });
        for (const Rec& r : lextest::PollRecords("retval=ok&data=" + told))
            timedOut = timedOut || (r.type == QORMULTICLIENT_SERVER_PLAYER_TIMED_OUT && r.word3 == away.index);
    }
    stop = true;
    reading.join();
    EXPECT_TRUE(timedOut) << "the mate was not told the seat that never took its backlog timed out";
    EXPECT_EQ(server.NumPlayers(), 2);
    EXPECT_GE(server.Counters().backlogsDropped.load(), 1);
    close(fd);
    close(readerFd);
    server.Stop();
}

// A chat line numbered n, to the whole table.
std::string ChatLine(int n)
{
    std::vector<unsigned char> chat(131, 0);
    QorMultiClientPutInt(chat.data(), n);
    return lextest::PartyRecord(
        QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL, 0, 0, lextest::Envelope(PARTYGAMEMSG_CHAT, chat));
}

// Whether got holds the relayed chat line numbered n.
bool HasLine(const std::string& got, int n)
{
    for (size_t at = 0; got.size() - at >= 2;) {
        const unsigned char* r = (const unsigned char*)got.data() + at;
        size_t length = (size_t)(r[0] | r[1] << 8);
        if (got.size() - at < length + 2)
            break;
        int type = r[2] | r[3] << 8;
        if (type == QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL && length >= 14) {
            int line = (int)((uint32_t)r[12] | (uint32_t)r[13] << 8 | (uint32_t)r[14] << 16 | (uint32_t)r[15] << 24);
            if (line == n)
                return true;
        }
        at += length + 2;
    }
    return false;
}

// Forty-eight links send request heads of 240 kB and then their bodies a byte at a time, again as
// soon as the server lets one go; two players on TCP chat meanwhile. Each byte that comes is looked
// at once, so the lines reach the mate as promptly as on a quiet server.
TEST(ServerDribble, BodiesDribbledBehindLongHeadsLeaveChatRelayPrompt)
{
    RaiseDescriptorLimit();
    lexserver::GameServerSettings settings;
    lexserver::CGameServer server;
    ASSERT_TRUE(server.Start(settings));
    const int http = server.HttpPort(), tcp = server.TcpPort();
    const Client player { "127.0.0.1", "" };
    Seat a, b;
    ASSERT_TRUE(Join(http, player, "chat", &a));
    ASSERT_TRUE(Join(http, player, "chat", &b));
    int fdA = Link(tcp, player, a), fdB = Link(tcp, player, b);
    ASSERT_GE(fdA, 0);
    ASSERT_GE(fdB, 0);

    const std::string head = "POST " WIRE_PATH_MULTIGAME " HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\nX-Pad: "
        + std::string(240 * 1024, 'p') + "\r\n\r\n";
    std::atomic<bool> stop { false };
    std::atomic<long> heads { 0 }, dribbled { 0 };
    std::thread dribblers([&] {
        const int kLinks = 48;
        std::vector<int> fds(kLinks, -1);
        while (!stop) {
            for (int i = 0; i < kLinks && !stop; ++i) {
                if (fds[(size_t)i] < 0) {
                    std::string from = "127.0.0." + std::to_string(30 + i % 8);
                    int fd = lextest::ConnectFrom(http, from.c_str());
                    if (fd < 0 || !lextest::SendAll(fd, head)) {
                        if (fd >= 0)
                            close(fd);
                        continue;
                    }
                    fds[(size_t)i] = fd;
                    heads++;
                }
                char c = 'b';
                if (send(fds[(size_t)i], &c, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) {
                    dribbled++;
                } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
                    close(fds[(size_t)i]);
                    fds[(size_t)i] = -1;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
    });
    while (heads < 48)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<double> ms;
    int lost = 0;
    for (int n = 1; n <= 100; ++n) {
        auto t0 = Clock::now();
        ASSERT_TRUE(lextest::SendAll(fdA, ChatLine(n)));
        std::string got;
        if (!lextest::ReadUntil(fdB, 5000, &got, [n](const std::string& in) { return HasLine(in, n); }))
            ++lost;
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        Closed(fdA);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop = true;
    dribblers.join();
    std::sort(ms.begin(), ms.end());
    printf("chat relay beside 48 dribbling links (%ld heads of 240 kB, %ld bytes dribbled): p50 %.2f ms, p90 %.2f ms, "
           "worst %.2f ms, %d lost\n",
        heads.load(), dribbled.load(), ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back(), lost);
    EXPECT_EQ(lost, 0);
    EXPECT_LE(ms[ms.size() / 2], 20.0);
    close(fdA);
    close(fdB);
    server.Stop();
}

} // namespace
