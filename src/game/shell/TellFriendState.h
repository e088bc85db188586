// The tell-a-friend form: the sender's name and address and up to four friends' addresses. Send
// checks and escapes them for the working box, which runs the exchange; the title screen reports.
#pragma once
#include "game/shell/BasicEditCtrl.h"
#include "game/shell/MessageBoxState.h"

extern char g_sTellFriendYourName[99];
extern char g_sTellFriendYourEmail[99];
extern char g_sTellFriendFriendEmail[4][99];
extern bool g_bTellFriendReadyToSend;
extern bool g_bTellFriendBadParams;

class CTellFriendState : public CMessageBoxState {
public:
    enum { NUM_FIELDS = 6, FIELD_LIMIT = 62, PASTE_LIMIT = 61 };
    static bool Do(bool darken);

    bool Init(UINT id, int param, void* data, UINT flags) override;
    bool OnUpdate() override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnChar(int ch, LONG flags) override;
    bool OnKeyDown(int ch, LONG key) override;
    bool OnLButtonDown(WORD flags, int x, int y) override;
    bool AddGuiControls() override;
    bool BuildBox(bool fromWorkPage) override;

    int GetFocus() const { return m_nFocus; }
    const char* GetFieldText(int i) const { return m_aryFields[i].GetText(); }
    // Copies, checks and escapes the fields (public for the tests).
    void SendEmail();

private:
    void SetFocus(int field);
    void DrawField(int i);
    void Close(int button);

    CBasicEditCtrl m_aryFields[NUM_FIELDS];
    int m_nFocus = 0;
};
