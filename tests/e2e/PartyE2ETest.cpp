// A Party game as two players meet it: two runs of the game side by side on one private X server and
// one lexitrope2-server on 127.0.0.1. Both go from the title through the mode box's Party button to
// the lobby and join; the round starts with the same phrase on both boards; a word found on the left
// shows on the right in the left player's panel, and a fast-chat line in the right one's chat; the left
// player's words show the whole phrase, both see the standings with their medals, both click on and
// the next round starts with the other phrase. Each step is checked in both games' logs and in their
// pictures, and both windows are photographed at the round's end.
// A player who leaves for the scores and joins again, and a session that ends the game while its
// party poll waits on a server that never answers, are played the same way.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "game/kit/CommandIds.h"
#include "core/word/QorWordMgr.h"
#include "std/HostClock.h"
#include "support/GameUnderX.h"
#include "support/PartyRecords.h"
#include "support/PictureText.h"
#include "support/ServerUnderTest.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

using lextest::GameUnderX;

// The server's two phrases. They share their letters, so the words that show one show the other and
// the test need not know which one the server picked first.
const char* const kPhrases[] = { "TEA", "EAT" };

// Title, mode box and lobby buttons, in window coordinates.
const int kPlayX = 231, kPlayY = 602;
const int kPartyX = 597, kPartyY = 498;
const int kJoinX = 511, kJoinY = 468;
const int kNameX = 362, kNameY = 150;
const int kTipResumeX = 511, kTipResumeY = 616;
const int kFastChatX = 340, kFastChatY = 697;
const int kShuffleX = 938, kShuffleY = 91;

struct Grid {
    int x0 = 0, y0 = 0, dx = 0, dy = 0;
    std::vector<std::string> rows;
    bool Valid() const { return !rows.empty() && dx > 0 && dy > 0; }
};

// The last "Party grid:" line of a log.
Grid LastGrid(const std::string& log)
{
    Grid g;
    size_t at = log.rfind("Party grid: ");
    if (at == std::string::npos)
        return g;
    std::string line = log.substr(at + 12, log.find('\n', at) - at - 12);
    char letters[512] = "";
    if (sscanf(line.c_str(), "%d %d %d %d %511s", &g.x0, &g.y0, &g.dx, &g.dy, letters) != 5)
        return g;
    std::string rest = letters;
    for (size_t start = 0; start <= rest.size();) {
        size_t slash = rest.find('/', start);
        g.rows.push_back(rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return g;
}

// A word of 3 to 6 letters along neighbouring tiles that begins with one of the wanted letters, as
// the cells it uses; a "Q" tile spells "QU".
class WordFinder {
public:
    bool Init()
    {
        return m_Words.Init(nullptr, nullptr, false, false, false)
            && m_Words.ReadWordTreeFromFile((std::string(LEX_DATA_DIR) + "/Data/wordtree.qwt").c_str()) > 0;
    }
    bool Find(const Grid& g, const std::set<char>& wanted, std::vector<std::pair<int, int>>* cells, std::string* word)
    {
        m_pGrid = &g;
        m_Wanted = wanted;
        for (int r = 0; r < (int)g.rows.size(); r++)
            for (int c = 0; c < (int)g.rows[r].size(); c++) {
                if (!wanted.count(g.rows[r][c]))
                    continue;
                std::vector<std::pair<int, int>> path;
                std::string text;
                if (Walk(c, r, &path, &text)) {
                    *cells = path;
                    *word = text;
                    return true;
                }
            }
        return false;
    }

private:
    bool Walk(int c, int r, std::vector<std::pair<int, int>>* path, std::string* text)
    {
        const Grid& g = *m_pGrid;
        if (r < 0 || r >= (int)g.rows.size() || c < 0 || c >= (int)g.rows[r].size() || g.rows[r][c] == '.')
            return false;
        for (auto& p : *path)
            if (p == std::make_pair(c, r))
                return false;
        size_t before = text->size();
        *text += g.rows[r][c];
        if (g.rows[r][c] == 'Q')
            *text += 'U';
        path->push_back({ c, r });
        if (text->size() <= 6 && m_Words.ExistStartOfWord(text->c_str(), (int)text->size(), 6)) {
            // The board takes a word of three tiles at least: a "QU" tile spells two letters.
            if (path->size() >= 3 && m_Words.ExistWord(text->c_str()))
                return true;
            for (int dr = -1; dr <= 1; dr++)
                for (int dc = -1; dc <= 1; dc++)
                    if ((dr || dc) && Walk(c + dc, r + dr, path, text))
                        return true;
        }
        path->pop_back();
        text->resize(before);
        return false;
    }

    CQorWordMgr m_Words;
    const Grid* m_pGrid = nullptr;
    std::set<char> m_Wanted;
};

// A stand-in for the party service on 127.0.0.1 in front of the real server: every request goes on
// to the server and its answer comes back, with the address the party check names turned into the
// stand-in's own, except the party link's polls, which it takes and never answers.
class SilentPollProxy {
public:
    ~SilentPollProxy() { Stop(); }
    int Start(int serverPort)
    {
        m_nServerPort = serverPort;
        m_nListen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa {};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        if (m_nListen < 0 || bind(m_nListen, (sockaddr*)&sa, sizeof sa) != 0 || listen(m_nListen, 16) != 0
            || getsockname(m_nListen, (sockaddr*)&sa, &len) != 0)
            return 0;
        m_nPort = ntohs(sa.sin_port);
        m_thread = std::thread([this] { Run(); });
        return m_nPort;
    }
    void Stop()
    {
        m_bStop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : m_held)
            close(fd);
        m_held.clear();
        if (m_nListen >= 0)
            close(m_nListen);
        m_nListen = -1;
    }
    // Polls taken and left unanswered.
    int Held() const { return m_nHeld; }
    // Whether polls are held (from the start, unless told otherwise) or passed on; with polls passed
    // on, join answers may come cut after their address, as from a server with no game port, so that
    // the game stays on polls through its rounds.
    void HoldPolls(bool hold) { m_bHold = hold; }
    void KeepOnPolls(bool keep) { m_bKeepOnPolls = keep; }
    // With polls passed on and kept on polls, every round's phrase becomes this one (set before Start).
    void DealPhrase(const std::string& phrase) { m_sDeal = phrase; }

private:
    // One whole HTTP message (its head and the body its Content-Length gives); false when the link
    // ends first.
    bool ReadMessage(int fd, std::string* out)
    {
        out->clear();
        char buf[4096];
        for (;;) {
            size_t head = out->find("\r\n\r\n");
            if (head != std::string::npos) {
                size_t length = 0;
                size_t at = out->find("Content-Length:");
                if (at == std::string::npos)
                    at = out->find("content-length:");
                if (at != std::string::npos && at < head)
                    length = strtoul(out->c_str() + at + 15, nullptr, 10);
                if (out->size() >= head + 4 + length)
                    return true;
            }
            pollfd p = { fd, POLLIN, 0 };
            if (poll(&p, 1, 100) <= 0) {
                if (m_bStop)
                    return false;
                continue;
            }
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return false;
            out->append(buf, (size_t)n);
        }
    }
    static std::string Body(const std::string& message)
    {
        size_t head = message.find("\r\n\r\n");
        return head == std::string::npos ? "" : message.substr(head + 4);
    }
    // Polls go on to the party port the check named, everything else to the server's web port.
    std::string Forward(const std::string& request, bool poll = false)
    {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa {};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sa.sin_port = htons((uint16_t)(poll && m_nPartyPort > 0 ? m_nPartyPort : m_nServerPort));
        std::string reply;
        if (fd >= 0 && connect(fd, (sockaddr*)&sa, sizeof sa) == 0
            && send(fd, request.data(), request.size(), MSG_NOSIGNAL) == (ssize_t)request.size())
            ReadMessage(fd, &reply);
        if (fd >= 0)
            close(fd);
        std::string body = Body(reply);
        const std::string address = "retval=ok&address=";
        if (body.compare(0, address.size(), address) == 0) {
            size_t colon = body.rfind(':');
            if (colon != std::string::npos)
                m_nPartyPort = atoi(body.c_str() + colon + 1);
            body = address + "127.0.0.1:" + std::to_string(m_nPort);
            reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size())
                + "\r\nConnection: close\r\n\r\n" + body;
        }
        return reply;
    }
    void Run()
    {
        while (!m_bStop) {
            pollfd p = { m_nListen, POLLIN, 0 };
            if (poll(&p, 1, 100) <= 0)
                continue;
            int fd = accept(m_nListen, nullptr, nullptr);
            if (fd < 0)
                continue;
            std::string request;
            if (!ReadMessage(fd, &request)) {
                close(fd);
                continue;
            }
            bool poll = Body(request).compare(0, 14, "action=message") == 0;
            if (poll && m_bHold) {
                m_held.push_back(fd);
                m_nHeld++;
                continue;
            }
            std::string reply = Forward(request, poll);
            if (poll && m_bKeepOnPolls)
                reply = CutJoinAnswers(reply, m_sDeal);
            send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            close(fd);
        }
    }

    static std::string CutJoinAnswers(const std::string& reply, const std::string& deal)
    {
        std::string body = "retval=ok&data=";
        for (lextest::PartyRec rec : lextest::PollRecords(Body(reply))) {
            if (rec.type == QORMULTICLIENT_SERVER_JOIN_ANSWER && rec.payload.size() > 18) {
                auto nul = std::find(rec.payload.begin() + 18, rec.payload.end(), 0);
                rec.payload.erase(nul == rec.payload.end() ? nul : nul + 1, rec.payload.end());
            }
            if (rec.type == QORMULTICLIENT_SERVER_NEXT_ROUND && !deal.empty() && rec.payload.size() >= 4) {
                unsigned char b[1024];
                int id = rec.payload[0] | rec.payload[1] << 8 | rec.payload[2] << 16 | rec.payload[3] << 24;
                int n = QorMultiClient_Server_Next_Round_Data::Put(b, sizeof(b), id, deal.c_str(), "Test", "");
                rec.payload.assign(b, b + n);
            }
            body += lextest::PartyRecord(rec.type, rec.word2, rec.word3, rec.payload);
        }
        if (Body(reply).compare(0, 15, "retval=ok&data=") != 0)
            return reply;
        return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size())
            + "\r\nConnection: close\r\n\r\n" + body;
    }

    int m_nListen = -1, m_nPort = 0, m_nServerPort = 0, m_nPartyPort = 0;
    std::atomic<bool> m_bHold { true }, m_bKeepOnPolls { false };
    std::string m_sDeal;
    std::atomic<bool> m_bStop { false };
    std::atomic<int> m_nHeld { 0 };
    std::vector<int> m_held;
    std::thread m_thread;
};

