// The Classic and Strategy tables: order and row rules, making room, the local cache, the put to the
// daily and all-time boards with its post counts and ranks, the download, and the phrase ratings.
#include <cstring>
#include <memory>

#include "game/online/HighScoreMgr.h"
#include "game/online/QorNetScores.h"
#include "game/kit/ScoreContext.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/kit/GameMgrOptions.h"
#include "std/QorSystem.h"
#include "online/ScoresTestSupport.h"

using scorestest::Answer;

namespace {

// Rows with chosen scores, ages and post counts go into a table, which is then saved, posted or
// downloaded, and the tests read back the rows, the counters and the request bodies. For an
// exchange a test sets the peer's handler, calls a Begin method and polls CommUpdate until it
// ends: 2 is reported for success, 3 for failure and 0 when nothing is running. Times are taken
// relative to now, in the units of Qor_GetSystemTime, so a row's age does not depend on the day of
// the run. The fixture resets the shared globals around every test.
const long long kHour = HighScoreUtil::kOneDay / 24;

struct HighScores : scorestest::OnlineFixture {
    void SetUp() override
    {
        OnlineFixture::SetUp();
        // The table reads its run and submit counts through this global. It points into the
        // fixture, so TearDown has to clear it before the fixture goes away.
        g_pScoresGameMgr = &counters;
        g_pLastGameEntry = nullptr;
        g_nLastGameDailyRank = g_nLastGameAllTimeRank = 0;
        now = (long long)Qor_GetSystemTime();
        ASSERT_TRUE(table.Init("classic", false, 25));
    }
    void TearDown() override
    {
        table.Term();
        g_pScoresGameMgr = nullptr;
        g_pLastGameEntry = nullptr;
        g_PhraseMgr.Term();
        OnlineFixture::TearDown();
    }
    // An end of 0 stands for one hour ago, which is recent enough for the daily board. The post
    // counts default to 0, so a plain row is eligible unless its name or score rules it out.
    bool Add(CHighScoreMgr& t, const char* name, int score, int round, long long end = 0, int daily = 0,
        int allTime = 0, const char* guid = "g")
    {
        return t.AddEntry(name, score, "WORD", round, 450, guid, "inst", now - 5 * kHour, now - 2 * kHour,
            end ? end : now - kHour, daily, allTime);
    }
    // Walks with the table's own cursor, so a call leaves that cursor past the last row.
    std::string Names(CHighScoreMgr& t)
    {
        std::string s;
        for (CHighScoreEntry* e = t.GetFirstEntry(); e; e = t.GetNextEntry())
            s += std::string(e->GetName()) + " ";
        return s;
    }

