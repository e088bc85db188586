// The connection check against a loopback peer: a page that loads, an error page, nothing listening,
// a server that never answers ended by Term, and the arguments Init refuses.
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "game/online/QorCheckINetConn.h"
#include "peers/HttpTestPeer.h"

using lextest::HttpPeerReply;
using lextest::HttpPeerRequest;

namespace {

// Polls every 2 ms until the state leaves WAITING, for 5000 rounds or at least 10 seconds. A check
// that never settles comes back as WAITING, so the caller's comparison fails instead of the test
// hanging.
int WaitCheck(CQorCheckINetConn& c)
{
    int st = c.GetState();
    for (int i = 0; i < 5000 && st == QORCHECKINETCONN_STATE_WAITING; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        st = c.GetState();
    }
    return st;
}

TEST(QorCheckINetConn, ReportsWhetherThePageLoaded)
{
    lextest::HttpTestPeer peer;
    ASSERT_TRUE(peer.Start([](const HttpPeerRequest& r) {
        HttpPeerReply rep;
        // The path picks the outcome: /missing gets 404, /hang gets no answer, and anything else,
        // such as /page, gets 200.
        rep.status = r.path == "/missing" ? 404 : 200;
        rep.kind = r.path == "/hang" ? HttpPeerReply::SILENT : HttpPeerReply::ANSWER;
        rep.body = "<html></html>";
        return rep;
    }));
    std::string base = "http://" + peer.Address();

    CQorCheckINetConn check;
    EXPECT_EQ(check.GetState(), QORCHECKINETCONN_STATE_NONE);
    // An empty address and a zero second argument are each refused, and the state must stay NONE.
    EXPECT_FALSE(check.Init("", 15));
    EXPECT_FALSE(check.Init((base + "/").c_str(), 0));
    EXPECT_EQ(check.GetState(), QORCHECKINETCONN_STATE_NONE);

    ASSERT_TRUE(check.Init((base + "/page").c_str(), 15));
    // Without a Term in between, a second Init is refused and the first check still reports.
    EXPECT_FALSE(check.Init((base + "/page").c_str(), 15));
    EXPECT_EQ(WaitCheck(check), QORCHECKINETCONN_STATE_CONNECTION_OK);
    EXPECT_EQ(check.GetState(), QORCHECKINETCONN_STATE_CONNECTION_OK);
    check.Term();

    ASSERT_TRUE(check.Init((base + "/missing").c_str(), 15));
    EXPECT_EQ(WaitCheck(check), QORCHECKINETCONN_STATE_NO_CONNECTION);
    check.Term();

    // A server that never answers: the check waits until its owner ends it.
    ASSERT_TRUE(check.Init((base + "/hang").c_str(), 15));
    // The pause gives a wrong early result time to show; straight after Init, WAITING would prove
    // little.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(check.GetState(), QORCHECKINETCONN_STATE_WAITING);
    auto t0 = std::chrono::steady_clock::now();
    check.Term();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_EQ(check.GetState(), QORCHECKINETCONN_STATE_NONE);

    // Copied before Stop so the last check aims at the port the peer has just given up.
    std::string dead = peer.Address();
    peer.Stop();
    ASSERT_TRUE(check.Init(("http://" + dead + "/page").c_str(), 15));
    EXPECT_EQ(WaitCheck(check), QORCHECKINETCONN_STATE_NO_CONNECTION);
    check.Term();
}

} // namespace
