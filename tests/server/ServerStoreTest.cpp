// lexitrope2-server's store on both of its engines (an SQLite file, and a PostgreSQL server the test
// starts for itself): the ranks of the count tree against a plain count of the rows, the players'
// secrets that no reply carries, the allowances and caps that keep the tables bounded, and the time
// a rank, a page and a post take on a board of a million rows.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <httplib.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ServerApp.h"
#include "ServerChecks.h"
#include "ServerServices.h"
#include "ServerStore.h"
#include "core/web/QorEncrypt.h"
#include "support/PgServer.h"
#include "support/ServerUnderTest.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

const std::string kKeyFile = std::string(LEX_SOURCE_DIR) + "/data/online/scrambler.key";

std::string Scramble(const std::string& text)
{
    std::vector<char> out(2 * text.size() + 64);
    return qorEncryptToHTTPString(text.c_str(), out.data(), (int)out.size(), 0) == 1 ? std::string(out.data()) : "";
}

std::string Unscramble(const std::string& text)
{
    std::vector<char> out(text.size() + 1);
    qorDecryptFromHTTPString(text.c_str(), out.data(), (int)out.size(), 0);
    return out.data();
}

// A file's size; 0 when there is none.
int64_t FileBytes(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (int64_t)st.st_size : 0;
}

double Ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The sanitizer build runs the server's own code several times slower; the goals hold in Release.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const double kSlack = 5;
#else
const double kSlack = 1;
#endif

struct Store : ::testing::TestWithParam<const char*> {
    void SetUp() override
    {
        ServerStoreLimits() = ServerLimits();
        dir = lextest::MakeTempDir("lexstore");
        settings.m_nPort = 0;
        settings.m_sKeyFile = kKeyFile;
        settings.m_sGetPassword = "get-secret";
        settings.m_sSubmitPassword = "submit-secret";
        settings.m_sDataFile = dir + "/server.db";
        if (std::string(GetParam()) == "postgresql") {
            if (!pg.Start()) {
                GTEST_SKIP() << pg.Why();
            }
            settings.m_sDataFile = pg.NewDatabase();
            ASSERT_FALSE(settings.m_sDataFile.empty());
        }
        ASSERT_TRUE(app.Init(settings));
        ASSERT_TRUE(app.Start());
        client.reset(new httplib::Client("127.0.0.1", app.Port()));
        client->set_read_timeout(60, 0);
    }
    void TearDown() override
    {
        client.reset();
        app.Term();
        pg.Stop();
        lextest::RemoveTree(dir);
        ServerStoreLimits() = ServerLimits();
    }
    std::string Post(const char* path, const std::string& text, httplib::Client* c = nullptr)
    {
        auto res = (c ? c : client.get())->Post(path, Scramble(text), "application/x-www-form-urlencoded");
        return res ? Unscramble(res->body) : "<no reply>";
    }
    // A reply's "key[n]" items, by n.
    static std::map<int, std::map<std::string, std::string>> Rows(const std::string& reply)
    {
        std::map<int, std::map<std::string, std::string>> rows;
        size_t pos = 0;
        while ((pos = reply.find('&', pos)) != std::string::npos) {
            size_t open = reply.find('[', pos), close = reply.find("]=", pos), end = reply.find('&', pos + 1);
            if (open != std::string::npos && close != std::string::npos && close < end)
                rows[atoi(reply.c_str() + open + 1)][reply.substr(pos + 1, open - pos - 1)]
                    = reply.substr(close + 2, end == std::string::npos ? std::string::npos : end - close - 2);
            ++pos;
        }
        return rows;
    }
    int64_t Count(const std::string& sql)
    {
        CServerStmt s(app.Db(), sql.c_str());
        return s.Step() ? s.Int(0) : -1;
    }
    // An ID issued to install by the test itself, with no network address to charge.
    std::string OwnId(const std::string& install)
    {
        CServerReply r;
        app.Table().Dispatch(WIRE_PATH_MULTIGAME, "action=generateid&game=LX2&installguid=" + install, &r);
        return r.m_sBody.rfind("retval=ok&data=", 0) == 0 ? r.m_sBody.substr(15) : std::string();
    }
    std::string NewId(const std::string& install)
    {
        std::string r = Post(WIRE_PATH_MULTIGAME, "action=generateid&game=LX2&installguid=" + install);
        return r.rfind("retval=ok&data=", 0) == 0 ? r.substr(15) : std::string();
    }

    std::string dir;
    lextest::PgServer pg;
    ServerSettings settings;
    CServerApp app;
    std::unique_ptr<httplib::Client> client;
};

// A board as a plain list, checked against what the server answers: ranks (ties share one), pages
// at every kind of place, scores at the edges of the tree's levels, the cap and the daily expiry.
TEST_P(Store, RanksAndPagesMatchAPlainCountOfTheRows)
{
    struct Row {
        int64_t score;
        std::string name;
    };
    std::vector<Row> model; // in posting order; the board orders by score, then by arrival
    const int64_t kMax = INT64_MAX;
    std::vector<int64_t> scores = { 0, 1, 15, 16, 17, 255, 256, 4095, 4096, 7, 7, 7, 7, 16, 1LL << 40,
        (1LL << 40) + 1, (1LL << 62) + 5, kMax, kMax - 1, kMax, 0, 3, 3, 100, 65535, 65536 };
    for (int i = 0; i < 60; ++i)
        scores.push_back((i * 7919) % 97);
    auto expectedOrder = [&] {
        std::vector<size_t> order(model.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return model[a].score > model[b].score; });
        return order;
    };
    auto rankOf = [&](int64_t s) {
        int64_t above = 0;
        for (auto& r : model)
            above += r.score > s;
        return above + 1;
    };
    // Posts of up to 20 rows; each row's answered rank counts every row of its request.
    for (size_t at = 0; at < scores.size(); at += 20) {
        std::string put = "action=addscores&board=classic_alltime";
        size_t first = model.size();
        for (size_t k = at; k < std::min(scores.size(), at + 20); ++k) {
            std::string n = std::to_string(k - at + 1), name = "P" + std::to_string(k);
            put += "&name[" + n + "]=" + name + "&score[" + n + "]=" + std::to_string(scores[k]) + "&gameguid[" + n
                + "]=g" + std::to_string(k);
            model.push_back({ scores[k], name });
        }
        auto ranks = Rows(Post(WIRE_PATH_LEADERBOARD, put));
        for (size_t k = first; k < model.size(); ++k)
            EXPECT_EQ(ranks[(int)(k - first + 1)]["rank"], std::to_string(rankOf(model[k].score))) << model[k].score;
    }
    auto checkPages = [&](const char* board, const std::vector<std::pair<int, int>>& ranges) {
        std::vector<size_t> order = expectedOrder();
        for (auto& r : ranges) {
            auto rows = Rows(Post(WIRE_PATH_LEADERBOARD, std::string("action=getscores&board=") + board
                    + "&start=" + std::to_string(r.first) + "&end=" + std::to_string(r.second)));
            int expected = std::max(0, std::min(r.second, (int)order.size()) - r.first + 1);
            EXPECT_EQ((int)rows.size(), expected) << r.first << "-" << r.second;
            for (auto& row : rows) {
                ASSERT_LE(row.first, (int)order.size());
                const Row& m = model[order[row.first - 1]];
                EXPECT_EQ(row.second["name"], m.name) << "place " << row.first;
                EXPECT_EQ(row.second["score"], std::to_string(m.score)) << "place " << row.first;
                EXPECT_EQ(row.second["rank"], std::to_string(rankOf(m.score))) << "place " << row.first;
            }
        }
    };
    int n = (int)model.size();
    checkPages("classic_alltime", { { 1, 20 }, { 2, 3 }, { 4, 4 }, { 30, 60 }, { n - 5, n + 10 }, { n, n }, { n + 1, n + 5 } });
    // Inside a run of equal scores.
    std::vector<size_t> order = expectedOrder();
    for (int p = 1; p < n; ++p)
        if (model[order[p - 1]].score == model[order[p]].score) {
            checkPages("classic_alltime", { { p + 1, p + 3 } });
            break;
        }

    // Past its cap a board drops its lowest rows, the latest among equals first.
    ServerStoreLimits().m_nMaxBoardRows = n - 4;
    Post(WIRE_PATH_LEADERBOARD, "action=addscores&board=classic_alltime&name[1]=New&score[1]=50&gameguid[1]=gn");
    model.push_back({ 50, "New" });
    order = expectedOrder();
    std::vector<Row> kept;
    for (int i = 0; i < n - 4; ++i)
        kept.push_back(model[order[i]]);
    model = kept;
    checkPages("classic_alltime", { { 1, 100 } });
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores WHERE board = 'classic_alltime'"), n - 4);

    // A daily board's rows leave it after a day, and the ranks of those left count only them.
    model.clear();
    for (int i = 0; i < 8; ++i) {
        model.push_back({ (int64_t)(i % 3) * 10, "D" + std::to_string(i) });
        Post(WIRE_PATH_LEADERBOARD, "action=addscores&board=classic_daily&name[1]=D" + std::to_string(i) + "&score[1]="
                + std::to_string(model.back().score) + "&gameguid[1]=d" + std::to_string(i));
    }
    ASSERT_TRUE(app.Db().Exec("UPDATE scores SET received = received - 90000 WHERE name IN ('D1', 'D2', 'D6')"));
    model.erase(model.begin() + 6);
    model.erase(model.begin() + 1, model.begin() + 3);
    checkPages("classic_daily", { { 1, 20 }, { 2, 4 } });
    EXPECT_EQ(Rows(Post(WIRE_PATH_LEADERBOARD, "action=addscores&board=classic_daily&name[1]=E&score[1]=15"))[1]["rank"],
        std::to_string(rankOf(15)));
}