    CGameMgrOptions counters;
    CHighScoreMgr table;
    long long now = 0;
};

TEST_F(HighScores, RowsAreOrderedByScoreThenRound)
{
    EXPECT_TRUE(Add(table, "Mid", 100, 3));
    EXPECT_STREQ(table.GetEntryAtIndex(0)->GetName(), "Mid");
    EXPECT_TRUE(Add(table, "Top", 200, 1));
    EXPECT_TRUE(Add(table, "HighRound", 100, 5));
    EXPECT_TRUE(Add(table, "LowRound", 100, 2));
    EXPECT_TRUE(Add(table, "Zero", 0, 9));
    // Refused rows: a name starting with 0, an empty name and a negative score. A score of exactly
    // 0 was accepted just above.
    EXPECT_FALSE(Add(table, "0wen", 50, 1));
    EXPECT_FALSE(Add(table, "", 50, 1));
    EXPECT_FALSE(Add(table, "Neg", -1, 1));
    EXPECT_EQ(Names(table), "Top HighRound Mid LowRound Zero ");
    // The cursor is already past the end after Names, and asking again must keep giving null
    // instead of starting over.
    EXPECT_EQ(table.GetNextEntry(), nullptr);
    EXPECT_EQ(table.GetNextEntry(), nullptr);
    EXPECT_EQ(table.GetEntryAtIndex(5), nullptr);
    EXPECT_EQ(table.GetEntryAtIndex(-1), nullptr);

    // A copied row keeps every field; the other kind of row is refused.
    CHighScoreMgr other;
    ASSERT_TRUE(other.Init("strategy", true, 25));
    // Index 1 is HighRound and index 2 is Mid. They share score, word and times, so IsSame has to
    // tell them apart by name or round.
    EXPECT_TRUE(other.AddEntry(table.GetEntryAtIndex(1)));
    CHighScoreEntry* copy = other.GetEntryAtIndex(0);
    EXPECT_TRUE(copy->IsSame(table.GetEntryAtIndex(1)));
    EXPECT_FALSE(copy->IsSame(table.GetEntryAtIndex(2)));
    EXPECT_EQ(copy->GetGameStart(), now - 2 * kHour);
    EXPECT_STREQ(copy->GetInstallGuid(), "inst");
    other.Term();
}

TEST_F(HighScores, FullTablesAndTheHiddenRows)
{
    // Refills the table with R00 to R24, scoring 1000 down to 976, so the number in a name is the
    // row's first index and shows later moves. A pair in posted gives a row index and the post
    // count it gets on both boards.
    auto fill = [&](std::initializer_list<std::pair<int, int>> posted) {
        table.RemoveAllEntries();
        for (int i = 0; i < 25; ++i) {
            char name[8];
            snprintf(name, sizeof(name), "R%02d", i);
            int daily = 0, allTime = 0;
            for (auto& p : posted)
                if (p.first == i)
                    daily = allTime = p.second;
            ASSERT_TRUE(Add(table, name, 1000 - i, 1, 0, daily, allTime));
        }
    };
    fill({});
    EXPECT_TRUE(table.IsFull());
    EXPECT_FALSE(Add(table, "More", 5, 1));
    table.RemoveHiddenEntry(); // no hidden row posted yet
    EXPECT_EQ(table.GetNumEntries(), 25);

    // R22 is the one posted row near the bottom. The last row, R24, is moved into its place and
    // R23 stays put, so the removal does not keep the score order.
    fill({ { 22, 1 } });
    table.RemoveHiddenEntry();
    EXPECT_EQ(table.GetNumEntries(), 24);
    EXPECT_STREQ(table.GetEntryAtIndex(22)->GetName(), "R24");
    EXPECT_STREQ(table.GetEntryAtIndex(23)->GetName(), "R23");

    // R21 and R23 have equal counts, and the upper one goes. R10 stays although it was posted most
    // often.
    fill({ { 21, 2 }, { 23, 2 }, { 10, 3 } });
    table.RemoveHiddenEntry();
    EXPECT_STREQ(table.GetEntryAtIndex(21)->GetName(), "R24");
    EXPECT_STREQ(table.GetEntryAtIndex(23)->GetName(), "R23");

    table.RemoveLowestEntry();
    EXPECT_EQ(table.GetNumEntries(), 23);
    // 23 rows remain, at indexes 0 to 22, so 23 is just past the end. Swapping a row with itself
    // is allowed.
    EXPECT_FALSE(table.SwapEntries(0, 23));
    EXPECT_TRUE(table.SwapEntries(3, 3));
}

TEST_F(HighScores, CacheKeepsRowsCountsAndTimes)
{
    // Too large for 32 bits, so the end time comes back intact only if it is saved and parsed at
    // full width.
    const long long big = (1LL << 40) + 7;
    ASSERT_TRUE(table.AddEntry("Ann & Co", 500, "QUIZ", 7, 512, "guid-1", "inst-1", 11, 22, big, 2, 3));
    ASSERT_TRUE(Add(table, "Bo", 300, 2));
    ASSERT_TRUE(Add(table, "Nil", 0, 1));
    // The result counts the table's rows, including the one scoring 0, so it can be higher than
    // the number a later load returns.
    EXPECT_EQ(table.SaveEntries("opts", "Scores0"), 3);

    CHighScoreMgr loaded;
    ASSERT_TRUE(loaded.Init("classic", false, 25));
    EXPECT_EQ(loaded.LoadEntries("opts", "Scores0"), 2); // the row scoring 0 is not kept
    CHighScoreEntry* e = loaded.GetEntryAtIndex(0);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->GetName(), "Ann & Co");
    EXPECT_STREQ(e->GetBestWord(), "QUIZ");
    EXPECT_EQ(e->GetRound(), 7);
    EXPECT_EQ(e->GetAvgWordLen(), 512);
    EXPECT_STREQ(e->GetGameGuid(), "guid-1");
    EXPECT_EQ(e->GetProgramStart(), 11);
    EXPECT_EQ(e->GetGameEnd(), big);
    EXPECT_EQ(e->GetSuccessfulPostsDaily(), 2);
    EXPECT_EQ(e->GetSuccessfulPostsAllTime(), 3);

