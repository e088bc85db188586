// Shared set-up of the leaderboard tests: the scrambler key, a preferences store in a temporary
// folder, the shared post queue sent to a loopback peer, and helpers to wait for a request and to
// read a scrambled body.
#pragma once
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "core/web/QorEncrypt.h"
#include "game/online/QorServerPost.h"
#include "peers/HttpTestPeer.h"
#include "platform/host/HttpStream.h"
#include "platform/win/Profile.h"
#include "support/TestEnv.h"

namespace scorestest {

inline std::string Unscramble(const std::string& body)
{
    std::vector<char> out(body.size() + 1);
    return qorDecryptFromHTTPString(body.c_str(), out.data(), (int)out.size(), 0) == 1
        ? std::string(out.data())
        : "<not scrambled>";
}

inline lextest::HttpPeerReply Answer(const std::string& body)
{
    lextest::HttpPeerReply r;
    r.body = body;
    return r;
}

struct OnlineFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(
            QorEncryptLoadKeyFile((std::string(LEX_SOURCE_DIR) + "/data/online/scrambler.key").c_str()));
        dir = lextest::MakeTempDir("scores");
        ASSERT_TRUE(InitProfileStore((dir + "/preferences").c_str()));
        ASSERT_TRUE(peer.Start([this](const lextest::HttpPeerRequest& r) { return handler(r); }));
        host::CHttpStream::SetConnectOverride(peer.Address().c_str());
        ASSERT_TRUE(g_QorServerPost.Init());
    }
    void TearDown() override
    {
        g_QorServerPost.Term();
        host::CHttpStream::SetConnectOverride("");
        peer.Stop();
        InitProfileStore((dir + "/preferences").c_str());
        lextest::RemoveTree(dir);
    }
    // Polls until the call gives something other than 1 (working), at most 20 s of real time.
    static int Poll(const std::function<int()>& update)
    {
        int code = update();
        for (int i = 0; i < 10000 && code == 1; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            code = update();
        }
        return code;
    }
    // The unscrambled bodies of the requests to a path.
    std::vector<std::string> Bodies()
    {
        std::vector<std::string> out;
        for (auto& r : peer.Requests())
            out.push_back(Unscramble(r.body));
        return out;
    }

    std::function<lextest::HttpPeerReply(const lextest::HttpPeerRequest&)> handler
        = [](const lextest::HttpPeerRequest&) { return Answer("retval=ok"); };
    lextest::HttpTestPeer peer;
    std::string dir;
};

} // namespace scorestest
