// lexitrope2-server, the program, besieged as strangers on a network would: from eight other
// loopback addresses at once (127.0.0.2 to 127.0.0.9, all of 127/8 is this machine) they hold many
// idle links each on every port, trickle requests a byte at a time, open party links and never
// say hello, flood the party port with polls, and send requests too large or not HTTP at all. A
// player on 127.0.0.1 must be answered promptly all the while, and the server's memory must stay
// within bounds.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/web/WebWire.h"
#include "core/party/QorMultiClientWire.h"
#include "support/PartyRecords.h"
#include "support/ServerUnderTest.h"
#include "support/TestEnv.h"

namespace {

typedef std::chrono::steady_clock Clock;

// The resident and peak resident memory of a process, in KiB, from /proc.
void Memory(pid_t pid, long* rss, long* peak)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    *rss = *peak = -1;
    while (std::getline(in, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0)
            *rss = atol(line.c_str() + 6);
        if (line.compare(0, 6, "VmHWM:") == 0)
            *peak = atol(line.c_str() + 6);
    }
}

std::string Post(int port, const char* path, const std::string& body, const char* from = "127.0.0.1", int ms = 20000)
{
    return lextest::ReplyBody(lextest::PostFrom(port, path, body, from, ms, "Connection: close\r\n"));
}

std::string JoinPoll(int port, const char* from, const std::string& code)
{
    return Post(port, WIRE_PATH_MULTIGAME,
        "action=message&game=-1&player=0&gameinstname=" + code + "&data=" + lextest::JoinRecord("PLAYER", "Ann"), from);
}

} // namespace