// No reply of any service carries a player's ID, install or address, and what a client may not set
// (ranks) or should not store (those secrets) is dropped from its rows.
TEST_P(Store, NoReplyCarriesAnyPlayersSecrets)
{
    std::string ann = NewId("INSTALL-ANN-1"), bo = NewId("INSTALL-BO-22");
    ASSERT_EQ(ann.size(), 16u);
    ASSERT_EQ(bo.size(), 16u);
    const std::vector<std::string> secrets = { ann, bo, "INSTALL-ANN-1", "INSTALL-BO-22", "ann@example.org",
        "bo@example.org" };
    std::vector<std::pair<std::string, std::string>> exchanges; // request, reply
    auto ask = [&](const char* path, const std::string& text) {
        std::string reply = Post(path, text);
        exchanges.push_back({ text, reply });
        return reply;
    };
    EXPECT_EQ(ask(WIRE_PATH_MULTIGAME, "action=associateemail&id=" + ann + "&email=ann@example.org&name=Ann&installguid=INSTALL-ANN-1"),
        "retval=ok");
    EXPECT_EQ(ask(WIRE_PATH_MULTIGAME, "action=associateemail&id=" + bo + "&email=bo@example.org&name=Bo&installguid=INSTALL-BO-22"),
        "retval=ok");
    // The game's own row items, and a planted first place.
    for (const char* board : { "classic_alltime", "classic_daily" }) {
        ask(WIRE_PATH_LEADERBOARD, std::string("action=addscores&board=") + board + "&name[1]=Ann&score[1]=10&qorid[1]=" + ann
                + "&installguid[1]=INSTALL-ANN-1&email[1]=ann@example.org&fromemail[1]=ann@example.org&rank[1]=1"
                  "&dailyrank[1]=1&gameguid[1]=ga&bestword[1]=ZEBRA");
        ask(WIRE_PATH_LEADERBOARD, std::string("action=addscores&board=") + board + "&name[1]=Bo&score[1]=500&qorid[1]=" + bo
                + "&installguid[1]=INSTALL-BO-22&gameguid[1]=gb&installguid=INSTALL-BO-22");
        auto rows = Rows(ask(WIRE_PATH_LEADERBOARD, std::string("action=getscores&board=") + board + "&start=1&end=20"));
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[2]["name"], "Ann");
        EXPECT_EQ(rows[2]["rank"], "2");
        EXPECT_EQ(rows[2]["bestword"], "ZEBRA");
        EXPECT_EQ(rows[2]["gameguid"], "ga"); // the game finds its own row by it
        EXPECT_EQ(rows[2].count("dailyrank"), 0u);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores WHERE items LIKE '%qorid%' OR items LIKE '%email%' "
                    "OR items LIKE '%rank%' OR items LIKE '%installguid%'"),
        0);
    ask(WIRE_PATH_MULTIGAME, "action=recoverbyemail&email=ann@example.org&installguid=INSTALL-BO-22");
    ask(WIRE_PATH_MULTIGAME, "action=validatecrc&id=" + ann);
    ask(WIRE_PATH_MULTIGAME, "action=check&qorid=" + ann);
    ask(WIRE_PATH_TELLFRIEND, "action=check&installguid=INSTALL-BO-22");
    ask(WIRE_PATH_TELLFRIEND, "action=tellfriend&name=Bo&fromemail=bo@example.org&toemail1=ann@example.org");
    ask(WIRE_PATH_EMAIL, "action=addemail&email=ann@example.org");
    ask(WIRE_PATH_PHRASES, "action=get&password=get-secret&start=0");
    ask(WIRE_PATH_PHRASES, "action=submit&password=submit-secret&phrase=ann at home&category=FOOD&creator=Bo&_guid=x1"
                             "&installguid=INSTALL-BO-22");
    // The statistics record is bytes: read as it came.
    auto res = client->Post(WIRE_PATH_MULTIGAME, Scramble("action=getstats&id=" + ann), "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    exchanges.push_back({ "getstats", res->body });
    for (auto& e : exchanges)
        for (auto& s : secrets)
            EXPECT_EQ(e.second.find(s), std::string::npos) << e.first << " -> " << e.second;
}

