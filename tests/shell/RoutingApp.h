// An application frame for screen tests: a game manager that hands updates, commands, keys and the
// mouse to the current screen, as the game manager routes them, and a game window that passes the
// mouse on to that manager. Suites that need more routes derive their manager from this one.
#pragma once
#include "game/shell/StateMgr.h"
#include "lib/framework/QorGameApp.h"
#include "lib/framework/QorGameMgr.h"
#include "lib/framework/QorGameWnd.h"

namespace shelltest {

class CRoutingMgr : public CQorGameMgr {
public:
    CQorGameState* Cur() { return g_StateMgr.GetCurState(); }
    bool OnUpdate() override { return Cur() && Cur()->OnUpdate(); }
    bool OnCommand(WORD n, DWORD id, LPARAM p) override { return Cur() && Cur()->OnCommand(n, id, p); }
    bool OnKeyDown(int ch, LONG key) override { return Cur() && Cur()->OnKeyDown(ch, key); }
    bool OnMouseMove(WORD f, int x, int y) override { return Cur() && Cur()->OnMouseMove(f, x, y); }
    bool OnLButtonDown(WORD f, int x, int y) override { return Cur() && Cur()->OnLButtonDown(f, x, y); }
    bool OnLButtonUp(WORD f, int x, int y) override { return Cur() && Cur()->OnLButtonUp(f, x, y); }
};

class CRoutingWnd : public CQorGameWnd {
public:
    bool OnMouseMove(WORD f, int x, int y) override { return GetGameMgr()->OnMouseMove(f, x, y); }
    bool OnLButtonDown(WORD f, int x, int y) override { return GetGameMgr()->OnLButtonDown(f, x, y); }
    bool OnLButtonUp(WORD f, int x, int y) override { return GetGameMgr()->OnLButtonUp(f, x, y); }
};

template <class Mgr>
class CRoutingApp : public CQorGameApp {
public:
    CQorGameWnd* OnCreateGameWindow() override { return new CRoutingWnd; }
    CQorGameMgr* OnCreateGameManager() override { return new Mgr; }
};

} // namespace shelltest
