// Player profiles: new profiles, the list's limits and order, lookups, the store layout, the default
// profile and the saved game's file name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/kit/GameMgrOptions.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/User.h"
#include "game/kit/UserMgr.h"
#include "lib/info/QorInfo.h"
#include "platform/host/Preferences.h"
#include "platform/win/Profile.h"
#include "platform/win/WinUtils.h"
#include "support/TestEnv.h"

namespace {

const char* s_pszSystemName = nullptr;

// Returning false leaves buf untouched and sends UpdateDefaultUser down its no-name path.
bool FakeSystemName(char* buf, int size)
{
    if (!s_pszSystemName)
        return false;
    qor_strncpy(buf, s_pszSystemName, (unsigned long)size);
    return true;
}

class UserTest : public ::testing::Test {
protected:
    // The store is redirected before the manager is initialised, and a failure there is fatal, so
    // the test body does not run against some other store.
    void SetUp() override
    {
        m_sDir = lextest::MakeTempDir("users");
        ASSERT_TRUE(InitProfileStore((m_sDir + "/preferences").c_str()));
        CUserMgr::SetSystemNameTap(FakeSystemName);
        s_pszSystemName = nullptr;
        g_UserMgr.Init();
        g_User.Clear();
    }
    void TearDown() override
    {
        // The name tap and the theme lookup are static hooks and would otherwise carry over into
        // the next test.
        CUserMgr::SetSystemNameTap(nullptr);
        CUser::SetThemeLookup(nullptr);
        g_sDefaultTheme[0] = 0;
        g_UserMgr.Init();
        g_User.Clear();
        // Moves the global store off this test's preferences file before the directory is removed.
        InitProfileStore((m_sDir + "/gone").c_str());
        lextest::RemoveTree(m_sDir);
    }
    // Gives a marker for an absent key, so a value saved as empty can be told from one never
    // written.
    static std::string Stored(const char* key)
    {
        std::string v;
        return ProfileStore().Get(key, &v) ? v : "<missing>";
    }
    std::string m_sDir;
};

} // namespace

TEST_F(UserTest, FirstStartTakesTheSystemUsersName)
{
    s_pszSystemName = "Grace Brewster Murray Hopper"; // 28 bytes, cut to 24
    g_UserMgr.UpdateDefaultUser();
    ASSERT_EQ(g_UserMgr.GetNumUsers(), 1);
    EXPECT_STREQ(g_User.GetName(), "Grace Brewster Murray Ho");
    EXPECT_STREQ(g_User.GetScoreName(), "Grace Brewster Murray Ho");
    EXPECT_STREQ(g_User.GetSubmitName(), "Grace Brewster Murray Ho");
    EXPECT_STREQ(g_User.GetSkinName(), "Classic");
    // g_User and the list entry share one GUID, which shows that the current profile is the one
    // just added.
    EXPECT_STREQ(g_User.GetGuid(), g_UserMgr.GetUserAt(0)->GetGuid());
    // The GUID is kept without braces; it also becomes part of the saved game's file name.
    EXPECT_EQ(strchr(g_User.GetGuid(), '{'), nullptr);

    // Already valid: nothing changes.
    g_UserMgr.UpdateDefaultUser();
    EXPECT_EQ(g_UserMgr.GetNumUsers(), 1);
}

TEST_F(UserTest, SystemNamesAreCutAtACharacterBoundary)
{
    // "Zoe Ørsted-Brønnum Ab" takes 23 bytes, because each Ø or ø is two, so the next "å" would
    // fill bytes 24 and 25. The whole letter is dropped and the name ends one byte short of the
    // limit.
    s_pszSystemName = "Zoe Ørsted-Brønnum Abåkesså"; // the 24-byte cut falls inside "å"
    g_UserMgr.UpdateDefaultUser();
    std::string name = g_User.GetName();
    EXPECT_LE(name.size(), 24u);
    EXPECT_EQ(name, "Zoe Ørsted-Brønnum Ab");
}

TEST_F(UserTest, WithoutASystemNameTheGuestHasNoScoreName)
{
    // SetUp left the system name null, so the profile is called Guest and its score name stays
    // empty, both in g_User and in the list.
    g_UserMgr.UpdateDefaultUser();
    ASSERT_EQ(g_UserMgr.GetNumUsers(), 1);
    EXPECT_STREQ(g_User.GetName(), "Guest");
    EXPECT_STREQ(g_User.GetScoreName(), "");
    EXPECT_STREQ(g_UserMgr.GetUserAt(0)->GetScoreName(), "");
}