// Changing an ID's address or name takes the install it was issued to; recovery says the same for
// every address and mails each address and each install only a few times a day; so does tell-a-friend.
TEST_P(Store, WhatOnlyThePlayerHoldsAndTheDailyAllowances)
{
    std::string ann = NewId("INSTALL-A"), cy = NewId("INSTALL-C"), nobody = NewId("");
    ASSERT_FALSE(ann.empty());
    struct {
        std::string id, install;
        bool ok;
    } claims[] = {
        { ann, "INSTALL-C", false }, { ann, "", false }, { ann, "INSTALL-", false }, { ann, "INSTALL-AX", false },
        { "0000000000000000", "INSTALL-A", false }, { ann, "INSTALL-A", true },
        // An ID issued without an install proves nothing: no one ties an address to it.
        { nobody, "INSTALL-N", false }, { nobody, "", false }, { nobody, "INSTALL-Z", false },
    };
    for (auto& c : claims) {
        std::string r = Post(WIRE_PATH_MULTIGAME, "action=associateemail&id=" + c.id + "&email=ann@example.org&name=Ann"
                + (c.install.empty() ? "" : "&installguid=" + c.install));
        EXPECT_EQ(r == "retval=ok", c.ok) << c.id << " " << c.install << ": " << r;
    }
    ASSERT_EQ(Post(WIRE_PATH_MULTIGAME, "action=associateemail&id=" + cy + "&email=cy@example.org&name=Cy&installguid=INSTALL-C"),
        "retval=ok");

    auto recover = [&](const std::string& email, const std::string& install) {
        EXPECT_EQ(Post(WIRE_PATH_MULTIGAME, "action=recoverbyemail&email=" + email + "&installguid=" + install),
            "retval=ok&sendok=true");
    };
    auto mails = [&](const std::string& email) {
        return Count("SELECT COUNT(*) FROM mail_outbox WHERE address = '" + email + "'");
    };
    recover("ann@example.org", "I1");
    recover("ANN@example.org", "I2"); // the same address in other letters: no mail (no ID has it) but counted
    recover("stranger@example.org", "I1"); // unknown: the same answer, no mail
    recover("ann@example.org", "I1"); // I1's third
    recover("cy@example.org", "I1"); // I1 has had its three
    EXPECT_EQ(mails("ann@example.org"), 2);
    EXPECT_EQ(mails("cy@example.org"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM mail_outbox"), 2);
    recover("ann@example.org", "I3"); // the address has had its three
    recover("cy@example.org", "I3");
    EXPECT_EQ(mails("ann@example.org"), 2);
    EXPECT_EQ(mails("cy@example.org"), 1);
    EXPECT_NE(Count("SELECT COUNT(*) FROM mail_outbox WHERE body LIKE '%" + cy + "%'"), 0);

    auto tell = [&](const std::string& from, const std::string& install) {
        return Post(WIRE_PATH_TELLFRIEND, "action=tellfriend&name=X&fromemail=" + from
                + "&toemail1=f1@example.org&toemail2=f2@example.org&installguid=" + install);
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tell("ann@example.org", "T1"), "retval=ok&sentmail=2") << i;
    EXPECT_EQ(tell("ann@example.org", "T2").rfind("retval=error", 0), 0u);
    EXPECT_EQ(tell("Bo@Example.org", "T1").rfind("retval=error", 0), 0u);
    EXPECT_EQ(tell("bo@example.org", "T3"), "retval=ok&sentmail=2");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tellfriend"), 12);
}

// Sends that name no install share one allowance; a store that fails answers as a failure, never
// as an allowance used up nor as a mail recorded.
TEST_P(Store, MailWithoutAnInstallAndMailOnAStoreThatFails)
{
    auto tell = [&](int from, const std::string& install) {
        return Post(WIRE_PATH_TELLFRIEND, "action=tellfriend&name=X&fromemail=s" + std::to_string(from)
                + "@example.org&toemail1=f1@example.org" + (install.empty() ? "" : "&installguid=" + install));
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tell(i, ""), "retval=ok&sentmail=1") << i;
    EXPECT_EQ(tell(5, ""), "retval=error&reason=toomany");
    EXPECT_EQ(tell(6, "T1"), "retval=ok&sentmail=1");

    ASSERT_TRUE(app.Db().Exec("DROP TABLE tellfriend"));
    ASSERT_TRUE(app.Db().Exec("DROP TABLE mail_outbox"));
    std::string id = NewId("I1");
    ASSERT_EQ(Post(WIRE_PATH_MULTIGAME, "action=associateemail&id=" + id + "&email=ann@example.org&name=Ann&installguid=I1"),
        "retval=ok");
    EXPECT_EQ(tell(7, "T2"), "retval=error&reason=internal");
    EXPECT_EQ(Post(WIRE_PATH_MULTIGAME, "action=recoverbyemail&email=ann@example.org"), "retval=error&reason=internal");
}

// PostgreSQL stopped for 3 s under eight busy clients: every request is answered as a failure, the
// server tries a few connections, not one a request, and says a line a second at most; once the
// database is back, the server is too.
TEST_P(Store, APostgresqlOutageCostsFewAttemptsAndFewLinesAndEnds)
{
    if (std::string(GetParam()) != "postgresql")
        GTEST_SKIP() << "an outage of a database server";
    auto post = [&](httplib::Client* c, int n) {
        return Post(WIRE_PATH_LEADERBOARD,
            "action=addscores&board=b&name[1]=N" + std::to_string(n) + "&score[1]=" + std::to_string(n), c);
    };
    ASSERT_EQ(post(client.get(), 1), "retval=ok&rank[1]=1");
    ASSERT_TRUE(pg.Pause());
    long long lines = CServerDb::LinesSaid(), attempts = app.Db().ConnectAttempts();
    std::atomic<int> answered { 0 }, wrong { 0 };
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::vector<std::thread> clients;
    for (int t = 0; t < 8; ++t)
        clients.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", app.Port());
            for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
                std::string r = i % 2 ? post(&c, 100 + t)
                                      : Post(WIRE_PATH_LEADERBOARD, "action=getscores&board=b&start=1&end=5", &c);
                ++answered;
                if (r != "retval=error&reason=internal")
                    ++wrong;
            }
        });
    for (auto& t : clients)
        t.join();
    lines = CServerDb::LinesSaid() - lines;
    attempts = app.Db().ConnectAttempts() - attempts;
    printf("3 s outage: %d requests, %lld connection attempts, %lld lines said\n", answered.load(), attempts, lines);
    EXPECT_GT(answered, 100);
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(attempts, 12);
    EXPECT_LE(lines, 5);
    ASSERT_TRUE(pg.Resume());
    std::string r;
    for (int i = 0; i < 100 && r.rfind("retval=ok", 0) != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        r = post(client.get(), 2);
    }
    EXPECT_EQ(r, "retval=ok&rank[1]=1");
    EXPECT_EQ(Post(WIRE_PATH_LEADERBOARD, "action=getscores&board=b&start=1&end=5").rfind("retval=ok&", 0), 0u);
}

// What a request names (a player's ID, an e-mail address) spends nothing of its owner's allowance:
// a stranger's rows naming an ID are charged to the stranger's install, and its recovery and
// tell-a-friend requests naming an address use up only what strangers share; the owner, proven by
// the install its ID was issued to, is served all the same.
TEST_P(Store, WhatARequestNamesSpendsNothingOfItsOwnersAllowance)
{
    std::string id = OwnId("OWNER");
    ASSERT_EQ(Post(WIRE_PATH_MULTIGAME, "action=associateemail&id=" + id + "&email=own@example.org&name=Own&installguid=OWNER"),
        "retval=ok");
    auto post = [&](int first, int n, const std::string& install) {
        std::string text = "action=addscores&board=b";
        for (int r = 1; r <= n; ++r) {
            std::string k = std::to_string(first + r), i = "[" + std::to_string(r) + "]=";
            text += "&name" + i + "N" + k + "&score" + i + k + "&gameguid" + i + "G" + k + "&qorid" + i + id
                + (install.empty() ? "" : "&installguid" + i + install);
        }
        return Post(WIRE_PATH_LEADERBOARD, text);
    };
    // 308 rows naming the ID: those from the stranger's install stop at its own 300, those naming
    // no install at all are the address's (2,000).
    for (int p = 0; p < 10; ++p)
        ASSERT_EQ(post(28 * p, 28, "STRANGER").rfind("retval=ok&", 0), 0u) << p;
    EXPECT_EQ(post(280, 28, "STRANGER"), "retval=error&reason=toomanyposts");
    EXPECT_EQ(post(280, 28, "").rfind("retval=ok&", 0), 0u);
    EXPECT_EQ(post(1000, 1, "OWNER"), "retval=ok&rank[1]=1");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores"), 309);

    auto recover = [&](const std::string& install) {
        EXPECT_EQ(Post(WIRE_PATH_MULTIGAME, "action=recoverbyemail&email=own@example.org&installguid=" + install),
            "retval=ok&sendok=true");
        return Count("SELECT COUNT(*) FROM mail_outbox WHERE address = 'own@example.org'");
    };
    EXPECT_EQ(recover("S1"), 1);
    EXPECT_EQ(recover("S2"), 2);
    EXPECT_EQ(recover("S3"), 3);
    EXPECT_EQ(recover("S4"), 3); // strangers have had the address's three
    EXPECT_EQ(recover("OWNER"), 4);

    auto tell = [&](const std::string& install) {
        return Post(WIRE_PATH_TELLFRIEND, "action=tellfriend&name=X&fromemail=own@example.org"
                "&toemail1=f1@example.org&installguid=" + install);
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tell("T" + std::to_string(i)), "retval=ok&sentmail=1") << i;
    EXPECT_EQ(tell("T5"), "retval=error&reason=toomany");
    EXPECT_EQ(tell("OWNER"), "retval=ok&sentmail=1");
}