class PartyE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sDir = lextest::MakeTempDir("lexparty");
        ASSERT_TRUE(m_x.Start(2048, 800)) << m_x.Error();
        m_x.UseInThisProcess();
        StartServer();
        ASSERT_FALSE(HasFatalFailure());
        MakeDataDir();
    }
    void TearDown() override
    {
        m_left.Stop();
        m_right.Stop();
        m_server.Stop();
        m_x.Stop();
        lextest::RemoveTree(m_sDir);
    }
    // The server on a port the system picks, with its own database and the two phrases.
    void StartServer()
    {
        std::string phrases = m_sDir + "/phrases.txt";
        std::string text;
        for (const char* p : kPhrases)
            text += std::string("Test|") + p + "|Party test\n";
        ASSERT_TRUE(lextest::WriteFile(phrases, text));
        // The standings stand for two minutes rather than 15 s: the signs of two games that share one
        // display and the machine's cores can take longer than that to slide in.
        m_nPort = m_server.Start({ LEX_SERVER_EXE, "--port", "0", "--data", m_sDir + "/server.db", "--key",
            LEX_SOURCE_DIR "/data/online/scrambler.key", "--phrases", phrases, "--party-standings-seconds", "120" });
        ASSERT_GT(m_nPort, 0) << m_server.Error();
    }
    // The server started again as the README's "Host the online services" starts it (its database,
    // the scrambler key, the passwords from the environment), on a port of its own, with a database
    // of its own and the options given; the games' information file then points at it.
    void RestartAsTheReadmeSays(const std::vector<std::string>& options)
    {
        m_server.Stop();
        std::vector<std::string> command = { "env", "LEXITROPE2_GET_PASSWORD=pick-one",
            "LEXITROPE2_SUBMIT_PASSWORD=pick-another", LEX_SERVER_EXE, "--data", m_sDir + "/readme-server.db", "--key",
            LEX_SOURCE_DIR "/data/online/scrambler.key", "--port", "0" };
        command.insert(command.end(), options.begin(), options.end());
        m_nPort = m_server.Start(command);
        ASSERT_GT(m_nPort, 0) << m_server.Error();
        std::string host = "localhost:" + std::to_string(m_nPort);
        ASSERT_TRUE(lextest::WriteFile(m_sData + "/config.qnf",
            "[servers]\nhighscore=" + host + "\nimagegrid=localhost\nphrases=" + host + "\nmultigame=" + host
                + "\ntellfriend=" + host + "\n\n[locale]\nregion=northamerica\n"));
    }
    // The round number of the game's last "on the board" line, 0 when there is none.
    static int LastRound(const GameUnderX& game)
    {
        std::string log = game.Log();
        size_t at = log.rfind(" on the board, round ");
        return at == std::string::npos ? 0 : atoi(log.c_str() + at + 21);
    }
    // The game's log since its last "on the board" line.
    static std::string SinceTheBoard(const GameUnderX& game)
    {
        std::string log = game.Log();
        size_t at = log.rfind(" on the board, round ");
        return at == std::string::npos ? std::string() : log.substr(at);
    }
    // The left player's words reveal the phrase until a board shows it whole; both games then show
    // the standings of the round, and both signs are photographed as prefix-left/right-standings.
    void PlayTheRoundToItsStandings(const std::string& phrase, int phraseId, int round, const std::string& prefix)
    {
        std::set<char> wanted;
        for (char c : phrase)
            if (isalpha((unsigned char)c))
                wanted.insert((char)toupper((unsigned char)c));
        const std::string whole = "Party round: the whole phrase " + std::to_string(phraseId);
        int wholeBefore = m_left.LogCount(whole) + m_right.LogCount(whole);
        while (!wanted.empty() && m_left.LogCount(whole) + m_right.LogCount(whole) == wholeBefore) {
            std::string next = PlayWord(m_left, wanted);
            ASSERT_FALSE(next.empty()) << "no word for the rest of " << phrase << "\n" << m_left.Log();
            wanted.erase(next[0]);
        }
        const std::string standings
            = "Party round: standings of phrase " + std::to_string(phraseId) + ", round " + std::to_string(round) + "\n";
        for (GameUnderX* g : { &m_left, &m_right })
            ASSERT_TRUE(WaitFor(*g, standings)) << g->Log();
        bool leftShown = false, rightShown = false;
        uint32_t signsFrom = host::ClockMs();
        while (!(leftShown && rightShown) && host::ClockMs() - signsFrom < 50000) {
            if (!leftShown)
                leftShown = StandingsShow(Snap(m_left, prefix + "-left-standings"));
            if (!rightShown)
                rightShown = StandingsShow(Snap(m_right, prefix + "-right-standings"));
        }
        EXPECT_TRUE(leftShown) << prefix << ": no standings sign on the left";
        EXPECT_TRUE(rightShown) << prefix << ": no standings sign on the right";
    }

    // The game's data with a machine-side information file that points every service at the server.
    void MakeDataDir()
    {
        m_sData = m_sDir + "/gamedata";
        std::string host = "localhost:" + std::to_string(m_nPort);
        std::string config = "[servers]\nhighscore=" + host + "\nimagegrid=localhost\nphrases=" + host
            + "\nmultigame=" + host + "\ntellfriend=" + host + "\n\n[locale]\nregion=northamerica\n";
        ASSERT_TRUE(lextest::DataFolderWith(m_sData, config));
    }
    void Launch(GameUnderX& game, int x)
    {
        ASSERT_TRUE(game.StartToTitle(LEX_GAME_EXE, m_sData, { "Misc:DisableWorldRecords=1" }));
        ASSERT_TRUE(game.MoveTo(x, 0));
        game.Settle();
    }
    // From the title through the mode box to the lobby, where the player takes a name, and on into
    // the round; the first party game opens with its how-to-play page, which the player closes.
    void Join(GameUnderX& game, const std::string& name, const std::string& player)
    {
        // A click that lands during a transition is dropped on a loaded machine: these two are clicked
        // again until the screen changes.
        game.ClickToChange(kPlayX, kPlayY);
        game.ClickToChange(kPartyX, kPartyY);
        ASSERT_TRUE(game.WaitForLog("CJoinState::Init() - Exit")) << game.Log();
        game.Settle();
        game.Click(kNameX, kNameY);
        for (int i = 0; i < 12; i++)
            game.Key("BackSpace", false);
        game.Type(player);
        game.Photo(name + "-lobby");
        game.Click(kJoinX, kJoinY);
        ASSERT_TRUE(WaitFor(game, "Party round: phrase ")) << game.Log();
        ASSERT_TRUE(WaitFor(game, "Party grid: ")) << game.Log();
        // The page opens a moment after the grid comes to rest, later still on a loaded machine; a
        // click before it is there would be lost and the page would then hold every later input.
        ASSERT_TRUE(WaitFor(game, "Screen GAMEPLAY opens")) << game.Log();
        game.ClickToChange(kTipResumeX, kTipResumeY);
    }
    // Ann on the left game and Bob on the right, both started and seated in the one open game and
    // its round; the lobbies' photographs are named from `prefix`.
    void LaunchAndJoinBoth(const std::string& prefix)
    {
        Launch(m_left, 0);
        ASSERT_FALSE(HasFatalFailure());
        Launch(m_right, 1024);
        ASSERT_FALSE(HasFatalFailure());
        Join(m_left, prefix + "left", "Ann");
        ASSERT_FALSE(HasFatalFailure());
        Join(m_right, prefix + "right", "Bob");
    }
    // Only the game with the focus runs, and a game that has not run for 8 s asks the server for the
    // whole state again: the focus goes back and forth while the test waits, so neither stalls.
    void Pump(uint32_t ms)
    {
        uint32_t start = host::ClockMs();
        do {
            for (GameUnderX* g : { &m_left, &m_right }) {
                g->Focus();
                host::ClockSleep(1000);
            }
        } while (host::ClockMs() - start < ms);
    }
    // Keeps both games going until game's log holds line count times; false after ms.
    bool WaitFor(GameUnderX& game, const std::string& line, int count = 1, uint32_t ms = 90000)
    {
        uint32_t start = host::ClockMs();
        while (game.LogCount(line) < count) {
            if (host::ClockMs() - start > ms)
                return false;
            Pump(0);
        }
        return true;
    }
    // The game's window after a moment with the focus, kept under name; short, so that the other
    // game is not left alone long enough to stall.
    std::vector<uint8_t> Snap(GameUnderX& game, const std::string& name)
    {
        game.Focus();
        host::ClockSleep(1000);
        std::vector<uint8_t> shot;
        EXPECT_TRUE(game.Shot(&shot));
        m_x.KeepPhotograph(game.PhotoPath(name), game.X(), game.Y(), GameUnderX::kWidth, GameUnderX::kHeight);
        return shot;
    }
    // The standings sign lies across the panels and the grid: a row through its top is mostly its
    // teal, where play shows dark panels, wood and cream tiles.
    static bool StandingsShow(const std::vector<uint8_t>& shot)
    {
        if (shot.size() < (size_t)GameUnderX::kWidth * GameUnderX::kHeight * 3)
            return false;
        int teal = 0, points = 0;
        for (int x = 60; x <= 960; x += 20, points++) {
            const uint8_t* p = &shot[((size_t)260 * GameUnderX::kWidth + (size_t)x) * 3];
            teal += p[1] > p[0] + 30 && p[2] > p[0] + 30;
        }
        return teal * 3 >= points * 2;
    }
    static int LastPhrase(const GameUnderX& game)
    {
        std::string log = game.Log();
        size_t at = log.rfind("Party round: phrase ");
        return at == std::string::npos ? 0 : atoi(log.c_str() + at + 20);
    }
    // Plays one word on the game's board that begins with a wanted letter; the word, empty when the
    // grid offered none even after shuffles. With chained, the window is photographed (as name) while
    // the word is chained, before it is sent.
    std::string PlayWord(GameUnderX& game, const std::set<char>& wanted, std::vector<uint8_t>* chained = nullptr,
        const std::string& name = "")
    {
        for (int attempt = 0; attempt < 4; attempt++) {
            game.Focus();
            Grid g = LastGrid(game.Log());
            if (!g.Valid())
                return "";
            std::vector<std::pair<int, int>> cells;
            std::string word;
            if (m_words.Find(g, wanted, &cells, &word)) {
                std::vector<std::pair<int, int>> points;
                for (auto& c : cells)
                    points.push_back({ g.x0 + c.first * g.dx, g.y0 + c.second * g.dy });
                int grids = game.LogCount("Party grid: ");
                game.Drag(points);
                if (chained)
                    *chained = Snap(game, name + "-" + word);
                game.Key("Return", false);
                // The used tiles flip to new letters, and the grid rests again. A drag the loaded
                // machine cut short leaves the grid as it was: the word is tried again.
                if (WaitFor(game, "Party grid: ", grids + 1, 30000))
                    return word;
                std::string name = (&game == &m_left ? "left-not-taken-" : "right-not-taken-") + word;
                game.PhotoNow(name);
                fprintf(stderr, "%s was not taken (photographed as %s); trying again\n", word.c_str(), name.c_str());
                continue;
            }
            int grids = game.LogCount("Party grid: ");
            game.Click(kShuffleX, kShuffleY);
            WaitFor(game, "Party grid: ", grids + 1);
        }
        return "";
    }

    // Every letter, for a word that may begin with any.
    static std::set<char> AnyLetter()
    {
        std::set<char> all;
        for (char c = 'A'; c <= 'Z'; c++)
            all.insert(c);
        return all;
    }
    // The game's words, each beginning with a letter of the phrase not yet begun with, until its log
    // has told of a whole phrase count times.
    void PlayUntilWhole(GameUnderX& game, const std::string& phrase, int count)
    {
        std::set<char> wanted(phrase.begin(), phrase.end());
        while (!wanted.empty() && game.LogCount("Party round: the whole phrase ") < count) {
            std::string next = PlayWord(game, wanted);
            ASSERT_FALSE(next.empty()) << "no word for the rest of " << phrase << "\n" << game.Log();
            wanted.erase(next[0]);
        }
    }

    // The left game launched with its party link through proxy, the other services straight to the
    // server.
    void LaunchThrough(SilentPollProxy& proxy)
    {
        int port = proxy.Start(m_nPort);
        ASSERT_GT(port, 0);
        std::string host = "localhost:" + std::to_string(m_nPort), party = "localhost:" + std::to_string(port);
        ASSERT_TRUE(lextest::WriteFile(m_sData + "/config.qnf",
            "[servers]\nhighscore=" + host + "\nimagegrid=localhost\nphrases=" + host + "\nmultigame=" + party
                + "\ntellfriend=" + host + "\n\n[locale]\nregion=northamerica\n"));
        Launch(m_left, 0);
    }

    // From the left game's title to the lobby and its Join, until the proxy holds a poll.
    void JoinUntilAPollIsHeld(SilentPollProxy& proxy)
    {
        m_left.ClickToChange(kPlayX, kPlayY);
        m_left.ClickToChange(kPartyX, kPartyY);
        ASSERT_TRUE(m_left.WaitForLog("CJoinState::Init() - Exit")) << m_left.Log();
        m_left.Settle();
        m_left.Click(kJoinX, kJoinY);
        for (uint32_t start = host::ClockMs(); proxy.Held() == 0 && host::ClockMs() - start < lextest::kPatienceMs;)
            host::ClockSleep(100);
        ASSERT_GT(proxy.Held(), 0) << "no poll reached the silent server\n" << m_left.Log();
    }

    // The game's player leaves the party by the play menu's Quit and the box's way to the scores,
    // reads them, and from the title goes back through Play and Party to the lobby and joins again,
    // until the round's phrase comes; the other game runs meanwhile only while the test waits on it.
    void LeaveAndJoinAgain(GameUnderX& game)
    {
        game.Focus();
        game.Key("Escape");
        ASSERT_TRUE(game.WaitForScreen("MENU")) << game.Log();
        game.Settle();
        ASSERT_TRUE(game.ClickControl(CMD_MENU_QUIT)) << game.Log();
        ASSERT_TRUE(game.WaitForScreen("QUIT")) << game.Log();
        ASSERT_TRUE(game.ClickControl(CMD_QUIT_TO_TITLE)) << game.Log();
        ASSERT_TRUE(game.WaitForLog("Party: the local player leaves the game")) << game.Log();
        JoinAgainFromTheScores(game);
    }

    // From the scores a leave ended on, the title, Play and Party to the lobby, and a join, until the
    // round's phrase comes.
    void JoinAgainFromTheScores(GameUnderX& game)
    {
        ASSERT_TRUE(game.WaitForScreen("SCORES", 60000)) << game.Log();
        game.Settle();
        game.Key("Escape");
        ASSERT_TRUE(game.WaitForScreen("TITLE")) << game.Log();
        game.Settle();
        int rounds = game.LogCount("Party round: phrase ");
        int joins = game.LogCount("CJoinState::Init() - Exit");
        ASSERT_TRUE(game.ClickControl(CMD_TITLE_PLAY)) << game.Log();
        // Play may first offer the server's new phrases: not now.
        game.Settle();
        if (game.TopScreen() == "DOWNLOAD") {
            ASSERT_TRUE(game.ClickControl(MB_NO)) << game.Log();
        }
        ASSERT_TRUE(game.WaitForScreen("MODE")) << game.Log();
        game.Settle();
        ASSERT_TRUE(game.ClickControl(CMD_MODE_PARTY)) << game.Log();
        ASSERT_TRUE(game.WaitForLog("CJoinState::Init() - Exit", joins + 1)) << game.Log();
        game.Settle();
        game.Click(kJoinX, kJoinY);
        ASSERT_TRUE(WaitFor(game, "Party round: phrase ", rounds + 1)) << game.Log();
    }

    std::string m_sDir, m_sData;
    lextest::XServer m_x;
    GameUnderX m_left { &m_x, "left" };
    GameUnderX m_right { &m_x, "right" };
    lextest::ServerUnderTest m_server;
    int m_nPort = 0;
    WordFinder m_words;
};

} // namespace

