// A phrase download as a player meets it. The test starts lexitrope2-server with phrases and word-list
// edits of its own and points the game at it the way a host would, with a configuration file in the
// resources folder naming the server and its passwords. On the title screen Play asks whether to fetch
// new phrases once the server has said some wait (and goes straight to the modes when it has none, or
// has not answered yet); Yes brings up the working box and then the count of the phrases that arrived, read from
// the log and photographed. A phrase written on the creation screen reaches the server's submissions.
// A finished game the player has not posted yet goes to the daily and all-time boards from the scores
// button and ranks among the other players' rows there. After the game quits, the user's phrase database holds the new phrases and the saved word lists and
// their versions carry the server's edits.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <strings.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ServerDb.h"
#include "ServerServices.h"
#include "game/kit/CommandIds.h"
#include "core/web/QorEncrypt.h"
#include "game/online/HighScoreMgr.h"
#include "game/puzzle/PhraseMgr.h"
#include "core/word/QorWordMgr.h"
#include "platform/win/Profile.h"
#include "std/QorSystem.h"
#include "std/HostClock.h"
#include "support/GameUnderX.h"
#include "support/ServerUnderTest.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

const char kGetPassword[] = "e2e-get-word";
const char kSubmitPassword[] = "e2e-submit-word";
const std::string kKeyFile = std::string(LEX_DATA_DIR) + "/Data/scrambler.key";

std::string ReadText(const std::string& path)
{
    std::vector<uint8_t> bytes;
    lextest::ReadFile(path, &bytes);
    return std::string(bytes.begin(), bytes.end());
}

std::string Tail(const std::string& text)
{
    return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
}

class DownloadE2E : public lextest::GameWindowTest {
protected:
    DownloadE2E() : GameWindowTest("download") {}
    void SetUp() override
    {
        m_sDir = lextest::MakeTempDir("lexdownload");
        GameWindowTest::SetUp();
    }
    void TearDown() override
    {
        m_game.Stop();
        m_server.Stop();
        GameWindowTest::TearDown();
        lextest::RemoveTree(m_sDir);
    }

    // Starts the server on a port the kernel picks, with the given phrase and edit files; its port.
    int StartServer(const std::string& phrases, const std::string& edits)
    {
        std::string phraseFile = m_sDir + "/phrases.txt", editFile = m_sDir + "/edits.txt";
        lextest::WriteFile(phraseFile, phrases);
        lextest::WriteFile(editFile, edits);
        return m_server.Start({ "env", std::string("LEXITROPE2_GET_PASSWORD=") + kGetPassword,
            std::string("LEXITROPE2_SUBMIT_PASSWORD=") + kSubmitPassword, LEX_SERVER_EXE, "--port", "0", "--data",
            m_sDir + "/server.db", "--key", kKeyFile, "--phrases", phraseFile, "--word-edits", editFile });
    }

    // The local Classic table's cache value as the game keeps it in its preferences, holding one
    // finished game: the line to hand the game.
    static std::string CachedClassicGame(const std::string& dir, const char* name, int score)
    {
        std::string store = dir + "/scores-preferences";
        InitProfileStore(store.c_str());
        CHighScoreMgr table;
        table.Init("classic", false, 25);
        long long now = (long long)Qor_GetSystemTime();
        table.AddEntry(name, score, "OGRE", 2, 420, "E2E-GAME-1", "E2E-INSTALL", now - 900, now - 600, now - 60, 0, 0);
        table.SaveEntries(nullptr, "Scores0");
        table.Term();
        InitProfileStore(nullptr);
        std::istringstream lines(ReadText(store));
        std::string line;
        while (std::getline(lines, line))
            if (line.rfind("Scores:classic=", 0) == 0)
                return line;
        return "";
    }

    // A board as the server answers a getscores request.
    std::string Board(int port, const char* board)
    {
        httplib::Client c("127.0.0.1", port);
        auto res = c.Post(WIRE_PATH_LEADERBOARD, std::string("action=getscores&start=1&end=10&board=") + board,
            "application/x-www-form-urlencoded");
        return res ? res->body : "<no reply>";
    }

    // Posts rows of other players to both Classic boards.
    bool PostOthers(int port, const std::string& rows)
    {
        httplib::Client c("127.0.0.1", port);
        for (const char* board : { "classic_daily", "classic_alltime" }) {
            auto res = c.Post(WIRE_PATH_LEADERBOARD, rows + "&action=addscores&game=lx2&board=" + board,
                "application/x-www-form-urlencoded");
            if (!res || res->body.rfind("retval=ok", 0) != 0)
                return false;
        }
        return true;
    }

