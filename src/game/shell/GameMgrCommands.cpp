// The game manager's command table. Every command is offered to the current screen first; only
// when the screen declines it does the manager act, so a screen can take over any id.
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/rez/RezMgr.h"
#include "game/kit/CommandIds.h"
#include "game/online/HighScoreMgr.h"
#include "game/puzzle/PlayRound.h"
#include "game/shell/BaseState.h"
#include "game/shell/Dialogs.h"
#include "game/shell/GameMgr.h"
#include "game/shell/MessageBoxState.h"
#include "game/shell/PlayState.h"
#include "game/shell/QuitState.h"
#include "game/kit/ShellGlobals.h"
#include "game/shell/StateMgr.h"
#include "game/kit/UtilsSystem.h"
#include "lib/framework/QorGameWnd.h"

namespace {

CBaseState* CurBase()
{
    return dynamic_cast<CBaseState*>(g_StateMgr.GetCurState());
}

void Repaint()
{
    if (CBaseState* screen = CurBase())
        screen->OnRePaint(false);
}

void CloseWindow()
{
    PostMessage(g_hWnd, WM_CLOSE, 0, 0);
}

} // namespace

void CGameMgr::TwoUpdates()
{
    OnUpdate();
    OnUpdate();
}

namespace {

// The commands that only change the screen: set or push a screen, after two frames' updates when
// the command asks for them (so the screen that was there finishes what it was drawing). The
// options screen opened from the title (CMD_OPTIONS) is pushed with 1, from elsewhere with 0.
struct ScreenChange_struct {
    DWORD nCommand;
    UINT nScreen;
    bool bPush;
    bool bTwoUpdates;
    int nParam;
};

const ScreenChange_struct s_aScreenChanges[] = {
    { CMD_CODE_TITLE, STATE_TITLE, false, false, 0 },
    { CMD_GOTO_TITLE, STATE_TITLE, false, false, 0 },
    { CMD_SELECT, STATE_SELECT, false, true, 0 },
    { CMD_OPTIONS, STATE_OPTIONS, true, false, 1 },
    { CMD_PUSH_MENU, STATE_MENU, true, false, 0 },
    { CMD_PUSH_OPTIONS, STATE_OPTIONS, true, true, 0 },
    { CMD_PUSH_SCORENAME, STATE_SCORENAME, true, true, 0 },
    { CMD_SET_SCORES, STATE_SCORES, false, true, 0 },
    { CMD_SET_PLAY, STATE_PLAY, false, true, 0 },
    { CMD_PUSH_DOWNLOAD, STATE_DOWNLOAD, true, true, 0 },
    { CMD_PUSH_WORKINGADDEMAIL, STATE_WORKINGADDEMAIL, true, true, 0 },
    { CMD_PUSH_WORKINGGENERATEQORID, STATE_WORKINGGENERATEQORID, true, true, 0 },
    { CMD_PUSH_WORKINGGETSTATS, STATE_WORKINGGETSTATS, true, true, 0 },
    { CMD_PUSH_WORKINGJOINGAME, STATE_WORKINGJOINGAME, true, true, 0 },
    { CMD_PUSH_WORKINGSENDRECOVERYEMAIL, STATE_WORKINGSENDRECOVERYEMAIL, true, true, 0 },
    { CMD_PUSH_WORKINGTELLAFRIEND, STATE_WORKINGTELLAFRIEND, true, true, 0 },
};

} // namespace

bool CGameMgr::OnScreenChangeCommand(DWORD id)
{
    for (const ScreenChange_struct& row : s_aScreenChanges) {
        if (row.nCommand != id)
            continue;
        if (row.bTwoUpdates)
            TwoUpdates();
        if (row.bPush)
            g_StateMgr.PushState(row.nScreen, row.nParam, nullptr, 0);
        else
            g_StateMgr.SetState(row.nScreen, 0, nullptr, 0);
        return true;
    }
    return false;
}

int CGameMgr::OnClose()
{
    CQorGameWnd* wnd = GetGameWnd();
    if ((wnd && wnd->IsSessionEnding()) || !g_pPlayState || g_pPlayState->CanLeaveKeepingTheGame(false))
        return 1;
    // The game stays open and says why. A dialog over it goes first, as if left unanswered, so that
    // the box can show; a box over it (the save's own among them) is left to be answered.
    if (g_StateMgr.ExistSaveState() && g_StateMgr.GetCurStateID() != STATE_MESSAGEBOX) {
        if (g_StateMgr.GetCurStateID() == STATE_QUIT)
            CQuitState::m_bEscDialog = true;
        g_StateMgr.PopState();
    }
    ShowSaveError();
    return 0;
}

void CGameMgr::OnMessageBoxCommand(LPARAM param)
{
    if (param == BOX_QUIT_CONFIRM && CMessageBoxState::m_nButtonPressed == MB_YES) {
        // The box promised the game is saved: a game that cannot be saved stays open, and says so.
        if (!g_pPlayState || g_StateMgr.GetCurStateID() != STATE_PLAY || g_pPlayState->CanLeaveKeepingTheGame())
            CloseWindow();
    } else if (param == BOX_LOADGAME_FAILED)
        // The box promised a new game instead of the one that could not be read.
        PostMessage(g_hWnd, WM_COMMAND, CMD_NEW_GAME, 0);
    else if (param == BOX_CLEAR_RECORDS && CMessageBoxState::m_nButtonPressed == MB_YES) {
        g_aryHighScoresLocal[0].RemoveAllEntries();
        g_aryHighScoresLocal[1].RemoveAllEntries();
    }
}

