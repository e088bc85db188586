// The party game-server client: the wire records as golden bytes both ways, TCP framing across reads,
// hostile peers (oversized, cut, short, lying counts, a closed link), HTTP polls (the request text,
// the join-pending game id, the loss rule, records kept across a failed poll) and the queue limits.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "game/online/QorMultiClient.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "peers/HttpTestPeer.h"
#include "platform/host/HttpStream.h"
#include "platform/host/QuitSignals.h"
#include "support/PartyRecords.h"

using lextest::HttpPeerReply;
using lextest::HttpPeerRequest;
typedef std::vector<unsigned char> Bytes;

namespace {

// A period so long that the worker never steps on its own: the tests step by hand.
const int kManualPeriod = 100000000;

// A player record with an empty name, the given medal count and values, score 9, welcome 0, id 11.
Bytes PlayerRecord(int count, const Bytes& medals)
{
    Bytes b(4 + 1 + 20, 0);
    QorMultiClientPutInt(b.data() + 21, count);
    for (unsigned char m : medals) {
        Bytes v(4, 0);
        v[0] = m;
        b.insert(b.end(), v.begin(), v.end());
    }
    Bytes tail(20, 0);
    tail[0] = 9;
    tail[12] = 11;
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

Bytes Record(int type, int w2, int w3, const Bytes& payload)
{
    Bytes out(payload.size() + 8);
    QorMultiClientWriteRecord(out.data(), type, w2, w3, payload.data(), (int)payload.size());
    return out;
}

// A TCP listener on 127.0.0.1 that accepts one client.
struct TcpPeer {
    int listenFd = -1, fd = -1, port = 0;
    bool Start()
    {
        listenFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa {};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listenFd, (sockaddr*)&sa, sizeof(sa)) != 0 || listen(listenFd, 4) != 0)
            return false;
        socklen_t len = sizeof(sa);
        getsockname(listenFd, (sockaddr*)&sa, &len);
        port = ntohs(sa.sin_port);
        return true;
    }
    bool Accept()
    {
        fd = accept(listenFd, nullptr, nullptr);
        return fd >= 0;
    }
    Bytes Read(size_t n)
    {
        Bytes b(n);
        size_t got = 0;
        while (got < n) {
            ssize_t r = recv(fd, b.data() + got, n - got, 0);
            if (r <= 0)
                break;
            got += (size_t)r;
        }
        b.resize(got);
        return b;
    }
    void Write(const Bytes& b) { ASSERT_EQ(send(fd, b.data(), b.size(), MSG_NOSIGNAL), (ssize_t)b.size()); }
    void CloseClient()
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    ~TcpPeer()
    {
        CloseClient();
        if (listenFd >= 0)
            close(listenFd);
    }
};

