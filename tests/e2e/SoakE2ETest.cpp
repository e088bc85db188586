// The seeded soak: the sanitized game under a private X server, with a lexitrope2-server of its own on
// 127.0.0.1 for Party, the phrase service and the lobby's boxes, plays for a given time. Most events
// are a player's: on each screen a move that screen is for (Play and a mode on the title and the mode
// box, a real word dragged on the grid the game logs, a guess, a vowel bought, a shuffle, the menu,
// the quit box, leaving by SIGTERM or Ctrl+Q and continuing at the next start, a name typed where one
// is asked); the rest are random clicks (mostly on the controls its trace says are on show), right
// clicks, drags, keys and typed text. A control that ends the program is followed by a fresh start,
// and every end must be clean. Any sanitizer report fails the soak. The seed is printed first, and
// LEX_SOAK_SEED=seed draws the same choices again (LEX_SOAK_SECONDS sets the time, 90 by default);
// every event draws the same number of random values whatever it does, so the choices stay in step
// with the seed even where the game's timing takes a run down another path. At the end it prints the
// screens it opened and the moves it made, with their counts; a run of 20 minutes or more must have
// opened every screen of the table that a player can reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/kit/CommandIds.h"
#include "core/web/QorEncrypt.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/shell/StateMgr.h"
#include "std/HostClock.h"
#include "support/GameUnderX.h"
#include "support/ServerUnderTest.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

using Control = lextest::GameUnderX::Control;

// The phrases of this machine's database and of the server's; a guess is one of them (or not).
const char* const kLocalPhrases[] = { "the cat naps", "a dog barks", "birds sing at dawn" };
const char* const kServerPhrases[] = { "TEA", "EAT" };
// The phrase service refuses every request unless it and the game share these.
const char kGetPassword[] = "soak-get";
const char kSubmitPassword[] = "soak-submit";

// Screens of the table that a player of this build never meets (the screen walk's table gives each
// one's reason); every other screen of the table is one a long soak must open.
const std::set<std::string> kNeverMet = { "SELECT", "LOGO2", "EMAILCAPTURE", "TELLFRIEND", "WORKINGTELLAFRIEND",
    "NOCOMM", "POPUPTIP", "NETCHECK", "NONET" };

// Trace lines that say a move came off, counted in the figures as what the game did.
const char* const kOutcomes[] = { "CPlayState - a word was accepted", "CPlayState - the guess was right",
    "CPlayState - the guess was wrong", "CPlayState - a vowel was bought", "CPlayState - the grid was shuffled",
    "CPlayState - a saved game was continued", "CPlayState - the game is over", " bonus points: level ",
    "Party round: phrase ", "Party round: standings ", "Party update: seat ", "CPlayState - the level stands",
    "CPlayState - the game is saved" };

class Soak : public lextest::GameWindowTest {
protected:
    Soak() : GameWindowTest("soak") {}
    void SetUp() override
    {
        GameWindowTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(QorEncryptLoadKeyFile(LEX_SOURCE_DIR "/data/online/scrambler.key"));
        m_sDir = lextest::MakeTempDir("lexsoak");
        m_sPhrases = m_sDir + "/phrases.dat";
        CPhraseMgr db;
        ASSERT_TRUE(db.Init());
        for (const char* p : kLocalPhrases)
            ASSERT_NE(db.AddPhrase(1, "ANIMALS", p, "", 0), nullptr);
        ASSERT_TRUE(db.SavePhrasesToFile(m_sPhrases.c_str(), false, false));
        db.Term();

        std::string served = m_sDir + "/served.txt", text;
        for (const char* p : kServerPhrases)
            text += std::string("Test|") + p + "|Soak\n";
        ASSERT_TRUE(lextest::WriteFile(served, text));
        int port = m_server.Start({ "env", std::string("LEXITROPE2_GET_PASSWORD=") + kGetPassword,
            std::string("LEXITROPE2_SUBMIT_PASSWORD=") + kSubmitPassword, LEX_SERVER_EXE, "--port", "0", "--data",
            m_sDir + "/server.db", "--key", LEX_SOURCE_DIR "/data/online/scrambler.key", "--phrases", served });
        ASSERT_GT(port, 0) << m_server.Error();
        // The game's data with a machine-side information file that points every service at it.
        m_sData = m_sDir + "/gamedata";
        std::string host = "localhost:" + std::to_string(port);
        ASSERT_TRUE(lextest::DataFolderWith(m_sData,
            "[servers]\nhighscore=" + host + "\nimagegrid=localhost\nphrases=" + host + "\nmultigame=" + host
                + "\ntellfriend=" + host + "\nphrasegetpassword=" + kGetPassword + "\nphrasesubmitpassword="
                + kSubmitPassword + "\n\n[locale]\nregion=northamerica\n"));
    }
    void TearDown() override
    {
        GameWindowTest::TearDown();
        m_server.Stop();
        lextest::RemoveTree(m_sDir);
    }

