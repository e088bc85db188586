// The shell's blocking web calls against a loopback peer: the success text must be the whole reply,
// nothing sent is a failure, a reply saved as a file is saved whole or not at all, the redundant post
// stops after five hosts, and the download test with the busy watch over the window while it blocks.
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/online/HttpPostData.h"
#include "peers/HttpTestPeer.h"
#include "platform/ddraw/DirectDraw.h"
#include "platform/host/HttpStream.h"
#include "platform/host/fake/FakeWindow.h"
#include "support/TestEnv.h"

using lextest::HttpPeerReply;
using lextest::HttpPeerRequest;

namespace {

struct HttpPostDataTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(peer.Start([this](const HttpPeerRequest& r) {
            HttpPeerReply rep;
            rep.body = reply;
            busyWhileAsked = window.IsBusyCursor();
            if (r.path == "/closed")
                rep.kind = HttpPeerReply::CLOSE;
            if (r.path == "/silent")
                rep.kind = HttpPeerReply::SILENT;
            return rep;
        }));
    }
    void TearDown() override
    {
        host::CHttpStream::SetConnectOverride("");
        peer.Stop();
        g_ourWindow = nullptr;
    }
    std::string reply = "ok";
    host::CFakeWindow window;
    std::atomic<bool> busyWhileAsked { false };
    lextest::HttpTestPeer peer;
};

TEST_F(HttpPostDataTest, OnlyTheWholeSuccessTextCounts)
{
    std::string url = "http://" + peer.Address() + "/svc/post";
    struct {
        const char* reply;
        bool ok;
    } cases[] = { { "ok", true }, { "ok\r\n", true }, { "not ok", false }, { "okay", false }, { "OK", false },
        { "", false } };
    for (auto& c : cases) {
        reply = c.reply;
        EXPECT_EQ(HttpPostData(url.c_str(), "a=1&b=2", ""), c.ok) << c.reply;
    }
    auto reqs = peer.Requests();
    ASSERT_FALSE(reqs.empty());
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].path, "/svc/post");
    EXPECT_EQ(reqs[0].body, "a=1&b=2");

    // The five-argument form hands the reply back, cut to the buffer.
    reply = "retval=ok&long=reply";
    char buf[10];
    EXPECT_TRUE(HttpPostData(url.c_str(), "x", nullptr, buf, sizeof(buf)));
    EXPECT_STREQ(buf, "retval=ok");
    // Nothing came back: a failure, with an empty reply.
    std::string closed = "http://" + peer.Address() + "/closed";
    EXPECT_FALSE(HttpPostData(closed.c_str(), "x", nullptr, buf, sizeof(buf)));
    EXPECT_STREQ(buf, "");
    EXPECT_TRUE(URLAccessAvailable());
}

TEST_F(HttpPostDataTest, AReplySavedAsAFileIsWholeOrNotThere)
{
    std::string dir = lextest::MakeTempDir("postfile");
    std::string file = dir + "/reply.dat";
    auto saved = [&] {
        std::vector<uint8_t> bytes;
        lextest::ReadFile(file, &bytes);
        return std::string(bytes.begin(), bytes.end());
    };
    std::string base = "http://" + peer.Address();
    reply = std::string("retval=ok&rank[1]=3\0and bytes", 29);
    EXPECT_TRUE(HttpPostDataAsync((base + "/svc/post").c_str(), file.c_str(), "a=1", 5));
    EXPECT_EQ(saved(), reply);
    EXPECT_EQ(peer.Requests().back().body, "a=1");

    // A download that fails, times out or is too long to keep whole leaves the saved file alone and no
    // temporary file behind.
    std::string kept = reply;
    reply = std::string(HTTPPOSTDATA_MAX_FILE_BYTES + 1, 'x');
    struct {
        const char* what;
        std::string url;
        int seconds;
    } cases[] = { { "closed", base + "/closed", 5 }, { "silent", base + "/silent", 1 },
        { "too long", base + "/svc/post", 5 } };
    for (auto& c : cases) {
        EXPECT_FALSE(HttpPostDataAsync(c.url.c_str(), file.c_str(), "a=1", c.seconds)) << c.what;
        EXPECT_EQ(saved(), kept) << c.what;
        EXPECT_NE(access((file + ".download").c_str(), F_OK), 0) << c.what;
    }
    EXPECT_FALSE(HttpPostDataAsync((base + "/svc/post").c_str(), nullptr, "a=1", 5));
    EXPECT_FALSE(HttpPostDataAsync((base + "/svc/post").c_str(), file.c_str(), "a=1", 0));
    EXPECT_FALSE(HttpPostDataAsync((base + "/svc/post").c_str(), (dir + "/no/such/folder").c_str(), "a=1", 5));
    lextest::RemoveTree(dir);
}

TEST_F(HttpPostDataTest, RedundantPostTriesFiveHostsAtMost)
{
    host::CHttpStream::SetConnectOverride(peer.Address().c_str());
    EXPECT_FALSE(HttpRedundantPostData(nullptr, "a=1", ""));
    EXPECT_FALSE(HttpRedundantPostData("lex.test", nullptr, ""));
    EXPECT_FALSE(HttpRedundantPostData("lex.test", "a=1", nullptr));
    EXPECT_TRUE(peer.Requests().empty());

    reply = "error";
    EXPECT_FALSE(HttpRedundantPostData("lex.test", "a=1", ""));
    auto reqs = peer.Requests();
    ASSERT_EQ(reqs.size(), 5u);
    EXPECT_EQ(reqs[0].host.rfind("primary", 0), 0u);
    EXPECT_EQ(reqs[3].host.rfind("secondary", 0), 0u);

    reply = "ok";
    EXPECT_TRUE(HttpRedundantPostData("lex.test", "a=1", ""));
    EXPECT_EQ(peer.Requests().size(), 6u);
}

TEST_F(HttpPostDataTest, ConnectionTest)
{
    g_ourWindow = &window;
    EXPECT_TRUE(ExistInternetConnection(("http://" + peer.Address() + "/").c_str()));
    EXPECT_TRUE(busyWhileAsked);
    EXPECT_FALSE(window.IsBusyCursor());
    lextest::HttpTestPeer gone;
    ASSERT_TRUE(gone.Start([](const HttpPeerRequest&) { return HttpPeerReply(); }));
    std::string closedPort = "http://" + gone.Address() + "/";
    gone.Stop();
    EXPECT_FALSE(ExistInternetConnection(closedPort.c_str()));
    EXPECT_FALSE(window.IsBusyCursor());
    EXPECT_FALSE(ExistInternetConnection(nullptr));
}

} // namespace
