// The options' store as a whole: the local high-score tables loaded and saved with the options, from
// and to a store the earlier game wrote, and the start-up dialog writing exactly its switches.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/kit/GameMgrOptions.h"
#include "core/web/QorEncrypt.h"
#include "game/kit/ShellGlobals.h"
#include "game/online/HighScoreMgr.h"
#include "game/online/HighScorePartyMgr.h"
#include "game/shell/StartupDialog.h"
#include "game/shell/UtilsScores.h"
#include "platform/host/fake/ScriptedDialogs.h"
#include "platform/host/Preferences.h"
#include "platform/win/Profile.h"
#include "support/TestEnv.h"

namespace {

class StoreOptions : public CGameMgrOptions {};

std::string Text(const std::string& path)
{
    std::vector<uint8_t> bytes;
    return lextest::ReadFile(path, &bytes) ? std::string(bytes.begin(), bytes.end()) : "<unreadable>";
}

class OptionsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QorEncryptLoadKeyFile(LEX_SOURCE_DIR "/data/online/scrambler.key"));
        m_sDir = lextest::MakeTempDir("optstore");
        m_sVersion = g_sVersionString;
        m_sExePath = g_sExePath;
        // The stamps the fixture's game wrote.
        snprintf(g_sVersionString, sizeof g_sVersionString, "2.0.7.linux");
        snprintf(g_sExePath, sizeof g_sExePath, "/opt/lexitrope2/");
        g_sAppGuid[0] = 0;
    }
    void TearDown() override
    {
        Options_SetLocalScoreTables(nullptr, nullptr);
        g_aryHighScoresLocal[0].Term();
        g_aryHighScoresLocal[1].Term();
        g_aryHighScoreMgrsParty[0].Term();
        snprintf(g_sVersionString, sizeof g_sVersionString, "%s", m_sVersion.c_str());
        snprintf(g_sExePath, sizeof g_sExePath, "%s", m_sExePath.c_str());
        g_sAppGuid[0] = 0;
        InitProfileStore((m_sDir + "/gone").c_str());
        lextest::RemoveTree(m_sDir);
    }
    std::string m_sDir, m_sVersion, m_sExePath;
};

} // namespace

// The fixture is a store as the game wrote it before the tables moved in with the options (options
// and three tables), and the same store after that game's next run: this game reads the tables from
// the first and, one run later, leaves the second byte for byte.
TEST_F(OptionsStore, TheScoreTablesLoadAndSaveWithTheOptionsAsTheEarlierGameKeptThem)
{
    const std::string fixtures = std::string(LEX_FIXTURES_DIR) + "/stores/";
    const std::string path = m_sDir + "/preferences";
    ASSERT_TRUE(lextest::WriteFile(path, Text(fixtures + "options-and-scores")));
    ASSERT_TRUE(InitProfileStore(path.c_str()));
    Options_SetLocalScoreTables(&Utils_LoadLocalScoreTables, &Utils_SaveLocalScoreTables);

    StoreOptions options;
    options.LoadOptions();
    EXPECT_EQ(options.GetNumRuns(), 2);
    ASSERT_EQ(g_aryHighScoresLocal[0].GetNumEntries(), 2);
    EXPECT_STREQ(g_aryHighScoresLocal[0].GetEntryAtIndex(0)->GetName(), "Ann");
    EXPECT_EQ(g_aryHighScoresLocal[0].GetEntryAtIndex(0)->GetScore(), 51250);
    EXPECT_STREQ(g_aryHighScoresLocal[0].GetEntryAtIndex(1)->GetName(), "Bob = B");
    ASSERT_EQ(g_aryHighScoresLocal[1].GetNumEntries(), 1);
    EXPECT_STREQ(g_aryHighScoresLocal[1].GetEntryAtIndex(0)->GetBestWord(), "STRATEGY");
    ASSERT_EQ(g_aryHighScoreMgrsParty[0].GetNumEntries(), 1);
    EXPECT_EQ(g_aryHighScoreMgrsParty[0].GetEntryAtIndex(0)->GetScore(), 123456);
    EXPECT_STREQ(g_aryHighScoreMgrsParty[0].GetEntryAtIndex(0)->GetSessionID(), "session-7");

    // One rewrite holds the options and the tables.
    int renames = 0;
    static int* s_pRenames = nullptr;
    s_pRenames = &renames;
    ProfileStore().SetRenameTap([](const char* from, const char* to) {
        ++*s_pRenames;
        return ::rename(from, to);
    });
    EXPECT_EQ(options.SaveOptions(), 1);
    ProfileStore().SetRenameTap(nullptr);
    EXPECT_EQ(renames, 1);
    EXPECT_EQ(Text(path), Text(fixtures + "options-and-scores.next-run"));
}

// OK writes every switch the dialog shows, as rows of the options, and nothing else of them.
TEST_F(OptionsStore, TheStartupDialogWritesEveryStartupRowAndNoOther)
{
    ASSERT_TRUE(InitProfileStore((m_sDir + "/preferences").c_str()));
    host::ScriptedDialogs dialogs;
    for (int box : { STARTUP_WINDOWED, STARTUP_LOGGING, STARTUP_NOAUDIO, STARTUP_16BIT, STARTUP_DISABLEOPTIBLITS,
             STARTUP_NOLOWMEMDS, STARTUP_NOFREQ, STARTUP_FORCEAUDIODS })
        dialogs.Hit(box);
    dialogs.Hit(1);
    ASSERT_EQ(DoStartupDialog(), 1);

    StoreOptions options;
    OptionRow_struct rows[CGameMgrOptions::NUM_OPTION_ROWS];
    int count = options.GetOptionRows(rows, CGameMgrOptions::NUM_OPTION_ROWS);
    int startup = 0;
    for (int i = 0; i < count; i++) {
        const std::string key = std::string(rows[i].sSection) + ":" + rows[i].sKey;
        std::string value;
        bool stored = ProfileStore().Get(key, &value);
        if (!(rows[i].nFlags & OPTION_STARTUP)) {
            EXPECT_FALSE(stored) << key;
            continue;
        }
        ++startup;
        // Every box was turned from its default: the two display switches off, the rest on.
        bool display = key == "Display:FullScreen" || key == "Display:FullScreen32Bit";
        EXPECT_EQ(value, display ? "0" : "1") << key;
    }
    EXPECT_EQ(startup, 8);
    EXPECT_EQ(ProfileStore().GetCount(), 8u);
}