TEST_F(PartyE2E, TwoPlayersJoinPlayARoundSeeTheStandingsAndGoOnToTheNext)
{
    ASSERT_TRUE(m_words.Init());
    // Both join the one open game, and its round: the same phrase on both boards.
    LaunchAndJoinBoth("");
    ASSERT_FALSE(HasFatalFailure());
    int phrase = LastPhrase(m_left);
    ASSERT_GT(phrase, 0);
    EXPECT_EQ(phrase, LastPhrase(m_right));
    std::vector<uint8_t> rightBefore = Snap(m_right, "right-round");
    std::vector<uint8_t> leftBefore = Snap(m_left, "left-round");

    // A word on the left: the right game shows it in the left player's panel.
    std::string text = kPhrases[0];
    std::set<char> wanted(text.begin(), text.end());
    wanted.erase(' ');
    std::vector<uint8_t> leftChained;
    std::string word = PlayWord(m_left, wanted, &leftChained, "left-chained");
    ASSERT_FALSE(word.empty()) << "no word on the left board\n" << m_left.Log();
    // While it was chained the word and its points stood in the current-word panel, the strip of
    // the player's row above Submit, (320, 203)-(476, 248): white letters with a dark shadow over the
    // panel's dark ground, the word's line from 203 and the points' line from 228, above the button's
    // top (243). Around the letters the erased strip is the row's own shading: the ground just
    // inside the strip is the ground just outside it.
    auto lit = [&](int top, int bottom) {
        int n = 0;
        if (leftChained.size() >= (size_t)GameUnderX::kWidth * GameUnderX::kHeight * 3)
            for (int y = top; y < bottom; y++)
                for (int x = 320; x < 476; x++) {
                    const uint8_t* p = &leftChained[((size_t)y * GameUnderX::kWidth + (size_t)x) * 3];
                    n += p[0] > 200 && p[1] > 200 && p[2] > 200;
                }
        return n;
    };
    EXPECT_GT(lit(203, 226), 40) << "no word in the left game's current-word panel";
    EXPECT_GT(lit(228, 243), 25) << "no points under the word in the left game's current-word panel";
    int seams = 0;
    if (leftChained.size() >= (size_t)GameUnderX::kWidth * GameUnderX::kHeight * 3)
        for (int y = 206; y < 243; y += 4) {
            const uint8_t* in = &leftChained[((size_t)y * GameUnderX::kWidth + 321) * 3];
            const uint8_t* out = &leftChained[((size_t)y * GameUnderX::kWidth + 317) * 3];
            seams += abs(in[0] - out[0]) + abs(in[1] - out[1]) + abs(in[2] - out[2]) > 6;
        }
    EXPECT_EQ(0, seams) << "the current word's erase shows against the row around it";
    // Drawing the word leaves the rest alone: the empty seats' panels below are as they were.
    int repainted = 0;
    if (leftChained.size() == leftBefore.size())
        for (int y = 395; y < 505; y++)
            for (int x = 30; x < 370; x++) {
                size_t i = ((size_t)y * GameUnderX::kWidth + (size_t)x) * 3;
                repainted += leftBefore[i] != leftChained[i] || leftBefore[i + 1] != leftChained[i + 1];
            }
    EXPECT_LT(repainted, 200) << "the current word's erase painted over the seats' panels";
    wanted.erase(word[0]);
    std::string shown = word; // the panels keep words in lower case
    for (char& c : shown)
        c = (char)tolower((unsigned char)c);
    ASSERT_TRUE(WaitFor(m_right, "found " + shown)) << m_right.Log();
    Pump(3000); // the panel is drawn once the right board is idle
    std::vector<uint8_t> rightAfter = Snap(m_right, "right-word");
    // The left player's panel on the right (the panels lie left of the grid, above the chat).
    int changed = 0;
    for (int y = 188; y < 560; y++)
        for (int x = 10; x < 496; x++) {
            size_t i = ((size_t)y * GameUnderX::kWidth + (size_t)x) * 3;
            changed += rightBefore[i] != rightAfter[i] || rightBefore[i + 1] != rightAfter[i + 1];
        }
    EXPECT_GT(changed, 50) << "the right game's panels did not change";

    // A fast-chat line from the left reaches the right game's chat.
    int menus = m_left.LogCount("Fast chat: menu ");
    m_left.Click(kFastChatX, kFastChatY);
    ASSERT_TRUE(m_left.WaitForLog("Fast chat: menu 1 open", 1, 20000)) << m_left.Log();
    int x = 0, y = 0, step = 0;
    {
        std::string log = m_left.Log();
        size_t at = log.rfind("Fast chat: menu 1 open, first item at ");
        ASSERT_EQ(3, sscanf(log.c_str() + at, "Fast chat: menu 1 open, first item at %d %d, step %d", &x, &y, &step));
    }
    m_left.Click(x, y); // the first sub-menu
    ASSERT_TRUE(m_left.WaitForLog("Fast chat: menu ", menus + 2, 20000)) << m_left.Log();
    {
        std::string log = m_left.Log();
        size_t at = log.rfind("Fast chat: menu ");
        int id = 0;
        ASSERT_EQ(4, sscanf(log.c_str() + at, "Fast chat: menu %d open, first item at %d %d, step %d", &id, &x, &y, &step));
    }
    m_left.Click(x, y);
    ASSERT_TRUE(WaitFor(m_right, "Party chat: seat ")) << m_right.Log();

    // The left player's words reveal the rest of the phrase on both boards; the first board to show
    // it whole ends the round for both.
    const std::string whole = "Party round: the whole phrase " + std::to_string(phrase);
    while (!wanted.empty() && m_left.LogCount(whole) + m_right.LogCount(whole) == 0) {
        std::string next = PlayWord(m_left, wanted);
        ASSERT_FALSE(next.empty()) << "no word for the rest of " << text;
        wanted.erase(next[0]);
    }
    for (GameUnderX* g : { &m_left, &m_right })
        ASSERT_TRUE(WaitFor(*g, "Party round: standings of phrase " + std::to_string(phrase))) << g->Log();
    // The signs slide in over the panels and the grid while their game runs (only the game with the
    // focus runs); the server moves on by itself two minutes after the standings, so from the
    // standings on the time goes to the games whose sign has not shown yet, and the rest is checked
    // after.
    bool leftShown = false, rightShown = false;
    uint32_t signsFrom = host::ClockMs();
    while (!(leftShown && rightShown) && host::ClockMs() - signsFrom < 110000) {
        if (!leftShown)
            leftShown = StandingsShow(Snap(m_left, "left-standings"));
        if (!rightShown)
            rightShown = StandingsShow(Snap(m_right, "right-standings"));
    }
    EXPECT_TRUE(leftShown) << "no standings sign on the left";
    EXPECT_TRUE(rightShown) << "no standings sign on the right";
    for (GameUnderX* g : { &m_left, &m_right })
        EXPECT_TRUE(WaitFor(*g, "Party medal: category ", 4)) << g->Log();
    EXPECT_GE(m_left.LogCount(whole) + m_right.LogCount(whole), 1);

    // Both click on: the next round starts with the other phrase on both boards.
    m_left.Click(700, 300);
    m_right.Click(700, 300);
    for (GameUnderX* g : { &m_left, &m_right })
        ASSERT_TRUE(WaitFor(*g, "Party round: phrase ", 2)) << g->Log();
    EXPECT_NE(phrase, LastPhrase(m_left));
    EXPECT_EQ(LastPhrase(m_left), LastPhrase(m_right));
    Pump(3000);
    Snap(m_left, "left-next-round");
    Snap(m_right, "right-next-round");
    EXPECT_TRUE(m_left.Running());
    EXPECT_TRUE(m_right.Running());
}

