// The one-line text field of the name, game-code, e-mail and player-id dialogs, the party lobby and the
// chat panel. It is not a GUI control: its owner feeds it characters and Backspace, calls UpdateCursor
// every frame, and draws GetTextWithCursor() at the field's position while the field is dirty.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win/WinTypes.h"

class CBasicEditCtrl {
public:
    // Usable bytes of the text buffer; at most 511 characters and the terminator.
    enum { TEXT_SIZE = 512 };

    CBasicEditCtrl() { Clear(); }
    ~CBasicEditCtrl() { Term(); }
    void Clear();
    void Term() { Clear(); }

    // An empty field, marked dirty.
    bool Init(int id, int x, int y, int maxLength, unsigned long blinkMs);

    // Typing: accepted characters and deletions show the cursor and restart its blink. The text is
    // UTF-8 and the maximum length counts its bytes, which is what the field's owner stores.
    bool AddChar(char c);
    // A typed character as its Latin-1 code: the printable ASCII characters and the Latin-1 letters
    // (IsLatin1Letter), written as UTF-8; false for anything else or when it does not fit.
    bool AddLatin1(int ch);
    // The letters of Latin-1 beyond ASCII that the game's fonts draw: A-grave to y-diaeresis but the
    // multiplication and division signs.
    static bool IsLatin1Letter(int ch);
    // What a field does with a typed code point: true when it is printable ASCII or a Latin-1 letter.
    static bool IsUsableChar(unsigned int ch) { return (ch >= 32 && ch <= 126) || IsLatin1Letter((int)ch); }
    // Removes the last character whole, all the bytes of its UTF-8 sequence.
    bool DeleteLastChar();
    // A short line shown in place of the text for ms, as the field's own answer to a character it
    // cannot take; the text itself is kept. The next accepted character or deletion ends it.
    void ShowNotice(const char* text, unsigned long ms);
    // The notice of a typed character no field can use (a letter outside Latin-1, a symbol).
    void ShowCannotUseNotice();
    // The notice of a character typed into a full field (AddChar and AddLatin1 show it themselves).
    void ShowFullNotice();
    // The two notices' wording, for a field drawn by its own screen.
    static void LoadNoticeText(bool full, char* text, size_t size);
    enum { FULL_NOTICE_MS = 1500, CANNOT_USE_NOTICE_MS = 2500 };
    bool HasNotice() const { return m_sNotice[0] != 0; }
    void RemoveAllChars();

    // The editing keys beside typing and Backspace, as the owner's key handler gets them (the
    // character byte and the key's code): Ctrl+A selects the whole text, which the next character
    // typed replaces and Backspace or Delete takes away. The field's cursor always stands after its
    // text, so Home and End leave it there and end a selection, and Delete without one finds
    // nothing after the cursor. True when the key was one of these: the owner does nothing more
    // with it (its character, which follows, is not one a field takes).
    bool OnEditKey(int ch, long key);
    void SelectAll();
    bool IsAllSelected() const { return m_bAllSelected; }
    // The colours a selected text is drawn in (0x00BBGGRR): a deep blue on the fields of a light
    // ground, a light one on the dark.
    enum { SELECTION_ON_LIGHT = 0x00C86400, SELECTION_ON_DARK = 0x00FFC060 };
    // Not limited by the maximum length, only by the buffer.
    void SetText(const char* text);
    void AppendText(const char* text);

    int GetID() const { return m_nID; }
    const char* GetText() const { return m_sText; }
    int GetLength() const;
    char GetLastChar() const;
    // The text with "_" while focused and the cursor is in its on phase, or the notice while one
    // shows; pointers stay valid until the next change.
    const char* GetTextWithCursor();

    void SetFocus(bool focus);
    void ToggleFocus() { SetFocus(!m_bFocus); }
    bool IsFocus() const { return m_bFocus; }

    void ForceCursorOn();
    void ToggleCursor();
    bool IsCursorOn() const { return m_bCursorOn; }
    // Toggles the cursor once its blink time has come (it blinks with or without focus), and ends a
    // notice whose time is up.
    void UpdateCursor();

    void SetDirty(bool dirty) { m_bDirty = dirty; }
    bool IsDirty() const { return m_bDirty; }
    int GetX() const { return m_nX; }

    // Whether text laid out on one line in the font (sizes in 1/64 pixel) stays within width pixels.
    // A font that is not loaded measures nothing and so fits.
    static bool Fits(const char* text, const char* font, int sizeY, int width, int extraAdvance = 0);
    // text whole when it fits width on one line, else its start cut at a whole character after at
    // least its first keep bytes and ended in "..." so that it fits (or the first keep bytes then).
    static std::string HeadThatFits(
        const char* text, size_t keep, const char* font, int sizeY, int width, int extraAdvance = 0);
    // The end of a UTF-8 text that fits a field width pixels wide in the font at sizeY (1/64 pixel)
    // on one line: a field longer than its box shows its last characters, as a typist needs.
    static const char* TailThatFits(const char* text, const char* font, int sizeY, int width);
    int GetY() const { return m_nY; }

private:
    int m_nID;
    int m_nMaxLength;
    unsigned long m_dwBlinkMs;
    char m_sText[TEXT_SIZE];
    char m_sTextWithCursor[TEXT_SIZE + 1];
    DWORD m_dwNextBlinkTime; // GetTickCount value of the next toggle
    bool m_bCursorOn;
    bool m_bFocus;
    bool m_bDirty;
    bool m_bAllSelected; // Ctrl+A: the whole text, replaced by what comes next
    int m_nX, m_nY;
    char m_sNotice[128];
    DWORD m_dwNoticeEnd; // GetTickCount value at which the notice goes
};
