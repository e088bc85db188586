// Party seats and the round manager: what goes out after a word, the server messages a round is
// made of (and the ones that are cut short or aimed wrong), the standings and medals, the chat
// panel's lines and the controller functions.
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "game/puzzle/PlayRound.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/online/ChatWindow.h"
#include "game/online/Joystick.h"
#include "game/online/NetPlayerMgr.h"
#include "game/online/QorMultiClient.h"
#include "lib/gui/QorGuiMgr.h"
#include "lib/gui/QorGuiRadioCtrl.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"

typedef std::vector<unsigned char> Bytes;

namespace {

PartyMsg_Update_struct SampleUpdate()
{
    PartyMsg_Update_struct u;
    u.Clear();
    u.nPhraseID = 0x01020304;
    strcpy(u.sCurWord, "QUARTZ");
    u.nCurWordPoints = 275;
    memcpy(u.sRevealedLetters, "QAZ", 3);
    u.nNumRevealedLetters = 3;
    memcpy(u.sTriedLetters, "QUARTZ", 6);
    u.nNumTriedLetters = 6;
    strcpy(u.sBestWord, "JINX");
    u.nBestWordPoints = 300;
    u.nPhraseLetters = 7;
    u.nWords = 4;
    u.nPoints = 900;
    memcpy(u.sShownLetters, "AQZ", 3);
    u.nNumShownLetters = 3;
    u.nRound = 0x0A0B0C0D;
    u.GameStats.SetScore(0x0000000500000006LL);
    u.GameStats.SetBestWords(1);
    u.GameStats.SetMinutesPlayed(9);
    u.LifeStats.SetScore(-2);
    u.LifeStats.SetRoundsPlayed(12);
    return u;
}

CQorMultiClientMessage* Message(int type, int word2, int word3, const Bytes& payload)
{
    CQorMultiClientMessage* m = new CQorMultiClientMessage;
    m->m_nType = (int16_t)type;
    m->m_nB = (int16_t)word2;
    m->m_nA = (int16_t)word3;
    m->m_pData = new unsigned char[2048];
    if (!payload.empty())
        memcpy(m->m_pData, payload.data(), payload.size());
    m->m_nDataLength = (int)payload.size();
    return m;
}

Bytes GameMessage(int type, const Bytes& data, int claimedLength = -1)
{
    Bytes e(4);
    QorMultiClientPutShort(e.data(), type);
    QorMultiClientPutShort(e.data() + 2, claimedLength >= 0 ? claimedLength : (int)data.size());
    e.insert(e.end(), data.begin(), data.end());
    return e;
}

Bytes PlayerRecord(const char* name, int avatar)
{
    QorMultiClient_Server_Joined_Data d;
    d.m_sName = new char[strlen(name) + 1];
    strcpy(d.m_sName, name);
    d.m_nAvatarIndex = avatar;
    d.m_nUnique = 77;
    unsigned char b[256];
    int n = d.Put(b, sizeof(b));
    return Bytes(b, b + n);
}

// The play screen's controls, with the mute button of slot 1 (control 45071).
CQorGuiMgr s_Gui;
CQorGuiMgr* PlayGui()
{
    return &s_Gui;
}
void SetMuted(bool muted)
{
    static_cast<CQorGuiRadioCtrl*>(s_Gui.GetControlFromID(45071))->SetState(muted ? 1 : 0);
}
std::vector<std::pair<int, long>> s_Posted;
void PostHook(WORD id, LPARAM p)
{
    s_Posted.push_back({ id, (long)p });
}

struct PartyRound : ::testing::Test {
    void SetUp() override
    {
        s_Gui.Init(nullptr, nullptr);
        CQorGuiRadioCtrl* mute = new CQorGuiRadioCtrl;
        ASSERT_TRUE(mute->Init(45071, tagRECT { 0, 0, 10, 10 }, 45126, 45131, 0, 0));
        ASSERT_TRUE(s_Gui.AddControl(mute, true));
        g_pfnPartyGetPlayGui = PlayGui;
        g_tapPostCommand = PostHook;
        s_Posted.clear();
        CNetPlayer local;
        local.Init("Ann", 3, 0, 0, -1, nullptr);
        ASSERT_TRUE(g_NetPlayerMgr.Init(&local));
        g_NetPhrase.Init(41, "Saying", "A STITCH IN TIME", "", 0);
        g_ChatWindow.Init(true);
        g_ChatWindow.Term();
    }
    void TearDown() override
    {
        g_NetPlayerMgr.Term();
        g_pfnPartyGetPlayGui = nullptr;
        s_Gui.Term();
        g_tapPostCommand = nullptr;
        g_NetPhrase.Clear();
    }
    bool Handle(int type, int word2, int word3, const Bytes& payload)
    {
        CQorMultiClientMessage* m = Message(type, word2, word3, payload);
        bool r = g_NetPlayerMgr.HandleServerMessage(m);
        delete m;
        return r;
    }
};

} // namespace

