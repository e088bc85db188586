// The server-post queue against a loopback peer: scrambled and raw bodies, the reply check, scrambled
// replies, the final states of failed requests, the timing of tries on a fake clock, the URL manager's
// memory across requests, tracker reuse and stopping with requests in flight.
#include <chrono>
#include <cstdarg>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/web/QorEncrypt.h"
#include "game/online/QorServerPost.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "std/LogHook.h"
#include "std/QorSystem.h"
#include "peers/HttpTestPeer.h"
#include "platform/host/HttpStream.h"

using lextest::HttpPeerReply;
using lextest::HttpPeerRequest;

namespace {

const std::string kKeyFile = std::string(LEX_SOURCE_DIR) + "/data/online/scrambler.key";
// Every scrambled request body must open with this text; what follows is the scrambled form
// itself.
const char kPrefix[] = "action=decrypt&type=qorenc1&key=0&data=";

// The trace lines the queue and its tries write, each with the clock at the time.
struct TraceLog {
    // Guards s_lines, because lines are added by whichever thread logs while the test thread
    // clears or searches them.
    static std::mutex s_lock;
    static std::vector<std::pair<uint32_t, std::string>> s_lines;
    // Matches the writer signature QorLog_SetWriter takes. The log object is ignored, so a test
    // may pass a pointer that is not a real log. A line longer than 1023 characters is cut by
    // vsnprintf.
    static bool Write(CQorLog*, const char* format, va_list args)
    {
        char buf[1024];
        vsnprintf(buf, sizeof(buf), format, args);
        std::lock_guard<std::mutex> g(s_lock);
        s_lines.push_back({ host::ClockMs(), buf });
        return true;
    }
    // Gives copies of the lines that begin with the text, in the order they were written, so the
    // caller can walk them without holding the lock.
    static std::vector<std::pair<uint32_t, std::string>> Find(const char* start)
    {
        std::lock_guard<std::mutex> g(s_lock);
        std::vector<std::pair<uint32_t, std::string>> out;
        for (auto& l : s_lines)
            if (l.second.rfind(start, 0) == 0)
                out.push_back(l);
        return out;
    }
};
std::mutex TraceLog::s_lock;
std::vector<std::pair<uint32_t, std::string>> TraceLog::s_lines;

// A body that does not unscramble gives a marker text instead of an empty string, so a failed
// comparison shows the reason.
std::string Unscramble(const std::string& body)
{
    std::vector<char> out(body.size() + 1);
    return qorDecryptFromHTTPString(body.c_str(), out.data(), (int)out.size(), 0) == 1
        ? std::string(out.data())
        : "<not scrambled>";
}

// An empty result means the scrambler refused the text, so callers check for it before using the
// reply. The buffer allows twice the text plus 64: 19 characters get 102 bytes.
std::string Scramble(const char* text)
{
    std::vector<char> out(2 * strlen(text) + 64);
    return qorEncryptToHTTPString(text, out.data(), (int)out.size(), 0) == 1 ? std::string(out.data()) : "";
}

struct ServerPost : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str()));
        // The lambda reads the handler member afresh for each request, so a test can assign a new
        // handler after the peer has started. It runs on the peer's thread, so replace it only
        // while no request is under way.
        ASSERT_TRUE(peer.Start([this](const HttpPeerRequest& r) { return handler(r); }));
        // From here connections go to the loopback peer whatever host the request names, so the
        // made-up host lex.test needs no name lookup.
        host::CHttpStream::SetConnectOverride(peer.Address().c_str());
    }
    // The order matters: the queue stops first, while the override and the peer still stand, so no
    // try in flight can go to a real host or log through a removed writer. It also runs after a
    // failed ASSERT and after tests that already called Term.
    void TearDown() override
    {
        queue.Term();
        host::CHttpStream::SetConnectOverride("");
        peer.Stop();
        QorLog_SetWriter(nullptr);
    }
    // Polls every 2 ms for up to maxMs / 2 turns, so the default of 20000 gives 10000 turns, about
    // 20 s of real time. On running out it returns the waiting state, which fails the caller's
    // comparison. The tracker stays with the caller, who must release it.
    int WaitEnd(CQorServerPostTracker* t, int maxMs = 20000)
    {
        int st = queue.GetState(t);
        for (int i = 0; i < maxMs / 2 && st == QORSERVERPOST_STATE_WAITING; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            st = queue.GetState(t);
        }
        return st;
    }
    static HttpPeerReply Answer(const std::string& body, HttpPeerReply::Kind kind = HttpPeerReply::ANSWER)
    {
        HttpPeerReply r;
        r.kind = kind;
        r.body = body;
        return r;
    }

    // Declared before the peer so that it is destroyed after it, since the peer's thread calls it.
    std::function<HttpPeerReply(const HttpPeerRequest&)> handler
        = [](const HttpPeerRequest&) { return Answer("RetVal=OK&data=hello"); };
    lextest::HttpTestPeer peer;
    CQorServerPost queue;
};

