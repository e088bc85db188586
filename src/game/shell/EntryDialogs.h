// The small dialogs that ask for one text: the party lobby's e-mail address, game code and player ID
// (one shape, three members), and the newsletter sign-up. Typed text is limited to the characters
// 32 to 126; the results go back as commands once the dialog has closed.
#pragma once
#include "game/shell/BasicEditCtrl.h"
#include "game/shell/MessageBoxState.h"

extern char g_sAddEmail[128];
extern char g_sGameCode[128];
extern bool g_bUseGameCode;
extern char g_sGetStats[128];

// One field, OK and Cancel. Members differ in picture, limit, case and result.
class COneFieldEntryState : public CMessageBoxState {
public:
    bool Init(UINT id, int param, void* data, UINT flags) override;
    bool OnUpdate() override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnChar(int ch, LONG flags) override;
    bool OnKeyDown(int ch, LONG key) override;
    bool BuildBox(bool fromWorkPage) override;

    const char* GetText() const { return m_Edit.GetText(); }

protected:
    struct Shape {
        const char* sPicture;
        int nFrame;
        int nLimit;
        const char* sTile;
        int nTextSize;
        bool bUpperCase;
        int nResultCommand;
    };
    virtual Shape GetShape() const = 0;
    // Stores the accepted text (or forgets it on Cancel).
    virtual void Accept(bool accepted) = 0;
    void DrawField();
    void Close(int button);

    CBasicEditCtrl m_Edit;
};

class CAddEmailState : public COneFieldEntryState {
public:
    static bool Do(bool darken);

protected:
    Shape GetShape() const override;
    void Accept(bool accepted) override;
};

class CGameCodeState : public COneFieldEntryState {
public:
    static bool Do(bool darken);

protected:
    Shape GetShape() const override;
    void Accept(bool accepted) override;
};

class CGetStatsState : public COneFieldEntryState {
public:
    static bool Do(bool darken);

protected:
    Shape GetShape() const override;
    void Accept(bool accepted) override;
};

// The newsletter sign-up: its own text of at most 80 characters with a blinking "_" cursor.
class CEmailCaptureState : public CMessageBoxState {
public:
    static bool Do(bool darken);
    bool Init(UINT id, int param, void* data, UINT flags) override;
    bool OnUpdate() override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnChar(int ch, LONG flags) override;
    bool OnKeyDown(int ch, LONG key) override;
    bool AddGuiControls() override;
    bool BuildBox(bool fromWorkPage) override;

    // The text as typed, without the cursor.
    const char* GetText() const { return m_sText; }

private:
    void DrawText();

    char m_sText[82];
    bool m_bCursorOn = false;
    DWORD m_dwBlinkTime = 0;
};
