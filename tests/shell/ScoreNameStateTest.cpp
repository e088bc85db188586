// The score-name dialog after a game: UTF-8 text typed into the name within its byte and unit
// limits, the row stored under the name, and the online step against a loopback leaderboard: a
// server that lies ends in the error box with the row kept, one that answers merges the game into the
// fetched table at the rank it reported and closes the dialog.
#include "FrontEndTestEnv.h"

#include <chrono>
#include <string>
#include <thread>

#include "game/kit/GameMgrOptions.h"
#include "game/puzzle/PlayRound.h"
#include "core/web/QorEncrypt.h"
#include "game/kit/Sounds.h"
#include "game/kit/User.h"
#include "game/online/HighScoreMgr.h"
#include "game/online/HighScorePartyMgr.h"
#include "game/online/NetPlayerMgr.h"
#include "game/online/PartyComm.h"
#include "game/online/QorMultiClient.h"
#include "game/online/QorServerPost.h"
#include "game/kit/ScoreContext.h"
#include "game/kit/ShellGlobals.h"
#include "game/shell/ScoreNameState.h"
#include "game/shell/UtilsScores.h"
#include "peers/HttpTestPeer.h"
#include "platform/host/HttpStream.h"

using frontendtest::Log;

namespace {

std::vector<std::string> s_cues;

class ScoreName : public frontendtest::FrontEndTest {
protected:
    void SetUp() override
    {
        frontendtest::FrontEndTest::SetUp();
        s_cues.clear();
        g_tapSoundCue = [](const char* cue) { s_cues.push_back(cue); };
        const char* boards[6] = { "classic", "strategy", "classic", "strategy", "classic", "strategy" };
        for (int i = 0; i < 6; i++)
            ASSERT_TRUE(g_aryHighScoreMgrsRegularAll[i].Init(boards[i], false, 25));
        for (int i = 0; i < 3; i++)
            ASSERT_TRUE(g_aryHighScoreMgrsParty[i].Init("party", i == 2, 25));
        ASSERT_TRUE(QorEncryptLoadKeyFile((std::string(LEX_SOURCE_DIR) + "/data/online/scrambler.key").c_str()));
        ASSERT_TRUE(g_QorServerPost.Init());
        ASSERT_TRUE(m_peer.Start([this](const lextest::HttpPeerRequest& r) { return m_handler(r); }));
        host::CHttpStream::SetConnectOverride(m_peer.Address().c_str());
        g_User.Clear();
        g_User.Init("Ann");
        Play_SetMode(PLAYMODE_CLASSIC);
        Play_SetScore(4321);
        Play_SetLevel(3);
        snprintf(g_sGameGuid, sizeof g_sGameGuid, "{GAME-9}");
        g_bCheater = false;
        g_bDisableRecordsServerCommunications = false;
        g_bForceDisableInternetHighScores = false;
        ASSERT_TRUE(g_StateMgr.SetState(STATE_PLAY, 0, nullptr, 0));
    }
    void TearDown() override
    {
        g_StateMgr.Term();
        g_QorServerPost.Term();
        host::CHttpStream::SetConnectOverride("");
        m_peer.Stop();
        for (CHighScoreMgr& t : g_aryHighScoreMgrsRegularAll)
            t.Term();
        for (CHighScorePartyMgr& t : g_aryHighScoreMgrsParty)
            t.Term();
        g_tapSoundCue = nullptr;
        g_bDisableRecordsServerCommunications = false;
        frontendtest::FrontEndTest::TearDown();
    }
    CScoreNameState* Box() { return CurAs<CScoreNameState>(); }
    void Text(const std::string& utf8)
    {
        Send(host::MakeText(utf8.c_str()));
        Deliver();
    }
    void Backspace(int n)
    {
        for (int i = 0; i < n; i++)
            Send(host::MakeKey(host::kEventKeyDown, 0x33, 8, 0));
        Deliver();
    }
    std::string Name()
    {
        std::string s = Box()->GetName();
        if (!s.empty() && s.back() == '_')
            s.pop_back();
        return s;
    }
    int Ticks()
    {
        int n = 0;
        for (const std::string& c : s_cues)
            n += c == "Tick";
        return n;
    }
    // Runs the dialog's frames until it stops working (at most 20 s).
    void RunOnline()
    {
        for (int i = 0; i < 2000 && Box() && (Box()->IsWorking() || Box()->IsGettingData()); i++) {
            Box()->OnUpdate();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Deliver();
    }

    std::function<lextest::HttpPeerReply(const lextest::HttpPeerRequest&)> m_handler
        = [](const lextest::HttpPeerRequest&) { return lextest::HttpPeerReply {}; };
    lextest::HttpTestPeer m_peer;
};

TEST_F(ScoreName, TheNameTakesUtf8WithinItsLimits)
{
    g_bDisableRecordsServerCommunications = true;
    g_User.SetScoreName("Ann");
    CScoreNameState::Do(false);
    ASSERT_NE(nullptr, Box());
    EXPECT_EQ("Ann", Name());
    // The remembered name opens selected: what is typed replaces it rather than joining it.
    EXPECT_TRUE(Box()->IsNameSelected());
    Text("Bo");
    EXPECT_EQ("Bo", Name());
    EXPECT_FALSE(Box()->IsNameSelected());
    // Ctrl+A selects the name again, and Backspace then takes all of it.
    Send(host::MakeKey(host::kEventKeyDown, 0x00, 1, host::kModControl));
    Deliver();
    EXPECT_TRUE(Box()->IsNameSelected());
    EXPECT_EQ("Bo", Name());
    Backspace(1);
    EXPECT_EQ("", Name());
    // Delete takes a selected name as Backspace does; End (and Home) keep it, ending the selection.
    Text("Bo");
    Send(host::MakeKey(host::kEventKeyDown, 0x00, 1, host::kModControl));
    Send(host::MakeKey(host::kEventKeyDown, 0x75, 127, 0));
    Deliver();
    EXPECT_EQ("", Name());
    Text("Bo");
    Send(host::MakeKey(host::kEventKeyDown, 0x00, 1, host::kModControl));
    Send(host::MakeKey(host::kEventKeyDown, 0x77, 4, 0));
    Send(host::MakeKey(host::kEventKeyDown, 0x75, 127, 0));
    Deliver();
    EXPECT_FALSE(Box()->IsNameSelected());
    EXPECT_EQ("Bo", Name());
    Backspace(2);
    Text("Ann");
    // The Latin-1 letters go in; what the tables' fonts and the score service cannot hold is refused.
    Text("é😀€");
    EXPECT_EQ("Anné", Name());
    // A refused character says so in the field, as the other fields do, and the name is kept under it.
    EXPECT_STREQ("That character can't be used here", Box()->GetNotice());
    Backspace(1);
    EXPECT_EQ("Ann", Name());
    EXPECT_STREQ("", Box()->GetNotice());

    // The tables keep 31 bytes of a name: the field takes no further letter, says it is full and
    // keeps what was typed (nothing is cut later where the player cannot see it).
    Backspace(3);
    Text(std::string(31, 'x'));
    EXPECT_EQ(31u, Name().size());
    int ticks = Ticks();
    Text("y");
    EXPECT_EQ(31u, Name().size());
    EXPECT_EQ(ticks, Ticks());
    EXPECT_STREQ("No more fits here", Box()->GetNotice());
    // The notice goes by itself after a while.
    g_dwGameTime += 3000;
    Box()->OnUpdate();
    EXPECT_STREQ("", Box()->GetNotice());
    // Of characters two bytes long in UTF-8, 15 fit.
    Backspace(31);
    EXPECT_EQ("", Name());
    for (int i = 0; i < 20; i++)
        Text("ñ");
    EXPECT_EQ(15u * 2, Name().size());
    EXPECT_STREQ("No more fits here", Box()->GetNotice());
    Backspace(15);
    Text("Bob");

    // OK stores the row under the name; with online scores off the dialog closes at once.
    Key(0x24, 13);
    EXPECT_EQ((UINT)STATE_PLAY, Cur());
    EXPECT_EQ("Cmd 42066 42032", Log().back());
    ASSERT_EQ(1, g_aryHighScoresLocal[0].GetNumEntries());
    EXPECT_STREQ("Bob", g_aryHighScoresLocal[0].GetEntryAtIndex(0)->GetName());
    EXPECT_EQ(4321, g_aryHighScoresLocal[0].GetEntryAtIndex(0)->GetScore());
    EXPECT_STREQ("Bob", g_User.GetScoreName());
}

TEST_F(ScoreName, AServerThatLiesEndsInTheErrorBoxWithTheRowKept)
{
    m_handler = [](const lextest::HttpPeerRequest&) {
        lextest::HttpPeerReply r;
        r.body = "retval=nonsense";
        return r;
    };
    g_User.SetScoreName("Cy");
    CScoreNameState::Do(false);
    Key(0x24, 13);
    ASSERT_NE(nullptr, Box());
    EXPECT_TRUE(Box()->IsWorking());
    RunOnline();
    ASSERT_NE(nullptr, Box());
    EXPECT_TRUE(Box()->IsShowingError());
    ASSERT_EQ(1, g_aryHighScoresLocal[0].GetNumEntries());
    EXPECT_STREQ("Cy", g_aryHighScoresLocal[0].GetEntryAtIndex(0)->GetName());
    // Its check box switches online scores off for later games; OK closes the dialog.
    Command(CMD_RECORDS_ONLINE_ON);
    EXPECT_TRUE(g_bDisableRecordsServerCommunications);
    Key(0x24, 13);
    EXPECT_EQ((UINT)STATE_PLAY, Cur());
    EXPECT_EQ("Cmd 42066 42032", Log().back());
}

TEST_F(ScoreName, EscapeWhileWorkingCancelsIntoTheErrorBox)
{
    m_handler = [](const lextest::HttpPeerRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        lextest::HttpPeerReply r;
        r.body = "retval=ok";
        return r;
    };
    g_User.SetScoreName("Di");
    CScoreNameState::Do(false);
    Key(0x35, 27); // Escape in name entry stores the name: it is OK
    ASSERT_NE(nullptr, Box());
    EXPECT_TRUE(Box()->IsWorking());
    Key(0x35, 27);
    ASSERT_NE(nullptr, Box());
    EXPECT_TRUE(Box()->IsShowingError());
    EXPECT_FALSE(Box()->IsGettingData());
}

TEST_F(ScoreName, AnAnsweringServerPutsTheGameAtItsReportedRank)
{
    m_handler = [](const lextest::HttpPeerRequest& req) {
        lextest::HttpPeerReply r;
        std::vector<char> out(req.body.size() + 1);
        qorDecryptFromHTTPString(req.body.c_str(), out.data(), (int)out.size(), 0);
        std::string body = out.data();
        if (body.find("action=addscores") != std::string::npos)
            r.body = "retval=ok&rank[1]=3";
        else
            r.body = "retval=ok&name[1]=Zed&score[1]=9000&round[1]=5&name[2]=Amy&score[2]=8000&round[2]=4"
                     "&name[3]=Bob&score[3]=10&round[3]=1";
        return r;
    };
    g_User.SetScoreName("Eve");
    CScoreNameState::Do(false);
    Key(0x24, 13);
    RunOnline();
    // The step ended well: the dialog is gone without a result command; the screen below hears the pop.
    EXPECT_EQ((UINT)STATE_PLAY, Cur());
    EXPECT_EQ("Pop 8", Log().back());
    EXPECT_EQ(3, g_nLastGameDailyRank);
    CHighScoreMgr& daily = g_aryHighScoresDaily[0];
    ASSERT_EQ(4, daily.GetNumEntries());
    EXPECT_STREQ("Eve", daily.GetEntryAtIndex(2)->GetName());
    EXPECT_STREQ("Bob", daily.GetEntryAtIndex(3)->GetName());
}

// After Leave the party the score-name step stores the party row from the local
// seat as the round manager holds it: the name the player sat down with (not the profile's), the
// rounds and medals of the session, and the lifetime record before it.
TEST_F(ScoreName, APartyRowCarriesTheSeatsNameAndFigures)
{
    g_bDisableRecordsServerCommunications = true;
    Play_SetMode(PLAYMODE_PARTY);
    CNetPlayerStats life;
    life.SetRoundsPlayed(10);
    life.SetScore(7000);
    CNetPlayer local;
    local.Init("Partygoer", 3, 0, 1, -1, &life);
    ASSERT_TRUE(g_NetPlayerMgr.Init(&local));
    // A round of 1,250 points whose standings came, and a round more.
    g_NetPlayerMgr.GetLocalPlayer()->UpdateStatsWithNewWord("zap", 1250, 1);
    CQorMultiClientMessage* standings = new CQorMultiClientMessage;
    standings->m_nType = QORMULTICLIENT_SERVER_DISPLAY_STATS;
    standings->m_pData = new unsigned char[2048]();
    QorMultiClientPutInt(standings->m_pData, 41);
    QorMultiClientPutInt(standings->m_pData + 4, 1);
    standings->m_nDataLength = 24;
    g_NetPlayerMgr.HandleServerMessage(standings);
    delete standings;
    g_NetPlayerMgr.AwardOwedMedals();
    CNetPlayerStats& game = g_NetPlayerMgr.GetLocalPlayer()->GetGameStats();
    game.AddRoundsPlayed(1);
    game.AddMostPoints(1);
    // The score-name step the game manager's command pushes over the play screen (the stand-in play
    // screen here takes every command itself).
    CScoreNameState::Do(false);
    Deliver();
    CHighScorePartyMgr& table = g_aryHighScoreMgrsParty[0];
    ASSERT_EQ(1, table.GetNumEntries());
    CHighScorePartyEntry* row = table.GetEntryAtIndex(0);
    EXPECT_STREQ("Partygoer", row->GetName());
    EXPECT_EQ(1250, row->GetScore());
    EXPECT_EQ(2, row->GetRoundsPlayed());
    EXPECT_EQ(1, row->GetMostPoints());
    EXPECT_EQ(12, row->GetRoundsPlayedAllTime());
    EXPECT_EQ(8250, row->GetScoreAllTime());
    EXPECT_EQ(row, g_pLastGameEntry);
    g_NetPlayerMgr.Term();
    Play_SetMode(PLAYMODE_CLASSIC);
}

// The Party boards rank the server's record of each player, whatever the game posted: the row the
// server answers at the game's rank is the player's own, lit, and the game's own count of the
// session (which knows nothing of an earlier session today) is not shown beside it as a second row.
TEST_F(ScoreName, APartyBoardShowsThePlayersRowWithTheServersFiguresOnce)
{
    m_handler = [](const lextest::HttpPeerRequest& req) {
        lextest::HttpPeerReply r;
        std::vector<char> out(req.body.size() + 1);
        qorDecryptFromHTTPString(req.body.c_str(), out.data(), (int)out.size(), 0);
        std::string body = out.data();
        if (body.find("action=addscores") != std::string::npos)
            r.body = "retval=ok&rank[1]=1";
        else
            r.body = "retval=ok&name[1]=Partygoer&score[1]=3375&roundsplayed[1]=3&bestwordmedals[1]=2"
                     "&mostpoints[1]=2&phraseletters[1]=2&mostwords[1]=2&name[2]=Bob&score[2]=900&roundsplayed[2]=3";
        return r;
    };
    Play_SetMode(PLAYMODE_PARTY);
    snprintf(g_sPartySessionID, sizeof g_sPartySessionID, "1-SESSION");
    CNetPlayerStats life;
    CNetPlayer local;
    local.Init("Partygoer", 3, 0, 1, -1, &life);
    ASSERT_TRUE(g_NetPlayerMgr.Init(&local));
    // This session: one round of 3,200 points, counted.
    g_NetPlayerMgr.GetLocalPlayer()->UpdateStatsWithNewWord("nasty", 3200, 1);
    CQorMultiClientMessage* standings = new CQorMultiClientMessage;
    standings->m_nType = QORMULTICLIENT_SERVER_DISPLAY_STATS;
    standings->m_pData = new unsigned char[2048]();
    QorMultiClientPutInt(standings->m_pData, 41);
    QorMultiClientPutInt(standings->m_pData + 4, 1);
    standings->m_nDataLength = 24;
    g_NetPlayerMgr.HandleServerMessage(standings);
    delete standings;
    g_NetPlayerMgr.AwardOwedMedals();
    CScoreNameState::Do(false);
    Deliver();
    RunOnline();
    EXPECT_EQ((UINT)STATE_PLAY, Cur());
    EXPECT_EQ(1, g_nLastGameDailyRank);
    for (CHighScorePartyMgr* board : { &g_aryHighScoreMgrsParty[1], &g_aryHighScoreMgrsParty[2] }) {
        ASSERT_EQ(2, board->GetNumEntries());
        EXPECT_STREQ("Partygoer", board->GetEntryAtIndex(0)->GetName());
        EXPECT_EQ(3375, board->GetEntryAtIndex(0)->GetScore());
        EXPECT_STREQ("Bob", board->GetEntryAtIndex(1)->GetName());
    }
    // The row the scores screen lights is the server's.
    EXPECT_EQ(3375, g_newPartyEntryDaily.GetScore());
    EXPECT_EQ(3, g_newPartyEntryDaily.GetRoundsPlayed());
    EXPECT_EQ(2, g_newPartyEntryDaily.GetMostPoints());
    EXPECT_EQ(3375, g_newPartyEntryAllTime.GetScore());
    g_NetPlayerMgr.Term();
    g_sPartySessionID[0] = 0;
    Play_SetMode(PLAYMODE_CLASSIC);
}

} // namespace
