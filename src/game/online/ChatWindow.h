// The party chat panel at the lower left of the play screen: the last lines of chat, each in the
// colour of the player who sent it, system lines in magenta, and three buttons below it (clear, chat
// off/on, fast chat). Players talk only through fast chat; the panel's text field swallows what is
// typed and nothing typed is ever sent. Switching chat off blanks the panel and tells the others. A
// build setting removes the panel entirely (zero chat).
#pragma once
#include <cstdint>

#include "game/kit/CommandIds.h"


class CQorGuiMgr;

class CChatText {
public:
    enum { TEXT_SIZE = 192, MAX_CHARS = 127 };
    CChatText() { Clear(); }
    bool Init(const char* text, uint32_t colour);
    void Clear();
    void Term() { Clear(); }
    void Copy(const CChatText& other) { *this = other; }
    uint32_t GetFontColor() const { return m_dwFontColor; }
    const char* GetText() const { return m_sText; }
    bool IsEmpty() const { return m_sText[0] == 0; }

private:
    uint32_t m_dwFontColor; // 0x00BBGGRR
    char m_sText[TEXT_SIZE];
};

enum {
    CHATWINDOW_MAX_LINES = 10,
    CHATWINDOW_BUTTON_CLEAR = CMD_CHAT_CLEAR,
    CHATWINDOW_BUTTON_NOCHAT = CMD_CHAT_TOGGLE,
    CHATWINDOW_BUTTON_YESCHAT = CMD_CHAT_YESCHAT,
    CHATWINDOW_BUTTON_FASTCHAT = CMD_CHAT_FASTCHAT,
};

// The colours of the four display slots' lines and of system lines, 0x00BBGGRR.
extern const uint32_t g_aryPartyPlayerColors[4];
const uint32_t CHATWINDOW_SYSTEM_COLOR = 0xF200F2;

class CChatWindow {
public:
    CChatWindow() { Clear(); }
    // The fast-chat menus are another global: the panel's end at exit leaves them to their own.
    ~CChatWindow() { Clear(); }
    CChatWindow(const CChatWindow&) = delete;
    CChatWindow& operator=(const CChatWindow&) = delete;

    bool Init(bool zeroChat);
    void Term();
    void Clear();
    void Update();
    void Draw();

    bool OnMouseMove(unsigned short flags, int x, int y);
    bool OnLButtonDown(unsigned short flags, int x, int y);
    bool OnChar(int, unsigned short) { return true; }
    void OnSendChatText() { }
    void DrawEditText() { }
    bool ExistChatEditText() const;

    bool DoFastChat();
    void ClearChatWindow();
    void ToggleDisable() { SetDisabled(!IsDisabled()); }
    bool SetDisabled(bool off);
    bool IsDisabled() const { return m_bDisabled; }
    bool IsZeroChat() const { return m_bZeroChat; }
    bool IsDirty() const { return m_bDirty; }
    void SetDirty() { m_bDirty = true; }
    void ClearDirty() { m_bDirty = false; }

    void AddChatText(const char* text, int slot, bool filter);
    void AddSystemChatText(const char* text);
    void AddSystemChatTextFromQnfID(const char* key);
    void AddSystemChatTextFromQnfIDWithParam(const char* key, const char* text);
    void AddRawText(const char* text, uint32_t colour);

    bool ProfanityFilterText(const char* source, char* destination, int size);
    bool IsProfanityWord(const char*) const { return false; }
    static bool IsAlphaChar(int ch);

    int GetNumLines() const { return m_nNumLines; }
    const CChatText& GetLine(int i) const { return m_Lines[i]; }

private:
    // The text field: nothing is ever typed into it (typed characters are swallowed).
    char m_sEditText[160];
    bool m_bDirty;
    CChatText m_Lines[CHATWINDOW_MAX_LINES];
    int m_nNumLines;
    bool m_bDisabled;
    bool m_bZeroChat;
};

extern CChatWindow g_ChatWindow;
// The play screen's GUI manager, which owns the panel's buttons; null while there is no play screen.
extern CQorGuiMgr* (*g_pfnPartyGetPlayGui)();
