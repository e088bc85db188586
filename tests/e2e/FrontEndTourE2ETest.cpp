// The front end as a player clicks through it: under a private X server the game goes from the
// title to the mode, options, profile list, profile name, high-score and phrase-creation screens and
// back, each photographed from outside the program; no two of them look alike and the log names no
// resource that failed to load on the way.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "std/ClockWait.h"
#include "std/HostClock.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

using lextest::RunTool;

class FrontEndTour : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sDir = lextest::MakeTempDir("lextour");
        ASSERT_TRUE(m_x.Start(1280, 1024)) << m_x.Error();
        m_x.UseInThisProcess();
        setenv("LSAN_OPTIONS", "suppressions=" LEX_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0", 0);
    }
    void TearDown() override
    {
        lextest::StopChild(&m_game, SIGKILL);
        m_x.Stop();
        lextest::RemoveTree(m_sDir);
    }
    static std::string UserFile(const char* name)
    {
        return std::string(getenv("XDG_DATA_HOME")) + "/LEXITROPE2/" + name;
    }
    static std::string ReadText(const std::string& path)
    {
        std::vector<uint8_t> bytes;
        lextest::ReadFile(path, &bytes);
        return std::string(bytes.begin(), bytes.end());
    }
    static std::string Log() { return ReadText(UserFile("LEXITROPE2.log")); }
    bool WaitForLog(const std::string& line)
    {
        uint32_t start = host::ClockMs();
        while (host::ClockMs() - start < lextest::kPatienceMs) {
            if (Log().find(line) != std::string::npos)
                return true;
            host::ClockSleep(50);
        }
        return false;
    }
    void StartGame()
    {
        std::string config = std::string(getenv("XDG_CONFIG_HOME"));
        mkdir(config.c_str(), 0700);
        config += "/lexitrope2";
        mkdir(config.c_str(), 0700);
        // The log on, and no online high scores: the tour stays on this machine.
        lextest::WriteFile(config + "/preferences", std::string("Internal:EnableLogging=1\nMisc:DisableWorldRecords=1\n"));
        m_game = lextest::Spawn({ LEX_GAME_EXE, "--windowed", "--data", LEX_DATA_DIR });
        ASSERT_GT(m_game, 0);
        uint32_t start = host::ClockMs();
        lextest::WindowPlace g;
        bool found = false;
        while (!found && host::ClockMs() - start < lextest::kPatienceMs) {
            found = m_x.FindWindow("^Lexitrope 2$", &g, &m_sWindow);
            if (!found)
                host::ClockSleep(100);
        }
        ASSERT_TRUE(found) << "no window named Lexitrope 2 appeared";
        m_nX = g.x;
        m_nY = g.y;
    }
    bool Shot(std::vector<uint8_t>* out) { return m_x.PhotographArea(m_nX, m_nY, 1024, 768, out); }
    static int Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        return lextest::PictureDifferences(a, b);
    }
    // Waits until two photographs half a second apart show the same picture (transitions and
    // fades are over), at most the patience; the last photograph.
    std::vector<uint8_t> Settle()
    {
        std::vector<uint8_t> last, shot;
        uint32_t start = host::ClockMs();
        host::ClockSleep(300);
        Shot(&last);
        while (host::ClockMs() - start < lextest::kPatienceMs) {
            host::ClockSleep(500);
            if (!Shot(&shot))
                continue;
            // A blinking cursor or a small looping animation may differ; a transition changes far more.
            if (Differences(last, shot) < 40)
                return shot;
            last.swap(shot);
        }
        ADD_FAILURE() << "the screen never settled";
        return last;
    }
    // Photographs the settled screen, under a name kept for a look by eye.
    std::vector<uint8_t> Photo(const std::string& name)
    {
        std::vector<uint8_t> shot = Settle();
        const char* keep = getenv("LEX_TOUR_PHOTOS");
        m_x.KeepPhotograph((keep && *keep ? std::string(keep) : m_sDir) + "/" + name + ".png");
        return shot;
    }
    void Focus()
    {
        EXPECT_EQ(RunTool({ "xdotool", "windowfocus", "--sync", m_sWindow }, nullptr), 0);
    }
    void Click(int x, int y)
    {
        Focus();
        EXPECT_EQ(RunTool({ "xdotool", "mousemove", std::to_string(m_nX + x), std::to_string(m_nY + y), "sleep", "0.2",
                      "mousedown", "1", "sleep", "0.1", "mouseup", "1" },
                      nullptr),
            0);
    }
    void Key(const char* key, bool settle = true)
    {
        Focus();
        EXPECT_EQ(RunTool({ "xdotool", "key", "--clearmodifiers", key }, nullptr), 0);
        if (settle)
            Settle();
    }
    void Type(const char* text)
    {
        Focus();
        EXPECT_EQ(RunTool({ "xdotool", "type", "--delay", "60", text }, nullptr), 0);
    }

    std::string m_sDir;
    lextest::XServer m_x;
    std::string m_sWindow;
    pid_t m_game = -1;
    int m_nX = 0, m_nY = 0;
};

} // namespace

TEST_F(FrontEndTour, FromTheTitleToEveryScreenAndBack)
{
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitForLog("CGameMgr::Init() - Exit"));
    host::ClockSleep(500);
    Key("space"); // past the logo
    std::vector<std::pair<std::string, std::vector<uint8_t>>> shots;
    shots.emplace_back("title", Photo("title"));

    Click(231, 602); // Play
    shots.emplace_back("mode", Photo("mode"));
    Key("Escape");
    Click(91, 719); // Options
    shots.emplace_back("options", Photo("options"));
    Key("Escape");
    Click(337, 44); // Change player
    shots.emplace_back("profiles", Photo("profiles"));
    // New, below the list box (460 x 470, centred): the name dialog follows.
    Click(512 - 112, 384 - 235 + 400);
    shots.emplace_back("profile-name", Photo("profile-name"));
    Type("Tourist");
    Key("Return");
    Settle(); // a click during the box's closing transition is dropped
    Click(231, 719); // Scores: with online scores off the score-name step closes at once
    shots.emplace_back("scores", Photo("scores"));
    Key("Escape");
    Click(924, 59); // Create phrases
    Settle(); // keys pressed during the screen's opening transition are dropped
    Type("a b");
    shots.emplace_back("create", Photo("create"));
    Key("Escape");
    shots.emplace_back("title-again", Photo("title-again"));

    for (size_t i = 0; i + 1 < shots.size(); i++)
        for (size_t j = i + 1; j + 1 < shots.size(); j++)
            EXPECT_GT(Differences(shots[i].second, shots[j].second), 100)
                << shots[i].first << " and " << shots[j].first << " look alike";
    // Back on the title, which greets the new profile now: only that line differs.
    EXPECT_LT(Differences(shots.front().second, shots.back().second), 400) << "the tour did not come back to the title";

    std::string log = Log();
    for (const char* bad : { "did not load", "is missing", "failed to load", "Can't load" })
        EXPECT_EQ(log.find(bad), std::string::npos) << bad;
}
