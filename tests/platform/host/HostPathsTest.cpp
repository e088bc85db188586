// The user and resources folders and sorted listings: where every file of the game is found.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "platform/host/HostPaths.h"
#include "support/TestEnv.h"

using namespace host;

namespace {

// A path that does not exist gives false, and a symbolic link counts as what it points to, since
// stat follows links.
bool IsDir(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

TEST(HostPaths, UserDirFollowsXdgDataHomeAndIsCreated)
{
    std::string tmp = lextest::MakeTempDir("lexpaths");
    {
        // Neither xdg nor deep exists yet, so UserDir has to create the missing parents as well as
        // its own folder.
        lextest::ScopedEnv xdg("XDG_DATA_HOME", (tmp + "/xdg/deep").c_str());
        std::string dir = UserDir();
        EXPECT_EQ(dir, tmp + "/xdg/deep/LEXITROPE2/");
        EXPECT_TRUE(IsDir(dir));
    }
    {
        // Unset or relative: under the home folder.
        lextest::ScopedEnv home("HOME", (tmp + "/home").c_str());
        lextest::ScopedEnv xdg("XDG_DATA_HOME", "relative/path");
        EXPECT_EQ(UserDir(), tmp + "/home/.local/share/LEXITROPE2/");
        lextest::ScopedEnv unset("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(UserDir(), tmp + "/home/.local/share/LEXITROPE2/");
        EXPECT_TRUE(IsDir(tmp + "/home/.local/share/LEXITROPE2"));
    }
    {
        // A file where the folder should be: no folder, and no pretending.
        lextest::WriteFile(tmp + "/blocked", "x");
        // No folder can be made beneath a regular file, and the empty string is how UserDir
        // reports that.
        lextest::ScopedEnv xdg("XDG_DATA_HOME", (tmp + "/blocked").c_str());
        EXPECT_EQ(UserDir(), "");
    }
    lextest::RemoveTree(tmp);
}

TEST(HostPaths, ResourcesDirPrefersTheOptionThenTheEnvironmentThenBesideTheProgram)
{
    lextest::ScopedEnv env("LEXITROPE2_DATA", nullptr);
    EXPECT_EQ(ResourcesDir(), ProgramDir() + "data/");
    EXPECT_EQ(ProgramDir().back(), '/');
    // This value has no closing slash and the option set below has one; both results end in
    // exactly one.
    lextest::ScopedEnv set("LEXITROPE2_DATA", "/opt/lex/data");
    EXPECT_EQ(ResourcesDir(), "/opt/lex/data/");
    SetResourcesDir("/srv/given/");
    EXPECT_EQ(ResourcesDir(), "/srv/given/");
    SetResourcesDir("");
    EXPECT_EQ(ResourcesDir(), "/opt/lex/data/");
    // The option is not tied to a scope as the variables are, so it is cleared by hand for later
    // tests.
    SetResourcesDir(nullptr);
}

TEST(HostPaths, ListDirSortsByNameWithoutCaseAndMarksFolders)
{
    std::string tmp = lextest::MakeTempDir("lexlist");
    for (const char* f : { "b.rez", "A.tez", "a.tez", "C", "_x", "10.pcx", "9.pcx" })
        lextest::WriteFile(tmp + "/" + f, "x");
    mkdir((tmp + "/Bsub").c_str(), 0755);
    std::vector<DirEntry> list;
    ASSERT_TRUE(ListDir(tmp, &list));
    std::vector<std::string> names;
    for (auto& e : list)
        names.push_back(e.sName);
    // Names compare as lower case: '_' (0x5F) comes before 'a' (0x61) but would follow 'C' (0x43).
    // Digits compare as characters, so "10.pcx" precedes "9.pcx", and "A.tez" goes first where
    // only case differs.
    EXPECT_EQ(names,
        (std::vector<std::string> { "10.pcx", "9.pcx", "_x", "A.tez", "a.tez", "b.rez", "Bsub", "C" }));
    for (auto& e : list)
        EXPECT_EQ(e.bDirectory, e.sName == "Bsub") << e.sName;
    // The list still holds the eight entries from above, so a failed call must empty it.
    EXPECT_FALSE(ListDir(tmp + "/missing", &list));
    EXPECT_TRUE(list.empty());
    lextest::RemoveTree(tmp);
}
