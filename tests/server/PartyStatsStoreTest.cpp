// Lifetime party statistics in the server program's store, on SQLite and on PostgreSQL: two servers
// on one database each add their own rounds to a player's record, and a join whose read of the
// record failed writes nothing over it. The rounds are played over the party port's HTTP polls, as a
// client that has not moved to TCP plays them. And the party's chat goes on at its own pace while the
// web port's clients keep the store's writer busy.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <httplib.h>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sqlite3.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ServerApp.h"
#include "ServerDb.h"
#include "ServerStore.h"
#include "core/web/QorEncrypt.h"
#include "core/party/QorMultiClientWire.h"
#include "core/web/WebWire.h"
#include "support/PartyBoard.h"
#include "support/PartyRecords.h"
#include "support/PartyWords.h"
#include "support/PgServer.h"
#include "support/TestEnv.h"

typedef std::vector<unsigned char> Bytes;

namespace {

const std::string kKeyFile = std::string(LEX_SOURCE_DIR) + "/data/online/scrambler.key";

// One POST to the party port; the reply's body, empty when none came.
std::string PartyPost(int port, const std::string& body)
{
    return lextest::ReplyBody(lextest::PostFrom(port, WIRE_PATH_MULTIGAME, body));
}

// The record types of a poll reply, with the payloads of the ones asked for.
struct Seen {
    std::vector<int> types, word2s;
    std::vector<Bytes> payloads;
    int Find(int type) const
    {
        for (size_t i = 0; i < types.size(); ++i)
            if (types[i] == type)
                return (int)i;
        return -1;
    }
    void Take(const std::string& reply)
    {
        for (lextest::PartyRec& r : lextest::PollRecords(reply)) {
            types.push_back(r.type);
            word2s.push_back(r.word2);
            payloads.push_back(std::move(r.payload));
        }
    }
};

// One player alone at a table on a server's party port, from the install its ID was issued to.
struct PollPlayer {
    int port = 0, game = 0, index = 0, phraseId = 0;
    std::string token, phrase;
    Seen seen;

