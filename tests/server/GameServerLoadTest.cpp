// The game server under load on loopback: 100 simulated players in 25 games of four, each sending ten
// updates a second for 60 s over TCP. Every update must reach the three other players of its game, in
// order, once, stamped with its sender, and nowhere else. The test stops itself and prints the records
// per second the server relayed and the 99th-percentile relay delay. It keeps two threads busy for a
// minute, so it runs only when asked: LEX_LOAD_TEST=1 ctest -R GameServerLoad --verbose.
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "GameServer.h"
#include "core/party/QorMultiClientWire.h"

namespace {

const int kGames = 25;
const int kPlayersPerGame = 4;
const int kSeconds = 60;
const int kSendEveryMs = 100;

int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct SimPlayer {
    int fd = -1;
    int game = 0; // the test's own number for the game
    int index = 0; // the server's index for this player
    int serverGame = 0;
    std::string in;
    int sent = 0;
    int64_t nextSendUs = 0;
    std::map<int, int> lastSeqFrom; // sender index -> last sequence seen
    long received = 0;
    long expected = 0;
};

} // namespace

TEST(GameServerLoad, HundredPlayersInTwentyFiveGamesForAMinute)
{
    if (!getenv("LEX_LOAD_TEST"))
        GTEST_SKIP() << "set LEX_LOAD_TEST=1 to run the game server's load test";
    lexserver::GameServerSettings settings;
    settings.phrases = { { 1, "LOAD TEST", "Phrase", "" } };
    lexserver::CGameServer server;
    ASSERT_TRUE(server.Start(settings));

    // Join through the poll path, each game by its own code, then move to TCP with the hello.
    std::vector<SimPlayer> players(kGames * kPlayersPerGame);
    for (size_t i = 0; i < players.size(); ++i) {
        SimPlayer& p = players[i];
        p.game = (int)i / kPlayersPerGame;
        unsigned char join[64];
        QorMultiClient_Player_Join_Data jd;
        std::string id = "LOAD" + std::to_string(i);
        jd.m_sPlayerID = id.c_str();
        jd.m_sName = id.c_str();
        int n = jd.Put(join, sizeof(join));
        unsigned char rec[80];
        int r = QorMultiClientWriteRecord(rec, QORMULTICLIENT_SEND_JOIN, 0, 0, join, n);
        std::string reply = server.HandleHttpBody("action=message&game=-2&player=0&gameinstname=game"
            + std::to_string(p.game) + "&data=" + std::string((const char*)rec, (size_t)r));
        ASSERT_GE(reply.size(), 15u + 8 + 18);
        const unsigned char* a = (const unsigned char*)reply.data() + 15;
        ASSERT_EQ(a[2] | a[3] << 8, QORMULTICLIENT_SERVER_JOIN_ANSWER);
        p.index = a[4] | a[5] << 8;
        p.serverGame = a[8] | a[9] << 8;
        unsigned char hello[24];
        unsigned char values[16];
        memcpy(values, a + 10, 16);
        QorMultiClientWriteRecord(hello, QORMULTICLIENT_SEND_HELLO, 0, p.index, values, 16);
        p.fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa {};
        sa.sin_family = AF_INET;
        sa.sin_port = htons((uint16_t)server.TcpPort());
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(p.fd, (sockaddr*)&sa, sizeof(sa)), 0);
        int one = 1;
        setsockopt(p.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        ASSERT_EQ(send(p.fd, hello, sizeof(hello), MSG_NOSIGNAL), 24);
    }
    ASSERT_EQ(server.NumGames(), kGames);

    std::vector<int64_t> delays;
    delays.reserve((size_t)kGames * kPlayersPerGame * (kPlayersPerGame - 1) * kSeconds * (1000 / kSendEveryMs));
    long misrouted = 0, outOfOrder = 0;
    int64_t start = NowUs();
    for (size_t i = 0; i < players.size(); ++i)
        players[i].nextSendUs = start + (int64_t)i * 1000; // spread the sends over the period
    int64_t stopSending = start + (int64_t)kSeconds * 1000000;
    int64_t deadline = stopSending + 30 * 1000000; // the last records get thirty seconds to arrive
    bool counted = false;
    std::vector<pollfd> fds(players.size());
    for (;;) {
        int64_t now = NowUs();
        bool sending = now < stopSending;
        if (sending) {
            for (SimPlayer& p : players) {
                if (now < p.nextSendUs)
                    continue;
                p.nextSendUs += kSendEveryMs * 1000;
                // A 200-byte game message the server only relays (a word update it would check
                // instead): the sender's game, its sequence number and the send time.
                unsigned char env[4 + 200] = {};
                QorMultiClientPutShort(env, 1002);
                QorMultiClientPutShort(env + 2, 200);
                QorMultiClientPutInt(env + 4, p.game);
                QorMultiClientPutInt(env + 8, ++p.sent);
                QorMultiClientPutInt64(env + 12, now);
                unsigned char rec[8 + sizeof(env)];
                // The record claims to come from index 99: the server must stamp the real one.
                int n = QorMultiClientWriteRecord(rec, QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL, 0, 99, env, sizeof(env));
                ASSERT_EQ(send(p.fd, rec, (size_t)n, MSG_NOSIGNAL), n);
            }
        } else if (!counted) {
            // What each player must receive: everything the other three of its game sent.
            counted = true;
            for (SimPlayer& p : players) {
                p.expected = 0;
                for (SimPlayer& q : players)
                    if (q.game == p.game && &q != &p)
                        p.expected += q.sent;
            }
        }
        for (size_t i = 0; i < players.size(); ++i)
            fds[i] = { players[i].fd, POLLIN, 0 };
        poll(fds.data(), fds.size(), 2);
        now = NowUs();
        for (size_t i = 0; i < players.size(); ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            SimPlayer& p = players[i];
            char buf[65536];
            ssize_t n = recv(p.fd, buf, sizeof(buf), 0);
            ASSERT_GT(n, 0) << "the server closed a player's link";
            p.in.append(buf, (size_t)n);
            size_t at = 0;
            while (p.in.size() - at >= 2) {
                const unsigned char* r = (const unsigned char*)p.in.data() + at;
                int length = r[0] | r[1] << 8;
                if (p.in.size() - at < (size_t)length + 2)
                    break;
                int type = r[2] | r[3] << 8;
                int sender = r[6] | r[7] << 8;
                at += (size_t)length + 2;
                if (type != QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL)
                    continue;
                const unsigned char* env = r + 8;
                bool error = false;
                const unsigned char* c = env + 4;
                const unsigned char* end = r + length + 2;
                int game = QorMultiClientReadIntFromBuffer(c, end, error);
                int seq = QorMultiClientReadIntFromBuffer(c, end, error);
                int64_t sentAt = QorMultiClientReadInt64FromBuffer(c, end, error);
                if (error || game != p.game || sender == 99 || sender == p.index) {
                    ++misrouted;
                    continue;
                }
                int& last = p.lastSeqFrom[sender];
                if (seq != last + 1)
                    ++outOfOrder;
                last = seq;
                ++p.received;
                delays.push_back(now - sentAt);
            }
            p.in.erase(0, at);
        }
        if (!sending) {
            bool all = true;
            for (SimPlayer& p : players)
                all = all && p.received >= p.expected;
            if (all || now > deadline)
                break;
        }
    }
    double seconds = (NowUs() - start) / 1e6;
    long relayed = server.Counters().relayed.load();
    for (SimPlayer& p : players) {
        EXPECT_EQ(p.received, p.expected) << "player " << p.index << " of game " << p.game;
        close(p.fd);
    }
    EXPECT_EQ(misrouted, 0);
    EXPECT_EQ(outOfOrder, 0);
    ASSERT_FALSE(delays.empty());
    std::sort(delays.begin(), delays.end());
    double p99ms = delays[delays.size() * 99 / 100] / 1000.0;
    double medianMs = delays[delays.size() / 2] / 1000.0;
    printf("game server load: %zu players in %d games, %.0f s: %ld records relayed, %.0f records/s, relay delay "
           "median %.2f ms, 99th percentile %.2f ms\n",
        players.size(), kGames, seconds, relayed, relayed / seconds, medianMs, p99ms);
    server.Stop();
}