    std::string m_sDir, m_sPhrases, m_sData;
    lextest::ServerUnderTest m_server;
};

unsigned long EnvNumber(const char* name, unsigned long fallback)
{
    const char* v = getenv(name);
    return v && *v ? strtoul(v, nullptr, 10) : fallback;
}

// What the log says of the run on show, read once per event.
struct RunView {
    std::string log;
    size_t play = std::string::npos; // the last "Screen PLAY opens"
    bool Has(const std::string& line) const
    {
        return play != std::string::npos && log.find(line, play) != std::string::npos;
    }
    // Whether line comes after the last after (or after the play screen opened, without one).
    bool After(const std::string& line, const std::string& after) const
    {
        size_t a = log.rfind(line), b = log.rfind(after);
        return a != std::string::npos && play != std::string::npos && a > play && (b == std::string::npos || a > b);
    }
    bool Party() const { return Has("Party grid: "); }
};

// The play grid the log last gave (the level's, or the continued game's), as seven rows of seven;
// for Party, the grid line's own tile positions too.
struct PlayGrid {
    std::string rows;
    size_t at = std::string::npos; // where the log gives it
    bool party = false;
    int x0 = 0, y0 = 0, dx = 0, dy = 0;
};

PlayGrid LastGrid(const RunView& v)
{
    PlayGrid g;
    if (v.play == std::string::npos)
        return g;
    const std::string& log = v.log;
    if (v.Party()) {
        size_t at = log.rfind("Party grid: ");
        g.at = at;
        char letters[512] = "";
        if (sscanf(log.c_str() + at + 12, "%d %d %d %d %511s", &g.x0, &g.y0, &g.dx, &g.dy, letters) != 5)
            return g;
        // Rows padded or cut to seven letters, seven rows, as the finder reads a grid.
        std::string rest = letters, out;
        size_t start = 0;
        for (int r = 0; r < 7; r++) {
            size_t slash = rest.find('/', start);
            std::string row = start <= rest.size() ? rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start) : "";
            row.resize(7, '.');
            out += row + (r < 6 ? "/" : "");
            start = slash == std::string::npos ? rest.size() + 1 : slash + 1;
        }
        g.rows = out;
        g.party = true;
        return g;
    }
    size_t a = log.rfind("CPlayState - the level stands"), b = log.rfind("CPlayState - a saved game was continued");
    size_t at = a == std::string::npos ? b : b == std::string::npos ? a : std::max(a, b);
    if (at == std::string::npos || at < v.play)
        return g;
    size_t grid = log.find(", grid ", at);
    if (grid != std::string::npos && grid < log.find('\n', at))
        g.rows = log.substr(grid + 7, 7 * 8 - 1);
    g.at = at;
    return g;
}

} // namespace

