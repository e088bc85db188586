// Numbers drawn with the glyphs of a digit image set and painted into the screen pages as fixed
// tiles: the token count, the Strategy buttons' costs, the party medal and award counts. A display
// formats its number plain, zero-padded or with thousands separators, with an optional prefix or
// suffix glyph, aligned left, right or centred on its anchor.
#pragma once
#include "platform/win/WinTypes.h"

class CImage;
class CImageSet;

// Display flags.
enum {
    PATNUM_NOERASE = 0x1,
    PATNUM_RIGHT = 0x2,
    PATNUM_HIDDEN = 0x4,
    PATNUM_CENTER = 0x8,
    PATNUM_ZEROPAD = 0x10,
    PATNUM_COMMAS = 0x20,
    PATNUM_SUFFIX = 0x40,
    PATNUM_PREFIX = 0x80,
    PATNUM_OLDRENDER = 0x1000,
};

// The saved block of one display.
const int PATNUM_SAVE_SIZE = 176;

class CPatNum {
public:
    CPatNum();
    ~CPatNum();
    CPatNum(const CPatNum&) = delete;
    CPatNum& operator=(const CPatNum&) = delete;

    void Clear();
    void Term();
    // Does not draw; false when the set or its frame 0 is missing.
    bool Init(const char* setName, int x, int y, int padWidth, int flags);
    // Draws only when the value changed or when forced.
    bool SetNumber(int value, bool force);
    bool Draw();
    bool SetEraseInfo(int x, int y, const char* setName, int frame);
    bool Erase();

    bool SetImageSet(const char* name);
    void SetImageSet(CImageSet* set) { m_pImageSet = set; }
    CImageSet* GetImageSet() const { return m_pImageSet; }
    int GetDrawX() const { return m_nX; }
    int GetDrawY() const { return m_nY; }
    int GetNumber() const { return m_nValue; }
    int GetFlags() const { return m_nFlags; }
    bool IsFlagSet(int mask) const { return (m_nFlags & mask) != 0; }
    bool ExistEraseInfo() const { return m_pEraseImage != nullptr; }

    int CalcImageWidthForChar(char c) const;
    int CalcImageWidthForString(const char* s) const;

    // PATNUM_SAVE_SIZE bytes; the erase image is not part of the block.
    unsigned char* Save(unsigned char* out) const;
    unsigned char* Load(unsigned char* in);

private:
    int FrameForChar(char c) const;
    int FrameWidth(int frame) const;
    bool DrawOld();
    void PaintFrame(int x, int y, int frame) const;

    int m_nFlags;
    int m_nValue;
    CImageSet* m_pImageSet; // not owned
    int m_nDigitWidth;
    int m_nX;
    int m_nY;
    int m_nPadWidth;
    int m_nSpacing;
    int m_nEraseX;
    int m_nEraseY;
    CImage* m_pEraseImage; // not owned
    int m_nSeparatorFrame;
    int m_nSuffixFrame;
    int m_nPrefixFrame;
};