    bool Join(int partyPort, const std::string& id, const char* table, const char* name = "Ann")
    {
        port = partyPort;
        seen.Take(PartyPost(port, std::string("action=message&game=-2&player=0&gameinstname=") + table
            + "&installguid=G1&data=" + lextest::JoinRecord(id.c_str(), name)));
        int a = seen.Find(QORMULTICLIENT_SERVER_JOIN_ANSWER);
        int r = seen.Find(QORMULTICLIENT_SERVER_NEXT_ROUND);
        if (a < 0 || r < 0 || seen.payloads[a].size() < 18)
            return false;
        const Bytes& p = seen.payloads[a];
        game = p[0] | p[1] << 8;
        index = seen.word2s[a];
        token = lextest::SeatToken(p);
        QorMultiClient_Server_Next_Round_Data d;
        d.Get(seen.payloads[r].data(), (int)seen.payloads[r].size());
        phraseId = d.m_nPhraseID;
        phrase = d.m_sPhrase;
        return true;
    }
    void Poll(const std::string& records = std::string())
    {
        seen.Take(PartyPost(port, "action=message&game=" + std::to_string(game) + "&player=" + std::to_string(index)
                + "&token=" + token + "&data=" + records));
    }
    // Words on the seat's grid that reveal the phrase, each its first letter, then the round's end
    // and its statistics; the points the round earned, or -1 when the standings never came. A mate at
    // the table gives its figures when the round asks for them.
    int PlayRound(PollPlayer* mate = nullptr)
    {
        // The seat's grid is the one its last round record dealt.
        int last = -1;
        for (size_t i = 0; i < seen.types.size(); ++i)
            if (seen.types[i] == QORMULTICLIENT_SERVER_NEXT_ROUND)
                last = (int)i;
        if (last < 0)
            return -1;
        QorMultiClient_Server_Next_Round_Data d;
        d.Get(seen.payloads[(size_t)last].data(), (int)seen.payloads[(size_t)last].size());
        lextest::PartyBoard board;
        board.Deal(d.m_nPhraseID, d.m_nDeal, d.m_sPhrase);
        const auto words = lextest::GameWords();
        std::string records;
        for (char c : std::string(d.m_sPhrase))
            if (c >= 'A' && c <= 'Z' && !(board.grid.GetShownMask() & (1u << (c - 'A')))) {
                Bytes up = board.Word(*words, c);
                if (up.empty())
                    return -1;
                records += lextest::PartyRecord(QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL, 0, 0, up);
            }
        records += lextest::PartyRecord(QORMULTICLIENT_SEND_END_ROUND, 0, 0, Bytes())
            + lextest::PartyRecord(QORMULTICLIENT_SEND_ROUND_END_STATS, 0, 0, board.Update());
        int points = board.figures.nPoints;
        Poll(records);
        bool mateGave = false;
        for (int i = 0; i < 300 && seen.Find(QORMULTICLIENT_SERVER_DISPLAY_STATS) < 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Poll();
            if (mate) {
                bool asked = !mateGave && mate->seen.Find(QORMULTICLIENT_SERVER_NEED_STATS) >= 0;
                mate->Poll(asked ? lextest::PartyRecord(QORMULTICLIENT_SEND_ROUND_END_STATS, 0, 0,
                                       lextest::Envelope(PARTYGAMEMSG_UPDATE, Bytes(200, 0)))
                                 : std::string());
                mateGave = mateGave || asked;
            }
        }
        return seen.Find(QORMULTICLIENT_SERVER_DISPLAY_STATS) < 0 ? -1 : points;
    }
    void Leave() { Poll(lextest::PartyRecord(QORMULTICLIENT_SEND_EXIT_GAME, 0, 0, Bytes())); }
};

struct PartyStats : ::testing::TestWithParam<const char*> {
    void SetUp() override
    {
        ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str()));
        dir = lextest::MakeTempDir("partystats");
        data = dir + "/server.db";
        if (std::string(GetParam()) == "postgresql") {
            if (!pg.Start()) {
                GTEST_SKIP() << pg.Why();
            }
            data = pg.NewDatabase();
            ASSERT_FALSE(data.empty());
        }
    }
    void TearDown() override
    {
        for (auto& a : apps)
            a->Term();
        apps.clear();
        pg.Stop();
        lextest::RemoveTree(dir);
    }
    CServerApp* NewServer()
    {
        ServerSettings settings;
        settings.m_nPort = 0;
        settings.m_sKeyFile = kKeyFile;
        settings.m_sDataFile = data;
        settings.m_PartyLimits.minWordMs = 0; // the test's words come as fast as it makes them
        apps.emplace_back(new CServerApp);
        if (!apps.back()->Init(settings))
            return nullptr;
        return apps.back().get();
    }
    static std::string NewId(CServerApp* app)
    {
        CServerReply r;
        app->Table().Dispatch(WIRE_PATH_MULTIGAME, "action=generateid&game=LX2&installguid=G1", &r);
        return r.m_sBody.rfind("retval=ok&data=", 0) == 0 ? r.m_sBody.substr(15) : std::string();
    }
    // The stored rounds and score of a player; -1 when there is no record.
    static int64_t Stored(CServerApp* app, const std::string& id, const char* column)
    {
        CServerStmt s(app->Db(), (std::string("SELECT ") + column + " FROM player_stats WHERE qorid = ?").c_str());
        s.Bind(1, id);
        return s.Step() ? s.Int(0) : -1;
    }
    // Two servers on the one database, and a player ID the first issued; false when any failed.
    bool TwoServersAndAnId(CServerApp** a, CServerApp** b, std::string* id)
    {
        *a = NewServer();
        *b = *a ? NewServer() : nullptr;
        *id = *b ? NewId(*a) : std::string();
        return !id->empty();
    }
    // One player's round at a table of a server: joined by a poll, played through, left; the points
    // it earned, or -1 when the join was refused or the standings never came.
    static int PlayARound(CServerApp* app, const std::string& id, const char* table)
    {
        PollPlayer ann;
        if (!ann.Join(app->GameServer().HttpPort(), id, table))
            return -1;
        int points = ann.PlayRound();
        ann.Leave();
        return points;
    }
    // Waits (at most 10 s) until the stored rounds are the number; what they were last.
    static int64_t WaitForRounds(CServerApp* app, const std::string& id, int64_t rounds)
    {
        int64_t got = -1;
        for (int i = 0; i < 1000 && (got = Stored(app, id, "rounds")) != rounds; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return got;
    }

    std::string dir, data;
    lextest::PgServer pg;
    std::vector<std::unique_ptr<CServerApp>> apps;
};

} // namespace

