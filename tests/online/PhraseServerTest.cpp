// The phrase service from the library's side: the reply parser's table (folding, disabled entries,
// the span cap, duplicate ids, word-list edits), the golden download and submission bodies with the
// passwords taken from the settings and every value escaped, the status of a download, and a round
// trip against lexitrope2-server itself, phrases and word-list edits.
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ServerApp.h"
#include "game/kit/GameMgrOptions.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "core/web/QorEncrypt.h"
#include "game/online/PhraseServer.h"
#include "game/online/QorServerPost.h"
#include "game/kit/ScoreContext.h"
#include "game/puzzle/PhraseMgr.h"
#include "core/word/QorWordMgr.h"
#include "peers/HttpTestPeer.h"
#include "platform/host/HttpStream.h"
#include "support/TestEnv.h"

using lextest::HttpPeerReply;
using lextest::HttpPeerRequest;

namespace {

const std::string kKeyFile = std::string(LEX_SOURCE_DIR) + "/data/online/scrambler.key";

std::unique_ptr<CPhraseMgr> NewLibrary()
{
    std::unique_ptr<CPhraseMgr> mgr(new CPhraseMgr);
    mgr->Init();
    return mgr;
}

std::string Unscramble(const std::string& body)
{
    std::vector<char> out(body.size() + 1);
    qorDecryptFromHTTPString(body.c_str(), out.data(), (int)out.size(), 0);
    return out.data();
}

void ResetLists()
{
    for (CQorWordMgr* w : { &g_BadWords, &g_AddWords, &g_RemoveWords }) {
        w->Term();
        w->Init(nullptr, nullptr, false, false, false);
    }
    g_nBadWordListVersion = g_nAddWordListVersion = g_nRemoveWordListVersion = 0;
}

TEST(PhraseServerReply, ParserTable)
{
    struct {
        const char* reply;
        int added;
        int id; // a phrase expected afterwards (0: none)
        const char* text;
        int largest;
    } cases[] = {
        { "", 0, 0, "", 0 },
        { "id=12&category=X&phrase=a b&creator=Z", 0, 0, "", 0 },
        { "id[1]=12&category[1]=X&phrase[1]=a b&creator[1]=Z", 1, 12, "a b", 12 },
        { "RETVAL=x&ID[1]=12&Category[1]=X&PHRASE[1]=a b&Creator[1]=Z", 1, 12, "a b", 12 },
        { "id[1]=12345&category[1]=X&phrase[1]=a b&creator[1]=Z", 1, 2346, "a b", 12345 },
        { "id[1]=12&category[1]=X&phrase[1]=a b", 0, 0, "", 0 },
        { "id[1]=-4&category[1]=X&phrase[1]=a b&creator[1]=Z", 0, 0, "", 0 },
        // Escaped texts are unescaped; an item without an index spoils nothing else.
        { "id[1]=7&category[1]=X&junk&phrase[1]=rock \\046 roll&creator[1]=Z", 1, 7, "rock & roll", 7 },
        // The same id twice, or an id the library holds: one phrase.
        { "id[1]=9&category[1]=X&phrase[1]=one&creator[1]=Z&id[2]=9&category[2]=X&phrase[2]=two&creator[2]=Z", 1,
            9, "one", 9 },
        { "id[1]=500&category[1]=X&phrase[1]=new&creator[1]=Z", 0, 500, "held", 500 },
        // A phrase the board could only show cut (a word longer than its line) is not taken.
        { "id[1]=31&category[1]=X&phrase[1]=a supercalifragilisticexpialidocious day&creator[1]=Z"
          "&id[2]=32&category[2]=X&phrase[2]=a fine day&creator[2]=Z",
            1, 32, "a fine day", 32 },
        // The span of indices is capped: 10,000 is the most a reply may name.
        { "id[1]=20&category[1]=X&phrase[1]=a&creator[1]=Z&id[10000]=21&category[10000]=X&phrase[10000]=b"
          "&creator[10000]=Z",
            2, 21, "b", 21 },
        { "id[1]=20&category[1]=X&phrase[1]=a&creator[1]=Z&id[10001]=21&category[10001]=X&phrase[10001]=b"
          "&creator[10001]=Z",
            0, 0, "", 0 },
        { "id[1]=20&category[1]=X&phrase[1]=a&creator[1]=Z&x[99999999999999999999]=1", 1, 20, "a", 20 },
    };
    for (auto& c : cases) {
        auto mgr = NewLibrary();
        ASSERT_NE(mgr->AddPhrase(500, "X", "held", "Y", 0), nullptr);
        PhraseServer_ApplyReply(mgr.get(), c.reply);
        EXPECT_EQ(mgr->GetNumNewPhrases(), c.added) << c.reply;
        EXPECT_EQ(mgr->GetLargestIDReceivedFromServer(), c.largest) << c.reply;
        EXPECT_EQ(mgr->GetNumValidPhrases(), 1 + c.added) << c.reply;
        if (c.id) {
            CPhrase* p = mgr->GetPhraseFromID(c.id);
            ASSERT_NE(p, nullptr) << c.reply;
            EXPECT_STREQ(p->GetPhrase(), c.text) << c.reply;
        }
    }
}

// What the title's question reads of a one-phrase download: a phrase that is not retired waits;
// retired entries, word-list items and malformed items are not phrases to offer.
TEST(PhraseServerReply, ANewPhraseWaitsOnlyWhenOneIsNotRetired)
{
    const struct {
        const char* text;
        bool waits;
    } cases[] = {
        { "", false },
        { "&", false },
        { "id[1]=10001&category[1]=X&phrase[1]=a%20b&creator[1]=Z", true },
        { "ID[3]=10001&PHRASE[3]=tea", true },
        { "id[1]=7&phrase[1]=old&disabled[1]=true", false },
        { "id[1]=7&phrase[1]=old&disabled[1]=TRUE&id[2]=10001&phrase[2]=new", true },
        { "badwordadd[1]=OGRE&badwordversion[1]=4", false },
        { "phrase=no index&phrase[]=empty&phrase[x]=bad&phrase[0]=zero&phrase[1]=", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhraseServer_ReplyHoldsNewPhrase(c.text), c.waits) << c.text;
    EXPECT_FALSE(PhraseServer_ReplyHoldsNewPhrase(nullptr));
}

TEST(PhraseServerReply, DisabledEntriesAndWordLists)
{
    ResetLists();
    auto mgr = NewLibrary();
    ASSERT_NE(mgr->AddPhrase(2346, "X", "retire me", "Y", 0), nullptr);
    ASSERT_TRUE(g_BadWords.AddWord("OGRE"));
    ASSERT_TRUE(g_AddWords.AddWord("ZORB"));
    // A disabled entry retires the phrase carrying its (folded) id and adds nothing.
    PhraseServer_ApplyReply(mgr.get(), "id[1]=12345&category[1]=X&phrase[1]=other&creator[1]=Z&disabled[1]=true"
                                 "&badwordadd[1]=troll&removewordadd[1]=qat&badwordversion[1]=9"
                                 "&addwordversion[1]=0&badwordreset[1]=true&addwordreset[1]=true");
    EXPECT_EQ(mgr->GetNumNewPhrases(), 0);
    EXPECT_STREQ(mgr->GetPhraseFromID(2346)->GetPhrase(), "retire me");
    EXPECT_EQ(mgr->GetPhraseFromID(2346)->GetUses(), 0x3FFFFFFF);
    // The forbidden words are never emptied by a reply; the extra words may be.
    EXPECT_TRUE(g_BadWords.ExistWord("OGRE"));
    EXPECT_TRUE(g_BadWords.ExistWord("TROLL"));
    EXPECT_FALSE(g_AddWords.ExistWord("ZORB"));
    EXPECT_TRUE(g_RemoveWords.ExistWord("QAT"));
    EXPECT_EQ(g_nBadWordListVersion, 9);
    EXPECT_EQ(g_nAddWordListVersion, 0);
    PhraseServer_ApplyReply(mgr.get(), "badworddel[1]=troll");
    EXPECT_FALSE(g_BadWords.ExistWord("TROLL"));
    ResetLists();
}

struct PhraseServerPost : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str()));
        ASSERT_TRUE(g_QorServerPost.Init());
        snprintf(g_sPhraseServerHost, sizeof(g_sPhraseServerHost), "localhost.test");
        snprintf(g_sPhraseGetPassword, sizeof(g_sPhraseGetPassword), "g&et");
        snprintf(g_sPhraseSubmitPassword, sizeof(g_sPhraseSubmitPassword), "sub");
        snprintf(g_sAppGuid, sizeof(g_sAppGuid), "APP-1");
        snprintf(g_sVersionStringWithTimeStamp, sizeof(g_sVersionStringWithTimeStamp), "v2.0 (x)");
        g_nLastGetPhrasesTime = 0;
        mgr = NewLibrary();
        download.reset(new CPhraseDownload(mgr.get()));
    }
    void TearDown() override
    {
        download.reset();
        mgr.reset();
        g_QorServerPost.Term();
        host::CHttpStream::SetConnectOverride("");
        peer.Stop();
        g_sPhraseServerHost[0] = g_sPhraseGetPassword[0] = g_sPhraseSubmitPassword[0] = 0;
    }
    int Wait()
    {
        int st = download->GetStatus();
        for (int i = 0; i < 10000 && st == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            st = download->GetStatus();
        }
        return st;
    }
    void StartPeer(std::function<HttpPeerReply(const HttpPeerRequest&)> h)
    {
        ASSERT_TRUE(peer.Start(h));
        host::CHttpStream::SetConnectOverride(peer.Address().c_str());
    }
    lextest::HttpTestPeer peer;
    std::unique_ptr<CPhraseMgr> mgr;
    std::unique_ptr<CPhraseDownload> download;
};

