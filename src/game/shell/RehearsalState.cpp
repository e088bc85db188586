// The rehearsal box; see RehearsalState.h.
#include "game/shell/RehearsalState.h"

#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/rez/RezMgr.h"
#include "game/kit/CommandIds.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsPrefs.h"
#include "game/shell/Placeholder.h"
#include "game/shell/StateMgr.h"

namespace {

// Puts up a message box with one line of text and one button, and takes it down on that button's
// command. Init fills in picture, text and button index before the base Setup, BuildBox and
// AddGuiControls supply the pictures and the control, and OnCommand pops the state.
const int kBoxFrame = 36;

} // namespace

bool CRehearsalState::Init(UINT id, int param, void* data, UINT flags)
{
    m_nBoxID = kBoxFrame;
    if (g_Kez.GetImageMgr() && g_RezMgr.IsOpen())
        g_Kez.GetImageMgr()->LoadImage("GAME_MESSAGEBOXES", kBoxFrame, &g_RezMgr, "GAME_IMAGES_MESSAGEBOXES");
    m_sTitleText[0] = 0;
    m_bTitleTextIsImageName = false;
    QorInfoLoadString("QIS_MSG_REHEARSAL", m_sBodyText, 1023, "");
    m_nTextYAdjust = -50;
    // AddGuiControls gives up while m_nButton1 is 0 or less, so the index has to be set although
    // the control is made there.
    m_nButton1 = ButtonTypeToButtonIndex(MB_OK);
    Setup(id, param, data, flags);
    m_nAcceptID = m_nCancelID = CMD_REHEARSAL_OK;
    return true;
}

bool CRehearsalState::BuildBox(bool fromWorkPage)
{
    Placeholder_Image("GAME_MESSAGEBOXES", kBoxFrame, 420, 300);
    Placeholder_Frames("REHEARSAL_BUTTONS_OK", 1, 4, 230, 40);
    return CMessageBoxState::BuildBox(fromWorkPage);
}

bool CRehearsalState::AddGuiControls()
{
    if (m_nButton1 <= 0)
        return false;
    m_QorGui.Term();
    m_QorGui.Init(g_hWnd, nullptr);
    int cx = m_nBoxLeft + m_nBoxWidth / 2, cy = m_nBoxTop + m_nBoxHeight / 2;
    CMessageBoxButtonCtrl* button = new CMessageBoxButtonCtrl;
    // A button whose Init fails is not offered to m_QorGui; after either failure it is freed here.
    if (!button->Init(CMD_REHEARSAL_OK, cx, cy + 80, CMD_REHEARSAL_OK, &g_Kez, "REHEARSAL_BUTTONS_OK", 0, 128)
        || !m_QorGui.AddControl(button, true))
        delete button;
    m_bControlsAdded = true;
    return true;
}

bool CRehearsalState::OnCommand(WORD, DWORD id, LPARAM)
{
    if (id != CMD_REHEARSAL_OK)
        return false;
    m_nButtonPressed = (int)id;
    OnUpdate();
    g_StateMgr.PopState();
    return true;
}
