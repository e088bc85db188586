// lexitrope2-server as the game's clients meet it: each service's exchanges, the damage table of
// truncated, oversized and hostile requests (each answered with an error while the server keeps
// serving), and a kill during a burst of writes that leaves a sound database with every answered row.
// The service exchanges run on both stores: an SQLite file and a PostgreSQL server of the test's own.
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <string.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ServerApp.h"
#include "ServerServices.h"
#include "core/web/QorEncrypt.h"
#include "support/PgServer.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

// Drives the server over real HTTP on the loopback address and compares its replies to the byte.
// The parameterized tests run the server inside the test process, once per database engine. A
// request goes scrambled through the fixture's Post, and the reply comes back through Unscramble.
// Tests that need raw bytes or a status for malformed input use the HTTP client directly, and some
// reach into the database to prepare or count rows. The last two tests, built only when
// LEX_SERVER_EXE is defined, run the server as a separate process and judge it by its output, exit
// status and database file.
extern char** environ;

namespace {

// One key file serves both sides: the server is started with it, and the tests scramble their
// requests under the same key.
const std::string kKeyFile = std::string(LEX_SOURCE_DIR) + "/data/online/scrambler.key";

// The output buffer allows two characters for each input byte plus 64 for what surrounds the data.
// Any result other than 1 gives an empty string, so a failed scramble is posted as an empty body.
std::string Scramble(const std::string& text)
{
    std::vector<char> out(2 * text.size() + 64);
    return qorEncryptToHTTPString(text.c_str(), out.data(), (int)out.size(), 0) == 1 ? std::string(out.data()) : "";
}

// The result is not checked. The buffer starts as zeros and has one byte more than the input, so
// there is a terminated string to return even if nothing was written. The return builds the string
// from a char pointer, so it ends at the first zero byte; replies with binary data must be read
// from the response body instead.
std::string Unscramble(const std::string& text)
{
    std::vector<char> out(text.size() + 1);
    qorDecryptFromHTTPString(text.c_str(), out.data(), (int)out.size(), 0);
    return out.data();
}

// Each test gets its own server, directory and database, so rows from one never show up in
// another. The parameter names the engine, and only "postgresql" changes the setup.
struct Server : ::testing::TestWithParam<const char*> {
    void SetUp() override
    {
        dir = lextest::MakeTempDir("lexserver");
        // Port 0 lets the system pick a free port. The real one is known only after Start, which
        // is why the client is made last.
        settings.m_nPort = 0;
        settings.m_sDataFile = dir + "/server.db";
        if (std::string(GetParam()) == "postgresql") {
            // GTEST_SKIP returns from SetUp, so the test body does not run, but TearDown still
            // does. It then meets an app that was never started and a null client, and both have
            // to be harmless there.
            if (!pg.Start()) {
                GTEST_SKIP() << pg.Why();
            }
            // The same setting holds either an SQLite path or what names the PostgreSQL database;
            // nothing else in the setup tells the engines apart.
            settings.m_sDataFile = pg.NewDatabase();
            ASSERT_FALSE(settings.m_sDataFile.empty());
        }
        settings.m_sKeyFile = kKeyFile;
        // The two passwords differ so that a test can show that the one for reading phrases does
        // not allow submitting them.
        settings.m_sGetPassword = "get-secret";
        settings.m_sSubmitPassword = "submit-secret";
        ASSERT_TRUE(app.Init(settings));
        ASSERT_TRUE(app.Start());
        client.reset(new httplib::Client("127.0.0.1", app.Port()));
    }
    void TearDown() override
    {
        // Taken down from the outside in: the client drops its connection first, the server then
        // lets go of its database, and only after that may the PostgreSQL server stop and the
        // directory go.
        client.reset();
        app.Term();
        pg.Stop();
        lextest::RemoveTree(dir);
    }
    // Posts a form text (scrambled unless plain) and answers the reply's text, unscrambled.
    std::string Post(const char* path, const std::string& text, bool plain = false, int* status = nullptr)
    {
        auto res = client->Post(path, plain ? text : Scramble(text), "application/x-www-form-urlencoded");
        // With no response there is nothing to dereference. The text returned names the cause in a
        // failed comparison, and the caller's status stays as it was.
        if (!res)
            return "<no reply>";
        if (status)
            *status = res->status;
        return Unscramble(res->body);
    }

