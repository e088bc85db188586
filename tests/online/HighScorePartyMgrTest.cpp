// The Party tables: their two orders, 64-bit scores through the cache and the boards, rows without a
// session, downloaded rows, stored post counts and the rows' sameness.
#include <cstring>

#include "game/online/HighScorePartyMgr.h"
#include "game/kit/ScoreContext.h"
#include "game/kit/GameMgrOptions.h"
#include "std/QorSystem.h"
#include "online/ScoresTestSupport.h"

using scorestest::Answer;

namespace {

// An hour in whatever unit kOneDay counts, so it can be subtracted from the system time kept in
// now.
const long long kHour = HighScoreUtil::kOneDay / 24;
// 2 to the power 33, 8589934592. Its low 32 bits are all zero, so a score cut to 32 bits anywhere
// on its way would come out as 0 and fail the checks.
const long long kBig = 1LL << 33;

struct PartyScores : scorestest::OnlineFixture {
    // The global points at this fixture's own counters, so TearDown has to clear it again before
    // the fixture is destroyed.
    void SetUp() override
    {
        OnlineFixture::SetUp();
        g_pScoresGameMgr = &counters;
        now = (long long)Qor_GetSystemTime();
        ASSERT_TRUE(table.Init("party", false, 25));
    }
    void TearDown() override
    {
        table.Term();
        g_pScoresGameMgr = nullptr;
        OnlineFixture::TearDown();
    }
    // Adds a row whose fixed figures are all different: 1 to 4 for the session and 11 to 14 for
    // all time. A figure that lands in the wrong column, or comes from the wrong set, therefore
    // shows up in the checks.
    bool Add(CHighScorePartyMgr& t, const char* name, long long score, int rounds, long long scoreAll,
        int roundsAll, const char* session = "sess-1", int daily = 0, int allTime = 0,
        const char* word = "JAZZ", const char* id = "QID1")
    {
        return t.AddEntry(name, score, word, rounds, 1, 2, 3, 4, scoreAll, roundsAll, 11, 12, 13, 14, id, "g",
            "i", now - 3 * kHour, now - 2 * kHour, now - kHour, daily, allTime, session);
    }
    // Joins the names in table order, each followed by a space. The table itself holds the place
    // of the walk, so two walks over one table must not be nested.
    std::string Names(CHighScorePartyMgr& t)
    {
        std::string s;
        for (CHighScorePartyEntry* e = t.GetFirstEntry(); e; e = t.GetNextEntry())
            s += std::string(e->GetName()) + " ";
        return s;
    }
    CGameMgrOptions counters;
    CHighScorePartyMgr table;
    long long now = 0;
};

TEST_F(PartyScores, SessionAndAllTimeOrders)
{
    // A and B tie on 100, and B goes first with 4 rounds against 1. The all-time scores, where A
    // leads 900 to 500, play no part in this order.
    Add(table, "A", 100, 1, 900, 1);
    Add(table, "B", 100, 4, 500, 9);
    Add(table, "C", kBig, 1, 1, 1);
    EXPECT_EQ(Names(table), "C B A ");

    CHighScorePartyMgr allTime;
    ASSERT_TRUE(allTime.Init("party_alltime", true, 20));
    // Here the all-time figures decide. Low has the best session score, 900, but ties with
    // MoreRounds on 100 for all time and loses on rounds, 1 against 7.
    Add(allTime, "Low", 900, 1, 100, 1);
    Add(allTime, "High", 5, 1, 800, 1);
    Add(allTime, "MoreRounds", 5, 1, 100, 7);
    EXPECT_EQ(Names(allTime), "High MoreRounds Low ");
    EXPECT_FALSE(allTime.AddEntry(g_aryHighScoreMgrsRegularAll[0].GetFirstEntry()));
    allTime.Term();

    CHighScorePartyEntry a, b;
    // These two rows differ in word, all-time figures, ids, times, post counts and session, and
    // still count as the same.
    a.Init("N", 10, "ONE", 2, 1, 1, 1, 1, 50, 5, 5, 5, 5, 5, "id-a", "g1", "i1", 0, 0, 0, 0, 0, "s1");
    b.Init("N", 10, "TWO", 2, 1, 1, 1, 1, 99, 9, 9, 9, 9, 9, "id-b", "g2", "i2", 1, 1, 1, 1, 1, "s2");
    EXPECT_TRUE(a.IsSame(&b));
    // Only the last session figure changes, from 1 to 2, and that is enough to make the rows
    // different.
    b.Init("N", 10, "TWO", 2, 1, 1, 1, 2, 99, 9, 9, 9, 9, 9, "id-b", "g2", "i2", 1, 1, 1, 1, 1, "s2");
    EXPECT_FALSE(a.IsSame(&b));
    EXPECT_FALSE(a.Init("0x", 1, "", 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, "", "", "", 0, 0, 0, 0, 0, "s"));
    EXPECT_FALSE(table.AddEntry(nullptr));
}

TEST_F(PartyScores, CacheKeepsBigScoresAndDropsRowsWithoutASession)
{
    Add(table, "Big", kBig, 3, kBig + 1, 30, "sess-9", 2, 3);
    // The table takes this row and the next, and SaveEntries counts them too. They are gone only
    // after loading: an empty session id and one of a single character are both dropped.
    Add(table, "NoSession", 50, 1, 60, 1, "");
    Add(table, "OneChar", 50, 1, 60, 1, "x");
    EXPECT_EQ(table.GetNumEntries(), 3);
    EXPECT_EQ(table.SaveEntries("opts", "Scores2"), 3);

    CHighScorePartyMgr loaded;
    ASSERT_TRUE(loaded.Init("party", false, 25));
    EXPECT_EQ(loaded.LoadEntries("opts", "Scores2"), 1);
    CHighScorePartyEntry* e = loaded.GetEntryAtIndex(0);
    EXPECT_STREQ(e->GetName(), "Big");
    EXPECT_EQ(e->GetScore(), kBig);
    EXPECT_EQ(e->GetScoreAllTime(), kBig + 1);
    EXPECT_EQ(e->GetRoundsPlayedAllTime(), 30);
    EXPECT_EQ(e->GetBestWordMedalsAllTime(), 14);
    EXPECT_STREQ(e->GetQorID(), "QID1");
    EXPECT_STREQ(e->GetSessionID(), "sess-9");
    EXPECT_EQ(e->GetSuccessfulPostsDaily(), 2);
    EXPECT_EQ(e->GetSuccessfulPostsAllTime(), 3);

    // Counts 2 and 3: offered once more to the daily board, never again to the all-time board.
    ASSERT_TRUE(loaded.BeginPutEntriesToServer());
    EXPECT_EQ(Poll([&] { return loaded.CommUpdate(); }), 2);
    auto bodies = Bodies();
    // One body only, as the all-time count of 3 keeps that board from being posted to.
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_NE(
        bodies[0].find("name[1]=Big&score[1]=8589934592&bestword[1]=JAZZ&roundsplayed[1]=3&mostpoints[1]=1"
                       "&phraseletters[1]=2&mostwords[1]=3&bestwordmedals[1]=4&qorid[1]=QID1&"),
        std::string::npos);
    EXPECT_NE(bodies[0].find("&sessionid[1]=sess-9&action=addscores&game=lx2&board=party_daily&"),
        std::string::npos);
    EXPECT_EQ(loaded.GetEntryAtIndex(0)->GetSuccessfulPostsDaily(), 3);
    // The post that went through raised the daily count to 3, so both boards are used up. The put
    // still begins, but the first update already returns 0.
    ASSERT_TRUE(loaded.BeginPutEntriesToServer());
    EXPECT_EQ(loaded.CommUpdate(), 0);
    loaded.Term();
}

TEST_F(PartyScores, PutSendsAllTimeFiguresAndSkipsRowsWithoutASession)
{
    // The all-time score is 17179869184, twice the session score, so the body shows which of the
    // two was sent.
    Add(table, "Big", kBig, 3, kBig * 2, 30);
    Add(table, "NoSession", 50, 1, 60, 1, "");
    ASSERT_TRUE(table.BeginPutEntriesToServer());
    EXPECT_EQ(Poll([&] { return table.CommUpdate(); }), 2);
    std::string daily, allTime;
    // Sorts the bodies by board name, so the test does not depend on which board is posted to
    // first.
    for (auto& b : Bodies())
        (b.find("board=party_daily") != std::string::npos ? daily : allTime) = b;
    EXPECT_EQ(daily.find("NoSession"), std::string::npos);
    EXPECT_EQ(allTime.find("NoSession"), std::string::npos);
    EXPECT_NE(allTime.find("name[1]=Big&score[1]=17179869184&roundsplayed[1]=30&mostpoints[1]=11"
                           "&phraseletters[1]=12&mostwords[1]=13&bestwordmedals[1]=14&qorid[1]=QID1&"),
        std::string::npos);
    // The best word goes out with the session figures only; the all-time post has no such field.
    EXPECT_EQ(allTime.find("bestword["), std::string::npos);
    EXPECT_NE(allTime.find("board=party_alltime"), std::string::npos);
    // Rows without a session are still kept in the table, and counted by the end of the put.
    EXPECT_EQ(table.GetNumEntries(), 2);
}

TEST_F(PartyScores, DownloadedRowsHaveEqualSessionAndAllTimeFigures)
{
    // The second row has just a name and a score, with no session id.
    handler = [](const lextest::HttpPeerRequest&) {
        return Answer("retval=ok&name[1]=Cy&score[1]=17179869184&roundsplayed[1]=6&mostwords[1]=2"
                      "&qorid[1]=Q9&sessionid[1]=s77&name[2]=Di&score[2]=5");
    };
    CHighScorePartyMgr board;
    ASSERT_TRUE(board.Init("party_daily", false, 20));
    ASSERT_TRUE(board.BeginGetEntriesFromServer());
    EXPECT_EQ(Poll([&] { return board.CommUpdate(); }), 2);
    // Di stays although it came without a session id, unlike a row read from the cache.
    ASSERT_EQ(board.GetNumEntries(), 2);
    CHighScorePartyEntry* e = board.GetEntryAtIndex(0);
    EXPECT_STREQ(e->GetName(), "Cy");
    EXPECT_EQ(e->GetScore(), kBig * 2);
    // The reply carries one set of figures per row, and it fills both sets: 17179869184 as either
    // score, and 6 and 2 read back as all-time rounds and words.
    EXPECT_EQ(e->GetScoreAllTime(), kBig * 2);
    EXPECT_EQ(e->GetRoundsPlayedAllTime(), 6);
    EXPECT_EQ(e->GetMostWordsAllTime(), 2);
    EXPECT_STREQ(e->GetSessionID(), "s77");
    EXPECT_EQ(Bodies()[0].find("action=getscores&board=party_daily&"), 0u);
    board.Term();
}

} // namespace