struct MultiClientTcp : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(peer.Start());
        ASSERT_TRUE(client.Init("127.0.0.1:1", "QorLX2MultiGameServer/QorLX2MultiGameServer", 80, 32768, 2048,
            kManualPeriod, 4096, 4096, 60000, 4, 0));
        client.SetGameInfo(nullptr, 3, nullptr, nullptr, false);
        client.SetGameServerSocketInfo("127.0.0.1", peer.port, 0, 0, 0x0102030405060708LL, -2, 10000);
        ASSERT_TRUE(client.Connect());
        client.DoGetMessageUpdateThread(); // opens the link and says hello
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(client.IsSocketConnected());
        hello = peer.Read(24);
    }
    // Steps until a message arrives or the link is lost (at most about a second).
    CQorMultiClientMessage* StepForMessage()
    {
        for (int i = 0; i < 200; ++i) {
            client.DoGetMessageUpdateThread();
            if (CQorMultiClientMessage* m = client.GetMessage())
                return m;
            if (client.GetConnectionState() == QORMULTICLIENT_STATE_LINK_LOST)
                return nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return nullptr;
    }
    void StepALittle()
    {
        for (int i = 0; i < 10; ++i) {
            client.DoGetMessageUpdateThread();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    TcpPeer peer;
    CQorMultiClient client;
    Bytes hello;
};

} // namespace

TEST(MultiClientRecords, WritersMatchTheGoldenBytes)
{
    unsigned char b[64];
    QorMultiClient_Player_Join_Data join;
    join.m_sPlayerID = "AB";
    join.m_sName = "Cy";
    join.m_nAvatarIndex = 7;
    ASSERT_EQ(join.Put(b, sizeof(b)), 10);
    EXPECT_EQ(Bytes(b, b + 10), (Bytes { 0x41, 0x42, 0, 0x43, 0x79, 0, 7, 0, 0, 0 }));
    EXPECT_EQ(join.Put(b, 9), 0);
    // The join request as a whole record: length 16, type 8191, word 2 zero, word 3 the sender.
    Bytes rec = Record(QORMULTICLIENT_SEND_JOIN, 0, 0, Bytes(b, b + 10));
    EXPECT_EQ(Bytes(rec.begin(), rec.begin() + 8), (Bytes { 16, 0, 0xFF, 0x1F, 0, 0, 0, 0 }));

    QorMultiClient_Player_Update_Stats_Data st;
    st.m_nScore = 0x01020304;
    st.m_nBestWords = 1;
    st.m_nMostPoints = 2;
    st.m_nPhraseLetters = 3;
    st.m_nMostWords = -1;
    ASSERT_EQ(st.Put(b, sizeof(b)), 24);
    EXPECT_EQ(Bytes(b, b + 24), (Bytes { 4, 3, 2, 1, 4, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF }));

    QorMultiClient_Player_Get_State_Data gs;
    gs.m_nUnique[0] = 0x1122334455667788LL;
    gs.m_nIndex[0] = 2;
    gs.m_nUnique[1] = -1;
    gs.m_nIndex[1] = 0;
    gs.m_nUnique[2] = 5;
    gs.m_nIndex[2] = 0x0304;
    ASSERT_EQ(gs.Put(b, sizeof(b)), 30);
    EXPECT_EQ(Bytes(b, b + 30),
        (Bytes { 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,
            0, 5, 0, 0, 0, 0, 0, 0, 0, 4, 3 }));
    QorMultiClient_Player_Get_State_Data back;
    EXPECT_TRUE(back.Get(b, 30));
    EXPECT_EQ(back.m_nUnique[0], gs.m_nUnique[0]);
    EXPECT_EQ(back.m_nIndex[2], 0x0304);
}

TEST(MultiClientRecords, ReadersTakeWhatIsThereAndNoMore)
{
    // A player record: lead 9, "Zoe", avatar 5, 12 rounds, spares 1 and 2, two medals, score, welcome, id.
    Bytes rec = { 9, 0, 0, 0, 'Z', 'o', 'e', 0, 5, 0, 0, 0, 12, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0,
        8, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x2A, 0, 0, 0, 0, 0, 0, 0 };
    QorMultiClient_Server_Joined_Data d;
    EXPECT_TRUE(d.Get(rec.data(), (int)rec.size()));
    EXPECT_STREQ(d.m_sName, "Zoe");
    EXPECT_EQ(d.m_nAvatarIndex, 5);
    EXPECT_EQ(d.m_nRoundsPlayed, 12);
    ASSERT_EQ(d.m_nNumMedals, 2);
    EXPECT_EQ(d.GetMedal(0), 7);
    EXPECT_EQ(d.GetMedal(1), 8);
    EXPECT_EQ(d.GetMedal(2), 0);
    EXPECT_EQ(d.m_nScore, 256);
    EXPECT_EQ(d.m_nWelcome, 1);
    EXPECT_EQ(d.m_nUnique, 42);
    // What the server writes reads back the same.
    unsigned char out[128];
    int n = d.Put(out, sizeof(out));
    EXPECT_EQ(Bytes(out, out + n), rec);

    // A count of 0 goes straight on with the score.
    QorMultiClient_Server_Joined_Data z;
    Bytes none = PlayerRecord(0, {});
    z.Get(none.data(), (int)none.size());
    EXPECT_EQ(z.m_nNumMedals, 0);
    EXPECT_EQ(z.m_nScore, 9);
    EXPECT_EQ(z.m_nUnique, 11);

    // Lying counts: a billion medals in a short record, a negative count, a name without its NUL.
    Bytes huge = PlayerRecord(1000000000, { 5 });
    huge.resize(huge.size() - 20); // just the one medal value left after the count
    struct {
        const char* what;
        Bytes bytes;
        int medals;
    } lies[] = {
        { "huge count", huge, 1 },
        { "negative count", PlayerRecord(-5, {}), 0 },
        { "no NUL", { 0, 0, 0, 0, 'a', 'b' }, 0 },
        { "empty", {}, 0 },
    };
    for (auto& c : lies) {
        QorMultiClient_Server_Joined_Data x;
        bool ok = x.Get(c.bytes.data(), (int)c.bytes.size());
        if (c.medals == 0 && std::string(c.what) == "negative count")
            EXPECT_EQ(x.m_nScore, 9) << c.what;
        else
            EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(x.m_nNumMedals, c.medals) << c.what;
        ASSERT_NE(x.m_sName, nullptr) << c.what;
    }

    // The next round's phrase, and one cut short.
    unsigned char nr[64];
    int len = QorMultiClient_Server_Next_Round_Data::Put(nr, sizeof(nr), 77, "A B", "Film", "me");
    EXPECT_EQ(len, 4 + 4 + 5 + 3);
    QorMultiClient_Server_Next_Round_Data r;
    EXPECT_TRUE(r.Get(nr, len));
    EXPECT_EQ(r.m_nPhraseID, 77);
    EXPECT_STREQ(r.m_sPhrase, "A B");
    EXPECT_STREQ(r.m_sCategory, "Film");
    EXPECT_STREQ(r.m_sCredit, "me");
    EXPECT_FALSE(r.Get(nr, 9));
    EXPECT_STREQ(r.m_sPhrase, "A B");
    EXPECT_STREQ(r.m_sCategory, "");
}

TEST_F(MultiClientTcp, SaysHelloThenKeepsAlive)
{
    EXPECT_EQ(hello, (Bytes { 22, 0, 0x0F, 0x20, 0, 0, 3, 0, 8, 7, 6, 5, 4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                         0xFF, 0xFF }));
    host::FakeClock clock(1000000);
    // Anything sent restarts the keep-alive wait.
    client.SendMessage(QORMULTICLIENT_SEND_END_ROUND, 3, 0, 0, nullptr, 0);
    client.DoGetMessageUpdateThread();
    EXPECT_EQ(peer.Read(8), (Bytes { 6, 0, 0x03, 0x20, 0, 0, 3, 0 }));
    clock.Advance(10000);
    client.DoGetMessageUpdateThread();
    clock.Advance(1);
    client.DoGetMessageUpdateThread();
    EXPECT_EQ(peer.Read(8), (Bytes { 6, 0, 0x0E, 0x20, 0, 0, 3, 0 }));
}

// A server that has answered keep-alives and then stops (frozen: its socket still takes what is sent)
// loses the link within the probe's 10 s and the answer's 6 s of its last word, even while the
// game's own records go out every few seconds; its answers are the link's own and reach no one.
TEST_F(MultiClientTcp, AServerThatStopsAnsweringLosesTheLinkWithinTheBound)
{
    host::FakeClock clock(1000000);
    client.SendMessage(QORMULTICLIENT_SEND_END_ROUND, 3, 0, 0, nullptr, 0);
    client.DoGetMessageUpdateThread();
    EXPECT_EQ(peer.Read(8), (Bytes { 6, 0, 0x03, 0x20, 0, 0, 3, 0 }));
    clock.Advance(10001);
    client.DoGetMessageUpdateThread();
    EXPECT_EQ(peer.Read(8), (Bytes { 6, 0, 0x0E, 0x20, 0, 0, 3, 0 }));
    peer.Write(Record(QORMULTICLIENT_SERVER_KEEP_ALIVE_ANSWER, 0, 0, {}));
    for (int i = 0; i < 10; ++i)
        StepALittle();
    EXPECT_EQ(nullptr, client.GetMessage()) << "the keep-alive's answer was handed to the game";
    const uint32_t answered = clock.Now();
    // Then nothing more from the server; the game sends a record every 3 s.
    uint32_t lostAfter = 0;
    for (uint32_t t = 0; t <= 30000 && !lostAfter; t += 250) {
        clock.Advance(250);
        if (t % 3000 == 0)
            client.SendMessage(QORMULTICLIENT_SEND_UPDATE_STATS, 3, 0, 0, nullptr, 0);
        client.DoGetMessageUpdateThread();
        if (client.GetConnectionState() == QORMULTICLIENT_STATE_LINK_LOST)
            lostAfter = clock.Now() - answered;
    }
    ASSERT_GT(lostAfter, 0u) << "the silent server's link was never lost";
    EXPECT_GT(lostAfter, (uint32_t)QORMULTICLIENT_ANSWER_GRACE_MS);
    EXPECT_LE(lostAfter, (uint32_t)(QORMULTICLIENT_PROBE_MS + QORMULTICLIENT_ANSWER_GRACE_MS + 500));
    EXPECT_TRUE(client.IsLostBySilence());
}

// A server that never answers a keep-alive (it may not know how) is not lost for its silence alone.
TEST_F(MultiClientTcp, AServerThatNeverAnswersKeepAlivesIsNotLostForItsSilence)
{
    host::FakeClock clock(1000000);
    for (int s = 0; s < 120; ++s) {
        clock.Advance(1000);
        client.DoGetMessageUpdateThread();
    }
    EXPECT_EQ(QORMULTICLIENT_STATE_CONNECTED, client.GetConnectionState());
    EXPECT_FALSE(client.IsLostBySilence());
}

TEST_F(MultiClientTcp, RecordsArriveWholeAndInOrderAcrossReads)
{
    Bytes a = Record(QORMULTICLIENT_SERVER_NEXT_ROUND, 0, 2, { 1, 2, 3 });
    Bytes b = Record(QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, 5, 4, Bytes(300, 0xAB));
    Bytes both = a;
    both.insert(both.end(), b.begin(), b.end());
    peer.Write(both);
    CQorMultiClientMessage* m = StepForMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_nType, 5);
    EXPECT_EQ(m->m_nA, 2); // word 3
    EXPECT_EQ(m->m_nB, 0); // word 2
    EXPECT_EQ(Bytes(m->m_pData, m->m_pData + m->m_nDataLength), (Bytes { 1, 2, 3 }));
    client.FreeMessage(m);
    m = client.GetMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_nType, 3);
    EXPECT_EQ(m->m_nB, 5);
    EXPECT_EQ(m->m_nDataLength, 300);
    client.FreeMessage(m);

    // One record in three pieces comes out once, after the last.
    Bytes c = Record(QORMULTICLIENT_SERVER_PLAYER_LEFT, 0, 7, { 7, 0, 0, 0 });
    peer.Write(Bytes(c.begin(), c.begin() + 1));
    StepALittle();
    peer.Write(Bytes(c.begin() + 1, c.begin() + 5));
    StepALittle();
    EXPECT_EQ(client.GetMessage(), nullptr);
    peer.Write(Bytes(c.begin() + 5, c.end()));
    m = StepForMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_nType, 7);
    EXPECT_EQ(m->m_nA, 7);
    client.FreeMessage(m);
    EXPECT_EQ(client.GetConnectionState(), QORMULTICLIENT_STATE_CONNECTED);
}

