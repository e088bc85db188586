// The example client, as a new client's tests would go: against the game's own server in-process
// (the answer for an ID the server issued and for one it did not), and against a loopback peer for
// the replies it must not read as an answer and a request cancelled while it runs.
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "ServerApp.h"
#include "game/kit/GameMgrOptions.h"
#include "core/web/QorEncrypt.h"
#include "core/web/WebWire.h"
#include "game/online/ExampleComm.h"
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
ExampleCommStatus Finish(CExampleComm& comm)
{
    ExampleCommStatus st = comm.Update();
    while (st == EXAMPLECOMM_WAITING) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        st = comm.Update();
    }
    return st;
}

struct ExampleComm : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str()));
        ASSERT_TRUE(g_QorServerPost.Init());
        snprintf(saved, sizeof(saved), "%s", g_sPartyServerHost);
    }
    void TearDown() override
    {
        g_QorServerPost.Term();
        host::CHttpStream::SetConnectOverride("");
        snprintf(g_sPartyServerHost, sizeof(g_sPartyServerHost), "%s", saved);
    }
    char saved[256] = "";
};

TEST_F(ExampleComm, TheServerSaysWhetherItIssuedTheID)
{
    std::string dir = lextest::MakeTempDir("examplecomm");
    ServerSettings settings;
    settings.m_nPort = 0;
    settings.m_sDataFile = dir + "/server.db";
    settings.m_sKeyFile = kKeyFile;
    CServerApp app;
    ASSERT_TRUE(app.Init(settings));
    ASSERT_TRUE(app.Start());
    snprintf(g_sPartyServerHost, sizeof(g_sPartyServerHost), "localhost:%d", app.Port());

    // An ID the server issued, through the identity client.
    CQorIDServerComm ids;
    ASSERT_TRUE(ids.Init(g_sPartyServerHost, WIRE_RELATIVE(WIRE_PATH_MULTIGAME), "LX2", g_sAppGuid));
    ASSERT_TRUE(ids.GenerateID());
    while (ids.GetStatus() == QORIDSERVERCOMMSTATUS_WAITING)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    char id[64] = "";
    ASSERT_TRUE(ids.GetData(id, sizeof(id)));
    ids.Term();

    CExampleComm comm;
    ASSERT_TRUE(comm.Start(id));
    EXPECT_EQ(Finish(comm), EXAMPLECOMM_DONE);
    EXPECT_TRUE(comm.Valid());
    // The request is over: polling again changes nothing.
    EXPECT_EQ(comm.Update(), EXAMPLECOMM_DONE);
    // One it never issued, and one whose escaped form would add a field.
    for (const char* other : { "0123456789ABCDEF", "x&action=generateid" }) {
        ASSERT_TRUE(comm.Start(other)) << other;
        EXPECT_EQ(Finish(comm), EXAMPLECOMM_DONE) << other;
        EXPECT_FALSE(comm.Valid()) << other;
    }
    EXPECT_FALSE(comm.Start(""));
    EXPECT_FALSE(comm.Start(nullptr));
    app.Term();
    lextest::RemoveTree(dir);
}

TEST_F(ExampleComm, AReplyItDoesNotReadFailsAndACancelledRequestEnds)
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
    CExampleComm comm;
    for (const char* reply : { "retval=error&reason=unknownaction", "retval=ok&sendok=true" }) {
        answer = reply;
        ASSERT_TRUE(comm.Start("ANN"));
        EXPECT_EQ(Finish(comm), EXAMPLECOMM_FAILED) << reply;
        EXPECT_FALSE(comm.Valid());
    }
    answer.clear();
    ASSERT_TRUE(comm.Start("ANN"));
    EXPECT_EQ(comm.Update(), EXAMPLECOMM_WAITING);
    comm.Cancel();
    EXPECT_EQ(comm.Update(), EXAMPLECOMM_NONE);
    // The queue lets the cancelled request go.
    while (g_QorServerPost.NumPostsWorking() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    peer.Stop();
}

} // namespace
