// The options dialog; see OptionsState.h.
#include "game/shell/OptionsState.h"

#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/Sound.h"
#include "engine/SoundMgr.h"
#include "engine/rez/RezMgr.h"
#include "game/kit/GameMgrOptions.h"
#include "game/shell/Placeholder.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/shell/StateMgr.h"
#include "game/kit/User.h"

namespace {

// Edits copies of the options and writes them to the game only on OK. AddGuiControls creates the
// controls and then calls GetGameSettings, which fills the copies, notes the starting volumes and
// display mode, and ticks the boxes. OnCommand changes the copies as the controls report, and
// SetGameSettings later compares them with the starting values. Volume is the exception: it is
// applied while a slider moves, so Cancel has to put the old levels back. Every exit runs through
// Close, which pops the dialog and posts the outcome.
const int kBoxFrame = 4;
const int kSoundTypeMusic = 2;

int Clamp100(int v)
{
    // For example, -5 becomes 0 and 130 becomes 100.
    return v < 0 ? 0 : (v > 100 ? 100 : v);
}

CSoundMgr* Sounds()
{
    return g_Kez.GetSoundMgr();
}

void UpdateAudioVolumes(int sound, int music)
{
    if (Sounds()) {
        Sounds()->SetMasterVolume(sound);
        Sounds()->SetVolumeForType(kSoundTypeMusic, music);
    }
    // The globals are set even without a sound manager, so the choice is kept when nothing can be
    // played.
    g_nTempEffectsVol = sound;
    g_nMusicVolume = music;
}

void SetBox(CMessageBoxRadioCtrl* box, bool on)
{
    // A box can be null because its creation failed or because it was left out on purpose.
    if (box)
        box->SetState(on ? 1 : 0);
}

} // namespace

COptionsState::COptionsState()
{
    m_pFullScreen = m_pTips = m_pNoServer = m_pAlwaysDownload = m_pNeverDownload = nullptr;
    m_pMusicSlider = m_pSoundSlider = nullptr;
    m_nSoundVolume = m_nMusicVolume = m_nInitialSoundVolume = m_nInitialMusicVolume = 100;
    m_bNoServer = m_bFullScreen = m_bInitialFullScreen = m_bTips = m_bAlwaysDownload = m_bNeverDownload = false;
}

void COptionsState::Do(bool darken)
{
    // A refused request leaves the static darken flag alone, as it may belong to a box that is
    // showing.
    if (g_StateMgr.ExistSaveState())
        return;
    m_bDoDarken = darken;
    g_StateMgr.PushState(STATE_OPTIONS, 0, nullptr, 0);
}

bool COptionsState::Init(UINT id, int param, void* data, UINT flags)
{
    m_pAlwaysDownload = m_pNeverDownload = nullptr;
    m_nInitialSoundVolume = m_nInitialMusicVolume = 100;
    m_nBoxID = kBoxFrame;
    if (g_Kez.GetImageMgr() && g_RezMgr.IsOpen())
        g_Kez.GetImageMgr()->LoadImage("GAME_MESSAGEBOXES", kBoxFrame, &g_RezMgr, "GAME_IMAGES_MESSAGEBOXES");
    Setup(id, param, data, flags);
    m_nAcceptID = MB_OK;
    m_nCancelID = MB_CANCEL;
    return true;
}

bool COptionsState::BuildBox(bool fromWorkPage)
{
    bool made = false;
    CImage* box = Placeholder_Image("GAME_MESSAGEBOXES", kBoxFrame, 400, 480, &made);
    if (made) {
        // The real box carries its labels; the stand-in says what each control is for.
        struct {
            const char* text;
            int y;
        } labels[] = { { "Full screen", 112 }, { "Game tips", 137 }, { "No online high scores", 162 },
            { "Always download new phrases", 187 }, { "Never download new phrases", 212 }, { "Sound", 310 },
            { "Music", 378 } };
        // The test on 300 separates slider captions from check box captions. "Sound" at 310 starts
        // at x = 61 and spans 300 to 320; "Game tips" at 137 starts at x = 100 and spans 127 to
        // 147.
        for (auto& l : labels)
            Placeholder_Label(box, l.text, l.y > 300 ? 61 : 100, l.y - 10, 390, l.y + 10);
    }
    Placeholder_Frames("GAME_CHECKBOXES", 1, 4, 26, 26);
    Placeholder_Frames("GAME_BUTTONS_CLEARRECORDS", 1, 4, 220, 38);
    Placeholder_Image("GAME_SLIDERKNOB", 1, 22, 30);
    Placeholder_Image("GAME_SLIDERKNOB", 2, 270, 12);
    Placeholder_Frames("GAME_BUTTONS_OK", 1, 4, 108, 40);
    Placeholder_Frames("GAME_BUTTONS_CANCEL", 1, 4, 108, 40);
    if (!BuildBoxSetup(fromWorkPage))
        return false;
    return BuildBoxFinish(fromWorkPage);
}