TEST_F(MultiClientTcp, ShortAndOverlongPayloadsAreHandledSafely)
{
    // A length below 6 drops the rest of that read and keeps the link.
    Bytes bad = { 3, 0, 1, 2, 3 };
    Bytes after = Record(QORMULTICLIENT_SERVER_PLAYER_LEFT, 0, 1, { 1, 0, 0, 0 });
    bad.insert(bad.end(), after.begin(), after.end());
    peer.Write(bad);
    StepALittle();
    EXPECT_EQ(client.GetMessage(), nullptr);
    EXPECT_EQ(client.GetConnectionState(), QORMULTICLIENT_STATE_CONNECTED);
    // The next read frames afresh.
    peer.Write(after);
    CQorMultiClientMessage* m = StepForMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_nType, 7);
    client.FreeMessage(m);
}

struct HostilePeerCase {
    const char* what;
    Bytes bytes;
    bool closeAfter;
};

TEST_F(MultiClientTcp, HostilePeersLoseTheLinkWithoutHarm)
{
    // Each case runs on its own fresh link, in a loop over this table.
    peer.CloseClient();
    client.Term();
    HostilePeerCase cases[] = {
        { "longer than the record buffer", { 0x10, 0x08, 5, 0, 0, 0, 0, 0 }, false },
        { "cut short, then closed", { 200, 0, 5, 0, 0, 0, 0, 0, 1, 2 }, true },
        { "closed at once", {}, true },
    };
    for (auto& c : cases) {
        CQorMultiClient cl;
        ASSERT_TRUE(cl.Init("127.0.0.1:1", "p", 80, 32768, 2048, kManualPeriod, 4096, 4096, 60000, 4, 0));
        cl.SetGameServerSocketInfo("127.0.0.1", peer.port, 0, 0, 1, 2, 0);
        cl.Connect();
        cl.DoGetMessageUpdateThread();
        ASSERT_TRUE(peer.Accept()) << c.what;
        peer.Read(24);
        if (!c.bytes.empty())
            peer.Write(c.bytes);
        if (c.closeAfter)
            peer.CloseClient();
        for (int i = 0; i < 200 && cl.GetConnectionState() != QORMULTICLIENT_STATE_LINK_LOST; ++i) {
            cl.DoGetMessageUpdateThread();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(cl.GetConnectionState(), QORMULTICLIENT_STATE_LINK_LOST) << c.what;
        EXPECT_EQ(cl.GetMessage(), nullptr) << c.what;
        // A lost link stays lost, and sending on it harms nothing.
        EXPECT_TRUE(cl.SendMessage(QORMULTICLIENT_SEND_END_ROUND, 1, 0, 0, nullptr, 0));
        cl.DoGetMessageUpdateThread();
        EXPECT_FALSE(cl.IsSocketConnected()) << c.what;
        peer.CloseClient();
        cl.Term();
    }
}

TEST(MultiClientQueues, SendLimitsAndMessageSize)
{
    CQorMultiClient cl;
    EXPECT_FALSE(cl.SendMessage(8193, 1, 0, 0, "x", 1));
    EXPECT_EQ(cl.GetConnectionState(), QORMULTICLIENT_STATE_NOT_INITIALIZED);
    ASSERT_TRUE(cl.Init("127.0.0.1:1", "p", 80, 32768, 16, kManualPeriod, 4, 3, 60000, 4, 0));
    EXPECT_FALSE(cl.Init("127.0.0.1:1", "p", 80, 32768, 16, kManualPeriod, 4, 3, 60000, 4, 0));
    char data[17] = {};
    EXPECT_EQ(cl.GetSendQueueState(), QORMULTICLIENT_QUEUE_EMPTY);
    EXPECT_FALSE(cl.SendMessage(8193, 1, 0, 0, data, 17));
    EXPECT_TRUE(cl.SendMessage(8193, 1, 0, 0, data, 16));
    EXPECT_EQ(cl.GetSendQueueState(), QORMULTICLIENT_QUEUE_HAS_MESSAGES);
    EXPECT_TRUE(cl.SendMessage(8193, 1, 0, 0, data, 0));
    EXPECT_TRUE(cl.SendMessage(8193, 1, 0, 0, nullptr, 5));
    EXPECT_EQ(cl.GetSendQueueState(), QORMULTICLIENT_QUEUE_FULL);
    EXPECT_FALSE(cl.SendMessage(8193, 1, 0, 0, data, 1));
    // A message the client never handed out is not taken back.
    CQorMultiClientMessage stray;
    EXPECT_FALSE(cl.FreeMessage(&stray));
    CQorMultiClientMessage* m = cl.AllocClientMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(cl.SaveMessage(m));
    EXPECT_EQ(cl.GetSavedMessage(), m);
    EXPECT_TRUE(cl.FreeMessage(m));
    EXPECT_FALSE(cl.FreeMessage(m));
}

namespace {

struct MultiClientPoll : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(peer.Start([this](const HttpPeerRequest&) {
            HttpPeerReply rep;
            rep.body = reply;
            return rep;
        }));
        host::CHttpStream::SetConnectOverride(peer.Address().c_str());
        ASSERT_TRUE(client.Init("party.example", "QorLX2MultiGameServer/QorLX2MultiGameServer", 80, 32768, 2048,
            kManualPeriod, 4096, 4096, 60000, 4, 0));
        client.Connect();
    }
    void TearDown() override
    {
        client.Term();
        host::CHttpStream::SetConnectOverride("");
        peer.Stop();
    }
    std::string reply = "retval=ok&data=";
    lextest::HttpTestPeer peer;
    CQorMultiClient client;
};

} // namespace

