// The shared test entry: every test binary runs headless and never touches the real user's files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "support/TestEnv.h"

int main(int argc, char** argv)
{
    // Headless unless a test run chose otherwise (the window tests start their own X server).
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // A private home for this process: preferences, saved games and logs land in a temporary folder.
    std::string home = lextest::MakeTempDir("lexhome");
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    lextest::RemoveTree(home);
    return rc;
}