TEST_F(UserTest, TheBuildsDefaultThemeOnlyWhenItExists)
{
    strcpy(g_sDefaultTheme, "Ocean");
    CUser user;
    ASSERT_TRUE(user.Init("a"));
    EXPECT_STREQ(user.GetSkinName(), "Classic"); // no way to check it
    // With a lookup installed that knows only "Ocean", the build's theme is accepted. "Desert"
    // below is refused by the same lookup and falls back to "Classic".
    CUser::SetThemeLookup([](const char* name) { return strcmp(name, "Ocean") == 0; });
    ASSERT_TRUE(user.Init("a"));
    EXPECT_STREQ(user.GetSkinName(), "Ocean");
    strcpy(g_sDefaultTheme, "Desert");
    ASSERT_TRUE(user.Init("a"));
    EXPECT_STREQ(user.GetSkinName(), "Classic");
    EXPECT_FALSE(user.Init(nullptr));
}

TEST_F(UserTest, TheListHoldsFiveInOrder)
{
    EXPECT_FALSE(g_UserMgr.AddUser("", false));
    EXPECT_FALSE(g_UserMgr.AddUser(nullptr, false));
    const char* names[] = { "Ann", "Bob", "Cy", "Di", "Ed" };
    for (const char* n : names)
        ASSERT_TRUE(g_UserMgr.AddUser(n, false));
    EXPECT_TRUE(g_UserMgr.IsFull());
    EXPECT_FALSE(g_UserMgr.AddUser("Fay", false));
    // Adding with false as the second argument never makes a profile current, even the first one.
    EXPECT_FALSE(g_User.IsValid());

    // Names are matched without regard to case, unlike the GUIDs below.
    EXPECT_EQ(g_UserMgr.GetUserFromName("bOB"), g_UserMgr.GetUserAt(1));
    EXPECT_TRUE(g_UserMgr.ExistUserName("ed"));
    std::string guid = g_UserMgr.GetUserAt(2)->GetGuid();
    EXPECT_EQ(g_UserMgr.GetUserFromGuid(guid.c_str()), g_UserMgr.GetUserAt(2));
    std::string lower = guid;
    for (char& c : lower)
        c = (char)tolower((unsigned char)c);
    // A GUID with no letters equals its own lower-case form, so the case check only means
    // something when the two differ.
    if (lower != guid) {
        EXPECT_EQ(g_UserMgr.GetUserFromGuid(lower.c_str()), nullptr);
    }
    EXPECT_EQ(g_UserMgr.GetUserAt(5), nullptr);
    EXPECT_EQ(g_UserMgr.GetUserAt(-1), nullptr);

    // Deleting the second moves the later ones down.
    std::string third = g_UserMgr.GetUserAt(2)->GetGuid();
    ASSERT_TRUE(g_UserMgr.DeleteUser(g_UserMgr.GetUserAt(1)->GetGuid()));
    EXPECT_EQ(g_UserMgr.GetNumUsers(), 4);
    EXPECT_STREQ(g_UserMgr.GetUserAt(0)->GetName(), "Ann");
    EXPECT_STREQ(g_UserMgr.GetUserAt(1)->GetName(), "Cy");
    // The GUID has moved along with the name, so the whole profile shifted down a place.
    EXPECT_EQ(third, g_UserMgr.GetUserAt(1)->GetGuid());
    EXPECT_EQ(g_UserMgr.GetUserAt(4), nullptr);
    EXPECT_FALSE(g_UserMgr.DeleteUser("nobody"));
    EXPECT_FALSE(g_UserMgr.IsFull());
}