TEST_F(MultiClientPoll, PollCarriesRecordsAndBringsThemBack)
{
    client.SetGameInfo("our code&game=9", 0, "1.0 (x)", "{GUID}", true);
    Bytes join = { 'A', 'B', 0, 'C', 'y', 0, 7, 0, 0, 0 };
    ASSERT_TRUE(client.SendMessage(QORMULTICLIENT_SEND_JOIN, 0, 0, 0, join.data(), (int)join.size()));
    client.SetGameID(-2);
    Bytes in = Record(QORMULTICLIENT_SERVER_JOIN_ANSWER, 4, 0, { 1, 2 });
    Bytes in2 = Record(QORMULTICLIENT_SERVER_NEXT_ROUND_WARNING, 0, 0, {});
    reply += std::string(in.begin(), in.end()) + std::string(in2.begin(), in2.end());
    client.DoGetMessageUpdateThread();

    auto reqs = peer.Requests();
    ASSERT_EQ(reqs.size(), 1u);
    // The game id -2 goes out once; the game code cannot add a field of its own.
    std::string head = "action=message&game=-2&player=0&version=1.0 (x)&gameinstname=our code\\046game\\075"
                       "9&installguid={GUID}&onlyoneorempty=true&data=";
    ASSERT_GE(reqs[0].body.size(), head.size());
    EXPECT_EQ(reqs[0].body.substr(0, head.size()), head);
    Bytes sent(reqs[0].body.begin() + (long)head.size(), reqs[0].body.end());
    EXPECT_EQ(sent, Record(QORMULTICLIENT_SEND_JOIN, 0, 0, join));
    EXPECT_EQ(client.GetGameID(), -1);

    CQorMultiClientMessage* m = client.GetMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_nType, 1);
    EXPECT_EQ(m->m_nB, 4);
    client.FreeMessage(m);
    m = client.GetMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_nType, 12);
    client.FreeMessage(m);
    EXPECT_EQ(client.GetSendQueueState(), QORMULTICLIENT_QUEUE_EMPTY);
}