    std::string dir;
    lextest::PgServer pg;
    // Kept after SetUp so that the word list test can start further servers on the same database
    // with one setting changed.
    ServerSettings settings;
    CServerApp app;
    // Post sends through this pointer, so pointing it at another server redirects every later Post
    // of the test.
    std::unique_ptr<httplib::Client> client;
};

TEST_P(Server, IdentityAndStatistics)
{
    std::string reply = Post(WIRE_PATH_MULTIGAME, "action=generateid&game=LX2&installguid=G1");
    ASSERT_EQ(reply.rfind("retval=ok&data=", 0), 0u) << reply;
    // The head "retval=ok&data=" is 15 characters long; what follows is the id.
    std::string id = reply.substr(15);
    EXPECT_EQ(id.size(), 16u);

    EXPECT_EQ(Post(WIRE_PATH_MULTIGAME, "action=validatecrc&id=" + id), "retval=ok&valid=true");
    // Changes only the last character, and always to a different one: '0' becomes '1', anything
    // else becomes '0'. The id keeps its length and can fail only on its content.
    std::string forged = id.substr(0, 15) + (id[15] == '0' ? "1" : "0");
    EXPECT_EQ(Post(WIRE_PATH_MULTIGAME, "action=validatecrc&id=" + forged), "retval=ok&valid=false");
    // Recovery never says whether it knows an address.
    EXPECT_EQ(Post(WIRE_PATH_MULTIGAME, "action=recoverbyemail&email=ann@example.org"), "retval=ok&sendok=true");
    // The name arrives escaped; the server stores "A&B=C" and nothing else.
    EXPECT_EQ(Post(WIRE_PATH_MULTIGAME,
                  "action=associateemail&id=" + id + "&email=ann@example.org&name=A\\046B\\075C&installguid=G1"),
        "retval=ok");
    EXPECT_EQ(Post(WIRE_PATH_MULTIGAME, "action=associateemail&id=" + forged + "&email=ann@example.org&name=X")
                  .rfind("retval=error", 0),
        0u);
    EXPECT_EQ(Post(WIRE_PATH_MULTIGAME, "action=recoverbyemail&email=ann@example.org"), "retval=ok&sendok=true");

    // The statistics record: name, zeros for a player without party games, unscrambled bytes.
    auto res = client->Post(WIRE_PATH_MULTIGAME, Scramble("action=getstats&id=" + id + "&installguid=G1"),
        "application/x-www-form-urlencoded");
    // This reply holds zero bytes, so it is read from the response itself; Post would cut it at
    // the first one.
    ASSERT_TRUE(res);
    std::string body = res->body;
    ASSERT_EQ(body.rfind("retval=ok&data=", 0), 0u);
    // The name starts at 19, after the 15 characters of the head and 4 bytes of the record. The
    // explicit length 6 keeps the terminating zero in the comparison; without it the literal would
    // end at "C".
    EXPECT_EQ(body.substr(19, 6), std::string("A&B=C\0", 6));
    // The sum is 81 bytes: 15 of head, 4 before the name, 6 of name with its zero, then 56 of
    // fixed fields. The length therefore moves with the name stored above.
    EXPECT_EQ(body.size(), 15u + 4 + 6 + 4 * 4 + 4 + 4 * 4 + 8 + 4 + 8);
    EXPECT_EQ(Post(WIRE_PATH_MULTIGAME, "action=getstats&id=" + forged).rfind("retval=error", 0), 0u);
}

TEST_P(Server, LeaderboardRanksDailyAndAllTime)
{
    // The action stands after the rows here, so the form has to be read whole before it is acted
    // on. The ranks come back in the order the rows were sent: Ann's 100 is second to Bo's 300,
    // hence rank[1]=2 and rank[2]=1.
    std::string put = "name[1]=Ann&score[1]=100&gameguid[1]=g1&bestword[1]=ZEBRA&"
                      "name[2]=Bo&score[2]=300&gameguid[2]=g2&"
                      "action=addscores&game=lx2&board=classic_daily&version=v&region=r&language=english";
    EXPECT_EQ(Post(WIRE_PATH_LEADERBOARD, put), "retval=ok&rank[1]=2&rank[2]=1");
    // Posted again (the game tries up to three times): the rows stay single.
    EXPECT_EQ(Post(WIRE_PATH_LEADERBOARD, put), "retval=ok&rank[1]=2&rank[2]=1");
    // Cy's 200 ranks first although Bo has 300 on the daily board: each board ranks only its own
    // rows.
    EXPECT_EQ(Post(WIRE_PATH_LEADERBOARD, "name[1]=Cy&score[1]=200&gameguid[1]=g3&action=addscores&board=classic_alltime"),
        "retval=ok&rank[1]=1");
    EXPECT_EQ(Post(WIRE_PATH_LEADERBOARD, "action=getscores&board=classic_daily&start=1&end=20"),
        "retval=ok&gameguid[1]=g2&name[1]=Bo&score[1]=300&rank[1]=1"
        "&bestword[2]=ZEBRA&gameguid[2]=g1&name[2]=Ann&score[2]=100&rank[2]=2");
    // Rows are numbered by their place on the board, not in the reply, so a range that starts at 2
    // gives index 2 to its first row.
    EXPECT_EQ(Post(WIRE_PATH_LEADERBOARD, "action=getscores&board=classic_daily&start=2&end=2"),
        "retval=ok&bestword[2]=ZEBRA&gameguid[2]=g1&name[2]=Ann&score[2]=100&rank[2]=2");
    // A board without rows is no error; the reply is the bare head with its trailing "&".
    EXPECT_EQ(Post(WIRE_PATH_LEADERBOARD, "action=getscores&board=strategy_daily&start=1&end=20"), "retval=ok&");
    // Yesterday's rows leave the daily board but stay on an all-time one.
    app.Db().Exec("UPDATE scores SET received = received - 90000 WHERE name = 'Bo'");
    // The update moved Bo's time back by 90000, which in seconds is 25 hours and so more than a
    // day. Ann moves up from rank 2 to rank 1.
    EXPECT_EQ(Post(WIRE_PATH_LEADERBOARD, "action=getscores&board=classic_daily&start=1&end=20"),
        "retval=ok&bestword[1]=ZEBRA&gameguid[1]=g1&name[1]=Ann&score[1]=100&rank[1]=1");
    // Names hold the Latin-1 letters as UTF-8 ("Zo\xC3\xAB"); other bytes and broken sequences are refused.
    EXPECT_EQ(Post(WIRE_PATH_LEADERBOARD, "name[1]=Zo\\303\\253&score[1]=50&gameguid[1]=g4&action=addscores&board=strategy_alltime"),
        "retval=ok&rank[1]=1");
    // In order: the byte 0xFF, which UTF-8 never uses; a lead byte with nothing after it; the euro
    // sign, sound UTF-8 but outside Latin-1; and U+0085, which is within Latin-1 but a control
    // character.
    for (const char* bad : { "Zo\\377", "Zo\\303", "Zo\\342\\202\\254", "Zo\\302\\205" })
        EXPECT_NE(Post(WIRE_PATH_LEADERBOARD, std::string("name[1]=") + bad
                      + "&score[1]=50&gameguid[1]=g5&action=addscores&board=strategy_alltime").rfind("retval=ok", 0),
            0u)
            << bad;
}

TEST_P(Server, PhrasesTellAFriendAndNewsletter)
{
    app.Db().Exec("INSERT INTO phrases (id, category, phrase, creator) VALUES (2001, 'PLACES', 'a b & c', 'Zed'), "
                  "(2002, 'FOOD', 'ham', 'Y'), (2003, 'FOOD', 'jam', 'Y')");
    // A retired phrase keeps its row. It is left out for a client that starts from 0, and must
    // still be found for one that may already hold it.
    app.Db().Exec("UPDATE phrases SET disabled = 1 WHERE id = 2002");
    EXPECT_EQ(Post(WIRE_PATH_PHRASES, "action=get&limit=0&start=0&password=wrong").rfind("retval=error", 0), 0u);
    // A limit of 0 means no limit, as both live phrases come back. The "&" inside the first phrase
    // returns as the octal escape \046, so it cannot be taken for a separator.
    EXPECT_EQ(Post(WIRE_PATH_PHRASES, "action=get&limit=0&start=0&password=get-secret"),
        "retval=ok&id[1]=2001&category[1]=PLACES&phrase[1]=a b \\046 c&creator[1]=Zed"
        "&id[2]=2003&category[2]=FOOD&phrase[2]=jam&creator[2]=Y");
    // A client that has 2003 learns that 2002 is retired, and of nothing new.
    EXPECT_EQ(Post(WIRE_PATH_PHRASES, "action=get&limit=1&start=2003&password=get-secret"),
        "retval=ok&id[1]=2002&category[1]=FOOD&phrase[1]=ham&creator[1]=Y&disabled[1]=true");
    EXPECT_EQ(Post(WIRE_PATH_PHRASES, "action=get&limit=1&start=0&password=get-secret"),
        "retval=ok&id[1]=2001&category[1]=PLACES&phrase[1]=a b \\046 c&creator[1]=Zed");

    // Both posts carry the same _guid. The second is answered like the first, so a client may
    // repeat a submission whose reply it lost, and the count below stays at one row.
    std::string submit = "action=submit&phrase=new one&category=FOOD&creator=Me&_guid=ABC&password=submit-secret";
    EXPECT_EQ(Post(WIRE_PATH_PHRASES, submit), "retval=ok");
    EXPECT_EQ(Post(WIRE_PATH_PHRASES, submit), "retval=ok");
    EXPECT_EQ(Post(WIRE_PATH_PHRASES, "action=submit&phrase=x&category=FOOD&creator=Me&_guid=D&password=get-secret")
                  .rfind("retval=error", 0),
        0u);
    CServerStmt count(app.Db(), "SELECT COUNT(*) FROM phrase_submissions");
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(count.Int(0), 1);

    std::string check = Post(WIRE_PATH_TELLFRIEND, "action=check&version=v&installguid=G&language=l&region=r");
    EXPECT_EQ(check, "retval=ok&check=ok&mailsrv=" + app.Address());
    // The head "retval=ok&check=ok&mailsrv=" is 27 characters, and the address must begin right
    // there. In the same way the count in the tellfriend reply below begins at 19.
    EXPECT_EQ(check.substr(27), app.Address());
    // toemail2 is missing and toemail3 is no address. Neither ends the list nor fails the request,
    // so toemail1 and toemail4 give a count of 2.
    std::string send = "action=tellfriend&game=lx2&name=Ann&fromemail=ann@example.org&toemail1=bo@example.org"
                       "&toemail3=notanaddress&toemail4=cy@example.org&version=v";
    std::string sent = Post(WIRE_PATH_TELLFRIEND, send, true);
    EXPECT_EQ(sent, "retval=ok&sentmail=2");
    EXPECT_EQ(atoi(sent.c_str() + 19), 2);

    // The text is 46 characters, and the length 47 adds a zero byte at the end. A trailing zero is
    // accepted, while one in the middle of a form is refused in the damage table. The reply here
    // is a bare "ok", without "retval=".
    EXPECT_EQ(Post(WIRE_PATH_EMAIL, std::string("action=addemail&game=lx2&email=ann@example.org\0", 47), true), "ok");
    EXPECT_EQ(Post(WIRE_PATH_EMAIL, "action=addemail&email=bad").rfind("retval=error", 0), 0u);
}

TEST_P(Server, WordListEditsFromTheHostsFileFollowTheClientsVersions)
{
    // The host's file: each word's last line counts; lines that are not LIST OP WORD are skipped.
    std::string edits = dir + "/edits.txt";
    // Four edits survive, numbered in one run across the three lists: OGRE 1, QAT 2, the removal
    // of TROLL 3, ZORB 4. The earlier "bad add troll" takes no number. The comment line, the word
    // with a digit, the unknown list and the unknown operation are skipped.
    lextest::WriteFile(edits,
        std::string("# the lists\nbad add ogre\nremove add qat\nbad add troll\nbad del troll\nadd add zorb\n"
                    "bad add x1\nfoo add word\nbad drop ogre\n"));
    settings.m_sWordEditFile = edits;
    // The fixture's server lets go of the database before another opens it. TearDown calls Term
    // again, so a second call must do no harm.
    app.Term();
    std::unique_ptr<CServerApp> host;
    auto restart = [&] {
        // The old server has to be gone before the new one is built. The next line alone would
        // construct the new one first and leave two alive at once.
        host.reset();
        host.reset(new CServerApp);
        client.reset();
        if (!host->Init(settings) || !host->Start())
            return false;
        client.reset(new httplib::Client("127.0.0.1", host->Port()));
        return true;
    };
    // Started twice with the same file: the edits are there once.
    ASSERT_TRUE(restart());
    // The second start reads the same file over a database that already has the edits; if they
    // were added again, the versions expected below would be higher.
    ASSERT_TRUE(restart());
    std::string get = "action=get&limit=0&start=0&password=get-secret";
    EXPECT_EQ(Post(WIRE_PATH_PHRASES, get),
        "retval=ok&badwordadd[1]=OGRE&badworddel[1]=TROLL&badwordversion[1]=3&addwordadd[1]=ZORB"
        "&addwordversion[1]=4&removewordadd[1]=QAT&removewordversion[1]=2");
    // A client sends back the versions it was given and hears only of later edits.
    EXPECT_EQ(Post(WIRE_PATH_PHRASES, get + "&badwordlistversion=3&addwordlistversion=4&removewordlistversion=0"),
        "retval=ok&removewordadd[1]=QAT&removewordversion[1]=2");
    EXPECT_EQ(Post(WIRE_PATH_PHRASES, get + "&badwordlistversion=3&addwordlistversion=4&removewordlistversion=2"),
        "retval=ok&");

    // The host changes its mind: the next start adds the one new edit.
    lextest::WriteFile(edits, std::string("bad add ogre\nbad add troll\nremove add qat\n"));
    // Only TROLL differs from what is stored, so it gets the next number, 5. ZORB is gone from the
    // file, but that makes no edit: the add list has nothing newer than 4 to report.
    ASSERT_TRUE(restart());
    EXPECT_EQ(Post(WIRE_PATH_PHRASES, get + "&badwordlistversion=3&addwordlistversion=4&removewordlistversion=2"),
        "retval=ok&badwordadd[1]=TROLL&badwordversion[1]=5");
}

TEST_P(Server, DamagedAndHostileRequestsGetErrorsAndTheServerGoesOn)
{
    std::string good = Scramble("action=validatecrc&id=0000000000000000");
    // The status tells two kinds of refusal apart. Where 200 is expected, the request still fails,
    // but the error is in the body, which must begin with "retval=error&reason=" just as it does
    // with a 400 or 404.
    struct {
        const char* what;
        const char* path;
        std::string body;
        int status;
    } cases[] = {
        { "unknown path", "/nothing/here", "action=get", 404 },
        { "unknown action", WIRE_PATH_PHRASES, "action=delete", 400 },
        { "no action", WIRE_PATH_PHRASES, "limit=3", 400 },
        { "field without =", WIRE_PATH_PHRASES, "action=get&limit", 400 },
        { "key twice", WIRE_PATH_PHRASES, "action=get&action=submit", 400 },
        { "strange key", WIRE_PATH_PHRASES, "action=get&li mit=3", 400 },
        { "control byte", WIRE_PATH_PHRASES, "action=get&x=\x01", 400 },
        { "truncated scramble", WIRE_PATH_PHRASES, good.substr(0, good.size() / 2), 400 },
        { "scramble prefix only", WIRE_PATH_PHRASES, "action=decrypt&type=qorenc1&key=0&data=", 400 },
        { "zero inside", WIRE_PATH_PHRASES, std::string("action=get\0&x=1", 15), 400 },
        { "oversized", WIRE_PATH_PHRASES, "action=get&x=" + std::string(SERVERFORM_MAX_BODY + 10, 'a'), 413 },
        { "row index 0", WIRE_PATH_LEADERBOARD, "name[0]=A&score[0]=1&action=addscores&board=b_daily", 200 },
        { "row index too high", WIRE_PATH_LEADERBOARD, "name[51]=A&score[51]=1&action=addscores&board=b", 200 },
        { "huge index", WIRE_PATH_LEADERBOARD, "name[99999999999]=A&score[99999999999]=1&action=addscores&board=b", 400 },
        { "negative score", WIRE_PATH_LEADERBOARD, "name[1]=A&score[1]=-5&action=addscores&board=b", 200 },
        { "score not a number", WIRE_PATH_LEADERBOARD, "name[1]=A&score[1]=1e9&action=addscores&board=b", 200 },
        { "board with quote", WIRE_PATH_LEADERBOARD, "name[1]=A&score[1]=1&action=addscores&board=b'--", 200 },
        { "range backwards", WIRE_PATH_LEADERBOARD, "action=getscores&board=b&start=5&end=1", 200 },
        { "range from 0", WIRE_PATH_LEADERBOARD, "action=getscores&board=b&start=0&end=1", 200 },
        { "negative start", WIRE_PATH_PHRASES, "action=get&password=get-secret&start=-1", 400 },
        { "list version not a number", WIRE_PATH_PHRASES, "action=get&password=get-secret&badwordlistversion=x", 400 },
        { "empty id", WIRE_PATH_MULTIGAME, "action=associateemail&id=&email=a@b.cd&name=x", 200 },
    };
    for (auto& c : cases) {
        auto res = client->Post(c.path, c.body, "application/x-www-form-urlencoded");
        // An assertion rather than an expectation, because the lines below dereference the
        // response.
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what;
        // For the oversized body only the status is checked, not the text that comes with it.
        if (c.status != 413) {
            EXPECT_EQ(res->body.rfind("retval=error&reason=", 0), 0u) << c.what << ": " << res->body;
        }
        // Still serving.
        EXPECT_EQ(Post(WIRE_PATH_MULTIGAME, "action=validatecrc&id=x"), "retval=ok&valid=false") << c.what;
    }
    // A hostile name is a name: stored as it came, the table intact.
    EXPECT_EQ(Post(WIRE_PATH_LEADERBOARD, "name[1]=x'); DROP TABLE scores;--&score[1]=5&action=addscores&board=b"),
        "retval=ok&rank[1]=1");
    // Quote, semicolon and dashes come back unescaped, since they mean nothing in a form. The row
    // was sent without a guid or best word, so the reply has no such fields.
    EXPECT_EQ(Post(WIRE_PATH_LEADERBOARD, "action=getscores&board=b&start=1&end=1"),
        "retval=ok&name[1]=x'); DROP TABLE scores;--&score[1]=5&rank[1]=1");
    EXPECT_TRUE(app.Db().IntegrityCheck());
}

// The server answers every endpoint the game's clients are built from, and no other; and the paths
// stay the ones installed games and their peers post to.
TEST_P(Server, AnswersEveryEndpointOfTheWireAndNoOther)
{
    // Comparing sets of path and action pairs catches a difference either way, an endpoint
    // unserved or one served beyond the wire's list, whatever the order of the two tables.
    std::set<std::pair<std::string, std::string>> wire, served;
    for (const WireEndpoint& e : kWireEndpoints)
        wire.insert({ e.sPath, e.sAction });
    for (auto& e : app.Table().Endpoints())
        served.insert(e);
    EXPECT_EQ(served, wire);
    // Spelled out here instead of taken from the WIRE_PATH constants, so that an edit to a
    // constant fails the test rather than changing both sides together.
    const std::set<std::string> paths = { "/QorLX2PhraseServlet/QorLX2PhraseServlet",
        "/QorLeaderBoard1Servlet/QorLeaderBoard1Servlet", "/QorLX2MultiGameServer/QorLX2MultiGameServer",
        "/QorTellAFriendServer/QorTellAFriendServer", "/QorEmailCaptureServer/QorEmailCaptureServer" };
    std::set<std::string> wirePaths;
    for (const WireEndpoint& e : kWireEndpoints)
        wirePaths.insert(e.sPath);
    EXPECT_EQ(wirePaths, paths);
    EXPECT_STREQ(WIRE_RELATIVE(WIRE_PATH_MULTIGAME), "QorLX2MultiGameServer/QorLX2MultiGameServer");
}

// The server's fuzz target is handed the wire's words as its dictionary; an action missing there is
// one the fuzzer reaches only by chance, so a new endpoint's action goes in with its row.
TEST(ServerFuzzDictionary, HoldsEveryActionOfTheWire)
{
    std::ifstream in(std::string(LEX_SOURCE_DIR) + "/tests/fuzz/dicts/server.dict");
    ASSERT_TRUE(in.good());
    std::set<std::string> words;
    std::string line;
    while (std::getline(in, line))
        if (line.size() > 2 && line.front() == '"' && line.back() == '"')
            words.insert(line.substr(1, line.size() - 2));
    for (const WireEndpoint& e : kWireEndpoints)
        EXPECT_TRUE(words.count(e.sAction)) << "the action \"" << e.sAction << "\" of " << e.sPath
                                            << " is not in tests/fuzz/dicts/server.dict";
}

// The lambda makes the engine's name the suffix of each test's name, so one engine can be picked
// with a filter. SetUp compares the same strings.
INSTANTIATE_TEST_SUITE_P(Engines, Server, ::testing::Values("sqlite", "postgresql"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

#ifdef LEX_SERVER_EXE
// The program itself, killed while several clients write: the database comes back whole, with every
// row the server had answered for.
TEST(ServerProgram, AKillDuringABurstOfWritesLosesNothingAnswered)
{
    // The server runs in another process here, so this process loads the key itself before
    // Scramble and Unscramble can work.
    ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str()));
    std::string dir = lextest::MakeTempDir("lexserverkill");
    std::string db = dir + "/server.db";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<std::string> args = { LEX_SERVER_EXE, "--port", "0", "--data", db, "--key", kKeyFile };
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must stay unchanged until the spawn
    // has returned.
    for (auto& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, LEX_SERVER_EXE, &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    // The parent's copy of the write end has to go: while it is open, a server that died before
    // printing its line would leave the read below waiting forever instead of seeing the end of
    // the pipe.
    close(out[1]);
    std::string line;
    char ch;
    while (read(out[0], &ch, 1) == 1 && ch != '\n')
        line += ch;
    // The server was started with port 0, so the port it got is read from its first line of
    // output, after the last colon.
    size_t at = line.rfind(':');
    ASSERT_NE(at, std::string::npos) << line;
    int port = atoi(line.c_str() + at + 1);
    ASSERT_GT(port, 0);

    std::atomic<int> answered { 0 };
    std::atomic<bool> stop { false };
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&, w] {
            httplib::Client c("127.0.0.1", port);
            c.set_read_timeout(5, 0);
            for (int i = 0; !stop; ++i) {
                // Writer and counter together, such as "2-17", make each guid unique. A repeated
                // guid would not add a row, and the row count could fall behind the answers.
                std::string g = std::to_string(w) + "-" + std::to_string(i);
                auto res = c.Post(WIRE_PATH_LEADERBOARD,
                    Scramble("name[1]=P" + g + "&score[1]=" + std::to_string(i) + "&gameguid[1]=" + g
                        + "&action=addscores&board=classic_alltime"),
                    "application/x-www-form-urlencoded");
                // After the kill no reply comes, which ends the writer; the stop flag covers one
                // that has just finished a request.
                if (!res)
                    break;
                // Counted only once the reply has been read, so answered never runs ahead of what
                // the server has confirmed.
                if (Unscramble(res->body).rfind("retval=ok", 0) == 0)
                    ++answered;
            }
        });
    for (int ms = 0; answered < 60 && ms < 60000; ms += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(answered.load(), 60);
    // SIGKILL cannot be caught, so the server gets no chance to flush or close anything, and the
    // writers are still posting when it lands.
    kill(pid, SIGKILL);
    int status = 0;
    // Besides reaping the child, this makes sure the process is gone before its database is opened
    // below.
    waitpid(pid, &status, 0);
    stop = true;
    // The writers must have ended before answered is compared with the rows, or it could still
    // grow.
    for (auto& t : writers)
        t.join();
    close(out[0]);

    sqlite3* h = nullptr;
    // Opened with SQLite itself, without the server's code. SQLite recovers from whatever journal
    // the killed process left when the database is first read.
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ((const char*)sqlite3_column_text(s, 0), "ok");
    sqlite3_finalize(s);
    ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM scores", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    // At least, not exactly: a row may have been committed whose reply the kill cut off.
    EXPECT_GE(sqlite3_column_int(s, 0), answered.load());
    sqlite3_finalize(s);
    sqlite3_close(h);
    lextest::RemoveTree(dir);
}

// A port another program holds: the server ends at once and says why it cannot listen there.
TEST(ServerProgram, AListenFailureNamesItsCause)
{
    // The address is bound with port 0, so the kernel picks a free port and getsockname reads it
    // back. The socket stays open until the server has ended; closed sooner, it would free the
    // port.
    int held = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(held, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    ASSERT_EQ(bind(held, (sockaddr*)&a, sizeof(a)), 0);
    ASSERT_EQ(listen(held, 1), 0);
    ASSERT_EQ(getsockname(held, (sockaddr*)&a, &len), 0);
    std::string port = std::to_string(ntohs(a.sin_port));
    std::string dir = lextest::MakeTempDir("lexserverport");
    std::string out;
    int status = lextest::RunTool({ LEX_SERVER_EXE, "--bind", "127.0.0.1", "--port", port, "--data", dir + "/server.db",
                                      "--key", kKeyFile },
        &out, lextest::ErrorOutput::kWithOutput);
    close(held);
    EXPECT_EQ(status, 1) << out;
    // The message must name address, port and the system's own text for the error, which is taken
    // from strerror so that it matches the platform's wording.
    EXPECT_NE(out.find("cannot listen on 127.0.0.1:" + port + ": " + strerror(EADDRINUSE)), std::string::npos) << out;
    lextest::RemoveTree(dir);
}
#endif

} // namespace