TEST_F(PhraseServerPost, GoldenBodiesWithThePasswordsFromTheSettings)
{
    std::string reply = "retval=ok&id[1]=3001&category[1]=FOOD&phrase[1]=ham&creator[1]=Y";
    StartPeer([&](const HttpPeerRequest&) {
        HttpPeerReply r;
        r.body = reply;
        return r;
    });
    ASSERT_TRUE(download->Start(0, true));
    EXPECT_EQ(Wait(), 1);
    EXPECT_EQ(download->GetStatus(), 4);
    int64_t firstTime = g_nLastGetPhrasesTime;
    EXPECT_GT(firstTime, 0);
    reply = "retval=ok&";
    ASSERT_TRUE(download->Start(5, true));
    EXPECT_EQ(Wait(), 2);
    EXPECT_TRUE(PhraseServer_Submit("rock & roll", "MUSIC", "Ann=B"));
    for (int i = 0; i < 5000 && peer.Requests().size() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));

    auto reqs = peer.Requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[0].path, "/QorLX2PhraseServlet/QorLX2PhraseServlet");
    EXPECT_EQ(Unscramble(reqs[0].body),
        "action=get&limit=0&start=0&password=g\\046et&installguid=APP-1&lastgetphrase=0&largeids=true"
        "&game=lx2&language=english&badwordlistversion=0&addwordlistversion=0&removewordlistversion=0"
        "&version=v2.0 (x)");
    EXPECT_EQ(Unscramble(reqs[1].body),
        "action=get&limit=5&start=3001&password=g\\046et&installguid=APP-1&lastgetphrase="
            + std::to_string(firstTime)
            + "&largeids=true&game=lx2&language=english&badwordlistversion=0&addwordlistversion=0"
              "&removewordlistversion=0&version=v2.0 (x)");
    std::string submit = Unscramble(reqs[2].body);
    EXPECT_TRUE(std::regex_match(submit,
        std::regex("action=submit&phrase=rock \\\\046 roll&category=MUSIC&creator=Ann\\\\075B"
                   "&_guid=[0-9A-F]+(-[0-9A-F]+){10}&password=sub&installguid=APP-1&game=lx2&language=english")))
        << submit;
    // The passwords never travel in the clear.
    EXPECT_EQ(reqs[0].body.find("g&et"), std::string::npos);
}