TEST_F(ServerPost, ScrambledRequestAcceptedReplyAndTheHostRemembered)
{
    ASSERT_TRUE(queue.Init());
    // A queue that is already running refuses a second Init and carries on working.
    EXPECT_FALSE(queue.Init());
    char reply[256];
    CQorServerPostTracker* t = nullptr;
    // The last three arguments are the time-out in seconds, the number of tries and the seconds
    // between their starts: here 10 s, 3 tries, 5 s apart.
    ASSERT_TRUE(
        queue.Post("lex.test", "/Svc/Put", "name=Ann&score=10", 0, reply, sizeof(reply), &t, 3, 10, 3, 5));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(WaitEnd(t), QORSERVERPOST_STATE_COMPLETED);
    EXPECT_STREQ(reply, "RetVal=OK&data=hello");
    // The count leaves out the terminating zero: 20 for this reply.
    EXPECT_EQ(queue.GetNumBytesRead(t), (int)strlen(reply));
    EXPECT_TRUE(queue.ReleaseTracker(t));

    auto reqs = peer.Requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].path, "/Svc/Put");
    EXPECT_EQ(reqs[0].body.rfind(kPrefix, 0), 0u);
    EXPECT_EQ(Unscramble(reqs[0].body), "name=Ann&score=10");
    int srv = 0, tryNum = 0;
    // The host name the queue builds carries a server number and a try number, and GetSrvTry reads
    // them back. A first try has number 1, and the server number lies from 1 to 12.
    CQorNetURLMgr::GetSrvTry(&srv, &tryNum, reqs[0].host.c_str());
    EXPECT_EQ(tryNum, 1);
    EXPECT_TRUE(srv >= 1 && srv <= 12);

    // The next request's first try goes to the host that answered.
    ASSERT_TRUE(queue.Post("LEX.test", "/Svc/Put", "x=1", 0, reply, sizeof(reply), &t, 0, 10, 3, 5));
    EXPECT_EQ(WaitEnd(t), QORSERVERPOST_STATE_COMPLETED);
    queue.ReleaseTracker(t);
    reqs = peer.Requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[1].host, reqs[0].host);
    // The second post spelled the host LEX.test, yet both used one URL manager, so the lookup by
    // host ignores case.
    EXPECT_STREQ(queue.FindURLMgr("lex.test", false)->GetSuccessURL(), reqs[0].host.c_str());
}

