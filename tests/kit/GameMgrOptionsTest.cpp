// Build keys from the information files, and the options' first run, round trip through the store,
// counters, levels and the forced and ignored values.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "game/kit/GameMgrOptions.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/User.h"
#include "game/kit/UserMgr.h"
#include "lib/info/QorInfo.h"
#include "platform/host/Preferences.h"
#include "platform/win/Profile.h"
#include "support/TestEnv.h"

namespace {

class TestOptions : public CGameMgrOptions {
public:
    bool MuteSound() const { return m_bMuteSound; }
    int FullScreen() const { return m_bFullScreen; }
};

std::vector<std::string> s_calls;

int s_nRenames = 0;
int CountingRename(const char* from, const char* to)
{
    ++s_nRenames;
    return ::rename(from, to);
}

class GameMgrOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sDir = lextest::MakeTempDir("options");
        ASSERT_TRUE(InitProfileStore((m_sDir + "/preferences").c_str()));
        snprintf(g_sIniFile, sizeof(g_sIniFile), "%s/Lexitrope2.ini", m_sDir.c_str());
        g_sAppGuid[0] = 0;
        g_nLastGetContentTime = 0;
        g_bForceDisableInternetHighScores = false;
        s_calls.clear();
    }
    void TearDown() override
    {
        Options_SetLocalScoreTables(nullptr, nullptr);
        InitProfileStore((m_sDir + "/gone").c_str());
        lextest::RemoveTree(m_sDir);
    }
    static std::string Stored(const char* key)
    {
        std::string v;
        return ProfileStore().Get(key, &v) ? v : "<missing>";
    }
    std::string m_sDir;
};

} // namespace

TEST_F(GameMgrOptionsTest, FirstRunDefaultsAndTheInstallationGuid)
{
    TestOptions options;
    options.LoadOptions();
    EXPECT_EQ(options.GetNumRuns(), 1);
    EXPECT_EQ(options.FullScreen(), 1);
    EXPECT_FALSE(options.MuteSound());
    EXPECT_EQ(g_nMusicVolume, 100);
    EXPECT_EQ(g_nTempEffectsVol, 100);
    EXPECT_TRUE(g_bFullScreen32Bit);
    ASSERT_NE(g_sAppGuid[0], 0);
    std::string guid = g_sAppGuid;
    EXPECT_EQ(guid.find('{'), std::string::npos);

    EXPECT_EQ(options.SaveOptions(), 1);
    EXPECT_EQ(Stored("Misc:NumRuns"), "1");
    EXPECT_EQ(Stored("Misc:AppGuid"), guid);
    EXPECT_EQ(Stored("Levels:LastLevel0"), "20");
    EXPECT_EQ(Stored("Levels:MaxLevel2"), "20");
    EXPECT_EQ(Stored("Info:Game"), "Lexitrope 2");
    EXPECT_EQ(Stored("Info:Version"), g_sVersionString);
    EXPECT_EQ(Stored(std::string(g_sRegistryFolder).append(":VersionMajor").c_str()), "2");
    // No engine: the engine's values are not written.
    EXPECT_EQ(Stored("Audio:EffectsVolume"), "<missing>");
    EXPECT_EQ(Stored("Display:FullScreen"), "<missing>");
    // Options only the start-up dialog changes are never written.
    EXPECT_EQ(Stored("Audio:DisableAllAudio"), "<missing>");

    // The next run keeps the same installation and counts on.
    g_sAppGuid[0] = 0;
    TestOptions next;
    next.LoadOptions();
    EXPECT_EQ(next.GetNumRuns(), 2);
    EXPECT_EQ(std::string(g_sAppGuid), guid);
}