TEST_F(PhraseServerPost, StatusOfFailedAndOverlappingDownloads)
{
    std::atomic<int> delayMs { 0 };
    std::string reply = "ok";
    StartPeer([&](const HttpPeerRequest&) {
        HttpPeerReply r;
        r.body = reply;
        r.delayMs = delayMs;
        return r;
    });
    // Accepted by the queue but not the service's success: 3.
    ASSERT_TRUE(download->Start(0, true));
    EXPECT_EQ(Wait(), 3);
    EXPECT_EQ(g_nLastGetPhrasesTime, 0);

    // A second download while one runs is refused and the first still reports.
    reply = "retval=ok&id[1]=3001&category[1]=FOOD&phrase[1]=ham&creator[1]=Y";
    delayMs = 300;
    ASSERT_TRUE(download->Start(0, true));
    EXPECT_FALSE(download->Start(0, true));
    EXPECT_EQ(download->GetStatus(), 0);
    EXPECT_EQ(Wait(), 1);
    // Cancelled: nothing pending, status 4.
    ASSERT_TRUE(download->Start(0, true));
    EXPECT_TRUE(download->Cancel());
    EXPECT_FALSE(download->Cancel());
    EXPECT_EQ(download->GetStatus(), 4);
    // The library loaded again while its download runs: the download is dropped, its phrase never
    // lands in the new contents.
    ASSERT_TRUE(download->Start(0, true));
    EXPECT_TRUE(download->IsPending());
    ASSERT_TRUE(mgr->Init());
    EXPECT_FALSE(download->IsPending());
    EXPECT_EQ(download->GetStatus(), 4);
    EXPECT_EQ(mgr->GetPhraseFromID(3001), nullptr);

    // No password set: nothing is asked.
    g_sPhraseGetPassword[0] = 0;
    EXPECT_FALSE(download->Start(0, true));
    EXPECT_FALSE(download->Start(-1, true));
    g_sPhraseSubmitPassword[0] = 0;
    EXPECT_FALSE(PhraseServer_Submit("a", "b", "c"));
}

