// Dialog drawing onto the back page and its presentation.
#include "game/shell/MessageBoxDrawQorFontKez32.h"

#include <initializer_list>

#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/ViewPage.h"
#include "engine/VirtPage.h"
#include "game/kit/QorDrawTextQorFontDirSurf.h"
#include "platform/ddraw/DDrawTypes.h"
#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/ddraw/DirectSurf.h"

// Draws a dialog's pictures and text and brings the back page to the screen. The picture overloads
// all end in the surface version of Draw, which picks its blit from flags set beforehand, and the
// text methods all end in DrawColorShadowText. Both mark the display as changed, and UpdateDisplay
// shows the result and clears the mark. Init has to succeed first, since drawing is refused while
// m_bInit is false. The three surfaces here are static and so shared by all instances.
CDirectSurf* CMessageBoxDrawQorFontKez32::m_pScratchSurf = nullptr;
CDirectSurf* CMessageBoxDrawQorFontKez32::m_pScratchSurfOld = nullptr;
CDirectSurf* CMessageBoxDrawQorFontKez32::m_pBackPageCopy = nullptr;

namespace {

bool KezWithPages(CKez* kez)
{
    return kez && kez->IsValid() && kez->GetPageMgr();
}

CImage* FrameOf(CImageSet* set, int frame)
{
    return set ? set->GetImage(frame) : nullptr;
}

} // namespace

CMessageBoxDrawQorFontKez32::CMessageBoxDrawQorFontKez32()
    : m_bInit(false)
    , m_bNeedUpdate(false)
    , m_bTrans(false)
    , m_bUseScratch(false)
    , m_bCopyBackPage(false)
    , m_bAlpha(false)
    , m_nAlpha(0)
    , m_bSrcRect(false)
    , m_rcSrc { 0, 0, 0, 0 }
    , m_bDestRect(false)
    , m_rcDest { 0, 0, 0, 0 }
    , m_pDestSurf(nullptr)
    , m_bFastBlit(false)
    , m_pKez(nullptr)
    , m_bFlipping(false)
    , m_bFlipRect(false)
    , m_rcFlip { 0, 0, 0, 0 }
    , m_rcUpdate { 0, 0, 0, 0 }
    , m_bUpdateValid(false)
{
}

CMessageBoxDrawQorFontKez32::~CMessageBoxDrawQorFontKez32()
{
    if (m_bInit)
        Term();
}

bool CMessageBoxDrawQorFontKez32::Init(CKez* kez, bool trans, bool scratch, bool copyBack)
{
    if (!kez)
        return false;
    m_pKez = kez;
    m_bTrans = trans;
    m_bUseScratch = scratch;
    m_bCopyBackPage = copyBack;
    m_bAlpha = false;
    m_nAlpha = 0;
    m_pDestSurf = nullptr;
    m_bSrcRect = m_bDestRect = false;
    m_bFastBlit = true;
    m_bFlipping = true;
    m_bUpdateValid = false;
    if (!KezWithPages(kez))
        return false;
    if (scratch) {
        CDirectSurf* back = BackSurface();
        if (!m_pScratchSurf)
            InitStatics(kez);
        else if (back && m_pScratchSurf->GetDepth() != back->GetDepth()) {
            // The shared surface has another colour depth than the back page now has, so the
            // statics are torn down and set up again.
            TermStatics(kez);
            InitStatics(kez);
        }
        if (!m_pScratchSurf)
            return false;
        if (copyBack && m_pBackPageCopy && kez->GetPageMgr()->GetWorkPage())
            m_pBackPageCopy->Blt(kez->GetPageMgr()->GetWorkPage()->GetSurface());
    }
    m_bNeedUpdate = true;
    // Set last, so an object whose first Init fails partway goes on refusing to draw.
    m_bInit = true;
    return true;
}

// Releases nothing: the surfaces are shared between instances, and TermStatics is what gives them
// up.
void CMessageBoxDrawQorFontKez32::Term() { }

CDirectSurf* CMessageBoxDrawQorFontKez32::BackSurface() const
{
    // The surface is looked up anew on each call, so a back page that has been replaced is picked
    // up; callers must be ready for null.
    if (!m_pKez || !m_pKez->GetPageMgr() || !m_pKez->GetPageMgr()->GetBackPage())
        return nullptr;
    return m_pKez->GetPageMgr()->GetBackPage()->GetSurface();
}