TEST_F(ServerPost, ReplyCheckAndScrambledReplies)
{
    std::string scrambled = Scramble("retval=ok&secret=42");
    ASSERT_FALSE(scrambled.empty());
    const char binText[] = "retval=ok&bin=1";
    std::vector<char> binBuf(sizeof(binText) + 64);
    // Returns the encoded length rather than 1 for success, so the reply below is built from that
    // count. The input length leaves out the text's terminating zero.
    int binLen = qorEncryptSimpleBinaryToHTTPString(
        (const unsigned char*)binText, binBuf.data(), (int)strlen(binText), 0);
    ASSERT_GT(binLen, 0);
    std::string binReply(binBuf.data(), binLen);
    // The replies are captured by reference, so these locals must outlive every request the peer
    // answers.
    handler = [&](const HttpPeerRequest& r) {
        if (r.path == "/ok")
            return Answer("ok");
        if (r.path == "/enc")
            return Answer(scrambled);
        if (r.path == "/bin")
            return Answer(binReply);
        if (r.path == "/badenc")
            return Answer("action=decrypt&type=qorenc1&key=0&data=zz");
        if (r.path == "/empty")
            return Answer("");
        return Answer("error=true");
    };
    ASSERT_TRUE(queue.Init());
    // The flags change the verdict on the same reply: error=true fails with flags 0 but completes
    // with 0xc, and an empty reply completes with 0xf. The reply column counts only in rows that
    // complete.
    struct {
        const char* path;
        unsigned flags;
        int state;
        const char* reply;
    } cases[] = {
        { "/ok", 0, QORSERVERPOST_STATE_COMPLETED, "ok" },
        { "/enc", 0, QORSERVERPOST_STATE_COMPLETED, "retval=ok&secret=42" },
        // A plain-reply request never unscrambles, so the scrambled text fails the check.
        { "/enc", QORSERVERPOST_FLAG_PLAIN_REPLY, QORSERVERPOST_STATE_ERROR_UNKNOWN, "" },
        { "/badenc", 0, QORSERVERPOST_STATE_ERROR_UNKNOWN, "" },
        { "/bin", QORSERVERPOST_FLAG_SIMPLE_BINARY, QORSERVERPOST_STATE_COMPLETED, "retval=ok&bin=1" },
        { "/err", 0, QORSERVERPOST_STATE_ERROR_UNKNOWN, "" },
        { "/empty", 0xf, QORSERVERPOST_STATE_COMPLETED, "" },
        { "/err", 0xc, QORSERVERPOST_STATE_COMPLETED, "error=true" },
    };
    for (auto& c : cases) {
        char reply[128] = "";
        CQorServerPostTracker* t = nullptr;
        ASSERT_TRUE(queue.Post("lex.test", c.path, "a=1", c.flags, reply, sizeof(reply), &t, 0, 10, 2, 1));
        EXPECT_EQ(WaitEnd(t), c.state) << c.path << " flags " << c.flags;
        if (c.state == QORSERVERPOST_STATE_COMPLETED) {
            EXPECT_STREQ(reply, c.reply) << c.path;
        }
        queue.ReleaseTracker(t);
    }
    // The raw body is sent as given, with the text's terminating zero.
    auto reqs = peer.Requests();
    // Without this the check on the raw body would pass unnoticed if no /empty request had
    // arrived.
    bool sawRaw = false;
    for (auto& r : reqs) {
        if (r.path == "/bin") {
            // The simple-binary flag changes the request's form as well as the reply's: the type
            // in the prefix is simpbin, not qorenc1.
            EXPECT_EQ(r.body.rfind("action=decrypt&type=simpbin&key=0&data=", 0), 0u);
        }
        if (r.path == "/empty") {
            // The length 4 takes in the literal's own terminating zero; a plain "a=1" would be 3
            // bytes and not match.
            EXPECT_EQ(r.body, std::string("a=1", 4));
            sawRaw = true;
        }
    }
    EXPECT_TRUE(sawRaw);
}