// Three rounds in a row of one phrase, on a server started as the README says with a phrase file of
// that one phrase: each round ends in its standings on both games and the next starts clean, told
// from the one before by its own number and not by its phrase: the board shows none of the phrase,
// the letter tracker marks nothing and no seat's figures of the round before come back until a word
// of the new round is played. Each round's start and standings are photographed on both games.
TEST_F(PartyE2E, ThreeRoundsOfOnePhraseEachEndInStandingsAndStartClean)
{
    ASSERT_TRUE(m_words.Init());
    const std::string phrase = "TEA";
    ASSERT_TRUE(lextest::WriteFile(m_sDir + "/one-phrase.txt", "Test|" + phrase + "|Party test\n"));
    RestartAsTheReadmeSays({ "--phrases", m_sDir + "/one-phrase.txt", "--party-standings-seconds", "60" });
    ASSERT_FALSE(HasFatalFailure());
    LaunchAndJoinBoth("same-");
    ASSERT_FALSE(HasFatalFailure());
    const int phraseId = LastPhrase(m_left);
    ASSERT_GT(phraseId, 0);
    std::set<int> rounds;
    for (int k = 1; k <= 3; k++) {
        const std::string prefix = "same-round" + std::to_string(k);
        for (GameUnderX* g : { &m_left, &m_right })
            ASSERT_TRUE(WaitFor(*g, " on the board, round ", k)) << g->Log();
        int round = LastRound(m_left);
        EXPECT_EQ(round, LastRound(m_right)) << prefix;
        EXPECT_EQ(phraseId, LastPhrase(m_left)) << prefix;
        EXPECT_EQ(phraseId, LastPhrase(m_right)) << prefix;
        EXPECT_TRUE(rounds.insert(round).second) << prefix << ": round " << round << " again";
        // A few seconds of play with nobody playing: whatever of the round before could come back
        // (a seat's last update, with the whole phrase shown and its tried letters) would by now.
        Pump(6000);
        Snap(m_left, prefix + "-left-start");
        Snap(m_right, prefix + "-right-start");
        for (GameUnderX* g : { &m_left, &m_right }) {
            std::string since = SinceTheBoard(*g);
            EXPECT_EQ(std::string::npos, since.find("Party round: the whole phrase")) << prefix << ": solved\n" << since;
            EXPECT_EQ(std::string::npos, since.find(" marked")) << prefix << ": the tracker marks\n" << since;
            EXPECT_EQ(std::string::npos, since.find("Party update: seat ")) << prefix << ": a seat's figures\n" << since;
            EXPECT_EQ(std::string::npos, since.find("Party round: standings")) << prefix << "\n" << since;
            // The tracker was cleared for this round's board.
            std::string log = g->Log();
            size_t board = log.rfind(" on the board, round ");
            size_t cleared = log.rfind("CLetterTracker - cleared", board);
            size_t lastStandings = log.rfind("Party round: standings", board);
            EXPECT_TRUE(cleared != std::string::npos && (lastStandings == std::string::npos || cleared > lastStandings))
                << prefix << ": the tracker was not cleared for the round";
        }
        PlayTheRoundToItsStandings(phrase, phraseId, round, prefix);
        ASSERT_FALSE(HasFatalFailure());
        for (GameUnderX* g : { &m_left, &m_right })
            EXPECT_EQ(std::string::npos, g->Log().find("(out of step)")) << g->Log();
        // Both click on to the next round.
        m_left.Click(700, 300);
        m_right.Click(700, 300);
    }
    EXPECT_TRUE(m_left.Running());
    EXPECT_TRUE(m_right.Running());
    EXPECT_EQ(m_left.SanitizerReports(), "");
    EXPECT_EQ(m_right.SanitizerReports(), "");
}

