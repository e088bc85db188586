// The one-line text field; see BasicEditCtrl.h.
#include "game/shell/BasicEditCtrl.h"

#include <cstdio>
#include <cstring>

#include "lib/font/QorText.h"
#include "game/kit/UtilsPrefs.h"
#include "platform/host/MacKeyCodes.h"
#include "platform/win/Clock.h"

// Edits one line of UTF-8 text at its end and works out what to show for it. AddChar, AddLatin1
// and DeleteLastChar change the text, end a showing notice and restart the blink, while a
// character that finds no room puts up a notice over the kept text. GetTextWithCursor chooses
// between notice, text with cursor and bare text, and UpdateCursor moves blink and notice along by
// the tick count. Changes set m_bDirty, which the owner clears after drawing. Init has to come
// first, since a cleared field has a maximum length of 0 and refuses typed characters.
void CBasicEditCtrl::Clear()
{
    m_nID = 0;
    m_nMaxLength = 0;
    m_dwBlinkMs = 0;
    memset(m_sText, 0, sizeof(m_sText));
    memset(m_sTextWithCursor, 0, sizeof(m_sTextWithCursor));
    m_dwNextBlinkTime = 0;
    m_bCursorOn = false;
    m_bFocus = false;
    m_bDirty = false;
    m_bAllSelected = false;
    m_nX = m_nY = 0;
    m_sNotice[0] = 0;
    m_dwNoticeEnd = 0;
}

bool CBasicEditCtrl::Init(int id, int x, int y, int maxLength, unsigned long blinkMs)
{
    Clear();
    m_nID = id;
    m_nX = x;
    m_nY = y;
    m_nMaxLength = maxLength;
    m_dwBlinkMs = blinkMs;
    m_bDirty = true;
    return true;
}

int CBasicEditCtrl::GetLength() const
{
    return (int)strlen(m_sText);
}

char CBasicEditCtrl::GetLastChar() const
{
    int n = GetLength();
    return n ? m_sText[n - 1] : 0;
}

bool CBasicEditCtrl::AddChar(char c)
{
    if (c == 0)
        return false;
    // The selected text goes before the length is taken, so the room check below is made against
    // an empty field.
    if (m_bAllSelected)
        RemoveAllChars();
    int n = GetLength();
    // The buffer keeps one byte for the terminator. With a maximum of 60 the last character goes
    // in at n = 59, and the next is refused at n = 60.
    if (n >= m_nMaxLength || n >= TEXT_SIZE - 1) {
        ShowFullNotice();
        return false;
    }
    m_sText[n] = c;
    m_sText[n + 1] = 0;
    m_sNotice[0] = 0;
    ForceCursorOn();
    return true;
}

bool CBasicEditCtrl::IsLatin1Letter(int ch)
{
    return ch >= 0xC0 && ch <= 0xFF && ch != 0xD7 && ch != 0xF7;
}

bool CBasicEditCtrl::AddLatin1(int ch)
{
    if (ch >= 32 && ch <= 126)
        return AddChar((char)ch);
    if (!IsLatin1Letter(ch))
        return false;
    if (m_bAllSelected)
        RemoveAllChars();
    // Two bytes in UTF-8; both fit or neither goes in, so the text never ends inside a character.
    int n = GetLength();
    if (n + 2 > m_nMaxLength || n + 2 > TEXT_SIZE - 1) {
        ShowFullNotice();
        return false;
    }
    // The code's top two bits go into the lead byte and its low six into the continuation byte:
    // e-acute, 0xE9, becomes 0xC3 0xA9.
    m_sText[n] = (char)(0xC0 | (ch >> 6));
    m_sText[n + 1] = (char)(0x80 | (ch & 0x3F));
    m_sText[n + 2] = 0;
    m_sNotice[0] = 0;
    ForceCursorOn();
    return true;
}

bool CBasicEditCtrl::DeleteLastChar()
{
    int n = GetLength();
    if (!n)
        return false;
    if (m_bAllSelected) {
        RemoveAllChars();
        m_sNotice[0] = 0;
        ForceCursorOn();
        return true;
    }
    // Back over the continuation bytes to the character's first byte.
    n--;
    // For "a" and e-acute (0x61 0xC3 0xA9) n starts at 2, steps back over 0xA9 to 1, and the
    // terminator lands on 0xC3, leaving "a".
    while (n > 0 && ((unsigned char)m_sText[n] & 0xC0) == 0x80)
        n--;
    m_sText[n] = 0;
    m_sNotice[0] = 0;
    ForceCursorOn();
    return true;
}

void CBasicEditCtrl::ShowNotice(const char* text, unsigned long ms)
{
    // An empty m_sNotice means no notice, so a null or empty text ends the one that shows. Longer
    // texts are cut to 127 bytes.
    snprintf(m_sNotice, sizeof(m_sNotice), "%s", text ? text : "");
    m_dwNoticeEnd = (DWORD)(GetTickCount() + ms);
    m_bDirty = true;
}

void CBasicEditCtrl::LoadNoticeText(bool full, char* text, size_t size)
{
    if (!text || !size)
        return;
    if (!QorInfoLoadString(full ? "QIS_FIELD_FULL" : "QIS_FIELD_CHAR_REFUSED", text, (int)size, nullptr) || !*text)
        snprintf(text, size, "%s", full ? "No more fits here" : "That character can't be used here");
}

void CBasicEditCtrl::ShowFullNotice()
{
    char text[128];
    LoadNoticeText(true, text, sizeof(text));
    ShowNotice(text, FULL_NOTICE_MS);
}