    // A table whose rows all score 0 still writes its value.
    CHighScoreMgr zeros;
    ASSERT_TRUE(zeros.Init("strategy", true, 25));
    Add(zeros, "Z", 0, 1);
    EXPECT_EQ(zeros.SaveEntries("opts", "Scores1"), 1);
    char stored[256];
    // The value is stored under the board's name in the Scores section, not under the "Scores1"
    // that was passed in.
    EXPECT_GT(GetPrivateProfileString("Scores", "strategy", "", stored, sizeof(stored), nullptr), 0);

    // A missing or unreadable value leaves the table empty.
    WritePrivateProfileString("Scores", "classic", "garbage", nullptr);
    // loaded still held two rows from the earlier load, and a failed load has to clear them.
    EXPECT_EQ(loaded.LoadEntries("opts", "Scores0"), 0);
    EXPECT_EQ(loaded.GetNumEntries(), 0);
    // Without Init, saving and putting are refused and polling reports that nothing is running.
    CHighScoreMgr noClients;
    EXPECT_EQ(noClients.SaveEntries("opts", "x"), 0);
    EXPECT_FALSE(noClients.BeginPutEntriesToServer());
    EXPECT_EQ(noClients.CommUpdate(), 0);
    loaded.Term();
    zeros.Term();
}