TEST_F(PartyRound, AWordFillsTheUpdateWithinItsLimits)
{
    CNetPlayer* me = g_NetPlayerMgr.GetLocalPlayer();
    ASSERT_NE(me, nullptr);
    me->SetCurWord("EXTRAORDINARYX", 500);
    for (const char* c = "ABCDEFGHI"; *c; ++c)
        me->AddRevealLetter(*c);
    me->UpdateStatsWithNewWord("CAT", 100, 2);
    me->UpdateStatsWithNewWord("DOG", 100, 1); // equal points: the later word is the best
    PartyMsg_Update_struct u;
    ASSERT_TRUE(me->FillUpdateStructure(&u));
    EXPECT_EQ(u.nPhraseID, 41);
    EXPECT_STREQ(u.sCurWord, "EXTRAORDINARY"); // 13 of 14 letters travel
    EXPECT_EQ(u.nNumRevealedLetters, 8);
    EXPECT_EQ(memcmp(u.sRevealedLetters, "ABCDEFGH", 8), 0);
    EXPECT_STREQ(u.sBestWord, "DOG");
    EXPECT_EQ(u.nWords, 2);
    EXPECT_EQ(u.nPoints, 200);
    EXPECT_EQ(u.nPhraseLetters, 3);
}

TEST_F(PartyRound, PlayersJoinAndLeaveTheirSeats)
{
    // The player's own welcome seats nobody; others sit in the lowest free seats.
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_PLAYER_JOINED, 5, 5, PlayerRecord("Ann", 3)));
    EXPECT_EQ(g_NetPlayerMgr.GetNumValidPlayers(), 1);
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_PLAYER_JOINED, 5, 7, PlayerRecord("Bob", 4)));
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_PLAYER_JOINED, 5, 9, PlayerRecord("Cy", 5)));
    // The same player announced twice (a game-state answer) keeps one seat.
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_PLAYER_JOINED, 5, 9, PlayerRecord("Cy", 5)));
    EXPECT_EQ(g_NetPlayerMgr.GetNumValidPlayers(), 3);
    ASSERT_NE(g_NetPlayerMgr.GetPlayerFromGoIndex(1), nullptr);
    EXPECT_STREQ(g_NetPlayerMgr.GetPlayerFromGoIndex(1)->GetName(), "Bob");
    EXPECT_EQ(g_NetPlayerMgr.GetBoIndexFromGo(2), 9);
    EXPECT_EQ(g_NetPlayerMgr.GetBoIndexFromGo(3), -1);
    EXPECT_EQ(g_NetPlayerMgr.GetBoIndexFromGo(4), -1);
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_PLAYER_LEFT, 0, 7, { 7, 0, 0, 0 }));
    EXPECT_EQ(g_NetPlayerMgr.GetPlayerFromBoIndex(7), nullptr);
    // Without a payload a leave is not taken.
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_PLAYER_TIMED_OUT, 0, 9, {}));
    EXPECT_NE(g_NetPlayerMgr.GetPlayerFromBoIndex(9), nullptr);
    // A newcomer takes the freed seat.
    Handle(QORMULTICLIENT_SERVER_PLAYER_JOINED, 5, 11, PlayerRecord("Di", 6));
    EXPECT_EQ(g_NetPlayerMgr.GetBoIndexFromGo(1), 11);
}