TEST_F(Soak, RandomInputOnEveryScreenLeavesNoReport)
{
    unsigned long seed = EnvNumber("LEX_SOAK_SEED", (unsigned long)time(nullptr) ^ ((unsigned long)getpid() << 16));
    unsigned long seconds = EnvNumber("LEX_SOAK_SECONDS", 90);
    printf("Soak seed %lu for %lu s (replay: LEX_SOAK_SEED=%lu)\n", seed, seconds, seed);
    fflush(stdout);
    std::mt19937 rng((uint32_t)seed);
    const int w = lextest::GameUnderX::kWidth, h = lextest::GameUnderX::kHeight;
    // Keys a player presses; nothing that asks the program to end.
    static const char* const kKeys[] = { "Return", "Escape", "space", "BackSpace", "Tab", "Up", "Down", "Left",
        "Right", "F1", "Delete", "Home", "End", "a", "e", "t", "s", "1", "shift+a", "ctrl+v" };
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz ";

    int restarts = 0;
    // The tiles of the logged grid that words have taken since it was logged: their new letters are
    // not in the log, so the next word is looked for among the others.
    size_t usedGrid = std::string::npos;
    std::set<std::pair<int, int>> used;
    auto start = [this, seed, &restarts] {
        // Each start deals other grids, the same ones for the same seed. The offer to download
        // phrases is left on: the game makes it from the second run on.
        return m_game.StartToTitle(LEX_GAME_EXE, m_sData, { "Misc:DisableWorldRecords=1", "Content:NeverDownload=0" },
            { "--phrases", m_sPhrases, "--seed", std::to_string(seed % 100000 + (unsigned long)restarts) });
    };
    ASSERT_TRUE(start());
    std::map<std::string, int> screens, actions, outcomes;
    std::deque<std::string> recent;
    // What went wrong, with the events before it; the soak goes on after a fault (the game started
    // again), so one run shows every fault it meets.
    std::vector<std::string> faults;
    size_t reported = 0, scanned = 0;
    int events = 0;
    auto lastEvents = [&recent] {
        std::string last;
        for (const std::string& e : recent)
            last += "    " + e + "\n";
        return last;
    };
    auto tail = [](const std::string& text, size_t n) { return text.size() > n ? text.substr(text.size() - n) : text; };
    auto checkReports = [&] {
        std::string reports = m_game.SanitizerReports();
        if (reports.size() > reported) {
            faults.push_back("sanitizer report by event " + std::to_string(events) + ":\n"
                + reports.substr(reported, 1500) + "\n  after:\n" + lastEvents());
            reported = reports.size();
        }
    };
    // The screens the game opened and what its moves came to since the last look, from its log
    // (boxes that open and close on their own between two events are counted too). The log of a
    // run follows the earlier runs' in the same file.
    auto scan = [&](const std::string& log) {
        size_t from = log.size() < scanned ? 0 : scanned, last = log.rfind('\n');
        size_t to = last == std::string::npos || last < from ? from : last + 1;
        std::string part = log.substr(from, to - from);
        for (size_t at = part.find("Screen "); at != std::string::npos; at = part.find("Screen ", at + 1)) {
            size_t end = part.find(" opens\n", at);
            if (end == std::string::npos)
                break;
            if (part.find('\n', at) > end && (at == 0 || part[at - 1] == ' ' || part[at - 1] == '\n'))
                screens[part.substr(at + 7, end - at - 7)]++;
        }
        for (const char* line : kOutcomes)
            for (size_t at = part.find(line); at != std::string::npos; at = part.find(line, at + 1))
                outcomes[line]++;
        scanned = to;
    };
    uint32_t begin = host::ClockMs();
    while (host::ClockMs() - begin < seconds * 1000) {
        // The same number of draws for every event, whichever way it goes.
        uint32_t r[6];
        for (uint32_t& v : r)
            v = rng();
        auto pick = [&r](int i, int n) { return (int)(r[i] % (uint32_t)n); };
        if (!m_game.Running()) {
            int rc = m_game.WaitExit(1000);
            std::string log = m_game.Log();
            scan(log);
            checkReports();
            if (rc != 0)
                faults.push_back("the game ended with " + std::to_string(rc) + " after event " + std::to_string(events)
                    + ", after:\n" + lastEvents() + "  the end of its log:\n" + tail(log, 1500)
                    + "\n  the end of its output:\n" + tail(m_game.Output(), 800));
            restarts++;
            // A start-up slower than the patience on a crowded machine is tried again, not a fault.
            bool started = false;
            for (int i = 0; i < 3 && !started; i++) {
                started = start();
                if (!started)
                    m_game.Stop(SIGTERM);
            }
            ASSERT_TRUE(started) << "seed " << seed;
        }
        RunView view;
        view.log = m_game.Log();
        view.play = view.log.rfind("Screen PLAY opens");
        scan(view.log);
        std::string top = m_game.TopScreen();
        std::vector<Control> controls = m_game.Controls();
        if (events % 16 == 0)
            checkReports();
        auto shown = [&controls](int id) -> const Control* {
            for (const Control& c : controls)
                if (c.id == id && !c.disabled)
                    return &c;
            return nullptr;
        };
        // Presses the control that posts id, when it is on show.
        auto press = [&](int id) {
            const Control* c = shown(id);
            if (c)
                m_game.Click(c->X(), c->Y());
            return c != nullptr;
        };
        std::string what;
        // A player's move on this screen, most of the time; a random event otherwise, or when the
        // screen offers no move of its own.
        if (pick(0, 100) < 65) {
            if (top == "TITLE") {
                // Play most of the time; the title's other screens (options, scores, profiles,
                // phrase creation) otherwise.
                if (pick(1, 100) < 55 && press(CMD_TITLE_PLAY)) {
                    what = "Play on the title";
                } else if (!controls.empty()) {
                    const Control& c = controls[(size_t)pick(2, (int)controls.size())];
                    m_game.Click(c.X(), c.Y());
                    what = "a control on TITLE";
                }
            } else if (top == "MODE") {
                static const int kModes[] = { CMD_MODE_CONTINUE, CMD_MODE_CLASSIC, CMD_MODE_STRATEGY, CMD_MODE_PARTY };
                static const char* const kNames[] = { "Continue", "Classic", "Strategy", "Party" };
                // Party a little more often than the others: its lobby has the most boxes.
                int m = pick(1, 100);
                m = m < 20 ? 0 : m < 45 ? 1 : m < 65 ? 2 : 3;
                if (press(kModes[m]))
                    what = std::string("mode: ") + kNames[m];
            } else if (top == "PLAY") {
                bool over = view.Has("CPlayState - the game is over");
                bool levelEnd = view.After(" bonus points: level ", "SetSub_Reset() - ENTER (Level");
                bool standings = view.After("Party round: standings ", "Party round: phrase ");
                int move = pick(1, 100);
                bool party = view.Has("Party round: phrase ");
                if (party && !view.Party() && move < 80) {
                    // A round's grid comes to rest a moment after its phrase.
                    host::ClockSleep(500);
                    what = "wait for the Party grid";
                } else if ((over || levelEnd || standings) && move < 70) {
                    // The signs that stand until clicked.
                    m_game.Click(650 + pick(2, 60) - 30, 500 + pick(3, 60) - 30);
                    what = over ? "click on the game-over sign" : levelEnd ? "click on the level-end sign" : "click on the standings";
                } else if (move < 50) {
                    PlayGrid g = LastGrid(view);
                    if (g.at != usedGrid) {
                        usedGrid = g.at;
                        used.clear();
                    }
                    for (const auto& cell : used)
                        if (cell.second * 8 + cell.first < (int)g.rows.size())
                            g.rows[(size_t)(cell.second * 8 + cell.first)] = '.';
                    // A shuffle since has dealt letters the log does not give.
                    if (!g.party && view.log.find("CPlayState - the grid was shuffled", g.at) != std::string::npos)
                        g.rows.clear();
                    // The words in another order each time, so that a word whose tiles have gone is
                    // not the only one tried.
                    std::vector<std::string> words = lextest::CommonThreeLetterWords();
                    std::rotate(words.begin(), words.begin() + pick(2, (int)words.size()), words.end());
                    std::vector<std::pair<int, int>> path = lextest::FindThreeLetterWord(g.rows, words);
                    if (!path.empty()) {
                        for (const auto& p : path)
                            used.insert({ (p.first - lextest::PlayTileX(0)) / 66, (p.second - lextest::PlayTileY(0)) / 69 });
                        if (g.party)
                            for (auto& p : path) {
                                int col = (p.first - lextest::PlayTileX(0)) / 66, row = (p.second - lextest::PlayTileY(0)) / 69;
                                p = { g.x0 + col * g.dx, g.y0 + row * g.dy };
                            }
                        m_game.Drag(path);
                        m_game.Key("Return", false);
                        what = g.party ? "a word dragged (Party)" : "a word dragged";
                    }
                } else if (move < 60) {
                    if (press(GCMD_GUESS))
                        what = "Guess";
                } else if (move < 68) {
                    if (press(GCMD_BUY_VOWEL))
                        what = "Buy a vowel";
                } else if (move < 78) {
                    if (press(GCMD_SHUFFLE))
                        what = "Shuffle";
                    else if (view.Party()) {
                        m_game.Click(938, 91);
                        what = "Shuffle (Party)";
                    }
                } else if (move < 83) {
                    if (press(CMD_PLAY_MENU))
                        what = "the menu";
                } else if (move < 88) {
                    if (press(CMD_PLAY_QUIT_DIALOG))
                        what = "the quit box";
                } else if (move < 90) {
                    if (press(CMD_HELP))
                        what = "Help";
                } else if (move < 93) {
                    // Leaving with the game under way; the next start offers to continue it.
                    if (pick(2, 2) == 0) {
                        kill(m_game.Pid(), SIGTERM);
                        what = "leave by SIGTERM";
                    } else {
                        m_game.Key("ctrl+q", false);
                        what = "leave by Ctrl+Q";
                    }
                }
            } else if (top == "GAMEPLAY" && pick(1, 2) == 0) {
                // Past the how-to-play pages, to the board beneath.
                m_game.Key("Return", false);
                what = "Return on the how-to-play pages";
            } else if (top == "GUESS") {
                std::string guess;
                int g = pick(1, 7);
                if (g < 3)
                    guess = kLocalPhrases[g];
                else if (g < 5)
                    guess = kServerPhrases[g - 3];
                else {
                    std::mt19937 local(r[2]);
                    for (int i = 3 + (int)(local() % 10); i > 0; i--)
                        guess += kLetters[local() % (sizeof kLetters - 1)];
                }
                m_game.Type(guess);
                m_game.Key("Return", false);
                what = "a guess typed";
            } else if (top == "SCORENAME" || top == "USERNAME" || top == "JOIN" || top == "ADDEMAIL" || top == "GETSTATS"
                || top == "GAMECODE" || top == "CREATE") {
                // A name, an address, a code or a phrase where the screen asks one, then a control.
                bool box = top == "ADDEMAIL" || top == "GETSTATS" || top == "GAMECODE";
                if (box && pick(4, 10) < 6) {
                    // The lobby's boxes close at their first press, so the entry and the answer are
                    // one move: an address or a code, then OK or Cancel.
                    m_game.Type(top == "GAMECODE" ? "12345" : "soak@example.com");
                    if (!controls.empty()) {
                        const Control& c = controls[(size_t)pick(3, (int)controls.size())];
                        m_game.Click(c.X(), c.Y());
                    }
                    what = "an entry typed and answered on " + top;
                } else if (pick(1, 4) == 0 || (box && pick(1, 4) == 1)) {
                    static const char* const kTexts[] = { "Soaker", "soak@example.com", "12345", "a b c", "birds sing" };
                    // The lobby's address boxes take an address most of the time.
                    int t = pick(2, 5);
                    if ((top == "ADDEMAIL" || top == "GETSTATS") && pick(3, 10) < 6)
                        t = 1;
                    else if (top == "GAMECODE" && pick(3, 10) < 6)
                        t = 2;
                    m_game.Type(kTexts[t]);
                    what = "text typed on " + top;
                } else if (top == "JOIN" && pick(2, 10) < 3 && press(CMD_JOIN_JOIN)) {
                    what = "Join";
                } else if (top == "JOIN" && pick(2, 10) < 7) {
                    // The lobby's boxes: an address kept, the statistics mailed, a game's code.
                    static const int kBoxes[] = { CMD_JOIN_ADDEMAIL, CMD_JOIN_RETRIEVESTATS, CMD_JOIN_GAMECODE };
                    if (press(kBoxes[pick(3, 3)]))
                        what = "a box of the lobby";
                } else if (top == "CREATE" && pick(2, 10) < 3 && press(CMD_CREATE_MENU)) {
                    what = "back from CREATE";
                } else if (!controls.empty()) {
                    const Control& c = controls[(size_t)pick(3, (int)controls.size())];
                    m_game.Click(c.X(), c.Y());
                    what = "a control on " + top;
                }
            } else if (!top.empty() && !controls.empty() && top != "LOGO" && top != "LOADING") {
                const Control& c = controls[(size_t)pick(1, (int)controls.size())];
                m_game.Click(c.X(), c.Y());
                what = "a control on " + top;
            }
        }
        if (!what.empty()) {
            actions[what]++;
        } else {
            char line[160];
            int kind = pick(1, 100);
            if (kind < 45) {
                int x, y;
                if (!controls.empty() && pick(2, 10) < 7) {
                    const auto& c = controls[(size_t)pick(3, (int)controls.size())];
                    x = c.X();
                    y = c.Y();
                } else {
                    x = pick(3, w);
                    y = pick(4, h);
                }
                snprintf(line, sizeof line, "click %d,%d", x, y);
                m_game.Click(x, y);
                actions["random click"]++;
            } else if (kind < 52) {
                int x = pick(3, w), y = pick(4, h);
                snprintf(line, sizeof line, "right click %d,%d", x, y);
                m_game.RightClick(x, y);
                actions["random right click"]++;
            } else if (kind < 62) {
                // Over the grid most of the time, where drags make words.
                std::mt19937 local(r[2]);
                std::vector<std::pair<int, int>> points;
                int n = 2 + (int)(local() % 3);
                int x = 420 + (int)(local() % 480), y = 200 + (int)(local() % 480);
                for (int i = 0; i < n; i++) {
                    points.emplace_back(x, y);
                    x = std::max(0, std::min(w - 1, x + (int)(local() % 140) - 70));
                    y = std::max(0, std::min(h - 1, y + (int)(local() % 140) - 70));
                }
                snprintf(line, sizeof line, "drag of %d points from %d,%d", n, points[0].first, points[0].second);
                m_game.Drag(points);
                actions["random drag"]++;
            } else if (kind < 85) {
                const char* key = kKeys[pick(2, (int)(sizeof kKeys / sizeof *kKeys))];
                snprintf(line, sizeof line, "key %s", key);
                m_game.Key(key, false);
                actions["random key"]++;
            } else {
                std::string text;
                std::mt19937 local(r[2]);
                for (int i = 1 + (int)(local() % 8); i > 0; i--)
                    text += kLetters[local() % (sizeof kLetters - 1)];
                snprintf(line, sizeof line, "type \"%s\"", text.c_str());
                m_game.Type(text);
                actions["random text"]++;
            }
            what = line;
        }
        events++;
        recent.push_back((top.empty() ? "?" : top) + ": " + what);
        if (recent.size() > 20)
            recent.pop_front();
        host::ClockSleep(50 + (uint32_t)pick(5, 250));
    }
    // A signal ends it as a player's quit would, so its leak check runs too.
    if (m_game.Running()) {
        kill(m_game.Pid(), SIGTERM);
        int rc = m_game.WaitExit(lextest::kPatienceMs);
        if (rc != 0)
            faults.push_back("the game ended with " + std::to_string(rc) + " on SIGTERM at the end");
    }
    std::string log = m_game.Log();
    scan(log);
    checkReports();
    // The game's log of every run beside the build, for a look at what the soak did.
    lextest::WriteFile(std::string(LEX_BINARY_DIR) + "/soak.log", log);

    std::vector<std::string> missed;
    for (UINT id = 0; id < 256; id++) {
        std::string name = CStateMgr::GetStateName(id);
        if (name != "Unknown" && !kNeverMet.count(name) && !screens.count(name))
            missed.push_back(name);
    }
    printf("Soak seed %lu: %d events in %u s, %d restarts, %zu faults\n", seed, events, (host::ClockMs() - begin) / 1000,
        restarts, faults.size());
    printf("  screens opened (%zu):", screens.size());
    for (const auto& s : screens)
        printf(" %s(%d)", s.first.c_str(), s.second);
    printf("\n  screens a player can reach that it never opened (%zu):", missed.size());
    for (const std::string& s : missed)
        printf(" %s", s.c_str());
    printf("\n  moves:");
    for (const auto& a : actions)
        printf(" [%s](%d)", a.first.c_str(), a.second);
    printf("\n  what the game logged of them:");
    for (const char* line : kOutcomes)
        printf(" [%s](%d)", line, outcomes[line]);
    printf("\n");
    fflush(stdout);
    std::string all;
    for (const std::string& f : faults)
        all += f + "\n";
    EXPECT_TRUE(faults.empty()) << "seed " << seed << ": " << faults.size() << " faults\n" << all;
    // A long soak has the time to open every screen a player meets.
    if (seconds >= 1200) {
        EXPECT_TRUE(missed.empty()) << "seed " << seed << ": " << missed.size() << " screens never opened";
    }
}
