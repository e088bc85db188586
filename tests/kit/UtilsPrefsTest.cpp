// Registry values over the preferences store, text resources from the resources folder, and the
// language strings and values of the merged information file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsPrefs.h"
#include "lib/info/QorInfo.h"
#include "platform/host/HostPaths.h"
#include "platform/win/Profile.h"
#include "support/TestEnv.h"

namespace {

// Checks the preference and text helpers against real files in a temporary directory, and the
// information-file helpers against entries loaded from literal text. The fixture gives each test a
// fresh store, while the information file g_QorInfo keeps gathering entries for the whole run.
// Many of the checks pin down what a return value means when input is null, missing or too long,
// since the helpers differ in this. The resource calls refuse a null instance, so this constant
// only has to be non-null.
void* const kInstance = (void*)0xDEADBEEF;

class UtilsPrefsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sDir = lextest::MakeTempDir("utilsprefs");
        ASSERT_TRUE(InitProfileStore((m_sDir + "/preferences").c_str()));
    }
    void TearDown() override
    {
        // One test points the resources folder into the temporary directory, so the override is
        // dropped before that directory goes.
        host::SetResourcesDir(nullptr);
        InitProfileStore((m_sDir + "/gone").c_str());
        lextest::RemoveTree(m_sDir);
    }
    std::string m_sDir;
};

// The merged information file is global; each test adds its own uniquely named entries.
void AddInfo(const char* text)
{
    // A failed ASSERT here returns only from this helper; the calling test carries on and fails on
    // its later checks.
    ASSERT_TRUE(g_QorInfo.LoadFromBuf(text, (long)strlen(text)));
}

} // namespace

TEST_F(UtilsPrefsTest, RegistryValuesRoundTripWhateverTheFileName)
{
    // The key comes first and the section second, the reverse of WritePrivateProfileString below.
    EXPECT_EQ(Utils_SetRegString("Version", "Software\\Test", "v1.1.linux"), 1);
    char buf[64];
    EXPECT_EQ(Utils_GetRegString("Version", "Software\\Test", buf, sizeof(buf)), 1);
    EXPECT_STREQ(buf, "v1.1.linux");
    // The store keeps "section:key" whatever file the caller names.
    EXPECT_EQ(WritePrivateProfileString("Software\\Test", "Other", "x", "another.ini"), 1);
    EXPECT_EQ(Utils_GetRegString("Other", "Software\\Test", buf, sizeof(buf)), 1);
    EXPECT_STREQ(buf, "x");

    EXPECT_EQ(Utils_SetRegString(nullptr, "S", "v"), 0);
    EXPECT_EQ(Utils_SetRegString("k", "S", nullptr), 0);
    EXPECT_EQ(Utils_GetRegString(nullptr, "S", buf, sizeof(buf)), 0);
    EXPECT_EQ(Utils_GetRegString("k", "S", nullptr, 10), 0);
    // A missing value reads as empty.
    strcpy(buf, "junk");
    // The answer is 1 even though nothing is stored, so it cannot be used to test whether a value
    // exists.
    EXPECT_EQ(Utils_GetRegString("Missing", "Software\\Test", buf, sizeof(buf)), 1);
    EXPECT_STREQ(buf, "");
}

TEST_F(UtilsPrefsTest, RegistryIntsReadMissingAsZeroNotTheDefault)
{
    // The default of 7 is returned only for a null key; a key that was never written gives 0.
    EXPECT_EQ(Utils_GetRegInt("Never", "S", 7), 0);
    EXPECT_EQ(Utils_GetRegInt(nullptr, "S", 7), 7);
    EXPECT_EQ(Utils_SetRegInt("Count", "S", -42), 1);
    EXPECT_EQ(Utils_GetRegInt("Count", "S", 7), -42);
    EXPECT_EQ(WritePrivateProfileInt("Levels", "LastLevel0", 12, nullptr), 1);
    EXPECT_EQ(GetPrivateProfileInt("Levels", "LastLevel0", 0, nullptr), 12);
}

TEST_F(UtilsPrefsTest, TextResourcesAreTerminatedWithThirtyTwoZeroBytes)
{
    host::SetResourcesDir(m_sDir.c_str());
    ASSERT_TRUE(host::MakeDirs(m_sDir + "/text"));
    // A resource name maps to text/<name>.txt under the resources folder.
    ASSERT_TRUE(lextest::WriteFile(m_sDir + "/text/BADWORDS.txt", std::string("0123456789")));
    char* text = Utils_GetResourceText(kInstance, "BADWORDS");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(memcmp(text, "0123456789", 10), 0);
    // The ten bytes of content are followed by zeros at 10 to 41, which makes 32.
    for (int i = 10; i < 42; i++)
        EXPECT_EQ(text[i], 0) << "byte " << i;
    // The text is handed back through this call, which answers 0 for null.
    EXPECT_EQ(Utils_FreeResourceText(text), 1);
    EXPECT_EQ(Utils_FreeResourceText(nullptr), 0);

    EXPECT_EQ(Utils_GetResourceText(kInstance, "MISSING"), nullptr);
    EXPECT_EQ(Utils_GetResourceText(nullptr, "BADWORDS"), nullptr);
    EXPECT_EQ(Utils_GetResourceText(kInstance, nullptr), nullptr);
    // Only plain names: nothing outside the text folder can be named.
    ASSERT_TRUE(lextest::WriteFile(m_sDir + "/secret.txt", std::string("no")));
    // The file just written lies exactly where this name would lead from the text folder, so null
    // shows that the name is refused and not that the file is absent.
    EXPECT_EQ(Utils_GetResourceText(kInstance, "../secret"), nullptr);
    EXPECT_EQ(Utils_GetResourceText(kInstance, ""), nullptr);

    // Answers 1 without creating the file, so success here does not mean that there is something
    // to open.
    EXPECT_EQ(Utils_ExtractResourceToFile(kInstance, "CONTENT", "QORDB", (m_sDir + "/x.dat").c_str()), 1);
    EXPECT_NE(access((m_sDir + "/x.dat").c_str(), F_OK), 0);
}