TEST_F(ServerPost, FailedRequestsEndAsNoInternetNoServerOrCanceled)
{
    ASSERT_TRUE(queue.Init());
    char reply[64];
    CQorServerPostTracker* t = nullptr;

    // Nothing listening: every try fails at once.
    lextest::HttpTestPeer gone;
    // Starting and stopping a second peer yields a loopback port with no listener left on it. Its
    // handler can be null because no request reaches it.
    ASSERT_TRUE(gone.Start(nullptr));
    std::string dead = gone.Address();
    gone.Stop();
    host::CHttpStream::SetConnectOverride(dead.c_str());
    ASSERT_TRUE(queue.Post("lex.test", "/p", "a=1", 0, reply, sizeof(reply), &t, 0, 30, 3, 10));
    EXPECT_EQ(WaitEnd(t), QORSERVERPOST_STATE_ERROR_NO_INTERNET);
    queue.ReleaseTracker(t);

    // The server hangs up without a reply after more than a second.
    host::CHttpStream::SetConnectOverride(peer.Address().c_str());
    handler = [](const HttpPeerRequest&) {
        HttpPeerReply r;
        r.kind = HttpPeerReply::CLOSE;
        // The connection is accepted and then closed 2.1 s after the request arrives. With a
        // single try allowed, this one failure decides the final state.
        r.delayMs = 2100;
        return r;
    };
    ASSERT_TRUE(queue.Post("lex.test", "/p", "a=1", 0, reply, sizeof(reply), &t, 0, 30, 1, 10));
    EXPECT_EQ(WaitEnd(t), QORSERVERPOST_STATE_ERROR_NO_SERVER);
    queue.ReleaseTracker(t);

    // One try rejected, the others silent until the time-out.
    handler = [](const HttpPeerRequest& r) {
        int srv = 0, tryNum = 0;
        CQorNetURLMgr::GetSrvTry(&srv, &tryNum, r.host.c_str());
        // The try number in the host name picks the answer: try 1 is rejected at once, later tries
        // are held open without a reply.
        return Answer("error=true", tryNum == 1 ? HttpPeerReply::ANSWER : HttpPeerReply::SILENT);
    };
    CQorNetURLMgr* mgr = queue.FindURLMgr("lex.test", false);
    // The manager for a host exists once something was posted to it, even though no request has
    // succeeded so far.
    ASSERT_NE(mgr, nullptr);
    ASSERT_TRUE(queue.Post("lex.test", "/p", "a=1", 0, reply, sizeof(reply), &t, 0, 1, 3, 1));
    // The request ends on its 1 s time-out, so it counts as cancelled and not as an unknown error,
    // although one try did get a rejection.
    EXPECT_EQ(WaitEnd(t), QORSERVERPOST_STATE_CANCELED);
    queue.ReleaseTracker(t);
    // A cancelled request stays cancelled while its caller holds it.
    ASSERT_TRUE(queue.Post("lex.test", "/p", "a=1", 0, reply, sizeof(reply), &t, 0, 30, 3, 10));
    EXPECT_TRUE(queue.Cancel(t));
    EXPECT_EQ(WaitEnd(t), QORSERVERPOST_STATE_CANCELED);
    // Gives the queue's own work time to run, so a state that changed later or a tracker recycled
    // too early would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(queue.GetState(t), QORSERVERPOST_STATE_CANCELED);
    // An ended request still counts as working until its tracker is released; WaitAndRelease below
    // gives it back.
    EXPECT_EQ(queue.NumPostsWorking(), 1);
    EXPECT_EQ(queue.WaitAndRelease(t, 5), QORSERVERPOST_STATE_CANCELED);
}