TEST_F(HighScores, PutSendsEligibleRowsAndCountsThem)
{
    // A rank's number refers to the item's position in that request, not to the table row. The
    // daily reply ranks item 2, which is Last; the all-time reply ranks item 1, which is Old.
    handler = [](const lextest::HttpPeerRequest& r) {
        std::string body = scorestest::Unscramble(r.body);
        if (body.find("board=classic_daily") != std::string::npos)
            return Answer("retval=ok&rank[2]=5");
        return Answer("retval=ok&rank[1]=8");
    };
    ASSERT_TRUE(g_PhraseMgr.Init());
    g_PhraseMgr.AddPhrase(12, "FOOD", "APPLE PIE", "", 0)->SetRating(4);
    counters.IncrementNumScoreSubmits(); // the run-wide count before this put

    // Each row tests one rule. QORVANE is kept off both boards although its score, age and counts
    // would qualify. Old is past the daily age limit, Done has used up its three posts, Prev has
    // posts left, and Nil scores 0, which the daily board takes and the all-time board does not.
    ASSERT_TRUE(Add(table, "QORVANE", 900, 1));
    ASSERT_TRUE(Add(table, "Old", 800, 1, now - 25 * kHour));
    ASSERT_TRUE(Add(table, "Done", 700, 1, 0, 3, 3));
    ASSERT_TRUE(Add(table, "Prev", 600, 1, 0, 1, 1, "prev-guid"));
    ASSERT_TRUE(Add(table, "Last", 500, 1, 0, 0, 0, "last-guid"));
    ASSERT_TRUE(Add(table, "Nil", 0, 1));
    // Stands for the game just played. Its times are all 0 and differ from those of the row
    // "Last", yet the daily rank still reaches it, so the match does not depend on them.
    CHighScoreEntry last;
    last.Init("Last", 500, "WORD", 1, 450, "last-guid", "inst", 0, 0, 0, 0, 0);
    g_pLastGameEntry = &last;

    ASSERT_TRUE(table.BeginPutEntriesToServer());
    // While a put is running, neither a second put nor a download may start.
    EXPECT_FALSE(table.BeginPutEntriesToServer());
    EXPECT_FALSE(table.BeginGetEntriesFromServer());
    EXPECT_EQ(Poll([&] { return table.CommUpdate(); }), 2);
    // The end of an exchange is reported once; after that the table is idle.
    EXPECT_EQ(table.CommUpdate(), 0);

    std::string daily, allTime;
    for (auto& b : Bodies())
        (b.find("board=classic_daily") != std::string::npos ? daily : allTime) = b;
    EXPECT_EQ(daily.find("QORVANE"), std::string::npos);
    EXPECT_EQ(daily.find("Old"), std::string::npos);
    EXPECT_EQ(daily.find("Done"), std::string::npos);
    // Prev is the fourth row but the first item, because items are numbered over the rows sent.
    EXPECT_NE(daily.find("name[1]=Prev&score[1]=600&bestword[1]=WORD&round[1]=1&avgwordlength[1]=450"
                         "&gameguid[1]=prev-guid&installguid[1]=inst&"),
        std::string::npos);
    // The submit count was 1 before the put and rises with every item: 1, 2 and 3 on the daily
    // board, then from 4 on the all-time one. Ratings travel with the first daily item alone, so
    // they are not sent twice.
    EXPECT_NE(
        daily.find("numruns[1]=0&numscoresubmits[1]=1&ratings[1]=12-4&name[2]=Last"), std::string::npos);
    EXPECT_NE(daily.find("name[3]=Nil&"), std::string::npos);
    EXPECT_NE(daily.find("numscoresubmits[3]=3&action=addscores"), std::string::npos);
    EXPECT_EQ(daily.find("ratings[2]"), std::string::npos);
    EXPECT_NE(daily.find("&action=addscores&game=lx2&board=classic_daily&"), std::string::npos);
    // The all-time board: the old row, not the row scoring 0; the counter runs on from the daily pass.
    EXPECT_NE(allTime.find("name[1]=Old&"), std::string::npos);
    EXPECT_NE(allTime.find("numscoresubmits[1]=4&"), std::string::npos);
    EXPECT_NE(allTime.find("name[3]=Last&"), std::string::npos);
    EXPECT_EQ(allTime.find("Nil"), std::string::npos);
    EXPECT_EQ(allTime.find("ratings"), std::string::npos);
    EXPECT_NE(allTime.find("board=classic_alltime"), std::string::npos);

    EXPECT_EQ(g_nLastGameDailyRank, 5);
    EXPECT_EQ(g_nLastGameAllTimeRank, 0); // "Last" was the all-time board's third item, ranked nothing
    // The cast is needed because both returns of the lambda must have the same type.
    auto row = [&](const char* name) {
        for (int i = 0; i < table.GetNumEntries(); ++i)
            if (strcmp(table.GetEntryAtIndex(i)->GetName(), name) == 0)
                return table.GetEntryAtIndex(i);
        return (CHighScoreEntry*)nullptr;
    };
    // Old was not sent to the daily board, yet its count there is set to 4, above the three at
    // which Done was left out.
    EXPECT_EQ(row("Old")->GetSuccessfulPostsDaily(), 4);
    EXPECT_EQ(row("Old")->GetSuccessfulPostsAllTime(), 1);
    EXPECT_EQ(row("Prev")->GetSuccessfulPostsDaily(), 2);
    EXPECT_EQ(row("Last")->GetSuccessfulPostsAllTime(), 1);
    EXPECT_EQ(row("Nil")->GetSuccessfulPostsAllTime(), 0);
    EXPECT_EQ(row("QORVANE")->GetSuccessfulPostsDaily(), 0);
    // 1 before; daily raised for Prev, Last, Nil; all-time for Old, Prev, Last.
    EXPECT_EQ(counters.GetNumScoreSubmits(), 7);
}

