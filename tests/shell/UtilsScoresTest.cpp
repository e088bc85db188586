// The finished game as a high-score row: the table of the mode, the row's values, making room in a
// full table, the mark on the game just played, and the three party rows.
#include <gtest/gtest.h>

#include <cstring>

#include "game/online/HighScoreMgr.h"
#include "game/online/HighScorePartyMgr.h"
#include "game/online/NetPlayerMgr.h"
#include "game/online/QorMultiClient.h"
#include "game/kit/ScoreContext.h"
#include "game/puzzle/GameStats.h"
#include "game/puzzle/LetterChain.h"
#include "game/puzzle/PlayRound.h"
#include "game/shell/UtilsScores.h"

namespace {

// The local seat plays a round worth the points and the round's standings come (the round `number`).
void PlayACountedRound(int points, int number)
{
    CNetPlayer* local = g_NetPlayerMgr.GetLocalPlayer();
    ASSERT_NE(nullptr, local);
    local->ResetLevelStats();
    local->UpdateStatsWithNewWord("zap", points, 1);
    CQorMultiClientMessage* m = new CQorMultiClientMessage;
    m->m_nType = QORMULTICLIENT_SERVER_DISPLAY_STATS;
    m->m_pData = new unsigned char[2048]();
    QorMultiClientPutInt(m->m_pData, 41);
    QorMultiClientPutInt(m->m_pData + 4, number);
    m->m_nDataLength = 24;
    g_NetPlayerMgr.HandleServerMessage(m);
    delete m;
    g_NetPlayerMgr.AwardOwedMedals();
}

class ScoreRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_aryHighScoresLocal[0].Init("classic", false, 25));
        ASSERT_TRUE(g_aryHighScoresLocal[1].Init("strategy", false, 25));
        ASSERT_TRUE(g_aryHighScoreMgrsParty[0].Init("party", false, 25));
        g_GameStats.Clear();
        CLetterChain::ResetGameWordStats();
        Play_SetMode(PLAYMODE_CLASSIC);
        Play_SetLevel(7);
        Play_SetScore(1234);
        snprintf(g_sGameGuid, sizeof g_sGameGuid, "{GAME-1}");
        g_nLastGameDailyRank = g_nLastGameAllTimeRank = g_nLastGameLocalRank = 3;
        g_pLastGameEntry = nullptr;
        g_bJustFinishedPartyGame = false;
    }
    void TearDown() override
    {
        g_aryHighScoresLocal[0].Term();
        g_aryHighScoresLocal[1].Term();
        g_aryHighScoreMgrsParty[0].Term();
        g_NetPlayerMgr.Term();
        g_pLastGameEntry = nullptr;
        Play_SetMode(PLAYMODE_CLASSIC);
    }
};

TEST_F(ScoreRows, AClassicRowCarriesTheGameAndMarksIt)
{
    EXPECT_EQ(0, Utils_AddScoreName("", false));
    EXPECT_EQ(0, Utils_AddScoreName(nullptr, false));
    for (const char* w : { "abcd", "abcd", "abcd", "abcde" })
        g_GameStats.AddWord(w, 10);
    // An earlier game with the same score: the mark must find this game's row, by its GUID.
    g_aryHighScoresLocal[0].AddEntry("Ann", 1234, "x", 7, 100, "{GAME-0}", "i", 0, 0, 0, 0, 0);
    EXPECT_EQ(1, Utils_AddScoreName("Bob", false));
    ASSERT_EQ(2, g_aryHighScoresLocal[0].GetNumEntries());
    CHighScoreEntry* row = static_cast<CHighScoreEntry*>(g_pLastGameEntry);
    ASSERT_NE(nullptr, row);
    EXPECT_STREQ("Bob", row->GetName());
    EXPECT_EQ(1234, row->GetScore());
    EXPECT_EQ(7, row->GetRound());
    EXPECT_EQ(425, row->GetAvgWordLen());
    EXPECT_STREQ("none", row->GetBestWord()); // no best word in this game
    EXPECT_EQ(0, g_nLastGameDailyRank + g_nLastGameAllTimeRank + g_nLastGameLocalRank);

    // Strategy (and anything not Classic) goes to the second table.
    Play_SetMode(PLAYMODE_STRATEGY);
    EXPECT_EQ(&g_aryHighScoresLocal[1], Utils_GetScoresForMode(PLAYMODE_STRATEGY, 1));
    EXPECT_EQ(1, Utils_GetScoresIndexForMode(5, 1));
    EXPECT_EQ(1, Utils_AddScoreName("Cy", false));
    EXPECT_EQ(1, g_aryHighScoresLocal[1].GetNumEntries());
}

