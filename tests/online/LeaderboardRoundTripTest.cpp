// A finished game's score against lexitrope2-server itself: the local table posts its rows to the
// daily and all-time boards, the last game's ranks come back, and the downloaded daily and all-time
// tables read the boards back in order.
#include <gtest/gtest.h>
#include <string>

#include "ServerApp.h"
#include "ScoresTestSupport.h"
#include "game/online/HighScoreMgr.h"
#include "game/kit/ScoreContext.h"
#include "std/QorSystem.h"

namespace {

const std::string kKeyFile = std::string(LEX_SOURCE_DIR) + "/data/online/scrambler.key";

// Runs a real server inside the test process and points the game's connections at it, so the test
// body can post and download as a client would.
struct LeaderboardRoundTrip : scorestest::OnlineFixture {
    void SetUp() override
    {
        // The base goes first because dir, used below for the database path, comes from it.
        scorestest::OnlineFixture::SetUp();
        ServerSettings settings;
        // Port 0 lets the system pick a free port, so the address is read only after Start.
        settings.m_nPort = 0;
        settings.m_sDataFile = dir + "/server.db";
        settings.m_sKeyFile = kKeyFile;
        ASSERT_TRUE(app.Init(settings));
        ASSERT_TRUE(app.Start());
        host::CHttpStream::SetConnectOverride(app.Address().c_str());
        snprintf(g_sHighScoreServerBase, sizeof(g_sHighScoreServerBase), "localhost.test");
        g_pLastGameEntry = nullptr;
        // Ranks start at 0, so the 2s expected later must come from the post.
        g_nLastGameDailyRank = g_nLastGameAllTimeRank = 0;
    }
    void TearDown() override
    {
        // The test body's table is gone by now, and this global still points at one of its rows.
        g_pLastGameEntry = nullptr;
        scorestest::OnlineFixture::TearDown();
        app.Term();
    }
    CServerApp app;
};

TEST_F(LeaderboardRoundTrip, PostTheGameAndReadBothBoardsWithTheirRanks)
{
    long long now = (long long)Qor_GetSystemTime();
    CHighScoreMgr local;
    ASSERT_TRUE(local.Init("classic", false, 25));
    ASSERT_TRUE(local.AddEntry("Ann", 500, "ZEBRA", 3, 5, "g1", "i1", now, now, now, 0, 0));
    ASSERT_TRUE(local.AddEntry("Bo", 300, "CAT", 2, 3, "g2", "i1", now, now, now, 0, 0));
    // Scores go in as 500, 300, 400 with equal times, so reading back 500, 400, 300 shows ordering
    // by score, not by arrival.
    ASSERT_TRUE(local.AddEntry("Cy", 400, "QUIZ", 3, 4, "g3", "i1", now, now, now, 0, 0));
    // Found by game guid, since a row's index need not match the order of adding.
    for (int i = 0; i < local.GetNumEntries(); ++i)
        if (!strcmp(local.GetEntryAtIndex(i)->GetGameGuid(), "g3"))
            g_pLastGameEntry = local.GetEntryAtIndex(i);
    ASSERT_NE(g_pLastGameEntry, nullptr);
    ASSERT_TRUE(local.BeginPutEntriesToServer());
    EXPECT_EQ(Poll([&] { return local.CommUpdate(); }), 2);
    // Cy's 400 stands behind Ann's 500 and ahead of Bo's 300: second on both boards.
    EXPECT_EQ(g_nLastGameDailyRank, 2);
    EXPECT_EQ(g_nLastGameAllTimeRank, 2);

    for (const char* board : { "classic_daily", "classic_alltime" }) {
        // A fresh table for each board, so its rows can't be left over from the local one.
        CHighScoreMgr table;
        ASSERT_TRUE(table.Init(board, false, 20));
        ASSERT_TRUE(table.BeginGetEntriesFromServer());
        EXPECT_EQ(Poll([&] { return table.CommUpdate(); }), 2) << board;
        ASSERT_EQ(table.GetNumEntries(), 3) << board;
        EXPECT_STREQ(table.GetEntryAtIndex(0)->GetName(), "Ann");
        EXPECT_STREQ(table.GetEntryAtIndex(1)->GetName(), "Cy");
        EXPECT_STREQ(table.GetEntryAtIndex(1)->GetBestWord(), "QUIZ");
        EXPECT_EQ(table.GetEntryAtIndex(2)->GetScore(), 300);
    }
}

} // namespace
