// The screen page: opening the display and showing pages on it.
#include "engine/ViewPage.h"

#include <cstdio>

#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/VirtPage.h"
#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/ddraw/SurfaceKinds.h"
#include "platform/host/HostWindow.h"

// Cooperative flags of the display manager: normal windowed, exclusive full screen.
static const DWORD kCoopWindowed = 8;
static const DWORD kCoopFullScreen = 17;

CViewPage::CViewPage(CKez* kez, DWORD id, DWORD flags)
    : CPage(kez, id, flags)
    , m_pSurface(nullptr)
{
}

CViewPage::~CViewPage()
{
    Term();
}

void CViewPage::Term()
{
    m_pSurface = nullptr;
    CPage::Term();
}

// The display manager's own start-up codes become the engine's 33001 to 33005.
static DWORD ViewErrorFor(DWORD displayError)
{
    // Both ends of the range count. Anything else, including the 0 passed when there is no display
    // manager, becomes the general display error.
    if (displayError >= 1001 && displayError <= 1005)
        return PAGEERR_DISPLAYBASE + displayError;
    return PAGEERR_DISPLAY;
}

int CViewPage::Init(int width, int height, int depth)
{
    m_nWidth = width;
    m_nHeight = height;
    m_nDepth = depth;
    CDirectDrawMgr* ddm = m_pKez->GetDirectDrawMgr();
    bool windowed = m_pKez->IsWindowed();
    // A window keeps the desktop's mode, so its size and depth go in as zeros; full screen asks
    // for the requested mode.
    int ok = ddm
        && (windowed ? ddm->Init(m_pKez->GetWindow(), nullptr, 0, 0, 0, kCoopWindowed)
                     : ddm->Init(m_pKez->GetWindow(), nullptr, width, height, depth, kCoopFullScreen));
    if (!ok) {
        DWORD code = ViewErrorFor(ddm ? ddm->GetInitError() : 0);
        fprintf(stderr, "CViewPage::Init: the display did not open (display error %u, page error %u)\n",
            ddm ? (unsigned)ddm->GetInitError() : 0u, (unsigned)code);
        m_pKez->SetInitError(code);
        return 0;
    }
    // A window gets a single primary surface, filled by copying. Full screen gets a flipping chain
    // with one or two back buffers, which Update relies on when it flips.
    if (windowed)
        m_pSurface = ddm->AddPrimarySurface(0, 0, 0);
    else
        m_pSurface = ddm->AddPrimaryFlippingSurface(m_pKez->IsFlagSet(KEZFLAG_TWOBACKBUFFERS) ? 2 : 1);
    if (!m_pSurface || !m_pSurface->IsValid()) {
        fprintf(stderr, "CViewPage::Init: no screen surface (%s)\n", windowed ? "windowed" : "full screen");
        // The other methods take a null surface as "no screen", so an invalid one must not stay
        // here.
        m_pSurface = nullptr;
        m_pKez->SetInitError(PAGEERR_SCREEN);
        return 0;
    }
    // The surface's real depth replaces the requested one, which matters in a window, where the
    // desktop decides it.
    m_nDepth = m_pSurface->GetDepth();
    return 1;
}

int CViewPage::SetResolution(int width, int height, int depth)
{
    if (width == m_nWidth && height == m_nHeight && depth == m_nDepth)
        return 1;
    CDirectDrawMgr* ddm = m_pKez->GetDirectDrawMgr();
    if (!ddm)
        return 0;
    // The old screen surface goes before the mode changes, and the pointer is cleared with it. If
    // the change fails, Update and the display calls find null and return 0.
    ddm->RemoveSurface(m_pSurface);
    m_pSurface = nullptr;
    if (ddm->SetDisplayMode((DWORD)width, (DWORD)height, (DWORD)depth, 0, 0) != 0)
        return 0;
    m_pSurface = ddm->AddPrimaryFlippingSurface(m_pKez->IsFlagSet(KEZFLAG_TWOBACKBUFFERS) ? 2 : 1);
    // The base class takes the new size only once the new surface is valid; the chain stops before
    // that otherwise.
    return m_pSurface && m_pSurface->IsValid() && CPage::SetResolution(width, height, depth);
}