TEST_F(PhraseServerPost, RoundTripWithTheGameServer)
{
    std::string dir = lextest::MakeTempDir("phraseserver");
    ServerSettings settings;
    settings.m_nPort = 0;
    settings.m_sDataFile = dir + "/server.db";
    settings.m_sKeyFile = kKeyFile;
    settings.m_sGetPassword = "g&et";
    settings.m_sSubmitPassword = "sub";
    CServerApp app;
    ASSERT_TRUE(app.Init(settings));
    ASSERT_TRUE(app.Start());
    host::CHttpStream::SetConnectOverride(app.Address().c_str());
    app.Db().Exec("INSERT INTO phrases (id, category, phrase, creator) VALUES (2001, 'FOOD', 'ham and eggs', 'Y'), "
                  "(2002, 'PLACES', 'rock & roll land', 'Z')");
    app.Db().Exec("INSERT INTO word_edits (list, op, word) VALUES ('bad', 'add', 'OGRE'), ('add', 'add', 'ZORB'), "
                  "('bad', 'del', 'TROLL')");
    ResetLists();
    ASSERT_TRUE(g_BadWords.AddWord("TROLL"));

    EXPECT_TRUE(download->Start(0, false));
    EXPECT_EQ(mgr->GetNumNewPhrases(), 2);
    EXPECT_STREQ(mgr->GetPhraseFromID(2002)->GetPhrase(), "rock & roll land");
    EXPECT_EQ(mgr->GetLargestIDReceivedFromServer(), 2002);
    // The word lists took the server's edits and their versions.
    EXPECT_TRUE(g_BadWords.ExistWord("OGRE"));
    EXPECT_FALSE(g_BadWords.ExistWord("TROLL"));
    EXPECT_TRUE(g_AddWords.ExistWord("ZORB"));
    EXPECT_EQ(g_nBadWordListVersion, 3);
    EXPECT_EQ(g_nAddWordListVersion, 2);
    EXPECT_EQ(g_nRemoveWordListVersion, 0);
    // The next download carries those versions and brings only the edit made since.
    app.Db().Exec("INSERT INTO word_edits (list, op, word) VALUES ('remove', 'add', 'QAT')");
    ASSERT_TRUE(g_BadWords.AddWord("TROLL"));
    ASSERT_TRUE(download->Start(0, true));
    EXPECT_EQ(Wait(), 2);
    EXPECT_TRUE(g_RemoveWords.ExistWord("QAT"));
    EXPECT_TRUE(g_BadWords.ExistWord("TROLL"));
    EXPECT_EQ(g_nRemoveWordListVersion, 4);
    ResetLists();

    EXPECT_TRUE(PhraseServer_Submit("my own phrase", "THINGS", "Me"));
    int rows = 0;
    for (int i = 0; i < 5000 && rows == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        CServerStmt s(app.Db(), "SELECT COUNT(*) FROM phrase_submissions WHERE phrase = 'my own phrase'");
        rows = s.Step() ? (int)s.Int(0) : 0;
    }
    EXPECT_EQ(rows, 1);
    g_QorServerPost.Term();
    app.Term();
    lextest::RemoveTree(dir);
}

} // namespace
