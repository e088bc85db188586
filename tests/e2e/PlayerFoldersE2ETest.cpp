// What a start tells the player about the folders the game keeps its files in: a second copy started
// for a player whose copy runs already says so and ends without touching the player's files (the
// first copy would otherwise have undone them, or they the first's, at the next save); a settings
// folder that cannot be written is named in a box, and the game goes on; a lock that is no plain file
// (a FIFO, a symbolic link) is refused with a box, never hung on nor run without; a player deleted takes their
// saved game along, which no other player could ever continue.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/host/InstanceLock.h"
#include "std/HostClock.h"
#include "game/kit/CommandIds.h"
#include "support/GameUnderX.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

TEST(PlayerFoldersE2E, ASecondCopyForTheSamePlayerSaysSoAndLeavesTheFilesAlone)
{
    std::string home = lextest::MakeTempDir("lexonecopy");
    std::string config = home + "/config/lexitrope2";
    ASSERT_EQ(system(("mkdir -p '" + config + "' '" + home + "/data'").c_str()), 0);
    const std::string prefs = "Info:Game=Lexitrope 2\nUser0:Name=first\n";
    ASSERT_TRUE(lextest::WriteFile(config + "/preferences", prefs));
    // The first copy, as far as the lock goes: this process holds it.
    host::InstanceLock first;
    ASSERT_EQ(first.Init(config + "/lock", 0), host::InstanceLock::kHeld);

    // No display answers the box on stderr (a player sees it on the screen).
    std::string line = "env HOME='" + home + "' XDG_CONFIG_HOME='" + home + "/config' XDG_DATA_HOME='" + home
        + "/data' DISPLAY=:9999 SDL_AUDIODRIVER=dummy '" LEX_GAME_EXE "' --windowed --data '" LEX_DATA_DIR
          "' 2>&1";
    FILE* p = popen(line.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_NE(out.find("Lexitrope 2 is already running."), std::string::npos) << out;
    EXPECT_EQ(lextest::ReadText(config + "/preferences"), prefs) << "the second copy wrote the preferences";
    EXPECT_EQ(system(("test -z \"$(ls -A '" + home + "/data')\"").c_str()), 0)
        << "the second copy wrote the user folder";
    lextest::RemoveTree(home);
}

// Something other than a plain file where the lock is kept: a FIFO, whose open would wait for a
// writer for good, or a symbolic link, which would lead the lock elsewhere. The start refuses it with
// a box that names the path, and ends.
TEST(PlayerFoldersE2E, ALockThatIsNoPlainFileIsRefusedWithABox)
{
    const struct {
        const char* name;
        const char* make; // the shell command that puts it at the lock's path, $L
    } cases[] = {
        { "FIFO", "mkfifo \"$L\"" },
        { "symbolic link", "touch \"$L.target\" && ln -s \"$L.target\" \"$L\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string home = lextest::MakeTempDir("lexlockkind");
        std::string config = home + "/config/lexitrope2";
        ASSERT_EQ(system(("mkdir -p '" + config + "' && L='" + config + "/lock' && " + c.make).c_str()), 0);
        std::string outPath = home + "/output.txt";
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(out, 0);
        // Without a display the box's text goes to the error output.
        pid_t game = lextest::Spawn({ "env", "-u", "DISPLAY", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                        "HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                                        "XDG_CONFIG_HOME=" + home + "/config", LEX_GAME_EXE, "--windowed", "--data",
                                        LEX_DATA_DIR },
            out, lextest::ErrorOutput::kWithOutput);
        close(out);
        ASSERT_GT(game, 0);
        int status = -1;
        bool ended = false;
        for (uint32_t start = host::ClockMs(); !ended && host::ClockMs() - start < lextest::kPatienceMs;) {
            ended = waitpid(game, &status, WNOHANG) == game;
            if (!ended)
                host::ClockSleep(100);
        }
        if (!ended)
            lextest::StopChild(&game, SIGKILL);
        std::string said = lextest::ReadText(outPath);
        EXPECT_TRUE(ended) << "the start did not end (it hung on the lock, or ran on without one): " << said;
        EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 1) << said;
        EXPECT_NE(said.find("Lexitrope 2 cannot make sure it runs only once."), std::string::npos) << said;
        EXPECT_NE(said.find(config + "/lock"), std::string::npos) << "the box does not name the lock: " << said;
        lextest::RemoveTree(home);
    }
}

TEST(PlayerFoldersE2E, ASettingsFolderThatCannotBeWrittenIsNamedAndTheGameGoesOn)
{
    std::string home = lextest::MakeTempDir("lexrosettings");
    // No settings folder can be made under /proc, even by the superuser.
    const std::string config = "/proc/self/lexitrope2-settings";
    std::string outPath = home + "/output.txt";
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(out, 0);
    // Without a display the box's text goes to the error output.
    pid_t game
        = lextest::Spawn({ "env", "-u", "DISPLAY", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                             "HOME=" + home, "XDG_DATA_HOME=" + home + "/data", "XDG_CONFIG_HOME=" + config,
                             LEX_GAME_EXE, "--windowed", "--data", LEX_DATA_DIR },
            out, lextest::ErrorOutput::kWithOutput);
    close(out);
    ASSERT_GT(game, 0);
    // The game goes on past the box: it copies the phrase database into the user folder.
    const std::string phrases = home + "/data/LEXITROPE2/Lexitrope2.dat";
    std::vector<uint8_t> bytes;
    for (uint32_t start = host::ClockMs(); host::ClockMs() - start < lextest::kPatienceMs;) {
        if (lextest::ReadFile(phrases, &bytes) && !bytes.empty())
            break;
        host::ClockSleep(100);
    }
    lextest::StopChild(&game, SIGKILL);
    std::string said = lextest::ReadText(outPath);
    EXPECT_NE(said.find("Lexitrope 2 cannot save your settings."), std::string::npos) << said;
    EXPECT_NE(said.find(config + "/lexitrope2"), std::string::npos)
        << "the box does not name the folder: " << said;
    EXPECT_FALSE(bytes.empty()) << "the game did not go on past the box: " << said;
    lextest::RemoveTree(home);
}

class PlayerFoldersWindowE2E : public lextest::GameWindowTest {
protected:
    PlayerFoldersWindowE2E()
        : GameWindowTest("players")
    {
    }
};

TEST_F(PlayerFoldersWindowE2E, ADeletedPlayerTakesTheirSavedGameAlong)
{
    // Two players, the first chosen, with a saved game each that looks whole (size, version, mode).
    const std::string first = "11111111-2222-3333-44-55-66-77-88-99-AA-BB",
                      second = "CCCCCCCC-DDDD-EEEE-FF-00-11-22-33-44-55-66";
    std::string saved(100000, 'q');
    saved[99905] = 3; // the format's version
    saved[99910] = 0; // Classic
    ASSERT_EQ(system(("mkdir -p '" + m_game.UserFile("") + "'").c_str()), 0);
    for (const std::string& guid : { first, second })
        ASSERT_TRUE(lextest::WriteFile(m_game.UserFile("Lexitrope2_" + guid + ".sav"), saved));
    ASSERT_TRUE(m_game.StartToTitle(LEX_GAME_EXE, LEX_DATA_DIR,
        { "Misc:DisableWorldRecords=1", "Content:NeverDownload=1", "Misc:NumUsers=2",
            "Misc:DefaultUserGuid=" + first, "User0:Guid=" + first, "User0:Name=Ada", "User1:Guid=" + second,
            "User1:Name=Bo" }));
    ASSERT_TRUE(m_game.WaitForScreen("TITLE"));
    m_game.WaitStill();
    ASSERT_TRUE(m_game.ClickControl(CMD_CHANGE_PROFILE));
    ASSERT_TRUE(m_game.WaitForScreen("USERLIST"));
    m_game.WaitStill();
    ASSERT_TRUE(m_game.ClickControl(CMD_USERLIST_DELETE));
    ASSERT_TRUE(m_game.WaitForScreen("MESSAGEBOX"));
    m_game.WaitStill();
    ASSERT_TRUE(m_game.ClickControl(MB_YES));
    // The list opens again without the player.
    ASSERT_TRUE(m_game.WaitForScreen("USERLIST"));
    m_game.WaitStill();
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(lextest::ReadFile(m_game.UserFile("Lexitrope2_" + first + ".sav"), &bytes))
        << "the deleted player's saved game is still there";
    EXPECT_TRUE(lextest::ReadFile(m_game.UserFile("Lexitrope2_" + second + ".sav"), &bytes))
        << "the other player's saved game went too";
}

} // namespace