TEST_F(PartyRound, UpdatesWaitForTheirRoundAndTheLastOneCounts)
{
    Handle(QORMULTICLIENT_SERVER_PLAYER_JOINED, 5, 7, PlayerRecord("Bob", 4));
    CNetPlayer* bob = g_NetPlayerMgr.GetPlayerFromBoIndex(7);
    ASSERT_NE(bob, nullptr);
    unsigned char w[200];
    PartyMsg_Update_struct u = SampleUpdate();
    u.nPhraseID = 40; // the previous round
    u.Pack(w);
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, 0, 7, GameMessage(PARTYGAMEMSG_UPDATE, Bytes(w, w + 200))));
    EXPECT_FALSE(bob->HasPendingUpdate());
    u.nPhraseID = 41;
    u.nPoints = 1;
    u.Pack(w);
    Handle(QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, 0, 7, GameMessage(PARTYGAMEMSG_UPDATE, Bytes(w, w + 200)));
    u.nPoints = 2;
    u.Pack(w);
    Handle(QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, 0, 7, GameMessage(PARTYGAMEMSG_UPDATE, Bytes(w, w + 200)));
    EXPECT_TRUE(bob->HasPendingUpdate());
    // Applied once the board is idle in play: the second replaced the first.
    Play_MirrorSubState(2);
    bob->Update();
    EXPECT_FALSE(bob->HasPendingUpdate());
    EXPECT_EQ(bob->GetPoints(), 2);
    EXPECT_STREQ(bob->GetCurWord(), "QUARTZ");

    // Wrong sender, wrong length, a lying envelope, the local seat: all dropped.
    struct {
        const char* what;
        int sender;
        Bytes payload;
    } bad[] = {
        { "from index 0", 0, GameMessage(PARTYGAMEMSG_UPDATE, Bytes(w, w + 200)) },
        { "from nobody seated", 99, GameMessage(PARTYGAMEMSG_UPDATE, Bytes(w, w + 200)) },
        { "199 bytes", 7, GameMessage(PARTYGAMEMSG_UPDATE, Bytes(w, w + 199)) },
        { "envelope claims more than it carries", 7, GameMessage(PARTYGAMEMSG_UPDATE, Bytes(w, w + 20), 200) },
        { "no envelope", 7, { 1, 2 } },
    };
    for (auto& c : bad) {
        u.nPoints = 555;
        EXPECT_FALSE(Handle(QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, 0, c.sender, c.payload)) << c.what;
        EXPECT_FALSE(bob->HasPendingUpdate()) << c.what;
    }
    Play_MirrorSubState(0);
}

TEST_F(PartyRound, TheRoundFollowsTheServer)
{
    // Next round: the phrase waits until the board asks for it.
    unsigned char nr[128];
    int n = QorMultiClient_Server_Next_Round_Data::Put(nr, sizeof(nr), 42, "BREAK A LEG", "Saying", "me");
    g_NetPlayerMgr.SetWantNewPhraseInit(false);
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_NEXT_ROUND, 0, 0, Bytes(nr, nr + n)));
    EXPECT_EQ(g_NetPlayerMgr.GetState(), NETPLAYERMGR_STATE_PLAYING);
    EXPECT_TRUE(g_NetPlayerMgr.IsNewPhraseArrived());
    EXPECT_TRUE(g_NetPlayerMgr.IsContinueLevel());
    EXPECT_EQ(g_NetPlayerMgr.GetNextPhrase().GetID(), 42u);
    // Resynchronising with a board not in play: the play screen is told to move to the next level.
    ASSERT_EQ(s_Posted.size(), 1u);
    EXPECT_EQ(s_Posted[0].first, 45043);

    // Final statistics and the display, each needing the phrase id.
    s_Posted.clear();
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_NEED_STATS, 0, 0, { 1, 2 }));
    EXPECT_EQ(g_NetPlayerMgr.GetState(), NETPLAYERMGR_STATE_PLAYING);
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_NEED_STATS, 0, 0, { 41, 0, 0, 0 }));
    EXPECT_EQ(g_NetPlayerMgr.GetState(), NETPLAYERMGR_STATE_NEED_STATS);
    EXPECT_TRUE(g_NetPlayerMgr.IsPhraseRevealed());
    EXPECT_FALSE(g_NetPlayerMgr.IsHosedLevel());
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_DISPLAY_STATS, 0, 0, {}));
    EXPECT_EQ(g_NetPlayerMgr.GetState(), NETPLAYERMGR_STATE_NEED_STATS);
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_DISPLAY_STATS, 0, 0, { 40, 0, 0, 0 }));
    EXPECT_EQ(g_NetPlayerMgr.GetState(), NETPLAYERMGR_STATE_STATS_SHOWN);
    EXPECT_TRUE(g_NetPlayerMgr.IsHosedLevel()); // another round's figures
    EXPECT_FALSE(g_NetPlayerMgr.IsContinueLevel());
    ASSERT_GE(s_Posted.size(), 2u);
    EXPECT_EQ(s_Posted[0], (std::pair<int, long>(42021, 15)));
    EXPECT_EQ(s_Posted[1], (std::pair<int, long>(42021, 16)));
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_NEXT_ROUND_WARNING, 0, 0, {}));
    EXPECT_TRUE(g_NetPlayerMgr.IsAutoContinue());
    EXPECT_FALSE(Handle(99, 0, 0, {}));
    EXPECT_TRUE(Handle(4, 0, 0, {}));
}