bool CMessageBoxDrawQorFontKez32::Draw(int x, int y, CDirectSurf* surface, bool copyAlpha)
{
    if (!m_bInit || !surface || !KezWithPages(m_pKez))
        return false;
    CDirectSurf* target = m_pDestSurf ? m_pDestSurf : BackSurface();
    if (!target)
        return false;
    tagRECT src = m_bSrcRect ? m_rcSrc : *surface->GetRect();
    tagRECT dst = m_rcDest;
    // Without a destination rectangle, the source part keeps its offset inside the picture. A
    // source of 10, 20, 60, 50 drawn at x 200, y 100 lands on 210, 120, 260, 150. With a
    // destination rectangle, x and y are ignored.
    if (!m_bDestRect)
        dst = { src.left + x, src.top + y, src.right + x, src.bottom + y };
    // The first match wins: copying the alpha mask, then blending with m_nAlpha, then the fast
    // blit that Init switches on. The colour key counts only in the last two. BltFast is given
    // just the left and top of dst, so the size of a destination rectangle has no effect there.
    if (copyAlpha)
        target->BltCopyAlphaMask(&dst, surface, &src);
    else if (m_bAlpha)
        target->BltAlpha(&dst, surface, &src, m_nAlpha);
    else if (m_bFastBlit)
        target->BltFast((DWORD)dst.left, (DWORD)dst.top, surface, &src,
            m_bTrans ? DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY : DDBLTFAST_WAIT);
    else
        target->Blt(&dst, surface, &src, m_bTrans ? DDBLT_WAIT | DDBLT_KEYSRC : DDBLT_WAIT, nullptr);
    m_bNeedUpdate = true;
    return true;
}

bool CMessageBoxDrawQorFontKez32::Draw(int x, int y, CImageSet* set, int frame)
{
    CImage* image = FrameOf(set, frame);
    if (!m_bInit || !image || !image->GetSurface())
        return false;
    return Draw(x, y, image->GetSurface(), false);
}

bool CMessageBoxDrawQorFontKez32::Draw(int x, int y, const char* setName, int frame)
{
    if (!m_bInit || !setName || !m_pKez || !m_pKez->GetImageMgr())
        return false;
    // A null set from the lookup needs no test here, because FrameOf turns it into a null image
    // and the called overload returns false.
    return Draw(x, y, m_pKez->GetImageMgr()->GetImageSet(setName), frame);
}

bool CMessageBoxDrawQorFontKez32::DrawByCenter(int x, int y, CImageSet* set, int frame)
{
    CImage* image = FrameOf(set, frame);
    if (!m_bInit || !image || !image->GetSurface())
        return false;
    // The halves are rounded down: an image 101 wide centred on x 400 starts at 350.
    return Draw(x - image->GetWidth() / 2, y - image->GetHeight() / 2, image->GetSurface(), false);
}

bool CMessageBoxDrawQorFontKez32::DrawByCenter(int x, int y, CDirectSurf* surface)
{
    if (!m_bInit || !surface)
        return false;
    return Draw(x - surface->GetWidth() / 2, y - surface->GetHeight() / 2, surface, false);
}

bool CMessageBoxDrawQorFontKez32::DrawText(CDirectSurf* surface, const char* text, int left, int top,
    int right, int bottom, int size, int shadowDx, int shadowDy, const char* font, CQorText* renderer,
    unsigned char opacity, unsigned char shadowOpacity)
{
    // Plain text is white with a black shadow.
    return DrawColorShadowText(surface, text, left, top, right, bottom, size, shadowDx, shadowDy, font,
        renderer, opacity, shadowOpacity, 255, 255, 255, 0, 0, 0);
}

bool CMessageBoxDrawQorFontKez32::DrawColorText(CDirectSurf* surface, const char* text, int left, int top,
    int right, int bottom, int size, int shadowDx, int shadowDy, const char* font, CQorText* renderer,
    unsigned char opacity, unsigned char shadowOpacity, int red, int green, int blue)
{
    // The caller picks the text colour, while the shadow stays black.
    return DrawColorShadowText(surface, text, left, top, right, bottom, size, shadowDx, shadowDy, font,
        renderer, opacity, shadowOpacity, red, green, blue, 0, 0, 0);
}