// At the store's cap a post is decided before any room is made: one refused (past its address's
// allowance, past the boards' cap, or too big for all the daily rows) or one that adds nothing
// removes no row, and a refused post is charged to its address all the same.
TEST_P(Store, APostRefusedAtTheCapRemovesNothing)
{
    ServerLimits& lim = ServerStoreLimits();
    auto rows = [](const char* board, int first, int n) {
        std::string text = std::string("action=addscores&board=") + board;
        for (int r = 1; r <= n; ++r) {
            std::string k = std::to_string(first + r), i = "[" + std::to_string(r) + "]=";
            text += "&name" + i + "N" + k + "&score" + i + k + "&gameguid" + i + "G" + k;
        }
        return text;
    };
    for (int p = 0; p < 4; ++p)
        ASSERT_EQ(Post(WIRE_PATH_LEADERBOARD, rows("classic_daily", 25 * p, 25)).rfind("retval=ok&", 0), 0u);
    ASSERT_EQ(Post(WIRE_PATH_LEADERBOARD, rows("b", 1000, 20)).rfind("retval=ok&", 0), 0u);
    auto daily = [&] { return Count("SELECT COUNT(*) FROM scores WHERE board = 'classic_daily'"); };
    auto charged = [&] { return Count("SELECT COALESCE(SUM(nrows), 0) FROM hourly_allowances WHERE akey LIKE 'post-client:%'"); };
    auto bytes = [&] { return Count("SELECT n FROM store_counts WHERE name = 'store_bytes'"); };
    ASSERT_EQ(daily(), 100);
    ASSERT_EQ(charged(), 120);
    lim.m_nMaxStoreBytes = bytes();
    lim.m_nMaxBoards = 2;

    struct {
        const char* what;
        std::string text;
        std::string reply;
        int64_t charge;
    } refused[] = {
        { "past the boards' cap", rows("c", 2000, 28), "retval=error&reason=toomanyboards", 28 },
        { "too big for every daily row", rows("b", 3000, 28), "retval=error&reason=full", 28 },
        { "adding nothing", rows("b", 1000, 20), "", 0 },
        { "past the address's allowance", rows("b", 4000, 28), "retval=error&reason=toomanyposts", 0 },
    };
    for (auto& r : refused) {
        if (r.reply == "retval=error&reason=full")
            lim.m_nMaxStoreBytes = bytes() - Count("SELECT SUM(nbytes) FROM scores WHERE board = 'classic_daily'") - 1;
        if (r.reply == "retval=error&reason=toomanyposts") {
            lim.m_nMaxStoreBytes = bytes();
            lim.m_nPostRowsPerHour = charged() + 27;
        }
        int64_t before = charged();
        std::string reply = Post(WIRE_PATH_LEADERBOARD, r.text);
        if (r.reply.empty())
            EXPECT_EQ(reply.rfind("retval=ok&rank[1]=", 0), 0u) << r.what << ": " << reply;
        else
            EXPECT_EQ(reply, r.reply) << r.what;
        EXPECT_EQ(daily(), 100) << r.what;
        EXPECT_EQ(charged() - before, r.charge) << r.what;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores"), 120);
    EXPECT_EQ(bytes(), Count("SELECT SUM(nbytes) FROM scores"));
    // On a board at its row cap a row at or below its lowest (1001) would go at once: it is not kept,
    // makes no room and has no rank; a post of nothing else is refused.
    lim.m_nPostRowsPerHour = 100000;
    lim.m_nMaxBoardRows = 20;
    const struct {
        const char* what;
        std::string text, reply;
    } low[] = {
        { "below the lowest", rows("b", 0, 2), "retval=error&reason=full" },
        { "equal to the lowest", "action=addscores&board=b&name[1]=Tie&score[1]=1001&gameguid[1]=GT", "retval=error&reason=full" },
        // The low row is large: had it been given room, many more daily rows would have gone.
        { "beside a row that stays", rows("b", 9000, 1) + "&name[2]=Low&score[2]=3&gameguid[2]=GL&bestword[2]="
                + std::string(250, 'Z') + "&round[2]=" + std::string(250, 'Y') + "&ratings[2]=" + std::string(250, 'X'),
            "retval=ok&rank[1]=1" },
    };
    for (auto& r : low) {
        int64_t before = charged();
        bool taken = r.reply == "retval=ok&rank[1]=1";
        EXPECT_EQ(Post(WIRE_PATH_LEADERBOARD, r.text), r.reply) << r.what;
        EXPECT_GE(daily(), taken ? 98 : 100) << r.what;
        EXPECT_GT(charged(), before) << r.what;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM scores WHERE board = 'b'"), 20) << r.what;
        EXPECT_EQ(Count("SELECT MIN(score) FROM scores WHERE board = 'b'"), taken ? 1002 : 1001) << r.what;
    }
    EXPECT_EQ(bytes(), Count("SELECT SUM(nbytes) FROM scores"));
    lim.m_nMaxBoardRows = ServerLimits().m_nMaxBoardRows;
    // A post that is taken still makes its room from the oldest daily rows.
    EXPECT_EQ(Post(WIRE_PATH_LEADERBOARD, rows("b", 5000, 2)).rfind("retval=ok&", 0), 0u);
    EXPECT_LT(daily(), 100);
    EXPECT_GE(daily(), 96);
    EXPECT_LE(bytes(), lim.m_nMaxStoreBytes);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores WHERE board = 'classic_daily' AND name = 'N1'"), 0);
}

// Posts at the store's cap on four daily boards at once, each making its room from the others'
// oldest rows: every post is answered (taken, or "full" once no daily row is left), none fails as
// two posts waiting on each other would, and the store's count stays its rows' bytes.
TEST_P(Store, PostsMakingRoomFromEachOthersBoardsAtOnceAllGetAnswered)
{
    ServerLimits& lim = ServerStoreLimits();
    lim.m_nPostRowsPerHour = lim.m_nPlayerRowsPerHour = 1000000;
    lim.m_nPostBytesPerHour = lim.m_nPlayerBytesPerHour = 1LL << 40;
    const char* boards[] = { "a_daily", "b_daily", "c_daily", "d_daily" };
    auto post = [&](const char* board, int serial, httplib::Client* c) {
        std::string text = std::string("action=addscores&board=") + board;
        for (int r = 1; r <= 10; ++r) {
            std::string k = std::to_string(serial * 100 + r), i = "[" + std::to_string(r) + "]=";
            text += "&name" + i + "N" + k + "&score" + i + k + "&gameguid" + i + "G" + k;
        }
        return Post(WIRE_PATH_LEADERBOARD, text, c);
    };
    for (int b = 0; b < 4; ++b)
        for (int p = 0; p < 5; ++p)
            ASSERT_EQ(post(boards[b], b * 1000 + p, nullptr).rfind("retval=ok&", 0), 0u);
    lim.m_nMaxStoreBytes = Count("SELECT n FROM store_counts WHERE name = 'store_bytes'");
    std::atomic<int> taken { 0 }, full { 0 }, other { 0 };
    std::vector<std::thread> posters;
    for (int b = 0; b < 4; ++b)
        posters.emplace_back([&, b] {
            httplib::Client c("127.0.0.1", app.Port());
            c.set_read_timeout(60, 0);
            for (int p = 0; p < 15; ++p) {
                std::string r = post(boards[b], 10000 + b * 1000 + p, &c);
                if (r.rfind("retval=ok&", 0) == 0)
                    ++taken;
                else if (r == "retval=error&reason=full")
                    ++full;
                else
                    ++other;
            }
        });
    for (auto& t : posters)
        t.join();
    printf("%s: 60 posts at the cap on four daily boards at once: %d taken, %d full, %d otherwise\n", GetParam(),
        taken.load(), full.load(), other.load());
    EXPECT_EQ(other, 0);
    EXPECT_GT(taken, 0);
    EXPECT_EQ(Count("SELECT n FROM store_counts WHERE name = 'store_bytes'"), Count("SELECT SUM(nbytes) FROM scores"));
    EXPECT_LE(Count("SELECT SUM(nbytes) FROM scores"), lim.m_nMaxStoreBytes);
}

TEST(StoreKeys, AnIpv6ClientIsCountedByItsSlash64)
{
    const std::pair<const char*, const char*> cases[] = {
        { "2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64" },
        { "2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64" },
        { "2001:db8:1:3::1", "2001:db8:1:3::/64" },
        { "::ffff:10.0.0.1", "10.0.0.1" },
        { "10.0.0.1", "10.0.0.1" },
        { "", "" },
        { "not an address", "not an address" },
    };
    for (auto& c : cases)
        EXPECT_EQ(ServerStoreClientKey(c.first), c.second) << c.first;
}

// Every table that grows with requests stops at its cap, and a replayed row stays one row.
TEST_P(Store, CapsAndReplays)
{
    ServerLimits& lim = ServerStoreLimits();
    lim.m_nMaxBoards = 2;
    lim.m_nMaxNewsletter = 2;
    lim.m_nMaxPlayers = 3;
    lim.m_nMaxSubmissions = 1;
    lim.m_nMaxMail = 3;
    auto post = [&](const char* board, const std::string& rest) {
        return Post(WIRE_PATH_LEADERBOARD, std::string("action=addscores&board=") + board + "&" + rest);
    };
    EXPECT_EQ(post("b1", "name[1]=A&score[1]=5"), "retval=ok&rank[1]=1");
    EXPECT_EQ(post("b2", "name[1]=A&score[1]=5"), "retval=ok&rank[1]=1");
    EXPECT_EQ(post("b3", "name[1]=A&score[1]=5"), "retval=error&reason=toomanyboards");
    // Posted again without a game id: still one row; another score is another row.
    EXPECT_EQ(post("b1", "name[1]=A&score[1]=5"), "retval=ok&rank[1]=1");
    EXPECT_EQ(post("b1", "name[1]=A&score[1]=5&installguid[1]=I"), "retval=ok&rank[1]=1");
    EXPECT_EQ(post("b1", "name[1]=A&score[1]=6"), "retval=ok&rank[1]=1");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores WHERE board = 'b1'"), 3);

    for (const char* e : { "a@example.org", "b@example.org", "a@example.org" })
        EXPECT_EQ(Post(WIRE_PATH_EMAIL, std::string("action=addemail&email=") + e), "ok") << e;
    EXPECT_EQ(Post(WIRE_PATH_EMAIL, "action=addemail&email=c@example.org").rfind("retval=error", 0), 0u);

    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(NewId("P" + std::to_string(i)).empty()) << i;
    EXPECT_EQ(Post(WIRE_PATH_MULTIGAME, "action=generateid&installguid=P9"), "retval=error&reason=full");

    std::string submit = "action=submit&password=submit-secret&category=FOOD&creator=Me&phrase=";
    EXPECT_EQ(Post(WIRE_PATH_PHRASES, submit + "one&_guid=s1"), "retval=ok");
    EXPECT_EQ(Post(WIRE_PATH_PHRASES, submit + "one&_guid=s1"), "retval=ok");
    EXPECT_EQ(Post(WIRE_PATH_PHRASES, submit + "two&_guid=s2"), "retval=error&reason=full");

    // Mail waiting for the host's mailer: three rows at most, and rows past their days expire.
    std::string tell = "action=tellfriend&name=X&toemail1=f1@example.org&toemail2=f2@example.org&fromemail=";
    EXPECT_EQ(Post(WIRE_PATH_TELLFRIEND, tell + "a@example.org&installguid=T1"), "retval=ok&sentmail=2");
    EXPECT_EQ(Post(WIRE_PATH_TELLFRIEND, tell + "b@example.org&installguid=T2"), "retval=ok&sentmail=1");
    ASSERT_TRUE(app.Db().Exec("UPDATE tellfriend SET created = created - 30 * 86400"));
    EXPECT_EQ(Post(WIRE_PATH_TELLFRIEND, tell + "c@example.org&installguid=T3"), "retval=ok&sentmail=2");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tellfriend"), 2);
}

// Each player's hourly allowance, and the store's cap in bytes: at the cap the oldest daily rows
// make room first, past them a post is refused with its own reason, and reads answer as ever.
TEST_P(Store, AllowancesAndTheStoreCap)
{
    ServerLimits& lim = ServerStoreLimits();
    lim.m_nPlayerRowsPerHour = 3;
    auto post = [&](const char* board, const std::string& rows) {
        return Post(WIRE_PATH_LEADERBOARD, std::string("action=addscores&board=") + board + "&" + rows);
    };
    // A player is its ID with the install it was issued to (issued here without an address, so that
    // the address's allowance of new IDs is left whole for below).
    std::map<std::string, std::string> ids = { { "Q1", OwnId("IQ1") }, { "Q2", OwnId("IQ2") } };
    auto row = [&](const std::string& name, int score, const std::string& player) {
        return "name[1]=" + name + "&score[1]=" + std::to_string(score) + "&gameguid[1]=" + name
            + (player.empty() ? "" : "&qorid[1]=" + ids[player] + "&installguid[1]=I" + player);
    };
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(post("b", row("P" + std::to_string(i), i, "Q1")).rfind("retval=ok&", 0), 0u) << i;
    EXPECT_EQ(post("b", row("P4", 4, "Q1")), "retval=error&reason=toomanyposts");
    // A row posted again adds nothing, so it costs nothing; another player has its own allowance.
    EXPECT_EQ(post("b", row("P3", 3, "Q1")).rfind("retval=ok&", 0), 0u);
    EXPECT_EQ(post("b", row("R1", 9, "Q2")), "retval=ok&rank[1]=1");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores"), 4);

    // Four daily rows, then the store's cap at what the rows take now.
    lim.m_nPlayerRowsPerHour = 1000;
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(post("classic_daily", row("D" + std::to_string(i), 10 + i, "")).rfind("retval=ok&", 0), 0u);
    auto bytes = [&] { return Count("SELECT n FROM store_counts WHERE name = 'store_bytes'"); };
    EXPECT_EQ(bytes(), Count("SELECT SUM(nbytes) FROM scores"));
    lim.m_nMaxStoreBytes = bytes();
    // Each new all-time row takes the place of the oldest daily one.
    EXPECT_EQ(post("b", row("A1", 20, "")).rfind("retval=ok&", 0), 0u);
    std::string daily = Post(WIRE_PATH_LEADERBOARD, "action=getscores&board=classic_daily&start=1&end=10");
    EXPECT_EQ(daily.find("name[1]=D4"), daily.find("name[")) << daily;
    EXPECT_EQ(daily.find("D1"), std::string::npos) << daily;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores WHERE board = 'classic_daily'"), 3);
    for (int i = 2; i <= 8; ++i)
        post("b", row("A" + std::to_string(i), 20 + i, ""));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores WHERE board = 'classic_daily'"), 0);
    EXPECT_LE(bytes(), lim.m_nMaxStoreBytes);
    EXPECT_EQ(post("b", row("A9", 99, "")), "retval=error&reason=full");
    // At the cap: a row posted again is answered, and reads answer.
    EXPECT_EQ(post("b", row("A1", 20, "")).rfind("retval=ok&", 0), 0u);
    std::string top = Post(WIRE_PATH_LEADERBOARD, "action=getscores&board=b&start=1&end=3");
    EXPECT_EQ(top.rfind("retval=ok&", 0), 0u) << top;
    EXPECT_NE(top.find("name[1]=A"), std::string::npos) << top;
    EXPECT_EQ(Post(WIRE_PATH_LEADERBOARD, "action=getscores&board=classic_daily&start=1&end=3"), "retval=ok&");
    EXPECT_EQ(bytes(), Count("SELECT SUM(nbytes) FROM scores"));

    // The other tables that grow: so many new rows of each from one address an hour.
    lim.m_nWritesPerHour = 2;
    EXPECT_FALSE(NewId("W1").empty());
    EXPECT_FALSE(NewId("W2").empty());
    EXPECT_EQ(Post(WIRE_PATH_MULTIGAME, "action=generateid&installguid=W3"), "retval=error&reason=toomany");
    for (const char* e : { "a@example.org", "b@example.org", "a@example.org" })
        EXPECT_EQ(Post(WIRE_PATH_EMAIL, std::string("action=addemail&email=") + e), "ok") << e;
    EXPECT_EQ(Post(WIRE_PATH_EMAIL, "action=addemail&email=c@example.org"), "retval=error&reason=toomany");
    std::string submit = "action=submit&password=submit-secret&category=FOOD&creator=Me&phrase=";
    EXPECT_EQ(Post(WIRE_PATH_PHRASES, submit + "one&_guid=s1"), "retval=ok");
    EXPECT_EQ(Post(WIRE_PATH_PHRASES, submit + "two&_guid=s2"), "retval=ok");
    EXPECT_EQ(Post(WIRE_PATH_PHRASES, submit + "two&_guid=s2"), "retval=ok");
    EXPECT_EQ(Post(WIRE_PATH_PHRASES, submit + "three&_guid=s3"), "retval=error&reason=toomany");
}

// One address posting as fast as it can for 20 s adds no more rows and bytes than its allowance.
TEST_P(Store, OneAddressPostingFlatOutGrowsTheStoreByNoMoreThanItsAllowance)
{
    ServerLimits& lim = ServerStoreLimits();
    lim.m_nPostRowsPerHour = 400;
    lim.m_nPostBytesPerHour = 256 * 1024;
    bool lite = std::string(GetParam()) == "sqlite";
    auto fileBytes = [&] {
        if (!lite)
            return (int64_t)0;
        app.Db().Exec("PRAGMA wal_checkpoint(TRUNCATE)");
        return (int64_t)FileBytes(settings.m_sDataFile) + (int64_t)FileBytes(settings.m_sDataFile + "-wal");
    };
    int64_t fileBefore = fileBytes();
    // The allowance is per clock hour: a run across the hour's turn may take two hours' worth.
    long long firstHour = ServerNow() / 3600;
    std::atomic<int> ok { 0 }, refused { 0 }, other { 0 };
    std::atomic<int64_t> serial { 0 };
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            httplib::Client c("127.0.0.1", app.Port());
            c.set_keep_alive(true);
            c.set_tcp_nodelay(true);
            c.set_read_timeout(60, 0);
            std::string pad(60, 'x');
            while (std::chrono::steady_clock::now() < until) {
                // 28 fresh rows of ten items each, every one from another player and game.
                std::string text = "action=addscores&board=classic_daily";
                for (int r = 1; r <= WIRE_SCORES_ROWS_PER_POST; ++r) {
                    std::string n = std::to_string(++serial), i = "[" + std::to_string(r) + "]=";
                    text += "&name" + i + "N" + n + "&score" + i + n + "&gameguid" + i + "G" + n + "&qorid" + i + "Q" + n;
                    for (int k = 0; k < 6; ++k)
                        text += "&x" + std::to_string(k) + i + pad;
                }
                std::string reply = Post(WIRE_PATH_LEADERBOARD, text, &c);
                if (reply.rfind("retval=ok&", 0) == 0)
                    ++ok;
                else if (reply == "retval=error&reason=toomanyposts")
                    ++refused;
                else
                    ++other;
            }
        });
    for (auto& t : posters)
        t.join();
    int64_t rows = Count("SELECT COUNT(*) FROM scores"), bytes = Count("SELECT SUM(nbytes) FROM scores");
    int64_t grown = fileBytes() - fileBefore;
    printf("%s: %d posts taken, %d refused in 20 s; %lld rows, %lld bytes counted, the file %lld bytes more\n",
        GetParam(), ok.load(), refused.load(), (long long)rows, (long long)bytes, (long long)grown);
    EXPECT_GT(ok, 0);
    EXPECT_GT(refused, 10);
    EXPECT_EQ(other, 0);
    int64_t hours = 1 + (ServerNow() / 3600 - firstHour);
    EXPECT_LE(rows, hours * lim.m_nPostRowsPerHour);
    EXPECT_LE(bytes, hours * lim.m_nPostBytesPerHour);
    // On disk: the rows, their indexes and their counts, a few pages each.
    EXPECT_LT(grown, 4 * hours * lim.m_nPostBytesPerHour);
}