// A server started exactly as the README says, with no phrase file, deals the game's own phrases: both
// games meet one of the shipped phrases on their boards (by its id, the game's own numbering), and
// the round after it is another of them.
TEST_F(PartyE2E, AServerStartedAsTheReadmeSaysDealsTheGamesOwnPhrases)
{
    RestartAsTheReadmeSays({ "--party-standings-seconds", "60" });
    ASSERT_FALSE(HasFatalFailure());
    // The game's own phrases by their ids: the phrase lines of the source, numbered from 1.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(lextest::ReadFile(LEX_SOURCE_DIR "/data/phrases/phrases.txt", &bytes));
    std::vector<std::string> shipped(1);
    std::string text(bytes.begin(), bytes.end());
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        size_t bar = line.find('|');
        if (!line.empty() && line[0] != '#' && bar != std::string::npos)
            shipped.push_back(line.substr(bar + 1, line.find('|', bar + 1) - bar - 1));
    }
    ASSERT_GT(shipped.size(), 300u);
    LaunchAndJoinBoth("readme-");
    ASSERT_FALSE(HasFatalFailure());
    int phraseId = LastPhrase(m_left);
    EXPECT_EQ(phraseId, LastPhrase(m_right));
    ASSERT_GT(phraseId, 0);
    ASSERT_LT(phraseId, (int)shipped.size());
    printf("the README's server dealt the game's phrase %d, \"%s\"\n", phraseId, shipped[phraseId].c_str());
    Pump(3000);
    Snap(m_left, "readme-left-round");
    Snap(m_right, "readme-right-round");
    EXPECT_TRUE(m_left.Running());
    EXPECT_TRUE(m_right.Running());
}

// A player who leaves the party for the scores leaves it at once: the others see the seat empty
// while the leaver reads the scores, and a join afterwards seats the player afresh beside them, with
// no seat of the earlier visit left over.
TEST_F(PartyE2E, APlayerWhoLeavesForTheScoresIsGoneForTheOthersAndCanJoinAgain)
{
    LaunchAndJoinBoth("leave-");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitFor(m_left, "Party round: phrase ")) << m_left.Log();
    // A word first, so the leaver's letter tracker holds a letter of the visit it leaves; one that
    // begins with no letter of the phrases, so the round goes on.
    ASSERT_TRUE(m_words.Init());
    std::set<char> any;
    for (char c = 'A'; c <= 'Z'; c++)
        if (c != 'T' && c != 'E' && c != 'A')
            any.insert(c);
    std::string played = PlayWord(m_left, any);
    ASSERT_FALSE(played.empty()) << "no word on the left board\n" << m_left.Log();
    ASSERT_TRUE(m_left.WaitForLog(std::string("CLetterTracker - ") + played[0] + " marked")) << m_left.Log();

    // The play menu's Quit, then the box's way to the scores.
    m_left.Focus();
    m_left.Key("Escape");
    ASSERT_TRUE(m_left.WaitForScreen("MENU")) << m_left.Log();
    m_left.Settle();
    ASSERT_TRUE(m_left.ClickControl(CMD_MENU_QUIT)) << m_left.Log();
    ASSERT_TRUE(m_left.WaitForScreen("QUIT")) << m_left.Log();
    m_left.Photo("leave-left-quit");
    ASSERT_TRUE(m_left.ClickControl(CMD_QUIT_TO_TITLE)) << m_left.Log();
    ASSERT_TRUE(m_left.WaitForLog("Party: the local player leaves the game")) << m_left.Log();

    // The right game hears of it while the left one is still on its way through the scores.
    ASSERT_TRUE(WaitFor(m_right, "(Ann) has left", 1, 30000)) << m_right.Log();
    Pump(2000);
    Snap(m_right, "leave-right-alone");
    std::vector<std::string> screens = m_left.OpenScreens();
    ASSERT_FALSE(screens.empty());
    EXPECT_TRUE(screens.back() == "SCORENAME" || screens.back() == "SCORES") << m_left.Log();

    // Back at the title, the leaver joins again and is seated with the other player once more.
    ASSERT_NO_FATAL_FAILURE(JoinAgainFromTheScores(m_left));
    // Seated afresh beside Bob, with no seat of its own earlier visit left over to show its words
    // and letters as another player's.
    Pump(4000);
    std::string log = m_left.Log();
    std::string since = log.substr(log.rfind("CJoinState::Init() - Exit"));
    EXPECT_NE(std::string::npos, since.find("(Bob) has joined")) << since;
    EXPECT_EQ(std::string::npos, since.find("(Ann) has joined")) << since;
    // Nobody has played since: the tracker, cleared for the new visit's board, marks no letter (the
    // word of the earlier visit included).
    size_t cleared = since.rfind("CLetterTracker - cleared");
    ASSERT_NE(std::string::npos, cleared) << since;
    EXPECT_EQ(std::string::npos, since.find(" marked", cleared)) << since.substr(cleared);
    EXPECT_TRUE(m_left.Running());
    EXPECT_TRUE(m_right.Running());
}

// The session asks the program to end while the party link's poll waits on a server that took it and
// never answers: the game ends at once, with status 0 and its stores written, not after the poll's
// minute.
TEST_F(PartyE2E, TheSessionEndsTheGameWhileItsPollWaitsOnASilentServer)
{
    SilentPollProxy proxy;
    LaunchThrough(proxy);
    ASSERT_FALSE(HasFatalFailure());
    JoinUntilAPollIsHeld(proxy);
    ASSERT_FALSE(HasFatalFailure());
    uint32_t asked = host::ClockMs();
    kill(m_left.Pid(), SIGTERM);
    int rc = m_left.WaitExit(lextest::kPatienceMs);
    uint32_t took = host::ClockMs() - asked;
    EXPECT_EQ(rc, 0) << m_left.Log();
    EXPECT_LT(took, 30000u) << "the program waited for the poll's time-out";
    printf("the game ended %u ms after SIGTERM with a poll held\n", took);
    EXPECT_NE(m_left.Log().find("Options saved"), std::string::npos) << "the stores were not written";
    EXPECT_EQ(m_left.SanitizerReports(), "");
}

// The player gives up a join the server holds and leaves the lobby for the title, with no signal:
// the held poll is given up with the link, so the title comes at once rather than after the poll's
// minute, and the game's own wait for its link stays well under a second.
TEST_F(PartyE2E, LeavingThePartyWhileItsPollWaitsOnASilentServerIsPrompt)
{
    SilentPollProxy proxy;
    LaunchThrough(proxy);
    ASSERT_FALSE(HasFatalFailure());
    JoinUntilAPollIsHeld(proxy);
    ASSERT_FALSE(HasFatalFailure());

    // The join box's Cancel, then the lobby's way back to the title.
    m_left.Focus();
    m_left.Key("Escape");
    ASSERT_TRUE(m_left.WaitForScreen("JOIN")) << m_left.Log();
    m_left.Settle();
    uint32_t asked = host::ClockMs();
    ASSERT_TRUE(m_left.ClickControl(CMD_JOIN_MAINMENU)) << m_left.Log();
    ASSERT_TRUE(m_left.WaitForScreen("TITLE")) << m_left.Log();
    uint32_t took = host::ClockMs() - asked;
    ASSERT_TRUE(m_left.WaitForLog("Party: the link closed in ")) << m_left.Log();
    std::string log = m_left.Log();
    int linkMs = atoi(log.c_str() + log.rfind("Party: the link closed in ") + strlen("Party: the link closed in "));
    printf("the title came %u ms after the click; the link closed in %d ms\n", took, linkMs);
    EXPECT_LT(linkMs, 1000) << "the game waited on the held poll";
    EXPECT_LT(took, 30000u) << "the title waited for the poll's time-out";
    EXPECT_TRUE(m_left.Running());
    EXPECT_EQ(m_left.SanitizerReports(), "");
}

