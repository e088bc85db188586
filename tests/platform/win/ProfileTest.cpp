// Profile strings over the preferences store: values that come back in the next run of the program,
// numbers read from text, buffers too small for a value, and keys too long for the key buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/Preferences.h"
#include "platform/win/Profile.h"
#include "support/TestEnv.h"

namespace {

// The children of the restart test are this program started afresh; each made its own home folder,
// which it removes on the way out.
void ExitChild(bool bOk)
{
    const char* pszHome = getenv("HOME");
    const char* pszParentHome = getenv("LEX_PROFILE_PARENT_HOME");
    if (pszHome && pszParentHome && std::string(pszHome) != pszParentHome)
        lextest::RemoveTree(pszHome);
    exit(bOk ? 0 : 3);
}

void ChildWrite(const std::string& sPath)
{
    bool bOk = InitProfileStore(sPath.c_str())
        && WritePrivateProfileString("Internal", "EnableLogging", "1", "x.ini")
        && WritePrivateProfileString("User0", "Name", "Ada = \"A\"\n", nullptr);
    ExitChild(bOk);
}

void ChildRead(const std::string& sPath)
{
    char buf[64];
    bool bOk = InitProfileStore(sPath.c_str())
        && GetPrivateProfileInt("Internal", "EnableLogging", 0, nullptr) == 1
        && GetPrivateProfileString("User0", "Name", "", buf, sizeof(buf), "other.ini") == 10
        && !strcmp(buf, "Ada = \"A\"\n");
    ExitChild(bOk);
}

class Profile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sDir = lextest::MakeTempDir("profile");
        ASSERT_TRUE(InitProfileStore((m_sDir + "/preferences").c_str()));
    }
    void TearDown() override
    {
        InitProfileStore(nullptr);
        lextest::RemoveTree(m_sDir);
    }
    std::string m_sDir;
};

} // namespace

TEST(ProfileDeathTest, ValuesWrittenInOneRunAreReadInTheNext)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* pszDir = getenv("LEX_PROFILE_RESTART_DIR");
    std::string sDir = pszDir ? pszDir : lextest::MakeTempDir("profile");
    setenv("LEX_PROFILE_RESTART_DIR", sDir.c_str(), 1);
    setenv("LEX_PROFILE_PARENT_HOME", getenv("HOME"), 0);
    std::string sPath = sDir + "/preferences";

    EXPECT_EXIT(ChildWrite(sPath), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(ChildRead(sPath), ::testing::ExitedWithCode(0), "");

    unsetenv("LEX_PROFILE_RESTART_DIR");
    unsetenv("LEX_PROFILE_PARENT_HOME");
    lextest::RemoveTree(sDir);
}

TEST_F(Profile, NumbersAreReadFromTextAndAnythingElseGivesTheDefault)
{
    struct {
        const char* pszValue; // null: not stored
        int nWant;
    } kCases[] = {
        { "12", 12 },
        { "-40", -40 },
        { " 7 ", 7 },
        { "+3", 3 },
        { "2147483647", 2147483647 },
        { "2147483648", -5 }, // does not fit an int
        { "12abc", -5 },
        { "", -5 },
        { "abc", -5 },
        { nullptr, -5 },
    };
    int i = 0;
    for (const auto& c : kCases) {
        std::string sKey = "K" + std::to_string(i++);
        if (c.pszValue) {
            ASSERT_EQ(WritePrivateProfileString("Nums", sKey.c_str(), c.pszValue, nullptr), 1);
        }
        EXPECT_EQ(GetPrivateProfileInt("Nums", sKey.c_str(), -5, nullptr), c.nWant) << sKey;
    }
    std::string sText;
    EXPECT_TRUE(ProfileStore().Get("Nums:K0", &sText));
    EXPECT_EQ(sText, "12");
}

TEST_F(Profile, AValueThatDoesNotFitGivesTheDefaultCutToTheBuffer)
{
    ASSERT_EQ(WritePrivateProfileString("Options", "Name", "Hello", nullptr), 1);
    char buf[6];
    EXPECT_EQ(GetPrivateProfileString("Options", "Name", "d", buf, 6, nullptr), 5);
    EXPECT_STREQ(buf, "Hello");
    // Four bytes: five characters do not fit, so the default comes back.
    EXPECT_EQ(GetPrivateProfileString("Options", "Name", "abc", buf, 4, nullptr), 3);
    EXPECT_STREQ(buf, "abc");
    // A default longer than the buffer is cut, never written past it.
    char guarded[8];
    memset(guarded, '#', sizeof(guarded));
    EXPECT_EQ(GetPrivateProfileString("Options", "Missing", "a long default", guarded, 4, nullptr), 3);
    EXPECT_STREQ(guarded, "a l");
    EXPECT_EQ(guarded[4], '#');
    EXPECT_EQ(GetPrivateProfileString("Options", "Missing", nullptr, buf, 6, nullptr), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(GetPrivateProfileString("Options", "Name", "d", nullptr, 6, nullptr), 0);
}

TEST_F(Profile, KeysAreCutAtTheKeyLimitAndBadCallsStoreNothing)
{
    std::string sLong(80, 's');
    ASSERT_EQ(WritePrivateProfileString(sLong.c_str(), "Key", "v", nullptr), 1);
    std::string sText;
    EXPECT_TRUE(ProfileStore().Get(sLong.substr(0, kProfileKeyMax), &sText));
    EXPECT_EQ(GetPrivateProfileInt(sLong.c_str(), "Other", 9, nullptr), 9); // the same cut key
    EXPECT_EQ(GetPrivateProfileInt(sLong.c_str(), "Key", 9, nullptr), 9);
    char buf[4];
    EXPECT_EQ(GetPrivateProfileString(sLong.c_str(), "Key", "", buf, 4, nullptr), 1);

    size_t nBefore = ProfileStore().GetCount();
    EXPECT_EQ(WritePrivateProfileString("Options", "Name", nullptr, nullptr), 0);
    EXPECT_EQ(WritePrivateProfileString(nullptr, "Name", "x", nullptr), 0);
    EXPECT_EQ(WritePrivateProfileString("Options", nullptr, "x", nullptr), 0);
    EXPECT_EQ(ProfileStore().GetCount(), nBefore);
    EXPECT_EQ(GetPrivateProfileInt(nullptr, "Name", 4, nullptr), 4);
}

TEST_F(Profile, AWriteThatCannotReachTheDiskAnswersZero)
{
    host::Preferences& store = ProfileStore();
    store.SetWriteTap([](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    EXPECT_EQ(WritePrivateProfileString("Options", "Music", "75", nullptr), 0);
    store.SetWriteTap(nullptr);
    EXPECT_EQ(WritePrivateProfileString("Options", "Sound", "50", nullptr), 1);
    // The one that failed went out with the next write.
    ASSERT_TRUE(InitProfileStore((m_sDir + "/preferences").c_str()));
    EXPECT_EQ(GetPrivateProfileInt("Options", "Music", 0, nullptr), 75);
}