TEST_F(MultiClientPoll, FailedPollsKeepTheirRecordsUntilTheLinkIsLost)
{
    client.DoGetMessageUpdateThread(); // a good poll: the loss rule counts from here
    reply = "retval=error";
    ASSERT_TRUE(client.SendMessage(QORMULTICLIENT_SEND_END_ROUND, 2, 0, 0, nullptr, 0));
    client.DoGetMessageUpdateThread();
    EXPECT_EQ(client.GetConnectionState(), QORMULTICLIENT_STATE_CONNECTED);
    EXPECT_EQ(client.GetSendQueueState(), QORMULTICLIENT_QUEUE_HAS_MESSAGES);
    // The next good poll carries the kept record.
    reply = "retval=ok&data=";
    client.DoGetMessageUpdateThread();
    auto reqs = peer.Requests();
    ASSERT_EQ(reqs.size(), 3u);
    Bytes endRound = Record(QORMULTICLIENT_SEND_END_ROUND, 0, 2, {});
    EXPECT_EQ(reqs[1].body.substr(reqs[1].body.size() - 8), std::string(endRound.begin(), endRound.end()));
    EXPECT_EQ(reqs[2].body.substr(reqs[2].body.size() - 8), std::string(endRound.begin(), endRound.end()));
    EXPECT_EQ(client.GetSendQueueState(), QORMULTICLIENT_QUEUE_EMPTY);

    // More than 30 s after the last good poll, a failed one loses the link. (The engine's own waits
    // move a test clock, so only the far side of the limit is checked here.)
    host::FakeClock clock(host::ClockMs());
    reply = "nothing here";
    clock.Advance(30001);
    client.DoGetMessageUpdateThread();
    EXPECT_EQ(client.GetConnectionState(), QORMULTICLIENT_STATE_LINK_LOST);
    // A lost client steps no more. (On a loaded machine the failed poll's own waits can run the test
    // clock past its time-out before the peer has read it, so the count is taken once the peer is
    // quiet, in real time.)
    auto quiet = [this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return peer.Requests().size();
    };
    size_t before = quiet();
    client.DoGetMessageUpdateThread();
    EXPECT_EQ(quiet(), before);
}