// A round is known by its own number, not its phrase: a round dealt with the phrase of the one before
// starts clean, and what a seat sent in the earlier round (its last figures, the whole phrase shown,
// its tried letters) never reaches the new board. A server that numbers no rounds is followed by
// its phrases, as before.
TEST_F(PartyRound, ARoundWithThePhraseOfTheOneBeforeStartsClean)
{
    Handle(QORMULTICLIENT_SERVER_PLAYER_JOINED, 5, 7, PlayerRecord("Bob", 4));
    CNetPlayer* bob = g_NetPlayerMgr.GetPlayerFromBoIndex(7);
    ASSERT_NE(bob, nullptr);
    auto deal = [&](int round) {
        unsigned char nr[128];
        int n = QorMultiClient_Server_Next_Round_Data::Put(nr, sizeof(nr), 41, "A STITCH IN TIME", "Saying", "", round);
        EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_NEXT_ROUND, 0, 0, Bytes(nr, nr + n)));
    };
    auto update = [&](int round, int points) {
        PartyMsg_Update_struct u = SampleUpdate();
        u.nPhraseID = 41;
        u.nRound = round;
        u.nPoints = points;
        memcpy(u.sShownLetters, "ACEHIMNST", 9);
        u.nNumShownLetters = 9;
        unsigned char w[200];
        u.Pack(w);
        Handle(QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, 0, 7, GameMessage(PARTYGAMEMSG_UPDATE, Bytes(w, w + 200)));
    };
    auto ends = [&](int type, int round) {
        Bytes b(8);
        QorMultiClientPutInt(b.data(), 41);
        QorMultiClientPutInt(b.data() + 4, round);
        Handle(type, 0, 0, b);
    };
    // Round 7 on the board.
    g_NetPlayerMgr.SetWantNewPhraseInit(true);
    deal(7);
    g_NetPlayerMgr.Update();
    ASSERT_EQ(g_NetPlayerMgr.GetRound(), 7);
    ends(QORMULTICLIENT_SERVER_NEED_STATS, 7);
    ends(QORMULTICLIENT_SERVER_DISPLAY_STATS, 7);
    EXPECT_FALSE(g_NetPlayerMgr.IsHosedLevel());
    // Round 8 is dealt with the same phrase; Bob's last update of round 7 comes after it.
    deal(8);
    update(7, 900);
    EXPECT_TRUE(bob->HasPendingUpdate());
    // The board takes round 8: the update of round 7 goes, and the board is not shown by it.
    g_NetPlayerMgr.SetWantNewPhraseInit(true);
    g_NetPlayerMgr.Update();
    ASSERT_EQ(g_NetPlayerMgr.GetRound(), 8);
    g_NetPlayerMgr.ResetLevelStats();
    Play_MirrorSubState(2);
    bob->Update();
    EXPECT_FALSE(bob->HasPendingUpdate());
    EXPECT_EQ(bob->GetPoints(), 0);
    // Later ones of round 7 are not even kept; round 8's own count.
    update(7, 901);
    EXPECT_FALSE(bob->HasPendingUpdate());
    update(8, 5);
    bob->Update();
    EXPECT_EQ(bob->GetPoints(), 5);
    // Round 8's end is round 8's, not the earlier round's under the same phrase.
    ends(QORMULTICLIENT_SERVER_NEED_STATS, 7);
    EXPECT_TRUE(g_NetPlayerMgr.IsHosedLevel());
    Play_MirrorSubState(0);

    // An update of the round dealt next, come before the board has it, waits for that board.
    deal(9);
    update(9, 12);
    Play_MirrorSubState(2);
    bob->Update();
    EXPECT_TRUE(bob->HasPendingUpdate());
    g_NetPlayerMgr.SetWantNewPhraseInit(true);
    g_NetPlayerMgr.Update();
    bob->Update();
    EXPECT_EQ(bob->GetPoints(), 12);
    Play_MirrorSubState(0);
}

TEST_F(PartyRound, MutedPlayersFastChatIsIgnored)
{
    Handle(QORMULTICLIENT_SERVER_PLAYER_JOINED, 5, 7, PlayerRecord("Bob", 4));
    SetMuted(true);
    EXPECT_FALSE(Handle(QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, 0, 7, GameMessage(1006, { 0x79, 0x83, 1, 0 })));
    SetMuted(false);
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, 0, 7, GameMessage(1006, { 0x79, 0x83, 1, 0 })));
    // Three bytes is not a fast-chat id.
    EXPECT_FALSE(Handle(QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, 0, 7, GameMessage(1006, { 1, 0, 0 })));
}