// A game that plays its rounds by polls (a server with no game port) quits from the play screen's
// menu while the server holds its poll: the way to the scores comes at once, the link closed well
// within a second of the game's own waiting, not at the poll's minute.
TEST_F(PartyE2E, QuittingARoundPlayedByPollsWhileTheServerHoldsThePollIsPrompt)
{
    SilentPollProxy proxy;
    proxy.HoldPolls(false);
    proxy.KeepOnPolls(true);
    LaunchThrough(proxy);
    ASSERT_FALSE(HasFatalFailure());
    Join(m_left, "polls-left", "Ann");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitFor(m_left, "Party round: phrase ")) << m_left.Log();
    proxy.HoldPolls(true);
    for (uint32_t start = host::ClockMs(); proxy.Held() == 0 && host::ClockMs() - start < lextest::kPatienceMs;)
        host::ClockSleep(100);
    ASSERT_GT(proxy.Held(), 0) << "no poll was held\n" << m_left.Log();

    m_left.Focus();
    m_left.Key("Escape");
    ASSERT_TRUE(m_left.WaitForScreen("MENU")) << m_left.Log();
    m_left.Settle();
    ASSERT_TRUE(m_left.ClickControl(CMD_MENU_QUIT)) << m_left.Log();
    ASSERT_TRUE(m_left.WaitForScreen("QUIT")) << m_left.Log();
    m_left.Settle();
    uint32_t asked = host::ClockMs();
    ASSERT_TRUE(m_left.ClickControl(CMD_QUIT_TO_TITLE)) << m_left.Log();
    ASSERT_TRUE(m_left.WaitForLog("Party: the link closed in ")) << m_left.Log();
    uint32_t took = host::ClockMs() - asked;
    std::string log = m_left.Log();
    int linkMs = atoi(log.c_str() + log.rfind("Party: the link closed in ") + strlen("Party: the link closed in "));
    printf("the link closed %u ms after the click, in %d ms of the game's own waiting\n", took, linkMs);
    EXPECT_LT(linkMs, 1000) << "the game waited on the held poll";
    EXPECT_LT(took, 30000u) << "the way out waited for the poll's time-out";
    std::vector<std::string> screens = m_left.OpenScreens();
    ASSERT_FALSE(screens.empty());
    EXPECT_TRUE(screens.back() == "SCORENAME" || screens.back() == "SCORES") << m_left.Log();
    EXPECT_TRUE(m_left.Running());
    EXPECT_EQ(m_left.SanitizerReports(), "");
}

// A foreign server deals a round whose phrase cannot fit the board: no round starts with the phrase
// cut; the player reads that the server is at fault and is taken back to the lobby, the link closed.
TEST_F(PartyE2E, ARoundThatCannotFitTheBoardSendsThePlayerBackToTheLobbyWithAWord)
{
    SilentPollProxy proxy;
    proxy.HoldPolls(false);
    proxy.KeepOnPolls(true);
    proxy.DealPhrase("THIS PHRASE RUNS ON FAR PAST THE END OF EVERY ROW THE BOARD HAS AND THEN SOME MORE WORDS STILL "
                     "UNTIL NO BOARD COULD EVER HOLD IT WHOLE");
    LaunchThrough(proxy);
    ASSERT_FALSE(HasFatalFailure());
    m_left.ClickToChange(kPlayX, kPlayY);
    m_left.ClickToChange(kPartyX, kPartyY);
    ASSERT_TRUE(m_left.WaitForLog("CJoinState::Init() - Exit")) << m_left.Log();
    m_left.Settle();
    m_left.Click(kJoinX, kJoinY);
    ASSERT_TRUE(m_left.WaitForLog("refused: it does not fit the board")) << m_left.Log();
    ASSERT_TRUE(m_left.WaitForScreen("MESSAGEBOX")) << m_left.Log();
    m_left.Photo("deal-refused");
    EXPECT_EQ(m_left.Log().find(" on the board, round"), std::string::npos) << "a round started with the phrase cut";
    ASSERT_TRUE(m_left.ClickControl(MB_OK)) << m_left.Log();
    ASSERT_TRUE(m_left.WaitForScreen("JOIN")) << m_left.Log();
    EXPECT_TRUE(m_left.WaitForLog("Party: the link closed in ")) << m_left.Log();
    EXPECT_TRUE(m_left.Running());
    EXPECT_EQ(m_left.SanitizerReports(), "");
}

// A first party game's how-to-play page opens as the grid comes to rest, while the phrase the server
// dealt still flies in (a long phrase's letters take some five seconds): the player never meets a
// grid at rest that takes no drag. The grid takes the player's words once the page is closed.
TEST_F(PartyE2E, AFirstPartyGamesHowToPlayPageOpensAsTheGridComesToRest)
{
    ASSERT_TRUE(m_words.Init());
    const std::string phrase = "EVERY CLOUD HAS A SILVER LINING THOUGH SOME ARE DARKER";
    ASSERT_TRUE(lextest::WriteFile(m_sDir + "/long.txt", "Test|" + phrase + "|Party test\n"));
    RestartAsTheReadmeSays({ "--phrases", m_sDir + "/long.txt", "--party-standings-seconds", "60" });
    ASSERT_FALSE(HasFatalFailure());
    Launch(m_left, 0);
    ASSERT_FALSE(HasFatalFailure());
    m_left.ClickToChange(kPlayX, kPlayY);
    m_left.ClickToChange(kPartyX, kPartyY);
    ASSERT_TRUE(m_left.WaitForLog("CJoinState::Init() - Exit")) << m_left.Log();
    m_left.Settle();
    m_left.Click(kJoinX, kJoinY);
    ASSERT_TRUE(WaitFor(m_left, "Screen GAMEPLAY opens")) << m_left.Log();
    m_left.Photo("first-party-howtoplay");
    std::string log = m_left.Log();
    size_t rests = log.find("Party grid: "), page = log.find("Screen GAMEPLAY opens"),
           stands = log.find("the level stands"), play = log.find("play begins");
    ASSERT_NE(rests, std::string::npos) << log;
    EXPECT_LT(rests, page) << "the page opened before the grid came to rest\n" << log;
    EXPECT_LT(page, stands) << "the page waited for the phrase's letters, with the grid at rest\n" << log;
    EXPECT_LT(page, play) << "play began before the page opened\n" << log;
    m_left.ClickToChange(kTipResumeX, kTipResumeY);
    ASSERT_TRUE(WaitFor(m_left, "play begins")) << m_left.Log();
    EXPECT_FALSE(PlayWord(m_left, AnyLetter()).empty()) << "the grid took no word after the page\n" << m_left.Log();
    EXPECT_EQ(m_left.SanitizerReports(), "");
}

// The band over the board holds the category in capitals and a credit with accents and descenders
// under it: every letter stands inside the band's wood (rows 1 to 36 under its light edge), the
// capitals' round tops a row clear of that edge, and no letter of one line touches the other.
TEST_F(PartyE2E, TheCategoryAndACreditWithAccentsStandInsideTheBand)
{
    ASSERT_TRUE(lextest::WriteFile(m_sDir + "/credit.txt", "Quiz Jokes|A JOLLY GOOD QUIZ|\xC3\x85sa \xC3\x96" "berg, gypsy jig\n"));
    RestartAsTheReadmeSays({ "--phrases", m_sDir + "/credit.txt", "--party-standings-seconds", "60" });
    ASSERT_FALSE(HasFatalFailure());
    Launch(m_left, 0);
    ASSERT_FALSE(HasFatalFailure());
    Join(m_left, "band", "Ann");
    ASSERT_FALSE(HasFatalFailure());
    std::vector<uint8_t> shot = m_left.Photo("band-category-credit");
    ASSERT_GE(shot.size(), (size_t)GameUnderX::kWidth * GameUnderX::kHeight * 3);
    // The rows' counts of lettering (near-white) across the band.
    std::vector<int> lettered(40, 0);
    for (int y = 0; y < 40; y++)
        for (int x = 240; x < 784; x++) {
            const uint8_t* p = &shot[((size_t)y * GameUnderX::kWidth + (size_t)x) * 3];
            lettered[y] += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    std::string rows;
    for (int y = 0; y < 40; y++)
        rows += std::to_string(y) + ":" + std::to_string(lettered[y]) + " ";
    for (int y = 0; y <= 1; y++)
        EXPECT_EQ(0, lettered[y]) << "the category's capitals reach the band's edge, row " << y << "\n" << rows;
    for (int y = 36; y < 40; y++)
        EXPECT_EQ(0, lettered[y]) << "the credit runs out of the band, row " << y << "\n" << rows;
    // No stroke of lettering (light pixels, touching one another) runs from the category's capitals
    // down into the credit's.
    auto light = [&](int x, int y) {
        const uint8_t* p = &shot[((size_t)y * GameUnderX::kWidth + (size_t)x) * 3];
        return p[0] > 170 && p[1] > 170 && p[2] > 170;
    };
    std::vector<char> seen((size_t)40 * GameUnderX::kWidth, 0);
    for (int y0 = 0; y0 <= 8; y0++)
        for (int x0 = 240; x0 < 784; x0++) {
            if (seen[(size_t)y0 * GameUnderX::kWidth + x0] || !light(x0, y0))
                continue;
            std::vector<std::pair<int, int>> stack = { { x0, y0 } };
            seen[(size_t)y0 * GameUnderX::kWidth + x0] = 1;
            int lowest = y0;
            while (!stack.empty()) {
                auto [x, y] = stack.back();
                stack.pop_back();
                lowest = std::max(lowest, y);
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++) {
                        int u = x + dx, v = y + dy;
                        if (u < 240 || u >= 784 || v < 0 || v >= 40 || seen[(size_t)v * GameUnderX::kWidth + u]
                            || !light(u, v))
                            continue;
                        seen[(size_t)v * GameUnderX::kWidth + u] = 1;
                        stack.push_back({ u, v });
                    }
            }
            EXPECT_LT(lowest, 26) << "the category's letter at (" << x0 << ", " << y0
                                  << ") runs into the credit's\n" << rows;
        }
}