TEST_F(GameMgrOptionsTest, StoredValuesAndTheirExceptions)
{
    WritePrivateProfileString("Misc", "NumRuns", "4", nullptr);
    WritePrivateProfileString("Audio", "MusicTrack", "3", nullptr);
    WritePrivateProfileString("Audio", "MusicVolume", "35", nullptr);
    WritePrivateProfileString("Audio", "MuteSound", "1", nullptr);
    WritePrivateProfileString("Display", "FullScreen", "0", nullptr);
    WritePrivateProfileString("Misc", "LastGetContentTime", "8589934597", nullptr);
    WritePrivateProfileString("Misc", "DisableWorldRecords", "0", nullptr);
    WritePrivateProfileString("Audio", "ForceAudioDS", "1", nullptr);
    g_bConvertSoundsTo8Bit = false;
    g_bForceDisableInternetHighScores = true;

    TestOptions options;
    options.LoadOptions();
    EXPECT_EQ(options.GetNumRuns(), 5);
    EXPECT_EQ(g_nMusicTrack, 1);
    EXPECT_EQ(g_nMusicVolume, 35);
    EXPECT_TRUE(options.MuteSound());
    EXPECT_EQ(options.FullScreen(), 0);
    EXPECT_EQ(g_nLastGetContentTime, 8589934597LL);
    EXPECT_TRUE(g_bDisableRecordsServerCommunications);
    EXPECT_TRUE(g_bConvertSoundsTo8Bit);

    options.SaveOptions();
    EXPECT_EQ(Stored("Misc:NumRuns"), "5");
    EXPECT_EQ(Stored("Misc:DisableWorldRecords"), "1");
    EXPECT_EQ(Stored("Misc:LastGetContentTime"), "8589934597");
    EXPECT_EQ(Stored("Audio:MusicTrack"), "1");
    g_sAppGuid[0] = 0;
    options.LoadOptions();
    EXPECT_EQ(g_nLastGetContentTime, 8589934597LL);

    g_bForceDisableInternetHighScores = false;
    g_bForceAudioDS = false;
    g_bConvertSoundsTo8Bit = false;
    g_nMusicVolume = 100;
}

TEST_F(GameMgrOptionsTest, SavingFiveProfilesAndTheOptionsIsAFewRewrites)
{
    // Each profile is some 74 keys: stored one by one, that was hundreds of rewrites of the file.
    CUserMgr users;
    for (const char* name : { "Ann", "Bob", "Cy", "Di", "Ed" })
        ASSERT_TRUE(users.AddUser(name, false));
    TestOptions options;
    options.LoadOptions();
    ProfileStore().SetRenameTap(&CountingRename);
    s_nRenames = 0;
    EXPECT_EQ(users.Save("store", users.GetUserAt(0)->GetGuid()), 5);
    EXPECT_EQ(options.SaveOptions(), 1);
    ProfileStore().SetRenameTap(nullptr);
    EXPECT_LE(s_nRenames, 2);
    EXPECT_GE(s_nRenames, 1);
    EXPECT_EQ(Stored("User4:Name"), "Ed");
    EXPECT_EQ(Stored("Misc:NumUsers"), "5");

    // What went out in those rewrites is all there after a restart.
    ASSERT_TRUE(InitProfileStore((m_sDir + "/preferences").c_str()));
    CUserMgr back;
    EXPECT_EQ(back.Load("store"), 5);
    EXPECT_STREQ(back.GetUserAt(3)->GetName(), "Di");
    EXPECT_EQ(Stored("Misc:AppGuid"), g_sAppGuid);
}