TEST_F(MultiClientPoll, AJoinedSeatsPollsCarryItsJoinValuesAsTheToken)
{
    // A join answer with no port: the client stays on polls, each proving the seat it was given.
    client.SetGameInfo(nullptr, 3, nullptr, nullptr, false);
    client.SetGameServerSocketInfo("127.0.0.1", -1, 0, 0, 0x0123456789ABCDEFLL, -2, 0);
    client.SetGameID(7);
    client.DoGetMessageUpdateThread();
    auto reqs = peer.Requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].body.rfind("action=message&game=7&player=3&token=0123456789ABCDEFFFFFFFFFFFFFFFFE&", 0), 0u)
        << reqs[0].body;
}

TEST_F(MultiClientPoll, RepliesThatRunPastTheirEndAreCutThere)
{
    Bytes good = Record(QORMULTICLIENT_SERVER_PLAYER_LEFT, 0, 1, { 1, 0, 0, 0 });
    Bytes cut = Record(QORMULTICLIENT_SERVER_PLAYER_LEFT, 0, 2, Bytes(40, 1));
    cut.resize(20);
    reply += std::string(good.begin(), good.end()) + std::string(cut.begin(), cut.end());
    client.DoGetMessageUpdateThread();
    CQorMultiClientMessage* m = client.GetMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_nA, 1);
    client.FreeMessage(m);
    EXPECT_EQ(client.GetMessage(), nullptr);
    EXPECT_EQ(client.GetConnectionState(), QORMULTICLIENT_STATE_CONNECTED);
}

