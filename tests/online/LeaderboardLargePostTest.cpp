// A post of many rows as the game's own score client sends it, scrambled, through the game's poster
// to lexitrope2-server: a body several times past 8 kB, every row stored and ranked.
#include <gtest/gtest.h>
#include <string>

#include "ServerApp.h"
#include "ServerServices.h"
#include "ScoresTestSupport.h"
#include "game/online/HighScoreTable.h"
#include "game/online/QorNetScores.h"

namespace {

// Runs the real server inside the test process, with its data file in the fixture's directory, so
// that client and server are tested together over HTTP.
struct LeaderboardLargePost : scorestest::OnlineFixture {
    void SetUp() override
    {
        scorestest::OnlineFixture::SetUp();
        ServerSettings settings;
        // Port 0 lets the system pick a free port, so the address is known only once Start has
        // succeeded.
        settings.m_nPort = 0;
        settings.m_sDataFile = dir + "/server.db";
        settings.m_sKeyFile = std::string(LEX_SOURCE_DIR) + "/data/online/scrambler.key";
        ASSERT_TRUE(app.Init(settings));
        ASSERT_TRUE(app.Start());
        // Sends the connections to this server whatever host the client names, so localhost.test
        // need not resolve.
        host::CHttpStream::SetConnectOverride(app.Address().c_str());
    }
    void TearDown() override
    {
        scorestest::OnlineFixture::TearDown();
        app.Term();
    }
    CServerApp app;
};

TEST_F(LeaderboardLargePost, FortyScrambledRowsFromTheGamesClientAreAllStored)
{
    CQorNetScores client;
    ASSERT_TRUE(client.Init(&g_QorServerPost, "localhost.test", HighScoreUtil::kLeaderboardPath, HighScoreUtil::kGame, "2.0.0", nullptr, nullptr, 0,
        nullptr, nullptr));
    const int kRows = 40;
    for (int i = 1; i <= kRows; ++i) {
        std::string n = std::to_string(i);
        ASSERT_TRUE(client.AddEntryItem(i, "name", ("Player " + n).c_str()));
        // Scores rise with the row number, from 1010 for row 1 to 1400 for row 40, so the board
        // must come back in the reverse of the order sent.
        ASSERT_TRUE(client.AddEntryItem(i, "score", 1000 + 10 * i));
        ASSERT_TRUE(client.AddEntryItem(i, "bestword", "QUIXOTIC"));
        ASSERT_TRUE(client.AddEntryItem(i, "round", 4));
        ASSERT_TRUE(client.AddEntryItem(i, "avgwordlength", 6));
        ASSERT_TRUE(client.AddEntryItem(i, "gameguid", ("{6F1C2A90-3B4D-4E5F-8A9B-0C1D2E3F40" + n + "}").c_str()));
        ASSERT_TRUE(client.AddEntryItem(i, "installguid", "{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D}"));
        ASSERT_TRUE(client.AddEntryItem(i, "progstart", 1766160000000ll));
        ASSERT_TRUE(client.AddEntryItem(i, "gamestart", 1766160100000ll + i));
        ASSERT_TRUE(client.AddEntryItem(i, "gameend", 1766160200000ll + i));
        ASSERT_TRUE(client.AddEntryItem(i, "numruns", 12));
        ASSERT_TRUE(client.AddEntryItem(i, "numscoresubmits", (long long)i));
    }
    // Scrambled, the body is about twice the text: well past the 8 kB once refused.
    ASSERT_GT(client.GetOutputLength() * 2, 3 * 8192);
    int rank = 0;
    // This only starts the post. The rank is read after the polling below has completed, so the
    // variable must live until then.
    ASSERT_EQ(client.BeginPutToServer("classic_alltime", nullptr, 0, kRows, &rank, 0, nullptr), QORNETSCORES_WORKING);
    EXPECT_EQ(Poll([&] { return client.UpdateServerComm(); }), QORNETSCORES_COMPLETED);
    EXPECT_EQ(rank, 1); // the last row has the best score

    CServerReply reply;
    // Asks the server's table directly, without the client, so the count rests on what was stored.
    // The range ends at 50 so that surplus rows would be seen as well.
    app.Table().Dispatch(WIRE_PATH_LEADERBOARD, "action=getscores&board=classic_alltime&start=1&end=50", &reply);
    int rows = 0;
    for (size_t at = reply.m_sBody.find("&name["); at != std::string::npos; at = reply.m_sBody.find("&name[", at + 1))
        ++rows;
    EXPECT_EQ(rows, kRows) << reply.m_sBody.substr(0, 200);
    // Player 1 has the lowest score and so takes place 40. The closing ampersand keeps Player 10
    // to Player 19 from matching.
    EXPECT_NE(reply.m_sBody.find("name[40]=Player 1&"), std::string::npos);
    client.Term();
}

} // namespace
