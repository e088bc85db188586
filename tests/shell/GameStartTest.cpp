// The game manager started in-process on the game's own data, as the program starts it: the damage
// cases of start-up (no archive, no phrase database) with what the player is told and what is left
// stored, the clocks of one frame, the audio volumes, a shut-down that saves once, and the local
// high-score tables kept with the options from one run to the next.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Kez.h"
#include "engine/SoundMgr.h"
#include "engine/PictureTestEnv.h"
#include "game/kit/GameMgrOptions.h"
#include "game/kit/ShellGlobals.h"
#include "game/online/HighScoreMgr.h"
#include "game/shell/BaseState.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameMgr.h"
#include "game/shell/StateMgr.h"
#include "lib/framework/QorGameWnd.h"
#include "platform/host/AlertHost.h"
#include "platform/host/fake/ScriptedAlerts.h"
#include "platform/host/HostPaths.h"
#include "platform/host/fake/ScriptedEvents.h"
#include "platform/win/Profile.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "support/TestEnv.h"

namespace {

// A screen that refuses full screen, as a display without the mode would.
class CWindowOnlyScreen : public pictest::CCaptureWindow {
public:
    bool SetFullScreen(bool on) override { return !on && pictest::CCaptureWindow::SetFullScreen(false); }
};

class GameStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Start-up draws the loading screen once for every resource it loads; llvmpipe draws them in a
        // tenth of softpipe's time (half a minute rather than five under the sanitizers). Each test
        // runs in a process of its own, so the choice stays with these tests.
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        m_sData = lextest::MakeTempDir("lexdata");
        CQorGameWnd::SetHostWindow(&m_window);
        CQorGameWnd::SetEventSource(&m_input);
        CGameMgr::SetForceWindowed(true);
    }
    void TearDown() override
    {
        g_GameApp.Term();
        CGameMgr::SetForceWindowed(false);
        CQorGameWnd::SetHostWindow(nullptr);
        CQorGameWnd::SetEventSource(nullptr);
        host::SetResourcesDir(nullptr);
        lextest::RemoveTree(m_sData);
    }
    // A resources folder holding the named parts of the game's data (links to the built files).
    void Resources(std::initializer_list<const char*> parts)
    {
        for (const char* part : parts)
            ASSERT_EQ(0, symlink((std::string(LEX_DATA_DIR) + "/" + part).c_str(), (m_sData + "/" + part).c_str()))
                << part;
        host::SetResourcesDir(m_sData.c_str());
    }
    bool Start() { return g_GameApp.Init(nullptr, "Lexitrope 2", "LEXITROPE2", nullptr, 0x115, 1024, 768); }
    static bool Stored(const char* section, const char* key)
    {
        return GetPrivateProfileInt(section, key, -12345, nullptr) != -12345;
    }

    std::string m_sData;
    CWindowOnlyScreen m_window;
    host::CScriptedEvents m_input;
    host::ScriptedAlerts m_alerts;
};

} // namespace

TEST_F(GameStart, DamagedInstallationsStopWithAMessageAndWriteNothing)
{
    struct {
        const char* name;
        std::initializer_list<const char*> parts;
        const char* told; // part of what the alert says
    } cases[] = {
        { "no MAIN.REZ", { "info", "Data", "Lexitrope2.dat" }, "MAIN.REZ" },
        { "no phrase database", { "MAIN.REZ", "info", "Data" }, "phrase database" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Resources(c.parts);
        size_t before = m_alerts.Asked().size();
        EXPECT_FALSE(Start());
        ASSERT_EQ(m_alerts.Asked().size(), before + 1);
        const host::AlertRequest& alert = m_alerts.Asked().back();
        EXPECT_NE((alert.m_sCaption + alert.m_sText).find(c.told), std::string::npos)
            << alert.m_sCaption << " / " << alert.m_sText;
        g_GameApp.Term();
        EXPECT_FALSE(Stored("Misc", "NumRuns")) << "a failed start wrote its options";
        EXPECT_EQ(g_StateMgr.GetCurState(), nullptr);
    }
}

TEST_F(GameStart, AFrameStepsTheClockAtMostATenthOfASecondAndShutDownSavesOnce)
{
    Resources({ "MAIN.REZ", "info", "Data", "Lexitrope2.dat", "strings.txt" });
    host::FakeClock clock(1000);
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_StateMgr.GetCurStateID(), (UINT)STATE_LOGO);
    EXPECT_EQ(g_GameMgr.GetNumRuns(), 1);
    // The phrase database shipped with the game is copied into the user folder.
    EXPECT_EQ(0, access((std::string(g_sUserDataPath) + "Lexitrope2.dat").c_str(), R_OK));

    struct {
        uint32_t ms;
        DWORD step;
    } frames[] = { { 250, 100 }, { 101, 100 }, { 5000, 100 } };
    for (auto& f : frames) {
        SCOPED_TRACE(f.ms);
        g_GameMgr.OnUpdate(); // the frame before measures from here
        DWORD before = g_dwGameTime;
        clock.Advance(f.ms);
        g_GameMgr.OnUpdate();
        EXPECT_EQ(g_dwDeltaTime, f.step);
        EXPECT_EQ(g_dwGameTime - before, f.step);
    }

    EXPECT_EQ(g_GameMgr.UpdateAudioVolumes(150, -5), 1);
    EXPECT_EQ(g_Kez.GetSoundMgr()->GetMasterVolume(), 100);
    EXPECT_EQ(g_nMusicVolume, 0);

    g_GameApp.Term();
    EXPECT_EQ(GetPrivateProfileInt("Misc", "NumRuns", 0, nullptr), 1);
    // This run was put in a window from the command line; the stored choice (full screen) stays.
    EXPECT_EQ(GetPrivateProfileInt("Display", "FullScreen", -1, nullptr), 1);
    // A second shut-down (the global's destructor makes one) saves nothing again.
    WritePrivateProfileString("Misc", "NumRuns", "7", nullptr);
    g_GameMgr.Term();
    EXPECT_EQ(GetPrivateProfileInt("Misc", "NumRuns", 0, nullptr), 7);
}

