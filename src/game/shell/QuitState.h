// The dialog the play screen pushes when the player asks to leave a game: quit to the title (in
// Party to the high scores), quit to the desktop, or Esc/Enter to go back. It does not act on the
// choice: the play screen reads the two statics when the dialog has popped.
#pragma once
#include "game/shell/MessageBoxState.h"

class CQuitState : public CMessageBoxState {
public:
    // Pushes the dialog unless a dialog is open.
    static void Do(bool darken);

    bool Init(UINT id, int param, void* data, UINT flags) override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool AddGuiControls() override;
    bool BuildBox(bool fromWorkPage) override;

    // The player chose the desktop; cleared on opening and by the title button.
    static bool m_bExitApp;
    // The player went back to the game.
    static bool m_bEscDialog;
};