// A table holds no leaderboard client (1.5 MiB each) until it first talks to the service: keeping its
// rows and its cache makes none, a download the daily one, a put both.
TEST_F(HighScores, ClientsAreMadeAtTheFirstExchange)
{
    // Deriving from the table lets the test count the client pointers that are not null.
    struct Table : CHighScoreMgr {
        int Clients() const { return (m_pNetScoresDaily != nullptr) + (m_pNetScoresAllTime != nullptr); }
    } fresh;
    ASSERT_TRUE(fresh.Init("classic", false, 25));
    ASSERT_TRUE(Add(fresh, "Ann", 500, 1));
    EXPECT_EQ(fresh.SaveEntries("opts", "Scores0"), 1);
    EXPECT_EQ(fresh.LoadEntries("opts", "Scores0"), 1);
    EXPECT_EQ(fresh.Clients(), 0);

    handler = [](const lextest::HttpPeerRequest&) { return Answer("retval=ok&count=0"); };
    ASSERT_TRUE(fresh.BeginGetEntriesFromServer());
    EXPECT_EQ(fresh.Clients(), 1);
    // The download has to finish first, or the put would be refused as busy. It also clears the
    // table, so Bo is added to give the put a row to send.
    Poll([&] { return fresh.CommUpdate(); });
    ASSERT_TRUE(Add(fresh, "Bo", 400, 1));
    ASSERT_TRUE(fresh.BeginPutEntriesToServer());
    EXPECT_EQ(fresh.Clients(), 2);
    Poll([&] { return fresh.CommUpdate(); });
    fresh.Term();
    EXPECT_EQ(fresh.Clients(), 0);
    EXPECT_EQ(fresh.SaveEntries("opts", "Scores0"), 0); // ended: nothing is written
}

TEST_F(HighScores, ADroppedRowIsNeitherPostedNorSaved)
{
    ASSERT_TRUE(Add(table, "Keep", 800, 1));
    ASSERT_TRUE(Add(table, "Drop", 100, 1));
    table.RemoveLowestEntry();
    ASSERT_TRUE(table.BeginPutEntriesToServer());
    EXPECT_EQ(Poll([&] { return table.CommUpdate(); }), 2);
    for (auto& b : Bodies())
        EXPECT_EQ(b.find("Drop"), std::string::npos);
    EXPECT_EQ(table.SaveEntries("opts", "Scores0"), 1);
    EXPECT_EQ(table.LoadEntries("opts", "Scores0"), 1);
}

TEST_F(HighScores, PutWithNothingEligibleSendsNothing)
{
    // Too old for the daily board and, with three posts, used up for the all-time one. The put
    // still starts successfully, but the first poll finds nothing to send.
    ASSERT_TRUE(Add(table, "Old", 800, 1, now - 25 * kHour, 3, 3));
    ASSERT_TRUE(table.BeginPutEntriesToServer());
    EXPECT_EQ(table.CommUpdate(), 0);
    EXPECT_TRUE(peer.Requests().empty());
}