namespace {

// Every row of the options table, with the value a test gives it: a bool the other way from its
// default, a number and a text no row has by default.
struct RowValue {
    OptionRow_struct row;
    int nValue;
    std::string sText;
    int64_t nValue64;
};

std::vector<RowValue> DistinctValues(TestOptions& options)
{
    OptionRow_struct rows[CGameMgrOptions::NUM_OPTION_ROWS];
    int count = options.GetOptionRows(rows, CGameMgrOptions::NUM_OPTION_ROWS);
    std::vector<RowValue> values;
    for (int i = 0; i < count; i++) {
        const OptionRow_struct& r = rows[i];
        int value = r.nType == OPTION_BOOL ? (r.nDefault ? 0 : 1) : 1000 + 7 * i;
        values.push_back({ r, value, "value" + std::to_string(i), (int64_t(1) << 33) + i });
    }
    return values;
}

void SetField(const RowValue& v)
{
    switch (v.row.nType) {
    case OPTION_BOOL:
        *static_cast<bool*>(v.row.pField) = v.nValue != 0;
        break;
    case OPTION_INT:
        *static_cast<int*>(v.row.pField) = v.nValue;
        break;
    case OPTION_TEXT:
        snprintf(static_cast<char*>(v.row.pField), (size_t)v.row.nSize + 1, "%s", v.sText.c_str());
        break;
    case OPTION_INT64:
        *static_cast<int64_t*>(v.row.pField) = v.nValue64;
        break;
    }
}

// The field's value as the store spells it.
std::string FieldText(const OptionRow_struct& r)
{
    switch (r.nType) {
    case OPTION_BOOL:
        return *static_cast<bool*>(r.pField) ? "1" : "0";
    case OPTION_INT:
        return std::to_string(*static_cast<int*>(r.pField));
    case OPTION_TEXT:
        return static_cast<const char*>(r.pField);
    default:
        return std::to_string(*static_cast<int64_t*>(r.pField));
    }
}

std::string ValueText(const RowValue& v)
{
    switch (v.row.nType) {
    case OPTION_BOOL:
    case OPTION_INT:
        return std::to_string(v.nValue);
    case OPTION_TEXT:
        return v.sText;
    default:
        return std::to_string(v.nValue64);
    }
}

std::string StoreKey(const OptionRow_struct& r)
{
    return std::string(r.sSection) + ":" + r.sKey;
}

} // namespace

// Every row goes through the store and back: a written row comes back as it was saved (two read
// rules aside: the run count counts this run, the music always starts at track 1), a read-only row
// is read from the store and never written, and the engine's rows wait for an engine.
TEST_F(GameMgrOptionsTest, EveryOptionRowRoundTripsThroughTheStore)
{
    g_bDoEmailCapture = true;
    TestOptions options;
    std::vector<RowValue> values = DistinctValues(options);
    ASSERT_GT(values.size(), 30u);
    for (const RowValue& v : values) {
        SetField(v);
        if (!(v.row.nFlags & OPTION_SAVE) || (v.row.nFlags & OPTION_ENGINE))
            WritePrivateProfileString(v.row.sSection, v.row.sKey, ValueText(v).c_str(), nullptr);
    }
    ASSERT_EQ(options.SaveOptions(), 1);
    for (const RowValue& v : values)
        EXPECT_EQ(Stored(StoreKey(v.row).c_str()), ValueText(v)) << StoreKey(v.row);

    // Another run reads them all back.
    g_sAppGuid[0] = 0;
    TestOptions next;
    std::vector<RowValue> back = DistinctValues(next);
    for (const RowValue& v : back)
        if (!(v.row.nFlags & OPTION_KEEP))
            SetField({ v.row, v.row.nType == OPTION_BOOL ? !v.nValue : -1, "clobbered", -1 });
    next.LoadOptions();
    for (size_t i = 0; i < back.size(); i++) {
        std::string want = ValueText(values[i]);
        if (StoreKey(back[i].row) == "Misc:NumRuns")
            want = std::to_string(values[i].nValue + 1);
        else if (StoreKey(back[i].row) == "Audio:MusicTrack")
            want = "1";
        EXPECT_EQ(FieldText(back[i].row), want) << StoreKey(back[i].row);
    }

    // Without the e-mail capture its rows are neither read nor written.
    g_bDoEmailCapture = false;
    g_sEmail[0] = 0;
    next.LoadOptions();
    EXPECT_STREQ(g_sEmail, "");

    // Put the globals back as the other tests expect them.
    TestOptions fresh;
    for (const RowValue& v : DistinctValues(fresh))
        if (v.row.nType == OPTION_BOOL || v.row.nType == OPTION_INT)
            SetField({ v.row, v.row.nDefault, "", 0 });
    g_bFullScreen32Bit = true;
    g_bConvertSoundsTo8Bit = false;
    g_sEmail[0] = 0;
    g_nLastGetContentTime = 0;
}