TEST_F(UtilsPrefsTest, LanguageStringsFallBackToTheDefault)
{
    AddInfo("[string]\nID=PREFSTEST_HELLO\nval=Hello there\n[string]\nID=PREFSTEST_EMPTY\nval=\n");
    char buf[64];
    // Keys match in any case, and the result is the length copied: 11 for "Hello there".
    EXPECT_EQ(QorInfoLoadString("prefstest_hello", buf, sizeof(buf), "abc"), 11);
    EXPECT_STREQ(buf, "Hello there");
    EXPECT_EQ(QorInfoLoadString("PREFSTEST_MISSING", buf, sizeof(buf), "abc"), 3);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(QorInfoLoadString("PREFSTEST_MISSING", buf, sizeof(buf), nullptr), 0);
    EXPECT_STREQ(buf, "");
    // An entry with an empty value counts as found, so the default "abc" is not used.
    EXPECT_EQ(QorInfoLoadString("PREFSTEST_EMPTY", buf, sizeof(buf), "abc"), 0);
    // Cut to size - 1 and terminated.
    char small[6];
    // Six bytes hold five characters and the terminator; the result is the cut length, not the
    // full 11.
    EXPECT_EQ(QorInfoLoadString("PREFSTEST_HELLO", small, sizeof(small), nullptr), 5);
    EXPECT_STREQ(small, "Hello");
    // A null key still leaves the default in place.
    EXPECT_EQ(QorInfoLoadString(nullptr, buf, sizeof(buf), "dflt"), 0);
    EXPECT_STREQ(buf, "dflt");
    EXPECT_EQ(QorInfoLoadString("PREFSTEST_HELLO", nullptr, 10, "x"), 0);
    EXPECT_EQ(QorInfoLoadString("PREFSTEST_HELLO", buf, 0, "x"), 0);
}

TEST_F(UtilsPrefsTest, InformationFileValuesByTypeAndByID)
{
    AddInfo("[PREFSTEST_BUILD]\nNUMBER=42\nFLAG=TRUE\nNAME=first\n"
            "[PREFSTEST_BUILD]\nNUMBER=7\n"
            "[prefstest_font]\nID=Comic\nsize=12\n");
    // Two sections share this name and the first one wins, giving 42 and not 7.
    EXPECT_EQ(GetQorInfoInt("prefstest_build", "number", 3), 42);
    EXPECT_EQ(GetQorInfoInt("prefstest_build", "missing", 3), 3);
    EXPECT_TRUE(GetQorInfoBool("PREFSTEST_BUILD", "flag", false));
    EXPECT_FALSE(GetQorInfoBool("PREFSTEST_BUILD", "nothing", false));
    // The section, the ID and the key are all matched without regard to case, and the number comes
    // back as text.
    EXPECT_STREQ(GetQorInfoStringByID("PREFSTEST_FONT", "comic", "SIZE", "d"), "12");
    EXPECT_STREQ(GetQorInfoStringByID("PREFSTEST_FONT", "arial", "SIZE", "d"), "d");

    // The buffer as its own default keeps its value when the key is missing.
    char buf[16] = "northamerica";
    EXPECT_EQ(CopyQorInfoString(buf, sizeof(buf), "PREFSTEST_BUILD", "region", buf), buf);
    EXPECT_STREQ(buf, "northamerica");
    // The buffer is both target and default here; the value found replaces it, cut to three
    // characters and a terminator.
    EXPECT_EQ(CopyQorInfoString(buf, 4, "PREFSTEST_BUILD", "NAME", buf), buf);
    EXPECT_STREQ(buf, "fir");
    EXPECT_EQ(CopyQorInfoString(buf, sizeof(buf), "PREFSTEST_BUILD", "region", nullptr), buf);
    EXPECT_STREQ(buf, "");
    // A null buffer or a negative size gives null, while a size of 0 below returns the buffer
    // without writing even a terminator.
    EXPECT_EQ(CopyQorInfoString(nullptr, 4, "PREFSTEST_BUILD", "NAME", "x"), nullptr);
    EXPECT_EQ(CopyQorInfoString(buf, -1, "PREFSTEST_BUILD", "NAME", "x"), nullptr);
    strcpy(buf, "kept");
    EXPECT_EQ(CopyQorInfoString(buf, 0, "PREFSTEST_BUILD", "NAME", "x"), buf);
    EXPECT_STREQ(buf, "kept");
}
