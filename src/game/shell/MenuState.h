// The menu the player opens during a game (menu button, Esc or Pause): resume, quit, re-enable
// tips, options and end game. It does nothing itself: it closes and tells the play screen which
// button was pressed (command 42053).
#pragma once
#include "game/shell/MessageBoxState.h"

class CMenuState : public CMessageBoxState {
public:
    static void Do(bool darken);

    bool Init(UINT id, int param, void* data, UINT flags) override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnKeyDown(int ch, LONG key) override;
    bool AddGuiControls() override;
    bool BuildBox(bool fromWorkPage) override;
};
