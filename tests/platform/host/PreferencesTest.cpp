// The preferences file: its exact lines, values that survive a restart of the program, a write that
// fails half-way without harm to the old file, damaged lines, and the escaping of awkward texts.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/host/Preferences.h"
#include "support/TestEnv.h"

namespace {

std::string ReadText(const std::string& sPath)
{
    std::vector<uint8_t> bytes;
    if (!lextest::ReadFile(sPath, &bytes))
        return "<missing>";
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> FolderEntries(const std::string& sDir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(sDir, ec))
        names.push_back(e.path().filename().string());
    return names;
}

// Writes a little of what it is asked to, then fails as a full disk does.
ssize_t WriteHalfThenFail(int fd, const void* p, size_t n)
{
    static bool s_bWrote = false;
    if (!s_bWrote && n > 1) {
        s_bWrote = true;
        return ::write(fd, p, n / 2);
    }
    s_bWrote = false;
    errno = ENOSPC;
    return -1;
}

int s_nRenames = 0;
int CountingRename(const char* from, const char* to)
{
    ++s_nRenames;
    return ::rename(from, to);
}

const char* const kAwkward = "a=b\\c\nd\re\t\x01=\\";

// The child halves of the restart test: each runs in a freshly started copy of this test program,
// which made its own private home folder at start; it removes that on the way out.
void ExitChild(bool bOk, int nFailCode)
{
    const char* pszHome = getenv("HOME");
    const char* pszParentHome = getenv("LEX_PREFS_PARENT_HOME");
    if (pszHome && pszParentHome && std::string(pszHome) != pszParentHome)
        lextest::RemoveTree(pszHome);
    exit(bOk ? 0 : nFailCode);
}

void ChildWrite(const std::string& sPath)
{
    host::Preferences prefs;
    bool bOk = prefs.Init(sPath.c_str()) && prefs.Set("Internal:EnableLogging", "1")
        && prefs.Set("Options:Name", kAwkward);
    ExitChild(bOk, 3);
}

void ChildCheck(const std::string& sPath)
{
    host::Preferences prefs;
    std::string sMusic, sName;
    bool bOk = prefs.Init(sPath.c_str()) && prefs.Get("Options:Music", &sMusic) && sMusic == "75"
        && prefs.Get("Options:Name", &sName) && sName == kAwkward;
    ExitChild(bOk, 4);
}

} // namespace

TEST(Preferences, EscapingRoundTripsAndBrokenEscapesAreRefused)
{
    const char* const texts[] = { "", "plain", "a=b", "==", "line\nbreak", "back\\slash", "\\", "\\n", "cr\r",
        "tab\tbell\x07", "del\x7f", "\xc3\xa9t\xc3\xa9", kAwkward };
    for (const char* t : texts) {
        std::string sEscaped = host::Preferences::Escape(t);
        EXPECT_EQ(sEscaped.find('\n'), std::string::npos) << t;
        EXPECT_EQ(sEscaped.find('\r'), std::string::npos) << t;
        std::string sBack;
        ASSERT_TRUE(host::Preferences::Unescape(sEscaped, &sBack)) << sEscaped;
        EXPECT_EQ(sBack, t);
    }
    EXPECT_EQ(host::Preferences::Escape("a=b\\c\nd"), "a\\=b\\\\c\\nd");
    EXPECT_EQ(host::Preferences::Escape("\x01"), "\\x01");
    std::string sOut;
    for (const char* bad : { "\\", "ab\\", "\\q", "\\x", "\\x4", "\\xg0", "\\x00" })
        EXPECT_FALSE(host::Preferences::Unescape(bad, &sOut)) << bad;
    EXPECT_TRUE(host::Preferences::Unescape("\\x4A\\x4b", &sOut));
    EXPECT_EQ(sOut, "JK");
}

TEST(Preferences, EveryChangeRewritesTheFileInKeyOrder)
{
    std::string sDir = lextest::MakeTempDir("prefs");
    std::string sPath = sDir + "/lexitrope2/preferences"; // the folder is made on the first write
    host::Preferences prefs;
    ASSERT_TRUE(prefs.Init(sPath.c_str()));
    EXPECT_EQ(prefs.GetCount(), 0u);
    EXPECT_EQ(ReadText(sPath), "<missing>");
    ASSERT_TRUE(prefs.Set("Options:Name", "a=b\nc"));
    EXPECT_EQ(ReadText(sPath), "Options:Name=a\\=b\\nc\n");
    ASSERT_TRUE(prefs.Set("Internal:EnableLogging", "1"));
    ASSERT_TRUE(prefs.Set("Options:Name", ""));
    EXPECT_EQ(ReadText(sPath), "Internal:EnableLogging=1\nOptions:Name=\n");
    std::string sValue;
    EXPECT_TRUE(prefs.Get("Options:Name", &sValue));
    EXPECT_EQ(sValue, "");
    EXPECT_FALSE(prefs.Get("Options:Missing", &sValue));
    EXPECT_FALSE(prefs.Set("", "no key"));
    EXPECT_EQ(FolderEntries(sDir + "/lexitrope2"), std::vector<std::string> { "preferences" });
    lextest::RemoveTree(sDir);
}