TEST_F(ServerPost, TriesStartOneGapApartAndTheRequestTimesOut)
{
    handler = [](const HttpPeerRequest&) { return Answer("", HttpPeerReply::SILENT); };
    QorLog_SetWriter(&TraceLog::Write);
    {
        std::lock_guard<std::mutex> g(TraceLog::s_lock);
        // The lines are static and outlive a test, so old ones would upset the count of tries.
        TraceLog::s_lines.clear();
    }
    // The request's 60 s pass on this clock, while the loop below polls in real time.
    host::FakeClock clock(5000);
    Qor_SetCalendarClockTap(nullptr);
    int dummy = 0;
    // The writer ignores its log argument, so any non-null address will do here. It must not be
    // read through, and it is taken back before dummy goes out of scope.
    queue.SetQorLog(reinterpret_cast<CQorLog*>(&dummy));
    ASSERT_TRUE(queue.Init());
    char reply[64];
    CQorServerPostTracker* t = nullptr;
    uint32_t start = clock.Now();
    ASSERT_TRUE(queue.Post("lex.test", "/p", "a=1", 0, reply, sizeof(reply), &t, 0, 60, 3, 10));
    int st = queue.GetState(t);
    for (int i = 0; i < 20000 && st == QORSERVERPOST_STATE_WAITING; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        st = queue.GetState(t);
    }
    EXPECT_EQ(st, QORSERVERPOST_STATE_CANCELED);
    queue.ReleaseTracker(t);
    // Stops the queue while the fake clock, a local of this body, is still alive, and before the
    // log is searched.
    queue.Term();

    auto inits = TraceLog::Find("CQorHTTPPost::Init");
    ASSERT_EQ(inits.size(), 3u);
    int firstSrv = 0;
    for (int k = 0; k < 3; ++k) {
        double at = (inits[k].first - start) / 1000.0;
        // Tries are due at 0, 10 and 20 s. With a start of 5000, a line stamped 15400 gives 10.4,
        // which is within 1.1 of 10.
        EXPECT_NEAR(at, 10.0 * k, 1.1) << inits[k].second;
        int srv = 0, tryNum = 0;
        CQorNetURLMgr::GetSrvTry(&srv, &tryNum, inits[k].second.c_str() + strlen("CQorHTTPPost::Init sUrl="));
        EXPECT_EQ(tryNum, k + 1);
        if (k == 0)
            firstSrv = srv;
        // Later tries keep the server number of the first; only the try number rises, 1 to 3.
        EXPECT_EQ(srv, firstSrv);
    }
    // The tries are ended when the request is cancelled.
    auto terms = TraceLog::Find("CQorHTTPPost::Term");
    ASSERT_FALSE(terms.empty());
    // The first Term line comes only at about 61 s, so the try begun at 0 s was still open while
    // the later ones ran: a new try does not end an older one.
    EXPECT_NEAR((terms[0].first - start) / 1000.0, 61.0, 1.2);
    // The body never reaches the log.
    for (auto& l : TraceLog::Find("CQorServerPost::Post"))
        EXPECT_EQ(l.second.find("a=1"), std::string::npos);
    queue.SetQorLog(nullptr);
    Qor_SetCalendarClockTap(nullptr);
}

TEST_F(ServerPost, TrackersAreRecycledAndTermStopsRequestsInFlight)
{
    ASSERT_TRUE(queue.Init());
    char reply[64];
    // Each of these six calls has one bad argument: an empty host, path or form, then a zero
    // time-out, try count or gap. Post must refuse them all.
    EXPECT_FALSE(queue.Post("", "/p", "a", 0, reply, 64, nullptr, 0, 5, 1, 1));
    EXPECT_FALSE(queue.Post("lex.test", "", "a", 0, reply, 64, nullptr, 0, 5, 1, 1));
    EXPECT_FALSE(queue.Post("lex.test", "/p", "", 0, reply, 64, nullptr, 0, 5, 1, 1));
    EXPECT_FALSE(queue.Post("lex.test", "/p", "a", 0, reply, 64, nullptr, 0, 0, 1, 1));
    EXPECT_FALSE(queue.Post("lex.test", "/p", "a", 0, reply, 64, nullptr, 0, 5, 0, 1));
    EXPECT_FALSE(queue.Post("lex.test", "/p", "a", 0, reply, 64, nullptr, 0, 5, 1, 0));
    EXPECT_EQ(queue.GetState(nullptr), QORSERVERPOST_STATE_NONE);
    EXPECT_FALSE(queue.ReleaseTracker(nullptr));

    // Fire and forget: gone from the working list once it ends.
    ASSERT_TRUE(queue.Post("lex.test", "/p", "a=1", 0, nullptr, 0, nullptr, 0, 5, 1, 1));
    for (int i = 0; i < 2000 && queue.NumPostsWorking() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(queue.NumPostsWorking(), 0);
    // The recycled tracker serves the next request.
    CQorServerPostTracker* t = nullptr;
    ASSERT_TRUE(queue.Post("lex.test", "/p", "a=2", 0, reply, sizeof(reply), &t, 0, 5, 1, 1));
    EXPECT_EQ(WaitEnd(t), QORSERVERPOST_STATE_COMPLETED);
    queue.ReleaseTracker(t);

    handler = [](const HttpPeerRequest&) { return Answer("", HttpPeerReply::SILENT); };
    // All five posts write to the same t, so only the last tracker is kept; Term has to deal with
    // the others itself.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(queue.Post("lex.test", "/p", "a=3", 0, reply, sizeof(reply), &t, 0, 60, 3, 1));
    // Lets the tries reach the silent peer, so that Term meets open connections.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto t0 = std::chrono::steady_clock::now();
    queue.Term();
    // Term must break off the open tries and not sit out their 60 s.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_FALSE(queue.GetInitialized());
    // The tracker held from before Term no longer stands for a request, and asking about it must
    // still give an answer.
    EXPECT_EQ(queue.GetState(t), QORSERVERPOST_STATE_NONE);
    ASSERT_TRUE(queue.Init());
}

} // namespace