int CViewPage::Restore()
{
    // Having no surface, or one that is not lost, counts as success.
    if (!m_pSurface || !m_pSurface->IsLost())
        return 1;
    // A result of 0 means restored. One failure is followed by a single second try, whose result
    // is final.
    if (m_pSurface->Restore() == 0)
        return 1;
    return m_pSurface->Restore() == 0;
}

int CViewPage::Update()
{
    if (!m_pSurface)
        return 0;
    // Full screen flips what is already in the chain, while a window has nothing to flip and gets
    // a copy of the work page.
    if (m_pKez->IsFullScreen())
        return m_pSurface->Flip(nullptr) == 0;
    CPageMgr* pages = m_pKez->GetPageMgr();
    return DisplayWindowed(pages ? pages->GetWorkPage() : nullptr);
}

int CViewPage::DisplayWindowed(CVirtPage* page)
{
    if (!m_pSurface || !page || !page->GetSurface())
        return 0;
    // The window's content, moved to the origin: the whole work page is shown in it.
    int width = m_nWidth, height = m_nHeight;
    if (m_pKez->GetWindow())
        m_pKez->GetWindow()->GetPictureSize(&width, &height);
    // The page's own size is the fallback without a window. Otherwise the copy is scaled to the
    // picture size: a 640 by 480 page in a 1280 by 960 picture fills 0, 0, 1280, 960.
    tagRECT dest = { 0, 0, width, height };
    return m_pSurface->Blt(&dest, page->GetSurface(), nullptr, DDBLT_WAIT, nullptr) == 0;
}

int CViewPage::DisplayWindowed(CVirtPage* page, tagRECT* rect)
{
    if (!m_pSurface || !page || !page->GetSurface() || !rect)
        return 0;
    // The same rectangle serves as source and destination, so the area keeps its place and size.
    return m_pSurface->Blt(rect, page->GetSurface(), rect, DDBLT_WAIT, nullptr) == 0;
}

int CViewPage::DisplayWindowed(CVirtPage* page, tagRECT* dest, tagRECT* src)
{
    if (!m_pSurface || !page || !page->GetSurface() || !dest || !src)
        return 0;
    return m_pSurface->Blt(dest, page->GetSurface(), src, DDBLT_WAIT, nullptr) == 0;
}

void CViewPage::HoldPresents()
{
    // Does nothing while there is no display object, as does ReleasePresents.
    if (g_DDraw)
        g_DDraw->HoldPresents();
}

void CViewPage::ReleasePresents()
{
    if (g_DDraw)
        g_DDraw->ReleasePresents();
}

int CViewPage::Display(CVirtPage* page)
{
    if (m_pKez->IsWindowed())
        return DisplayWindowed(page);
    if (!m_pSurface || !page || !page->GetSurface())
        return 0;
    // A flip still under way has to finish before the page is copied into the chain.
    m_pSurface->WaitForFlip();
    return m_pSurface->Blt(page->GetSurface()) == 0;
}

int CViewPage::Display(CVirtPage* page, tagRECT* rect)
{
    // The rectangle forms have no full-screen branch; they copy straight to the screen surface in
    // both modes.
    return DisplayWindowed(page, rect);
}

int CViewPage::Display(CVirtPage* page, tagRECT* dest, tagRECT* src)
{
    return DisplayWindowed(page, dest, src);
}

int CViewPage::Display(CVirtPage* page, POINT at, tagSIZE size)
{
    // Right and bottom lie one past the last pixel: a 5 by 4 area at 10, 20 becomes 10, 20, 15, 24
    // and covers columns 10 to 14 and rows 20 to 23. Callers must therefore pass full sizes, as
    // the sprite swap does.
    tagRECT rect = { at.x, at.y, at.x + size.cx, at.y + size.cy };
    return DisplayWindowed(page, &rect);
}