bool CMessageBoxDrawQorFontKez32::DrawColorShadowText(CDirectSurf* surface, const char* text, int left,
    int top, int right, int bottom, int size, int shadowDx, int shadowDy, const char* font,
    CQorText* renderer, unsigned char opacity, unsigned char shadowOpacity, int red, int green, int blue,
    int shadowRed, int shadowGreen, int shadowBlue)
{
    if (!m_bInit)
        return false;
    // The pause before each text that the drawing once needed would run the event loop here, and so
    // deliver posted commands into a half-built dialog; it is left out.
    CQorDrawTextQorFontDirSurf drawer;
    // Text goes to the surface passed in; m_pDestSurf, which redirects Draw, plays no part. A null
    // renderer means the shared g_QorText.
    if (!drawer.Init(surface, renderer ? renderer : &g_QorText))
        return false;
    drawer.SetFont(font ? font : "Comic Sans MS");
    drawer.SetFontSize(size);
    drawer.SetRect(left, top, right, bottom);
    drawer.SetTextOpacity(opacity);
    drawer.SetShadowOpacity(shadowOpacity);
    drawer.SetShadowOffset(shadowDx, shadowDy);
    drawer.SetTextColor(red, green, blue);
    drawer.SetShadowColor(shadowRed, shadowGreen, shadowBlue);
    drawer.Draw(text);
    // Reached whatever drawer.Draw did, so a true result means only that the drawer could be set
    // up.
    m_bNeedUpdate = true;
    return true;
}

bool CMessageBoxDrawQorFontKez32::SetFlipping(bool flipping, int left, int top, int right, int bottom)
{
    m_bFlipping = flipping;
    if (!flipping) {
        // The rectangle is looked at only when flipping is turned off, and all four values must be
        // above zero. With 0, 0, 640, 480 no rectangle is kept, and UpdateDisplay copies the whole
        // page. Turning flipping on leaves the old rectangle stored but unused.
        m_bFlipRect = left > 0 && top > 0 && right > 0 && bottom > 0;
        if (m_bFlipRect)
            m_rcFlip = { left, top, right, bottom };
    }
    return true;
}

bool CMessageBoxDrawQorFontKez32::UpdateDisplay(bool force)
{
    // With nothing drawn since the last update the call returns false and leaves the screen alone,
    // unless the caller forces it.
    if (!m_bInit || (!m_bNeedUpdate && !force))
        return false;
    if (force)
        m_bUpdateValid = false;
    if (!KezWithPages(m_pKez))
        return false;
    CPageMgr* pages = m_pKez->GetPageMgr();
    // In full screen with flipping off, the back page is copied straight onto the visible surface,
    // after FlipToGDISurface has made the surface GDI draws on the visible one. In a window, or
    // with flipping on, the picture goes through the work page and the view page's own update.
    if (m_pKez->IsFullScreen() && !m_bFlipping) {
        CViewPage* view = pages->GetViewPage();
        CDirectSurf* back = BackSurface();
        if (m_pKez->GetDirectDrawMgr())
            m_pKez->GetDirectDrawMgr()->FlipToGDISurface();
        if (view && view->GetSurface() && back) {
            if (m_bFlipRect) {
                tagRECT r = m_rcFlip;
                if (m_bUpdateValid) {
                    r.left = r.left > m_rcUpdate.left ? r.left : m_rcUpdate.left;
                    r.top = r.top > m_rcUpdate.top ? r.top : m_rcUpdate.top;
                    r.right = r.right < m_rcUpdate.right ? r.right : m_rcUpdate.right;
                    r.bottom = r.bottom < m_rcUpdate.bottom ? r.bottom : m_rcUpdate.bottom;
                }
                // Source and destination use the same rectangle, so the part lands at the same
                // place on the screen as on the back page.
                view->GetSurface()->Blt(&r, back, &r, DDBLT_WAIT, nullptr);
            } else
                view->GetSurface()->BltFast(0, 0, back, nullptr, DDBLTFAST_WAIT);
        }
    } else {
        pages->CopyBackPageToWorkPage();
        if (pages->GetViewPage())
            pages->GetViewPage()->Update();
    }
    m_bNeedUpdate = false;
    m_bUpdateValid = false;
    return true;
}

void CMessageBoxDrawQorFontKez32::SetNeedToUpdateDisplay(bool need)
{
    m_bNeedUpdate = need;
    m_bUpdateValid = false;
}

