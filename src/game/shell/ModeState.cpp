// The mode dialog; see ModeState.h.
#include "game/shell/ModeState.h"

#include "game/shell/GameMgr.h"

#include <cstdio>
#include <initializer_list>

#include "engine/Kez.h"
#include "engine/Sound.h"
#include "engine/SoundMgr.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/GameMgrOptions.h"
#include "game/shell/Placeholder.h"
#include "game/shell/PlayPlaceholders.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/shell/StateMgr.h"
#include "game/kit/User.h"


namespace {

// Turns the player's pick into a play mode and a follow-up command. Do pushes the state, Init
// settles the variant, which doubles as the frame of the box picture, and AddGuiControls lays out
// the buttons to suit that frame. A button press comes back as a command id in OnCommand, which
// sets the mode, pops the dialog and then posts the follow-up to the main window. Closing the box
// without a pick pops it and posts nothing, so the play mode stays as it was.
const char kBoxSet[] = "MODE_MESSAGEBOXES";

bool ExistValidSaveFile()
{
    return g_GameMgr.ExistValidSaveFile();
}

} // namespace

void CModeState::Do(bool darken)
{
    // The test comes before the darken flag is stored. The flag is static, so a refused request
    // must not change it for a box that is already up.
    if (g_StateMgr.ExistSaveState())
        return;
    m_bDoDarken = darken;
    g_StateMgr.PushState(STATE_MODE, 0, nullptr, 0);
}

int CModeState::GetVariant()
{
    bool saved = ExistValidSaveFile(), party = !g_bDisablePartyMode;
    // A phrase pack gets variant 2 whatever else holds. Otherwise, a save with party mode disabled
    // gives 4, a save with party mode gives 3, and party mode without a save gives 1.
    if (g_bPhrasePack || (!saved && !party))
        return 2;
    if (!saved)
        return 1;
    return party ? 3 : 4;
}

bool CModeState::Init(UINT id, int param, void* data, UINT flags)
{
    snprintf(m_sBoxImageSet, sizeof(m_sBoxImageSet), "%s", kBoxSet);
    m_nBoxID = GetVariant();
    m_sTitleText[0] = 0;
    m_sBodyText[0] = 0;
    m_bTitleTextIsImageName = false;
    Setup(id, param, data, flags);
    // The title music dips while the dialog is open.
    CSound* music = g_Kez.GetSoundMgr() ? g_Kez.GetSoundMgr()->GetSound("MUSIC_TITLE") : nullptr;
    // The fade is skipped when there is no sound manager or the title music is not found.
    if (music)
        music->FadeBufVolume(Sounds_ScaleMusicVolumeToMaster(50), 3000, 0);
    Sounds_SubmitWordSpecial();
    // While the player chooses, the play screen's pictures are decoded on a worker.
    PlayPlaceholders_DecodeAhead();
    return true;
}

bool CModeState::BuildBox(bool fromWorkPage)
{
    Placeholder_Image(kBoxSet, m_nBoxID, 560, 470);
    for (const char* set : { "MODE_CLOSE_BUTTON", "MODE_CONTINUE_BUTTON", "MODE_CLASSIC_BUTTON", "MODE_STRATEGY_BUTTON", "MODE_PARTY_BUTTON" })
        Placeholder_Frames(set, 1, 4, 240, 70);
    return CMessageBoxState::BuildBox(fromWorkPage);
}

