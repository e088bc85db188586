// Text on engine surfaces. Dialog and form code sets up a small drawer bound to one surface, like a
// system text-drawing context (face name and pixel size, rectangle, colours as red, green and blue, a
// DT-style format word, drop shadow and opacities); screen and toolbox code calls the QorDrawText
// functions with every value at once. Both draw through the text renderer.
#pragma once
#include "lib/font/QorText.h"

class CDirectSurf;
class CxImage;
struct tagRECT;

// DT-style format bits the drawer understands.
enum {
    QORDT_CENTER = 0x1,
    QORDT_RIGHT = 0x2,
    QORDT_VCENTER = 0x4,
    QORDT_BOTTOM = 0x8,
    QORDT_WORDBREAK = 0x10,
    QORDT_SINGLELINE = 0x20,
};

class CQorDrawTextQorFontDirSurf {
public:
    CQorDrawTextQorFontDirSurf()
        : m_bInitialized(false)
    {
    }
    ~CQorDrawTextQorFontDirSurf()
    {
        if (m_bInitialized)
            Term();
    }
    CQorDrawTextQorFontDirSurf(const CQorDrawTextQorFontDirSurf&) = delete;
    CQorDrawTextQorFontDirSurf& operator=(const CQorDrawTextQorFontDirSurf&) = delete;

    // Binds the surface and the renderer (both must outlive the drawer) and applies every default:
    // "Arial" at 10 pixels, white, the whole surface, centred both ways with word breaks, no shadow.
    bool Init(CDirectSurf* surface, CQorText* renderer);
    void Term() { m_bInitialized = false; }

    void SetFont(const char* name);
    void SetFontSize(int px) { m_nFontSize = px; }
    void SetRect(int left, int top, int right, int bottom);
    void SetTextColor(int r, int g, int b);
    // Kept for callers that set a system context up; text is always drawn over what the surface shows.
    void SetTextBkColor(int r, int g, int b);
    void SetTextBkMode(int mode) { m_nBkMode = mode; }
    void SetTextFormat(unsigned int format) { m_uFormat = format; }
    void SetShadowOffset(int dx, int dy);
    void SetTextOpacity(unsigned char opacity) { m_byTextOpacity = opacity; }
    void SetShadowOpacity(unsigned char opacity) { m_byShadowOpacity = opacity; }
    void SetShadowColor(int r, int g, int b);
    void SetCenterVertically(bool b) { m_bCenterVertically = b; }
    void SetWrapOnChars(bool b) { m_bWrapOnChars = b; }
    void SetTruePositioning(bool b) { m_bTruePositioning = b; }
    void SetClipToRect(bool b) { m_bClipToRect = b; }
    // Rebinds without reading the new surface's size: the clamp keeps the size read at Init.
    void SetSurf(CDirectSurf* surface) { m_pSurface = surface; }

    // The text in the text colour; false only when not initialised.
    bool Draw(const char* text);
    // The text moved by (dx, dy) in colour 0x00BBGGRR; the renderer's result.
    bool DoDrawText(const char* text, int dx, int dy, unsigned long colour);

    // The renderer's flags for the current settings, and the rectangle moved by (dx, dy) and clamped
    // to the surface read at Init.
    unsigned int GetRendererFlags() const;
    void GetDrawRect(int dx, int dy, int* left, int* top, int* right, int* bottom) const;

private:
    bool m_bInitialized;
    CDirectSurf* m_pSurface;
    int m_nSurfWidth, m_nSurfHeight;
    CQorText* m_pRenderer;
    char m_sFontName[256];
    int m_nFontSize;
    int m_nBkMode;
    int m_nLeft, m_nTop, m_nRight, m_nBottom;
    int m_nTextR, m_nTextG, m_nTextB;
    int m_nBkR, m_nBkG, m_nBkB;
    int m_nShadowDx, m_nShadowDy;
    bool m_bWrapOnChars;
    unsigned char m_byTextOpacity;
    unsigned char m_byShadowOpacity;
    int m_nShadowR, m_nShadowG, m_nShadowB;
    unsigned int m_uFormat;
    bool m_bCenterVertically;
    bool m_bTruePositioning;
    bool m_bClipToRect;
};

// Text through g_QorText; the rectangle is copied, so the drawn box is not reported back. Sizes in 1/64
// pixel, colours 0x00BBGGRR.
bool QorDrawText(CDirectSurf* surface, const char* text, const tagRECT& rect, const char* fontName, int sizeX,
    int sizeY, unsigned long colour, unsigned char alpha, int shadowDx, int shadowDy,
    unsigned long shadowColour, unsigned char shadowAlpha, int lineSpacing, unsigned int flags,
    int extraAdvance);
bool QorDrawText(CDirectSurf* surface, const char* text, int left, int top, int right, int bottom,
    const char* fontName, int sizeX, int sizeY, unsigned long colour, unsigned char alpha, int shadowDx,
    int shadowDy, unsigned long shadowColour, unsigned char shadowAlpha, int lineSpacing, unsigned int flags,
    int extraAdvance);
bool QorDrawText(CxImage* image, const char* text, int left, int top, int right, int bottom,
    const char* fontName, int sizeX, int sizeY, unsigned long colour, unsigned char alpha, int shadowDx,
    int shadowDy, unsigned long shadowColour, unsigned char shadowAlpha, int lineSpacing, unsigned int flags,
    int extraAdvance);
// Font, sizes, colours, opacities, shadow and flags from the record.
bool QorDrawText(CDirectSurf* surface, const char* text, const tagRECT& rect, QorFontInfo_struct& info,
    int lineSpacing, int extraAdvance);
