// The game's application object and window: the framework's two classes with the game's factories
// and its few window-level reactions (F1 asks for help before any screen sees it, the zoom box
// switches to full screen, a new size shows the whole picture, the close request runs the game manager's close hook first). The three
// global objects live for the whole run; the framework initialises and tears them down.
#pragma once
#include "lib/framework/QorGameApp.h"
#include "lib/framework/QorGameWnd.h"

class CGameWnd : public CQorGameWnd {
public:
    bool OnMessage(DWORD msg, WPARAM wParam, LPARAM lParam) override;
    bool OnClose() override;
    bool OnSize(int type, int width, int height) override;
    bool OnKeyDown(int ch, LONG key) override;
    bool OnActivateApp(DWORD active, DWORD threadId) override;
    bool OnLButtonDown(WORD flags, int x, int y) override;
    bool OnRButtonDown(WORD flags, int x, int y) override;
    bool OnLButtonUp(WORD flags, int x, int y) override;
    bool OnRButtonUp(WORD flags, int x, int y) override;
    bool OnMouseMove(WORD flags, int x, int y) override;
};

class CGameApp : public CQorGameApp {
public:
    // The base's destructor would reach only its own factories, which delete; the game's objects
    // are globals, so they are released here.
    ~CGameApp() override { Term(); }
    CQorGameWnd* OnCreateGameWindow() override;
    CQorGameMgr* OnCreateGameManager() override;
    void OnDestroyGameWindow() override;
    void OnDestroyGameManager() override;
};

extern CGameApp g_GameApp;
extern CGameWnd g_GameWnd;
