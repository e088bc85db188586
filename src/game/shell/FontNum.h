// A number drawn as text with the library fonts onto both engine pages, optionally erasing the
// previous number with a background picture first, with an optional prefix and suffix and
// thousands separators. Its state goes into a saved game as four words.
#pragma once
#include "lib/font/QorText.h"
#include "platform/win/Rect.h"

class CImage;

class CFontNum {
public:
    enum {
        FONTNUM_NOERASE = 1, // Erase does nothing
        FONTNUM_HIDDEN = 4, // Draw draws nothing
        FONTNUM_COMMAS = 32,
        FONTNUM_SUFFIX = 64,
        FONTNUM_PREFIX = 128,
        TEXT_SIZE = 64,
    };

    CFontNum() { Clear(); }
    void Clear();
    void Term() { Clear(); }

    bool Init(const QorFontInfo_struct& font, tagRECT rect, int flags);
    // The frame of the engine's image set that is painted at (x, y) before each number; false when
    // the set or the frame is missing.
    bool SetEraseInfo(int x, int y, const char* setName, int frame);
    // Draws unless n is already shown (force draws anyway).
    bool SetNumber(int n, bool force);
    bool Draw();
    bool Erase();
    void SetPrefix(const char* text);
    void SetSuffix(const char* text);

    unsigned char* Save(unsigned char* p) const;
    unsigned char* Load(unsigned char* p);

    bool IsFlagSet(int flag) const { return (m_nFlags & flag) != 0; }
    bool ExistEraseInfo() const { return m_pEraseImage != nullptr; }
    int GetNumber() const { return m_nNumber; }
    // The text the last Draw drew.
    const char* GetText() const { return m_sText; }

private:
    int m_nFlags;
    int m_nNumber;
    QorFontInfo_struct m_Font;
    tagRECT m_rcText;
    int m_xErase, m_yErase;
    CImage* m_pEraseImage;
    char m_sSuffix[TEXT_SIZE];
    char m_sPrefix[TEXT_SIZE];
    char m_sText[3 * TEXT_SIZE];
};