// The box that asks where a party player leaves to has its own way back: its Cancel button takes the
// player back to the round, still seated, and the round goes on taking words.
TEST_F(PartyE2E, TheLeaveBoxCanBeCancelledBackIntoTheRound)
{
    ASSERT_TRUE(m_words.Init());
    Launch(m_left, 0);
    ASSERT_FALSE(HasFatalFailure());
    Join(m_left, "cancel-leave", "Ann");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitFor(m_left, "play begins")) << m_left.Log();
    m_left.Focus();
    m_left.Key("Escape");
    ASSERT_TRUE(m_left.WaitForScreen("MENU")) << m_left.Log();
    m_left.Settle();
    ASSERT_TRUE(m_left.ClickControl(CMD_MENU_QUIT)) << m_left.Log();
    ASSERT_TRUE(m_left.WaitForScreen("QUIT")) << m_left.Log();
    m_left.Photo("cancel-leave-box");
    ASSERT_TRUE(m_left.ClickControl(MB_CANCEL)) << "the box offers no way back\n" << m_left.Log();
    ASSERT_TRUE(m_left.WaitForScreen("PLAY")) << m_left.Log();
    m_left.Photo("cancel-leave-back");
    EXPECT_EQ(m_left.Log().find("Party: the local player leaves the game"), std::string::npos) << m_left.Log();
    EXPECT_FALSE(PlayWord(m_left, AnyLetter()).empty()) << "the round took no word after the box\n" << m_left.Log();
    EXPECT_EQ(m_left.SanitizerReports(), "");
}

// The server goes down after a round: the player is sent back to the lobby, which cannot read the
// record again from the server. It shows the record with the round just played (its rounds and
// points) and says that it could not refresh them, rather than the record from before the party.
TEST_F(PartyE2E, BackInTheLobbyAfterTheServerWentDownTheRoundsJustPlayedShow)
{
    ASSERT_TRUE(m_words.Init());
    Launch(m_left, 0);
    ASSERT_FALSE(HasFatalFailure());
    Join(m_left, "lost-left", "Ann");
    ASSERT_FALSE(HasFatalFailure());
    int phraseId = LastPhrase(m_left);
    ASSERT_GT(phraseId, 0);
    std::string before = m_left.Log();
    size_t at = before.rfind("Party lobby: score ");
    ASSERT_NE(at, std::string::npos) << before;
    long long scoreBefore = -1;
    int roundsBefore = -1;
    ASSERT_EQ(2, sscanf(before.c_str() + at, "Party lobby: score %lld, rounds %d", &scoreBefore, &roundsBefore));
    PlayUntilWhole(m_left, "TEA", 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitFor(m_left, "Party round: counted, 1 rounds played here")) << m_left.Log();
    m_server.Stop();
    m_left.Focus(); // only the game with the focus runs
    ASSERT_TRUE(m_left.WaitForScreen("MESSAGEBOX")) << m_left.Log();
    m_left.Settle();
    int lobbies = m_left.LogCount("Party lobby: score ");
    int joins = m_left.LogCount("CJoinState::Init() - Exit");
    ASSERT_TRUE(m_left.ClickControl(MB_OK)) << m_left.Log();
    ASSERT_TRUE(m_left.WaitForLog("CJoinState::Init() - Exit", joins + 1)) << m_left.Log();
    // The lobby's read of the record fails with the server gone (the working box gives up after
    // its half minute), and it says so.
    int boxes = m_left.LogCount("Screen MESSAGEBOX opens");
    m_left.Focus();
    ASSERT_TRUE(m_left.WaitForLog("Screen MESSAGEBOX opens", boxes + 1, 2 * lextest::kPatienceMs))
        << "the lobby did not say it could not refresh\n" << m_left.Log();
    m_left.Settle();
    m_left.Photo("lost-lobby-box");
    ASSERT_TRUE(m_left.ClickControl(MB_OK)) << m_left.Log();
    ASSERT_TRUE(m_left.WaitForScreen("JOIN")) << m_left.Log();
    m_left.Photo("lost-lobby");
    std::string log = m_left.Log();
    at = log.rfind("Party lobby: score ");
    ASSERT_GT(m_left.LogCount("Party lobby: score "), lobbies);
    long long score = -1;
    int rounds = -1;
    ASSERT_EQ(2, sscanf(log.c_str() + at, "Party lobby: score %lld, rounds %d", &score, &rounds));
    EXPECT_EQ(roundsBefore + 1, rounds) << log.substr(at, 80);
    EXPECT_GT(score, scoreBefore) << log.substr(at, 80);
    EXPECT_TRUE(m_left.Running());
    EXPECT_EQ(m_left.SanitizerReports(), "");
}

// One player keeps the Game menu open while the other plays two rounds on, each ended by its
// standings and the server's own start of the next: once the menu closes, the player behind it
// has counted both rounds and their medals, as the table did.
TEST_F(PartyE2E, BehindTheGameMenuTheTablesRoundsAndMedalsAreCounted)
{
    ASSERT_TRUE(m_words.Init());
    ASSERT_TRUE(lextest::WriteFile(m_sDir + "/one-phrase.txt", "Test|TEA|Party test\n"));
    RestartAsTheReadmeSays({ "--phrases", m_sDir + "/one-phrase.txt", "--party-standings-seconds", "8" });
    ASSERT_FALSE(HasFatalFailure());
    LaunchAndJoinBoth("menu-");
    ASSERT_FALSE(HasFatalFailure());
    m_left.Focus();
    m_left.Key("Escape");
    ASSERT_TRUE(m_left.WaitForScreen("MENU")) << m_left.Log();
    for (int k = 1; k <= 2; k++) {
        PlayUntilWhole(m_right, "TEA", k);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitFor(m_right, "Party round: counted, " + std::to_string(k) + " rounds played here"))
            << m_right.Log();
        ASSERT_TRUE(WaitFor(m_right, "play begins", k + 1)) << m_right.Log();
    }
    ASSERT_EQ("MENU", m_left.TopScreen()) << m_left.Log();
    EXPECT_EQ(8, m_right.LogCount("Party medal: category ")) << m_right.Log();
    m_left.Focus();
    m_left.Key("Escape");
    ASSERT_TRUE(m_left.WaitForScreen("PLAY")) << m_left.Log();
    EXPECT_TRUE(WaitFor(m_left, "Party round: counted, 2 rounds played here")) << m_left.Log();
    Pump(3000);
    Snap(m_left, "menu-left-after");
    EXPECT_EQ(m_right.LogCount("Party medal: category "), m_left.LogCount("Party medal: category ")) << m_left.Log();
    EXPECT_EQ(m_left.SanitizerReports(), "");
}

namespace {

// The figures a game's log last gave a seat from an update ("Party figures: seat N holds ..."), and
// the last word of its own player ("Party word: ...") in a log.
struct SeatFigures {
    bool found = false;
    int points = 0, phraseLetters = 0;
    long long session = 0;
    int medals[4] = { 0, 0, 0, 0 };
};
SeatFigures LastSeatFigures(const std::string& log, int slot)
{
    SeatFigures f;
    const std::string head = "Party figures: seat " + std::to_string(slot) + " holds ";
    size_t at = log.rfind(head);
    if (at != std::string::npos)
        f.found = sscanf(log.c_str() + at + head.size(), "%d points, %d phrase letters, session %lld, medals %d %d %d %d",
                      &f.points, &f.phraseLetters, &f.session, &f.medals[0], &f.medals[1], &f.medals[2], &f.medals[3])
            == 7;
    return f;
}
struct OwnWord {
    bool found = false;
    int phraseLetters = 0, score = 0;
};
OwnWord LastOwnWord(const std::string& log)
{
    OwnWord w;
    size_t at = log.rfind("Party word: ");
    if (at == std::string::npos)
        return w;
    size_t comma = log.find(", ", at);
    w.found = comma != std::string::npos
        && sscanf(log.c_str() + comma, ", %d phrase letters in the round, score %d", &w.phraseLetters, &w.score) == 2;
    return w;
}
// The seat a game's log last seated the named player in.
int SeatOf(const std::string& log, const std::string& name)
{
    size_t at = log.rfind(") has joined");
    while (at != std::string::npos) {
        size_t open = log.rfind("Party: seat ", at);
        if (open != std::string::npos && log.compare(at - name.size(), name.size(), name) == 0)
            return atoi(log.c_str() + open + 12);
        at = at == 0 ? std::string::npos : log.rfind(") has joined", at - 1);
    }
    return -1;
}

} // namespace

