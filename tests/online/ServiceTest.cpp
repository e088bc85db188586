// The one post and the one reader of the [servers] keys: each row's host key names a setting the
// reader fills, a missing key keeps or empties its setting as its row says, and a row's path, flags
// and form reach the peer as the clients have always sent them.
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "core/web/QorEncrypt.h"
#include "game/kit/ScoreContext.h"
#include "game/online/PartyComm.h"
#include "game/online/PhraseServer.h"
#include "game/online/QorServerPost.h"
#include "game/online/Service.h"
#include "peers/HttpTestPeer.h"
#include "platform/host/HttpStream.h"

using lextest::HttpPeerReply;
using lextest::HttpPeerRequest;

namespace {

const std::string kKeyFile = std::string(LEX_SOURCE_DIR) + "/data/online/scrambler.key";

TEST(Service, EveryRowsHostKeyIsOneTheReaderFills)
{
    for (const WireEndpoint& e : kWireEndpoints) {
        if (e.sHostKey) {
            EXPECT_NE(Service_Host(e.sHostKey), nullptr) << e.sPath << " " << e.sAction << ": " << e.sHostKey;
        }
    }
    // The clients read the globals the rows' keys fill.
    EXPECT_EQ(Service_Host(WIRE_HOST_PHRASES), g_sPhraseServerHost);
    EXPECT_EQ(Service_Host(WIRE_HOST_MULTIGAME), g_sPartyServerHost);
    EXPECT_EQ(Service_Host(WIRE_HOST_HIGHSCORE), g_sHighScoreServerBase);
    EXPECT_EQ(Service_Host(WIRE_HOST_TELLFRIEND), g_sTellFriendServerHost);
    EXPECT_EQ(Service_Host("nosuchkey"), nullptr);
}

// No information file is loaded here, so every key is missing.
TEST(Service, AMissingKeyKeepsTheGamesDefaultOrEmptiesTheSetting)
{
    snprintf(g_sPartyServerHost, sizeof(g_sPartyServerHost), "party.test");
    snprintf(g_sTellFriendServerHost, sizeof(g_sTellFriendServerHost), "friend.test");
    snprintf(g_sPhraseServerHost, sizeof(g_sPhraseServerHost), "phrases.test");
    snprintf(g_sPhraseGetPassword, sizeof(g_sPhraseGetPassword), "pw");
    // One service's keys alone.
    Service_LoadHosts(WIRE_HOST_PHRASES);
    EXPECT_STREQ(g_sPhraseServerHost, "");
    EXPECT_STREQ(g_sPhraseGetPassword, "");
    EXPECT_STREQ(g_sTellFriendServerHost, "friend.test");
    Service_LoadHosts();
    EXPECT_STREQ(g_sPartyServerHost, "party.test");
    EXPECT_STREQ(g_sTellFriendServerHost, "");
    snprintf(g_sPartyServerHost, sizeof(g_sPartyServerHost), "localhost");
}

struct ServicePost : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str()));
        ASSERT_TRUE(peer.Start([](const HttpPeerRequest&) {
            HttpPeerReply r;
            r.body = "retval=ok";
            return r;
        }));
        host::CHttpStream::SetConnectOverride(peer.Address().c_str());
        ASSERT_TRUE(queue.Init());
    }
    void TearDown() override
    {
        queue.Term();
        host::CHttpStream::SetConnectOverride("");
        peer.Stop();
    }
    int WaitEnd(CQorServerPostTracker* t)
    {
        int st = queue.GetState(t);
        for (int i = 0; i < 10000 && st == QORSERVERPOST_STATE_WAITING; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            st = queue.GetState(t);
        }
        queue.ReleaseTracker(t);
        return st;
    }
    static std::string Unscramble(const std::string& body)
    {
        std::vector<char> out(body.size() + 1);
        return qorDecryptFromHTTPString(body.c_str(), out.data(), (int)out.size(), 0) == 1
            ? std::string(out.data())
            : "<not scrambled>";
    }

    lextest::HttpTestPeer peer;
    CQorServerPost queue;
};

