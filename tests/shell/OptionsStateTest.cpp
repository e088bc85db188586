// The options dialog over a covered screen: volumes that act while the sliders move and come back on
// Cancel, the download boxes that exclude each other, OK applying the boxes (tips flags reset, one
// display switch), the result command, and the changed settings surviving a save and a new load.
#include "FrontEndTestEnv.h"

#include "engine/SoundMgr.h"
#include "game/kit/GameMgrOptions.h"
#include "game/shell/OptionsState.h"
#include "game/kit/Sounds.h"
#include "game/kit/User.h"

using frontendtest::Log;

namespace {

std::vector<std::string> s_cues;

class Options : public frontendtest::FrontEndTest {
protected:
    void SetUp() override
    {
        frontendtest::FrontEndTest::SetUp();
        s_cues.clear();
        g_tapSoundCue = [](const char* cue) { s_cues.push_back(cue); };
        g_User.Clear();
        g_User.Init("Ann");
        g_nMusicVolume = 80;
        g_bAlwaysDownload = g_bNeverDownload = false;
        g_bDisableRecordsServerCommunications = false;
        g_bForceDisableInternetHighScores = false;
    }
    void TearDown() override
    {
        g_tapSoundCue = nullptr;
        frontendtest::FrontEndTest::TearDown();
    }
    COptionsState* Box() { return CurAs<COptionsState>(); }
    // Drags a slider's thumb to the value's place on its track.
    void Drag(CMessageBoxSliderCtrl* slider, int value)
    {
        int L = Box()->GetBoxRect().left;
        int x0 = slider->GetThumbX(), y = slider->GetThumbY();
        int x1 = L + 61 + (313 - 61) * value / 100;
        host::HostEvent down = host::MakeMouse(host::kEventMouseDown, host::kButtonLeft, x0, y, 0);
        down.nClicks = 1;
        Send(down);
        Send(host::MakeMouse(host::kEventMouseMove, host::kButtonLeft, x1, y, 0));
        Send(host::MakeMouse(host::kEventMouseUp, host::kButtonLeft, x1, y, 0));
        Deliver();
    }
};

TEST_F(Options, VolumesActAtOnceAndCancelPutsThemBack)
{
    g_Kez.GetSoundMgr()->SetMasterVolume(60);
    COptionsState::Do(false);
    ASSERT_NE(nullptr, Box());
    ASSERT_NE(nullptr, Box()->GetSoundSlider());
    EXPECT_EQ(60, Box()->GetSoundSlider()->GetVal());
    EXPECT_EQ(80, Box()->GetMusicSlider()->GetVal());
    Drag(Box()->GetSoundSlider(), 20);
    int sound = Box()->GetSoundSlider()->GetVal();
    EXPECT_NEAR(20, sound, 1);
    EXPECT_EQ(sound, g_Kez.GetSoundMgr()->GetMasterVolume());
    Drag(Box()->GetMusicSlider(), 40);
    // The sound slider's release plays the sample, the music slider's is silent.
    int cheats = 0;
    for (const std::string& c : s_cues)
        cheats += c == "Cheat";
    EXPECT_EQ(1, cheats);

    Command(MB_CANCEL);
    EXPECT_EQ(frontendtest::kCoveredScreen, Cur());
    EXPECT_EQ(60, g_Kez.GetSoundMgr()->GetMasterVolume());
    EXPECT_EQ(80, g_nMusicVolume);
    EXPECT_EQ("Cmd 42054 42033", Log().back());
}

TEST_F(Options, DownloadBoxesExcludeEachOther)
{
    COptionsState::Do(false);
    Command(CMD_OPTIONS_ALWAYSDOWNLOAD_ON);
    Box()->GetAlwaysDownloadBox()->SetState(1);
    Command(CMD_OPTIONS_NEVERDOWNLOAD_ON);
    EXPECT_EQ(0, Box()->GetAlwaysDownloadBox()->GetState());
    Command(CMD_OPTIONS_NEVERDOWNLOAD_OFF);
    Command(MB_OK);
    EXPECT_FALSE(g_bAlwaysDownload);
    EXPECT_FALSE(g_bNeverDownload);

    // A build without online high scores has no such box and keeps the option as it is.
    g_bForceDisableInternetHighScores = true;
    g_bDisableRecordsServerCommunications = true;
    COptionsState::Do(false);
    EXPECT_EQ(nullptr, Box()->GetNoServerBox());
    Command(CMD_OPTIONS_NOSERVER_OFF);
    Command(MB_OK);
    EXPECT_TRUE(g_bDisableRecordsServerCommunications);
}

TEST_F(Options, OkAppliesTheBoxesAndTheChangesSurviveARestart)
{
    g_Kez.GetSoundMgr()->SetMasterVolume(100);
    g_User.SetTipDisplayed(5);
    COptionsState::Do(false);
    EXPECT_EQ(1, Box()->GetTipsBox()->GetState());
    EXPECT_EQ(0, Box()->GetFullScreenBox()->GetState());
    Drag(Box()->GetSoundSlider(), 30);
    int sound = Box()->GetSoundSlider()->GetVal();
    ClickControl(2); // the first box with id 2 is full screen
    EXPECT_EQ(1, Box()->GetFullScreenBox()->GetState());
    int x = Box()->GetTipsBox()->GetCenterX(), y = Box()->GetTipsBox()->GetCenterY();
    Click(x + 150, y); // the label beside a box switches it too
    EXPECT_EQ(0, Box()->GetTipsBox()->GetState());
    Command(MB_OK);
    EXPECT_EQ(frontendtest::kCoveredScreen, Cur());
    EXPECT_TRUE(g_User.IsDisableTips());
    EXPECT_FALSE(g_User.IsTipDisplayed(5)); // every tip shows again
    int switches = 0;
    for (const std::string& line : Log())
        switches += line == "Cmd 40009 0";
    EXPECT_EQ(1, switches);
    EXPECT_EQ("Cmd 42054 42032", Log().back());

    // The options store keeps the volume; the profile keeps the tips.
    CGameMgrOptions options;
    options.SaveOptions();
    ASSERT_TRUE(g_User.Save("User0", "test"));
    g_Kez.GetSoundMgr()->SetMasterVolume(100);
    g_nTempEffectsVol = 100;
    g_User.Clear();
    options.LoadOptions();
    ASSERT_TRUE(g_User.Load("User0", "test"));
    EXPECT_EQ(sound, g_nTempEffectsVol);
    EXPECT_TRUE(g_User.IsDisableTips());
}

} // namespace