TEST(Preferences, AGroupOfChangesIsOneRewrite)
{
    std::string sDir = lextest::MakeTempDir("prefs");
    std::string sPath = sDir + "/preferences";
    host::Preferences prefs;
    ASSERT_TRUE(prefs.Init(sPath.c_str()));
    prefs.SetRenameTap(&CountingRename);
    s_nRenames = 0;
    prefs.BeginGroup();
    prefs.BeginGroup(); // groups nest: only the outermost writes
    for (int i = 0; i < 74; ++i)
        ASSERT_TRUE(prefs.Set("User0:Key" + std::to_string(i), std::to_string(i)));
    EXPECT_TRUE(prefs.EndGroup());
    EXPECT_EQ(s_nRenames, 0);
    EXPECT_EQ(ReadText(sPath), "<missing>");
    EXPECT_TRUE(prefs.EndGroup());
    EXPECT_EQ(s_nRenames, 1);
    host::Preferences other;
    ASSERT_TRUE(other.Init(sPath.c_str()));
    EXPECT_EQ(other.GetCount(), 74u);

    // A group that changes nothing writes nothing; outside a group every change is a rewrite again.
    prefs.BeginGroup();
    ASSERT_TRUE(prefs.Set("User0:Key1", "1"));
    EXPECT_TRUE(prefs.EndGroup());
    EXPECT_EQ(s_nRenames, 1);
    ASSERT_TRUE(prefs.Set("User0:Key1", "one"));
    EXPECT_EQ(s_nRenames, 2);

    // A group's failed write keeps its changes for the next write; Term writes an open group's.
    prefs.SetWriteTap(&WriteHalfThenFail);
    prefs.BeginGroup();
    ASSERT_TRUE(prefs.Set("User0:Key2", "two"));
    EXPECT_FALSE(prefs.EndGroup());
    prefs.SetWriteTap(nullptr);
    prefs.BeginGroup();
    ASSERT_TRUE(prefs.Set("User0:Key3", "three"));
    prefs.Term();
    ASSERT_TRUE(other.Init(sPath.c_str()));
    std::string sValue;
    EXPECT_TRUE(other.Get("User0:Key2", &sValue));
    EXPECT_EQ(sValue, "two");
    EXPECT_TRUE(other.Get("User0:Key3", &sValue));
    EXPECT_EQ(sValue, "three");
    EXPECT_EQ(FolderEntries(sDir), std::vector<std::string> { "preferences" });
    lextest::RemoveTree(sDir);
}

TEST(Preferences, DefaultPathFollowsTheXdgConfigFolder)
{
    std::string sConfig = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    std::string sHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", "/cfg/here", 1);
    EXPECT_EQ(host::Preferences::DefaultPath(), "/cfg/here/lexitrope2/preferences");
    setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(host::Preferences::DefaultPath(), "/home/player/.config/lexitrope2/preferences");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(host::Preferences::DefaultPath(), "/home/player/.config/lexitrope2/preferences");
    setenv("XDG_CONFIG_HOME", sConfig.c_str(), 1);
    setenv("HOME", sHome.c_str(), 1);

    // Init without a path uses it.
    host::Preferences prefs;
    ASSERT_TRUE(prefs.Init());
    EXPECT_EQ(prefs.GetPath(), sConfig + "/lexitrope2/preferences");
    ASSERT_TRUE(prefs.Set("Options:Sound", "1"));
    EXPECT_EQ(ReadText(sConfig + "/lexitrope2/preferences"), "Options:Sound=1\n");
}

TEST(PreferencesDeathTest, ValuesSurviveARestartOfTheProgram)
{
    // Each child is this test program started afresh with only this test selected; it runs the test
    // from the top, so the folder is handed down through the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* pszDir = getenv("LEX_PREFS_RESTART_DIR");
    std::string sDir = pszDir ? pszDir : lextest::MakeTempDir("prefs");
    setenv("LEX_PREFS_RESTART_DIR", sDir.c_str(), 1);
    setenv("LEX_PREFS_PARENT_HOME", getenv("HOME"), 0);
    std::string sPath = sDir + "/lexitrope2/preferences";

    EXPECT_EXIT(ChildWrite(sPath), ::testing::ExitedWithCode(0), "");

    host::Preferences prefs;
    ASSERT_TRUE(prefs.Init(sPath.c_str()));
    std::string sLogging, sName;
    EXPECT_TRUE(prefs.Get("Internal:EnableLogging", &sLogging));
    EXPECT_EQ(sLogging, "1");
    EXPECT_TRUE(prefs.Get("Options:Name", &sName));
    EXPECT_EQ(sName, kAwkward);
    ASSERT_TRUE(prefs.Set("Options:Music", "75"));

    EXPECT_EXIT(ChildCheck(sPath), ::testing::ExitedWithCode(0), "");

    unsetenv("LEX_PREFS_RESTART_DIR");
    unsetenv("LEX_PREFS_PARENT_HOME");
    lextest::RemoveTree(sDir);
}

