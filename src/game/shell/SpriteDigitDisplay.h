// A number shown as a row of engine sprites, one per decimal digit, each showing the frame of its
// digit (frames 0 to 9 of one image set). The widget library offers it for counters that need no
// rolling; the play screen's own counters roll through the score displays instead.
#pragma once
#include "platform/win/WinTypes.h"

class CKez;
class CSprite;

class CSpriteDigitDisplay {
public:
    CSpriteDigitDisplay() { Clear(); }
    ~CSpriteDigitDisplay() { Term(); }
    void Clear();

    // A row of digits centred on (x, y) at depth z showing value; the spacing is the first digit
    // picture's width. False without engine or set name, with digits <= 0, or when a sprite or its
    // picture is missing (the sprites already made are left to the engine).
    bool Init(CKez* engine, const char* setName, int digits, int value, int x, int y, int z);
    // Removes the digit sprites while the engine is valid.
    void Term();

    // Shows v modulo 10^digits with leading zeros; nothing when v is what is shown.
    void SetVal(int v);
    void SetPos(int x, int y);
    // Takes effect at the next change of position.
    void SetDigitSpacing(int spacing);

    bool IsInit() const { return m_bInit; }
    int GetVal() const { return m_nValue; }
    int GetNumDigits() const { return m_nNumDigits; }
    CSprite* GetDigitSprite(int i) const;

private:
    void PlaceDigits();

    bool m_bInit;
    CSprite** m_pSprites;
    DWORD* m_pBrands;
    CKez* m_pKez;
    int m_nNumDigits;
    int m_nSpacing;
    int m_nX, m_nY;
    int m_nValue;
    int m_nOffset; // of the leftmost digit from the position
};
