// The quit dialog; see QuitState.h.
#include "game/shell/QuitState.h"

#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/rez/RezMgr.h"
#include "game/puzzle/PlayRound.h"
#include "game/shell/Placeholder.h"
#include "game/kit/ShellGlobals.h"
#include "game/shell/StateMgr.h"
#include "game/kit/UtilsPrefs.h"

bool CQuitState::m_bExitApp = false;
bool CQuitState::m_bEscDialog = false;

namespace {

const int kBoxFrame = 36;

const char* TitleButton()
{
    return g_nPlayMode == PLAYMODE_PARTY ? "QUIT_BUTTONS_QUITTOSCORES" : "QUIT_BUTTONS_QUITTOTITLE";
}

} // namespace

void CQuitState::Do(bool darken)
{
    if (g_StateMgr.ExistSaveState())
        return;
    m_bDoDarken = darken;
    m_sTitleText[0] = 0;
    m_bTitleTextIsImageName = false;
    QorInfoLoadString(g_nPlayMode == PLAYMODE_PARTY ? "QIS_MSG_QUIT_PARTY" : "QIS_MSG_QUIT", m_sBodyText, 1023, "");
    m_nTextYAdjust = -50; // the question stands in the body, above the buttons on the frame
    // The box grew downwards for its way back: its top, its question and the two ways out stand
    // where they always have.
    m_nBoxYAdjust = 23;
    g_StateMgr.PushState(STATE_QUIT, 0, nullptr, 0);
}

bool CQuitState::Init(UINT id, int param, void* data, UINT flags)
{
    m_nBoxID = kBoxFrame;
    if (g_Kez.GetImageMgr() && g_RezMgr.IsOpen())
        g_Kez.GetImageMgr()->LoadImage("GAME_MESSAGEBOXES", kBoxFrame, &g_RezMgr, "GAME_IMAGES_MESSAGEBOXES");
    Setup(id, param, data, flags);
    m_nAcceptID = m_nCancelID = MB_CANCEL;
    m_bExitApp = false;
    m_bEscDialog = false;
    return true;
}

bool CQuitState::BuildBox(bool fromWorkPage)
{
    Placeholder_Image("GAME_MESSAGEBOXES", kBoxFrame, 420, 346);
    Placeholder_Frames(TitleButton(), 1, 4, 230, 40);
    Placeholder_Frames("QUIT_BUTTONS_QUITTODESKTOP", 1, 4, 230, 40);
    Placeholder_Frames("QUIT_BUTTONS_BACKTOGAME", 1, 4, 230, 40);
    return CMessageBoxState::BuildBox(fromWorkPage);
}

bool CQuitState::AddGuiControls()
{
    if (m_nButton1 <= 0)
        return false;
    m_QorGui.Term();
    m_QorGui.Init(g_hWnd, nullptr);
    // Under the question, from the box's top: the two ways out, then the way back to the game (the
    // same answer as Esc), so that a player who opened the box by mistake sees how to close it.
    int cx = m_nBoxLeft + m_nBoxWidth / 2, top = m_nBoxTop;
    struct {
        const char* set;
        int y, command;
    } buttons[] = { { TitleButton(), top + 205, CMD_QUIT_TO_TITLE },
        { "QUIT_BUTTONS_QUITTODESKTOP", top + 252, CMD_QUIT_TO_DESKTOP },
        { "QUIT_BUTTONS_BACKTOGAME", top + 299, MB_CANCEL } };
    for (auto& b : buttons) {
        CMessageBoxButtonCtrl* button = new CMessageBoxButtonCtrl;
        if (!button->Init(b.command, cx, b.y, b.command, &g_Kez, b.set, 0, 128) || !m_QorGui.AddControl(button, true))
            delete button;
    }
    m_bControlsAdded = true;
    return true;
}

bool CQuitState::OnCommand(WORD, DWORD id, LPARAM)
{
    if (id != MB_CANCEL && id != CMD_QUIT_TO_TITLE && id != CMD_QUIT_TO_DESKTOP)
        return false;
    m_nButtonPressed = (int)id;
    OnUpdate();
    CBaseState* covered = dynamic_cast<CBaseState*>(g_StateMgr.GetSaveState());
    if (covered)
        covered->OnRePaint(true);
    if (id == CMD_QUIT_TO_TITLE)
        m_bExitApp = false;
    else if (id == CMD_QUIT_TO_DESKTOP)
        m_bExitApp = true;
    else
        m_bEscDialog = true;
    g_StateMgr.PopState();
    return true;
}
