// The game's own information files parse and hold what start-up reads from them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "lib/info/QorInfo.h"
#include "support/TestEnv.h"

namespace {

// Reads one file from the source tree's data/info folder and parses it into info. The result is
// false both when the file can't be read and when the parse fails, so a failed assertion doesn't
// say which. The length is passed along because the vector's bytes carry no terminating zero of
// their own.
bool LoadShipped(CQorInfo& info, const char* name)
{
    std::vector<uint8_t> bytes;
    if (!lextest::ReadFile(std::string(LEX_SOURCE_DIR) + "/data/info/" + name, &bytes))
        return false;
    return info.LoadFromBuf((const char*)bytes.data(), (long)bytes.size());
}

} // namespace

TEST(InfoData, StartupFile)
{
    CQorInfo startup;
    ASSERT_TRUE(LoadShipped(startup, "startup.qnf"));
    ASSERT_NE(startup.GetElem("STARTUP", nullptr, nullptr, true), nullptr);
    // The default passed here is true, so a missing key fails the check just as a true value does.
    EXPECT_FALSE(startup.GetValBool("STARTUP", nullptr, nullptr, "nowindowmenu", true, true));
}

TEST(InfoData, MergedFilesInStartUpOrder)
{
    // One object takes all the files in turn, and the checks below read keys from the merged
    // result.
    CQorInfo info;
    for (const char* name : { "game.qnf", "build.qnf", "config.qnf", "language.qnf" })
        ASSERT_TRUE(LoadShipped(info, name)) << name;
    const char* language = info.GetVal("language", nullptr, nullptr, "default", nullptr, true);
    // This has to stop the test on a mismatch, since a null language would go into the string
    // concatenation below. With "english" the next file loaded is lang-english.qnf.
    ASSERT_STREQ(language, "english");
    ASSERT_TRUE(LoadShipped(info, (std::string("lang-") + language + ".qnf").c_str()));

    EXPECT_STREQ(info.GetVal("BUILD", nullptr, nullptr, "REGISTRY_FOLDER", nullptr, true),
        "Software\\Qorvane\\Lexitrope 2");
    // The fallback of 0 differs from the expected number, so an absent key can't pass.
    EXPECT_EQ(info.GetValInt("BUILD", nullptr, nullptr, "TITLE_LOGO2_X", 0, true), 936);
    EXPECT_EQ(info.GetValInt("BUILD", nullptr, nullptr, "TITLE_LOGO2_Y", 0, true), 656);
    const char* flags[] = { "MORE_GAMES_BUTTON", "QORVANE_BUTTON", "DO_EMAIL_CAPTURE", "SKIP_LOGO_1",
        "DO_LOGO_2", "FORCE_DISABLE_INTERNET_HIGH_SCORES", "DISABLE_PARTY_MODE", "SKIP_INTERNAL_THEMES",
        "DO_TITLE_LOGO2" };
    // Only readability is tested, not the setting: an absent key would give true from the first
    // call and false from the second.
    for (const char* key : flags) {
        // A readable boolean: both defaults give the same answer.
        EXPECT_EQ(info.GetValBool("BUILD", nullptr, nullptr, key, true, true),
            info.GetValBool("BUILD", nullptr, nullptr, key, false, true))
            << key;
    }
    EXPECT_STREQ(info.GetVal("locale", nullptr, nullptr, "region", nullptr, true), "northamerica");
    EXPECT_FALSE(info.GetValBool("debug", nullptr, nullptr, "relpacexchartest", true, true));
    EXPECT_NE(info.GetVal("servers", nullptr, nullptr, "highscore", nullptr, true), nullptr);

    EXPECT_STREQ(info.GetVal("string", "ID", "GAME_TITLE", "val", nullptr, true), "Lexitrope 2");
    EXPECT_STREQ(info.GetVal("string", "ID", "THOUSANDS_SEPARATOR", "val", nullptr, true), ",");
    for (const char* key :
        { "ERROR_ACCESS_PHRASE_DATABASE", "ERROR_DESKTOP_RESOLUTION", "ERROR_CANTINITKEZ" })
        EXPECT_NE(info.GetVal("string", "ID", key, "val", nullptr, true), nullptr) << key;

    // Every text has its key and its value, and no key is given twice.
    std::set<std::string> ids;
    for (CQorInfoElem* e = info.GetType("string")->GetFirstElem(); e; e = e->Next()) {
        const char* id = e->GetVal("ID", nullptr);
        // A null id must end the test here, because the set below builds a std::string from it.
        ASSERT_NE(id, nullptr);
        EXPECT_NE(e->GetVal("val", nullptr), nullptr) << id;
        // insert reports false in second when the id is already in the set.
        EXPECT_TRUE(ids.insert(id).second) << "twice: " << id;
    }

    // The font families the screens name each map to a file; one is the default.
    int defaults = 0;
    for (const char* family : { "Primary", "Comic", "Cartoon", "Chat", "Tahoma", "Arial" }) {
        CQorInfoElem* font = info.GetElem("font", "name", family, true);
        ASSERT_NE(font, nullptr) << family;
        EXPECT_NE(font->GetVal("file", nullptr), nullptr) << family;
        // Each true adds 1 and a font without the flag adds 0, so a total of 0 or 2 fails below.
        // Only the six families listed are counted.
        defaults += font->GetValBool("default", false);
    }
    EXPECT_EQ(defaults, 1);
}