    // Waits until the server holds the submission.
    bool WaitForSubmission(const char* phrase, const char* category, const char* creator)
    {
        uint32_t start = host::ClockMs();
        do {
            CServerDb db;
            if (db.Init((m_sDir + "/server.db").c_str())) {
                CServerStmt s(db, "SELECT COUNT(*) FROM phrase_submissions WHERE phrase = ? AND category = ? "
                                  "AND creator = ?");
                s.Bind(1, std::string(phrase)).Bind(2, std::string(category)).Bind(3, std::string(creator));
                if (s.Step() && s.Int(0) == 1)
                    return true;
            }
            host::ClockSleep(250);
        } while (host::ClockMs() - start < lextest::kPatienceMs);
        return false;
    }

    // The built resources folder with a configuration file of its own in front of the shipped one: the
    // game's services are the test's server, with its passwords.
    std::string DataFolderFor(int port, const std::string& name = "resources")
    {
        std::string data = m_sDir + "/" + name;
        std::istringstream shipped(ReadText(std::string(LEX_DATA_DIR) + "/info/config.qnf"));
        std::string config, line, host = "localhost:" + std::to_string(port);
        while (std::getline(shipped, line)) {
            for (const char* key : { "highscore=", "phrases=", "multigame=", "tellfriend=" })
                if (line.rfind(key, 0) == 0)
                    line = key + host;
            if (line.rfind("phrasegetpassword=", 0) == 0)
                line = std::string("phrasegetpassword=") + kGetPassword;
            if (line.rfind("phrasesubmitpassword=", 0) == 0)
                line = std::string("phrasesubmitpassword=") + kSubmitPassword;
            config += line + "\n";
        }
        EXPECT_TRUE(lextest::DataFolderWith(data, config)) << data;
        return data;
    }

    std::string m_sDir;
    lextest::ServerUnderTest m_server;
};

} // namespace

