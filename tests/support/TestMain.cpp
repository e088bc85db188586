// The shared test entry: every test binary runs headless and never touches the real user's files.
// Everything a test makes in the temporary folder lands in one folder of this process's own (named
// with its process id, so the sweep after a CTest run can tell one whose process is gone), which is
// removed when the tests end, whatever they left in it: a test that fails before its clean-up, or a
// game it started and killed. What a crash or a time-out's kill leaves, CTest's sweep removes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/TestEnv.h"

int main(int argc, char** argv)
{
    // Headless unless a test run chose otherwise (the window tests start their own X server).
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string root = lextest::MakeTempDir(("lextest-" + std::to_string(getpid())).c_str());
    // Other users may pass through it, as through the system's temporary folder: a test runs the
    // server as an unprivileged user over a folder of its own that it opens to it.
    chmod(root.c_str(), 0755);
    setenv("TMPDIR", root.c_str(), 1);
    // A private home for this process: preferences, saved games and logs land in a temporary folder.
    std::string home = lextest::MakeTempDir("lexhome");
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    lextest::RemoveTree(root);
    return rc;
}
