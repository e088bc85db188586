// The game's application object and window; see GameApp.h.
#include "game/shell/GameApp.h"

#include "engine/Kez.h"
#include "game/kit/CommandIds.h"
#include "game/shell/GameMgr.h"
#include "game/kit/ShellGlobals.h"

CGameApp g_GameApp;
CGameWnd g_GameWnd;

namespace {

enum { kMsgSysCommand = 274, kMsgInitMenu = 278, kKeyF1 = 122 };

} // namespace

bool CGameWnd::OnMessage(DWORD msg, WPARAM wParam, LPARAM)
{
    if (msg == kMsgSysCommand) {
        if (wParam != kQorSysMaximize || g_Kez.IsFullScreen())
            return false;
        PostCommand(CMD_TOGGLE_FULLSCREEN, 0);
        return true;
    }
    if (msg == kMsgInitMenu) {
        g_GameMgr.UpdateMenus();
        return true;
    }
    return false;
}

bool CGameWnd::OnClose()
{
    if (IsClosing())
        return true;
    // A game in play that cannot be saved keeps the window open (its box says why).
    if (GetGameMgr() && !g_GameMgr.OnClose())
        return true;
    return CQorGameWnd::OnClose();
}

// The window's back buffer is made again at a new size and may lose the picture the last frames
// left there: the whole picture is drawn from the pages and shown at the new size at once, and the
// next frame draws everything (full screen, where a paint draws nothing, it is that frame alone).
bool CGameWnd::OnSize(int, int, int)
{
    if (!GetGameMgr() || !g_Kez.IsValidFast())
        return false;
    g_Kez.ForgetFrameShown();
    OnPaint();
    return true;
}

bool CGameWnd::OnKeyDown(int ch, LONG key)
{
    if (key == kKeyF1) {
        PostCommand(CMD_HELP, 0);
        return true;
    }
    return GetGameMgr() && GetGameMgr()->OnKeyDown(ch, key);
}

bool CGameWnd::OnActivateApp(DWORD active, DWORD threadId)
{
    return CQorGameWnd::OnActivateApp(active, threadId);
}

bool CGameWnd::OnLButtonDown(WORD flags, int x, int y)
{
    return GetGameMgr() && GetGameMgr()->OnLButtonDown(flags, x, y);
}

bool CGameWnd::OnRButtonDown(WORD flags, int x, int y)
{
    return GetGameMgr() && GetGameMgr()->OnRButtonDown(flags, x, y);
}

bool CGameWnd::OnLButtonUp(WORD flags, int x, int y)
{
    return GetGameMgr() && GetGameMgr()->OnLButtonUp(flags, x, y);
}

bool CGameWnd::OnRButtonUp(WORD flags, int x, int y)
{
    return GetGameMgr() && GetGameMgr()->OnRButtonUp(flags, x, y);
}

bool CGameWnd::OnMouseMove(WORD flags, int x, int y)
{
    return GetGameMgr() && GetGameMgr()->OnMouseMove(flags, x, y);
}

CQorGameWnd* CGameApp::OnCreateGameWindow()
{
    return &g_GameWnd;
}

CQorGameMgr* CGameApp::OnCreateGameManager()
{
    return &g_GameMgr;
}

void CGameApp::OnDestroyGameWindow()
{
    if (m_pGameWnd)
        m_pGameWnd->Term();
    m_pGameWnd = nullptr;
}

void CGameApp::OnDestroyGameManager()
{
    if (m_pGameMgr)
        g_GameMgr.Term();
    m_pGameMgr = nullptr;
}
