// The page manager: building the three pages and presenting each frame.
#include "engine/PageMgr.h"

#include "engine/Kez.h"
#include "engine/ViewPage.h"
#include "engine/VirtPage.h"
#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/ddraw/DirectSurf.h"

// Owns the view, work and back pages and moves pictures between them. Init builds all three,
// taking the view page first because the others may depend on its depth. FullSwap presents a whole
// frame and refills the work page from the back page, while DirtySwap and FlirtySwap leave the
// objects' areas to the engine object. The back page may be absent, so the copies that need it ask
// ExistBackPage first.
CPageMgr::CPageMgr(CKez* kez, DWORD id, DWORD flags)
    : CKezObj(kez, id, flags)
    , m_pViewPage(nullptr)
    , m_pWorkPage(nullptr)
    , m_pBackPage(nullptr)
    , m_pfnFrameShow(nullptr)
{
}

CPageMgr::~CPageMgr()
{
    Term();
}

void CPageMgr::Term()
{
    // Init and Rebuild both pass through here, so a frame hook has to be set again after either of
    // them.
    m_pfnFrameShow = nullptr;
    delete m_pViewPage;
    m_pViewPage = nullptr;
    delete m_pWorkPage;
    m_pWorkPage = nullptr;
    delete m_pBackPage;
    m_pBackPage = nullptr;
    CKezObj::Term();
}

int CPageMgr::Init(int width, int height, int depth, DWORD flags)
{
    Term();
    m_pViewPage = new CViewPage(m_pKez, PAGE_VIEW, 0);
    m_pWorkPage = new CVirtPage(m_pKez, PAGE_WORK, 0);
    m_pBackPage = new CVirtPage(m_pKez, PAGE_BACK, 0);
    if (!m_pViewPage->Init(width, height, depth)) {
        m_pKez->SetInitError(PAGEERR_VIEW);
        return 0;
    }
    // CKez::Init passes a depth of 0 for a window, so the other pages take the depth the view page
    // reports.
    if (m_pKez->IsWindowed())
        depth = m_pViewPage->GetDepth();
    if (!m_pWorkPage->Init(width, height, depth, 0)) {
        m_pKez->SetInitError(PAGEERR_WORK);
        return 0;
    }
    // With the flag set the back page object exists but stays uninitialised, and AddBackPage can
    // set it up later.
    if (!(flags & KEZFLAG_NOBACKPAGE) && !m_pBackPage->Init(width, height, depth, 0)) {
        m_pKez->SetInitError(PAGEERR_BACK);
        return 0;
    }
    return 1;
}

int CPageMgr::FullSwap()
{
    if (!m_pViewPage || !m_pWorkPage)
        return 0;
    // A nonzero result from the hook means it has shown the frame itself; otherwise the view page
    // does it.
    if (!m_pfnFrameShow || !m_pfnFrameShow(this))
        m_pViewPage->Update();
    return m_pBackPage ? m_pWorkPage->Copy(m_pBackPage) : 0;
}

int CPageMgr::DisplayPage(int which)
{
    if (!m_pViewPage)
        return 0;
    // Any number other than 1 shows the back page.
    return m_pViewPage->Display(which == 1 ? m_pWorkPage : m_pBackPage);
}

void CPageMgr::DisplayClearPage(DWORD colour)
{
    if (!m_pWorkPage || !m_pViewPage)
        return;
    m_pWorkPage->Fill(colour);
    m_pViewPage->Update();
}

void CPageMgr::DisplayClearPages(DWORD colour)
{
    // Each call fills the work page and presents it once: two rounds for the screen and one back
    // buffer, and a third when there is a second back buffer.
    DisplayClearPage(colour);
    DisplayClearPage(colour);
    if (m_pKez->IsFlagSet(KEZFLAG_TWOBACKBUFFERS))
        DisplayClearPage(colour);
}

int CPageMgr::CopyViewPage(CVirtPage* target)
{
    if (!m_pViewPage || !m_pViewPage->GetSurface() || !target || !target->GetSurface())
        return 0;
    CDirectSurf* screen = m_pViewPage->GetSurface();
    // In full screen the whole surface is copied; in a window the screen surface is fitted to the
    // target's page rectangle. A Blt result of 0 means success.
    if (m_pKez->IsFullScreen())
        return target->GetSurface()->Blt(screen) == 0;
    tagRECT src = { 0, 0, screen->GetWidth(), screen->GetHeight() };
    return target->GetSurface()->Blt(target->GetRect(), screen, &src, DDBLT_WAIT, nullptr) == 0;
}

