// A second copy of the program started for a player whose copy runs already: it says so and ends
// without touching the player's files, which the first copy would otherwise have undone, or would
// have undone the second's, at its next save.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "platform/host/InstanceLock.h"
#include "support/TestEnv.h"

namespace {

TEST(OneCopyE2E, ASecondCopyForTheSamePlayerSaysSoAndLeavesTheFilesAlone)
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
        + "/data' DISPLAY=:9999 SDL_AUDIODRIVER=dummy '" LEX_GAME_EXE "' --windowed --data '" LEX_DATA_DIR "' 2>&1";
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
    EXPECT_EQ(system(("test -z \"$(ls -A '" + home + "/data')\"").c_str()), 0) << "the second copy wrote the user folder";
    lextest::RemoveTree(home);
}

} // namespace
