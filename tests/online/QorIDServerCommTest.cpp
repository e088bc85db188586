// The player-identity client against a loopback service: the request texts, the judging of each
// action's replies, superseded and cancelled requests, and what stays the same across a second Init.
#include <cstring>
#include <string>

#include "game/online/QorIDServerComm.h"
#include "online/ScoresTestSupport.h"

using scorestest::Answer;

namespace {

// Drives CQorIDServerComm through its request calls and checks both sides: the body texts that
// reach the loopback service and the verdict on each reply. A request call only queues; the test
// then waits for the status to leave "waiting" and asks GetData, which judges the reply by the
// action that was sent. Completion and success are thus separate answers. The client keeps one
// current request, so tests that want every body delivered must wait between calls. The path
// constant is shared by the tests and is expected back with a slash in front.
const char kFile[] = "QorLX2MultiGameServer/QorLX2MultiGameServer";

struct Identity : scorestest::OnlineFixture {
    void TearDown() override
    {
        // The client is ended before the base fixture is torn down, so it is finished while that
        // fixture is still in place.
        id.Term();
        OnlineFixture::TearDown();
    }
    int Wait()
    {
        // Poll goes on while it sees 1, which is this client's "completed": shift the codes.
        return Poll([&] {
            // Waiting is passed as 1 to keep Poll going. Completed, itself 1, becomes 11, which
            // ends Poll, and taking 10 off restores it.
            int s = id.GetStatus();
            return s == QORIDSERVERCOMMSTATUS_WAITING ? 1 : s + 10;
        }) - 10;
    }
    // Looks for the whole text among all bodies received, in any order, so a missing or extra
    // field counts as not sent.
    bool Sent(const std::string& body)
    {
        for (auto& b : Bodies())
            if (b == body)
                return true;
        return false;
    }
    std::string reply = "retval=ok";
    CQorIDServerComm id;
};

TEST_F(Identity, RepliesAreJudgedByAction)
{
    // Reads the reply member at the time of each request, so assigning it before a call is enough
    // to change the answer.
    handler = [&](const lextest::HttpPeerRequest&) { return Answer(reply); };
    ASSERT_TRUE(id.Init("id.lex.test", kFile, "LX2", "guid-7"));
    EXPECT_EQ(id.GetStatus(), QORIDSERVERCOMMSTATUS_NONE);
    std::string id100(100, 'k');
    // Each action has its own test of success. Action 1 needs something after "data=" and keeps
    // all of it, even a later "&more=2". Action 2 takes exactly "retval=ok", so a lone "&" behind
    // it fails. Actions 3 and 4 need "sendok=true" and "valid=true", and 3 allows further fields
    // after it.
    struct {
        int action;
        const char* reply;
        bool ok;
        const char* data;
    } cases[] = {
        { 1, "retval=ok&data=AB12CD34", true, "AB12CD34" },
        { 1, "retval=ok&data=", false, "" },
        { 1, "retval=ok&data=X1&more=2", true, "X1&more=2" },
        { 2, "retval=ok", true, "" },
        { 2, "retval=ok&", false, "" },
        { 2, "retval=okay", false, "" },
        { 3, "retval=ok&sendok=true&n=2", true, "" },
        { 3, "retval=ok&sendok=false", false, "" },
        { 4, "retval=ok&valid=true", true, "" },
        { 4, "retval=ok&valid=yes", false, "" },
    };
    for (auto& c : cases) {
        reply = c.reply;
        bool queued = c.action == 1 ? id.GenerateID()
            : c.action == 2         ? id.AssociateEMailWithID("a@b.test", "AB12", "Ann")
            : c.action == 3         ? id.SendEMailAssociations("a@b.test")
                                    : id.ValidateID("AB12");
        ASSERT_TRUE(queued) << c.reply;
        // Replies not beginning "retval=ok" never complete: the queue itself refuses them.
        ASSERT_EQ(Wait(), QORIDSERVERCOMMSTATUS_COMPLETED) << c.reply;
        char data[64] = "";
        // Rows expected to fail have completed as well: "retval=okay" begins with "retval=ok", so
        // it passes the queue and is turned down only here.
        EXPECT_EQ(id.GetData(data, sizeof(data)), c.ok) << c.reply;
        if (c.action == 1 && c.ok) {
            EXPECT_STREQ(data, c.data);
        }
    }

    reply = "retval=ok&data=" + id100;
    ASSERT_TRUE(id.GenerateID());
    ASSERT_EQ(Wait(), QORIDSERVERCOMMSTATUS_COMPLETED);
    char data[64];
    EXPECT_TRUE(id.GetData(data, sizeof(data)));
    // 100 characters into 64 bytes leaves 63 and the NUL; the cut is not reported, as GetData
    // still returns true.
    EXPECT_EQ(std::string(data), id100.substr(0, 63));
    // With no buffer the call gives just the verdict.
    EXPECT_TRUE(id.GetData(nullptr, 0));

    EXPECT_TRUE(Sent("action=generateid&game=LX2&installguid=guid-7"));
    EXPECT_TRUE(Sent("action=associateemail&id=AB12&email=a@b.test&name=Ann&game=LX2&installguid=guid-7"));
    EXPECT_TRUE(Sent("action=recoverbyemail&email=a@b.test&game=LX2&installguid=guid-7"));
    EXPECT_TRUE(Sent("action=validatecrc&id=AB12&game=LX2&installguid=guid-7"));
    EXPECT_EQ(peer.Requests()[0].path, std::string("/") + kFile);
}

TEST_F(Identity, RequestsNeedTheirTextsAndKeepToTheirFields)
{
    EXPECT_FALSE(id.GenerateID());
    EXPECT_FALSE(id.Init("", kFile, nullptr, nullptr));
    EXPECT_FALSE(id.Init("localhost", nullptr, nullptr, nullptr));
    // The two refused calls above leave the client open to a proper Init. The game and install
    // texts may be null; the host and path may not.
    ASSERT_TRUE(id.Init("id.lex.test", kFile, nullptr, nullptr));
    EXPECT_TRUE(id.Init("elsewhere", "/other", "X", "Y")); // the first texts stay
    EXPECT_FALSE(id.AssociateEMailWithID("a@b.test", "", "Ann"));
    EXPECT_FALSE(id.AssociateEMailWithID("a@b.test", "ID", nullptr));
    EXPECT_FALSE(id.SendEMailAssociations(""));
    EXPECT_FALSE(id.ValidateID(nullptr));
    EXPECT_FALSE(id.SendEMailAssociations(std::string(600, 'e').c_str()));

    ASSERT_TRUE(id.GenerateID());
    // Without this wait the next request would supersede the first, and its body might never
    // arrive.
    Wait();
    // A name holding "&" and "=" cannot add a field of its own.
    ASSERT_TRUE(id.AssociateEMailWithID("a@b.test", "ID9", "Bo&id=X"));
    Wait();
    auto bodies = Bodies();
    // Only the two good requests arrived, so the refused calls above put nothing on the wire.
    ASSERT_EQ(bodies.size(), 2u);
    // Null game and install texts drop their fields altogether instead of sending them empty.
    EXPECT_EQ(bodies[0], "action=generateid");
    // Each reserved character becomes a backslash and its three-digit octal code: "&" is 38, octal
    // 046, and "=" is 61, octal 075.
    EXPECT_EQ(bodies[1], "action=associateemail&id=ID9&email=a@b.test&name=Bo\\046id\\075X");
    EXPECT_EQ(peer.Requests()[0].path, std::string("/") + kFile);
}

TEST_F(Identity, ANewRequestSupersedesOneStillWaiting)
{
    handler = [](const lextest::HttpPeerRequest& r) {
        // The body arrives scrambled, so it has to be unscrambled before the action can be
        // recognised.
        if (scorestest::Unscramble(r.body).find("validatecrc") != std::string::npos) {
            lextest::HttpPeerReply silent;
            silent.kind = lextest::HttpPeerReply::SILENT;
            return silent;
        }
        return Answer("retval=ok&data=NEW1");
    };
    ASSERT_TRUE(id.Init("id.lex.test", kFile, "LX2", nullptr));
    ASSERT_TRUE(id.ValidateID("OLD"));
    EXPECT_EQ(id.GetStatus(), QORIDSERVERCOMMSTATUS_WAITING);
    ASSERT_TRUE(id.GenerateID());
    // The old request is never answered, so completing here shows that the new one did not queue
    // up behind it.
    ASSERT_EQ(Wait(), QORIDSERVERCOMMSTATUS_COMPLETED);
    char data[64];
    EXPECT_TRUE(id.GetData(data, sizeof(data)));
    EXPECT_STREQ(data, "NEW1");

    ASSERT_TRUE(id.ValidateID("OLD"));
    id.Cancel();
    // Cancel goes back to "none" and not to an error, the same status as after Init.
    EXPECT_EQ(id.GetStatus(), QORIDSERVERCOMMSTATUS_NONE);
    id.Term();
    EXPECT_EQ(id.GetStatus(), QORIDSERVERCOMMSTATUS_NONE);
    EXPECT_FALSE(id.GetData(data, sizeof(data)));
}

} // namespace