TEST_F(DownloadE2E, TheTitleScreenFetchesNewPhrasesAndWordListEdits)
{
    ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str()));
    std::string cachedGame = CachedClassicGame(m_sDir, "Tester", 3500);
    ASSERT_FALSE(cachedGame.empty());
    int port = StartServer("FOOD|Pickled herring on rye|Server tester\n"
                           "PLACES|The lighthouse at dawn|Server tester\n"
                           "ANIMALS|A gaggle of noisy geese|Server tester\n",
        "bad add ogre\nadd add zorbing\n");
    ASSERT_GT(port, 0) << "the server did not start";
    ASSERT_TRUE(PostOthers(port, "name[1]=Ann&score[1]=4200&bestword[1]=ZEBRA&round[1]=3&gameguid[1]=A1"
                                 "&name[2]=Bo&score[2]=3100&bestword[2]=QUAY&round[2]=2&gameguid[2]=B1"));
    std::string data = DataFolderFor(port);
    // Not the first run: the first goes straight to the modes without asking. The player has one
    // finished Classic game that no board has yet.
    ASSERT_TRUE(m_game.StartToTitle(LEX_GAME_EXE, data, { "Misc:NumRuns=2", cachedGame }));
    // The title asks the server in the background whether new phrases wait; Play offers them once
    // it has said so.
    ASSERT_TRUE(m_game.WaitForLog("CTitleState - the phrase server has new phrases waiting"))
        << "the title never heard of the server's phrases; the log ends:\n" << Tail(m_game.Log());
    std::vector<uint8_t> title = m_game.Photo("title");

    m_game.Click(231, 602); // Play
    std::vector<uint8_t> question = m_game.Photo("download-question");
    EXPECT_GT(lextest::PictureDifferences(title, question), 100) << "no question came up";
    // Yes, left of No under the question (the box is 520 x 440, centred).
    m_game.Click(452, 493);
    ASSERT_TRUE(m_game.WaitForLog("CDownloadState: Downloaded 3 new phrases. You have played "))
        << "no result of the download in the log; it ends:\n" << Tail(m_game.Log());
    std::vector<uint8_t> result = m_game.Photo("download-result");
    EXPECT_GT(lextest::PictureDifferences(question, result), 100) << "the result box looks like the question";
    EXPECT_EQ(m_game.LogCount("CDownloadState: "), 1);

    // OK closes the box and Play goes on to the modes; the download is not offered again this run.
    m_game.Key("Escape");
    std::vector<uint8_t> modes = m_game.Photo("modes");
    EXPECT_GT(lextest::PictureDifferences(result, modes), 100);

    // Back on the title, a phrase of the player's own goes to the server from the creation screen.
    m_game.Key("Escape");
    m_game.Click(924, 59); // Create phrases
    m_game.Settle(); // keys pressed during the screen's opening transition are dropped
    m_game.Click(409, 388); // FOOD
    m_game.Type("A bowl of warm soup");
    m_game.Click(760, 537); // Who said it?
    m_game.Type("Tester");
    std::vector<uint8_t> written = m_game.Photo("create-written");
    m_game.Click(684, 662); // Submit
    // The server's answer brings the thanks, and the field empties for the next phrase.
    ASSERT_TRUE(m_game.WaitForLog("Create: the server has the phrase"))
        << "no answer to the submission; the log ends:\n" << Tail(m_game.Log());
    EXPECT_TRUE(WaitForSubmission("a bowl of warm soup", "FOOD", "Tester")) << "the server has no such submission";
    m_game.Photo("create-sent-thanks");
    m_game.Key("Return");
    std::vector<uint8_t> sent = m_game.Photo("create-sent");
    EXPECT_GT(lextest::PictureDifferences(written, sent), 20) << "the phrase field was not emptied";

    // Back on the title, Scores posts the finished game to both boards and reads them back: it ranks
    // second, between the two other players, today and of all time.
    m_game.Key("Escape");
    m_game.Click(231, 719); // Scores
    // The last board read is the Party all-time one; the scores screen follows.
    ASSERT_TRUE(m_game.WaitForLog("CHighScorePartyMgr::EndGetEntriesFromServer : m_sBoard = party_alltime"))
        << "the boards were not read; the log ends:\n" << Tail(m_game.Log());
    EXPECT_EQ(m_game.LogCount("CHighScoreMgr::EndGetEntriesFromServer : m_sBoard = classic_daily"), 1);
    EXPECT_EQ(m_game.LogCount("CHighScoreMgr::EndGetEntriesFromServer : m_sBoard = classic_alltime"), 1);
    for (const char* board : { "classic_daily", "classic_alltime" }) {
        std::string rows = Board(port, board) + "&";
        for (const char* item : { "&name[1]=Ann&", "&name[2]=Tester&", "&score[2]=3500&", "&rank[2]=2&", "&name[3]=Bo&" })
            EXPECT_NE(rows.find(item), std::string::npos) << board << " has no " << item << ": " << rows;
    }
    m_game.Photo("scores-mine"); // the screen opens on the player's own table
    m_game.Click(203, 122); // Classic today
    m_game.Photo("scores-today");
    m_game.Click(326, 122); // Classic all time
    m_game.Photo("scores-all-time");
    m_game.Key("Escape");
    m_game.Settle();
    m_game.Key("ctrl+q", false);
    ASSERT_EQ(m_game.WaitExit(lextest::kPatienceMs), 0) << "the game did not quit cleanly";

    // The user's phrase database holds the server's phrases under the server's ids.
    CPhraseMgr saved;
    ASSERT_TRUE(saved.Init());
    ASSERT_GT(saved.LoadPhrasesFromFile(m_game.UserFile("Lexitrope2.dat").c_str()), 0);
    EXPECT_EQ(saved.GetLargestIDReceivedFromServer(), SERVER_FIRST_PHRASE_ID + 2);
    const char* expected[] = { "pickled herring on rye", "the lighthouse at dawn", "a gaggle of noisy geese" };
    for (int i = 0; i < 3; ++i) {
        CPhrase* p = saved.GetPhraseFromID(SERVER_FIRST_PHRASE_ID + i);
        ASSERT_NE(p, nullptr) << expected[i];
        EXPECT_EQ(strcasecmp(p->GetPhrase(), expected[i]), 0) << p->GetPhrase();
    }
    saved.Term();

    // The word lists took the edits, and the versions went into the preferences for the next download.
    CQorWordMgr bad, add;
    bad.Init(nullptr, nullptr, false, false, true);
    add.Init(nullptr, nullptr, false, false, true);
    ASSERT_GT(bad.ReadWordTreeFromFile(m_game.UserFile("Lexitrope2.bwl").c_str()), 0);
    ASSERT_GT(add.ReadWordTreeFromFile(m_game.UserFile("Lexitrope2.awl").c_str()), 0);
    EXPECT_TRUE(bad.ExistWord("OGRE"));
    EXPECT_TRUE(add.ExistWord("ZORBING"));
    bad.Term();
    add.Term();
    std::string prefs = ReadText(m_game.ConfigFile("preferences"));
    EXPECT_NE(prefs.find("Misc:BadWordListVersion=1"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("Misc:AddWordListVersion=2"), std::string::npos) << prefs;
}

