// The seeded soak: the sanitized game under a private X server takes random clicks (mostly on the
// controls its trace says are on show), right clicks, drags, keys and typed text for a given time,
// and about half the time plays as a player would: from the title into a Classic or Strategy game
// (or the saved one, continued) or a Party round against the game's own server, which the soak
// starts, past the how-to-play pages, words dragged along the grid the log
// gives, the phrase guessed (right or wrong) in the guess box; the buttons of the play screen
// (shuffle, buy a vowel, the menu and its ways out) come with the clicks on controls. It reports the
// screens and the plays it reached.
// Leaving the program is not among the keys; a control that ends it is followed by a fresh start,
// and every end must be clean. Any sanitizer report fails the soak. The seed is printed first, and
// LEX_SOAK_SEED=seed plays the same events again (LEX_SOAK_SECONDS sets the time, 90 by default).
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/kit/CommandIds.h"
#include "game/kit/QorEncrypt.h"
#include "game/puzzle/PhraseMgr.h"
#include "std/HostClock.h"
#include "support/GameUnderX.h"
#include "support/ServerUnderTest.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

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
        for (const char* p : { "the cat naps", "a dog barks", "birds sing at dawn" })
            ASSERT_NE(db.AddPhrase(1, "ANIMALS", p, "", 0), nullptr);
        ASSERT_TRUE(db.SavePhrasesToFile(m_sPhrases.c_str(), false, false));
        db.Term();
        // The game's server, for Party (and the scores and phrases it would post), with the same
        // phrases; the game's data with an information file that points every service at it.
        std::string phrases = m_sDir + "/server-phrases.txt";
        ASSERT_TRUE(lextest::WriteFile(phrases, "ANIMALS|the cat naps|Soak\nANIMALS|a dog barks|Soak\n"));
        int port = m_server.Start({ LEX_SERVER_EXE, "--port", "0", "--data", m_sDir + "/server.db", "--key",
            LEX_SOURCE_DIR "/data/online/scrambler.key", "--phrases", phrases });
        ASSERT_GT(port, 0) << m_server.Error();
        m_sData = m_sDir + "/gamedata";
        ASSERT_EQ(0, system(("mkdir -p '" + m_sData + "' && for f in '" LEX_DATA_DIR "'/*; do ln -s \"$f\" '" + m_sData
                                + "'/; done")
                                 .c_str()));
        std::string host = "localhost:" + std::to_string(port);
        ASSERT_TRUE(lextest::WriteFile(m_sData + "/config.qnf",
            "[servers]\nhighscore=" + host + "\nimagegrid=localhost\nphrases=" + host + "\nmultigame=" + host
                + "\ntellfriend=" + host + "\n\n[locale]\nregion=northamerica\n"));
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

} // namespace

