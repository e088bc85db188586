// The HTTP library is loaded by the first request, not at start-up, and without it a request fails
// at once with a plain line instead of the program failing to start. Each case runs in a fresh
// process (a death test's child, started anew), so no earlier test of this binary has loaded the
// library already; the child prints what it saw and the parent compares.
#include <gtest/gtest.h>
#include <chrono>
#include <fstream>
#include <stdio.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "game/online/QorHTTPPost.h"
#include "peers/HttpTestPeer.h"
#include "platform/host/HttpStream.h"

using lextest::HttpPeerReply;
using lextest::HttpPeerRequest;

namespace {

int CurlMapped()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/libcurl.so") != std::string::npos)
            return 1;
    return 0;
}

// Pumps the request until it ends (curl's connect time-out bounds a silent one); the last events.
int RunToEnd(host::CHttpStream& s)
{
    int ev = 0;
    while (!(ev & (host::HTTPSTREAM_EVENT_END_ENCOUNTERED | host::HTTPSTREAM_EVENT_ERROR_OCCURRED))) {
        ev = s.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ev;
}

// One request to a loopback peer, with the library's presence before and after it.
[[noreturn]] void LoadChild()
{
    lextest::HttpTestPeer peer;
    bool started = peer.Start([](const HttpPeerRequest&) {
        HttpPeerReply r;
        r.body = "retval=ok";
        return r;
    });
    int before = CurlMapped();
    std::string url = "http://" + peer.Address() + "/p";
    host::CHttpStream s;
    bool opened = started && s.Open(url.c_str(), "POST", "a=1", 3, "text/plain", 64);
    int ev = opened ? RunToEnd(s) : 0;
    char reply[64] = {};
    s.Read(reply, sizeof(reply) - 1);
    fprintf(stderr, "before %d, opened %d, ended %d, status %ld, reply %s, after %d\n", before, (int)opened,
        (ev & host::HTTPSTREAM_EVENT_END_ENCOUNTERED) ? 1 : 0, s.GetStatus(), reply, CurlMapped());
    fflush(stderr);
    _exit(0);
}

// Every kind of request with a library name that does not exist.
[[noreturn]] void MissingChild()
{
    host::HttpSetLibraryName("libcurl-absent.so.4");
    // The stream, twice (a failed load is remembered, its words too), the connection check and a
    // game post, which ends as a post with no internet does.
    std::string seen;
    for (int i = 0; i < 2; ++i) {
        host::CHttpStream s;
        bool opened = s.Open("http://127.0.0.1:1/p", "GET", nullptr, 0, nullptr, 64);
        seen += "opened " + std::to_string(opened) + ", open " + std::to_string(s.IsOpen()) + ", error ["
            + s.GetErrorText() + "]; ";
    }
    std::atomic<bool> stop { false };
    seen += "check " + std::to_string(host::HttpCheckDownload("http://127.0.0.1:1/", &stop)) + "; ";
    CQorHTTPPost post;
    int init = post.Init("svc.lex.test", "/p", QORHTTPPOST_MODE_SYNCHRONOUS, 30);
    char reply[64];
    int st = post.Post("a=1", reply, sizeof(reply));
    post.Term();
    seen += init == QORHTTPPOST_STATE_INITIALIZED && st == QORHTTPPOST_STATE_ERROR_NO_INTERNET
        ? "post: no internet"
        : "post: state " + std::to_string(st);
    fprintf(stderr, "%s\n", seen.c_str());
    fflush(stderr);
    _exit(0);
}

} // namespace

TEST(HttpLibraryDeathTest, LoadedByTheFirstRequestAndNotBefore)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LoadChild(), ::testing::ExitedWithCode(0),
        "before 0, opened 1, ended 1, status 200, reply retval=ok, after 1");
}

TEST(HttpLibraryDeathTest, AMissingLibraryFailsEveryRequestWithAPlainLine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(MissingChild(), ::testing::ExitedWithCode(0),
        "opened 0, open 0, error \\[the HTTP library could not be loaded: libcurl-absent.so.4: cannot open "
        "shared object file[^]]*\\]; "
        "opened 0, open 0, error \\[the HTTP library could not be loaded: libcurl-absent.so.4: [^]]*\\]; "
        "check 0; post: no internet\n");
}
