// The party session against the game server on 127.0.0.1: the check and its redirects and errors,
// two players joining one game and moving to TCP, the relay with the server's own sender stamp, a
// round from its phrase through the final statistics and the medals to the next round, leaving, and a
// table of hostile peers that leave the server running for everyone else.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "game/kit/GameMgrOptions.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/ShellGlobals.h"
#include "lib/info/QorInfo.h"
#include "game/online/ChatWindow.h"
#include "game/online/NetPlayerMgr.h"
#include "game/online/PartyComm.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/LetterTracker.h"
#include "game/puzzle/LetterUtils.h"
#include "game/puzzle/LetterChain.h"
#include "core/web/QorEncrypt.h"
#include "peers/HttpTestPeer.h"
#include "platform/host/HttpStream.h"
#include "GameServer.h"
#include "support/PartyBoard.h"
#include "support/PartyRecords.h"
#include "support/PartyWords.h"

using lextest::HttpPeerReply;
using lextest::HttpPeerRequest;
typedef std::vector<unsigned char> Bytes;

namespace {

const std::string kKeyFile = std::string(LEX_SOURCE_DIR) + "/data/online/scrambler.key";

std::string Unscramble(const std::string& body)
{
    std::vector<char> out(body.size() + 16);
    return qorDecryptFromHTTPString(body.c_str(), out.data(), (int)out.size(), 0) == 1 ? std::string(out.data())
                                                                                        : std::string();
}

lexserver::GameServerSettings FastSettings()
{
    lexserver::GameServerSettings s;
    s.keyFile = kKeyFile;
    s.roundMs = 60000;
    s.statsWaitMs = 2000;
    s.displayMs = 3000;
    s.warningMs = 1000;
    s.phrases = { { 101, "A STITCH IN TIME", "Saying", "" }, { 102, "BREAK A LEG", "Saying", "" } };
    s.words = lextest::GameWords();
    s.minWordMs = 0; // the tests' words come as fast as they are made
    return s;
}

// One player: a session and the messages it has taken so far.
struct Player {
    CPartyComm comm;
    std::vector<std::pair<int, Bytes>> seen;
    std::vector<int> senders;
    Player() { comm.Init(); }
    ~Player() { comm.Term(); }
    bool Join(const char* id, const char* name, int avatar)
    {
        if (!comm.JoinGame(id, name, avatar, nullptr, false, 15000, false))
            return false;
        for (int i = 0; i < 1000; ++i) {
            int st = comm.GetConnectionState();
            if (st == QORMULTICLIENT_STATE_CONNECTED && comm.IsJoined())
                return true;
            if (st == PARTYCOMM_STATE_FAILED)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void Pump()
    {
        while (CQorMultiClientMessage* m = comm.GetMessage()) {
            seen.push_back({ m->m_nType, Bytes(m->m_pData, m->m_pData + m->m_nDataLength) });
            senders.push_back(m->m_nA);
            comm.FreeMessage(m);
        }
    }
    // Waits for the next message of a type not yet taken; its index in seen, or -1.
    int WaitFor(int type, size_t from = 0, int ms = 5000)
    {
        for (int waited = 0; waited <= ms; waited += 10) {
            Pump();
            for (size_t i = from; i < seen.size(); ++i)
                if (seen[i].first == type)
                    return (int)i;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
};

// The letters of a phrase, as a board that shows all of it lists them.
std::string PhraseLetters(const char* phrase)
{
    std::string out;
    for (const char* c = phrase; *c; ++c)
        if (*c >= 'A' && *c <= 'Z' && out.find(*c) == std::string::npos)
            out += *c;
    return out;
}

// The updates of a board whose words reveal the phrase's letters, each word its first letter (and a
// vowel power-up's vowel now and then), to the last; its figures afterwards in *words and *points,
// and its best word's points in *best.
std::vector<Bytes> WordsThatRevealThePhrase(
    lextest::PartyBoard& board, const char* phrase, int* words, int* points, int* best = nullptr)
{
    std::vector<Bytes> out;
    const auto dictionary = lextest::GameWords();
    for (char c : PhraseLetters(phrase)) {
        if (board.grid.GetShownMask() & (1u << (c - 'A')))
            continue;
        int before = board.figures.nPoints;
        Bytes up = board.Word(*dictionary, c);
        if (up.empty())
            break;
        if (best && board.figures.nPoints - before > *best)
            *best = board.figures.nPoints - before;
        out.push_back(up);
    }
    *words = board.figures.nWords;
    *points = board.figures.nPoints;
    return out;
}

// A board dealt the grid the round record gives its seat.
lextest::PartyBoard BoardFor(const QorMultiClient_Server_Next_Round_Data& round)
{
    lextest::PartyBoard board;
    board.Deal(round.m_nPhraseID, round.m_nDeal, round.m_sPhrase);
    return board;
}

// The game server on 127.0.0.1 with the tests' settings, which the game's session checks with.
void StartServer(lexserver::CGameServer& server)
{
    ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str()));
    ASSERT_TRUE(server.Start(FastSettings()));
    host::CHttpStream::SetConnectOverride(server.HttpHost().c_str());
    snprintf(g_sPartyServerHost, sizeof(g_sPartyServerHost), "localhost");
}
void StopServer(lexserver::CGameServer& server)
{
    host::CHttpStream::SetConnectOverride("");
    server.Stop();
}

// Ann plays through the game's own session and round manager (g_PartyComm, g_NetPlayerMgr).
void SeatAnnInTheGame()
{
    ASSERT_TRUE(g_PartyComm.Init());
    ASSERT_TRUE(g_PartyComm.JoinGame("ANNID", "Ann", 3, nullptr, false, 15000, false));
    for (int i = 0; i < 1000 && !(g_PartyComm.GetConnectionState() == QORMULTICLIENT_STATE_CONNECTED && g_PartyComm.IsJoined()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(g_PartyComm.IsJoined());
    CNetPlayer local;
    local.Init("Ann", 3, 0, g_PartyComm.GetPlayerIndex(), -1, nullptr);
    ASSERT_TRUE(g_NetPlayerMgr.Init(&local));
}

struct PartySession : ::testing::Test {
    void SetUp() override { StartServer(server); }
    void TearDown() override { StopServer(server); }
    lexserver::CGameServer server;
};

} // namespace

TEST_F(PartySession, TwoPlayersPlayARoundThroughToTheNext)
{
    Player ann, bob;
    ASSERT_TRUE(ann.Join("ANNID", "Ann", 3));
    int w = ann.WaitFor(QORMULTICLIENT_SERVER_PLAYER_JOINED);
    ASSERT_GE(w, 0);
    int annIndex = ann.comm.GetPlayerIndex();
    EXPECT_GT(annIndex, 0);
    QorMultiClient_Server_Joined_Data welcome;
    welcome.Get(ann.seen[w].second.data(), (int)ann.seen[w].second.size());
    EXPECT_EQ(welcome.m_nWelcome, 1);
    EXPECT_STREQ(welcome.m_sName, "Ann");
    int r1 = ann.WaitFor(QORMULTICLIENT_SERVER_NEXT_ROUND);
    ASSERT_GE(r1, 0);
    QorMultiClient_Server_Next_Round_Data round;
    round.Get(ann.seen[r1].second.data(), (int)ann.seen[r1].second.size());

    ASSERT_TRUE(bob.Join("BOBID", "Bob", 5));
    int bobIndex = bob.comm.GetPlayerIndex();
    EXPECT_NE(bobIndex, annIndex);
    // Bob sees his own welcome, Ann, and the round in play: the same phrase, and then Ann's round as
    // it stands, from her: no word yet.
    int b5 = bob.WaitFor(QORMULTICLIENT_SERVER_NEXT_ROUND);
    ASSERT_GE(b5, 0);
    int state = bob.WaitFor(QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, (size_t)b5);
    ASSERT_GE(state, 0);
    EXPECT_EQ(bob.senders[state], annIndex);
    ASSERT_EQ(bob.seen[state].second.size(), 4u + PartyMsg_Update_struct::WIRE_SIZE);
    PartyMsg_Update_struct annNow;
    annNow.Unpack(bob.seen[state].second.data() + 4);
    EXPECT_EQ(annNow.nWords, 0);
    EXPECT_EQ(annNow.nPoints, 0);
    QorMultiClient_Server_Next_Round_Data bobRound;
    bobRound.Get(bob.seen[b5].second.data(), (int)bob.seen[b5].second.size());
    EXPECT_EQ(bobRound.m_nPhraseID, round.m_nPhraseID);
    EXPECT_STREQ(bobRound.m_sPhrase, round.m_sPhrase);
    int joinedAnn = ann.WaitFor(QORMULTICLIENT_SERVER_PLAYER_JOINED, (size_t)w + 1);
    ASSERT_GE(joinedAnn, 0);
    EXPECT_EQ(ann.senders[joinedAnn], bobIndex);

    // Both move to TCP once the join answer names the port.
    for (int i = 0; i < 200 && !(ann.comm.GetClient().IsSocketConnected() && bob.comm.GetClient().IsSocketConnected()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(ann.comm.GetClient().IsSocketConnected());
    EXPECT_TRUE(bob.comm.GetClient().IsSocketConnected());

    // Ann's update reaches Bob stamped with her index, whatever her record claims: her longest word.
    const auto dictionary = lextest::GameWords();
    lextest::PartyBoard annBoard = BoardFor(round), bobBoard = BoardFor(bobRound);
    Bytes up;
    for (int cells = 7; cells >= 3 && up.empty(); --cells) {
        PartyWordPath path;
        if (annBoard.Find(*dictionary, &path, 0, cells))
            up = annBoard.Take(path);
    }
    ASSERT_FALSE(up.empty());
    const int annBest = annBoard.figures.nPoints;
    ASSERT_TRUE(ann.comm.GetClient().SendMessage(
        QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL, bobIndex, 0, 0, up.data(), (int)up.size()));
    int got = bob.WaitFor(QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, (size_t)state + 1);
    ASSERT_GE(got, 0);
    EXPECT_EQ(bob.senders[got], annIndex);
    ASSERT_EQ(bob.seen[got].second.size(), 4u + PartyMsg_Update_struct::WIRE_SIZE);
    PartyMsg_Update_struct relayed;
    relayed.Unpack(bob.seen[got].second.data() + 4);
    EXPECT_EQ(relayed.nPoints, annBest);
    EXPECT_EQ(relayed.nWords, 1);

    // Bob finds smaller words, each revealing a letter, until his board shows the whole phrase, and
    // then a few more until he has the most points: the server asks both for their final figures.
    int bobWords = 0, bobPoints = 0, bobBest = 0;
    std::vector<Bytes> bobUpdates = WordsThatRevealThePhrase(bobBoard, round.m_sPhrase, &bobWords, &bobPoints, &bobBest);
    while (bobBoard.figures.nPoints <= annBest && bobUpdates.size() < 100) {
        int before = bobBoard.figures.nPoints;
        PartyWordPath path;
        if (!bobBoard.Find(*dictionary, &path)) {
            bobBoard.grid.Shuffle();
            continue;
        }
        bobUpdates.push_back(bobBoard.Take(path));
        bobBest = std::max(bobBest, bobBoard.figures.nPoints - before);
    }
    bobPoints = bobBoard.figures.nPoints;
    for (const Bytes& b : bobUpdates)
        ASSERT_TRUE(bob.comm.BroadCastMessage(b.data(), (int)b.size()));
    // Ann's one word is the best, Bob's many the most points.
    ASSERT_LT(bobBest, annBest);
    ASSERT_GT(bobPoints, annBest);
    size_t annMark = ann.seen.size(), bobMark = bob.seen.size();
    ASSERT_TRUE(bob.comm.EndRound());
    ASSERT_GE(ann.WaitFor(QORMULTICLIENT_SERVER_NEED_STATS, annMark), 0);
    ASSERT_GE(bob.WaitFor(QORMULTICLIENT_SERVER_NEED_STATS, bobMark), 0);
    Bytes annFinal = annBoard.Update(), bobFinal = bobBoard.Update();
    ASSERT_TRUE(ann.comm.RoundEndStatsMessage(annFinal.data(), (int)annFinal.size()));
    ASSERT_TRUE(bob.comm.RoundEndStatsMessage(bobFinal.data(), (int)bobFinal.size()));
    int a11 = ann.WaitFor(QORMULTICLIENT_SERVER_DISPLAY_STATS, annMark);
    ASSERT_GE(a11, 0);
    EXPECT_GE(ann.WaitFor(QORMULTICLIENT_SERVER_GAME_MESSAGE_ROUND_END, annMark), 0);
    // A client claiming medals changes nothing: the server counts them from the relayed figures.
    ann.comm.UpdateStats(1000, 50, 50, 50, 50);
    lexserver::GameServerLifeStats annLife, bobLife;
    ASSERT_TRUE(server.GetLifeStats("ANNID", &annLife));
    ASSERT_TRUE(server.GetLifeStats("BOBID", &bobLife));
    EXPECT_EQ(annLife.roundsPlayed, 1);
    EXPECT_EQ(bobLife.roundsPlayed, 1);
    EXPECT_EQ(annLife.medals[0], 1); // best word
    EXPECT_EQ(bobLife.medals[1], 1); // most points
    EXPECT_EQ(bobLife.medals[2], 1); // phrase letters
    EXPECT_EQ(bobLife.medals[3], 1); // most words
    EXPECT_EQ(bobLife.score, bobPoints);
    EXPECT_EQ(annLife.score, annBest);

    // Both click on: the next round comes at once, with the next phrase.
    annMark = ann.seen.size();
    ann.comm.RoundContinueClickMessage();
    bob.comm.RoundContinueClickMessage();
    int next = ann.WaitFor(QORMULTICLIENT_SERVER_NEXT_ROUND, annMark, 2000);
    ASSERT_GE(next, 0);
    QorMultiClient_Server_Next_Round_Data nextRound;
    nextRound.Get(ann.seen[next].second.data(), (int)ann.seen[next].second.size());
    EXPECT_NE(nextRound.m_nPhraseID, round.m_nPhraseID);

    // Bob leaves; Ann is told who.
    annMark = ann.seen.size();
    bob.comm.ExitGame();
    int left = ann.WaitFor(QORMULTICLIENT_SERVER_PLAYER_LEFT, annMark);
    ASSERT_GE(left, 0);
    EXPECT_EQ(ann.senders[left], bobIndex);
    EXPECT_EQ(server.NumPlayers(), 1);
}

// The welcome is by whether the server has seen the player before, not by the seat taken: a new
// player joining a table already in play is welcomed to a first party, one coming back is welcomed back.
TEST_F(PartySession, TheWelcomeTellsANewPlayerFromOneComingBack)
{
    auto welcome = [](Player& p) {
        int at = -1;
        for (int i = 0; i < 500 && at < 0; ++i) {
            p.Pump();
            for (size_t k = 0; k < p.seen.size() && at < 0; ++k)
                if (p.seen[k].first == QORMULTICLIENT_SERVER_PLAYER_JOINED && p.senders[k] == p.comm.GetPlayerIndex())
                    at = (int)k;
            if (at < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        QorMultiClient_Server_Joined_Data d;
        if (at >= 0)
            d.Get(p.seen[at].second.data(), (int)p.seen[at].second.size());
        return at < 0 ? -1 : d.m_nWelcome;
    };
    Player ann;
    ASSERT_TRUE(ann.Join("ANNID", "Ann", 3));
    EXPECT_EQ(welcome(ann), 1);
    {
        Player bob;
        ASSERT_TRUE(bob.Join("BOBID", "Bob", 5));
        EXPECT_EQ(welcome(bob), 1);
        bob.comm.ExitGame();
    }
    Player bobAgain;
    ASSERT_TRUE(bobAgain.Join("BOBID", "Bob", 5));
    EXPECT_EQ(welcome(bobAgain), 0);
}

TEST_F(PartySession, TheStatisticsRequestReturnsTheLifetimeRecord)
{
    Player ann;
    ASSERT_TRUE(ann.Join("ANNID", "Ann", 3));
    std::string reply = server.HandleHttpBody("action=getstats&id=ANNID&installguid=x");
    ASSERT_EQ(reply.compare(0, 15, "retval=ok&data="), 0);
    QorMultiClient_Server_Joined_Data d;
    d.Get((const unsigned char*)reply.data() + 15, (int)reply.size() - 15);
    EXPECT_STREQ(d.m_sName, "Ann");
    EXPECT_EQ(d.m_nAvatarIndex, 3);
    EXPECT_EQ(d.m_nNumMedals, 4);
}

TEST_F(PartySession, ChecksFollowRedirectsAndShowTheServersError)
{
    // A match server of its own in front: the first check is redirected, the second is answered by the
    // game server; a third player gets the match server's error text.
    std::string mode = "redirect";
    lextest::HttpTestPeer front;
    ASSERT_TRUE(front.Start([&](const HttpPeerRequest& r) {
        HttpPeerReply rep;
        std::string body = r.body.compare(0, 15, "action=decrypt&") == 0 ? Unscramble(r.body) : r.body;
        if (body.find("action=check") == 0 && mode == "error")
            rep.body = "retval=ok&error=true&message=The party servers are full.";
        else if (body.find("action=check") == 0 && body.find("&redirects=0&") != std::string::npos)
            rep.body = "retval=ok&redirect=second.example&fullurl=false";
        else
            rep.body = server.HandleHttpBody(r.body);
        return rep;
    }));
    host::CHttpStream::SetConnectOverride(front.Address().c_str());
    Player ann;
    ASSERT_TRUE(ann.Join("ANNID", "Ann", 3));
    std::vector<std::string> checks;
    for (auto& r : front.Requests())
        if (Unscramble(r.body).find("action=check") == 0)
            checks.push_back(Unscramble(r.body));
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_NE(checks[0].find("&redirects=0&qorid=ANNID&"), std::string::npos);
    EXPECT_NE(checks[1].find("&redirects=1&"), std::string::npos);

    mode = "error";
    Player cy;
    EXPECT_FALSE(cy.Join("CYID", "Cy", 1));
    EXPECT_STREQ(cy.comm.GetLastErrorMessage(), "The party servers are full.");
    cy.comm.ClearLastErrorMessage();
    EXPECT_STREQ(cy.comm.GetLastErrorMessage(), "");
    front.Stop();
}

namespace {

int Dial(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons((uint16_t)port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, (sockaddr*)&sa, sizeof(sa)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

Bytes Rec(int type, int w2, int w3, const Bytes& payload)
{
    Bytes out(payload.size() + 8);
    QorMultiClientWriteRecord(out.data(), type, w2, w3, payload.data(), (int)payload.size());
    return out;
}

} // namespace

TEST_F(PartySession, HostilePeersLeaveTheGameRunningForEveryoneElse)
{
    Player ann, bob;
    ASSERT_TRUE(ann.Join("ANNID", "Ann", 3));
    ASSERT_TRUE(bob.Join("BOBID", "Bob", 5));
    ASSERT_GE(ann.WaitFor(QORMULTICLIENT_SERVER_PLAYER_JOINED, 1), 0);

    struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        { "a hello with made-up join values", Rec(QORMULTICLIENT_SEND_HELLO, 0, 1, Bytes(16, 7)) },
        { "no hello, a relay at once", Rec(QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL, 0, 1, lextest::Envelope(1006, { 1, 0, 0, 0 })) },
        { "a length past the record buffer", { 0xFF, 0xFF, 0x0F, 0x20, 0, 0, 1, 0 } },
        { "a record cut short", { 22, 0, 0x0F, 0x20, 0, 0 } },
        { "a length below the header", { 2, 0, 0, 0 } },
    };
    for (auto& c : cases) {
        int fd = Dial(server.TcpPort());
        ASSERT_GE(fd, 0) << c.what;
        send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL);
        close(fd);
    }
    // Over HTTP: a poll in Ann's name once she is on TCP, and a join with no ID.
    for (int i = 0; i < 200 && !ann.comm.GetClient().IsSocketConnected(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Bytes spoof = Rec(QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL, 0, 1, lextest::Envelope(1006, { 2, 0, 0, 0 }));
    std::string poll = "action=message&game=1&player=" + std::to_string(ann.comm.GetPlayerIndex()) + "&data="
        + std::string(spoof.begin(), spoof.end());
    server.HandleHttpBody(poll);
    Bytes noId = Rec(QORMULTICLIENT_SEND_JOIN, 0, 0, { 0, 'X', 0, 1, 0, 0, 0 });
    std::string refused = server.HandleHttpBody("action=message&game=-2&player=0&data=" + std::string(noId.begin(), noId.end()));
    EXPECT_EQ(refused.compare(0, 15, "retval=ok&data="), 0);
    ASSERT_GT(refused.size(), 19u);
    EXPECT_EQ((unsigned char)refused[17], QORMULTICLIENT_SERVER_JOIN_REFUSED);

    // A game message whose envelope claims more than it carries, and one aimed at nobody.
    Bytes liar = { 0xE9, 0x03, 0xE8, 0x03, 1, 2, 3 };
    ann.comm.BroadCastMessage(liar.data(), (int)liar.size());
    ann.comm.SendMessage(99, liar.data(), 4);

    // Still two players, and a real message still goes through, stamped with its sender.
    size_t mark = bob.seen.size();
    Bytes chat = lextest::Envelope(1006, { 0x39, 0x30, 0, 0 });
    ASSERT_TRUE(ann.comm.BroadCastMessage(chat.data(), (int)chat.size()));
    // (Bob was sent Ann's round as it stood when he joined, before it.)
    int got = bob.WaitFor(QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, mark);
    while (got >= 0 && bob.seen[got].second != chat)
        got = bob.WaitFor(QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, (size_t)got + 1);
    ASSERT_GE(got, 0);
    EXPECT_EQ(bob.seen[got].second, chat);
    EXPECT_EQ(bob.senders[got], ann.comm.GetPlayerIndex());
    for (size_t i = mark; i < bob.seen.size(); ++i)
        EXPECT_NE(bob.seen[i].second, lextest::Envelope(1006, { 2, 0, 0, 0 }));
    EXPECT_EQ(server.NumPlayers(), 2);
    EXPECT_GE(server.Counters().refused.load(), 4);
}

#include "ServerApp.h"
#include "ServerServices.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

// The server program as players meet it: the check on its web port names the game server beside it,
// and the round's results land in the statistics the web service answers.
TEST(PartyServerProgram, TheWebPortSendsPlayersToTheGameServer)
{
    ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str()));
    std::string dir = lextest::MakeTempDir("partyserver");
    ServerSettings settings;
    settings.m_nPort = 0;
    settings.m_sDataFile = dir + "/server.db";
    settings.m_sKeyFile = kKeyFile;
    CServerApp app;
    ASSERT_TRUE(app.Init(settings));
    ASSERT_TRUE(app.Start());
    // Ann's game asks for its ID with its own install, and joins from it.
    std::string savedGuid = g_sAppGuid;
    snprintf(g_sAppGuid, sizeof(g_sAppGuid), "ANN-INSTALL-1");
    CServerReply idReply;
    app.Table().Dispatch(WIRE_PATH_MULTIGAME, std::string("action=generateid&game=LX2&installguid=") + g_sAppGuid, &idReply);
    ASSERT_EQ(idReply.m_sBody.rfind("retval=ok&data=", 0), 0u) << idReply.m_sBody;
    std::string id = idReply.m_sBody.substr(15);

    snprintf(g_sPartyServerHost, sizeof(g_sPartyServerHost), "localhost:%d", app.Port());
    {
        Player ann, stranger, eve;
        ASSERT_TRUE(ann.Join(id.c_str(), "Ann", 6));
        // Eve knows Ann's ID but not her install: she plays the round as a guest, shown no record.
        snprintf(g_sAppGuid, sizeof(g_sAppGuid), "EVE-INSTALL-2");
        ASSERT_TRUE(eve.Join(id.c_str(), "Eve", 2));
        snprintf(g_sAppGuid, sizeof(g_sAppGuid), "%s", savedGuid.c_str());
        int r = ann.WaitFor(QORMULTICLIENT_SERVER_NEXT_ROUND, 0, lextest::kPatienceMs);
        ASSERT_GE(r, 0);
        QorMultiClient_Server_Next_Round_Data round;
        round.Get(ann.seen[r].second.data(), (int)ann.seen[r].second.size());
        // An ID the identity service never issued is turned away with the server's text.
        EXPECT_FALSE(stranger.Join("NOTANID", "Eve", 1));
        EXPECT_STREQ(stranger.comm.GetLastErrorMessage(), "This player ID is not known here.");
        // Her words reveal the whole phrase, at a person's pace, and she says so. The pace is the
        // server's: it times a word from when it took the one before, which a busy machine may make
        // late, so each word waits until Eve is sent the one before, and a person's gap after that.
        int words = 0, points = 0;
        lextest::PartyBoard board = BoardFor(round);
        for (const Bytes& up : WordsThatRevealThePhrase(board, round.m_sPhrase, &words, &points)) {
            size_t mark = eve.seen.size();
            ASSERT_TRUE(ann.comm.BroadCastMessage(up.data(), (int)up.size()));
            ASSERT_GE(eve.WaitFor(QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, mark, lextest::kPatienceMs), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(lexserver::kPartyMinWordMs + 50));
        }
        ann.comm.EndRound();
        ASSERT_GE(ann.WaitFor(QORMULTICLIENT_SERVER_NEED_STATS, 0, lextest::kPatienceMs), 0);
        ASSERT_GE(ann.WaitFor(QORMULTICLIENT_SERVER_DISPLAY_STATS, 0, lextest::kPatienceMs), 0);
    }
    // The standings are shown as the round's figures go to the store on a thread of their own: the
    // record is read once it holds the round (or the patience is spent).
    QorMultiClient_Server_Joined_Data d;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(lextest::kPatienceMs);
    while (std::chrono::steady_clock::now() < until) {
        CServerReply stats;
        app.Table().Dispatch(WIRE_PATH_MULTIGAME, "action=getstats&id=" + id + "&installguid=G1", &stats);
        ASSERT_EQ(stats.m_sBody.rfind("retval=ok&data=", 0), 0u);
        d.Get((const unsigned char*)stats.m_sBody.data() + 15, (int)stats.m_sBody.size() - 15);
        if (d.m_nRoundsPlayed != 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Ann's own record: her name and avatar, her one round; Eve's seat renamed and counted nothing.
    EXPECT_STREQ(d.m_sName, "Ann");
    EXPECT_EQ(d.m_nAvatarIndex, 6);
    EXPECT_EQ(d.m_nRoundsPlayed, 1);
    snprintf(g_sPartyServerHost, sizeof(g_sPartyServerHost), "localhost");
    app.Term();
    lextest::RemoveTree(dir);
}

#include "game/puzzle/LetterChain.h"
#include "game/online/NetPlayerMgr.h"
#include "game/online/PlayerStatsComm.h"
#include "puzzle/PuzzleTestEnv.h"
#include "std/HostClock.h"
#include "support/ChainHand.h"

namespace {

// The session on the play screen's grid with its tiles' own logics running on the puzzle tests'
// engine and clock, so that Ann's words are dragged through the game's letter chain, which sends
// them on through the round manager's hooks as a game in play does.
struct PartySessionOnTheGrid : puzzletest::GridLogicsTest {
    void SetUp() override
    {
        GridLogicsTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The session's threads wait in real time, where the fixture's clock would spend a join's
        // patience in a few of their sleeps: the clock is the real one with the frames' time on top.
        m_start = std::chrono::steady_clock::now();
        host::SetClockTap(&SessionClock, this, &RealSleep);
        Play_SetMode(PLAYMODE_PARTY);
        Play_SetLevel(2);
        StartServer(server);
    }
    void TearDown() override
    {
        g_NetPlayerMgr.Term();
        g_PartyComm.Term();
        StopServer(server);
        GridLogicsTest::TearDown();
        g_NetPhrase.Clear();
    }
    static uint32_t SessionClock(void* ctx)
    {
        PartySessionOnTheGrid* self = static_cast<PartySessionOnTheGrid*>(ctx);
        auto real = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - self->m_start);
        return (uint32_t)real.count() + self->m_clock.Now();
    }
    static void RealSleep(void*, uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    std::chrono::steady_clock::time_point m_start;
    lexserver::CGameServer server;
    lextest::ChainHand hand { [this](DWORD ms) { Step(ms); } };
};

} // namespace

TEST_F(PartySessionOnTheGrid, AWordsUpdateReachesTheOtherPlayerAndCountsForTheMedals)
{
    SeatAnnInTheGame();
    ASSERT_FALSE(HasFatalFailure());
    Player bob;
    ASSERT_TRUE(bob.Join("BOBID", "Bob", 5));
    int r = bob.WaitFor(QORMULTICLIENT_SERVER_NEXT_ROUND);
    ASSERT_GE(r, 0);
    QorMultiClient_Server_Next_Round_Data round;
    round.Get(bob.seen[r].second.data(), (int)bob.seen[r].second.size());
    // Ann's board takes the round: the phrase and the grid the server dealt her seat, whose tiles
    // spin on to its letters.
    g_NetPlayerMgr.SetWantNewPhraseInit(true);
    for (int i = 0; i < 300 && !(g_GridMgr.IsPartyGrid() && g_NetPlayerMgr.GetState() == NETPLAYERMGR_STATE_PLAYING); ++i) {
        g_NetPlayerMgr.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(g_GridMgr.IsPartyGrid());
    ASSERT_EQ(g_NetPlayerMgr.GetState(), NETPLAYERMGR_STATE_PLAYING);
    ASSERT_EQ((int)g_NetPhrase.GetID(), round.m_nPhraseID);
    ASSERT_TRUE(hand.Settle());
    // A word on it, and what the model scores it; she drags it and submits it.
    lextest::PartyBoard board;
    board.grid = g_GridMgr.GetModel();
    PartyWordPath path;
    ASSERT_TRUE(board.Find(*lextest::GameWords(), &path));
    int cols[CGridModel::MAX_WORD_CELLS], rows[CGridModel::MAX_WORD_CELLS];
    for (int i = 0; i < path.count; ++i) {
        cols[i] = path.col[i];
        rows[i] = path.row[i];
    }
    char word[CGridModel::MAX_WORD_TEXT];
    ASSERT_TRUE(g_GridMgr.GetModel().WordOf(cols, rows, path.count, word));
    ASSERT_EQ(lextest::ChainHand::Shown(path), word);
    ASSERT_TRUE(g_WordMgr.AddWord(word) || g_WordMgr.ExistWord(word)) << word;
    WordScore_struct score;
    CGridModel scored = g_GridMgr.GetModel();
    scored.TakeWord(cols, rows, path.count, &score);
    size_t mark = bob.seen.size();
    hand.Drag(path);
    ASSERT_EQ(g_LetterChain.GetNumLinks(), path.count) << word;
    ASSERT_TRUE(hand.Submit(path)) << word;

    int got = bob.WaitFor(QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, mark);
    ASSERT_GE(got, 0);
    const Bytes& env = bob.seen[got].second;
    ASSERT_EQ(env.size(), 4u + PartyMsg_Update_struct::WIRE_SIZE);
    // The envelope the others read: the update's type, 200 bytes, as the server always wrote it.
    EXPECT_EQ(Bytes(env.begin(), env.begin() + 4), (Bytes { 0xE9, 0x03, 0xC8, 0x00 }));
    PartyMsg_Update_struct u;
    u.Unpack(env.data() + 4);
    EXPECT_EQ(u.nPhraseID, round.m_nPhraseID);
    EXPECT_STRCASEEQ(u.sCurWord, word);
    EXPECT_EQ(u.nPoints, score.nTotal);
    EXPECT_EQ(u.nWords, 1);
    EXPECT_EQ(u.nNumRevealedLetters, strchr(round.m_sPhrase, word[0]) ? 1 : 0);
    EXPECT_EQ(bob.senders[got], g_PartyComm.GetPlayerIndex());
}

// A window left in the background takes no frames, so its party records wait in the queue; when it
// comes back the stall asks the server for the whole state. What the other player did meanwhile must
// show: the chat line, the word's score on that seat's panel and its letter revealed here, and
// again when the records of the time away were lost (a full queue), from the state answer alone.
TEST_F(PartySession, AWindowAwayForAWhileShowsWhatTheOtherPlayerDidMeanwhile)
{
    SeatAnnInTheGame();
    ASSERT_FALSE(HasFatalFailure());
    // The chat line Bob's fast chat becomes: the one that needs no menus, his chat switched off.
    const char lang[] = "[string]\nID=QIS_PARTY_SYSMSG_PLAYER_CHAT_DISABLED\nval=%s has switched chat off.\n";
    ASSERT_TRUE(g_QorInfo.LoadFromBuf(lang, (long)sizeof(lang) - 1));
    g_ChatWindow.Init(false);
    Player bob;
    ASSERT_TRUE(bob.Join("BOBID", "Bob", 5));
    int r = bob.WaitFor(QORMULTICLIENT_SERVER_NEXT_ROUND);
    ASSERT_GE(r, 0);
    QorMultiClient_Server_Next_Round_Data round;
    round.Get(bob.seen[r].second.data(), (int)bob.seen[r].second.size());
    auto frames = [](const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            g_NetPlayerMgr.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    };
    // Ann's board takes the round and seats Bob.
    g_NetPlayerMgr.SetWantNewPhraseInit(true);
    ASSERT_TRUE(frames([&] {
        return g_NetPlayerMgr.GetState() == NETPLAYERMGR_STATE_PLAYING && (int)g_NetPhrase.GetID() == round.m_nPhraseID
            && g_NetPlayerMgr.GetPlayerFromBoIndex(bob.comm.GetPlayerIndex()) != nullptr;
    }));
    Play_MirrorSubState(PLAYSUB_PLAY);
    CNetPlayer* seat = g_NetPlayerMgr.GetPlayerFromBoIndex(bob.comm.GetPlayerIndex());
    ASSERT_EQ(seat->GetGameStats().GetScore(), 0);
    g_LetterTracker.Clear();
    ASSERT_FALSE(g_LetterTracker.IsLetterUsed(LU_CharToLetter('E')));
    int chatLines = g_ChatWindow.GetNumLines();

    // Away: Bob finds a word that shows the phrase's E and says something; Ann takes no frames.
    lextest::PartyBoard bobBoard = BoardFor(round);
    std::string bobWord;
    auto bobPlays = [&]() {
        Bytes up = bobBoard.Word(*lextest::GameWords(), 'E');
        ASSERT_FALSE(up.empty());
        bobWord = bobBoard.figures.sCurWord;
        for (char& c : bobWord)
            c = (char)toupper((unsigned char)c);
        // The session's score his board shows, which the panel's statistics read.
        lextest::UpdateParts parts(up);
        parts.u.GameStats.SetScore(bobBoard.figures.nPoints);
        up = parts.Message();
        long before = server.Counters().relayed;
        EXPECT_TRUE(bob.comm.BroadCastMessage(up.data(), (int)up.size()));
        for (int i = 0; i < 500 && server.Counters().relayed == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    bobPlays();
    const int eagle = bobBoard.figures.nPoints;
    Bytes say(4);
    QorMultiClientPutInt(say.data(), PARTYFASTCHAT_CHAT_OFF);
    Bytes chat = lextest::Envelope(1006, say);
    ASSERT_TRUE(bob.comm.BroadCastMessage(chat.data(), (int)chat.size()));
    for (int i = 0; i < 500 && g_PartyComm.GetClient().GetReceiveQueueState() != QORMULTICLIENT_QUEUE_HAS_MESSAGES; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    // Back: the first frame finds the stall.
    g_NetPlayerMgr.SimulateLost();
    g_NetPlayerMgr.Update();
    EXPECT_TRUE(frames([&] {
        return g_NetPlayerMgr.GetState() == NETPLAYERMGR_STATE_PLAYING && seat->GetGameStats().GetScore() == eagle;
    }));
    EXPECT_EQ(seat->GetPoints(), eagle);
    EXPECT_STRCASEEQ(seat->GetCurWord(), bobWord.c_str());
    // The E is revealed on this board (the tracker takes every letter a reveal shows).
    EXPECT_TRUE(g_LetterTracker.IsLetterUsed(LU_CharToLetter('E')));
    bool said = false;
    for (int i = chatLines; i < g_ChatWindow.GetNumLines(); ++i)
        said = said || strstr(g_ChatWindow.GetLine(i).GetText(), "Bob has switched chat off.") != nullptr;
    EXPECT_TRUE(said);

    // Away again, and this time the queued records are lost: the state answer alone brings Bob's
    // second word.
    bobPlays();
    const int twoWords = bobBoard.figures.nPoints;
    for (int i = 0; i < 500 && g_PartyComm.GetClient().GetReceiveQueueState() != QORMULTICLIENT_QUEUE_HAS_MESSAGES; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    while (CQorMultiClientMessage* m = g_PartyComm.GetMessage())
        g_PartyComm.FreeMessage(m);
    g_NetPlayerMgr.SimulateLost();
    g_NetPlayerMgr.Update();
    EXPECT_TRUE(frames([&] {
        return g_NetPlayerMgr.GetState() == NETPLAYERMGR_STATE_PLAYING && seat->GetGameStats().GetScore() == twoWords;
    }));
    EXPECT_EQ(seat->GetPoints(), twoWords);

    Play_MirrorSubState(0);
    g_ChatWindow.Term();
    g_NetPlayerMgr.Term();
    g_PartyComm.Term();
    g_NetPhrase.Clear();
}

// A round that ends at its time, with a word on the player's own screen that the server never had:
// the round counts for the player as the server counted it (its standings name each seat's points),
// which is what the high-score rows and the lobby's figures take.
TEST(PartySessionRounds, ARoundCountsForThePlayerWithTheServersPoints)
{
    lexserver::GameServerSettings settings = FastSettings();
    settings.roundMs = 1500;
    settings.statsWaitMs = 500;
    ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str()));
    lexserver::CGameServer server;
    ASSERT_TRUE(server.Start(settings));
    host::CHttpStream::SetConnectOverride(server.HttpHost().c_str());
    snprintf(g_sPartyServerHost, sizeof(g_sPartyServerHost), "localhost");
    SeatAnnInTheGame();
    ASSERT_FALSE(HasFatalFailure());
    auto frames = [](const std::function<bool()>& done) {
        for (int i = 0; i < 1000 && !done(); ++i) {
            g_NetPlayerMgr.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    };
    g_NetPlayerMgr.SetWantNewPhraseInit(true);
    EXPECT_TRUE(frames([] { return g_NetPlayerMgr.GetState() == NETPLAYERMGR_STATE_PLAYING && g_NetPhrase.IsValid(); }));
    g_NetPlayerMgr.GetLocalPlayer()->UpdateStatsWithNewWord("zap", 700, 1);
    EXPECT_TRUE(frames([] { return g_NetPlayerMgr.GetState() == NETPLAYERMGR_STATE_STATS_SHOWN; }));
    g_NetPlayerMgr.AwardOwedMedals();
    CNetPlayerStats counted = g_NetPlayerMgr.GetLocalCountedStats();
    EXPECT_EQ(1, counted.GetRoundsPlayed());
    EXPECT_EQ(0, counted.GetScore()) << "the round counted the board's own points, which the server never had";
    lexserver::GameServerLifeStats life;
    ASSERT_TRUE(server.GetLifeStats("ANNID", &life));
    EXPECT_EQ(life.score, counted.GetScore());
    g_NetPlayerMgr.Term();
    g_PartyComm.Term();
    g_NetPhrase.Clear();
    host::CHttpStream::SetConnectOverride("");
    server.Stop();
}

TEST(PartyStatsRequest, TheRecordIsReadByItsBytesAndShortListsReadAsZero)
{
    ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str()));
    // Two medal values only, and a name; the reply also holds NUL bytes before its end.
    QorMultiClient_Server_Joined_Data d;
    d.m_sName = new char[4];
    strcpy(d.m_sName, "Zoe");
    d.m_nAvatarIndex = 9;
    d.m_nRoundsPlayed = 33;
    d.m_nNumMedals = 2;
    d.m_pMedals = new int[2] { 4, 5 };
    d.m_nScore = 1234567890123LL;
    unsigned char rec[256];
    int n = d.Put(rec, sizeof(rec));
    std::string first = "retval=ok&data=" + std::string((const char*)rec, (size_t)n);
    std::string reply = first;
    std::vector<std::string> ids;
    lextest::HttpTestPeer peer;
    ASSERT_TRUE(peer.Start([&](const HttpPeerRequest& r) {
        HttpPeerReply rep;
        std::string body = Unscramble(r.body);
        ids.push_back(body);
        rep.body = reply;
        if (body.find("id=SLOW") != std::string::npos)
            rep.delayMs = 3000;
        return rep;
    }));
    host::CHttpStream::SetConnectOverride(peer.Address().c_str());
    CPlayerStatsComm stats;
    ASSERT_TRUE(stats.Init());
    EXPECT_FALSE(stats.Get(""));
    // A second request while the first waits replaces it.
    ASSERT_TRUE(stats.Get("SLOW"));
    ASSERT_TRUE(stats.Get("ZOE&X=1"));
    int st = 0;
    for (int i = 0; i < 500 && (st = stats.GetStatus()) == PLAYERSTATSCOMM_WAITING; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(st, PLAYERSTATSCOMM_COMPLETED);
    const PlayerStatsRecord_struct* s = stats.GetData();
    EXPECT_STREQ(s->sName, "Zoe");
    EXPECT_EQ(s->nAvatarIndex, 9);
    EXPECT_EQ(s->nRoundsPlayed, 33);
    EXPECT_EQ(s->nBestWords, 4);
    EXPECT_EQ(s->nMostPoints, 5);
    EXPECT_EQ(s->nPhraseLetters, 0);
    EXPECT_EQ(s->nMostWords, 0);
    EXPECT_EQ(s->nScore, 1234567890123LL);
    bool escaped = false;
    for (auto& b : ids)
        escaped = escaped || b.find("action=getstats&id=ZOE\\046X\\0751&installguid=") == 0;
    EXPECT_TRUE(escaped);
    stats.Term();
    host::CHttpStream::SetConnectOverride("");
    peer.Stop();
}

namespace {

// A poll reply of the server as a foreign one might send it: the join answer cut after its address
// (no game port, so the client stays on polls), and each record then as change leaves it.
std::string PollsOnly(const std::string& reply, const std::function<void(lextest::PartyRec&)>& change = nullptr)
{
    std::string out = "retval=ok&data=";
    for (lextest::PartyRec rec : lextest::PollRecords(reply)) {
        if (rec.type == QORMULTICLIENT_SERVER_JOIN_ANSWER && rec.payload.size() > 18) {
            auto nul = std::find(rec.payload.begin() + 18, rec.payload.end(), 0);
            rec.payload.erase(nul == rec.payload.end() ? nul : nul + 1, rec.payload.end());
        }
        if (change)
            change(rec);
        out += lextest::PartyRecord(rec.type, rec.word2, rec.word3, rec.payload);
    }
    return out;
}

} // namespace

// A seat that plays by polls alone (a join answer that names no game port) leaves the party: with
// the server answering, the leave reaches it and the seat empties at once; with the server holding
// the polls, the player is let go promptly all the same, and so is a join still under way.
TEST_F(PartySession, LeavingByPollsIsPromptWhetherTheServerAnswersOrNot)
{
    std::atomic<bool> silent { false };
    lextest::HttpTestPeer front;
    ASSERT_TRUE(front.Start([&](const HttpPeerRequest& r) {
        HttpPeerReply rep;
        bool poll = r.body.compare(0, 15, "action=message&") == 0;
        if (poll && silent) {
            rep.kind = HttpPeerReply::SILENT;
            return rep;
        }
        rep.body = server.HandleHttpBody(r.body);
        if (poll)
            rep.body = PollsOnly(rep.body);
        return rep;
    }));
    host::CHttpStream::SetConnectOverride(front.Address().c_str());
    auto timed = [](CPartyComm& comm) {
        auto t0 = std::chrono::steady_clock::now();
        comm.Term();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    };
    {
        Player ann;
        ASSERT_TRUE(ann.Join("ANNID", "Ann", 3));
        EXPECT_EQ(server.NumPlayers(), 1);
        long long took = timed(ann.comm);
        EXPECT_LT(took, 1000) << "leaving an answering server";
        EXPECT_EQ(server.NumPlayers(), 0) << "the leave did not reach the server";
        printf("left an answering server in %lld ms\n", took);
    }
    {
        Player bob;
        ASSERT_TRUE(bob.Join("BOBID", "Bob", 5));
        silent = true;
        size_t before = front.Requests().size();
        for (int i = 0; i < 500 && front.Requests().size() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        long long took = timed(bob.comm);
        EXPECT_LT(took, 1000) << "leaving a server that holds the polls";
        printf("left a silent server in %lld ms\n", took);
    }
    {
        Player cy;
        ASSERT_TRUE(cy.comm.JoinGame("CYID", "Cy", 1, nullptr, false, 15000, false));
        size_t before = front.Requests().size();
        for (int i = 0; i < 1000 && front.Requests().size() < before + 2; ++i) {
            cy.comm.GetConnectionState();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_FALSE(cy.comm.IsJoined());
        long long took = timed(cy.comm);
        EXPECT_LT(took, 1000) << "leaving a join the server holds";
    }
    host::CHttpStream::SetConnectOverride("");
    front.Stop();
}

namespace {
std::vector<int> s_Posted;
} // namespace

// A foreign server deals a round whose phrase the board cannot hold: the round does not start with
// the phrase cut; the player is told the server is at fault (the lobby's way back is the box's
// answer), and nothing more of that server is taken.
TEST_F(PartySession, ARoundThatDoesNotFitTheBoardIsRefusedAsABadReply)
{
    const char* tooLong = "THIS PHRASE RUNS ON FAR PAST THE END OF EVERY ROW THE BOARD HAS AND THEN SOME MORE WORDS "
                          "STILL UNTIL NO BOARD COULD EVER HOLD IT WHOLE";
    lextest::HttpTestPeer front;
    ASSERT_TRUE(front.Start([&](const HttpPeerRequest& r) {
        HttpPeerReply rep;
        rep.body = server.HandleHttpBody(r.body);
        if (r.body.compare(0, 15, "action=message&") == 0)
            rep.body = PollsOnly(rep.body, [&](lextest::PartyRec& rec) {
                if (rec.type != QORMULTICLIENT_SERVER_NEXT_ROUND)
                    return;
                unsigned char b[1024];
                int n = QorMultiClient_Server_Next_Round_Data::Put(b, sizeof(b), 101, tooLong, "Saying", "");
                rec.payload.assign(b, b + n);
            });
        return rep;
    }));
    host::CHttpStream::SetConnectOverride(front.Address().c_str());
    g_tapPostCommand = [](WORD id, LPARAM) { s_Posted.push_back(id); };
    s_Posted.clear();
    g_NetPhrase.Clear();
    SeatAnnInTheGame();
    ASSERT_FALSE(HasFatalFailure());
    g_NetPlayerMgr.SetWantNewPhraseInit(true);
    for (int i = 0; i < 500 && !g_NetPlayerMgr.IsConnectionLost(); ++i) {
        g_NetPlayerMgr.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(g_NetPlayerMgr.IsConnectionLost());
    EXPECT_TRUE(g_NetPlayerMgr.IsDealRefused());
    EXPECT_FALSE(g_NetPlayerMgr.IsNewPhraseArrived());
    EXPECT_NE(g_NetPlayerMgr.GetState(), NETPLAYERMGR_STATE_PLAYING);
    EXPECT_NE(g_NetPhrase.GetID(), 101u) << "the board took the cut phrase";
    for (int i = 0; i < 20; ++i)
        g_NetPlayerMgr.Update();
    EXPECT_EQ(std::count(s_Posted.begin(), s_Posted.end(), 45121), 1) << "the lobby's way back is asked once";
    g_tapPostCommand = nullptr;
    g_NetPlayerMgr.Term();
    g_PartyComm.Term();
    g_NetPhrase.Clear();
    host::CHttpStream::SetConnectOverride("");
    front.Stop();
}