TEST(Preferences, AWriteThatFailsHalfWayLeavesThePreviousFile)
{
    std::string sDir = lextest::MakeTempDir("prefs");
    std::string sPath = sDir + "/preferences";
    host::Preferences prefs;
    ASSERT_TRUE(prefs.Init(sPath.c_str()));
    ASSERT_TRUE(prefs.Set("Options:Music", "75"));
    ASSERT_TRUE(prefs.Set("Options:Sound", "50"));
    const std::string sBefore = ReadText(sPath);

    prefs.SetWriteTap(&WriteHalfThenFail);
    EXPECT_FALSE(prefs.Set("Options:Music", "10"));
    EXPECT_FALSE(prefs.Set("Options:Theme", "night"));
    EXPECT_EQ(ReadText(sPath), sBefore);
    EXPECT_EQ(FolderEntries(sDir), std::vector<std::string> { "preferences" }); // no temporary left behind
    host::Preferences other;
    ASSERT_TRUE(other.Init(sPath.c_str()));
    std::string sValue;
    EXPECT_TRUE(other.Get("Options:Music", &sValue));
    EXPECT_EQ(sValue, "75");

    // The changes were kept in memory and go out with the next write that works.
    EXPECT_TRUE(prefs.Get("Options:Music", &sValue));
    EXPECT_EQ(sValue, "10");
    prefs.SetWriteTap(nullptr);
    ASSERT_TRUE(prefs.Set("Options:Theme", "night"));
    EXPECT_EQ(ReadText(sPath), "Options:Music=10\nOptions:Sound=50\nOptions:Theme=night\n");

    // A folder that cannot be made: the change fails, nothing crashes.
    ASSERT_TRUE(lextest::WriteFile(sDir + "/file", "x"));
    host::Preferences blocked;
    ASSERT_TRUE(blocked.Init((sDir + "/file/lexitrope2/preferences").c_str()));
    EXPECT_FALSE(blocked.Set("Options:Music", "1"));

    // Something at the path that cannot be read: the store lives in memory and never replaces it.
    std::filesystem::create_directories(sDir + "/unreadable/keep");
    host::Preferences unreadable;
    EXPECT_FALSE(unreadable.Init((sDir + "/unreadable").c_str()));
    EXPECT_FALSE(unreadable.Set("Options:Music", "1"));
    EXPECT_TRUE(unreadable.Get("Options:Music", &sValue));
    EXPECT_TRUE(std::filesystem::is_directory(sDir + "/unreadable/keep"));
    lextest::RemoveTree(sDir);
}

TEST(Preferences, DamagedLinesAreSkippedAndTheRestIsKept)
{
    std::string sDir = lextest::MakeTempDir("prefs");
    std::string sPath = sDir + "/preferences";
    std::string sText = "Options:Music=75\n"
                        "no equals sign here\n"
                        "=value without a key\n"
                        "Options:Bad=trailing backslash\\\n"
                        "Options:Odd=\\q unknown escape\n"
                        "\n"
                        "Options:Sound=50\n"
                        "\xff\xfe\x01 binary = junk \\x0\n";
    sText += std::string("Options:Nul=a\0b\n", 16);
    sText += std::string(100000, 'k') + "=long line\n";
    sText += "Options:Last=no line feed at the end";
    ASSERT_TRUE(lextest::WriteFile(sPath, sText));

    host::Preferences prefs;
    ASSERT_TRUE(prefs.Init(sPath.c_str()));
    std::string sValue;
    EXPECT_TRUE(prefs.Get("Options:Music", &sValue));
    EXPECT_EQ(sValue, "75");
    EXPECT_TRUE(prefs.Get("Options:Sound", &sValue));
    EXPECT_EQ(sValue, "50");
    EXPECT_TRUE(prefs.Get("Options:Last", &sValue));
    EXPECT_EQ(sValue, "no line feed at the end");
    EXPECT_TRUE(prefs.Get(std::string(100000, 'k'), &sValue));
    for (const char* pszKey : { "Options:Bad", "Options:Odd", "Options:Nul", "no equals sign here", "" })
        EXPECT_FALSE(prefs.Get(pszKey, &sValue)) << pszKey;
    EXPECT_EQ(prefs.GetCount(), 4u);

    // The next write keeps every good line.
    ASSERT_TRUE(prefs.Set("Options:Music", "80"));
    host::Preferences again;
    ASSERT_TRUE(again.Init(sPath.c_str()));
    EXPECT_EQ(again.GetCount(), 4u);
    EXPECT_TRUE(again.Get("Options:Sound", &sValue));
    EXPECT_EQ(sValue, "50");
    lextest::RemoveTree(sDir);
}