// A party link to peer (whatever host it names), connected, once its first poll has reached the peer.
static void ConnectThrough(lextest::HttpTestPeer& peer, CQorMultiClient* client)
{
    host::CHttpStream::SetConnectOverride(peer.Address().c_str());
    ASSERT_TRUE(client->Init("party.example", "QorLX2MultiGameServer/QorLX2MultiGameServer", 80, 32768, 2048, 100,
        4096, 4096, 60000, 4, 0));
    client->Connect();
    for (int i = 0; i < 1000 && peer.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(peer.Requests().empty()) << "the poll never reached the server";
}

// The link ends while its poll waits on a server that took the request and never answers, by the
// session's signal or by the player leaving the party with no signal at all: the poll is given up
// at once, so the link closes (and the game goes on, or ends) long before the poll's minute runs out.
TEST(MultiClientEnd, ThePollOfASilentServerIsGivenUpWhenTheLinkEnds)
{
    for (int sig : { SIGTERM, 0 }) {
        SCOPED_TRACE(sig ? "the session's signal" : "the party left");
        lextest::HttpTestPeer peer;
        ASSERT_TRUE(peer.Start([](const HttpPeerRequest&) {
            HttpPeerReply rep;
            rep.kind = HttpPeerReply::SILENT;
            return rep;
        }));
        CQorMultiClient client;
        ConnectThrough(peer, &client);
        ASSERT_FALSE(HasFatalFailure());
        if (sig)
            host::SetQuitSignalled(sig);
        auto t0 = std::chrono::steady_clock::now();
        client.Term();
        auto took = std::chrono::steady_clock::now() - t0;
        host::SetQuitSignalled(0);
        host::CHttpStream::SetConnectOverride("");
        peer.Stop();
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 5000)
            << "the link waited for the poll's time-out";
    }
}

// Giving up the poll in flight ends that poll only: what was queued before it goes out in the next
// poll, which the server answers, and the link is still up.
TEST(MultiClientEnd, GivingUpTheHeldPollSendsWhatWasQueuedInTheNext)
{
    std::atomic<int> polls { 0 };
    lextest::HttpTestPeer peer;
    ASSERT_TRUE(peer.Start([&](const HttpPeerRequest&) {
        HttpPeerReply rep;
        if (polls++ == 0)
            rep.kind = HttpPeerReply::SILENT;
        else
            rep.body = "retval=ok&data=";
        return rep;
    }));
    CQorMultiClient client;
    ConnectThrough(peer, &client);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(client.SendMessage(QORMULTICLIENT_SEND_EXIT_GAME, 2, 0, 0, nullptr, 0));
    auto t0 = std::chrono::steady_clock::now();
    client.GiveUpPoll();
    while (client.GetSendQueueState() != QORMULTICLIENT_QUEUE_EMPTY
        && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(client.GetSendQueueState(), QORMULTICLIENT_QUEUE_EMPTY);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 5000)
        << "the queued record waited for the held poll's time-out";
    EXPECT_EQ(client.GetConnectionState(), QORMULTICLIENT_STATE_CONNECTED);
    auto reqs = peer.Requests();
    ASSERT_GE(reqs.size(), 2u);
    std::string exitRecord = lextest::PartyRecord(QORMULTICLIENT_SEND_EXIT_GAME, 0, 2, nullptr, 0);
    EXPECT_EQ(reqs[0].body.find(exitRecord), std::string::npos);
    EXPECT_NE(reqs[1].body.find(exitRecord), std::string::npos) << reqs[1].body;
    client.Term();
    host::CHttpStream::SetConnectOverride("");
    peer.Stop();
}