TEST_F(Soak, RandomInputOnEveryScreenLeavesNoReport)
{
    unsigned long seed = EnvNumber("LEX_SOAK_SEED", (unsigned long)time(nullptr) ^ ((unsigned long)getpid() << 16));
    unsigned long seconds = EnvNumber("LEX_SOAK_SECONDS", 90);
    printf("Soak seed %lu for %lu s (replay: LEX_SOAK_SEED=%lu)\n", seed, seconds, seed);
    fflush(stdout);
    std::mt19937 rng((uint32_t)seed);
    auto pick = [&rng](int n) { return (int)(rng() % (uint32_t)n); };
    const int w = lextest::GameUnderX::kWidth, h = lextest::GameUnderX::kHeight;
    // Keys a player presses; nothing that asks the program to end.
    static const char* const kKeys[] = { "Return", "Escape", "space", "BackSpace", "Tab", "Up", "Down", "Left",
        "Right", "F1", "Delete", "Home", "End", "a", "e", "t", "s", "1", "shift+a", "ctrl+v" };
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz ";

    auto start = [this, seed] {
        return m_game.StartToTitle(LEX_GAME_EXE, m_sData,
            { "Misc:DisableWorldRecords=1", "Content:NeverDownload=1" },
            { "--phrases", m_sPhrases, "--seed", std::to_string(seed % 100000) });
    };
    ASSERT_TRUE(start());
    std::map<std::string, int> screens;
    std::vector<lextest::GameUnderX::Control> controls;
    std::deque<std::string> recent;
    // What went wrong, with the events before it; the soak goes on after a fault (the game started
    // again), so one run shows every fault it meets.
    std::vector<std::string> faults;
    size_t reported = 0;
    int events = 0, restarts = 0;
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
    uint32_t begin = host::ClockMs();
    while (host::ClockMs() - begin < seconds * 1000) {
        if (!m_game.Running()) {
            int rc = m_game.WaitExit(1000);
            checkReports();
            if (rc != 0)
                faults.push_back("the game ended with " + std::to_string(rc) + " after event " + std::to_string(events)
                    + ", after:\n" + lastEvents() + "  the end of its log:\n" + tail(m_game.Log(), 1500)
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
        if (events % 8 == 0) {
            controls = m_game.Controls();
            std::string top = m_game.TopScreen();
            if (!top.empty())
                screens[top]++;
            checkReports();
        }
        char what[160];
        int kind = pick(100);
        std::string top = m_game.TopScreen();
        // As a player would, about half the time: what the screen in front asks for.
        bool played = false;
        if (pick(2) == 0) {
            played = true;
            auto press = [&](int id) {
                snprintf(what, sizeof what, "press %d on %s", id, top.c_str());
                return m_game.ClickControl(id, 1);
            };
            if (top == "TITLE")
                press(CMD_TITLE_PLAY);
            else if (top == "MODE") {
                const int modes[] = { CMD_MODE_CONTINUE, CMD_MODE_CLASSIC, CMD_MODE_CLASSIC, CMD_MODE_STRATEGY,
                    CMD_MODE_STRATEGY, CMD_MODE_PARTY };
                press(modes[pick(6)]) || press(CMD_MODE_CLASSIC);
            } else if (top == "JOIN")
                press(CMD_JOIN_JOIN);
            else if (top == "GAMEPLAY") {
                snprintf(what, sizeof what, "key Return on the how-to-play pages");
                m_game.Key("Return", false);
            } else if (top == "GUESS") {
                // The phrase itself half the time, else a wrong one.
                const char* guesses[] = { "the cat naps", "a dog barks", "birds sing at dawn", "not this one" };
                const char* guess = guesses[pick(4)];
                snprintf(what, sizeof what, "guess \"%s\"", guess);
                m_game.Type(guess);
                m_game.Key("Return", false);
            } else if (top == "PLAY" && pick(3) != 0) {
                // A word along the grid the level began with (tiles a word took are unknown: the game
                // refuses a word that is no longer there, which is a play too).
                // A Party round says its grid in a line of its own, with where its tiles stand.
                std::string log = m_game.Log();
                size_t at = log.rfind(", grid "), party = log.rfind("Party grid: ");
                std::string grid;
                int x0 = 0, y0 = 0, dx = 0, dy = 0;
                if (party != std::string::npos && (at == std::string::npos || party > at)) {
                    char letters[128] = "";
                    if (sscanf(log.c_str() + party + 12, "%d %d %d %d %127s", &x0, &y0, &dx, &dy, letters) == 5)
                        grid = letters;
                } else if (at != std::string::npos)
                    grid = log.substr(at + 7, 7 * 8 - 1);
                std::string word;
                std::vector<std::pair<int, int>> path = lextest::FindThreeLetterWord(grid, lextest::CommonThreeLetterWords(), &word);
                if (dx > 0 && dy > 0)
                    for (auto& p : path)
                        p = { x0 + (p.first - lextest::PlayTileX(0)) / 66 * dx, y0 + (p.second - lextest::PlayTileY(0)) / 69 * dy };
                if (path.empty())
                    played = false;
                else {
                    snprintf(what, sizeof what, "word %s dragged", word.c_str());
                    m_game.Drag(path);
                    m_game.Key("Return", false);
                }
            } else
                played = false;
        }
        if (played) {
            // The event was the play above.
        } else if (kind < 45) {
            int x, y;
            if (!controls.empty() && pick(10) < 7) {
                const auto& c = controls[(size_t)pick((int)controls.size())];
                x = c.X();
                y = c.Y();
            } else {
                x = pick(w);
                y = pick(h);
            }
            snprintf(what, sizeof what, "click %d,%d", x, y);
            m_game.Click(x, y);
        } else if (kind < 52) {
            int x = pick(w), y = pick(h);
            snprintf(what, sizeof what, "right click %d,%d", x, y);
            m_game.RightClick(x, y);
        } else if (kind < 62) {
            // Over the grid most of the time, where drags make words.
            std::vector<std::pair<int, int>> points;
            int n = 2 + pick(3);
            int x = 420 + pick(480), y = 200 + pick(480);
            for (int i = 0; i < n; i++) {
                points.emplace_back(x, y);
                x = std::max(0, std::min(w - 1, x + pick(140) - 70));
                y = std::max(0, std::min(h - 1, y + pick(140) - 70));
            }
            snprintf(what, sizeof what, "drag of %d points from %d,%d", n, points[0].first, points[0].second);
            m_game.Drag(points);
        } else if (kind < 85) {
            const char* key = kKeys[pick((int)(sizeof kKeys / sizeof *kKeys))];
            snprintf(what, sizeof what, "key %s", key);
            m_game.Key(key, false);
        } else {
            std::string text;
            for (int i = 1 + pick(8); i > 0; i--)
                text += kLetters[pick((int)sizeof kLetters - 1)];
            snprintf(what, sizeof what, "type \"%s\"", text.c_str());
            m_game.Type(text);
        }
        events++;
        recent.push_back(what);
        if (recent.size() > 20)
            recent.pop_front();
        host::ClockSleep(50 + (uint32_t)pick(250));
    }
    // A signal ends it as a player's quit would, so its leak check runs too.
    if (m_game.Running()) {
        kill(m_game.Pid(), SIGTERM);
        int rc = m_game.WaitExit(lextest::kPatienceMs);
        if (rc != 0)
            faults.push_back("the game ended with " + std::to_string(rc) + " on SIGTERM at the end");
    }
    checkReports();
    printf("Soak seed %lu: %d events, %d restarts, %zu faults, %zu screens:", seed, events, restarts, faults.size(),
        screens.size());
    for (const auto& s : screens)
        printf(" %s(%d)", s.first.c_str(), s.second);
    // The plays the game took, from its log over every run.
    printf("\nSoak plays:");
    for (const char* play : { "a word was accepted", "the grid was shuffled", "a vowel was bought", "the guess was right",
             "the guess was wrong", "a saved game was continued", "the level stands", "the game is saved" }) {
        std::string line = std::string("CPlayState - ") + play;
        printf(" %s(%d)", play, m_game.LogCount(line));
    }
    printf(" party rounds(%d) party grids(%d)", m_game.LogCount("Party round: phrase "), m_game.LogCount("Party grid: "));
    printf("\n");
    std::string all;
    for (const std::string& f : faults)
        all += f + "\n";
    EXPECT_TRUE(faults.empty()) << "seed " << seed << ": " << faults.size() << " faults\n" << all;
}