// A store whose lines are damaged, or which is not there at all, gives every option its default.
TEST_F(GameMgrOptionsTest, ADamagedOrMissingStoreGivesTheDefaults)
{
    const std::string path = m_sDir + "/damaged";
    for (bool damaged : { false, true }) {
        std::remove(path.c_str());
        if (damaged) {
            ASSERT_TRUE(lextest::WriteFile(path,
                "\x01\x02 not a line\nLevels:LastLevel0\nAudio:MusicVolume=loud\n"
                "Display:FullScreen=\nMisc:NumRuns=12abc\n=7\n\xff\xfe"));
        }
        ASSERT_TRUE(InitProfileStore(path.c_str()));
        g_sAppGuid[0] = 0;
        TestOptions options;
        std::vector<RowValue> values = DistinctValues(options);
        // Each field starts away from its default, so only the load can put the default there.
        for (const RowValue& v : values)
            if (!(v.row.nFlags & (OPTION_KEEP | OPTION_EMAIL)) && v.row.nType != OPTION_INT64)
                SetField(v);
        options.LoadOptions();
        for (const RowValue& v : values) {
            const std::string key = StoreKey(v.row);
            // Kept rows default to what they held; the e-mail rows are read only with the capture on.
            if (v.row.nFlags & (OPTION_KEEP | OPTION_EMAIL) || v.row.nType == OPTION_INT64
                || key == "Misc:AppGuid")
                continue;
            std::string want = v.row.nType == OPTION_TEXT ? "" : std::to_string(v.row.nDefault);
            if (key == "Misc:NumRuns")
                want = "1";
            EXPECT_EQ(FieldText(v.row), want) << key << (damaged ? " (damaged)" : " (missing)");
        }
        EXPECT_NE(g_sAppGuid[0], 0); // a new installation's guid
    }
}

TEST_F(GameMgrOptionsTest, CountersAndLevelsByMode)
{
    TestOptions options;
    options.LoadOptions();
    options.SetMaxLevel(9, 1);
    options.SetMaxLevel(7, 1);
    options.SetMaxLevel(30, 0);
    options.SetLastLevel(3, 5);
    options.SetLastLevel(4, 2);
    options.IncModePlay(2);
    options.IncModePlay(2);
    options.IncModePlay(-1);
    options.IncModePlay(3);
    options.IncrementNumScoreSubmits();
    EXPECT_EQ(options.GetNumModePlays(2), 2);
    EXPECT_EQ(options.GetNumModePlays(3), 0);
    EXPECT_EQ(options.GetNumScoreSubmits(), 1);
    options.SaveOptions();
    EXPECT_EQ(Stored("Levels:MaxLevel1"), "20"); // 9 and 7 are below the stored 20
    EXPECT_EQ(Stored("Levels:MaxLevel0"), "30");
    EXPECT_EQ(Stored("Levels:LastLevel2"), "4");
    EXPECT_EQ(Stored("Misc:NumModeRuns2"), "2");
    EXPECT_EQ(Stored("Misc:NumScoreSubmits"), "1");
}

TEST_F(GameMgrOptionsTest, LocalScoreTablesLoadAndSaveWithTheOptions)
{
    Options_SetLocalScoreTables([](const char* store) { s_calls.push_back(std::string("load ") + store); },
        [](const char* store) { s_calls.push_back(std::string("save ") + store); });
    TestOptions options;
    options.LoadOptions();
    options.SaveOptions();
    ASSERT_EQ(s_calls.size(), 2u);
    EXPECT_EQ(s_calls[0], std::string("load ") + g_sIniFile);
    EXPECT_EQ(s_calls[1], std::string("save ") + g_sIniFile);
}