int CPageMgr::CopyViewPageToWorkPage()
{
    int result = CopyViewPage(m_pWorkPage);
    if (result && m_pKez->IsFlagSet(KEZFLAG_TWOBACKBUFFERS)) {
        // With two back buffers, another frame is presented and the copy is taken again from the
        // screen as it then stands.
        m_pViewPage->Update();
        result = CopyViewPage(m_pWorkPage);
    }
    return result;
}

int CPageMgr::CopyViewPageToBackPage()
{
    return ExistBackPage() ? CopyViewPage(m_pBackPage) : 0;
}

int CPageMgr::CopyWorkPageToBackPage()
{
    if (!m_pWorkPage || !ExistBackPage())
        return 0;
    m_pBackPage->Copy(m_pWorkPage);
    return 1;
}

int CPageMgr::CopyBackPageToWorkPage()
{
    if (!m_pWorkPage || !ExistBackPage())
        return 0;
    m_pWorkPage->Copy(m_pBackPage);
    return 1;
}

CVirtPage* CPageMgr::PageFor(int which) const
{
    return which == PAGE_BACK ? m_pBackPage : m_pWorkPage;
}

int CPageMgr::AddPage(const char* path, int which)
{
    CVirtPage* page = PageFor(which);
    return page ? page->Load(path) : 0;
}

int CPageMgr::AddPage(CRezItm* item, int which)
{
    CVirtPage* page = PageFor(which);
    return page ? page->Load(item) : 0;
}

int CPageMgr::AddBackPage(int copy, DWORD flags)
{
    // Refuses when a back page is already in use, so its picture is not lost.
    if (!m_pBackPage || !m_pWorkPage || m_pBackPage->IsValid())
        return 0;
    if (!m_pBackPage->Init(m_pWorkPage->GetWidth(), m_pWorkPage->GetHeight(), m_pWorkPage->GetDepth(), flags))
        return 0;
    if (copy)
        m_pBackPage->Copy(m_pWorkPage);
    return 1;
}

bool CPageMgr::ExistBackPage() const
{
    return m_pBackPage && m_pBackPage->IsValid();
}

void CPageMgr::RemoveBackPage()
{
    // The object itself stays, since AddBackPage needs it to start the page again.
    if (m_pBackPage)
        m_pBackPage->Term();
}

int CPageMgr::Restore()
{
    if (m_pViewPage && !m_pViewPage->Restore())
        return 0;
    if (m_pWorkPage && !m_pWorkPage->Restore())
        return 0;
    if (m_pBackPage && !m_pBackPage->Restore())
        return 0;
    return 1;
}

int CPageMgr::SetResolution(int width, int height, int depth)
{
    if (!m_pViewPage || !m_pWorkPage)
        return 0;
    if (width == m_pViewPage->GetWidth() && height == m_pViewPage->GetHeight()
        && depth == m_pViewPage->GetDepth())
        return 1;
    if (!m_pViewPage->SetResolution(width, height, depth)
        || !m_pWorkPage->SetResolution(width, height, depth))
        return 0;
    // A back page not in use is left alone, so a change of size does not bring one into being.
    if (ExistBackPage() && !m_pBackPage->SetResolution(width, height, depth))
        return 0;
    return 1;
}

int CPageMgr::Rebuild()
{
    CDirectDrawMgr* ddm = m_pKez->GetDirectDrawMgr();
    if (!m_pViewPage || !ddm)
        return 0;
    // Read before Term, which deletes the view page that holds them.
    int width = m_pViewPage->GetWidth();
    int height = m_pViewPage->GetHeight();
    int depth = m_pViewPage->GetDepth();
    Term();
    ddm->Term(1);
    // The flags are 0, so KEZFLAG_NOBACKPAGE does not apply and the back page is initialised too.
    return Init(width, height, depth, 0);
}

void CPageMgr::DirtySwap()
{
    m_pKez->SwapObjects(m_pViewPage, m_pWorkPage, m_pBackPage);
}

void CPageMgr::FlirtySwap()
{
    // The frame is shown before the objects are erased; the other way round they would be missing
    // from it.
    if (m_pViewPage)
        m_pViewPage->Update();
    m_pKez->EraseObjects();
}
