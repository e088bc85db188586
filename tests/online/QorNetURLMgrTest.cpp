// Host naming for the tries of a web request: the rotating manager's first, second and later tries,
// its memory of one success and one failure, the fixed manager and the older primary/secondary names.
#include <gtest/gtest.h>
#include <set>
#include <string>

#include "game/online/QorNetURLMgr.h"
#include "game/online/QorServerURLMgr.h"
#include "std/HostRandom.h"

namespace {

// Holds a rotating manager set up for one farm, whose hosts are named try, server and suffix, as
// in "try2.srv5.lex.test".
struct RotatingMgr : ::testing::Test {
    void SetUp() override
    {
        // Seeded before Init so that random choices come out the same on every run.
        host::RandomSeed(7);
        ASSERT_TRUE(mgr.Init("lex.test"));
    }
    // The arguments are the hosts already used for this request, the latest first. A null result
    // becomes readable text, because a std::string must not be built from a null pointer.
    std::string Url(const char* a = nullptr, const char* b = nullptr)
    {
        const char* u = mgr.GetURL(a, b);
        return u ? u : "<null>";
    }
    CQorNetURLMgr mgr;
};

TEST_F(RotatingMgr, FirstTryMovesOnFromAFailedServer)
{
    mgr.SetCurSrv(12);
    EXPECT_EQ(Url(), "try1.srv12.lex.test");
    // Server 12 is the last, so the move after its failure wraps round to server 1, and the
    // manager keeps that as its current server.
    mgr.Fail("try1.srv12.lex.test");
    EXPECT_EQ(Url(), "try1.srv1.lex.test");
    EXPECT_EQ(mgr.GetCurSrv(), 1);
}

TEST_F(RotatingMgr, LaterTriesAvoidUsedAndFailedTryNumbers)
{
    mgr.SetCurSrv(5);
    // On server 5, try 1 is used, so 2 comes next. Once 2 has failed, 3 follows. With 1 and 3 used
    // and 2 failed, no try is left and the name moves on to server 6.
    EXPECT_EQ(Url("try1.srv5.lex.test"), "try2.srv5.lex.test");
    mgr.Fail("try2.srv5.lex.test");
    EXPECT_EQ(Url("try1.srv5.lex.test"), "try3.srv5.lex.test");
    EXPECT_EQ(Url("try3.srv5.lex.test", "try1.srv5.lex.test"), "try1.srv6.lex.test");
    EXPECT_EQ(mgr.GetCurSrv(), 6);
    // A failure on server 9 does not count against server 5. There tries 3 and 2 are used, which
    // leaves 1.
    mgr.Fail("try1.srv9.lex.test");
    mgr.SetCurSrv(5);
    EXPECT_EQ(Url("try3.srv5.lex.test", "try2.srv5.lex.test"), "try1.srv5.lex.test");
    // Tries 1 and 2 used and 3 failed on server 5: the next server's first.
    mgr.Fail("try3.srv5.lex.test");
    EXPECT_EQ(Url("try2.srv5.lex.test", "try1.srv5.lex.test"), "try1.srv6.lex.test");
    EXPECT_EQ(mgr.GetCurSrv(), 6);
}

TEST_F(RotatingMgr, RemembersTheHostThatAnsweredUntilItFails)
{
    // A remembered success is handed out for first tries and also after a different host was used.
    // It is passed over only when it is itself the previous host, and then the naming goes on from
    // its server, 7.
    mgr.Success("try2.srv7.lex.test");
    EXPECT_EQ(Url(), "try2.srv7.lex.test");
    EXPECT_EQ(Url(), "try2.srv7.lex.test");
    EXPECT_EQ(Url("try1.srv3.lex.test"), "try2.srv7.lex.test");
    // The success itself as the previous host: back to naming.
    EXPECT_EQ(Url("try2.srv7.lex.test"), "try1.srv7.lex.test");
    // One host cannot be both the success and the failure: reporting it as either clears it from
    // the other.
    mgr.Fail("try2.srv7.lex.test");
    EXPECT_STREQ(mgr.GetSuccessURL(), "");
    mgr.Success("try2.srv7.lex.test");
    EXPECT_STREQ(mgr.GetFailURL(), "");
    EXPECT_STREQ(mgr.GetSuccessURL(), "try2.srv7.lex.test");
}

TEST_F(RotatingMgr, NamesStayInsideTheFarm)
{
    std::set<std::string> seen;
    // Each round plays one request with three tries, passing on the hosts used so far, and ends by
    // failing the last.
    for (int round = 0; round < 40; ++round) {
        std::string a = Url();
        std::string b = Url(a.c_str());
        std::string c = Url(b.c_str(), a.c_str());
        for (const std::string& h : { a, b, c }) {
            int srv = 0, t = 0;
            CQorNetURLMgr::GetSrvTry(&srv, &t, h.c_str());
            EXPECT_TRUE(srv >= 1 && srv <= 12 && t >= 1 && t <= 3) << h;
            seen.insert(h);
        }
        mgr.Fail(c.c_str());
    }
    // There are only 12 servers, so more than 12 different names means that at least one server
    // was used with more than one try number.
    EXPECT_GT(seen.size(), 12u);
    // Hosts that are not the farm's still give a name of the farm.
    EXPECT_NE(Url("try99999999999999.srv77.lex.test", "x"), "<null>");
    mgr.Success(std::string(200, 'x').c_str());
    // The suffix has 8 characters, so the stored name must stay under 25 although 200 were
    // reported.
    EXPECT_LT(strlen(mgr.GetSuccessURL()), strlen("lex.test") + 17);
}

TEST(QorNetURLMgr, DirectHostAndFixedManagerNameTheSuffix)
{
    CQorNetURLMgr direct;
    // This host is given back unchanged, even when it was the previous one, with no try or server
    // put in front.
    ASSERT_TRUE(direct.Init("localhost:8080"));
    EXPECT_STREQ(direct.GetURL(nullptr, nullptr), "localhost:8080");
    EXPECT_STREQ(direct.GetURL("localhost:8080", nullptr), "localhost:8080");
    CQorNetURLMgrFixed fixed;
    // Before Init the fixed manager has no name to give. After it, neither a failure nor the
    // previous hosts change the answer.
    EXPECT_EQ(fixed.GetURL(nullptr, nullptr), nullptr);
    ASSERT_TRUE(fixed.Init("games.lex.test"));
    fixed.Fail("games.lex.test");
    EXPECT_STREQ(fixed.GetURL("a", "b"), "games.lex.test");
    // Term reports whether there was something to end, so the second call gives false.
    EXPECT_TRUE(fixed.Term());
    EXPECT_FALSE(fixed.Term());
    CQorNetURLMgr none;
    EXPECT_FALSE(none.Init(nullptr));
    EXPECT_EQ(none.GetURL(nullptr, nullptr), nullptr);
}

TEST(QorServerURLMgr, AlternatesBetweenTheSetsResumingWhereEachStopped)
{
    QorServerURLMgr m;
    EXPECT_EQ(m.getNextURL(), nullptr);
    // A count of zero is refused, here once in the first place and once in the last.
    EXPECT_FALSE(m.Init("lex.test", 0, 1, 3, 2));
    EXPECT_FALSE(m.Init("lex.test", 2, 1, 3, 0));
    host::RandomSeed(3);
    // Two primary names are followed by one secondary name, drawn from three primary and two
    // secondary servers.
    ASSERT_TRUE(m.Init("lex.test", 2, 1, 3, 2));
    std::string seq[7];
    for (auto& s : seq)
        s = m.getNextURL();
    int p1 = 0, t = 0;
    CQorNetURLMgr::GetSrvTry(nullptr, &p1, seq[0].c_str());
    (void)t;
    EXPECT_EQ(seq[0].rfind("primary", 0), 0u);
    EXPECT_EQ(seq[1].rfind("primary", 0), 0u);
    EXPECT_EQ(seq[2].rfind("secondary", 0), 0u);
    EXPECT_EQ(seq[3].rfind("primary", 0), 0u);
    // The primary set resumes after the server it gave last.
    int a = 0, b = 0;
    CQorNetURLMgr::GetSrvTry(nullptr, &a, seq[1].c_str());
    CQorNetURLMgr::GetSrvTry(nullptr, &b, seq[3].c_str());
    // The next primary number is one higher and wraps after 3: 1 gives 2, and 3 gives 1. The
    // secondary set wraps after 2 in the same way.
    EXPECT_EQ(b, a % 3 + 1);
    EXPECT_EQ(seq[5].rfind("secondary", 0), 0u);
    CQorNetURLMgr::GetSrvTry(nullptr, &a, seq[2].c_str());
    CQorNetURLMgr::GetSrvTry(nullptr, &b, seq[5].c_str());
    EXPECT_EQ(b, a % 2 + 1);
    EXPECT_TRUE(m.Term());
    EXPECT_FALSE(m.Term());
}

} // namespace
