// The in-game menu; see MenuState.h.
#include "game/shell/MenuState.h"

#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/rez/RezMgr.h"
#include "game/kit/CommandIds.h"
#include "game/puzzle/PlayRound.h"
#include "game/shell/PlayPlaceholders.h"
#include "game/kit/ShellGlobals.h"
#include "game/shell/StateMgr.h"
#include "platform/win/Messages.h"

// Shows the in-game menu as a message box with its own column of buttons. Do pushes the menu over
// the current screen unless another screen is already saved, Init chooses the box picture for the
// play mode and runs the base Setup, and AddGuiControls lays out the buttons. A press reaches
// OnCommand, which pops the menu before it posts CMD_MENU_RESULT with the pressed id, so the
// uncovered screen is back in place when that message is handled.
void CMenuState::Do(bool darken)
{
    if (g_StateMgr.ExistSaveState())
        return;
    m_bDoDarken = darken;
    g_StateMgr.PushState(STATE_MENU, 0, nullptr, 0);
}

bool CMenuState::Init(UINT id, int param, void* data, UINT flags)
{
    m_nBoxID = g_nPlayMode == PLAYMODE_PARTY ? 5 : 3;
    if (g_Kez.GetImageMgr() && g_RezMgr.IsOpen())
        g_Kez.GetImageMgr()->LoadImage("GAME_MESSAGEBOXES", m_nBoxID, &g_RezMgr, "GAME_IMAGES_MESSAGEBOXES");
    Play_EnsurePicture("GAME_MESSAGEBOXES", m_nBoxID, 360, 400);
    m_sTitleText[0] = m_sBodyText[0] = '\0';
    m_nButton1 = ButtonTypeToButtonIndex(MB_OK); // the box's first button set: our buttons replace it
    Setup(id, param, data, flags);
    // Assigned after Setup, so these ids stand whatever Setup put there.
    m_nAcceptID = m_nCancelID = CMD_MENU_RESUME;
    return true;
}

bool CMenuState::BuildBox(bool fromWorkPage)
{
    if (!BuildBoxSetup(fromWorkPage))
        return false;
    return BuildBoxFinish(fromWorkPage);
}

bool CMenuState::AddGuiControls()
{
    // Init's MB_OK index has to be nonzero to get past this test.
    if (m_nButton1 == 0)
        return false;
    m_QorGui.Term();
    m_QorGui.Init(g_hWnd, nullptr);
    bool party = g_nPlayMode == PLAYMODE_PARTY;
    struct Row {
        const char* sSet;
        int nCommand;
        bool bShown;
    };
    const Row rows[] = {
        { "GAME_BUTTONS_RESUMEGAME", CMD_MENU_RESUME, true },
        { party ? "GAME_BUTTONS_QUITPARTY" : "GAME_BUTTONS_QUITGAME", CMD_MENU_QUIT, true },
        { "GAME_BUTTONS_REENABLETIPS", CMD_MENU_REENABLE_TIPS, !party },
        { "GAME_BUTTONS_OPTIONS", CMD_MENU_OPTIONS, true },
        { "GAME_BUTTONS_ENDGAME", CMD_MENU_ENDGAME, !party },
    };
    int cx = m_nBoxLeft + m_nBoxWidth / 2;
    int y = m_nBoxTop + 128 + (party ? 21 : 0);
    // Rows start 128 below the box top and lie 43 apart, giving 128, 171, 214, 257 and 300. The
    // three party rows lie at 149, 213 and 277. A hidden row takes up no place.
    int step = party ? 64 : 43;
    for (const Row& row : rows) {
        if (!row.bShown)
            continue;
        CMessageBoxButtonCtrl* button = new CMessageBoxButtonCtrl;
        // The button is deleted here only if Init or AddControl fails; otherwise the GUI keeps it.
        if (!button->Init(row.nCommand, cx, y, row.nCommand, &g_Kez, row.sSet, 0, 128)
            || !m_QorGui.AddControl(button, true))
            delete button;
        y += step;
    }
    m_bControlsAdded = true;
    return true;
}

bool CMenuState::OnKeyDown(int ch, LONG)
{
    if (ch == 13 || ch == 27)
        PostMessage(g_hWnd, WM_COMMAND, CMD_MENU_RESUME, 0);
    return true;
}

bool CMenuState::OnCommand(WORD, DWORD id, LPARAM)
{
    switch (id) {
    case CMD_MENU_ENDGAME:
    case CMD_MENU_QUITCONFIRM:
    case CMD_MENU_HOWTOPLAY:
    case CMD_MENU_OPTIONS:
    case CMD_MENU_RESUME:
    case CMD_MENU_UNUSED2:
    case CMD_MENU_QUIT:
    case CMD_MENU_REENABLE_TIPS:
        break;
    default:
        return false;
    }
    int command = (int)id;
    m_nButtonPressed = command;
    OnUpdate();
    // These two commands return to the game, so the covered screen is repainted without a view
    // update; the others set up a fade instead.
    if (command == CMD_MENU_RESUME || command == CMD_MENU_REENABLE_TIPS) {
        if (CBaseState* covered = dynamic_cast<CBaseState*>(g_StateMgr.GetSaveState()))
            covered->OnRePaint(true);
    } else
        SetupTransitionFade();
    g_StateMgr.PopState();
    PostMessage(g_hWnd, WM_COMMAND, CMD_MENU_RESULT, command);
    return true;
}
