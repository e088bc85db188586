// The check box sets its option the moment it is clicked, whatever the box's answer.
#include "game/shell/NetCheckStates.h"

#include <cstdio>

#include <string>

#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/VirtPage.h"
#include "engine/rez/RezMgr.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/GameMgrOptions.h"
#include "game/shell/Dialogs.h"
#include "game/shell/StateMgr.h"
#include "std/QorSystem.h"

namespace {

// Runs a connection check behind a box and offers two further boxes that carry an options check
// box. All three states enter through Push, which refuses while a saved state exists and otherwise
// sets the static darken flag before pushing. CNetCheckState polls its check on each update, while
// CNoNetState and CNoCommState share one layout helper and one closing helper. Every way out
// repaints the covered state, pops the box and then posts a result command with the button in
// lParam, so the receiver acts once the box is off the stack.
bool Push(UINT state, bool darken)
{
    if (g_StateMgr.ExistSaveState())
        return false;
    CMessageBoxState::m_bDoDarken = darken;
    return g_StateMgr.PushState(state, 0, nullptr, 0);
}

// Loads just the one frame a box needs, and only when the image manager and the resource file are
// available. The set name and the static frame number are filled in either way. Callers run this
// before Setup.
void UseBoxFrame(char* set, size_t size, int frame)
{
    if (g_Kez.GetImageMgr() && g_RezMgr.IsOpen())
        g_Kez.GetImageMgr()->LoadImage("GAME_MESSAGEBOXES", frame, &g_RezMgr, "GAME_IMAGES_MESSAGEBOXES");
    snprintf(set, size, "GAME_MESSAGEBOXES");
    CMessageBoxState::m_nBoxID = frame;
}

} // namespace

bool CNetCheckState::Do(bool darken)
{
    return Push(STATE_NETCHECK, darken);
}

bool CNetCheckState::Init(UINT id, int param, void* data, UINT flags)
{
    UseBoxFrame(m_sBoxImageSet, sizeof(m_sBoxImageSet), 9);
    CMessageBoxState::m_nButton1 = 0;
    CMessageBoxState::Setup(id, param, data, flags);
    // The clock starts after Setup, so time spent building the box does not count towards
    // MIN_SHOW_MS.
    m_nStartTime = Qor_GetSystemTime_MS();
    m_Check.Init(g_sNetCheckUrl, CHECK_TIMEOUT_SECONDS);
    return true;
}

void CNetCheckState::Term()
{
    m_Check.Term();
    CMessageBoxState::Term();
}

bool CNetCheckState::BuildBox(bool fromWorkPage)
{
    return BuildBoxSetup(fromWorkPage) && BuildBoxFinish(fromWorkPage);
}

bool CNetCheckState::OnUpdate()
{
    ShowChanges();
    DoUpdateCheck(false);
    return true;
}

bool CNetCheckState::OnKeyDown(int ch, LONG)
{
    // Esc asks for an early end but is still subject to the minimum showing time. Every key is
    // reported as handled, so none passes through the box.
    if (ch == 27)
        DoUpdateCheck(true);
    return true;
}

void CNetCheckState::DoUpdateCheck(bool force)
{
    // This test comes before force is looked at. At 750 ms the box still stays; from 751 ms it may
    // close.
    if (Qor_GetSystemTime_MS() - m_nStartTime <= MIN_SHOW_MS)
        return;
    int state = m_Check.GetState();
    // The check's own time-out: a server that never answers counts as no connection.
    bool timedOut = state == QORCHECKINETCONN_STATE_WAITING && m_Check.CheckForTimeout();
    if (state == QORCHECKINETCONN_STATE_WAITING && !force && !timedOut)
        return;
    // Only a confirmed connection gives MB_OK; a time-out, a forced end while waiting or another
    // state gives MB_CANCEL. Esc pressed after the check has succeeded therefore still reports
    // MB_OK. The state was copied before the check is shut down below.
    int result = state == QORCHECKINETCONN_STATE_CONNECTION_OK ? MB_OK : MB_CANCEL;
    m_Check.Term();
    CBaseState* covered = dynamic_cast<CBaseState*>(g_StateMgr.GetSaveState());
    // The cast gives null when there is no saved state or it is not a CBaseState, and then the
    // repaint is skipped.
    if (covered)
        covered->OnRePaint(true);
    g_StateMgr.PopState();
    PostMessage(g_hWnd, WM_COMMAND, CMD_NETCHECK_RESULT, result);
}