void CMessageBoxDrawQorFontKez32::SetNeedToUpdateDisplay(bool need, tagRECT& area)
{
    if (need) {
        if (!m_bNeedUpdate) {
            m_bNeedUpdate = true;
            m_rcUpdate = area;
        }
    } else {
        m_bNeedUpdate = false;
        m_bUpdateValid = false;
    }
}

void CMessageBoxDrawQorFontKez32::SetAlpha(bool on, unsigned char value)
{
    m_bAlpha = on;
    // The value matters only while the switch is on, and a Draw that copies the alpha mask ignores
    // both.
    m_nAlpha = value;
}

void CMessageBoxDrawQorFontKez32::SetSrcRect(tagRECT* rect)
{
    // The rectangle is copied, so the caller's need not outlive the call. It stays in force for
    // later draws until null is passed, which brings back the whole surface.
    m_bSrcRect = rect != nullptr;
    if (rect)
        m_rcSrc = *rect;
}

void CMessageBoxDrawQorFontKez32::SetDestRect(tagRECT* rect)
{
    // Also lasts until null is passed; after that Draw places pictures by its x and y again.
    m_bDestRect = rect != nullptr;
    if (rect)
        m_rcDest = *rect;
}

bool CMessageBoxDrawQorFontKez32::Darken(CDirectSurf* surface, int level)
{
    if (!m_bInit || !surface)
        return false;
    // Unlike Draw, this does not mark the display as changed, so the caller has to set the mark or
    // force the next update for the darkening to show. The null rectangle stands for the whole
    // surface.
    return surface->SetBrightness(level, nullptr) != 0;
}

bool CMessageBoxDrawQorFontKez32::DarkenRect(CDirectSurf* surface, tagRECT* rect, int level)
{
    if (!m_bInit || !surface || !rect)
        return false;
    return surface->SetBrightness(level, rect) != 0;
}

bool CMessageBoxDrawQorFontKez32::OnRePaint(bool, CKez* kez)
{
    if (!m_bInit)
        return false;
    // The scratch surface is refreshed from the back page only if Init was asked for a copy and
    // both shared surfaces exist. Otherwise there is nothing to do, and the call still returns
    // true.
    if (m_bCopyBackPage && kez && m_pBackPageCopy && m_pScratchSurf && kez->GetPageMgr()
        && kez->GetPageMgr()->GetBackPage())
        m_pScratchSurf->Blt(kez->GetPageMgr()->GetBackPage()->GetSurface());
    return true;
}

int CMessageBoxDrawQorFontKez32::InitStatics(CKez* kez)
{
    // The surfaces serve only a fade mode nothing switches on, so none is made.
    if (m_pScratchSurf || !KezWithPages(kez) || !kez->GetDirectDrawMgr())
        return 0;
    CVirtPage* back = kez->GetPageMgr()->GetBackPage();
    // A back page without a size counts as not ready. The 1 returned further down means only that
    // these conditions were met, so a caller that needs the surface must test m_pScratchSurf
    // itself, as Init does.
    if (!back || back->GetWidth() <= 0 || back->GetHeight() <= 0)
        return 0;
    m_pScratchSurf = nullptr;
    return 1;
}

int CMessageBoxDrawQorFontKez32::TermStatics(CKez* kez)
{
    CDirectDrawMgr* draw = kez ? kez->GetDirectDrawMgr() : nullptr;
    for (CDirectSurf** s : { &m_pScratchSurf, &m_pScratchSurfOld, &m_pBackPageCopy }) {
        if (*s && draw)
            draw->RemoveSurface(*s);
        *s = nullptr;
    }
    return 1;
}

int CMessageBoxDrawQorFontKez32::RestoreStatics()
{
    // The scratch surface stands for the whole set: without it the other two are not looked at.
    if (!m_pScratchSurf)
        return 0;
    for (CDirectSurf* s : { m_pScratchSurf, m_pScratchSurfOld, m_pBackPageCopy })
        if (s)
            s->Restore();
    return 1;
}

int CMessageBoxDrawQorFontKez32::OnScreenChangeStatics(CKez* kez)
{
    if (!m_pScratchSurf)
        return 0;
    // InitStatics returns 0 at once while this pointer is set, so it has to be cleared before the
    // call.
    m_pScratchSurf = nullptr;
    m_pBackPageCopy = nullptr;
    return InitStatics(kez);
}