bool COptionsState::AddGuiControls()
{
    // Both button indexes must be set before the base class call below, which adds the ordinary
    // buttons.
    m_nButton1 = ButtonTypeToButtonIndex(MB_OK);
    m_nButton2 = ButtonTypeToButtonIndex(MB_CANCEL);
    CMessageBoxState::AddGuiControls();
    // Cleared before the new controls are made, so that a pointer is non-null only for a control
    // that now exists. The null tests in the rest of the class depend on this.
    m_pFullScreen = m_pTips = m_pNoServer = m_pAlwaysDownload = m_pNeverDownload = nullptr;
    m_pSoundSlider = m_pMusicSlider = nullptr;
    int L = m_nBoxLeft, T = m_nBoxTop, halfW = m_nBoxWidth / 2;
    auto box = [&](int y, int off, int on, int widen) {
        CMessageBoxRadioCtrl* ctrl = new CMessageBoxRadioCtrl;
        // y already includes the box's top, whereas x is worked out here. A control that fails is
        // deleted and reported as null, and the dialog goes on without it.
        if (!ctrl->Init(2, L + 80, y, off, on, &g_Kez, "GAME_CHECKBOXES", 0, 128) || !m_QorGui.AddControl(ctrl, true)) {
            delete ctrl;
            return (CMessageBoxRadioCtrl*)nullptr;
        }
        ctrl->ExtendRectToRight(widen);
        return ctrl;
    };
    m_pFullScreen = box(T + 112, CMD_OPTIONS_FULLSCREEN_OFF, CMD_OPTIONS_FULLSCREEN_ON, 100);
    m_pTips = box(T + 137, CMD_OPTIONS_TIPS_OFF, CMD_OPTIONS_TIPS_ON, 165);
    // When internet scores are disabled by force, the row stays empty and m_pNoServer null.
    // GetGameSettings and SetGameSettings skip the option under the same condition.
    if (!g_bForceDisableInternetHighScores)
        m_pNoServer = box(T + 162, CMD_OPTIONS_NOSERVER_OFF, CMD_OPTIONS_NOSERVER_ON, 168);
    m_pAlwaysDownload = box(T + 187, CMD_OPTIONS_ALWAYSDOWNLOAD_OFF, CMD_OPTIONS_ALWAYSDOWNLOAD_ON, 255);
    m_pNeverDownload = box(T + 212, CMD_OPTIONS_NEVERDOWNLOAD_OFF, CMD_OPTIONS_NEVERDOWNLOAD_ON, 245);

    CMessageBoxButtonCtrl* clear = new CMessageBoxButtonCtrl;
    if (!clear->Init(99, L + halfW + 1, T + 266, CMD_OPTIONS_CLEAR_RECORDS, &g_Kez, "GAME_BUTTONS_CLEARRECORDS", 0, 128)
        || !m_QorGui.AddControl(clear, true))
        delete clear;
    auto slider = [&](int y, int press, int drag, int release, int value) {
        CMessageBoxSliderCtrl* ctrl = new CMessageBoxSliderCtrl;
        // The knob runs from 61 to 313 right of the box's left edge for values 0 to 100. The 187
        // further on is the midpoint, (61 + 313) / 2.
        if (!ctrl->Init(3, press, drag, release, &g_Kez, "GAME_SLIDERKNOB", L + 61, y, L + 313, y, 0, 100, value,
                L + 187, y, true, g_hWnd, 0, 128)
            || !m_QorGui.AddControl(ctrl, true)) {
            delete ctrl;
            return (CMessageBoxSliderCtrl*)nullptr;
        }
        if (g_Kez.GetImageMgr())
            ctrl->SetBackdrop(g_Kez.GetImageMgr()->GetImageSet("GAME_MESSAGEBOXES"), kBoxFrame, L, T);
        return ctrl;
    };
    m_pSoundSlider = slider(T + 333, CMD_SOUND_SLIDER_PRESS, CMD_SOUND_SLIDER_DRAG, CMD_SOUND_SLIDER_RELEASE,
        Clamp100(Sounds_GetMasterVolume(100)));
    m_pMusicSlider = slider(T + 401, CMD_MUSIC_SLIDER_PRESS, CMD_MUSIC_SLIDER_DRAG, CMD_MUSIC_SLIDER_RELEASE, Clamp100(g_nMusicVolume));
    // This has to follow the creation of the check boxes, whose states it sets. The sliders were
    // given their values when they were made.
    GetGameSettings(false);
    m_bControlsAdded = true;
    return true;
}