// Play offers a download only when the server has said new phrases wait: with none on the server,
// and with a server that takes the question and never answers, Play goes straight to the modes.
TEST_F(DownloadE2E, PlayGoesStraightToTheModesUnlessTheServerHasNewPhrases)
{
    int port = StartServer("", "");
    ASSERT_GT(port, 0) << "the server did not start";
    ASSERT_TRUE(m_game.StartToTitle(LEX_GAME_EXE, DataFolderFor(port), { "Misc:NumRuns=2" }));
    ASSERT_TRUE(m_game.WaitForLog("CTitleState - the phrase server has no new phrases"))
        << "no answer from the server; the log ends:\n" << Tail(m_game.Log());
    m_game.Settle();
    ASSERT_TRUE(m_game.ClickControl(CMD_TITLE_PLAY));
    EXPECT_TRUE(m_game.WaitForScreen("MODE")) << Tail(m_game.Log());
    m_game.Photo("download-none-waiting-modes");
    EXPECT_EQ(m_game.LogCount("Screen DOWNLOAD opens"), 0);
    m_game.Stop();
    m_server.Stop();

    // A server that takes the connection and never answers: the question stays open, and Play does
    // not wait for it.
    int silent = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(silent, 16), 0);
    ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &size), 0);
    std::string folder = DataFolderFor(ntohs(addr.sin_port), "resources-silent");
    // The log runs on over both runs.
    int answers = m_game.LogCount("CTitleState - the phrase server "), offers = m_game.LogCount("Screen DOWNLOAD opens");
    ASSERT_TRUE(m_game.StartToTitle(LEX_GAME_EXE, folder, { "Misc:NumRuns=2" }));
    m_game.Settle();
    ASSERT_TRUE(m_game.ClickControl(CMD_TITLE_PLAY));
    EXPECT_TRUE(m_game.WaitForScreen("MODE")) << Tail(m_game.Log());
    EXPECT_EQ(m_game.LogCount("CTitleState - the phrase server "), answers) << "the silent server answered";
    EXPECT_EQ(m_game.LogCount("Screen DOWNLOAD opens"), offers);
    m_game.Stop();
    close(silent);
}

// Names as wide as the boards keep them (31 capitals) stand whole-worded in the Scores table's name
// column: the name ends in "..." after its last word that fits, where the column cut it through a
// letter; a name that fits stands as it is.
TEST_F(DownloadE2E, ANameTooWideForTheScoresColumnEndsAfterAWholeWord)
{
    int port = StartServer("", "");
    ASSERT_GT(port, 0) << "the server did not start";
    const std::string wide = "WILHELMINA MOHAMMADI WOLFSBURGS";
    ASSERT_EQ(wide.size(), 31u);
    ASSERT_TRUE(PostOthers(port, "name[1]=WILHELMINA MOHAMMADI WOLFSBURGS&score[1]=4200&bestword[1]=ZEBRA"
                                 "&round[1]=3&gameguid[1]=A1&name[2]=Bo&score[2]=3100&bestword[2]=QUAY&round[2]=2"
                                 "&gameguid[2]=B1"));
    ASSERT_TRUE(m_game.StartToTitle(LEX_GAME_EXE, DataFolderFor(port), { "Misc:NumRuns=2" }));
    m_game.Settle();
    m_game.Click(231, 719); // Scores
    ASSERT_TRUE(m_game.WaitForLog("CHighScorePartyMgr::EndGetEntriesFromServer : m_sBoard = party_alltime"))
        << Tail(m_game.Log());
    m_game.Settle();
    int before = m_game.LogCount("Scores tab 3, row ");
    m_game.Click(326, 122); // Classic all time
    ASSERT_TRUE(m_game.WaitForLog("Scores tab 3, row ", before + 2)) << Tail(m_game.Log());
    m_game.Photo("scores-wide-name");
    std::string log = m_game.Log();
    size_t at = log.rfind("Scores tab 3, row 1: ");
    ASSERT_NE(at, std::string::npos) << Tail(log);
    std::string shown = log.substr(at + 21, log.find('|', at) - at - 21);
    EXPECT_EQ("WILHELMINA MOHAMMADI...", shown) << "the wide name as the table shows it";
    EXPECT_NE(log.find("Scores tab 3, row 2: Bo|"), std::string::npos) << Tail(log);
    m_game.Stop();
}
