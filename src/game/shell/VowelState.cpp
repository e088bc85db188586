// The vowel dialog; see VowelState.h.
#include "game/shell/VowelState.h"

#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/rez/RezMgr.h"
#include "game/kit/CommandIds.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/LetterTracker.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/shell/Placeholder.h"
#include "game/shell/PlayPlaceholders.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/shell/StateMgr.h"
#include "platform/win/Clock.h"
#include "platform/win/Messages.h"

namespace {

struct VowelRow {
    int nCommand;
    const char* sImageSet;
    int nLetter;
    int nPowerup;
};

const VowelRow s_aryVowels[] = {
    { CMD_VOWEL_A, "VOWEL_BUTTONS_A", 1, 1 },
    { CMD_VOWEL_E, "VOWEL_BUTTONS_E", 5, 2 },
    { CMD_VOWEL_I, "VOWEL_BUTTONS_I", 9, 3 },
    { CMD_VOWEL_O, "VOWEL_BUTTONS_O", 15, 4 },
    { CMD_VOWEL_U, "VOWEL_BUTTONS_U", 21, 5 },
    { CMD_VOWEL_Y, "VOWEL_BUTTONS_Y", 25, 6 },
};

const VowelRow* FindVowel(int command)
{
    for (const VowelRow& row : s_aryVowels)
        if (row.nCommand == command)
            return &row;
    return nullptr;
}

} // namespace

void CVowelState::Do(bool darken)
{
    if (g_StateMgr.ExistSaveState())
        return;
    m_bDoDarken = darken;
    g_StateMgr.PushState(STATE_VOWEL, 0, nullptr, 0);
}

int CVowelState::GetVowelLetterFromID(int command)
{
    const VowelRow* row = FindVowel(command);
    return row ? row->nLetter : 0;
}

int CVowelState::GetPowerupFromVowelID(int command)
{
    const VowelRow* row = FindVowel(command);
    return row ? row->nPowerup : 0;
}

bool CVowelState::Init(UINT id, int param, void* data, UINT flags)
{
    m_nBoxID = 33;
    if (g_Kez.GetImageMgr() && g_RezMgr.IsOpen())
        g_Kez.GetImageMgr()->LoadImage("GAME_MESSAGEBOXES", 33, &g_RezMgr, "GAME_IMAGES_MESSAGEBOXES");
    Play_EnsurePicture("GAME_MESSAGEBOXES", 33, 600, 260);
    m_bTitleTextIsImageName = false;
    m_sTitleText[0] = m_sBodyText[0] = '\0';
    // A button row makes the box add its controls; ours replace them.
    m_nButton1 = ButtonTypeToButtonIndex(MB_CANCEL);
    Setup(id, param, data, flags);
    m_nAcceptID = m_nCancelID = MB_CANCEL;
    m_bChosen = false;
    return true;
}

bool CVowelState::BuildBox(bool fromWorkPage)
{
    return CMessageBoxState::BuildBox(fromWorkPage);
}

bool CVowelState::AddGuiControls()
{
    m_QorGui.Term();
    m_QorGui.Init(g_hWnd, nullptr);
    for (int k = 0; k < 6; k++) {
        const VowelRow& row = s_aryVowels[k];
        // The buttons' pictures come with this dialog's own folder; a missing one is drawn plain. A
        // stand-in made any earlier would hide the real pictures, which never replace a set.
        Placeholder_Frames(row.sImageSet, 1, 4, 76, 76);
        CMessageBoxButtonCtrl* button = new CMessageBoxButtonCtrl;
        if (!button->Init(row.nCommand, m_nBoxLeft + 80 + 86 * k, 415, row.nCommand, &g_Kez, row.sImageSet, 0, 128)
            || !m_QorGui.AddControl(button, true)) {
            delete button;
            continue;
        }
        if (g_PhraseDisplay.IsLetterAlreadyRevealed(row.nLetter)
            || g_GridMgr.IsPowerupAlreadyUsedForVowel(row.nLetter))
            button->SetDisabled();
    }
    CMessageBoxButtonCtrl* cancel = new CMessageBoxButtonCtrl;
    if (!cancel->Init(MB_CANCEL, 512, 500, MB_CANCEL, &g_Kez, "GAME_BUTTONS_CANCEL", 0, 128)
        || !m_QorGui.AddControl(cancel, true))
        delete cancel;
    m_bControlsAdded = true;
    return true;
}

bool CVowelState::OnCommand(WORD, DWORD id, LPARAM)
{
    // The box's pause before it closes runs the event loop, which hands it the rest of a burst of
    // clicks: once a vowel is chosen they are swallowed, so one choice is paid for once.
    if (m_bChosen && (id == MB_CANCEL || FindVowel((int)id)))
        return true;
    if (id == MB_CANCEL) {
        OnUpdate();
        g_StateMgr.PopState();
        return true;
    }
    const VowelRow* row = FindVowel((int)id);
    if (!row)
        return false;
    CQorGuiCtrl* ctrl = m_QorGui.GetControlFromID(row->nCommand);
    if (ctrl && ctrl->IsDisabled())
        return true;
    int letter = row->nLetter, powerup = row->nPowerup;
    m_bChosen = true;
    OnUpdate();
    Sleep(350);
    g_StateMgr.PopState();
    g_GridMgr.CountPowerupUse(powerup);
    if (g_PhraseDisplay.RevealLetter(letter, g_dwGameTime + 1750, 500) > 0)
        Sounds_VowelYes();
    else
        Sounds_VowelNo();
    g_LetterTracker.AddLetterUsed(letter);
    PostMessage(g_hWnd, WM_COMMAND, CMD_VOWEL_BOUGHT, 0);
    return true;
}

bool CVowelState::OnKeyDown(int ch, LONG)
{
    if (m_bChosen)
        return true;
    if (ch == 27 || ch == 8) {
        g_StateMgr.PopState();
        return true;
    }
    return false;
}