void COptionsState::GetGameSettings(bool displayModeOnly)
{
    // With displayModeOnly set, the volumes, tips and download choices not yet confirmed are left
    // as the player has them.
    if (!displayModeOnly) {
        m_nSoundVolume = m_nInitialSoundVolume = Clamp100(Sounds_GetMasterVolume(100));
        m_nMusicVolume = m_nInitialMusicVolume = Clamp100(g_nMusicVolume);
        if (!g_bForceDisableInternetHighScores) {
            m_bNoServer = g_bDisableRecordsServerCommunications;
            SetBox(m_pNoServer, m_bNoServer);
        }
        m_bTips = !g_User.IsDisableTips();
        SetBox(m_pTips, m_bTips);
        m_bAlwaysDownload = g_bAlwaysDownload;
        m_bNeverDownload = g_bNeverDownload;
        SetBox(m_pAlwaysDownload, m_bAlwaysDownload);
        SetBox(m_pNeverDownload, m_bNeverDownload);
    }
    // IsValid is tested first, so an engine that is not ready counts as windowed.
    m_bInitialFullScreen = g_Kez.IsValid() && g_Kez.IsFullScreen();
    m_bFullScreen = m_bInitialFullScreen;
    SetBox(m_pFullScreen, m_bFullScreen);
}

void COptionsState::SetGameSettings()
{
    if (!g_bForceDisableInternetHighScores)
        g_bDisableRecordsServerCommunications = m_bNoServer;
    g_bAlwaysDownload = m_bAlwaysDownload;
    g_bNeverDownload = m_bNeverDownload;
    // The stored flag has the opposite sense to the tick box. The tips' flags are reset only if
    // the setting really changed, so pressing OK with no change leaves them alone.
    bool wasDisabled = g_User.IsDisableTips();
    g_User.SetDisableTips(!m_bTips);
    if (wasDisabled != g_User.IsDisableTips())
        g_User.ResetTipsFlags();
    // The sliders have already changed what is heard; this is the step that stores the levels in
    // the globals.
    if (m_nSoundVolume != m_nInitialSoundVolume || m_nMusicVolume != m_nInitialMusicVolume)
        UpdateAudioVolumes(m_nSoundVolume, m_nMusicVolume);
    // The command is a toggle, so it may be posted only when the choice differs from the mode in
    // force; otherwise OK would flip the display.
    if (m_bFullScreen != m_bInitialFullScreen)
        PostMessage(g_hWnd, WM_COMMAND, CMD_TOGGLE_FULLSCREEN, 0);
}

bool COptionsState::OnRePaint(bool fromDialog)
{
    // A repaint may follow a change of display mode, so the full screen box is read again from the
    // engine. Other pending choices survive.
    GetGameSettings(true);
    return CMessageBoxState::OnRePaint(fromDialog);
}