TEST_F(ScoreRows, AFullTableMakesRoomAndARefusedRowLeavesNoMark)
{
    char name[8];
    for (int i = 0; i < 25; i++) {
        snprintf(name, sizeof name, "P%i", i);
        ASSERT_TRUE(g_aryHighScoresLocal[0].AddEntry(name, 5000 - i, "w", 1, 300, "g", "i", 0, 0, 0, 1, 1));
    }
    ASSERT_TRUE(g_aryHighScoresLocal[0].IsFull());
    Play_SetScore(1); // lower than every row: only the dropped hidden row makes room for it
    EXPECT_EQ(1, Utils_AddScoreName("Low", false));
    ASSERT_NE(nullptr, g_pLastGameEntry);
    EXPECT_STREQ("Low", static_cast<CHighScoreEntry*>(g_pLastGameEntry)->GetName());

    // A name the table refuses still counts as handed over, but marks nothing.
    snprintf(g_sGameGuid, sizeof g_sGameGuid, "{GAME-2}");
    EXPECT_EQ(1, Utils_AddScoreName("0zero", false));
    EXPECT_EQ(nullptr, g_pLastGameEntry);
}

TEST_F(ScoreRows, PartyRowsSplitTheSessionFromTheLifetime)
{
    Play_SetMode(PLAYMODE_PARTY);
    // The local seat's session figures and its lifetime record before the session.
    CNetPlayerStats life;
    life.SetScore(10000000000LL);
    life.SetRoundsPlayed(40);
    life.SetMostPoints(5);
    life.SetBestWords(8);
    CNetPlayer seat;
    seat.Init("Pat", 3, 0, 1, -1, &life);
    ASSERT_TRUE(g_NetPlayerMgr.Init(&seat));
    PlayACountedRound(500, 1);
    ASSERT_FALSE(HasFatalFailure());
    CNetPlayerStats& game = g_NetPlayerMgr.GetLocalPlayer()->GetGameStats();
    game.SetRoundsPlayed(3);
    game.SetMostPoints(1);
    game.SetPhraseLetters(2);
    game.SetBestWords(1);
    EXPECT_EQ(1, Utils_AddScoreName("Pat", false));
    EXPECT_TRUE(g_bJustFinishedPartyGame);
    ASSERT_NE(nullptr, g_pLastGameEntry);
    CHighScorePartyEntry* local = static_cast<CHighScorePartyEntry*>(g_pLastGameEntry);
    EXPECT_EQ(500, local->GetScore());
    EXPECT_EQ(10000000500LL, local->GetScoreAllTime());
    EXPECT_EQ(10000000500LL, g_newPartyEntryAllTime.GetScore());
    EXPECT_EQ(43, g_newPartyEntryAllTime.GetRoundsPlayedAllTime());
    EXPECT_EQ(500, g_newPartyEntryDaily.GetScore());
    EXPECT_EQ(500, g_newPartyEntryDaily.GetScoreAllTime());
    EXPECT_EQ(3, g_newPartyEntryDaily.GetRoundsPlayed());
    EXPECT_EQ(6, g_newPartyEntryAllTime.GetMostPoints());
    EXPECT_EQ(9, g_newPartyEntryAllTime.GetBestWordMedals());
    EXPECT_EQ(2, g_newPartyEntryDaily.GetPhraseLetters());
}

// A round still in play when the game ends (its words on the player's own screen, no standings
// yet) is none of the server's figures: the rows hold the rounds the server counted.
TEST_F(ScoreRows, PartyRowsHoldOnlyTheRoundsTheServerCounted)
{
    Play_SetMode(PLAYMODE_PARTY);
    CNetPlayerStats life;
    life.SetScore(1800);
    life.SetRoundsPlayed(4);
    CNetPlayer seat;
    seat.Init("Pat", 3, 0, 1, -1, &life);
    ASSERT_TRUE(g_NetPlayerMgr.Init(&seat));
    Play_SetScore(150);
    PlayACountedRound(150, 1);
    ASSERT_FALSE(HasFatalFailure());
    Play_SetScore(225);
    PlayACountedRound(75, 2);
    ASSERT_FALSE(HasFatalFailure());
    // The third round's word, on this screen only.
    Play_SetScore(450);
    g_NetPlayerMgr.GetLocalPlayer()->ResetLevelStats();
    g_NetPlayerMgr.GetLocalPlayer()->UpdateStatsWithNewWord("quartz", 225, 2);
    EXPECT_EQ(450, g_NetPlayerMgr.GetLocalPlayer()->GetGameStats().GetScore()); // the screen's own score
    EXPECT_EQ(1, Utils_AddScoreName("Pat", false));
    EXPECT_EQ(225, g_newPartyEntryDaily.GetScore());
    EXPECT_EQ(2, g_newPartyEntryDaily.GetRoundsPlayed());
    EXPECT_EQ(2025, g_newPartyEntryAllTime.GetScore());
    EXPECT_EQ(6, g_newPartyEntryAllTime.GetRoundsPlayedAllTime());
    ASSERT_NE(nullptr, g_pLastGameEntry);
    EXPECT_EQ(2025, static_cast<CHighScorePartyEntry*>(g_pLastGameEntry)->GetScoreAllTime());
    CNetPlayerStats counted = g_NetPlayerMgr.GetLocalCountedStats();
    EXPECT_EQ(225, counted.GetScore());
    EXPECT_EQ(2, counted.GetRoundsPlayed());
}

} // namespace