TEST(ServerSiege, APlayerIsServedPromptlyWhileStrangersFromManyAddressesAttack)
{
    std::string dir = lextest::MakeTempDir("lexsiege");
    // Ports of its own for all three (a server on port 0 picks its party ports at random too).
    int webPort = lextest::FreePort(), partyHttp = lextest::FreePort(), partyTcp = lextest::FreePort();
    ASSERT_GT(webPort, 0);
    ASSERT_GT(partyHttp, 0);
    ASSERT_GT(partyTcp, 0);
    // Under AddressSanitizer the freed blocks wait in its quarantine (up to 256 MiB) before they are
    // used again, which would hide what the server itself keeps: the quarantine is turned off.
    const char* asan = getenv("ASAN_OPTIONS");
    std::string asanOptions = std::string("ASAN_OPTIONS=") + (asan && *asan ? asan + std::string(":") : "")
        + "quarantine_size_mb=0";
    lextest::ServerUnderTest server;
    int web = server.Start({ "env", asanOptions, LEX_SERVER_EXE, "--port", std::to_string(webPort), "--data", dir + "/server.db", "--key",
        LEX_SOURCE_DIR "/data/online/scrambler.key", "--party-port", std::to_string(partyHttp), "--party-tcp-port",
        std::to_string(partyTcp) });
    ASSERT_GT(web, 0) << server.Error();
    const std::string check = "action=check&named=false&onlyoneorempty=false&redirects=0&qorid=HONEST&version=1";
    ASSERT_EQ(Post(web, WIRE_PATH_MULTIGAME, check).rfind("retval=ok", 0), 0u);
    // The player's seat, which it polls all through the siege as a game does.
    std::vector<lextest::PartyRec> joined = lextest::PollRecords(JoinPoll(partyHttp, "127.0.0.1", "honest"));
    ASSERT_FALSE(joined.empty());
    ASSERT_EQ(joined[0].type, QORMULTICLIENT_SERVER_JOIN_ANSWER);
    ASSERT_GE(joined[0].payload.size(), 18u);
    const unsigned char* answer = joined[0].payload.data();
    const unsigned char* answerEnd = answer + joined[0].payload.size();
    bool bad = false;
    int gameId = (unsigned short)QorMultiClientReadShortFromBuffer(answer, answerEnd, bad);
    int64_t v1 = QorMultiClientReadInt64FromBuffer(answer, answerEnd, bad);
    int64_t v2 = QorMultiClientReadInt64FromBuffer(answer, answerEnd, bad);
    char token[40];
    snprintf(token, sizeof(token), "%016llX%016llX", (unsigned long long)v1, (unsigned long long)v2);
    const std::string poll = "action=message&game=" + std::to_string(gameId) + "&player="
        + std::to_string(joined[0].word2) + "&token=" + token + "&data=";
    long rss0 = 0, peak0 = 0;
    Memory(server.Pid(), &rss0, &peak0);

    std::atomic<bool> stop { false };
    std::atomic<long> attacks { 0 };
    std::vector<std::thread> strangers;
    for (int a = 2; a <= 9; ++a) {
        std::string from = "127.0.0." + std::to_string(a);
        // Idle links on every port, and party links that never say hello.
        strangers.emplace_back([&, from] {
            std::vector<int> held;
            for (int i = 0; i < 100 && !stop; ++i)
                for (int port : { web, partyHttp, partyTcp }) {
                    int fd = lextest::ConnectFrom(port, from.c_str());
                    if (fd >= 0)
                        held.push_back(fd);
                    attacks++;
                }
            while (!stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            for (int fd : held)
                close(fd);
        });
        // Slow senders: a request's head a byte at a time, never finished.
        strangers.emplace_back([&, from] {
            std::vector<int> slow;
            for (int i = 0; i < 16; ++i)
                for (int port : { web, partyHttp }) {
                    int fd = lextest::ConnectFrom(port, from.c_str());
                    if (fd >= 0)
                        slow.push_back(fd);
                }
            const std::string head = "POST " WIRE_PATH_MULTIGAME " HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\nX-Pad: ";
            for (size_t at = 0; !stop; ++at) {
                for (int fd : slow) {
                    char c = at < head.size() ? head[at] : 'a';
                    (void)!send(fd, &c, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                }
                attacks++;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            for (int fd : slow)
                close(fd);
        });
        // Floods of polls for seats that are not theirs, and joins that are.
        strangers.emplace_back([&, from] {
            for (int i = 0; !stop; ++i) {
                std::string body = i % 8 == 0
                    ? "action=message&game=-1&player=0&gameinstname=s" + from + "&data=" + lextest::JoinRecord("X", "Eve")
                    : "action=message&game=" + std::to_string(i % 50) + "&player=" + std::to_string(i % 4)
                        + "&token=0123456789ABCDEF0123456789ABCDEF&data=";
                lextest::PostFrom(partyHttp, WIRE_PATH_MULTIGAME, body, from.c_str(), 2000);
                attacks++;
            }
        });
        // Requests too large or not HTTP at all, on every port.
        strangers.emplace_back([&, from] {
            const std::string big(1 << 20, 'x');
            const std::string junk = std::string(4096, '\x01') + "\r\n\r\n";
            for (int i = 0; !stop; ++i) {
                int port = i % 3 == 0 ? web : i % 3 == 1 ? partyHttp : partyTcp;
                int fd = lextest::ConnectFrom(port, from.c_str());
                if (fd < 0)
                    continue;
                std::string out;
                switch (i % 4) {
                case 0:
                    out = "POST " WIRE_PATH_MULTIGAME " HTTP/1.1\r\nHost: x\r\nContent-Length: 1048576\r\n\r\n" + big;
                    break;
                case 1:
                    out = "POST " WIRE_PATH_MULTIGAME " HTTP/1.1\r\nHost: x\r\nX-Long: " + big + "\r\n\r\n";
                    break;
                case 2:
                    out = "POST / HTTP/1.1\r\nContent-Length: -5\r\nContent-Length: 99999999999999999999\r\n\r\n";
                    break;
                default:
                    out = junk;
                }
                lextest::SendAll(fd, out);
                lextest::ReadUntilClosed(fd, 300);
                close(fd);
                attacks++;
            }
        });
    }

    // The honest player keeps asking, on the web port and the party port, all through the attack.
    // LEX_SIEGE_S=N runs a longer siege by hand (its memory figure levels off; 90 s were measured).
    const auto siege = std::chrono::seconds(getenv("LEX_SIEGE_S") ? atoi(getenv("LEX_SIEGE_S")) : 12);
    auto start = Clock::now();
    long worstWeb = 0, worstParty = 0, asked = 0, failed = 0, peakRss = 0;
    while (Clock::now() - start < siege) {
        auto t0 = Clock::now();
        bool webOk = Post(web, WIRE_PATH_MULTIGAME, check, "127.0.0.1", 10000).rfind("retval=ok", 0) == 0;
        auto t1 = Clock::now();
        std::string polled = Post(partyHttp, WIRE_PATH_MULTIGAME, poll, "127.0.0.1", 10000);
        bool partyOk = polled.rfind("retval=ok&data=", 0) == 0;
        auto t2 = Clock::now();
        worstWeb = std::max(worstWeb, (long)std::chrono::duration_cast<std::chrono::milliseconds>(t1 - t0).count());
        worstParty = std::max(worstParty, (long)std::chrono::duration_cast<std::chrono::milliseconds>(t2 - t1).count());
        asked++;
        failed += !webOk + !partyOk;
        long rss = 0, peak = 0;
        Memory(server.Pid(), &rss, &peak);
        peakRss = std::max(peakRss, rss);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    stop = true;
    for (std::thread& t : strangers)
        t.join();
    long rss1 = 0, peak1 = 0;
    Memory(server.Pid(), &rss1, &peak1);
    printf("%ld attacks from 8 addresses in %lld s; the player asked %ld times, %ld unanswered; slowest answer "
           "%ld ms on the web port, %ld ms on the party port; server memory %ld KiB before, %ld KiB at most during, "
           "%ld KiB after (peak %ld KiB)\n",
        attacks.load(), (long long)siege.count(), asked, failed, worstWeb, worstParty, rss0, peakRss, rss1, peak1);
    EXPECT_EQ(failed, 0);
    EXPECT_LT(worstWeb, 3000);
    EXPECT_LT(worstParty, 3000);
    // Bounded: what the strangers sent is not kept. The links the server's caps let in hold a buffer
    // each (some 40 MiB for the thousands here); a megabyte body kept per link would be gigabytes.
    EXPECT_LT(peak1 - peak0, 128 * 1024) << "the server's peak memory grew by " << (peak1 - peak0) << " KiB";
    // Once they have gone, the player is served as before, and a second player is seated.
    EXPECT_EQ(Post(web, WIRE_PATH_MULTIGAME, check).rfind("retval=ok", 0), 0u);
    std::vector<lextest::PartyRec> second = lextest::PollRecords(JoinPoll(partyHttp, "127.0.0.1", "honest"));
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second[0].type, QORMULTICLIENT_SERVER_JOIN_ANSWER);
    server.Stop();
    lextest::RemoveTree(dir);
}