TEST_P(PartyStats, RoundsOnTwoServersSharingOneDatabaseAllCount)
{
    CServerApp *a, *b;
    std::string id;
    ASSERT_TRUE(TwoServersAndAnId(&a, &b, &id));
    int64_t score = 0;
    int round = 0;
    for (CServerApp* s : { a, a, b, b, a }) {
        int points = PlayARound(s, id, "stats");
        ASSERT_GT(points, 0) << "round " << round + 1;
        score += points;
        ++round;
        // Each round is in the store before the next one starts, on whichever server.
        ASSERT_EQ(WaitForRounds(a, id, round), round);
    }
    EXPECT_EQ(Stored(a, id, "rounds"), 5);
    EXPECT_EQ(Stored(b, id, "score"), score);
    // A server's statistics answer is the stored record.
    lexserver::GameServerLifeStats life;
    ASSERT_TRUE(a->GameServer().GetLifeStats(id, &life));
    EXPECT_EQ(life.roundsPlayed, 5);
    EXPECT_EQ(life.score, score);
}

TEST_P(PartyStats, AJoinWhoseReadFailedLeavesTheStoredRecordAsItWas)
{
    if (std::string(GetParam()) != "postgresql")
        GTEST_SKIP() << "the store is made to fail by stopping the PostgreSQL server";
    CServerApp *a, *b;
    std::string id;
    ASSERT_TRUE(TwoServersAndAnId(&a, &b, &id));
    // Two rounds on the other server, so this one has never held the record.
    int64_t score = 0;
    for (int r = 1; r <= 2; ++r) {
        int points = PlayARound(b, id, "outage");
        ASSERT_GT(points, 0);
        score += points;
        ASSERT_EQ(WaitForRounds(a, id, r), r);
    }
    // The database goes away while the player joins: the join is answered all the same, from
    // nothing; the database comes back, and the round is played.
    ASSERT_TRUE(pg.Pause());
    {
        PollPlayer ann;
        bool joined = ann.Join(a->GameServer().HttpPort(), id, "outage");
        ASSERT_TRUE(pg.Resume());
        ASSERT_TRUE(joined);
        ASSERT_GT(ann.PlayRound(), 0);
        ann.Leave();
    }
    // Once the store answers again, the record is as it was: nothing read from the failed read was
    // written over it.
    int64_t rounds = -1;
    for (int i = 0; i < 1000 && (rounds = Stored(a, id, "rounds")) < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(rounds, 2);
    EXPECT_EQ(Stored(a, id, "score"), score);
    // And the next round adds to it.
    int points = PlayARound(a, id, "outage");
    ASSERT_GT(points, 0);
    EXPECT_EQ(WaitForRounds(a, id, 3), 3);
    EXPECT_EQ(Stored(a, id, "score"), score + points);
}

// A name of sixteen two-byte letters is cut at a whole letter within the 31 bytes a record holds, so
// every store takes it: the round of the table it played at is kept for both of its players.
TEST_P(PartyStats, ANameOfManyTwoByteLettersKeepsTheTablesRound)
{
    CServerApp* a = NewServer();
    ASSERT_NE(a, nullptr);
    std::string annId = NewId(a), bobId = NewId(a);
    ASSERT_FALSE(annId.empty());
    ASSERT_FALSE(bobId.empty());
    std::string name;
    for (int i = 0; i < 16; ++i)
        name += "\xC3\xA9"; // é
    PollPlayer ann, bob;
    ASSERT_TRUE(ann.Join(a->GameServer().HttpPort(), annId, "accents", name.c_str()));
    ASSERT_TRUE(bob.Join(a->GameServer().HttpPort(), bobId, "accents", "Bob"));
    ASSERT_EQ(ann.game, bob.game);
    // Bob plays the round through; Ann gives her figures when asked.
    ASSERT_GT(bob.PlayRound(&ann), 0);
    EXPECT_EQ(WaitForRounds(a, bobId, 1), 1);
    EXPECT_EQ(WaitForRounds(a, annId, 1), 1);
    CServerStmt s(a->Db(), "SELECT name FROM player_stats WHERE qorid = ?");
    s.Bind(1, annId);
    ASSERT_TRUE(s.Step());
    EXPECT_EQ(s.Text(0), name.substr(0, 30));
    printf("%s: the round was kept for both players, the name stored as %zu bytes\n", GetParam(), s.Text(0).size());
    ann.Leave();
    bob.Leave();
}

// The lobby's record (the statistics request, as the game sends it) is what the store holds: the
// round's medals as the server gave them, the rounds and the points, and the same after the server
// has been restarted.
TEST_P(PartyStats, TheLobbysRecordIsTheStoresBeforeAndAfterARestart)
{
    CServerApp* a = NewServer();
    ASSERT_NE(a, nullptr);
    std::string annId = NewId(a), bobId = NewId(a);
    PollPlayer ann, bob;
    ASSERT_TRUE(ann.Join(a->GameServer().HttpPort(), annId, "lobby", "Ann"));
    ASSERT_TRUE(bob.Join(a->GameServer().HttpPort(), bobId, "lobby", "Bob"));
    int points = bob.PlayRound(&ann);
    ASSERT_GT(points, 0);
    ASSERT_EQ(WaitForRounds(a, bobId, 1), 1);
    ann.Leave();
    bob.Leave();
    auto record = [](CServerApp* app, const std::string& id, QorMultiClient_Server_Joined_Data* d) {
        CServerReply r;
        app->Table().Dispatch(WIRE_PATH_MULTIGAME, "action=getstats&id=" + id + "&installguid=G1", &r);
        ASSERT_EQ(r.m_sBody.rfind("retval=ok&data=", 0), 0u) << r.m_sBody;
        d->Get((const unsigned char*)r.m_sBody.data() + 15, (int)r.m_sBody.size() - 15);
    };
    for (int pass = 0; pass < 2; ++pass) {
        QorMultiClient_Server_Joined_Data d;
        record(a, bobId, &d);
        EXPECT_EQ(d.m_nRoundsPlayed, 1) << "pass " << pass;
        EXPECT_EQ(d.m_nScore, points) << "pass " << pass;
        for (int m = 0; m < 4; ++m)
            EXPECT_EQ(d.GetMedal(m), 1) << "medal " << m << ", pass " << pass;
        EXPECT_STREQ(d.m_sName, "Bob");
        // The server goes and comes back on the same store.
        a->Term();
        a = NewServer();
        ASSERT_NE(a, nullptr);
    }
}

// One ID's allowance of recorded rounds is the store's, not each server's: rounds played on two
// servers sharing it, one after the other, are recorded a burst's worth in all, and a server started
// afresh on the store gives none anew. Past it, the rounds are played as ever and recorded nowhere.
TEST_P(PartyStats, ServersOnOneStoreShareOneAllowanceOfRecordedRounds)
{
    CServerApp *a, *b;
    std::string id;
    ASSERT_TRUE(TwoServersAndAnId(&a, &b, &id));
    const std::string marker = NewId(a); // a second player, whose rounds show a server's writes are in
    auto started = std::chrono::steady_clock::now();
    // Each server's writes go in order: once the marker's round is in, every round before it is.
    int markerRounds = 0;
    auto settle = [&](CServerApp* s) {
        ASSERT_GT(PlayARound(s, marker, "marker"), 0);
        ++markerRounds;
        ASSERT_EQ(WaitForRounds(a, marker, markerRounds), markerRounds);
    };
    const int kRounds = lexserver::kPartyRecordBurst + 4;
    for (int round = 0; round < kRounds; ++round)
        ASSERT_GT(PlayARound(round % 2 ? b : a, id, "allowance"), 0) << "round " << round + 1;
    settle(a);
    settle(b);
    double hours = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / 3600;
    const int64_t allowed = lexserver::kPartyRecordBurst
        + (int64_t)(hours * (lexserver::kPartyRecordedRounds - lexserver::kPartyRecordBurst)) + 1;
    int64_t recorded = Stored(a, id, "rounds");
    EXPECT_GE(recorded, lexserver::kPartyRecordBurst);
    EXPECT_LE(recorded, allowed) << "each server gave an allowance of its own";
    // A server started afresh on the store.
    a->Term();
    b->Term();
    CServerApp* c = NewServer();
    ASSERT_NE(c, nullptr);
    a = c;
    for (int round = 0; round < 3; ++round)
        ASSERT_GT(PlayARound(c, id, "allowance"), 0);
    settle(c);
    hours = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / 3600;
    const int64_t allowedNow = lexserver::kPartyRecordBurst
        + (int64_t)(hours * (lexserver::kPartyRecordedRounds - lexserver::kPartyRecordBurst)) + 1;
    EXPECT_LE(Stored(c, id, "rounds"), allowedNow) << "the restart gave the allowance anew";
    printf("%d rounds on two servers and 3 after a restart: %lld recorded (at most %lld)\n", kRounds,
        (long long)Stored(c, id, "rounds"), (long long)allowedNow);
}

// The Party boards show what the server recorded of each player and nothing a post claims. A post
// as the game makes one, naming the player's ID from its own install, with figures no round earned:
// refused while the server has recorded no round of the ID; after rounds played on the party port,
// its row on each board holds the server's record (all-time: the lifetime record; daily: today's
// rounds), one row for the player however often it posts, brought up to date by a later post. A row
// with no ID, or with the ID from another install, is refused and changes nothing.
TEST_P(PartyStats, ThePartyBoardsShowOnlyWhatTheServerRecorded)
{
    CServerApp* a = NewServer();
    ASSERT_NE(a, nullptr);
    const std::string id = NewId(a);
    ASSERT_FALSE(id.empty());
    auto post = [&](const char* board, const std::string& qorid, const char* install, const char* session) {
        CServerReply r;
        a->Table().Dispatch(WIRE_PATH_LEADERBOARD,
            std::string("name[1]=Ann&score[1]=4611686018427387904&bestword[1]=QUIZ&roundsplayed[1]=999999"
                        "&mostpoints[1]=999999&phraseletters[1]=999999&mostwords[1]=999999&bestwordmedals[1]=999999")
                + (qorid.empty() ? "" : "&qorid[1]=" + qorid) + "&gameguid[1]=" + session + "&installguid[1]=" + install
                + "&progstart[1]=1&gamestart[1]=2&gameend[1]=3&numruns[1]=1&numscoresubmits[1]=1&sessionid[1]="
                + session + "&action=addscores&game=lx2&board=" + board,
            &r);
        return r.m_sBody;
    };
    auto rows = [&](const char* board) {
        CServerReply r;
        a->Table().Dispatch(WIRE_PATH_LEADERBOARD, std::string("action=getscores&board=") + board + "&start=1&end=20", &r);
        return r.m_sBody;
    };
    const char* boards[] = { "party_alltime", "party_daily" };
    for (const char* b : boards) {
        SCOPED_TRACE(b);
        EXPECT_EQ(post(b, id, "G1", "s1"), "retval=error&reason=norecord");
        EXPECT_EQ(post(b, "", "G1", "s1"), "retval=error&reason=noid");
        EXPECT_EQ(post(b, id, "G2", "s1"), "retval=error&reason=notyourid");
        EXPECT_EQ(rows(b), "retval=ok&");
    }
    int64_t score = 0;
    for (int round = 1; round <= 2; ++round) {
        int points = PlayARound(a, id, "boards");
        ASSERT_GT(points, 0);
        score += points;
        ASSERT_EQ(WaitForRounds(a, id, round), round);
    }
    auto expectRecord = [&](const char* board, int rounds) {
        std::string got = rows(board);
        EXPECT_NE(got.find("&score[1]=" + std::to_string(score) + "&"), std::string::npos) << got;
        EXPECT_NE(got.find("&roundsplayed[1]=" + std::to_string(rounds) + "&"), std::string::npos) << got;
        // Alone at its table, the player won no medal.
        for (const char* medal : { "mostpoints", "phraseletters", "mostwords", "bestwordmedals" })
            EXPECT_NE(got.find(std::string("&") + medal + "[1]=0&"), std::string::npos) << medal << ": " << got;
        EXPECT_EQ(got.find("999999"), std::string::npos) << got;
        EXPECT_EQ(got.find("QUIZ"), std::string::npos) << got;
        EXPECT_EQ(got.find("name[2]"), std::string::npos) << "the player holds two rows: " << got;
        EXPECT_NE(got.find("name[1]=Ann"), std::string::npos) << got;
    };
    for (const char* b : boards) {
        SCOPED_TRACE(b);
        EXPECT_EQ(post(b, id, "G1", "s1"), "retval=ok&rank[1]=1");
        EXPECT_EQ(post(b, id, "G1", "s2"), "retval=ok&rank[1]=1");
        expectRecord(b, 2);
        // Refused rows change nothing.
        EXPECT_EQ(post(b, "", "G1", "s3"), "retval=error&reason=noid");
        EXPECT_EQ(post(b, id, "G2", "s3"), "retval=error&reason=notyourid");
        expectRecord(b, 2);
    }
    // One more round: the next post brings the player's one row up to date.
    int points = PlayARound(a, id, "boards");
    ASSERT_GT(points, 0);
    score += points;
    ASSERT_EQ(WaitForRounds(a, id, 3), 3);
    for (const char* b : boards) {
        SCOPED_TRACE(b);
        EXPECT_EQ(post(b, id, "G1", "s4"), "retval=ok&rank[1]=1");
        expectRecord(b, 3);
    }
}

// The server's own word-list edits decide, as they do in the games that downloaded them: a word the
// host removed from the dictionary no longer counts, and one it added does.
TEST(PartyWords, TheServersWordListEditsDecideWhatCounts)
{
    ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str()));
    std::string dir = lextest::MakeTempDir("partywords");
    ASSERT_TRUE(lextest::WriteFile(dir + "/edits.txt", "remove add cat\nadd add zorblax\nadd add dog\nadd del dog\n"));
    ServerSettings settings;
    settings.m_nPort = 0;
    settings.m_sKeyFile = kKeyFile;
    settings.m_sDataFile = dir + "/server.db";
    settings.m_sWordEditFile = dir + "/edits.txt";
    CServerApp app;
    ASSERT_TRUE(app.Init(settings));
    // The game server is handed the dictionary with the edits applied; a word's path on a grid is
    // checked against it (PartyRefereeTest).
    auto words = ServerPartyWords(app.Db(), ServerDefaultWordTree());
    ASSERT_TRUE(words);
    auto counts = [&](const char* word) {
        int node = words->Find(word);
        return node >= 0 && words->Index()->IsWord(node);
    };
    EXPECT_FALSE(counts("CAT")) << "a removed word counted";
    EXPECT_TRUE(counts("ZORBLAX")) << "an added word did not count";
    EXPECT_TRUE(counts("DOG")) << "a word whose addition was taken back is still the dictionary's own";
    EXPECT_FALSE(counts("ZORBLAXES"));
    EXPECT_TRUE(counts("TEA"));
    app.Term();
    lextest::RemoveTree(dir);
}

