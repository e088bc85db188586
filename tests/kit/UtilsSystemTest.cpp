// The clipboard, files and folders, the browser launcher, the sound waits and the trace line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "game/kit/QorLog.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsSystem.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "platform/host/LinkOpener.h"
#include "platform/host/fake/ScriptedLinks.h"
#include "platform/win/Clock.h"
#include "support/TestEnv.h"

namespace {

// Exercises the system helpers, with scripted links recording the addresses handed over, a fake
// clock measuring the waits and temporary folders holding the files. Contents reads the trace log
// back for comparison and returns a marker text when the file cannot be read, so a failed read is
// not mistaken for an empty log. The last test switches the globals g_bUseAppLog and g_bGameActive
// directly and leaves both false.
std::string Contents(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!lextest::ReadFile(path, &bytes))
        return "<unreadable>";
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(UtilsSystem, ClipboardCarriesTheTerminator)
{
    ASSERT_EQ(Utils_SetClipboardText("hello"), 1);
    char buf[256];
    // Filled with a non-zero byte, so the string can end after "hello" only if the terminator came
    // from the clipboard.
    memset(buf, 'x', sizeof(buf));
    ASSERT_EQ(Utils_GetClipboardText(buf, 255), 1);
    EXPECT_STREQ(buf, "hello");
    // At most size bytes, no terminator added.
    memset(buf, 0, sizeof(buf));
    ASSERT_EQ(Utils_GetClipboardText(buf, 3), 1);
    // The string ends after three characters because the buffer was zeroed first.
    EXPECT_STREQ(buf, "hel");
    EXPECT_EQ(Utils_GetClipboardText(nullptr, 3), 0);
    EXPECT_EQ(Utils_GetClipboardText(buf, 0), 0);
    EXPECT_EQ(Utils_SetClipboardText(nullptr), 0);
}

TEST(UtilsSystem, FilesAndTheDataFolder)
{
    std::string dir = lextest::MakeTempDir("utilssys");
    std::string file = dir + "/here.txt";
    ASSERT_TRUE(lextest::WriteFile(file, std::string("x")));
    EXPECT_TRUE(Utils_ExistFile(file.c_str()));
    EXPECT_FALSE(Utils_ExistFile((dir + "/missing").c_str()));
    EXPECT_FALSE(Utils_ExistFile(nullptr));

    {
        // Points the data folder into the temporary one, so the lookup works under a path that the
        // test removes afterwards.
        lextest::ScopedEnv env("XDG_DATA_HOME", (dir + "/share").c_str());
        char buf[512];
        ASSERT_TRUE(Utils_GetFolderPath(buf, UTILS_FOLDER_APPDATA, false));
        // Position 0 means that the result starts with the redirected folder; a subfolder may
        // follow.
        EXPECT_EQ(std::string(buf).find(dir + "/share"), 0u) << buf;
        struct stat st;
        // The test never made this folder, so its presence shows that the lookup created it.
        EXPECT_EQ(stat((dir + "/share").c_str(), &st), 0);
        EXPECT_FALSE(Utils_GetFolderPath(buf, 26, true));
    }
    lextest::RemoveTree(dir);
}

TEST(UtilsSystem, BrowseWebHandsTheAddressToTheOpener)
{
    host::ScriptedLinks links;
    links.m_bResult = true;
    EXPECT_EQ(Utils_BrowseWeb("http://example.invalid/a b"), 1);
    links.m_bResult = false;
    EXPECT_EQ(Utils_BrowseWeb("http://example.invalid/down"), 0);
    ASSERT_EQ(links.Opened().size(), 2u);
    EXPECT_EQ(links.Opened()[0], "http://example.invalid/a b");
    EXPECT_EQ(Utils_BrowseWeb(nullptr), 0);
    EXPECT_EQ(Utils_BrowseWebFormal("http://example.invalid/"), 0);
    // Still two: neither the null address nor the formal call reached the opener.
    EXPECT_EQ(links.Opened().size(), 2u);
}

TEST(UtilsSystem, SoundWaitsBlockForTheirTime)
{
    host::FakeClock clock(1000);
    // No engine: nothing to advance, but the wait still takes its time.
    Utils_UpdateSoundEffectsSnooze(40);
    EXPECT_GE(clock.Now(), 1040u);
    // The wait may run past 1000 + 40 by a few milliseconds, but must end before 1050.
    EXPECT_LT(clock.Now(), 1050u);
    DWORD before = clock.Now();
    Utils_QuickFadeSound("GAME_NONE", 100); // no sound manager: no wait
    EXPECT_EQ(clock.Now(), before);
}

TEST(UtilsSystem, LogTraceWritesOnlyWhileLoggingIsOn)
{
    std::string dir = lextest::MakeTempDir("utilstrace");
    std::string path = dir + "/trace.log";
    ASSERT_TRUE(g_Log.Init(path.c_str(), true, false));
    g_bUseAppLog = false;
    Utils_LogTrace("hidden %d\n", 1);
    g_bUseAppLog = true;
    Utils_LogTrace("shown %d %s\n", 2, "x");
    std::string longLine(600, 'z');
    Utils_LogTrace("%s", longLine.c_str());
    g_bUseAppLog = false;
    // The log is closed before it is read back, so no text can still be waiting in a buffer.
    g_Log.Term();
    // The line traced while logging was off is absent, and the 600 characters are cut to 511.
    EXPECT_EQ(Contents(path), "shown 2 x\n" + std::string(511, 'z'));
    lextest::RemoveTree(dir);

    g_bGameActive = true;
    EXPECT_FALSE(Utils_IsDemoPlay());
    g_bGameActive = false;
    EXPECT_TRUE(Utils_IsDemoPlay());
    EXPECT_EQ(Utils_HeapSize(0, "x"), 0);
}