// A board of a million rows: the top 20 and a post each in under 10 ms, and a page 150,000 places
// down in under 50 ms while a post to another board meanwhile waits under 10 ms.
TEST_P(Store, AMillionRowBoardAnswersInMilliseconds)
{
    const int kRows = 1000000;
    auto t0 = std::chrono::steady_clock::now();
    std::string now = std::to_string((long long)time(nullptr));
    std::string rows = " 'big', (CAST(x AS BIGINT) * 7919) % 1000003, 'P' || x, 'name=P' || x || '&score=' || ((CAST(x AS BIGINT) * 7919) % 1000003) "
                       "|| '&', "
        + now + ", 'bulk' || x";
    std::string fill = app.Db().IsPostgres()
        ? "INSERT INTO scores (board, score, name, items, received, rowkey) SELECT" + rows
            + " FROM generate_series(1, " + std::to_string(kRows) + ") AS g(x)"
        : "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " + std::to_string(kRows)
            + ") INSERT INTO scores (board, score, name, items, received, rowkey) SELECT" + rows + " FROM n";
    ASSERT_TRUE(app.Db().Exec(fill.c_str()));
    if (app.Db().IsPostgres()) {
        ASSERT_TRUE(app.Db().Exec("ANALYZE"));
    }
    // The bulk load's log is written back once here, not by the first post that follows it.
    if (!app.Db().IsPostgres()) {
        ASSERT_TRUE(app.Db().Exec("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    double filled = Ms(t0);
    ASSERT_TRUE(LeaderboardRebuildRanks(app.Db()));
    printf("[ %s ] filled %d rows in %.0f ms, counted in %.0f ms\n", GetParam(), kRows, filled, Ms(t0) - filled);

    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::vector<double> tops, posts;
    for (int i = 0; i < 9; ++i) {
        auto t = std::chrono::steady_clock::now();
        std::string top = Post(WIRE_PATH_LEADERBOARD, "action=getscores&board=big&start=1&end=20");
        tops.push_back(Ms(t));
        ASSERT_EQ(Rows(top).size(), 20u) << top.substr(0, 200);
        t = std::chrono::steady_clock::now();
        std::string put = Post(WIRE_PATH_LEADERBOARD, "action=addscores&board=big&name[1]=N&score[1]="
                + std::to_string(500000 + i) + "&gameguid[1]=n" + std::to_string(i));
        posts.push_back(Ms(t));
        ASSERT_EQ(put.rfind("retval=ok&rank[1]=", 0), 0u) << put;
    }
    // The rank a post answers is the board's: every row above it counted.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores WHERE board = 'big' AND score > 500008") + 1,
        atoll(Post(WIRE_PATH_LEADERBOARD, "action=addscores&board=big&name[1]=N&score[1]=500008&gameguid[1]=n8").c_str() + 18));

    std::atomic<bool> done { false };
    std::vector<double> pages;
    std::string firstPage;
    std::thread reader([&] {
        httplib::Client c("127.0.0.1", app.Port());
        c.set_read_timeout(60, 0);
        while (!done || pages.size() < 3) {
            auto t = std::chrono::steady_clock::now();
            std::string page = Post(WIRE_PATH_LEADERBOARD, "action=getscores&board=big&start=150000&end=150099", &c);
            pages.push_back(Ms(t));
            if (firstPage.empty())
                firstPage = page;
            if (pages.size() > 200)
                break;
        }
    });
    std::vector<double> others;
    httplib::Client writer("127.0.0.1", app.Port());
    for (int i = 0; i < 15; ++i) {
        auto t = std::chrono::steady_clock::now();
        std::string put = Post(WIRE_PATH_LEADERBOARD, "action=addscores&board=other&name[1]=O&score[1]="
                + std::to_string(i) + "&gameguid[1]=o" + std::to_string(i), &writer);
        others.push_back(Ms(t));
        EXPECT_EQ(put.rfind("retval=ok", 0), 0u) << put;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    done = true;
    reader.join();
    auto page = Rows(firstPage);
    ASSERT_EQ(page.size(), 100u);
    EXPECT_EQ(page.begin()->first, 150000);
    // The page's first row has 149,999 rows above or level with it.
    int64_t score = atoll(page[150000]["score"].c_str());
    int64_t above = Count("SELECT COUNT(*) FROM scores WHERE board = 'big' AND score > " + std::to_string(score));
    EXPECT_EQ(page[150000]["rank"], std::to_string(above + 1));
    EXPECT_LE(above, 149999);

    auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    printf("[ %s ] 1,000,000 rows, median (best): top 20 %.2f (%.2f) ms, post %.2f (%.2f) ms, rows 150,000-150,099 "
           "%.2f (%.2f) ms of %zu reads, a post to another board meanwhile %.2f (%.2f) ms, worst %.2f\n",
        GetParam(), median(tops), best(tops), median(posts), best(posts), median(pages), best(pages), pages.size(),
        median(others), best(others), *std::max_element(others.begin(), others.end()));
    // The goals hold for the best of the tries: a commit's sync on a disk other jobs share varies by
    // far more than the work itself, while a count per row (the fault these goals catch) takes
    // hundreds of milliseconds at this size on every try.
    EXPECT_LT(best(tops), 10 * kSlack);
    EXPECT_LT(best(posts), 10 * kSlack);
    EXPECT_LT(best(pages), 50 * kSlack);
    EXPECT_LT(best(others), 10 * kSlack);
}

// Two servers on one store, as several processes share one PostgreSQL database: posts through both
// at once each land once (a replay through the other server too), and both answer the board alike.
TEST_P(Store, TwoServersOnOneStoreKeepOneBoard)
{
    CServerApp second;
    ASSERT_TRUE(second.Init(settings));
    ASSERT_TRUE(second.Start());
    const int kWriters = 4, kPosts = 25;
    std::atomic<int> answered { 0 };
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            httplib::Client mine("127.0.0.1", (w % 2 ? second : app).Port()), other("127.0.0.1", (w % 2 ? app : second).Port());
            mine.set_read_timeout(30, 0);
            other.set_read_timeout(30, 0);
            for (int i = 0; i < kPosts; ++i) {
                std::string g = std::to_string(w) + "x" + std::to_string(i);
                std::string text = "action=addscores&board=shared&name[1]=P" + g + "&score[1]="
                    + std::to_string((w * kPosts + i) % 37) + "&gameguid[1]=" + g;
                answered += Post(WIRE_PATH_LEADERBOARD, text, &mine).rfind("retval=ok&rank[1]=", 0) == 0;
                answered += Post(WIRE_PATH_LEADERBOARD, text, &other).rfind("retval=ok&rank[1]=", 0) == 0;
            }
        });
    for (auto& t : writers)
        t.join();
    EXPECT_EQ(answered.load(), 2 * kWriters * kPosts);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM scores WHERE board = 'shared'"), kWriters * kPosts);
    EXPECT_EQ(Count("SELECT nrows FROM boards WHERE board = 'shared'"), kWriters * kPosts);
    std::string get = "action=getscores&board=shared&start=1&end=100";
    httplib::Client viaSecond("127.0.0.1", second.Port());
    std::string one = Post(WIRE_PATH_LEADERBOARD, get), two = Post(WIRE_PATH_LEADERBOARD, get, &viaSecond);
    EXPECT_EQ(one, two);
    auto rows = Rows(one);
    ASSERT_EQ(rows.size(), (size_t)(kWriters * kPosts));
    for (auto& r : rows)
        EXPECT_EQ(atoll(r.second["rank"].c_str()),
            Count("SELECT COUNT(*) FROM scores WHERE board = 'shared' AND score > " + r.second["score"]) + 1)
            << r.first;
    second.Term();
}

// A file written before the server kept counts and row keys: it opens with its rows ranked, and the
// IDs its rows once stored stay in it, never in a reply.
TEST(StoreFile, AnOlderFileOpensWithItsRowsRanked)
{
    std::string dir = lextest::MakeTempDir("lexstoreold");
    {
        CServerDb old;
        ASSERT_TRUE(old.Init((dir + "/server.db").c_str()));
        ASSERT_TRUE(old.Exec("CREATE TABLE scores (id INTEGER PRIMARY KEY, board TEXT NOT NULL, score INTEGER NOT NULL, "
                             "name TEXT NOT NULL, items TEXT NOT NULL, gameguid TEXT, installguid TEXT, "
                             "received INTEGER NOT NULL, UNIQUE (board, gameguid, installguid, name))"));
        ASSERT_TRUE(old.Exec("INSERT INTO scores (board, score, name, items, gameguid, installguid, received) VALUES "
                             "('b', 5, 'A', 'name=A&qorid=0123456789ABCDEF&score=5&', 'g1', 'I', strftime('%s','now')), "
                             "('b', 9, 'B', 'name=B&score=9&', 'g2', 'I', strftime('%s','now')), "
                             "('b', 5, 'C', 'name=C&score=5&', NULL, NULL, strftime('%s','now'))"));
    }
    ServerSettings settings;
    settings.m_nPort = 0;
    settings.m_sKeyFile = kKeyFile;
    settings.m_sDataFile = dir + "/server.db";
    CServerApp app;
    ASSERT_TRUE(app.Init(settings));
    CServerReply reply;
    app.Table().Dispatch(WIRE_PATH_LEADERBOARD, "action=getscores&board=b&start=1&end=10", &reply);
    EXPECT_EQ(reply.m_sBody, "retval=ok&name[1]=B&score[1]=9&rank[1]=1&name[2]=A&score[2]=5&rank[2]=2"
                             "&name[3]=C&score[3]=5&rank[3]=2");
    app.Table().Dispatch(WIRE_PATH_LEADERBOARD, "action=addscores&board=b&name[1]=D&score[1]=7&gameguid[1]=g3", &reply);
    EXPECT_EQ(reply.m_sBody, "retval=ok&rank[1]=2");
    app.Term();
    lextest::RemoveTree(dir);
}

// A store the server may not write, on a read-only file system or as a file its user may not
// write: the server starts, answers every read and refuses each change with its reason, and the
// file stays as it was.
TEST(StoreFile, AReadOnlyStoreStartsServesReadsAndRefusesChanges)
{
    std::string dir = lextest::MakeTempDir("lexstorero");
    chmod(dir.c_str(), 0755);
    std::string db = dir + "/server.db";
    {
        ServerSettings settings;
        settings.m_nPort = 0;
        settings.m_sKeyFile = kKeyFile;
        settings.m_sDataFile = db;
        CServerApp app;
        ASSERT_TRUE(app.Init(settings));
        CServerReply reply;
        app.Table().Dispatch(WIRE_PATH_LEADERBOARD, "action=addscores&board=b&name[1]=Ann&score[1]=5&gameguid[1]=g1", &reply);
        ASSERT_EQ(reply.m_sBody, "retval=ok&rank[1]=1");
        app.Term();
    }
    int64_t bytes = FileBytes(db);
    mkdir((dir + "/ro").c_str(), 0755);
    std::vector<std::string> server = { LEX_SERVER_EXE, "--port", "0", "--party-port", "0", "--party-tcp-port", "0",
        "--key", kKeyFile, "--data" };
    // A store copied while its server ran, its last change still only in its log: read as it is on a
    // read-only file system, it would leave that change out, so the server says so and stops.
    {
        ServerSettings settings;
        settings.m_nPort = 0;
        settings.m_sKeyFile = kKeyFile;
        settings.m_sDataFile = dir + "/live.db";
        CServerApp app;
        ASSERT_TRUE(app.Init(settings));
        CServerReply reply;
        app.Table().Dispatch(WIRE_PATH_LEADERBOARD, "action=addscores&board=b&name[1]=Cy&score[1]=7&gameguid[1]=g9", &reply);
        ASSERT_EQ(reply.m_sBody, "retval=ok&rank[1]=1");
        ASSERT_EQ(lextest::RunTool({ "cp", dir + "/live.db", dir + "/live.db-wal", dir + "/ro" }), 0);
        app.Term();
        ASSERT_GT(FileBytes(dir + "/ro/live.db-wal"), 0);
    }
    if (lextest::RunTool({ "unshare", "-rm", "true" }) == 0) {
        std::vector<std::string> command = { "unshare", "-rm", "sh", "-c",
            "mkdir -p \"$1/m\" && mount -t tmpfs tmpfs \"$1/m\" && cp \"$1/live.db\" \"$1/live.db-wal\" \"$1/m/\" "
            "&& mount -o remount,ro \"$1/m\" && shift && exec \"$@\"",
            "sh", dir + "/ro" };
        command.insert(command.end(), server.begin(), server.end());
        command.push_back(dir + "/ro/m/live.db");
        lextest::ServerUnderTest program;
        EXPECT_EQ(program.Start(command), 0) << "a read-only store whose log holds changes was served without them";
    }
    struct {
        const char* what;
        std::vector<std::string> command;
    } cases[] = {
        // A file system of the server's own, mounted read-only in a namespace of its own.
        { "a read-only file system",
            { "unshare", "-rm", "sh", "-c",
                "mount -t tmpfs tmpfs \"$1\" && cp \"$2\" \"$1/\" && mount -o remount,ro \"$1\" && shift 2 && exec \"$@\"",
                "sh", dir + "/ro", db } },
        // The file and its folder without write permission for the server's user (root writes any file).
        { "a file the server may not write",
            geteuid() == 0 ? std::vector<std::string> { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" }
                           : std::vector<std::string>() },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> command = c.command;
        command.insert(command.end(), server.begin(), server.end());
        bool mounted = command[0] == "unshare";
        command.push_back(mounted ? dir + "/ro/server.db" : db);
        if (mounted && lextest::RunTool({ "unshare", "-rm", "sh", "-c", "mount -t tmpfs tmpfs \"$0\"", dir + "/ro" }) != 0) {
            printf("%s: no mount namespace here, not run\n", c.what);
            continue;
        }
        if (!mounted) {
            chmod(db.c_str(), 0444);
            chmod(dir.c_str(), 0555);
        }
        lextest::ServerUnderTest program;
        int port = program.Start(command);
        ASSERT_GT(port, 0) << program.Error();
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(60, 0);
        auto post = [&](const char* path, const std::string& body) {
            auto res = client.Post(path, body, "application/x-www-form-urlencoded");
            return res ? std::to_string(res->status) + " " + res->body : std::string("<no reply>");
        };
        EXPECT_EQ(post(WIRE_PATH_LEADERBOARD, "action=getscores&board=b&start=1&end=5"),
            "200 retval=ok&gameguid[1]=g1&name[1]=Ann&score[1]=5&rank[1]=1");
        EXPECT_EQ(post(WIRE_PATH_LEADERBOARD, "action=addscores&board=b&name[1]=Bo&score[1]=9&gameguid[1]=g2"),
            "503 retval=error&reason=readonly");
        EXPECT_EQ(post(WIRE_PATH_MULTIGAME, "action=generateid&installguid=I"), "503 retval=error&reason=readonly");
        EXPECT_EQ(post(WIRE_PATH_EMAIL, "action=addemail&email=a@example.org"), "503 retval=error&reason=readonly");
        program.Stop();
        chmod(dir.c_str(), 0755);
        EXPECT_EQ(FileBytes(db), bytes);
        EXPECT_EQ(FileBytes(db + "-wal"), 0);
    }
    lextest::RemoveTree(dir);
}

INSTANTIATE_TEST_SUITE_P(Engines, Store, ::testing::Values("sqlite", "postgresql"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