namespace {

std::string Scramble(const std::string& text)
{
    std::vector<char> out(2 * text.size() + 64);
    return qorEncryptToHTTPString(text.c_str(), out.data(), (int)out.size(), 0) == 1 ? std::string(out.data()) : "";
}

// A seat on the TCP link: joined by a poll, then the hello with the join values.
struct TcpSeat {
    int fd = -1, index = 0;
    std::string in;
    ~TcpSeat()
    {
        if (fd >= 0)
            close(fd);
    }
    bool Join(CServerApp* app, const char* id)
    {
        Seen seen;
        seen.Take(PartyPost(app->GameServer().HttpPort(), std::string("action=message&game=-2&player=0&gameinstname=chat&data=")
                + lextest::JoinRecord(id, id)));
        int a = seen.Find(QORMULTICLIENT_SERVER_JOIN_ANSWER);
        if (a < 0 || seen.payloads[a].size() < 18)
            return false;
        index = seen.word2s[a];
        fd = lextest::ConnectFrom(app->GameServer().TcpPort());
        if (fd < 0)
            return false;
        int one = 1; // as the game's client sends: each record at once
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        std::vector<unsigned char> hello(64);
        int h = QorMultiClientWriteRecord(hello.data(), QORMULTICLIENT_SEND_HELLO, 0, index,
            seen.payloads[a].data() + 2, 16);
        return send(fd, hello.data(), (size_t)h, MSG_NOSIGNAL) == h;
    }
    // Waits (at most the time) for a record of the type; false when none came.
    bool WaitFor(int type, int ms)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            while (in.size() >= 8) {
                int length = (unsigned char)in[0] | (unsigned char)in[1] << 8;
                if (in.size() < (size_t)length + 2)
                    break;
                int t = (unsigned char)in[2] | (unsigned char)in[3] << 8;
                in.erase(0, (size_t)length + 2);
                if (t == type)
                    return true;
            }
            int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
            pollfd pfd = { fd, POLLIN, 0 };
            if (left <= 0 || poll(&pfd, 1, left) != 1)
                return false;
            char buf[4096];
            ssize_t n = recv(fd, buf, sizeof(buf), 0);
            if (n <= 0)
                return false;
            in.append(buf, (size_t)n);
        }
    }
};

} // namespace

