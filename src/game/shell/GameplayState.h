// The how-to-play pages of the current mode: full pictures paged with previous and next buttons,
// opened from the play screen's help button and once per profile and mode at the start of level 1.
#pragma once
#include "game/shell/MessageBoxState.h"

class CGameplayState : public CMessageBoxState {
public:
    static void Do(bool darken);
    // The number of pages of a mode and the picture of one of them (page from 1), 0 outside.
    static int GetNumPages(int mode);
    static int GetPagePicture(int mode, int page);

    bool Init(UINT id, int param, void* data, UINT flags) override;
    bool OnUpdate() override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnKeyDown(int ch, LONG key) override;
    bool OnLButtonDown(WORD flags, int x, int y) override;
    bool AddGuiControls() override;
    bool BuildBox(bool fromWorkPage) override;

private:
    void ShowPage();
};