TEST_F(PartyRound, StandingsRankAndTiesGoToTheLowerSlot)
{
    Handle(QORMULTICLIENT_SERVER_PLAYER_JOINED, 5, 7, PlayerRecord("Bob", 4));
    Handle(QORMULTICLIENT_SERVER_PLAYER_JOINED, 5, 9, PlayerRecord("Cy", 5));
    CNetPlayer* ann = g_NetPlayerMgr.GetPlayerFromGoIndex(0);
    CNetPlayer* bob = g_NetPlayerMgr.GetPlayerFromGoIndex(1);
    CNetPlayer* cy = g_NetPlayerMgr.GetPlayerFromGoIndex(2);
    ann->UpdateStatsWithNewWord("quiz", 120, 1);
    bob->UpdateStatsWithNewWord("JAZZ", 120, 0);
    cy->UpdateStatsWithNewWord("ZAP", 90, 5);
    cy->UpdateStatsWithNewWord("AX", 40, 0);
    char name[32], value[16];
    int slot = -1;
    ASSERT_TRUE(g_NetPlayerMgr.GetRankedMostPointsStrings(0, name, value, &slot));
    EXPECT_STREQ(name, "Cy");
    EXPECT_STREQ(value, "130");
    // Ann and Bob tie for the best word: the lower slot ranks first, in capitals as in play.
    ASSERT_TRUE(g_NetPlayerMgr.GetRankedBestWordStrings(0, name, value, &slot));
    EXPECT_EQ(slot, 0);
    EXPECT_STREQ(value, "QUIZ");
    ASSERT_TRUE(g_NetPlayerMgr.GetRankedMostWordsStrings(0, name, value, &slot));
    EXPECT_EQ(slot, 2);
    EXPECT_FALSE(g_NetPlayerMgr.GetRankedMostPointsStrings(3, name, value, &slot));
    EXPECT_FALSE(g_NetPlayerMgr.GetRankedMostPointsStrings(-1, name, value, &slot));
    EXPECT_FALSE(g_NetPlayerMgr.GetRankedMostPointsStrings(0, nullptr, value, &slot));

    g_NetPlayerMgr.AwardEndLevelMedals(false);
    EXPECT_EQ(ann->GetGameStats().GetBestWords(), 1);
    EXPECT_EQ(cy->GetGameStats().GetMostPoints(), 1);
    EXPECT_EQ(cy->GetGameStats().GetPhraseLetters(), 1);
    EXPECT_EQ(cy->GetGameStats().GetMostWords(), 1);
    EXPECT_EQ(ann->GetGameStats().GetRoundsPlayed(), 1);
    EXPECT_EQ(bob->GetGameStats().GetBestWords(), 0);
}

// The standings of a server that names the medals' seats decide: a tie the ranking here would give
// to the lower slot goes to the seat the server named, which heads its column, and a medal the
// server gave no one is no one's; every game at the table counts the medals as the server's record.
TEST_F(PartyRound, TheMedalsGoToTheSeatsTheServerNamed)
{
    Handle(QORMULTICLIENT_SERVER_PLAYER_JOINED, 5, 7, PlayerRecord("Bob", 4));
    Handle(QORMULTICLIENT_SERVER_PLAYER_JOINED, 5, 9, PlayerRecord("Cy", 5));
    CNetPlayer* bob = g_NetPlayerMgr.GetPlayerFromGoIndex(1);
    CNetPlayer* cy = g_NetPlayerMgr.GetPlayerFromGoIndex(2);
    bob->UpdateStatsWithNewWord("JAZZ", 120, 2);
    cy->UpdateStatsWithNewWord("QUIZ", 120, 1);
    Bytes standings(24, 0);
    QorMultiClientPutInt(standings.data(), 41);
    QorMultiClientPutInt(standings.data() + 8, 9); // best word: Cy, though Bob sits in the lower slot
    QorMultiClientPutInt(standings.data() + 12, 7); // most points: Bob
    QorMultiClientPutInt(standings.data() + 16, 0); // phrase letters: no one
    QorMultiClientPutInt(standings.data() + 20, 9); // most words: Cy
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_DISPLAY_STATS, 0, 0, standings));
    char name[32], value[16];
    int slot = -1;
    ASSERT_TRUE(g_NetPlayerMgr.GetRankedBestWordStrings(0, name, value, &slot));
    EXPECT_STREQ(name, "Cy");
    ASSERT_TRUE(g_NetPlayerMgr.GetRankedBestWordStrings(1, name, value, &slot));
    EXPECT_STREQ(name, "Bob");
    g_NetPlayerMgr.AwardEndLevelMedals(false);
    EXPECT_EQ(cy->GetGameStats().GetBestWords(), 1);
    EXPECT_EQ(bob->GetGameStats().GetBestWords(), 0);
    EXPECT_EQ(bob->GetGameStats().GetMostPoints(), 1);
    EXPECT_EQ(bob->GetGameStats().GetPhraseLetters() + cy->GetGameStats().GetPhraseLetters(), 0);
    EXPECT_EQ(cy->GetGameStats().GetMostWords(), 1);
    EXPECT_EQ(g_NetPlayerMgr.GetLocalPlayer()->GetGameStats().GetRoundsPlayed(), 1);
    // The next round's end is its own: until its standings name seats, the ranking here decides.
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_NEED_STATS, 0, 0, { 41, 0, 0, 0 }));
    ASSERT_TRUE(g_NetPlayerMgr.GetRankedBestWordStrings(0, name, value, &slot));
    EXPECT_STREQ(name, "Bob");
}

