// The high-score tables screen on the game's tables: the opening tab after a game, the first row
// with the last game's rank, the highlighted table row, the hundredths of the average, the tabs that
// respond to clicks, and the way back to the title.
#include "FrontEndTestEnv.h"

#include "game/online/HighScoreMgr.h"
#include "game/online/HighScorePartyMgr.h"
#include "game/kit/ScoreContext.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/GameMgrOptions.h"
#include "game/shell/ScoresState.h"
#include "game/shell/UtilsScores.h"

namespace {

class Scores : public frontendtest::FrontEndTest {
protected:
    void SetUp() override
    {
        frontendtest::FrontEndTest::SetUp();
        const char* boards[6] = { "classic", "strategy", "classic_daily", "strategy_daily", "classic_alltime",
            "strategy_alltime" };
        CHighScoreMgr* tables[6] = { &g_aryHighScoresLocal[0], &g_aryHighScoresLocal[1], &g_aryHighScoresDaily[0],
            &g_aryHighScoresDaily[1], &g_aryHighScoresAllTime[0], &g_aryHighScoresAllTime[1] };
        for (int i = 0; i < 6; i++) {
            m_tables[i] = tables[i];
            ASSERT_TRUE(tables[i]->Init(boards[i], false, 25));
        }
        for (int i = 0; i < 3; i++)
            ASSERT_TRUE(g_aryHighScoreMgrsParty[i].Init("party", i == 2, 25));
        g_pLastGameEntry = nullptr;
        g_nLastGameAllTimeRank = g_nLastGameDailyRank = g_nLastGameLocalRank = 0;
        Play_SetMode(PLAYMODE_CLASSIC);
        g_bRemoveInternetHighScoreTabs = false;
        g_bJustFinishedPartyGame = false;
    }
    void TearDown() override
    {
        g_StateMgr.Term();
        for (CHighScoreMgr* t : m_tables)
            t->Term();
        for (int i = 0; i < 3; i++)
            g_aryHighScoreMgrsParty[i].Term();
        g_pLastGameEntry = nullptr;
        Play_SetMode(PLAYMODE_CLASSIC);
        g_bRemoveInternetHighScoreTabs = false;
        frontendtest::FrontEndTest::TearDown();
    }
    void Row(CHighScoreMgr* t, const char* name, int score, int round, int avg, const char* guid)
    {
        ASSERT_TRUE(t->AddEntry(name, score, "WORD", round, avg, guid, "inst", 0, 0, 0, 0, 0));
    }
    CScoresState* Open()
    {
        EXPECT_TRUE(g_StateMgr.SetState(STATE_SCORES, 0, nullptr, 0));
        return CurAs<CScoresState>();
    }
    CHighScoreMgr* m_tables[6];
};

TEST_F(Scores, AfterARankedGameTheAllTimeTabOpensWithTheRowHighlighted)
{
    // The all-time board ranked the game 5th; the same name, score and round stand at rows 2 and 6.
    Row(m_tables[4], "Zed", 9000, 9, 500, "x1");
    Row(m_tables[4], "Ann", 8000, 8, 450, "x2");
    for (int i = 0; i < 3; i++)
        Row(m_tables[4], "Bob", 7000 - i, 7, 400, "x3");
    Row(m_tables[4], "Ann", 8000 - 5000, 8, 450, "x4");
    Row(m_tables[4], "Ann", 3000, 8, 250, "x5");
    Row(m_tables[0], "Ann", 3000, 8, 250, "g-last");
    g_pLastGameEntry = m_tables[0]->GetEntryAtIndex(0);
    g_nLastGameAllTimeRank = 5;
    CScoresState* s = Open();
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(3, s->GetCurTab());
    // The local rank is found as the screen opens, and a repaint of another tab leaves it.
    EXPECT_EQ(1, g_nLastGameLocalRank);
    s->OnRePaint(false);
    EXPECT_EQ(1, g_nLastGameLocalRank);
    // The game is listed once, lit at its place: the first match from row 5 on, row 6 (Ann 3000
    // round 8), not row 7 and not row 2; the row above the table stays empty.
    EXPECT_STREQ("", s->GetCellText(0, 1));
    EXPECT_FALSE(s->IsRowHighlighted(0));
    for (int i = 1; i <= 7; i++)
        EXPECT_EQ(i == 6, s->IsRowHighlighted(i)) << i;
    EXPECT_STREQ("6", s->GetCellText(6, 0));
    EXPECT_STREQ("Ann", s->GetCellText(6, 1));
    EXPECT_STREQ("3,000", s->GetCellText(6, 5));

    // The local tab shows the game at its place in the table, once.
    int x = 23 + 57, y = 91 + 27;
    Click(x, y);
    EXPECT_EQ(1, s->GetCurTab());
    EXPECT_TRUE(s->IsRowHighlighted(1));
    EXPECT_STREQ("1", s->GetCellText(1, 0));
    EXPECT_STREQ("", s->GetCellText(0, 1));
    EXPECT_EQ(1, g_nLastGameLocalRank);
    Click(x, y); // the current tab again changes nothing
    EXPECT_EQ(1, s->GetCurTab());
}

// A best word stands in capitals, as on the tiles and the level-end sign, whatever case its row
// holds (one from the server may hold any); a game without one keeps its mark.
TEST_F(Scores, BestWordsStandInCapitals)
{
    ASSERT_TRUE(m_tables[0]->AddEntry("Ann", 900, "zebra", 3, 400, "g1", "inst", 0, 0, 0, 0, 0));
    ASSERT_TRUE(m_tables[0]->AddEntry("Bob", 800, "QuIz", 3, 400, "g2", "inst", 0, 0, 0, 0, 0));
    ASSERT_TRUE(m_tables[0]->AddEntry("Cy", 700, "none", 1, 0, "g3", "inst", 0, 0, 0, 0, 0));
    CScoresState* s = Open();
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(1, s->GetCurTab());
    EXPECT_STREQ("ZEBRA", s->GetCellText(1, 3));
    EXPECT_STREQ("QUIZ", s->GetCellText(2, 3));
    EXPECT_STREQ("none", s->GetCellText(3, 3));
    EXPECT_STREQ("zebra", m_tables[0]->GetEntryAtIndex(0)->GetBestWord()) << "the row itself is left as it was";
}

TEST_F(Scores, AGameOfNoPointsShowsNoRankAndAnEmptyTableOpensOnline)
{
    Row(m_tables[0], "Cy", 0, 1, 300, "g0");
    g_pLastGameEntry = m_tables[0]->GetEntryAtIndex(0);
    CScoresState* s = Open();
    EXPECT_EQ(1, s->GetCurTab()); // the local Classic table has rows
    EXPECT_STREQ("", s->GetCellText(0, 1));
    EXPECT_STREQ("Cy", s->GetCellText(1, 1));
    EXPECT_STREQ("3.00", s->GetCellText(1, 4));
    EXPECT_STREQ("", s->GetEmptyLine());
    // The daily table did not rank the game (no connection): it does not list it without a rank,
    // and says that it is empty.
    Click(146 + 50, 110);
    EXPECT_EQ(2, s->GetCurTab());
    EXPECT_STREQ("", s->GetCellText(0, 1));
    EXPECT_STREQ("No scores yet", s->GetEmptyLine());

    g_pLastGameEntry = nullptr;
    m_tables[0]->RemoveAllEntries();
    s = Open();
    EXPECT_EQ(2, s->GetCurTab());
    Play_SetMode(PLAYMODE_PARTY);
    s = Open();
    EXPECT_EQ(7, s->GetCurTab());
    Play_SetMode(PLAYMODE_STRATEGY);
    g_nLastGameDailyRank = 4;
    s = Open();
    EXPECT_EQ(5, s->GetCurTab());
}

// After a game with no online rank the mode's own table on this computer opens, when it has rows:
// a Strategy game is not sent to its empty daily tab because the Classic table is empty, nor kept
// from its own rows by the Classic ones.
TEST_F(Scores, WithoutAnOnlineRankTheModesOwnLocalTableOpens)
{
    struct Case {
        int mode;
        bool classicRows, strategyRows;
        int tab;
    } cases[] = {
        { PLAYMODE_STRATEGY, false, true, 4 },
        { PLAYMODE_STRATEGY, true, false, 5 },
        { PLAYMODE_CLASSIC, false, true, 2 },
        { PLAYMODE_CLASSIC, true, false, 1 },
    };
    for (const Case& c : cases) {
        m_tables[0]->RemoveAllEntries();
        m_tables[1]->RemoveAllEntries();
        if (c.classicRows)
            Row(m_tables[0], "Ann", 3000, 4, 250, "c1");
        if (c.strategyRows)
            Row(m_tables[1], "Ann", 5000, 6, 300, "s1");
        Play_SetMode(c.mode);
        CScoresState* s = Open();
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(c.tab, s->GetCurTab()) << "mode " << c.mode << ", Classic rows " << c.classicRows
                                         << ", Strategy rows " << c.strategyRows;
        if (c.tab == 4) {
            EXPECT_STREQ("Ann", s->GetCellText(1, 1));
        }
    }
}

TEST_F(Scores, WithoutTheOnlineTabsOnlyTheLocalOnesRespond)
{
    g_bRemoveInternetHighScoreTabs = true;
    Play_SetMode(PLAYMODE_STRATEGY);
    CScoresState* s = Open();
    EXPECT_EQ(4, s->GetCurTab());
    EXPECT_EQ(0, s->CheckTab1Pos(146 + 50, 110)); // tab 2 is gone
    EXPECT_EQ(1, s->CheckTab1Pos(23 - 2, 91 - 2)); // edges grown by 2, included
    Click(146 + 50, 110);
    EXPECT_EQ(4, s->GetCurTab());
    Play_SetMode(PLAYMODE_PARTY); // Party's opening tab must be one that exists
    s = Open();
    EXPECT_EQ(1, s->GetCurTab());

    Key(0x35, 27);
    EXPECT_EQ((UINT)STATE_TITLE, Cur());
}

} // namespace