namespace {

// Sends malformed, cut-off and oversized replies through both the scrambled and the simple-binary
// path. All but the last must end as an unknown error, and none may write beyond the size the
// caller gave.
TEST_F(ServerPost, HostileRepliesAreRejectedWithinTheBuffers)
{
    // Bodies with zeros inside are built with an explicit length, since a plain literal would stop
    // at the first zero: "retval=ok", a zero and "tail" make 14 bytes.
    std::vector<std::string> bodies = {
        "action=de",
        "action=decrypt",
        "action=decrypt&type=simpbin&key=0&data=",
        "action=decrypt&type=qorenc1&key=0&data=" + std::string(5000, 'q'),
        std::string("action=de\0\0\0", 12),
        "ACTION=DE====" + std::string(300, '='),
        std::string(70000, 'a'),
        std::string("retval=ok\0tail", 14),
    };
    // The path is the index into the list: "/3" answers with bodies[3].
    handler = [&](const HttpPeerRequest& r) { return Answer(bodies[(size_t)atoi(r.path.c_str() + 1)]); };
    ASSERT_TRUE(queue.Init());
    for (unsigned flags : { 0u, (unsigned)QORSERVERPOST_FLAG_SIMPLE_BINARY }) {
        for (size_t i = 0; i < bodies.size(); ++i) {
            char reply[32];
            // The array has 32 bytes but Post is told 24, so the last 8 must still hold '#'
            // afterwards.
            memset(reply, '#', sizeof(reply));
            CQorServerPostTracker* t = nullptr;
            std::string path = "/" + std::to_string(i);
            ASSERT_TRUE(queue.Post("lex.test", path.c_str(), "a=1", flags, reply, 24, &t, 0, 10, 1, 1));
            int st = WaitEnd(t);
            // The last body is accepted because its text ends at the embedded zero, leaving
            // "retval=ok"; the tail is dropped.
            if (i == bodies.size() - 1) {
                EXPECT_EQ(st, QORSERVERPOST_STATE_COMPLETED);
                EXPECT_STREQ(reply, "retval=ok");
            } else {
                EXPECT_EQ(st, QORSERVERPOST_STATE_ERROR_UNKNOWN) << i << " flags " << flags;
            }
            for (int k = 24; k < 32; ++k)
                EXPECT_EQ(reply[k], '#') << "wrote past the caller's buffer for reply " << i;
            queue.ReleaseTracker(t);
        }
    }
}

} // namespace

TEST_F(ServerPost, RequestWithoutAReplyBufferJudgesTheWholeScrambledReply)
{
    // A reply far longer than a few dozen bytes must unscramble whole, or a healthy host would be
    // marked failed and the request retried into an error.
    std::string scrambled = Scramble(("retval=ok&note=" + std::string(3000, 'x')).c_str());
    handler = [&](const HttpPeerRequest&) { return Answer(scrambled); };
    ASSERT_TRUE(queue.Init());
    CQorServerPostTracker* t = nullptr;
    ASSERT_TRUE(queue.Post("lex.test", "/Svc/Put", "a=1", 0, nullptr, 0, &t, 0, 30, 3, 20));
    EXPECT_EQ(WaitEnd(t), QORSERVERPOST_STATE_COMPLETED);
    queue.ReleaseTracker(t);
    // A single request shows that the first try was accepted and no retry followed.
    EXPECT_EQ(peer.Requests().size(), 1u);
}