// Standings that came while a dialog covered the board, with the next round's end behind them, are
// never shown: their medals and round are counted as the next round's end comes, and only once.
TEST_F(PartyRound, StandingsNeverShownAreCountedAsTheNextRoundEnds)
{
    Handle(QORMULTICLIENT_SERVER_PLAYER_JOINED, 5, 7, PlayerRecord("Bob", 4));
    CNetPlayer* bob = g_NetPlayerMgr.GetPlayerFromGoIndex(1);
    ASSERT_NE(bob, nullptr);
    Bytes standings(24, 0);
    QorMultiClientPutInt(standings.data(), 41);
    for (int c = 0; c < 4; c++)
        QorMultiClientPutInt(standings.data() + 8 + 4 * c, 7); // every medal: Bob
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_DISPLAY_STATS, 0, 0, standings));
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_NEED_STATS, 0, 0, { 42, 0, 0, 0 }));
    CNetPlayerStats& s = bob->GetGameStats();
    EXPECT_EQ(s.GetRoundsPlayed(), 1);
    EXPECT_EQ(s.GetBestWords() + s.GetMostPoints() + s.GetPhraseLetters() + s.GetMostWords(), 4);
    EXPECT_EQ(g_NetPlayerMgr.GetLocalPlayer()->GetGameStats().GetRoundsPlayed(), 1);
    // That round's own standings, again unseen: counted as the next round's follow them.
    QorMultiClientPutInt(standings.data(), 42);
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_DISPLAY_STATS, 0, 0, standings));
    QorMultiClientPutInt(standings.data(), 43);
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_DISPLAY_STATS, 0, 0, standings));
    EXPECT_EQ(s.GetRoundsPlayed(), 2);
    EXPECT_EQ(s.GetBestWords(), 2);
    // The last standings' sign comes to rest: they count once more, and then no more.
    g_NetPlayerMgr.AwardOwedMedals();
    g_NetPlayerMgr.AwardOwedMedals();
    EXPECT_EQ(s.GetRoundsPlayed(), 3);
    EXPECT_EQ(s.GetMostWords(), 3);
}

// One round's standings that come twice count once, whether the first were counted yet or not; a
// server that numbers no rounds may deal a phrase again, and that later round's standings count.
TEST_F(PartyRound, StandingsThatComeAgainAddNothing)
{
    Handle(QORMULTICLIENT_SERVER_PLAYER_JOINED, 5, 7, PlayerRecord("Bob", 4));
    CNetPlayer* bob = g_NetPlayerMgr.GetPlayerFromGoIndex(1);
    ASSERT_NE(bob, nullptr);
    CNetPlayerStats& s = bob->GetGameStats();
    auto standings = [](int phrase, int round) {
        Bytes b(24, 0);
        QorMultiClientPutInt(b.data(), phrase);
        QorMultiClientPutInt(b.data() + 4, round);
        for (int c = 0; c < 4; c++)
            QorMultiClientPutInt(b.data() + 8 + 4 * c, 7); // every medal: Bob
        return b;
    };
    auto roundEnds = [](int phrase, int round) {
        Bytes b(8, 0);
        QorMultiClientPutInt(b.data(), phrase);
        QorMultiClientPutInt(b.data() + 4, round);
        return b;
    };
    // Numbered rounds: round 7's standings twice while owed, and once more after the next round's
    // end counted them.
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_DISPLAY_STATS, 0, 0, standings(41, 7)));
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_DISPLAY_STATS, 0, 0, standings(41, 7)));
    EXPECT_EQ(s.GetRoundsPlayed(), 0);
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_NEED_STATS, 0, 0, roundEnds(41, 8)));
    EXPECT_EQ(s.GetRoundsPlayed(), 1);
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_DISPLAY_STATS, 0, 0, standings(41, 7)));
    g_NetPlayerMgr.AwardOwedMedals();
    EXPECT_EQ(s.GetRoundsPlayed(), 1);
    EXPECT_EQ(s.GetBestWords() + s.GetMostPoints() + s.GetPhraseLetters() + s.GetMostWords(), 4);
    // The same phrase in round 8 is another round.
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_DISPLAY_STATS, 0, 0, standings(41, 8)));
    g_NetPlayerMgr.AwardOwedMedals();
    EXPECT_EQ(s.GetRoundsPlayed(), 2);
    // Unnumbered: a repeat before the next round's end adds nothing; the phrase dealt again, its
    // round ended, counts.
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_DISPLAY_STATS, 0, 0, standings(41, 0)));
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_DISPLAY_STATS, 0, 0, standings(41, 0)));
    g_NetPlayerMgr.AwardOwedMedals();
    EXPECT_EQ(s.GetRoundsPlayed(), 3);
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_NEED_STATS, 0, 0, roundEnds(41, 0)));
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_DISPLAY_STATS, 0, 0, standings(41, 0)));
    g_NetPlayerMgr.AwardOwedMedals();
    EXPECT_EQ(s.GetRoundsPlayed(), 4);
    EXPECT_EQ(s.GetBestWords(), 4);
    EXPECT_EQ(g_NetPlayerMgr.GetLocalPlayer()->GetGameStats().GetRoundsPlayed(), 4);
}

