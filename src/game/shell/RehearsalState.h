// A small box pushed over any screen by its command: a line of text and an OK button that closes it.
#pragma once
#include "game/shell/MessageBoxState.h"

class CRehearsalState : public CMessageBoxState {
public:
    bool Init(UINT id, int param, void* data, UINT flags) override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool AddGuiControls() override;
    bool BuildBox(bool fromWorkPage) override;
};
