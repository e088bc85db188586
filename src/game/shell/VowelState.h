// The Strategy dialog in which the player buys a vowel: six vowel buttons (a vowel already shown on
// the board or already given by its power-up in this level is disabled) and Cancel. A chosen vowel
// is revealed on the board and then paid for by the play screen (command 45042); a cancel costs
// nothing.
#pragma once
#include "game/shell/MessageBoxState.h"

class CVowelState : public CMessageBoxState {
public:
    static void Do(bool darken);
    // The letter code and the free-vowel power-up of a vowel button's command; 0 for others.
    static int GetVowelLetterFromID(int command);
    static int GetPowerupFromVowelID(int command);

    bool Init(UINT id, int param, void* data, UINT flags) override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnKeyDown(int ch, LONG key) override;
    bool AddGuiControls() override;
    bool BuildBox(bool fromWorkPage) override;
    // Once a vowel is chosen the box pauses and closes by itself: it is not at rest before then.
    bool IsChangeDue() const override { return m_bChosen; }

private:
    // A vowel was chosen and the box is on its way out.
    bool m_bChosen = false;
};