TEST_F(PartyRound, AloneARoundCountsButWinsNoMedal)
{
    g_NetPlayerMgr.GetLocalPlayer()->UpdateStatsWithNewWord("ZAP", 90, 1);
    g_NetPlayerMgr.AwardEndLevelMedals(false);
    CNetPlayerStats& s = g_NetPlayerMgr.GetLocalPlayer()->GetGameStats();
    EXPECT_EQ(s.GetRoundsPlayed(), 1);
    EXPECT_EQ(s.GetBestWords() + s.GetMostPoints() + s.GetPhraseLetters() + s.GetMostWords(), 0);
}

TEST(PartyStats, APeersCountsAtTheEndsOfTheirRangeStayThere)
{
    // Another client may send any counts; a medal or a sum on top of them does not wrap round.
    CNetPlayerStats s, other;
    s.SetRoundsPlayed(INT32_MAX);
    s.SetBestWords(INT32_MAX);
    s.AddRoundsPlayed(1);
    s.AddBestWords(1);
    EXPECT_EQ(s.GetRoundsPlayed(), INT32_MAX);
    EXPECT_EQ(s.GetBestWords(), INT32_MAX);
    s.SetScore(INT64_MAX - 5);
    other.SetScore(10);
    other.SetMinutesPlayed(INT32_MIN);
    s.SetMinutesPlayed(-1);
    s.Add(other);
    EXPECT_EQ(s.GetScore(), INT64_MAX);
    EXPECT_EQ(s.GetMinutesPlayed(), INT32_MIN);
    EXPECT_EQ(s.GetRoundsPlayed(), INT32_MAX);
    other.SetScore(INT64_MIN);
    s.SetScore(-1);
    s.Add(other);
    EXPECT_EQ(s.GetScore(), INT64_MIN);
}

TEST_F(PartyRound, AStallOfMoreThanEightSecondsResynchronises)
{
    host::FakeClock clock(100000);
    g_NetPlayerMgr.Update(); // the clock jumped: this first frame may count as a stall
    Handle(QORMULTICLIENT_SERVER_NEXT_ROUND, 0, 0, Bytes { 41, 0, 0, 0, 'A', 0, 'B', 0, 0 });
    ASSERT_EQ(g_NetPlayerMgr.GetState(), NETPLAYERMGR_STATE_PLAYING);
    g_NetPlayerMgr.Update();
    clock.Advance(8000);
    g_NetPlayerMgr.Update();
    EXPECT_EQ(g_NetPlayerMgr.GetState(), NETPLAYERMGR_STATE_PLAYING);
    clock.Advance(8001);
    g_NetPlayerMgr.Update();
    EXPECT_EQ(g_NetPlayerMgr.GetState(), NETPLAYERMGR_STATE_WAITING_FOR_GAME_STATE);
    // The play screen's "lost" test command does the same at once.
    Handle(QORMULTICLIENT_SERVER_NEXT_ROUND, 0, 0, Bytes { 41, 0, 0, 0, 'A', 0, 'B', 0, 0 });
    g_NetPlayerMgr.SimulateLost();
    g_NetPlayerMgr.Update();
    EXPECT_EQ(g_NetPlayerMgr.GetState(), NETPLAYERMGR_STATE_WAITING_FOR_GAME_STATE);
}

