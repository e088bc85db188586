// The two profile dialogs pushed over the title. The profile list shows every profile as a button
// with its name: a click selects it at once, a double click accepts it, and New, Delete and Accept
// hand the choice back to the title. The name dialog asks for a new profile's name.
#pragma once
#include "game/shell/BasicEditCtrl.h"
#include "game/shell/MessageBoxState.h"

class CImage;
class CUser;

class CUserListState : public CMessageBoxState {
public:
    enum {
        CMD_FIRST_USER = 51001,
        CMD_LAST_USER = 51006,
        DOUBLE_CLICK_MS = 349,
    };

    CUserListState();
    static void Do(bool darken);

    bool Init(UINT id, int param, void* data, UINT flags) override;
    bool OnUpdate() override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnKeyDown(int ch, LONG key) override;
    bool AddGuiControls() override;
    bool BuildBox(bool fromWorkPage) override;

    void AddUserButtons();
    void UpdateUserButtons();
    CMessageBoxButtonCtrl* AddUserButton(CUser* user, int index, bool selected);
    bool CreateButtonImage(CImage* image, int frame, bool selected, const char* name);

private:
    DWORD m_dwLastSelectTime;
    int m_nLastSelectIndex;
    int m_nSelectCount;
};

class CUserNameState : public CMessageBoxState {
public:
    enum { MAX_NAME = 25 };
    // The name's font size (1/64 pixel), extra advance per character and the half width of its box.
    static const int kNameSize = 1500;
    static const int kNameAdvance = 75;
    static const int kNameHalfWidth = 186;

    static void Do(bool darken);

    bool Init(UINT id, int param, void* data, UINT flags) override;
    bool OnUpdate() override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnChar(int ch, LONG flags) override;
    bool OnUniChar(UINT ch, LONG flags) override;
    bool OnKeyDown(int ch, LONG key) override;
    bool BuildBox(bool fromWorkPage) override;
    void DrawEditControl(CBasicEditCtrl* edit);
    CBasicEditCtrl* GetEdit() { return &m_Edit; }

private:
    // After a character went in: keeps it when the name still fits its box, else takes it out again
    // and says the field is full; whether it stayed.
    bool KeepIfItFits();

    CBasicEditCtrl m_Edit;
};

// Writes the current profile's working copy back into its slot of the list, so that nothing the
// player changed is lost when another profile becomes current.
void Users_StoreCurrentUser();