bool COptionsState::OnCommand(WORD, DWORD id, LPARAM)
{
    switch (id) {
    case CMD_OPTIONS_FULLSCREEN_OFF:
    case CMD_OPTIONS_FULLSCREEN_ON:
        m_bFullScreen = id == CMD_OPTIONS_FULLSCREEN_ON;
        return true;
    case CMD_OPTIONS_TIPS_OFF:
    case CMD_OPTIONS_TIPS_ON:
        m_bTips = id == CMD_OPTIONS_TIPS_ON;
        return true;
    case CMD_OPTIONS_NOSERVER_OFF:
    case CMD_OPTIONS_NOSERVER_ON:
        m_bNoServer = id == CMD_OPTIONS_NOSERVER_ON;
        return true;
    case CMD_OPTIONS_ALWAYSDOWNLOAD_OFF:
        m_bAlwaysDownload = false;
        return true;
    case CMD_OPTIONS_ALWAYSDOWNLOAD_ON:
        m_bAlwaysDownload = true;
        // Always and never exclude each other, so ticking one clears the other's box and flag
        // together. Unticking leaves the other alone, which allows both to be off.
        if (m_pNeverDownload) {
            m_pNeverDownload->SetState(0);
            m_bNeverDownload = false;
        }
        return true;
    case CMD_OPTIONS_NEVERDOWNLOAD_OFF:
        m_bNeverDownload = false;
        return true;
    case CMD_OPTIONS_NEVERDOWNLOAD_ON:
        m_bNeverDownload = true;
        if (m_pAlwaysDownload) {
            m_pAlwaysDownload->SetState(0);
            m_bAlwaysDownload = false;
        }
        return true;
    case CMD_SOUND_SLIDER_PRESS:
    case CMD_SOUND_SLIDER_DRAG:
        // Without a slider the last value stays in force.
        if (m_pSoundSlider)
            m_nSoundVolume = m_pSoundSlider->GetVal();
        if (Sounds())
            Sounds()->SetMasterVolume(m_nSoundVolume);
        // The tick sounds at the new level while dragging, so the player can judge it. A mere
        // press changes the volume without a tick.
        if (id == CMD_SOUND_SLIDER_DRAG)
            Sounds_PlaySoundEx("GAME_TICK", m_nSoundVolume, 0);
        return true;
    case CMD_SOUND_SLIDER_RELEASE:
        Sounds_Cheat();
        return true;
    case CMD_MUSIC_SLIDER_PRESS:
    case CMD_MUSIC_SLIDER_DRAG:
        if (m_pMusicSlider)
            m_nMusicVolume = m_pMusicSlider->GetVal();
        // Only sounds of the music type are affected; the master volume belongs to the other
        // slider.
        if (Sounds())
            Sounds()->SetVolumeForType(kSoundTypeMusic, m_nMusicVolume);
        if (id == CMD_MUSIC_SLIDER_DRAG)
            Sounds_PlaySoundEx("GAME_TICK", m_nMusicVolume, 0);
        return true;
    case CMD_MUSIC_SLIDER_RELEASE:
        return true;
    case MB_OK:
        // Settings are written before Close pops the dialog.
        SetGameSettings();
        Close(MB_OK);
        return true;
    case MB_CANCEL:
        // The sliders changed the sound manager but not the stored globals, so restoring the
        // starting levels here is enough. The other edits live in members and are simply dropped.
        if (Sounds()) {
            Sounds()->SetMasterVolume(m_nInitialSoundVolume);
            Sounds()->SetVolumeForType(kSoundTypeMusic, m_nInitialMusicVolume);
        }
        Close(MB_CANCEL);
        return true;
    case CMD_OPTIONS_CLEAR_RECORDS:
        Close(CMD_OPTIONS_CLEAR_RECORDS);
        return true;
    }
    return false;
}

void COptionsState::Close(int command)
{
    // The command is recorded before the update, so the final pass runs with the pressed button
    // known.
    m_nButtonPressed = command;
    OnUpdate();
    CBaseState* covered = dynamic_cast<CBaseState*>(g_StateMgr.GetSaveState());
    if (covered)
        covered->OnRePaint(true);
    // The fade is prepared while this state is still on the stack, and only on the way to clearing
    // the records.
    if (command == CMD_OPTIONS_CLEAR_RECORDS)
        SetupTransitionFade();
    g_StateMgr.PopState();
    // wParam is the same for every exit; lParam tells the receiver whether it was OK, Cancel or
    // the clear button.
    PostMessage(g_hWnd, WM_COMMAND, CMD_OPTIONS_RESULT, command);
}
