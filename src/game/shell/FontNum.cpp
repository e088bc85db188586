// A number drawn as text on the pages; see FontNum.h.
#include "game/shell/FontNum.h"

#include <cstdio>
#include <cstring>

#include "engine/FixedMgr.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsDraw.h"
#include "core/kit/UtilsNumbers.h"

namespace {

// A first number no game shows, so the first SetNumber always draws.
const int kUnshownNumber = 898989;

} // namespace

void CFontNum::Clear()
{
    m_nFlags = 0;
    m_nNumber = 0;
    memset(&m_Font, 0, sizeof(m_Font));
    m_rcText = { 0, 0, 0, 0 };
    m_xErase = m_yErase = 0;
    m_pEraseImage = nullptr;
    m_sSuffix[0] = 0;
    m_sPrefix[0] = 0;
    m_sText[0] = 0;
}

bool CFontNum::Init(const QorFontInfo_struct& font, tagRECT rect, int flags)
{
    // Term resets every field, so the erase picture, prefix and suffix have to be set after Init,
    // not before it.
    Term();
    m_nFlags = flags;
    m_rcText = rect;
    m_Font = font;
    m_nNumber = kUnshownNumber;
    return true;
}

bool CFontNum::SetEraseInfo(int x, int y, const char* setName, int frame)
{
    CImageMgr* images = g_Kez.GetImageMgr();
    CImageSet* set = images && setName ? images->GetImageSet(setName) : nullptr;
    CImage* image = set ? set->GetImage(frame) : nullptr;
    // A failed lookup leaves any earlier erase picture and position in place.
    if (!image)
        return false;
    m_xErase = x;
    m_yErase = y;
    m_pEraseImage = image;
    return true;
}

bool CFontNum::SetNumber(int n, bool force)
{
    if (n == m_nNumber && !force)
        return true;
    // The number is recorded before drawing, so after a hidden or failed Draw the same n draws
    // only with force.
    m_nNumber = n;
    return Draw();
}

bool CFontNum::Draw()
{
    if (IsFlagSet(FONTNUM_HIDDEN))
        return true;
    if (m_pEraseImage && g_Kez.GetFixedMgr()) {
        // The background has to be drawn before the text, or it would cover the new digits.
        g_Kez.GetFixedMgr()->AddTile(m_xErase, m_yErase, m_pEraseImage, 0);
        g_Kez.DrawFixedObjects();
    }
    char number[TEXT_SIZE];
    if (IsFlagSet(FONTNUM_COMMAS))
        Utils_FormatNumberStringWithCommas(number, m_nNumber, nullptr);
    else
        snprintf(number, sizeof(number), "%i", m_nNumber);
    // Each part holds at most 63 characters, so the three together (189 and the terminator) fit
    // the 192 bytes of m_sText.
    snprintf(m_sText, sizeof(m_sText), "%s%s%s", IsFlagSet(FONTNUM_PREFIX) ? m_sPrefix : "", number,
        IsFlagSet(FONTNUM_SUFFIX) ? m_sSuffix : "");
    tagRECT rect = m_rcText;
    return Utils_DrawQorTextToPages(m_sText, &rect, &m_Font, 0) == 1;
}

// Unlike Draw, this only adds the tile and leaves drawing it to a later DrawFixedObjects. The
// number is kept, so showing the same one again needs force.
bool CFontNum::Erase()
{
    if (!IsFlagSet(FONTNUM_NOERASE) && m_pEraseImage && g_Kez.GetFixedMgr())
        g_Kez.GetFixedMgr()->AddTile(m_xErase, m_yErase, m_pEraseImage, 0);
    return true;
}

void CFontNum::SetPrefix(const char* text)
{
    snprintf(m_sPrefix, sizeof(m_sPrefix), "%s", text ? text : "");
}

void CFontNum::SetSuffix(const char* text)
{
    snprintf(m_sSuffix, sizeof(m_sSuffix), "%s", text ? text : "");
}

// Writes 16 bytes and returns the position after them. Font, rectangle, erase picture, prefix and
// suffix are not saved.
unsigned char* CFontNum::Save(unsigned char* p) const
{
    if (!p)
        return nullptr;
    int32_t words[4] = { m_nFlags, m_nNumber, m_xErase, m_yErase };
    memcpy(p, words, sizeof(words));
    return p + sizeof(words);
}

// Call it after Init and SetEraseInfo, since Init would clear the loaded words. Nothing is drawn
// here.
unsigned char* CFontNum::Load(unsigned char* p)
{
    if (!p)
        return nullptr;
    int32_t words[4];
    memcpy(words, p, sizeof(words));
    m_nFlags = words[0];
    m_nNumber = words[1];
    m_xErase = words[2];
    m_yErase = words[3];
    return p + sizeof(words);
}
