// Text on engine surfaces; see QorDrawTextQorFontDirSurf.h.
#include "game/kit/QorDrawTextQorFontDirSurf.h"

#include "platform/ddraw/DirectSurf.h"
#include "platform/win/Rect.h"
#include "platform/win/WinUtils.h"

namespace {

// Packs red into the low byte, green into the second and blue into the third, the 0x00BBGGRR order
// the renderer takes. Each channel keeps only its low 8 bits, so values out of range wrap instead
// of clamping: 256 becomes 0 and -1 becomes 255. For example, (255, 128, 0) gives 0x000080FF.
unsigned long PackRGB(int r, int g, int b)
{
    return (unsigned long)(r & 0xFF) | (unsigned long)(g & 0xFF) << 8 | (unsigned long)(b & 0xFF) << 16;
}

} // namespace

// A null argument returns before any member changes, so an earlier binding stays in force. A
// successful call resets every setting, so the setters have to be called after it, not before.
bool CQorDrawTextQorFontDirSurf::Init(CDirectSurf* surface, CQorText* renderer)
{
    if (!surface || !renderer)
        return false;
    m_pSurface = surface;
    m_pRenderer = renderer;
    m_nSurfWidth = surface->GetWidth();
    m_nSurfHeight = surface->GetHeight();
    SetFont("Arial");
    // Held in whole pixels; DoDrawText converts it to the renderer's 1/64 pixel units.
    m_nFontSize = 10;
    m_nBkMode = 1;
    // Right and bottom are inclusive, hence the -1: a surface 640 wide gets 0..639.
    SetRect(0, 0, m_nSurfWidth - 1, m_nSurfHeight - 1);
    SetTextColor(255, 255, 255);
    SetTextBkColor(0, 0, 0);
    SetShadowOffset(0, 0);
    m_bWrapOnChars = false;
    m_byTextOpacity = 255;
    m_byShadowOpacity = 63;
    SetShadowColor(0, 0, 0);
    m_uFormat = QORDT_CENTER | QORDT_WORDBREAK;
    // While this is set, GetRendererFlags ignores the vertical bits of the format word;
    // QORDT_BOTTOM takes effect only after SetCenterVertically(false).
    m_bCenterVertically = true;
    m_bTruePositioning = true;
    m_bClipToRect = false;
    m_bInitialized = true;
    return true;
}

void CQorDrawTextQorFontDirSurf::SetFont(const char* name)
{
    qor_strncpy(m_sFontName, name ? name : "", sizeof(m_sFontName));
}

void CQorDrawTextQorFontDirSurf::SetRect(int left, int top, int right, int bottom)
{
    m_nLeft = left;
    m_nTop = top;
    m_nRight = right;
    m_nBottom = bottom;
}

void CQorDrawTextQorFontDirSurf::SetTextColor(int r, int g, int b)
{
    m_nTextR = r;
    m_nTextG = g;
    m_nTextB = b;
}

void CQorDrawTextQorFontDirSurf::SetTextBkColor(int r, int g, int b)
{
    m_nBkR = r;
    m_nBkG = g;
    m_nBkB = b;
}

void CQorDrawTextQorFontDirSurf::SetShadowOffset(int dx, int dy)
{
    m_nShadowDx = dx;
    m_nShadowDy = dy;
}

void CQorDrawTextQorFontDirSurf::SetShadowColor(int r, int g, int b)
{
    m_nShadowR = r;
    m_nShadowG = g;
    m_nShadowB = b;
}

// The renderer's result is dropped here; callers that need to know whether drawing worked use
// DoDrawText, which does not check for Init itself and relies on the pointers set there.
bool CQorDrawTextQorFontDirSurf::Draw(const char* text)
{
    if (!m_bInitialized)
        return false;
    DoDrawText(text, 0, 0, PackRGB(m_nTextR, m_nTextG, m_nTextB));
    return true;
}

// Centring has no renderer flag on either axis: it is what remains when no side is named. Wrapping
// is likewise the default, so QORDT_WORDBREAK is never read and only QORDT_SINGLELINE changes it.
// With vertical centring off, a format of 0x28 gives left, bottom and no wrap.
unsigned int CQorDrawTextQorFontDirSurf::GetRendererFlags() const
{
    unsigned int flags = 0;
    // Masks out the two horizontal bits; 3, with both centre and right set, falls to the default
    // and is centred.
    switch (m_uFormat & 3) {
    case 0:
        flags |= QORTEXT_LEFT;
        break;
    case 2:
        flags |= QORTEXT_RIGHT;
        break;
    default: // centred
        break;
    }
    unsigned int vertical = m_uFormat & 0xC;
    if (!m_bCenterVertically && vertical != QORDT_VCENTER) {
        if (vertical == 0)
            flags |= QORTEXT_TOP;
        else if (vertical == QORDT_BOTTOM)
            flags |= QORTEXT_BOTTOM;
    }
    if (m_uFormat & QORDT_SINGLELINE)
        flags |= QORTEXT_NO_WRAP;
    if (m_bWrapOnChars)
        flags |= QORTEXT_WRAP_ON_CHARS;
    if (!m_bTruePositioning)
        flags |= QORTEXT_LINE_BOXES;
    if (m_bClipToRect)
        flags |= QORTEXT_CLIP;
    return flags;
}