bool CModeState::AddGuiControls()
{
    m_QorGui.Term();
    m_QorGui.Init(g_hWnd, nullptr);
    int variant = m_nBoxFrame;
    int x = m_nBoxLeft + m_nBoxWidth / 2 + 85;
    // y is the first button's row, and rows are 90 apart. Variant 3 starts at 272 and puts
    // Continue, Classic, Strategy and Party at 272, 362, 452 and 542; variant 2 starts at 368 and
    // ends at 458.
    int y = variant == 2 ? 368 : (variant == 3 ? 318 - 46 : 318);
    auto add = [&](const char* set, int yy, int command) {
        CMessageBoxButtonCtrl* button = new CMessageBoxButtonCtrl;
        // Init must succeed before AddControl is tried. If either fails the button is deleted here
        // and null returned, which is why the caller tests the result before making Continue
        // flash.
        if (!button->Init(command, x, yy, command, &g_Kez, set, 0, 128) || !m_QorGui.AddControl(button, true)) {
            delete button;
            return (CMessageBoxButtonCtrl*)nullptr;
        }
        return button;
    };
    if (variant == 3 || variant == 4) {
        if (CMessageBoxButtonCtrl* cont = add("MODE_CONTINUE_BUTTON", y, CMD_MODE_CONTINUE))
            cont->SetFlashing(14000, 333);
        y += 90;
    }
    // The close button in the box's top right corner, clear of the title plate.
    CMessageBoxButtonCtrl* close = new CMessageBoxButtonCtrl;
    if (!close->Init(MB_CANCEL, m_nBoxLeft + m_nBoxWidth - 32, m_nBoxTop + 32, MB_CANCEL, &g_Kez, "MODE_CLOSE_BUTTON", 0,
            128)
        || !m_QorGui.AddControl(close, true))
        delete close;
    add("MODE_CLASSIC_BUTTON", y, CMD_MODE_CLASSIC);
    add("MODE_STRATEGY_BUTTON", y + 90, CMD_MODE_STRATEGY);
    if (variant == 1 || variant == 3)
        add("MODE_PARTY_BUTTON", y + 180, CMD_MODE_PARTY);
    m_bControlsAdded = true;
    return true;
}

bool CModeState::OnCommand(WORD, DWORD id, LPARAM)
{
    int follow;
    switch (id) {
    case CMD_MODE_CONTINUE:
        Sounds_PlayContinue();
        Play_SetMode(PLAYMODE_CLASSIC);
        follow = CMD_TITLE_CONTINUE;
        break;
    case CMD_MODE_CLASSIC:
    case CMD_MODE_STRATEGY:
        if (id == CMD_MODE_CLASSIC)
            Sounds_PlayClassic();
        else
            Sounds_PlayStrategy();
        Play_SetMode(id == CMD_MODE_CLASSIC ? PLAYMODE_CLASSIC : PLAYMODE_STRATEGY);
        // The detour needs all three conditions: a save exists, the user has not had the warning,
        // and no phrase pack is in use. With no save, for instance, CMD_NEW_GAME follows directly.
        follow = ExistValidSaveFile() && !g_User.DidSaveGameWarning() && !g_bPhrasePack ? CMD_PUSH_WORKINGSENDRECOVERYEMAIL
                                                                                         : CMD_NEW_GAME;
        break;
    case CMD_MODE_PARTY:
        Play_SetMode(PLAYMODE_PARTY);
        follow = g_User.ExistQorID() ? CMD_START_LIFESTATS : CMD_START_QORID;
        break;
    case MB_CANCEL:
        g_StateMgr.PopState();
        return true;
    default:
        return false;
    }
    OnUpdate();
    OnUpdate();
    g_StateMgr.PopState();
    // Posting rather than calling lets the command be handled from the message queue, after this
    // state has been popped.
    PostMessage(g_hWnd, WM_COMMAND, (WPARAM)follow, 0);
    return true;
}

bool CModeState::OnLButtonDown(WORD flags, int x, int y)
{
    // The right and bottom edges count as outside: with a left edge of 100 and a width of 560, x =
    // 659 is in the box and x = 660 closes it.
    if (x < m_nBoxLeft || x >= m_nBoxLeft + m_nBoxWidth || y < m_nBoxTop || y >= m_nBoxTop + m_nBoxHeight) {
        g_StateMgr.PopState();
        return true;
    }
    return CMessageBoxState::OnLButtonDown(flags, x, y);
}

bool CModeState::OnKeyDown(int ch, LONG)
{
    // 27 is Esc and 8 is Backspace. Other keys are reported as not handled.
    if (ch != 27 && ch != 8)
        return false;
    g_StateMgr.PopState();
    return true;
}