void CGameMgr::OnOptionsResultCommand(LPARAM param)
{
    if (param != CMD_OPTIONS_CLEAR_RECORDS)
        return;
    const char* header = "GAME_MESSAGEBOXHEADERS_HIGHSCORES";
    if (g_Kez.GetImageMgr())
        g_Kez.GetImageMgr()->LoadImage(header, 1, &g_RezMgr, "GAME_IMAGES_MESSAGEBOXHEADERS_HIGHSCORES");
    CMessageBoxState::DoQnf(
        BOX_CLEAR_RECORDS, header, "MSG_RESETHOMERECORDSCONFIRMATON", MB_YES, MB_NO, 0, 0, true, 21, true);
}

void CGameMgr::OnQuitCommand()
{
    TwoUpdates();
    if (g_StateMgr.GetCurStateID() == STATE_PLAY && g_pPlayState)
        g_pPlayState->ShowQuitConfirmation();
    else
        CloseWindow();
}

void CGameMgr::OnNewGameCommand()
{
    TwoUpdates();
    IncModePlay(g_nPlayMode);
    g_dwSaveDataSize = 0;
    if (g_nPlayMode != 2)
        DeleteSaveFile();
    g_StateMgr.SetState(STATE_PLAY, 0, nullptr, 0);
}

bool CGameMgr::OnCommand(WORD notify, DWORD id, LPARAM param)
{
    Utils_LogTrace("Command %u (%ld)\n", (unsigned)id, (long)param);
    if (CQorGameState* screen = g_StateMgr.GetCurState())
        if (screen->OnCommand(notify, id, param))
            return true;
    if (OnScreenChangeCommand(id))
        return true;

    switch (id) {
    case CMD_QUIT:
        OnQuitCommand();
        return true;
    case CMD_NEW_GAME:
        OnNewGameCommand();
        return true;
    case CMD_ABOUT:
        Dlg_DoAbout();
        return true;
    case CMD_TOGGLE_FULLSCREEN:
        if (!OnScreenChange())
            Utils_LogTrace("Toggle Screen failed!!!\n");
        return true;
    case CMD_SET_STATE:
        // The splash screens post their switch on every frame until it happens; the copies that
        // arrive once the screen is there change nothing.
        if (g_StateMgr.GetCurStateID() != (UINT)param)
            g_StateMgr.SetState((UINT)param, 0, nullptr, 0);
        return true;
    case kMessageBoxResultCommand:
        OnMessageBoxCommand(param);
        return true;
    case CMD_OPTIONS_RESULT:
        OnOptionsResultCommand(param);
        return true;
    case CMD_REPAINT:
    case CMD_REPAINT_GDI:
        Repaint();
        return true;
    case CMD_SHOW_TEXT:
    case CMD_SHOW_TEXT2:
        // The parameter is the address of a text; commands only ever come from inside the game.
        CMessageBoxState::Do(BOX_INFO, "GAME_MESSAGEBOXHEADERS_DEFAULT",
            param ? reinterpret_cast<const char*>(param) : "", MB_OK, 0, 0, 0, true, 21, true);
        return true;
    case CMD_SHOW_QNF_MESSAGE:
        CMessageBoxState::DoQnf(
            BOX_INFO, "GAME_MESSAGEBOXHEADERS_BRINKSWAFERS", g_sQnfMsgID, MB_OK, 0, 0, 0, true, 21, true);
        return true;
    case CMD_TITLE_UNLESS_CURRENT:
        if (g_StateMgr.GetCurStateID() != STATE_TITLE)
            g_StateMgr.SetState(STATE_TITLE, 0, nullptr, 0);
        return true;
    case CMD_EMAILCAPTURE_RESULT:
        Dlg_OnEmailCaptureExit((int)param);
        return true;
    case CMD_EMAILCAPTURE:
        Dlg_DoEmailCapture();
        return true;
    case CMD_MORE_GAMES:
        TwoUpdates();
        Dlg_DoNetCheck(g_sMoreGamesUrl);
        return true;
    case CMD_NETCHECK_RESULT:
        Dlg_OnNetCheckExit((int)param);
        return true;
    case CMD_NONET_RESULT:
        Dlg_OnNoNetExit((int)param);
        return true;
    case CMD_SET_CLOSING:
    case CMD_CLEAR_CLOSING:
        if (CQorGameWnd* wnd = GetGameWnd())
            wnd->SetClosingFlag(id == CMD_SET_CLOSING);
        return true;
    case CMD_LOAD_GAME:
        TwoUpdates();
        if (!LoadGame())
            OnLoadGameFailed();
        return true;
    case CMD_LOADGAME_ERROR:
        OnLoadGameFailed();
        return true;
    default:
        return CQorGameMgr::OnCommand(notify, id, param);
    }
}