bool CNetBoxWithCheckState::AddButtonsAndCheckBox(int buttonRaise, int boxX, int boxY, int clickExtra)
{
    int saved = m_nBoxHeight;
    // The height is shortened only while the base class places its buttons, then restored.
    // CNoNetState passes 41, so its buttons are laid out as if the box were 41 lower in height,
    // while later code sees the true size.
    m_nBoxHeight -= buttonRaise;
    CMessageBoxState::AddGuiControls();
    m_nBoxHeight = saved;
    CMessageBoxRadioCtrl* box = new CMessageBoxRadioCtrl;
    if (!box->Init(2, m_nBoxLeft + boxX, m_nBoxTop + boxY, CMD_RECORDS_ONLINE_OFF, CMD_RECORDS_ONLINE_ON, &g_Kez,
            "GAME_CHECKBOXES", 0, 0)
        || !m_QorGui.AddControl(box, true)) {
        // Without its check box the dialog still works through its buttons, so a failure here is
        // not passed on.
        delete box;
        return true;
    }
    box->ExtendRectToRight(clickExtra);
    return true;
}

void CNetBoxWithCheckState::CloseWith(int button, int resultCommand)
{
    // The pressed button is recorded before the update and the forced draw, so both run with it
    // set while the box is still up.
    m_nButtonPressed = button;
    OnUpdate();
    m_QorGui.Draw(true);
    CBaseState* covered = dynamic_cast<CBaseState*>(g_StateMgr.GetSaveState());
    if (covered)
        covered->OnRePaint(true);
    g_StateMgr.PopState();
    PostMessage(g_hWnd, WM_COMMAND, (WPARAM)resultCommand, button);
}

bool CNoNetState::Do(bool darken)
{
    return Push(STATE_NONET, darken);
}

bool CNoNetState::Init(UINT id, int param, void* data, UINT flags)
{
    UseBoxFrame(m_sBoxImageSet, sizeof(m_sBoxImageSet), 10);
    CMessageBoxState::m_nButton1 = ButtonTypeToButtonIndex(MB_YES);
    CMessageBoxState::m_nButton2 = ButtonTypeToButtonIndex(MB_NO);
    CMessageBoxState::Setup(id, param, data, flags);
    return true;
}

bool CNoNetState::AddGuiControls()
{
    return AddButtonsAndCheckBox(41, 45, 262, 290);
}

bool CNoNetState::OnUpdate()
{
    m_QorGui.Update();
    // Drawing comes before ShowChanges, so what this pass draws is what it shows.
    m_QorGui.Draw(false);
    ShowChanges();
    return true;
}

bool CNoNetState::OnKeyDown(int ch, LONG)
{
    // Enter and Esc are posted as the button commands, so keys and clicks share the closing path
    // in OnCommand. Other keys are swallowed.
    if (ch == 13)
        PostMessage(g_hWnd, WM_COMMAND, MB_YES, CMessageBoxState::m_nID);
    else if (ch == 27)
        PostMessage(g_hWnd, WM_COMMAND, MB_NO, CMessageBoxState::m_nID);
    return true;
}

bool CNoNetState::OnCommand(WORD, DWORD id, LPARAM)
{
    if (id == CMD_RECORDS_ONLINE_OFF || id == CMD_RECORDS_ONLINE_ON) {
        g_bAlwaysNetConnected = id == CMD_RECORDS_ONLINE_ON;
        return true;
    }
    if (id == MB_YES || id == MB_NO) {
        CloseWith((int)id, CMD_NONET_RESULT);
        return true;
    }
    return false;
}

bool CNoCommState::Do(bool darken)
{
    return Push(STATE_NOCOMM, darken);
}

bool CNoCommState::Init(UINT id, int param, void* data, UINT flags)
{
    UseBoxFrame(m_sBoxImageSet, sizeof(m_sBoxImageSet), 12);
    CMessageBoxState::m_nButton1 = ButtonTypeToButtonIndex(MB_OK);
    CMessageBoxState::m_nButton2 = 0;
    CMessageBoxState::Setup(id, param, data, flags);
    return true;
}

bool CNoCommState::AddGuiControls()
{
    return AddButtonsAndCheckBox(0, 81, 232, 200);
}

bool CNoCommState::OnKeyDown(int ch, LONG)
{
    if (ch == 13 || ch == 27 || ch == 32)
        PostMessage(g_hWnd, WM_COMMAND, MB_OK, CMessageBoxState::m_nID);
    return true;
}

bool CNoCommState::OnCommand(WORD, DWORD id, LPARAM)
{
    if (id == CMD_RECORDS_ONLINE_OFF || id == CMD_RECORDS_ONLINE_ON) {
        // A ticked box means communication is off. When internet scores are disabled by force the
        // click is still consumed, but the option keeps its value.
        if (!g_bForceDisableInternetHighScores)
            g_bDisableRecordsServerCommunications = id == CMD_RECORDS_ONLINE_ON;
        return true;
    }
    if (id == MB_OK) {
        CloseWith(MB_OK, CMD_NOCOMM_RESULT);
        return true;
    }
    return false;
}
