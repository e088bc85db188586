// The drawing of a dialog: pictures and texts onto the engine's back page (or another surface), and
// the back page presented on the screen when something changed. While a dialog is open the covered
// screen's engine frame does not run, so this renderer brings the back page forward itself. Every
// message box embeds one; its controls and the derived dialogs draw through it.
#pragma once
#include "platform/win/Rect.h"

class CDirectSurf;
class CImageSet;
class CKez;
class CQorText;

class CMessageBoxDrawQorFontKez32 {
public:
    CMessageBoxDrawQorFontKez32();
    ~CMessageBoxDrawQorFontKez32();
    CMessageBoxDrawQorFontKez32(const CMessageBoxDrawQorFontKez32&) = delete;
    CMessageBoxDrawQorFontKez32& operator=(const CMessageBoxDrawQorFontKez32&) = delete;

    // trans: blit with the source colour key; scratch: use the class-wide scratch surface; copyBack:
    // keep a copy of the back page. False without a valid engine with pages.
    bool Init(CKez* kez, bool trans, bool scratch, bool copyBack);
    void Term();
    bool IsInit() const { return m_bInit; }

    // A surface with its top-left corner at (x, y); copyAlpha copies the source's colour and alpha
    // instead of drawing it.
    bool Draw(int x, int y, CDirectSurf* surface, bool copyAlpha);
    bool Draw(int x, int y, CImageSet* set, int frame);
    bool Draw(int x, int y, const char* setName, int frame);
    // Centred on (x, y), halves truncated.
    bool DrawByCenter(int x, int y, CImageSet* set, int frame);
    bool DrawByCenter(int x, int y, CDirectSurf* surface);

    // White text with a black shadow in the rectangle, centred both ways; font null is
    // "Comic Sans MS", renderer null is g_QorText.
    bool DrawText(CDirectSurf* surface, const char* text, int left, int top, int right, int bottom, int size,
        int shadowDx, int shadowDy, const char* font, CQorText* renderer, unsigned char opacity,
        unsigned char shadowOpacity);
    bool DrawColorText(CDirectSurf* surface, const char* text, int left, int top, int right, int bottom,
        int size, int shadowDx, int shadowDy, const char* font, CQorText* renderer, unsigned char opacity,
        unsigned char shadowOpacity, int red, int green, int blue);
    bool DrawColorShadowText(CDirectSurf* surface, const char* text, int left, int top, int right, int bottom,
        int size, int shadowDx, int shadowDy, const char* font, CQorText* renderer, unsigned char opacity,
        unsigned char shadowOpacity, int red, int green, int blue, int shadowRed, int shadowGreen,
        int shadowBlue);

    // Without flipping the four values become the flip rectangle when all are positive, else it is
    // cleared; with flipping it stays.
    bool SetFlipping(bool flipping, int left, int top, int right, int bottom);
    // Presents the back page when an update is pending or force is set.
    bool UpdateDisplay(bool force);
    void SetNeedToUpdateDisplay(bool need);
    void SetNeedToUpdateDisplay(bool need, tagRECT& area);
    bool IsUpdatePending() const { return m_bNeedUpdate; }

    void SetAlpha(bool on, unsigned char value);
    // Null draws onto the back page.
    void SetDestSurf(CDirectSurf* surface) { m_pDestSurf = surface; }
    void SetSrcRect(tagRECT* rect);
    void SetDestRect(tagRECT* rect);
    void SetBlitWithTransparency(bool on) { m_bTrans = on; }

    bool Darken(CDirectSurf* surface, int level);
    bool DarkenRect(CDirectSurf* surface, tagRECT* rect, int level);
    bool OnRePaint(bool fromDialog, CKez* kez);

    // The class-wide surfaces of a fade mode the game never switches on: none are made.
    static int InitStatics(CKez* kez);
    static int TermStatics(CKez* kez);
    static int RestoreStatics();
    static int OnScreenChangeStatics(CKez* kez);
    static CDirectSurf* GetScratchSurf() { return m_pScratchSurf; }
    static CDirectSurf* GetScratchSurfOld() { return m_pScratchSurfOld; }
    static CDirectSurf* GetBackPageCopySurf() { return m_pBackPageCopy; }

private:
    CDirectSurf* BackSurface() const;

    bool m_bInit;
    bool m_bNeedUpdate;
    bool m_bTrans;
    bool m_bUseScratch;
    bool m_bCopyBackPage;
    bool m_bAlpha;
    unsigned char m_nAlpha;
    bool m_bSrcRect;
    tagRECT m_rcSrc;
    bool m_bDestRect;
    tagRECT m_rcDest;
    CDirectSurf* m_pDestSurf;
    bool m_bFastBlit;
    CKez* m_pKez;
    bool m_bFlipping;
    bool m_bFlipRect;
    tagRECT m_rcFlip;
    tagRECT m_rcUpdate;
    bool m_bUpdateValid;

    static CDirectSurf* m_pScratchSurf;
    static CDirectSurf* m_pScratchSurfOld;
    static CDirectSurf* m_pBackPageCopy;
};