TEST_F(HighScores, FailedExchangesLeaveTheTableUsable)
{
    std::string reply = "error=down";
    // reply is captured by reference, so changing the string between exchanges changes the next
    // answer.
    handler = [&](const lextest::HttpPeerRequest&) { return Answer(reply); };
    ASSERT_TRUE(Add(table, "Ann", 100, 1));
    ASSERT_TRUE(table.BeginPutEntriesToServer());
    EXPECT_EQ(Poll([&] { return table.CommUpdate(); }), 3);
    // Counted as posted anyway, and the next put is not refused as busy.
    EXPECT_EQ(table.GetEntryAtIndex(0)->GetSuccessfulPostsDaily(), 1);
    reply = "retval=ok";
    ASSERT_TRUE(table.BeginPutEntriesToServer());
    EXPECT_EQ(Poll([&] { return table.CommUpdate(); }), 2);

    CHighScoreMgr board;
    ASSERT_TRUE(board.Init("classic_daily", false, 20));
    // This row is here to be lost: a download clears the old rows even when it fails.
    Add(board, "Stale", 5, 1);
    reply = "error=down";
    ASSERT_TRUE(board.BeginGetEntriesFromServer());
    EXPECT_EQ(Poll([&] { return board.CommUpdate(); }), 3);
    EXPECT_EQ(board.GetNumEntries(), 0);

    // Neg has a negative score and item 4 has no name, so two rows remain, ordered by score and
    // not by item number. Bo's end time is 2^33, which needs 64-bit parsing.
    reply = "retval=ok&name[1]=Bo&score[1]=50&round[1]=2&gameend[1]=8589934592&name[2]=Al&score[2]=70"
            "&name[3]=Neg&score[3]=-4&score[4]=9";
    ASSERT_TRUE(board.BeginGetEntriesFromServer());
    // Cancelling returns the table to idle at once, so the next download is accepted.
    board.CommCancel();
    EXPECT_EQ(board.CommUpdate(), 0);
    ASSERT_TRUE(board.BeginGetEntriesFromServer());
    EXPECT_EQ(Poll([&] { return board.CommUpdate(); }), 2);
    EXPECT_EQ(Names(board), "Al Bo ");
    EXPECT_EQ(board.GetEntryAtIndex(1)->GetGameEnd(), 8589934592LL);
    EXPECT_EQ(Bodies().back().find("action=getscores&board=classic_daily&"), 0u);
    // The range asked for comes from the 20 rows given to Init.
    EXPECT_NE(Bodies().back().find("&start=1&end=20"), std::string::npos);
    board.Term();
}

TEST_F(HighScores, RatingsTextAndOnlyWhatFitsIsReset)
{
    ASSERT_TRUE(g_PhraseMgr.Init());
    g_PhraseMgr.AddPhrase(12, "FOOD", "APPLE PIE", "", 0)->SetRating(5);
    g_PhraseMgr.AddPhrase(7, "FOOD", "HOT SOUP", "", 0)->SetRating(3);
    g_PhraseMgr.AddPhrase(30, "FOOD", "TEA CAKE", "", 0)->SetRating(1);
    // "12-5+7-3" takes 9 bytes with its terminator, while adding "+30-1" would need 14. Phrase 30
    // therefore keeps its rating for a later call, and the two that were written are set back to
    // 0.
    char buf[10];
    EXPECT_TRUE(table.GetRatingsData(buf, sizeof(buf)));
    EXPECT_STREQ(buf, "12-5+7-3");
    EXPECT_EQ(g_PhraseMgr.GetPhraseFromID(12)->GetRating(), 0);
    EXPECT_EQ(g_PhraseMgr.GetPhraseFromID(30)->GetRating(), 1);
    // The first call cleared these two, so they are set again. The text follows the order in which
    // the phrases were added, not their IDs.
    g_PhraseMgr.GetPhraseFromID(12)->SetRating(5);
    g_PhraseMgr.GetPhraseFromID(7)->SetRating(3);
    char all[1024];
    EXPECT_TRUE(table.GetRatingsData(all, sizeof(all)));
    EXPECT_STREQ(all, "12-5+7-3+30-1");
    // Every rating has been handed out, so the call fails and empties the buffer instead of
    // leaving the previous text in it.
    EXPECT_FALSE(table.GetRatingsData(all, sizeof(all)));
    EXPECT_STREQ(all, "");
}

} // namespace