// Bob leaves a round in play and joins the same table again: his board shows at once the letters
// his own earlier words revealed, each mate's panel the mate's points and medals as the mate's own
// game counts them (Ann has no word in this round yet: her session and medals of the round before),
// and a word of his that begins with a letter already shown counts no phrase letter for him on his
// own board, as it counts none on the mates'.
TEST_F(PartyE2E, ARejoinMidRoundSeesTheWholeRound)
{
    ASSERT_TRUE(m_words.Init());
    const std::string phrase = "TEA";
    ASSERT_TRUE(lextest::WriteFile(m_sDir + "/one-phrase.txt", "Test|TEA|Party test\n"));
    RestartAsTheReadmeSays({ "--phrases", m_sDir + "/one-phrase.txt", "--party-standings-seconds", "8" });
    ASSERT_FALSE(HasFatalFailure());
    LaunchAndJoinBoth("rejoin-");
    ASSERT_FALSE(HasFatalFailure());
    // A first round that Ann's words end: its medals are hers.
    PlayUntilWhole(m_left, "TEA", 1);
    ASSERT_FALSE(HasFatalFailure());
    for (GameUnderX* g : { &m_left, &m_right })
        ASSERT_TRUE(WaitFor(*g, "Party round: counted, 1 rounds played here")) << g->Log();
    for (GameUnderX* g : { &m_left, &m_right })
        ASSERT_TRUE(WaitFor(*g, "play begins", 2)) << g->Log();
    // The second round, of the same phrase: no word of Ann's yet, and one of Bob's that reveals a
    // letter.
    std::set<char> inside(phrase.begin(), phrase.end());
    std::string bobs = PlayWord(m_right, inside);
    ASSERT_FALSE(bobs.empty()) << m_right.Log();
    const char revealed = bobs[0];
    ASSERT_TRUE(WaitFor(m_left, std::string("a letter of the phrase shows (") + revealed + ")")) << m_left.Log();
    OwnWord ann = LastOwnWord(m_left.Log());
    ASSERT_TRUE(ann.found) << m_left.Log();

    LeaveAndJoinAgain(m_right);
    ASSERT_FALSE(HasFatalFailure());
    size_t mark = m_right.Log().rfind("CJoinState::Init() - Exit");
    ASSERT_TRUE(WaitFor(m_right, "play begins", 3)) << m_right.Log();
    Pump(6000);
    Snap(m_right, "rejoin-right-back");
    Snap(m_left, "rejoin-left-back");
    std::string since = m_right.Log().substr(mark);
    // His own letter on his board, and Ann's figures in her panel as her game has them.
    EXPECT_NE(std::string::npos, since.find(std::string("a letter of the phrase shows (") + revealed + ")"))
        << "the rejoined board lacks " << revealed << "\n" << since;
    int annSeat = SeatOf(since, "Ann");
    ASSERT_GT(annSeat, 0) << since;
    SeatFigures annThere = LastSeatFigures(since, annSeat);
    ASSERT_TRUE(annThere.found) << "no figures of Ann's on the rejoined board\n" << since;
    EXPECT_EQ(ann.score, annThere.session) << since;
    EXPECT_EQ(0, annThere.points) << since;
    EXPECT_EQ(4, annThere.medals[0] + annThere.medals[1] + annThere.medals[2] + annThere.medals[3]) << since;

    // Bob's word that begins with the letter he revealed before: no phrase letter, here or there.
    int bobSeat = SeatOf(m_left.Log(), "Bob");
    ASSERT_GT(bobSeat, 0) << m_left.Log();
    std::string again = PlayWord(m_right, { revealed });
    ASSERT_FALSE(again.empty()) << m_right.Log();
    std::string shown = again;
    for (char& c : shown)
        c = (char)tolower((unsigned char)c);
    ASSERT_TRUE(WaitFor(m_left, "found " + shown)) << m_left.Log();
    OwnWord bob = LastOwnWord(m_right.Log());
    SeatFigures bobThere = LastSeatFigures(m_left.Log(), bobSeat);
    ASSERT_TRUE(bob.found && bobThere.found) << m_right.Log();
    EXPECT_EQ(bobThere.phraseLetters, bob.phraseLetters) << "Bob counts his phrase letters unlike Ann's game";
    EXPECT_EQ(m_left.SanitizerReports(), "");
    EXPECT_EQ(m_right.SanitizerReports(), "");
}

// The server freezes mid-round (SIGSTOP: its sockets still take what is sent, and it answers
// nothing). The player's next word shows on the player's own screen only; within 20 s of the freeze
// the game says the link is lost and takes the player back to the lobby, whose figures (read back
// from nowhere, the server being frozen) hold none of the unfinished round: its score is the one the
// lobby showed before the table.
TEST_F(PartyE2E, AFrozenServerIsToldWithinTwentySecondsAndTheRoundInPlayCountsForNothing)
{
    ASSERT_TRUE(m_words.Init());
    Launch(m_left, 0);
    ASSERT_FALSE(HasFatalFailure());
    Join(m_left, "frozen-left", "Ann");
    ASSERT_FALSE(HasFatalFailure());
    std::string before = m_left.Log();
    size_t at = before.rfind("Party lobby: score ");
    ASSERT_NE(at, std::string::npos) << before;
    long long scoreBefore = -1;
    int roundsBefore = -1;
    ASSERT_EQ(2, sscanf(before.c_str() + at, "Party lobby: score %lld, rounds %d", &scoreBefore, &roundsBefore));
    ASSERT_TRUE(WaitFor(m_left, "play begins")) << m_left.Log();
    // A word the server credits, and its answer to the game's keep-alive: a server that answers.
    std::set<char> others;
    for (char c = 'A'; c <= 'Z'; c++)
        if (c != 'T' && c != 'E' && c != 'A')
            others.insert(c);
    ASSERT_FALSE(PlayWord(m_left, others).empty()) << m_left.Log();
    ASSERT_TRUE(WaitFor(m_left, "Party: the server answers on its link")) << m_left.Log();

    struct Thaw {
        pid_t pid;
        ~Thaw() { kill(pid, SIGCONT); }
    } thaw { m_server.Pid() };
    ASSERT_EQ(0, kill(m_server.Pid(), SIGSTOP));
    uint32_t frozen = host::ClockMs();
    // A word on the player's own screen, which the frozen server never credits.
    ASSERT_FALSE(PlayWord(m_left, others).empty()) << m_left.Log();
    m_left.Focus();
    ASSERT_TRUE(m_left.WaitForLog("Party: the link is lost (the server stopped answering)", 1, 60000)) << m_left.Log();
    ASSERT_TRUE(m_left.WaitForScreen("MESSAGEBOX")) << m_left.Log();
    uint32_t told = host::ClockMs() - frozen;
    printf("the game told of the frozen server %u ms after the freeze\n", told);
    EXPECT_LE(told, 20000u) << "the frozen server was told too late";
    m_left.Settle();
    m_left.Photo("frozen-told");
    int lobbies = m_left.LogCount("Party lobby: score ");
    int joins = m_left.LogCount("CJoinState::Init() - Exit");
    int boxes = m_left.LogCount("Screen MESSAGEBOX opens");
    ASSERT_TRUE(m_left.ClickControl(MB_OK)) << m_left.Log();
    ASSERT_TRUE(m_left.WaitForLog("CJoinState::Init() - Exit", joins + 1)) << m_left.Log();
    // The record cannot be read again from the frozen server; the lobby says so and shows its own.
    m_left.Focus();
    ASSERT_TRUE(m_left.WaitForLog("Screen MESSAGEBOX opens", boxes + 1, 2 * lextest::kPatienceMs)) << m_left.Log();
    m_left.Settle();
    ASSERT_TRUE(m_left.ClickControl(MB_OK)) << m_left.Log();
    ASSERT_TRUE(m_left.WaitForScreen("JOIN")) << m_left.Log();
    m_left.Photo("frozen-lobby");
    std::string log = m_left.Log();
    ASSERT_GT(m_left.LogCount("Party lobby: score "), lobbies) << log;
    at = log.rfind("Party lobby: score ");
    long long score = -1;
    int rounds = -1;
    ASSERT_EQ(2, sscanf(log.c_str() + at, "Party lobby: score %lld, rounds %d", &score, &rounds));
    EXPECT_EQ(scoreBefore, score) << log.substr(at, 80);
    EXPECT_EQ(roundsBefore, rounds) << log.substr(at, 80);
    EXPECT_TRUE(m_left.Running());
    EXPECT_EQ(m_left.SanitizerReports(), "");
}

// The lobby's name field as a player edits it: a click into it, Ctrl+A and a new name replace the
// name there (never joining it), the selection showing in its colour in between.
TEST_F(PartyE2E, InTheLobbyCtrlASelectsTheNameForTheNextToReplace)
{
    Launch(m_left, 0);
    ASSERT_FALSE(HasFatalFailure());
    m_left.ClickToChange(kPlayX, kPlayY);
    m_left.ClickToChange(kPartyX, kPartyY);
    ASSERT_TRUE(m_left.WaitForLog("CJoinState::Init() - Exit")) << m_left.Log();
    m_left.Settle();
    m_left.Click(kNameX, kNameY);
    m_left.Type("Ann");
    m_left.Key("ctrl+a");
    m_left.MoveMouse(10, 10);
    std::vector<uint8_t> selected = m_left.Photo("lobby-name-selected");
    // The selection's colour (a deep blue on the field's light ground) in the field's text.
    int blue = 0;
    for (int y = 135; y < 165; y++)
        for (int x = 170; x < 550; x++) {
            const uint8_t* p = &selected[3 * ((size_t)y * GameUnderX::kWidth + x)];
            blue += p[2] > 150 && p[0] < 80 && p[1] < 140;
        }
    EXPECT_GT(blue, 20) << "the selected name does not show as selected";
    m_left.Type("Zed");
    m_left.Click(500, 540); // out of the field, so that no cursor stands after the name
    m_left.MoveMouse(10, 10);
    std::vector<uint8_t> typed = m_left.Photo("lobby-name-replaced");
    ASSERT_TRUE(lextest::CanReadPictureText()) << "tesseract and ImageMagick read the field (scripts/setup)";
    std::string read = lextest::ReadPictureText(typed, GameUnderX::kWidth, 170, 132, 380, 34, false, m_sDir);
    read.erase(std::remove_if(read.begin(), read.end(), [](char c) { return !isalpha((unsigned char)c); }), read.end());
    for (char& c : read)
        c = (char)tolower((unsigned char)c); // the letters' case is no matter to the reader
    EXPECT_EQ(read, "zed") << "the field reads " << read;
}
