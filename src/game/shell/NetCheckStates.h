// The boxes around opening a web link: the connection check that runs first, the no-connection box
// that offers to open the link anyway (and to skip such checks from then on), and the box that tells
// that contact with the records server failed.
#pragma once
#include <cstdint>

#include "game/online/QorCheckINetConn.h"
#include "game/shell/MessageBoxState.h"

class CMessageBoxRadioCtrl;

class CNetCheckState : public CMessageBoxState {
public:
    enum { CHECK_TIMEOUT_SECONDS = 15, MIN_SHOW_MS = 750 };
    static bool Do(bool darken);
    bool Init(UINT id, int param, void* data, UINT flags) override;
    void Term() override;
    bool OnUpdate() override;
    bool OnKeyDown(int ch, LONG key) override;
    bool BuildBox(bool fromWorkPage) override;
    bool AddGuiControls() override { return false; }
    // Closes with the outcome once the box has shown long enough and the check ended (or force).
    void DoUpdateCheck(bool force);

private:
    CQorCheckINetConn m_Check;
    int64_t m_nStartTime = 0;
};

// Shared by the two check-box boxes: buttons by the message box's layout and one check box.
class CNetBoxWithCheckState : public CMessageBoxState {
protected:
    bool AddButtonsAndCheckBox(int buttonRaise, int boxX, int boxY, int clickExtra);
    void CloseWith(int button, int resultCommand);
};

class CNoNetState : public CNetBoxWithCheckState {
public:
    static bool Do(bool darken);
    bool Init(UINT id, int param, void* data, UINT flags) override;
    bool OnUpdate() override;
    bool OnKeyDown(int ch, LONG key) override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool AddGuiControls() override;
};

class CNoCommState : public CNetBoxWithCheckState {
public:
    static bool Do(bool darken);
    bool Init(UINT id, int param, void* data, UINT flags) override;
    bool OnKeyDown(int ch, LONG key) override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool AddGuiControls() override;
};
