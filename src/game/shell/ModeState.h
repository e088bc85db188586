// The dialog in which the player picks how to play: continue the saved game, a new Classic or
// Strategy game, or Party. It is pushed over the title, sets the play mode and hands over to the
// title or the game manager by a posted command after it has popped itself.
#pragma once
#include "game/shell/MessageBoxState.h"

class CModeState : public CMessageBoxState {
public:
    static void Do(bool darken);
    // The layout variant (and box frame): 1 Classic, Strategy, Party; 2 Classic, Strategy; 3 Continue
    // and all three; 4 Continue, Classic, Strategy.
    static int GetVariant();

    bool Init(UINT id, int param, void* data, UINT flags) override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnKeyDown(int ch, LONG key) override;
    // A click outside the box closes it, as Esc and the close button do.
    bool OnLButtonDown(WORD flags, int x, int y) override;
    bool AddGuiControls() override;
    bool BuildBox(bool fromWorkPage) override;
};