TEST(PartyChatWindow, LinesScrollAndAreCut)
{
    CChatWindow chat;
    for (int i = 1; i <= 11; ++i)
        chat.AddRawText(("line " + std::to_string(i)).c_str(), 0xFF);
    EXPECT_EQ(chat.GetNumLines(), 10);
    EXPECT_STREQ(chat.GetLine(0).GetText(), "line 2");
    EXPECT_STREQ(chat.GetLine(9).GetText(), "line 11");
    chat.ClearChatWindow();
    chat.AddRawText(std::string(200, 'w').c_str(), 1);
    EXPECT_EQ(strlen(chat.GetLine(0).GetText()), 127u);
    chat.AddChatText("hello", 4, true);
    chat.AddChatText("", 1, true);
    chat.AddChatText(nullptr, 1, true);
    EXPECT_EQ(chat.GetNumLines(), 1);
    chat.AddChatText("hello", 3, true); // nobody in slot 3: the text alone
    EXPECT_STREQ(chat.GetLine(1).GetText(), "hello");
    EXPECT_EQ(chat.GetLine(1).GetFontColor(), 0x16B941u);
    chat.AddSystemChatText("system");
    EXPECT_EQ(chat.GetLine(2).GetFontColor(), 0xF200F2u);
    char out[64];
    EXPECT_TRUE(chat.ProfanityFilterText("a fine day", out, sizeof(out)));
    EXPECT_STREQ(out, "a fine day");
    EXPECT_FALSE(chat.ProfanityFilterText(nullptr, out, sizeof(out)));
    EXPECT_TRUE(chat.OnChar('x', 0));
    EXPECT_FALSE(chat.ExistChatEditText());
}

TEST(PartyJoystick, NoControllerAnswersNothing)
{
    EXPECT_EQ(Joy_Init(nullptr, nullptr), 0);
    for (int i = 0; i < 3; ++i)
        Joy_Update();
    EXPECT_FALSE(Joy_IsUpDown() || Joy_IsDownDown() || Joy_IsLeftDown() || Joy_IsRightDown());
    for (int n = -1; n <= 11; ++n)
        EXPECT_FALSE(Joy_IsButtonDown(n)) << n;
    EXPECT_EQ(Joy_GetFlags(), 0u);
    EXPECT_EQ(Joy_GetDownFlags(), 0u);
    int before = Joy_GetLibrarySearches();
    EXPECT_FALSE(Joy_ExistDirectInput());
    EXPECT_FALSE(Joy_ExistDirectInput());
    EXPECT_LE(Joy_GetLibrarySearches() - before, 1);
    EXPECT_FALSE(g_b360);
}

#include "game/online/ModePartyMgr.h"

TEST_F(PartyRound, TheModeMapsItsCommandsAndReportsAMissingPlayer)
{
    g_NetPlayerMgr.Term();
    g_JoinLocalPlayer.Clear();
    s_Posted.clear();
    // Without a local player the mode still starts, and the play screen shows the session's error.
    EXPECT_TRUE(g_ModePartyMgr.Init(PLAYMODE_PARTY));
    ASSERT_FALSE(s_Posted.empty());
    EXPECT_EQ(s_Posted.back().first, 45154);
    s_Posted.clear();
    EXPECT_TRUE(g_ModePartyMgr.OnGameCommand(50001, 0, 0));
    EXPECT_TRUE(g_ModePartyMgr.OnGameCommand(50003, 0, 0));
    ASSERT_EQ(s_Posted.size(), 2u);
    EXPECT_EQ(s_Posted[0].first, 45025);
    EXPECT_EQ(s_Posted[1].first, 45029);
    g_ModePartyMgr.Term();

    // With one: the round manager seats it, and once the round's standings have come, 50009 (their
    // sign at rest) counts the round, once.
    g_JoinLocalPlayer.Init("Ann", 3, 0, 0, -1, nullptr);
    EXPECT_TRUE(g_ModePartyMgr.Init(PLAYMODE_PARTY));
    ASSERT_NE(g_NetPlayerMgr.GetLocalPlayer(), nullptr);
    EXPECT_TRUE(Handle(QORMULTICLIENT_SERVER_DISPLAY_STATS, 0, 0, { 40, 0, 0, 0 }));
    EXPECT_TRUE(g_ModePartyMgr.OnGameCommand(50009, 0, 0));
    EXPECT_TRUE(g_ModePartyMgr.OnGameCommand(50009, 0, 0));
    EXPECT_EQ(g_NetPlayerMgr.GetLocalPlayer()->GetGameStats().GetRoundsPlayed(), 1);
    g_ModePartyMgr.Term();
    g_JoinLocalPlayer.Clear();
}