void CQorDrawTextQorFontDirSurf::GetDrawRect(
    int dx, int dy, int* left, int* top, int* right, int* bottom) const
{
    // The move comes before the clamp, and each edge is limited on one side only. On a surface 640
    // wide, 10..200 moved by -20 becomes 0..180, while 700..800 comes out as 700..639, with left
    // beyond right.
    int l = m_nLeft + dx, t = m_nTop + dy, r = m_nRight + dx, b = m_nBottom + dy;
    *left = l < 0 ? 0 : l;
    *top = t < 0 ? 0 : t;
    *right = r > m_nSurfWidth - 1 ? m_nSurfWidth - 1 : r;
    *bottom = b > m_nSurfHeight - 1 ? m_nSurfHeight - 1 : b;
}

bool CQorDrawTextQorFontDirSurf::DoDrawText(const char* text, int dx, int dy, unsigned long colour)
{
    int l, t, r, b;
    GetDrawRect(dx, dy, &l, &t, &r, &b);
    // The horizontal size is passed as 0 and the vertical one in 1/64 pixel, so 10 pixels become
    // 640. Text and shadow go out in one call, each with its own colour and opacity.
    return m_pRenderer->Draw(m_pSurface, text, l, t, r, b, m_sFontName, 0, m_nFontSize * 64, colour,
        m_byTextOpacity, m_nShadowDx, m_nShadowDy, PackRGB(m_nShadowR, m_nShadowG, m_nShadowB),
        m_byShadowOpacity, 0, GetRendererFlags(), 0);
}

bool QorDrawText(CDirectSurf* surface, const char* text, const tagRECT& rect, const char* fontName, int sizeX,
    int sizeY, unsigned long colour, unsigned char alpha, int shadowDx, int shadowDy,
    unsigned long shadowColour, unsigned char shadowAlpha, int lineSpacing, unsigned int flags,
    int extraAdvance)
{
    return QorDrawText(surface, text, rect.left, rect.top, rect.right, rect.bottom, fontName, sizeX, sizeY,
        colour, alpha, shadowDx, shadowDy, shadowColour, shadowAlpha, lineSpacing, flags, extraAdvance);
}

bool QorDrawText(CDirectSurf* surface, const char* text, int left, int top, int right, int bottom,
    const char* fontName, int sizeX, int sizeY, unsigned long colour, unsigned char alpha, int shadowDx,
    int shadowDy, unsigned long shadowColour, unsigned char shadowAlpha, int lineSpacing, unsigned int flags,
    int extraAdvance)
{
    return g_QorText.Draw(surface, text, left, top, right, bottom, fontName, sizeX, sizeY, colour, alpha,
        shadowDx, shadowDy, shadowColour, shadowAlpha, lineSpacing, flags, extraAdvance);
}

bool QorDrawText(CxImage* image, const char* text, int left, int top, int right, int bottom,
    const char* fontName, int sizeX, int sizeY, unsigned long colour, unsigned char alpha, int shadowDx,
    int shadowDy, unsigned long shadowColour, unsigned char shadowAlpha, int lineSpacing, unsigned int flags,
    int extraAdvance)
{
    return g_QorText.Draw(image, text, left, top, right, bottom, fontName, sizeX, sizeY, colour, alpha,
        shadowDx, shadowDy, shadowColour, shadowAlpha, lineSpacing, flags, extraAdvance);
}

bool QorDrawText(CDirectSurf* surface, const char* text, const tagRECT& rect, QorFontInfo_struct& info,
    int lineSpacing, int extraAdvance)
{
    // The record's opacities are narrowed to one byte, so only 0..255 survive unchanged.
    return QorDrawText(surface, text, rect, info.m_szName, info.m_nSizeX, info.m_nSizeY, info.m_dwColour,
        (unsigned char)info.m_nAlpha, info.m_nShadowDx, info.m_nShadowDy, info.m_dwShadowColour,
        (unsigned char)info.m_nShadowAlpha, lineSpacing, info.m_uFlags, extraAdvance);
}
