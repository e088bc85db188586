// The HTTP post engine against a loopback peer: the address it builds, the three modes, replies cut
// at the buffer, error pages, refused connections, time-outs, cancelling a worker and the limit of
// posts initialised at once. Every request is sent to the peer, whatever host its address names.
#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "game/online/QorHTTPPost.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "std/QorSystem.h"
#include "peers/HttpTestPeer.h"
#include "platform/host/HttpStream.h"

using lextest::HttpPeerReply;
using lextest::HttpPeerRequest;

namespace {

// Exercises CQorHTTPPost through its whole life: Init, Post, driving or waiting until the state
// settles, then Term before the object is initialised again. The fixture starts the loopback peer,
// points the process-wide connect override at it and clears that override afterwards, so one
// test's peer does not leak into the next. Replies come from a replaceable handler, and the peer's
// record of requests shows what really went over the wire. The last test runs without the fixture
// because it checks only argument rules, state classes and the pool, and posts nothing to a peer.
struct HttpPost : ::testing::Test {
    void SetUp() override
    {
        // The lambda looks up the handler member on each request instead of copying it, so a test
        // can assign a new handler after the peer has started.
        ASSERT_TRUE(peer.Start([this](const HttpPeerRequest& r) { return handler(r); }));
        host::CHttpStream::SetConnectOverride(peer.Address().c_str());
    }
    void TearDown() override
    {
        host::CHttpStream::SetConnectOverride("");
        peer.Stop();
    }
    // Runs an asynchronous-update post to its end.
    int RunUpdates(CQorHTTPPost& post)
    {
        int st = post.GetState();
        // STARTING_POST has to be tested by itself because IsStateWaiting does not count it;
        // without it the loop would stop before the first Update. The 2000 rounds of 2 ms bound a
        // stuck post to roughly four seconds, after which the unfinished state is returned and the
        // caller's check fails.
        for (int i = 0;
             i < 2000 && (CQorHTTPPost::IsStateWaiting(st) || st == QORHTTPPOST_STATE_STARTING_POST); ++i) {
            st = post.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return st;
    }

    // Declared before the peer, so it is built first and destroyed last, and outlives the peer
    // that calls it. The default echoes the request body, which lets a test prove that the reply
    // belongs to its own request.
    std::function<HttpPeerReply(const HttpPeerRequest&)> handler = [](const HttpPeerRequest& r) {
        HttpPeerReply rep;
        rep.body = "retval=ok&echo=" + r.body;
        return rep;
    };
    lextest::HttpTestPeer peer;
};

TEST_F(HttpPost, BuildsTheAddressFromHostAndPath)
{
    // One slash is put in when neither side has one, and none when either side does; when both do,
    // both stay, giving "//svc". The last row shows two forms of one address: GetAddress keeps the
    // space as given, while the request path carries it as %20. The %20 already there is not
    // escaped a second time.
    struct {
        const char* url;
        const char* file;
        const char* address;
        const char* path;
    } cases[] = {
        { "scores.lex.test", "svc/put", "http://scores.lex.test/svc/put", "/svc/put" },
        { "scores.lex.test/", "svc", "http://scores.lex.test/svc", "/svc" },
        { "scores.lex.test", "/svc", "http://scores.lex.test/svc", "/svc" },
        { "http://scores.lex.test/", "/svc", "http://scores.lex.test//svc", "//svc" },
        { "http://scores.lex.test/base", "a b%20c", "http://scores.lex.test/base/a b%20c",
            "/base/a%20b%20c" },
    };
    for (auto& c : cases) {
        CQorHTTPPost post;
        ASSERT_EQ(post.Init(c.url, c.file, QORHTTPPOST_MODE_SYNCHRONOUS, 5), QORHTTPPOST_STATE_INITIALIZED);
        char reply[256];
        EXPECT_EQ(post.Post("k=v", reply, sizeof(reply)), QORHTTPPOST_STATE_COMPLETED) << c.url;
        EXPECT_STREQ(post.GetAddress(), c.address);
        post.Term();
    }
    // The posts are synchronous and run one after another, so request i belongs to case i.
    auto reqs = peer.Requests();
    ASSERT_EQ(reqs.size(), 5u);
    for (size_t i = 0; i < reqs.size(); ++i) {
        EXPECT_EQ(reqs[i].path, cases[i].path);
        EXPECT_EQ(reqs[i].method, "POST");
        EXPECT_EQ(reqs[i].body, "k=v");
    }
    // The connection went to the loopback peer, yet the Host seen there is still the one given to
    // Init: the override changes where the link goes, not what the request says.
    EXPECT_EQ(reqs[0].host, "scores.lex.test");
    // Longer than the address buffer: refused at Init.
    CQorHTTPPost post;
    std::string longFile(600, 'f');
    EXPECT_EQ(post.Init("h.lex.test", longFile.c_str(), QORHTTPPOST_MODE_SYNCHRONOUS, 5),
        QORHTTPPOST_STATE_ERROR_INVALID_PARAMETERS);
    EXPECT_FALSE(post.GetInitialized());
}

TEST_F(HttpPost, EveryModeCollectsTheReply)
{
    for (QorHTTPPostMode mode : { QORHTTPPOST_MODE_SYNCHRONOUS, QORHTTPPOST_MODE_ASYNCHRONOUS_UPDATE,
             QORHTTPPOST_MODE_ASYNCHRONOUS_THREAD }) {
        CQorHTTPPost post;
        ASSERT_EQ(post.Init("svc.lex.test", "/p", mode, 5), QORHTTPPOST_STATE_INITIALIZED);
        char reply[128];
        const char body[] = "a=1&b=2";
        // This overload takes an explicit length; sizeof less one leaves out the closing NUL, so 7
        // bytes are sent.
        int st = post.Post(body, sizeof(body) - 1, reply, sizeof(reply));
        if (mode == QORHTTPPOST_MODE_ASYNCHRONOUS_UPDATE) {
            // In update mode Post only sets the request up; the later Update calls carry it
            // forward.
            EXPECT_EQ(st, QORHTTPPOST_STATE_STARTING_POST);
            st = RunUpdates(post);
        } else if (mode == QORHTTPPOST_MODE_ASYNCHRONOUS_THREAD) {
            // Here the post's own thread does the work, so the test only watches GetState and
            // never calls Update.
            for (int i = 0;
                 i < 2000 && (CQorHTTPPost::IsStateWaiting(st) || st == QORHTTPPOST_STATE_STARTING_POST);
                 ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                st = post.GetState();
            }
        }
        EXPECT_EQ(st, QORHTTPPOST_STATE_COMPLETED) << mode << " " << CQorHTTPPost::GetStateText(st);
        EXPECT_STREQ(reply, "retval=ok&echo=a=1&b=2");
        // The byte count leaves out the NUL written after the reply: 22 here.
        EXPECT_EQ(post.GetNumBytesRead(), strlen(reply));
        // A second request on the same object once the first has ended.
        if (mode != QORHTTPPOST_MODE_ASYNCHRONOUS_UPDATE) {
            // No Term or Init is needed between the two. The second reply has 18 characters
            // against the first one's 22, so the comparison also shows that the buffer is
            // terminated afresh and no tail of the old reply remains.
            st = post.Post("z=9", reply, sizeof(reply));
            // A synchronous post has already ended when Post returns, so this loop makes no rounds
            // for it.
            for (int i = 0;
                 i < 2000 && (CQorHTTPPost::IsStateWaiting(st) || st == QORHTTPPOST_STATE_STARTING_POST);
                 ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                st = post.GetState();
            }
            EXPECT_EQ(st, QORHTTPPOST_STATE_COMPLETED);
            EXPECT_STREQ(reply, "retval=ok&echo=z=9");
        }
        post.Term();
        EXPECT_EQ(post.GetState(), QORHTTPPOST_STATE_ERROR_NOT_INITIALIZED);
    }
}

TEST_F(HttpPost, ReplyIsCutAtTheBufferAndErrorPagesStillComplete)
{
    handler = [](const HttpPeerRequest& r) {
        HttpPeerReply rep;
        if (r.path == "/big") {
            rep.body = std::string(100000, 'x');
        } else if (r.path == "/exact") {
            rep.body = std::string(15, 'e');
        } else {
            rep.status = 500;
            rep.body = "error=true";
        }
        return rep;
    };
    // The size includes the NUL: 64 bytes hold 63 characters of the big reply, and 16 bytes just
    // hold the 15 of the exact one. A cut reply still counts as completed, and so does a status
    // 500, whose body reaches the caller like any other; the state alone does not tell a good
    // answer from an error page.
    struct {
        const char* path;
        unsigned size;
        std::string expect;
    } cases[] = {
        { "/big", 64, std::string(63, 'x') },
        { "/exact", 16, std::string(15, 'e') },
        { "/fail", 64, "error=true" },
    };
    for (auto& c : cases) {
        CQorHTTPPost post;
        ASSERT_EQ(post.Init("svc.lex.test", c.path, QORHTTPPOST_MODE_ASYNCHRONOUS_UPDATE, 5),
            QORHTTPPOST_STATE_INITIALIZED);
        // Eight marker bytes follow the part that Post is told about, so a terminator written one
        // place too far would overwrite the first '#'.
        std::vector<char> reply(c.size + 8, '#');
        post.Post("q=1", reply.data(), c.size);
        EXPECT_EQ(RunUpdates(post), QORHTTPPOST_STATE_COMPLETED) << c.path;
        EXPECT_EQ(std::string(reply.data()), c.expect) << c.path;
        EXPECT_EQ(reply[c.size], '#') << "wrote past the buffer for " << c.path;
        post.Term();
    }
}

// A port on the loopback with nothing listening: bound, then closed.
int ClosedPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    // The port is left at zero, so the system picks a free one; getsockname then reads back which
    // it was.
    bind(fd, (sockaddr*)&a, sizeof(a));
    getsockname(fd, (sockaddr*)&a, &len);
    close(fd);
    return ntohs(a.sin_port);
}

TEST_F(HttpPost, RefusedConnectionEndsAtOnceAsNoInternet)
{
    std::string dead = "127.0.0.1:" + std::to_string(ClosedPort());
    // Replaces the override made in SetUp, since the peer there would accept the connection;
    // TearDown clears it either way.
    host::CHttpStream::SetConnectOverride(dead.c_str());
    CQorHTTPPost post;
    // The 30-second time-out is far above the 5-second bound below, so a refusal that was merely
    // waited out would fail the test.
    ASSERT_EQ(
        post.Init("svc.lex.test", "/p", QORHTTPPOST_MODE_SYNCHRONOUS, 30), QORHTTPPOST_STATE_INITIALIZED);
    char reply[64];
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(post.Post("a=1", reply, sizeof(reply)), QORHTTPPOST_STATE_ERROR_NO_INTERNET);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    post.Term();
}

TEST_F(HttpPost, TimeOutEndsASilentRequestAndOverridesAnEndedOne)
{
    handler = [](const HttpPeerRequest& r) {
        HttpPeerReply rep;
        rep.kind = r.path == "/silent" ? HttpPeerReply::SILENT : HttpPeerReply::ANSWER;
        rep.body = "ok";
        return rep;
    };
    host::FakeClock clock(1000);
    Qor_SetCalendarClockTap(nullptr);
    CQorHTTPPost post;
    ASSERT_EQ(post.Init("svc.lex.test", "/silent", QORHTTPPOST_MODE_ASYNCHRONOUS_UPDATE, 2),
        QORHTTPPOST_STATE_INITIALIZED);
    char reply[64];
    post.Post("a=1", reply, sizeof(reply));
    // About 200 ms of real time pass here without the test advancing the fake clock, so real
    // waiting alone must not end the request.
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(CQorHTTPPost::IsStateWaiting(post.Update()));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // With a time-out of 2 seconds, the request is still waiting once 2000 ms have been added and
    // ends only after the next 1000: reaching the limit is not yet passing it.
    clock.Advance(2000);
    EXPECT_TRUE(CQorHTTPPost::IsStateWaiting(post.Update()));
    clock.Advance(1000);
    EXPECT_EQ(post.Update(), QORHTTPPOST_STATE_ERROR_TIMEOUT);
    post.Term();

    ASSERT_EQ(post.Init("svc.lex.test", "/done", QORHTTPPOST_MODE_ASYNCHRONOUS_UPDATE, 2),
        QORHTTPPOST_STATE_INITIALIZED);
    post.Post("a=1", reply, sizeof(reply));
    EXPECT_EQ(RunUpdates(post), QORHTTPPOST_STATE_COMPLETED);
    // The time-out is also checked after a post has completed, and it replaces the result. A
    // caller should therefore take the first ended state it sees and stop calling Update.
    clock.Advance(3000);
    EXPECT_EQ(post.Update(), QORHTTPPOST_STATE_ERROR_TIMEOUT);
    post.Term();
    Qor_SetCalendarClockTap(nullptr);
}

TEST_F(HttpPost, CancelStopsTheWorkerOfASilentRequest)
{
    handler = [](const HttpPeerRequest&) {
        HttpPeerReply rep;
        rep.kind = HttpPeerReply::SILENT;
        return rep;
    };
    CQorHTTPPost post;
    // A time-out of 60 seconds cannot be what stops the worker within the one second allowed
    // below.
    ASSERT_EQ(post.Init("svc.lex.test", "/p", QORHTTPPOST_MODE_ASYNCHRONOUS_THREAD, 60),
        QORHTTPPOST_STATE_INITIALIZED);
    char reply[64];
    post.Post("a=1", reply, sizeof(reply));
    // Waits until the peer holds the request, so that Cancel meets a worker in mid-request and not
    // one that has yet to start.
    for (int i = 0; i < 500 && peer.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // One object carries one request at a time; the second Post is turned away and the first goes
    // on.
    EXPECT_EQ(post.Post("b=2", reply, sizeof(reply)), QORHTTPPOST_STATE_ERROR_BUSY);
    auto t0 = std::chrono::steady_clock::now();
    post.Cancel();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    // Cancel stops the worker but leaves the state as it was, so code that waits for an ended
    // state after cancelling would wait for ever. Term is what resets the object, and Init then
    // works again.
    EXPECT_TRUE(CQorHTTPPost::IsStateWaiting(post.GetState()));
    post.Term();
    EXPECT_EQ(post.Init("svc.lex.test", "/p", QORHTTPPOST_MODE_ASYNCHRONOUS_THREAD, 60),
        QORHTTPPOST_STATE_INITIALIZED);
    post.Term();
}

TEST(HttpPostStates, ArgumentsClassesTextsAndThePoolLimit)
{
    CQorHTTPPost post;
    char reply[8];
    EXPECT_EQ(post.Post("a", reply, sizeof(reply)), QORHTTPPOST_STATE_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(post.Update(), QORHTTPPOST_STATE_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(post.GetURL(), nullptr);
    // Empty host, null path, no mode and a zero time-out are each refused, and a refused Init
    // leaves the object uninitialised; otherwise the good Init below would report that it was
    // already done.
    EXPECT_EQ(
        post.Init("", "/p", QORHTTPPOST_MODE_SYNCHRONOUS, 5), QORHTTPPOST_STATE_ERROR_INVALID_PARAMETERS);
    EXPECT_EQ(
        post.Init("h", nullptr, QORHTTPPOST_MODE_SYNCHRONOUS, 5), QORHTTPPOST_STATE_ERROR_INVALID_PARAMETERS);
    EXPECT_EQ(post.Init("h", "/p", QORHTTPPOST_MODE_NONE, 5), QORHTTPPOST_STATE_ERROR_INVALID_PARAMETERS);
    EXPECT_EQ(
        post.Init("h", "/p", QORHTTPPOST_MODE_SYNCHRONOUS, 0), QORHTTPPOST_STATE_ERROR_INVALID_PARAMETERS);
    ASSERT_EQ(post.Init("h", "/p", QORHTTPPOST_MODE_SYNCHRONOUS, 5), QORHTTPPOST_STATE_INITIALIZED);
    EXPECT_EQ(
        post.Init("h", "/p", QORHTTPPOST_MODE_SYNCHRONOUS, 5), QORHTTPPOST_STATE_ERROR_ALREADY_INITIALIZED);
    EXPECT_STREQ(post.GetURL(), "h");
    post.Term();

    EXPECT_TRUE(CQorHTTPPost::IsStateWaiting(QORHTTPPOST_STATE_WAITING_READ_FILE));
    EXPECT_FALSE(CQorHTTPPost::IsStateWaiting(QORHTTPPOST_STATE_STARTING_POST));
    EXPECT_TRUE(CQorHTTPPost::IsStateError(QORHTTPPOST_STATE_ERROR_TIMEOUT));
    EXPECT_TRUE(CQorHTTPPost::IsStateCompleted(QORHTTPPOST_STATE_COMPLETED));
    EXPECT_FALSE(CQorHTTPPost::IsStateCompleted(QORHTTPPOST_STATE_NONE));
    EXPECT_STREQ(CQorHTTPPost::GetStateText(0x20011), "error timeout");
    EXPECT_STREQ(CQorHTTPPost::GetStateText(0x30002), "starting post");
    // A code with no text of its own reads as "none" instead of giving a null pointer.
    EXPECT_STREQ(CQorHTTPPost::GetStateText(0x12345), "none");

    // Two pool records per post: 32 posts at once.
    std::vector<CQorHTTPPost> posts(33);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(
            posts[i].Init("h", "/p", QORHTTPPOST_MODE_ASYNCHRONOUS_UPDATE, 5), QORHTTPPOST_STATE_INITIALIZED);
    // The 33rd post gets an error of its own, distinct from bad parameters, and remains
    // uninitialised, so the same object can try again later.
    EXPECT_EQ(posts[32].Init("h", "/p", QORHTTPPOST_MODE_ASYNCHRONOUS_UPDATE, 5),
        QORHTTPPOST_STATE_ERROR_NO_CALLBACK_CONTEXT_INFO_REC);
    EXPECT_FALSE(posts[32].GetInitialized());
    // Term gives the records back at once, and any post may take them: number 32 now succeeds in
    // the place of number 7.
    posts[7].Term();
    EXPECT_EQ(
        posts[32].Init("h", "/p", QORHTTPPOST_MODE_ASYNCHRONOUS_UPDATE, 5), QORHTTPPOST_STATE_INITIALIZED);
}

} // namespace