// The logo is painted by its first frame, not when loading ends: a key already waiting then goes on
// to the title before anything of the logo is drawn.
TEST_F(GameStart, TheLogoIsPaintedByItsFirstFrameSoAWaitingKeySkipsItUnpainted)
{
    auto painted = [] {
        CBaseState* logo = dynamic_cast<CBaseState*>(g_StateMgr.GetCurState());
        return logo && std::string(logo->GetScreenName()) == "Logo";
    };
    for (bool key : { false, true }) {
        SCOPED_TRACE(key ? "a key waits" : "no key");
        if (key) {
            TearDown();
            SetUp();
        }
        Resources({ "MAIN.REZ", "info", "Data", "Lexitrope2.dat", "strings.txt" });
        host::FakeClock clock(1000);
        ASSERT_TRUE(Start());
        ASSERT_EQ(g_StateMgr.GetCurStateID(), (UINT)STATE_LOGO);
        EXPECT_FALSE(painted());
        if (key) {
            g_StateMgr.GetCurState()->OnKeyDown(' ', 0);
            EXPECT_EQ(g_StateMgr.GetCurStateID(), (UINT)STATE_TITLE);
        } else {
            g_GameMgr.OnUpdate();
            EXPECT_TRUE(painted());
        }
        g_GameApp.Term();
    }
}

TEST_F(GameStart, AFullScreenThatCannotStartFallsBackToAWindow)
{
    Resources({ "MAIN.REZ", "info", "Data", "Lexitrope2.dat", "strings.txt" });
    CGameMgr::SetForceWindowed(false);
    WritePrivateProfileString("Display", "FullScreen", "1", nullptr);
    WritePrivateProfileString("Display", "FullScreen32Bit", "1", nullptr);
    ASSERT_TRUE(Start());
    EXPECT_FALSE(g_Kez.IsFullScreen());
    EXPECT_FALSE(g_GameMgr.IsFullScreenStart());
    EXPECT_EQ(g_StateMgr.GetCurStateID(), (UINT)STATE_LOGO);
}

TEST_F(GameStart, AFinishedGamesScoreOutlivesTheRun)
{
    Resources({ "MAIN.REZ", "info", "Data", "Lexitrope2.dat", "strings.txt" });
    ASSERT_TRUE(Start());
    // A finished Classic game as the score-name step stores it.
    ASSERT_TRUE(g_aryHighScoresLocal[0].AddEntry(
        "Ann", 4200, "ZEBRA", 3, 450, "GAME-1", "INSTALL-1", 100, 200, 300, 0, 0));
    g_GameApp.Term();

    ASSERT_TRUE(Start());
    ASSERT_EQ(g_aryHighScoresLocal[0].GetNumEntries(), 1);
    EXPECT_STREQ(g_aryHighScoresLocal[0].GetEntryAtIndex(0)->GetName(), "Ann");
    EXPECT_EQ(g_aryHighScoresLocal[0].GetEntryAtIndex(0)->GetScore(), 4200);
    EXPECT_EQ(g_aryHighScoresLocal[1].GetNumEntries(), 0);
}