TEST_F(UserTest, SaveWritesAllFiveSlotsAndLoadRestoresTheDefault)
{
    ASSERT_TRUE(g_UserMgr.AddUser("Ann", false));
    ASSERT_TRUE(g_UserMgr.AddUser("Bob", true));
    ASSERT_TRUE(g_UserMgr.AddUser("Cy", false));
    CUser* bob = g_UserMgr.GetUserAt(1);
    // Tips 63 and 64 straddle the upper limit: 63 is stored and read back, while setting 64 has no
    // effect that survives the load.
    bob->SetTipDisplayed(63);
    bob->SetTipDisplayed(64);
    bob->SetQorID("ID-123");
    bob->SetMusicMuted(true);
    bob->IncNumPlays();
    bob->SetDidSaveGameWarning();
    std::string bobGuid = bob->GetGuid();
    // Save answers with the number of profiles, not the number of slots written; without a store
    // name it answers 0.
    EXPECT_EQ(g_UserMgr.Save("store", bobGuid.c_str()), 3);
    EXPECT_EQ(g_UserMgr.Save(nullptr, nullptr), 0);
    EXPECT_EQ(Stored("Misc:NumUsers"), "3");
    EXPECT_EQ(Stored("Misc:DefaultUserGuid"), bobGuid);
    EXPECT_EQ(Stored("User1:Tip63"), "1");
    EXPECT_EQ(Stored("User1:Tip0"), "0");
    // Slots count from 0, so three profiles fill User0 to User2. User3 and User4 are still
    // written, with empty or zero values, which overwrites anything an earlier, longer list left
    // there.
    EXPECT_EQ(Stored("User4:Name"), "");
    EXPECT_EQ(Stored("User3:Guid"), "");
    EXPECT_EQ(Stored("User4:DidSaveGameWarning"), "0");

    // A second manager and a cleared g_User make sure that the values checked below come from the
    // store and not from memory.
    CUserMgr other;
    g_User.Clear();
    EXPECT_EQ(other.Load("store"), 3);
    EXPECT_STREQ(g_User.GetName(), "Bob");
    EXPECT_TRUE(g_User.IsTipDisplayed(63));
    EXPECT_FALSE(g_User.IsTipDisplayed(64));
    EXPECT_FALSE(g_User.IsTipDisplayed(0));
    EXPECT_STREQ(g_User.GetQorID(), "ID-123");
    EXPECT_TRUE(g_User.ExistQorID());
    EXPECT_TRUE(g_User.IsMusicMuted());
    EXPECT_TRUE(g_User.DidSaveGameWarning());
    EXPECT_EQ(g_User.GetNumPlays(), 1);

    // A count above five loads five; an unknown default leaves no current profile.
    WritePrivateProfileString("Misc", "NumUsers", "9", nullptr);
    WritePrivateProfileString("Misc", "DefaultUserGuid", "None", nullptr);
    // The two unused slots are counted too, so the result is 5 although only three profiles have
    // names.
    EXPECT_EQ(other.Load("store"), 5);
    EXPECT_FALSE(g_User.IsValid());
}

TEST_F(UserTest, UpdateDefaultUserTakesTheFirstProfileWhenNoneIsCurrent)
{
    ASSERT_TRUE(g_UserMgr.AddUser("Ann", false));
    ASSERT_TRUE(g_UserMgr.AddUser("Bob", false));
    // Neither profile was added as current, so the first in the list is taken and no third one is
    // created.
    g_UserMgr.UpdateDefaultUser();
    EXPECT_STREQ(g_User.GetName(), "Ann");
    EXPECT_STREQ(g_User.GetScoreName(), "");
    EXPECT_EQ(g_UserMgr.GetNumUsers(), 2);
}

TEST_F(UserTest, SaveFileNameOnlyFromAGuid)
{
    // The path ends in a slash because the file name is appended to it directly.
    strcpy(g_sUserDataPath, "/home/p/.local/share/LEXITROPE2/");
    WritePrivateProfileString("U", "Guid", "1A2B-3C", nullptr);
    CUser user;
    user.Load("U", "store");
    char path[CUser::SAVEFILENAME_SIZE];
    ASSERT_TRUE(user.GetSaveFileName(path));
    EXPECT_STREQ(path, "/home/p/.local/share/LEXITROPE2/Lexitrope2_1A2B-3C.sav");
    // An edited store cannot point the saved game elsewhere.
    WritePrivateProfileString("U", "Guid", "../../evil", nullptr);
    user.Load("U", "store");
    // The dots and slashes make this GUID unusable, so no path is built from it.
    EXPECT_FALSE(user.GetSaveFileName(path));
    EXPECT_FALSE(user.GetSaveFileName(nullptr));
    // The fixture does not reset this global, so the test clears it itself.
    g_sUserDataPath[0] = 0;
}

TEST(UserData, TheGuestNameShipsInTheEnglishTexts)
{
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(lextest::ReadFile(std::string(LEX_SOURCE_DIR) + "/data/info/lang-english.qnf", &bytes));
    CQorInfo info;
    ASSERT_TRUE(info.LoadFromBuf((const char*)bytes.data(), (long)bytes.size()));
    // Finds the [string] entry whose ID is QIS_USER_GUEST and reads its val.
    const char* guest = info.GetValString("string", "ID", "QIS_USER_GUEST", "val", nullptr, true);
    ASSERT_NE(guest, nullptr);
    EXPECT_GT(strlen(guest), 0u);
    // Strictly less than NAME_SIZE, so the text and its terminator fit in a buffer of that size.
    EXPECT_LT(strlen(guest), (size_t)CUser::NAME_SIZE);
}
