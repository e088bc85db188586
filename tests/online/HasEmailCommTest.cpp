// The e-mail question's client: against the game's own server in-process (an ID before and after an
// address is tied to it, and IDs the server never issued), and against a loopback peer for the
// replies it must not read as an answer and a request cancelled while it runs.
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "ServerApp.h"
#include "game/kit/GameMgrOptions.h"
#include "game/kit/QorEncrypt.h"
#include "game/kit/WebWire.h"
#include "game/online/HasEmailComm.h"
#include "game/online/PartyComm.h"
#include "game/online/QorIDServerComm.h"
#include "game/online/QorServerPost.h"
#include "peers/HttpTestPeer.h"
#include "platform/host/HttpStream.h"
#include "support/TestEnv.h"

using lextest::HttpPeerReply;
using lextest::HttpPeerRequest;

namespace {

const std::string kKeyFile = std::string(LEX_SOURCE_DIR) + "/data/online/scrambler.key";

// Polls as a screen would, once a "frame", until the request has ended (the queue's own time-out
// ends every request).
HasEmailCommStatus Finish(CHasEmailComm& comm)
{
    HasEmailCommStatus st = comm.Update();
    while (st == HASEMAILCOMM_WAITING) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        st = comm.Update();
    }
    return st;
}

struct HasEmailComm : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str()));
        ASSERT_TRUE(g_QorServerPost.Init());
        snprintf(saved, sizeof(saved), "%s", g_sPartyServerHost);
        snprintf(savedGuid, sizeof(savedGuid), "%s", g_sAppGuid);
    }
    void TearDown() override
    {
        g_QorServerPost.Term();
        host::CHttpStream::SetConnectOverride("");
        snprintf(g_sPartyServerHost, sizeof(g_sPartyServerHost), "%s", saved);
        snprintf(g_sAppGuid, sizeof(g_sAppGuid), "%s", savedGuid);
    }
    char saved[256] = "";
    char savedGuid[64] = "";
};

TEST_F(HasEmailComm, TheServerSaysWhetherAnAddressIsTiedToTheID)
{
    std::string dir = lextest::MakeTempDir("hasemailcomm");
    ServerSettings settings;
    settings.m_nPort = 0;
    settings.m_sDataFile = dir + "/server.db";
    settings.m_sKeyFile = kKeyFile;
    CServerApp app;
    ASSERT_TRUE(app.Init(settings));
    ASSERT_TRUE(app.Start());
    snprintf(g_sPartyServerHost, sizeof(g_sPartyServerHost), "localhost:%d", app.Port());

    // An ID the server issued to this install, through the identity client.
    snprintf(g_sAppGuid, sizeof(g_sAppGuid), "%s", "G1");
    CQorIDServerComm ids;
    ASSERT_TRUE(ids.Init(g_sPartyServerHost, WIRE_RELATIVE(WIRE_PATH_MULTIGAME), "LX2", g_sAppGuid));
    ASSERT_TRUE(ids.GenerateID());
    while (ids.GetStatus() == QORIDSERVERCOMMSTATUS_WAITING)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    char id[64] = "";
    ASSERT_TRUE(ids.GetData(id, sizeof(id)));
    ids.Term();

    CHasEmailComm comm;
    ASSERT_TRUE(comm.Start(id));
    EXPECT_EQ(Finish(comm), HASEMAILCOMM_DONE);
    EXPECT_FALSE(comm.HasEmail());
    ASSERT_TRUE(ids.Init(g_sPartyServerHost, WIRE_RELATIVE(WIRE_PATH_MULTIGAME), "LX2", g_sAppGuid));
    ASSERT_TRUE(ids.AssociateEMailWithID("ann@example.org", id, "Ann"));
    while (ids.GetStatus() == QORIDSERVERCOMMSTATUS_WAITING)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(ids.GetStatus(), QORIDSERVERCOMMSTATUS_COMPLETED);
    ids.Term();
    ASSERT_TRUE(comm.Start(id));
    EXPECT_EQ(Finish(comm), HASEMAILCOMM_DONE);
    EXPECT_TRUE(comm.HasEmail());
    // The request is over: polling again changes nothing.
    EXPECT_EQ(comm.Update(), HASEMAILCOMM_DONE);
    // One it never issued, and one whose escaped form would add a field.
    // An ID the server could not have issued, and one whose escaped form would add a field: refused,
    // never read as "no address".
    for (const char* other : { "0123456789ABCDEF", "x&action=generateid" }) {
        ASSERT_TRUE(comm.Start(other)) << other;
        EXPECT_EQ(Finish(comm), HASEMAILCOMM_FAILED) << other;
        EXPECT_FALSE(comm.HasEmail()) << other;
    }
    EXPECT_FALSE(comm.Start(""));
    EXPECT_FALSE(comm.Start(nullptr));
    app.Term();
    lextest::RemoveTree(dir);
}

TEST_F(HasEmailComm, AReplyItDoesNotReadFailsAndACancelledRequestEnds)
{
    std::string answer;
    lextest::HttpTestPeer peer;
    ASSERT_TRUE(peer.Start([&](const HttpPeerRequest&) {
        HttpPeerReply r;
        if (answer.empty())
            r.kind = HttpPeerReply::SILENT;
        r.body = answer;
        return r;
    }));
    host::CHttpStream::SetConnectOverride(peer.Address().c_str());
    snprintf(g_sPartyServerHost, sizeof(g_sPartyServerHost), "localhost.test");
    CHasEmailComm comm;
    for (const char* reply : { "retval=error&reason=unknownaction", "retval=ok&sendok=true" }) {
        answer = reply;
        ASSERT_TRUE(comm.Start("ANN"));
        EXPECT_EQ(Finish(comm), HASEMAILCOMM_FAILED) << reply;
        EXPECT_FALSE(comm.HasEmail());
    }
    answer.clear();
    ASSERT_TRUE(comm.Start("ANN"));
    EXPECT_EQ(comm.Update(), HASEMAILCOMM_WAITING);
    comm.Cancel();
    EXPECT_EQ(comm.Update(), HASEMAILCOMM_NONE);
    // The queue lets the cancelled request go.
    while (g_QorServerPost.NumPostsWorking() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    peer.Stop();
}

} // namespace
