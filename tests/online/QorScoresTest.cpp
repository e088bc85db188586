// The older score-board client against a loopback peer: the scrambled post with its header and the
// rank read back by whole key, the get with its range, the move to the next host after a failure, the
// whole-key lookup, and the scrambled preference cache.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/web/QorEncrypt.h"
#include "game/online/QorScores.h"
#include "peers/HttpTestPeer.h"
#include "platform/host/HttpStream.h"
#include "platform/win/Profile.h"

using lextest::HttpPeerReply;
using lextest::HttpPeerRequest;

namespace {

// The path starts at the source tree set by the build, so the tests do not depend on the directory
// they run in.
const std::string kKeyFile = std::string(LEX_SOURCE_DIR) + "/data/online/scrambler.key";

// The buffer is as long as the body plus one and starts as zeros, so it ends in a null even if
// nothing is written to it. Returning the pointer builds a std::string before the buffer goes
// away.
std::string Unscramble(const std::string& body)
{
    std::vector<char> out(body.size() + 1);
    qorDecryptFromHTTPString(body.c_str(), out.data(), (int)out.size(), 0);
    return out.data();
}

// Connections for every host name go to the one loopback peer, which can still tell the names
// apart by the host in the request. That lets a test make a single host fail.
struct LegacyScores : ::testing::Test {
    void SetUp() override
    {
        // The key has to be loaded before anything is scrambled or read back.
        ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str()));
        ASSERT_TRUE(peer.Start([this](const HttpPeerRequest& r) {
            HttpPeerReply rep;
            // An empty failHost would match every host at position 0, so the second test is needed
            // to keep the peer answering by default.
            if (r.host.rfind(failHost, 0) == 0 && !failHost.empty())
                rep.kind = HttpPeerReply::CLOSE;
            rep.body = reply;
            return rep;
        }));
        // The peer has to be started first, since its address is used here.
        host::CHttpStream::SetConnectOverride(peer.Address().c_str());
    }
    void TearDown() override
    {
        // The override is static and would outlast the test, so it is cleared before the peer it
        // points to stops.
        host::CHttpStream::SetConnectOverride("");
        peer.Stop();
    }
    std::string reply = "retval=ok";
    std::string failHost;
    // Declared last and so destroyed first, while the reply and failHost its handler reads still
    // exist.
    lextest::HttpTestPeer peer;
};

TEST_F(LegacyScores, PostGetAndTheNextHostAfterAFailure)
{
    CQorScores s;
    ASSERT_TRUE(s.Init("scores.test", "Board/Svc", "lx2", 7, true));
    // The current host name is a static member of the class. It is copied here so that exactly
    // this host can be made to fail later.
    std::string first = CQorScores::m_sServer;
    EXPECT_EQ(first.rfind("primary", 0), 0u);
    // There are no entries yet, so the post is refused and the peer sees no request, as the count
    // of one further down confirms.
    EXPECT_FALSE(s.PostEntriesToServer("classic", nullptr, 0, 1, nullptr));
    EXPECT_TRUE(s.AddEntryItem(1, "name", "A&B"));
    EXPECT_TRUE(s.AddEntryItem(1, "score", 120));
    EXPECT_FALSE(s.AddEntryItem(0, "name", "x"));
    EXPECT_FALSE(s.AddEntryItem(1, "name", std::string(129, 'x').c_str()));
    reply = "retval=ok&dailyrank[1]=9&rank[1]=4";
    int rank = 0;
    char out[64];
    // Unlike the queued client, this call returns only when the reply is in, so the rank, the
    // reply text and the emptied output can be checked at once.
    ASSERT_TRUE(s.PostEntriesToServer("classic", out, sizeof(out), 1, &rank));
    EXPECT_EQ(rank, 4);
    EXPECT_STREQ(out, "retval=ok&dailyrank[1]=9&rank[1]=4");
    EXPECT_EQ(s.GetOutputLength(), 0);
    auto reqs = peer.Requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].path, "/Board/Svc");
    EXPECT_EQ(Unscramble(reqs[0].body), "name[1]=A\\046B&score[1]=120&action=addscores&game=lx2&board=classic&version=7");

    // The first host fails: the next name takes the second attempt.
    failHost = first;
    reply = "retval=ok&name[1]=Ann&score[1]=55&won[1]=TRUE";
    ASSERT_TRUE(s.GetEntriesFromServer("classic", 1, 10, nullptr, 0));
    EXPECT_NE(CQorScores::m_sServer, first);
    // One post, one get closed by the failing host and one get answered by the next host make
    // three.
    EXPECT_EQ(peer.Requests().size(), 3u);
    reqs = peer.Requests();
    EXPECT_EQ(Unscramble(reqs.back().body), "action=getscores&board=classic&game=lx2&version=7&start=1&end=10");
    EXPECT_EQ(s.GetEntryItemInt(1, "score", -1), 55);
    EXPECT_TRUE(s.GetEntryItemBool(1, "won", false));
    EXPECT_EQ(s.GetEntryItemInt(2, "score", -1), -1);
    // A reply that arrives but does not say "retval=ok" counts as a failure too.
    reply = "retval=no";
    EXPECT_FALSE(s.GetEntriesFromServer("classic", 1, 10, nullptr, 0));
    EXPECT_FALSE(s.GetEntriesFromServer("classic", 0, 10, nullptr, 0));
    EXPECT_FALSE(s.GetEntriesFromServer("classic", 5, 4, nullptr, 0));
}

TEST_F(LegacyScores, WholeKeysAndTheCache)
{
    char out[16];
    EXPECT_TRUE(CQorScores::GetItemFromBuffer("dailyrank[2]=9&rank[2]=3", "rank[2]", out, sizeof(out)));
    EXPECT_STREQ(out, "3");
    EXPECT_FALSE(CQorScores::GetItemFromBuffer("dailyrank[2]=9", "rank[2]", out, sizeof(out)));
    // An empty value at the end of the text counts as missing.
    EXPECT_FALSE(CQorScores::GetItemFromBuffer("a=", "a", out, sizeof(out)));

    CQorScores s;
    ASSERT_TRUE(s.Init("scores.test", "Board/Svc", "lx2", "v1", false));
    s.AddEntryItem(1, "name", "Eve");
    ASSERT_TRUE(s.WriteEntriesToIni("legacy", nullptr, "Scores"));
    char stored[512];
    GetPrivateProfileString("Scores", "legacy", "", stored, sizeof(stored), nullptr);
    EXPECT_EQ(std::string(stored).find("Eve"), std::string::npos);
    // A second client does the reading, so the row can only have come from the preferences and not
    // from the memory of the first.
    CQorScores t;
    ASSERT_TRUE(t.Init("scores.test", "Board/Svc", "lx2", "v1", false));
    ASSERT_TRUE(t.GetEntriesFromIni("legacy", nullptr, "Scores"));
    ASSERT_TRUE(t.GetEntryItem(1, "name", out, sizeof(out)));
    EXPECT_STREQ(out, "Eve");
    // The entry has the outer form of a scrambled one, but its data is not accepted, so the read
    // fails just as it does for an entry that does not exist.
    WritePrivateProfileString("Scores", "broken", "action=decrypt&type=qorenc1&key=0&data=zz", nullptr);
    EXPECT_FALSE(t.GetEntriesFromIni("broken", nullptr, "Scores"));
    EXPECT_FALSE(t.GetEntriesFromIni("absent", nullptr, "Scores"));
}

} // namespace