// While eight clients post full boards of rows as fast as the web port takes them and other players
// keep joining and leaving (each join a read and a write of the store), a chat line still crosses a
// table at once: the party loop hands its store work to its own thread and never waits for it.
TEST(PartyLoop, ChatIsRelayedAtOnceWhileTheWebPortFloodsTheStore)
{
    ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str()));
    ServerStoreLimits() = ServerLimits();
    // The flood's rows are all taken: no allowance stops them before they reach the store.
    ServerStoreLimits().m_nPostRowsPerHour = ServerStoreLimits().m_nPlayerRowsPerHour = 1LL << 40;
    ServerStoreLimits().m_nPostBytesPerHour = ServerStoreLimits().m_nPlayerBytesPerHour = 1LL << 40;
    std::string dir = lextest::MakeTempDir("partyloop");
    ServerSettings settings;
    settings.m_nPort = 0;
    settings.m_sKeyFile = kKeyFile;
    settings.m_sDataFile = dir + "/server.db";
    CServerApp app;
    ASSERT_TRUE(app.Init(settings));
    ASSERT_TRUE(app.Start());
    std::vector<std::string> ids;
    for (int i = 0; i < 8; ++i) {
        CServerReply r;
        app.Table().Dispatch(WIRE_PATH_MULTIGAME, "action=generateid&game=LX2&installguid=J" + std::to_string(i), &r);
        ASSERT_EQ(r.m_sBody.rfind("retval=ok&data=", 0), 0u);
        ids.push_back(r.m_sBody.substr(15));
    }
    TcpSeat ann, bob;
    ASSERT_TRUE(ann.Join(&app, "ANN"));
    ASSERT_TRUE(bob.Join(&app, "BOB"));

    std::atomic<bool> stop { false };
    std::atomic<long> posts { 0 }, joins { 0 };
    std::vector<std::thread> load;
    for (int t = 0; t < 8; ++t)
        load.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", app.Port());
            c.set_keep_alive(true);
            c.set_read_timeout(60, 0);
            for (long serial = 0; !stop; ++serial) {
                std::string text = "action=addscores&board=classic_daily";
                for (int r = 1; r <= WIRE_SCORES_ROWS_PER_POST; ++r) {
                    std::string n = std::to_string(t) + "-" + std::to_string(serial) + "-" + std::to_string(r);
                    std::string i = "[" + std::to_string(r) + "]=";
                    text += "&name" + i + "N" + n + "&score" + i + std::to_string(serial * 100 + r) + "&gameguid" + i + "G" + n;
                }
                if (c.Post(WIRE_PATH_LEADERBOARD, Scramble(text), "application/x-www-form-urlencoded"))
                    ++posts;
            }
        });
    load.emplace_back([&] {
        for (long k = 0; !stop; ++k) {
            PollPlayer p;
            const std::string& id = ids[(size_t)k % ids.size()];
            p.port = app.GameServer().HttpPort();
            p.seen.Take(PartyPost(p.port, "action=message&game=-2&player=0&gameinstname=churn" + std::to_string(k % 4)
                    + "&installguid=J" + std::to_string(k % ids.size()) + "&data="
                    + lextest::JoinRecord(id.c_str(), "Churn")));
            int a = p.seen.Find(QORMULTICLIENT_SERVER_JOIN_ANSWER);
            if (a < 0)
                continue;
            ++joins;
            const Bytes& pl = p.seen.payloads[a];
            p.game = pl[0] | pl[1] << 8;
            p.index = p.seen.word2s[a];
            p.token = lextest::SeatToken(pl);
            p.Leave();
            // Joins at a steady pace, every one a read and a write of the store.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // The store is also held from outside now and then, as a backup or a long report holds it: every
    // write waits for it (the flood's writers take it first most of the time, so a hold comes once
    // or twice a run), and a loop that waited on the store would keep each line sent meanwhile.
    std::atomic<long> holds { 0 };
    load.emplace_back([&] {
        sqlite3* db = nullptr;
        if (sqlite3_open(settings.m_sDataFile.c_str(), &db) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 5000);
            while (!stop) {
                if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK) {
                    ++holds;
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        sqlite3_close(db);
    });
    // The flood takes hold, then Ann speaks 300 times, and each line is timed until Bob has it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Bytes chat(131, 0);
    memcpy(chat.data() + 1, "hello", 5);
    std::string line = lextest::PartyRecord(QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL, 0, 0, lextest::Envelope(1005, chat));
    // Both seats on their links: a first line goes across before any is timed.
    ASSERT_EQ(send(ann.fd, line.data(), line.size(), MSG_NOSIGNAL), (ssize_t)line.size());
    ASSERT_TRUE(bob.WaitFor(QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, 5000));
    std::vector<double> ms;
    for (int i = 0; i < 300; ++i) {
        auto sent = std::chrono::steady_clock::now();
        ASSERT_EQ(send(ann.fd, line.data(), line.size(), MSG_NOSIGNAL), (ssize_t)line.size());
        ASSERT_TRUE(bob.WaitFor(QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, 5000)) << "line " << i;
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop = true;
    for (auto& t : load)
        t.join();
    std::sort(ms.begin(), ms.end());
    double p50 = ms[ms.size() / 2], p90 = ms[ms.size() * 90 / 100], p99 = ms[ms.size() * 99 / 100];
    long posted = posts.load(), joined = joins.load();
    printf("chat relay while 8 clients posted %ld boards of %d rows, %ld joins came and went and the store was "
           "held %ld times: p50 %.2f ms, p90 %.2f ms, p99 %.2f ms, most %.2f ms\n",
        posted, WIRE_SCORES_ROWS_PER_POST, joined, holds.load(), p50, p90, p99, ms.back());
    app.Term();
    lextest::RemoveTree(dir);
    ServerStoreLimits() = ServerLimits();
    EXPECT_GT(posted, 8);
    EXPECT_GT(joined, 8);
    EXPECT_GT(holds.load(), 0);
    // A loop that waited on the store took 169 ms at p99 with the flood alone, and a hold of 300 ms
    // keeps every line sent meanwhile. A relay takes well under a millisecond on an idle machine; on
    // one loaded several times over (the suite beside a full build) a line now and then waits tens
    // of milliseconds for a processor (64 ms at most in such runs), which this bound leaves room for.
    EXPECT_LT(p99, 100.0);
}

INSTANTIATE_TEST_SUITE_P(Engines, PartyStats, ::testing::Values("sqlite", "postgresql"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