TEST_F(GameMgrOptionsTest, HighScoreDefaultNameMakesAProfileFirst)
{
    g_UserMgr.Init();
    g_User.Clear();
    CUserMgr::SetSystemNameTap([](char* buf, int size) {
        snprintf(buf, size, "Ada Lovelace");
        return true;
    });
    TestOptions options;
    EXPECT_STREQ(options.GetHighScoreDefaultName(), "Ada Lovelace");
    options.SetHighScoreDefaultName("ADA");
    EXPECT_STREQ(g_User.GetScoreName(), "ADA");
    EXPECT_EQ(g_UserMgr.GetNumUsers(), 1);
    CUserMgr::SetSystemNameTap(nullptr);
    g_UserMgr.Init();
    g_User.Clear();
}

TEST(BuildKeys, ReadFromTheFirstBuildBlockKeepingDefaults)
{
    // A private information file stands in for the merged one for this test.
    const char* text = "[BUILD]\nMORE_GAMES_URL=http://example.invalid/more\nSKIP_LOGO_1=TRUE\n"
                       "TITLE_LOGO2_X=12\nVERSION_SUFFIX=vix\nLOCAL_STRATEGY_SCORES_TAB_W=140\n"
                       "disablescorenamecursor=true\nDISABLE_SCORE_NAME_CURSOR=false\n[BUILD]\nDO_LOGO_2=true\n";
    ASSERT_TRUE(g_QorInfo.LoadFromBuf(text, (long)strlen(text)));
    LoadBuildKeys();
    EXPECT_STREQ(g_sMoreGamesUrl, "http://example.invalid/more");
    EXPECT_TRUE(g_bSkipLogo1);
    EXPECT_EQ(g_xTitleLogo2, 12);
    EXPECT_EQ(g_yTitleLogo2, 656);
    EXPECT_FALSE(g_bDoLogo2); // only the first block counts
    EXPECT_STREQ(g_sRegistryFolder, "Software\\Qorvane\\Lexitrope 2");
    EXPECT_EQ(g_bEnableIMEOnlyInTextDialogs, !g_bLanguageIsEnglish);
    EXPECT_FALSE(CC_LookForCustomChannelID());
    EXPECT_EQ(g_nLocalStrategyScoresTabW, 140);
    EXPECT_EQ(g_nLocalClassicScoresTabX, 23);
    EXPECT_TRUE(g_bDisableScoreNameCursor); // either spelling turns the cursor off

    g_bDisableScoreNameCursor = false;
    g_nLocalStrategyScoresTabW = 115;
    g_xTitleLogo2 = 936;
    g_sMoreGamesUrl[0] = 0;
}

// Every key the edition's file sets is one the table reads: a key it sets and nothing reads is a
// setting that silently does nothing.
TEST(BuildKeys, EveryKeyOfTheEditionFileIsARow)
{
    const BuildKeyRow_struct* rows = nullptr;
    int count = GetBuildKeyRows(&rows);
    std::set<std::string> known;
    for (int i = 0; i < count; i++)
        EXPECT_TRUE(known.insert(rows[i].sKey).second) << rows[i].sKey << " twice";
    std::ifstream in(std::string(LEX_SOURCE_DIR) + "/data/info/build.qnf");
    ASSERT_TRUE(in.good());
    std::string line;
    int keys = 0;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || line[0] == '[' || eq == std::string::npos)
            continue;
        ++keys;
        EXPECT_TRUE(known.count(line.substr(0, eq))) << line.substr(0, eq) << " is read by nothing";
    }
    EXPECT_GT(keys, 30);
}
