// A number as a row of digit sprites; see SpriteDigitDisplay.h.
#include "game/shell/SpriteDigitDisplay.h"

#include "engine/DynamicMgr.h"
#include "engine/Image.h"
#include "engine/Kez.h"
#include "engine/Sprite.h"

// Shows an integer as a centred row of engine sprites, one per decimal digit. Init makes the
// sprites, takes the spacing from the first picture and places the row; from then on SetVal swaps
// frames and SetPos moves the row, and both do nothing before Init has succeeded. Clear only
// resets the fields and frees nothing, so it suits a new object or the end of Term, not a live
// row.
void CSpriteDigitDisplay::Clear()
{
    m_bInit = false;
    m_pSprites = nullptr;
    m_pBrands = nullptr;
    m_pKez = nullptr;
    m_nNumDigits = 0;
    m_nSpacing = 0;
    m_nX = m_nY = 0;
    m_nValue = 0;
    m_nOffset = 0;
}

bool CSpriteDigitDisplay::Init(CKez* engine, const char* setName, int digits, int value, int x, int y, int z)
{
    Term();
    if (!engine || !setName || digits <= 0 || !engine->GetDynamicMgr())
        return false;
    m_pKez = engine;
    m_nNumDigits = digits;
    m_pSprites = new CSprite*[digits]();
    m_pBrands = new DWORD[digits]();
    for (int i = 0; i < digits; i++) {
        CSprite* sprite = engine->GetDynamicMgr()->AddSprite(0, 0, 0, z, "DoNothing", 0);
        if (!sprite) {
            Term();
            return false;
        }
        m_pSprites[i] = sprite;
        // The brand is kept beside the pointer so that Term can ask the engine for the sprite
        // again and skip one that it no longer finds.
        m_pBrands[i] = sprite->GetBrand();
        sprite->SetImage(setName);
        if (!sprite->GetImage()) {
            Term();
            return false;
        }
    }
    m_nSpacing = m_pSprites[0]->GetImage()->GetWidth();
    // This puts the middle of the row on x: four digits 20 wide give 20 * 3 / -2 = -30, so they
    // stand at x - 30, x - 10, x + 10 and x + 30.
    m_nOffset = m_nSpacing * (digits - 1) / -2;
    m_nX = x;
    m_nY = y;
    PlaceDigits();
    // Anything but the value makes the first SetVal draw.
    m_nValue = value - 1;
    m_bInit = true;
    SetVal(value);
    return true;
}

void CSpriteDigitDisplay::Term()
{
    if (m_pBrands && m_pKez && m_pKez->IsValid() && m_pKez->GetDynamicMgr()) {
        for (int i = 0; i < m_nNumDigits; i++) {
            CSprite* sprite = m_pKez->GetDynamicMgr()->GetSpriteFromBrand(m_pBrands[i]);
            if (sprite)
                sprite->Remove();
        }
    }
    delete[] m_pSprites;
    delete[] m_pBrands;
    Clear();
}

void CSpriteDigitDisplay::SetVal(int v)
{
    if (!m_bInit || v == m_nValue)
        return;
    m_nValue = v;
    // Modulo 10^digits with leading zeros; a negative value shows its magnitude.
    long long rest = v < 0 ? -(long long)v : v;
    // The lowest digit goes to the rightmost sprite: with three digits, 1234 sets 4, 3 and 2 from
    // right to left and reads 234.
    for (int i = m_nNumDigits - 1; i >= 0; i--) {
        m_pSprites[i]->SetImage((int)(rest % 10));
        rest /= 10;
    }
}

void CSpriteDigitDisplay::SetPos(int x, int y)
{
    if (!m_bInit || (x == m_nX && y == m_nY))
        return;
    m_nX = x;
    m_nY = y;
    PlaceDigits();
}

void CSpriteDigitDisplay::SetDigitSpacing(int spacing)
{
    m_nSpacing = spacing;
    m_nOffset = m_nSpacing * (m_nNumDigits - 1) / -2;
}

CSprite* CSpriteDigitDisplay::GetDigitSprite(int i) const
{
    return m_pSprites && i >= 0 && i < m_nNumDigits ? m_pSprites[i] : nullptr;
}

void CSpriteDigitDisplay::PlaceDigits()
{
    for (int i = 0; i < m_nNumDigits; i++) {
        m_pSprites[i]->SetX(m_nX + m_nOffset + i * m_nSpacing);
        m_pSprites[i]->SetY(m_nY);
    }
}