void CBasicEditCtrl::ShowCannotUseNotice()
{
    char text[128];
    LoadNoticeText(false, text, sizeof(text));
    ShowNotice(text, CANNOT_USE_NOTICE_MS);
}

void CBasicEditCtrl::RemoveAllChars()
{
    m_sText[0] = 0;
    m_bAllSelected = false;
    m_bDirty = true;
}

void CBasicEditCtrl::SelectAll()
{
    // An empty text is not marked as selected, and the methods that change the text drop the mark.
    m_bAllSelected = m_sText[0] != 0;
    m_bDirty = true;
}

bool CBasicEditCtrl::OnEditKey(int ch, long key)
{
    const int kHomeOrCtrlA = 1, kEnd = 4, kDelete = 127;
    // Home and Ctrl+A both arrive as character 1 and differ only in the key code, so this test
    // must stand before the one for Home.
    if (ch == kHomeOrCtrlA && key == host::kMacKeyA) {
        SelectAll();
        return true;
    }
    if (ch == kHomeOrCtrlA || ch == kEnd) {
        if (m_bAllSelected) {
            m_bAllSelected = false;
            ForceCursorOn();
        }
        return true;
    }
    if (ch == kDelete) {
        if (m_bAllSelected)
            DeleteLastChar();
        return true;
    }
    return false;
}

void CBasicEditCtrl::SetText(const char* text)
{
    snprintf(m_sText, sizeof(m_sText), "%s", text ? text : "");
    m_bAllSelected = false;
    m_bDirty = true;
}

void CBasicEditCtrl::AppendText(const char* text)
{
    m_bAllSelected = false;
    int n = GetLength();
    // n is at most 511, so at least one byte is left and snprintf can end the text.
    snprintf(m_sText + n, sizeof(m_sText) - n, "%s", text ? text : "");
    m_bDirty = true;
}

const char* CBasicEditCtrl::GetTextWithCursor()
{
    if (m_sNotice[0])
        return m_sNotice;
    // A selection shows in its colour, without the cursor.
    if (m_bFocus && m_bCursorOn && !m_bAllSelected) {
        // The target is one byte larger than m_sText, so the underscore fits even after 511 bytes.
        snprintf(m_sTextWithCursor, sizeof(m_sTextWithCursor), "%s_", m_sText);
        return m_sTextWithCursor;
    }
    return m_sText;
}

void CBasicEditCtrl::SetFocus(bool focus)
{
    if (!focus)
        m_bAllSelected = false;
    m_bFocus = focus;
    m_bDirty = true;
}

void CBasicEditCtrl::ForceCursorOn()
{
    m_bCursorOn = true;
    m_dwNextBlinkTime = (DWORD)(GetTickCount() + m_dwBlinkMs);
    m_bDirty = true;
}

void CBasicEditCtrl::ToggleCursor()
{
    m_bCursorOn = !m_bCursorOn;
    m_bDirty = true;
}

void CBasicEditCtrl::UpdateCursor()
{
    DWORD now = GetTickCount();
    // The signed difference holds across the wrap: an end at 0xFFFFFFF0 and a count of 0x10 give
    // 0x20, so the notice is over.
    if (m_sNotice[0] && (int32_t)(now - m_dwNoticeEnd) >= 0) {
        m_sNotice[0] = 0;
        m_bDirty = true;
    }
    // Unsigned distance, so the tick count's wrap does not stop the blinking.
    if ((int32_t)(now - m_dwNextBlinkTime) >= 0) {
        ToggleCursor();
        // Counted from now and not from the missed time, so a long pause causes one toggle and not
        // a burst.
        m_dwNextBlinkTime = (DWORD)(now + m_dwBlinkMs);
    }
}

bool CBasicEditCtrl::Fits(const char* text, const char* font, int sizeY, int width, int extraAdvance)
{
    if (!text || !*text)
        return true;
    int left = 0, top = 0, right = width, bottom = 1000;
    // Lays the text out without a surface. The question below is about the last draw, so no other
    // may come between.
    g_QorText.Draw((CDirectSurf*)nullptr, text, left, top, right, bottom, font, 0, sizeY, 0, 255, 0, 0, 0, 0, 0,
        QORTEXT_LEFT | QORTEXT_TOP | QORTEXT_NO_WRAP, extraAdvance);
    return !g_QorText.DidLastDrawExceedMaxX();
}

std::string CBasicEditCtrl::HeadThatFits(
    const char* text, size_t keep, const char* font, int sizeY, int width, int extraAdvance)
{
    std::string shown = text ? text : "";
    if (Fits(shown.c_str(), font, sizeY, width, extraAdvance))
        return shown;
    const std::string whole = shown;
    size_t end = whole.size();
    // Takes one character more off each round: "garden" with keep 2 tries "garde...", "gard...",
    // "gar..." and "ga...", and stops there whether or not that fits.
    do {
        if (end > 0)
            end--;
        while (end > keep && ((unsigned char)whole[end] & 0xC0) == 0x80)
            end--;
        shown = whole.substr(0, end) + "...";
    } while (end > keep && !Fits(shown.c_str(), font, sizeY, width, extraAdvance));
    return shown;
}

const char* CBasicEditCtrl::TailThatFits(const char* text, const char* font, int sizeY, int width)
{
    if (!text)
        return "";
    const char* tail = text;
    while (*tail) {
        if (Fits(tail, font, sizeY, width))
            break;
        // One character on, never inside a UTF-8 sequence.
        tail++;
        // The terminator is no continuation byte, so this cannot run past the end. The result
        // points into the caller's text and lives as long as it does.
        while ((*tail & 0xC0) == 0x80)
            tail++;
    }
    return tail;
}