// The path as the peer reads it and the body as it travels: scrambled unless the row says raw, a raw
// text with its closing NUL. The identity, party and tell-a-friend rows post their path without its
// "/", so a host given with a trailing "/" still gets one "/" before the path.
TEST_F(ServicePost, TheRowsPathFlagsAndFormReachThePeerAsTheClientsSentThem)
{
    struct Case {
        const WireEndpoint& row;
        const char* host;
        const char* path;
        bool raw;
    };
    const Case cases[] = {
        { kWireGetStats, "lex.test/", "/QorLX2MultiGameServer/QorLX2MultiGameServer", false },
        { kWirePartyCheck, "lex.test/", "/QorLX2MultiGameServer/QorLX2MultiGameServer", false },
        { kWireTellFriendCheck, "lex.test/", "/QorTellAFriendServer/QorTellAFriendServer", false },
        { kWirePhraseGet, "lex.test", "/QorLX2PhraseServlet/QorLX2PhraseServlet", false },
        { kWireGetScores, "lex.test", "/QorLeaderBoard1Servlet/QorLeaderBoard1Servlet", false },
        { kWireAddEmail, "lex.test", "/QorEmailCaptureServer/QorEmailCaptureServer", true },
        { kWireAddEmailRedundant, "lex.test", "/QorEmailCaptureServer/QorEmailCaptureServer", false },
    };
    const std::string form = "action=x&name=A\\046B";
    size_t seen = 0;
    for (const Case& c : cases) {
        ServiceRoute route;
        route.pQueue = &queue;
        route.sHost = c.host;
        route.nFlags = WIRE_POST_FIXED_URL;
        char reply[64] = "";
        CQorServerPostTracker* t = nullptr;
        ASSERT_TRUE(Service_Post(c.row, form.c_str(), reply, sizeof(reply), &t, route)) << c.path;
        EXPECT_EQ(WaitEnd(t), QORSERVERPOST_STATE_COMPLETED) << c.path;
        EXPECT_STREQ(reply, "retval=ok") << c.path;
        auto reqs = peer.Requests();
        ASSERT_EQ(reqs.size(), seen + 1) << c.path;
        const HttpPeerRequest& r = reqs[seen++];
        EXPECT_EQ(r.path, c.path);
        if (c.raw) {
            EXPECT_EQ(r.body, form + std::string(1, '\0')) << c.path;
        } else {
            EXPECT_EQ(Unscramble(r.body), form) << c.path;
        }
    }
    // A path the client was given goes as it was given.
    ServiceRoute given;
    given.pQueue = &queue;
    given.sHost = "lex.test";
    given.sPath = "Other/Place";
    given.nFlags = WIRE_POST_FIXED_URL;
    CQorServerPostTracker* t = nullptr;
    ASSERT_TRUE(Service_Post(kWireGetStats, "a=1", nullptr, 0, &t, given));
    EXPECT_EQ(WaitEnd(t), QORSERVERPOST_STATE_COMPLETED);
    ASSERT_EQ(peer.Requests().size(), seen + 1);
    EXPECT_EQ(peer.Requests()[seen].path, "/Other/Place");
    // A row whose key no setting has is refused, not posted to an empty host.
    ServiceRoute ownQueue;
    ownQueue.pQueue = &queue;
    EXPECT_FALSE(Service_Post(
        WireEndpoint { "/p", "a", "nosuchkey", 0, 5, 1, 1 }, "a=1", nullptr, 0, nullptr, ownQueue));
    // Nothing to send is refused before it reaches the queue.
    EXPECT_FALSE(Service_Post(kWireGetStats, "", nullptr, 0, nullptr, given));
    EXPECT_FALSE(Service_Post(kWireGetStats, (const char*)nullptr, nullptr, 0, nullptr, given));
}

} // namespace
