// Off-screen pages: their surfaces, copies, fills and picture loads.
#include "engine/VirtPage.h"

#include <cstdio>
#include <cstring>

#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/ViewPage.h"
#include "engine/rez/RezItm.h"
#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/ddraw/DirectSurfCustomImageDecoderBase.h"
#include "platform/ddraw/SurfaceKinds.h"

// The display layer's answer for a surface that comes back with its flipping chain.
static const HRESULT kRestoredWithChain = -588;

CVirtPage::CVirtPage(CKez* kez, DWORD id, DWORD flags)
    : CPage(kez, id, flags)
    , m_pSurface(nullptr)
    , m_bOwnsSurface(1)
{
}

CVirtPage::~CVirtPage()
{
    Term();
}

// Hands the surface back to the display manager when this page owns it and the manager still
// exists; a borrowed surface is just forgotten. The pointer is cleared either way, so a second
// call, such as the destructor's after an explicit Term, releases nothing twice.
void CVirtPage::Term()
{
    if (m_pSurface && m_bOwnsSurface && m_pKez && m_pKez->GetDirectDrawMgr())
        m_pKez->GetDirectDrawMgr()->RemoveSurface(m_pSurface);
    m_pSurface = nullptr;
    CPage::Term();
}

int CVirtPage::Init(int width, int height, int depth, DWORD flags)
{
    m_dwFlags = flags;
    if (!CPage::Init(width, height, depth)) {
        m_pKez->SetInitError(m_dwID == PAGE_WORK ? PAGEERR_WORKSIZE : PAGEERR_OTHERSIZE);
        return 0;
    }
    CDirectDrawMgr* ddm = m_pKez->GetDirectDrawMgr();
    CDirectSurf* surface = nullptr;
    if (ddm && m_dwID == PAGE_WORK) {
        CPageMgr* pages = m_pKez->GetPageMgr();
        CViewPage* view = pages ? pages->GetViewPage() : nullptr;
        // The full-screen work page is the back buffer attached to the view page's surface, so the
        // view page has to be opened first; without it surface stays null and the check below
        // reports the error.
        if (m_pKez->IsFullScreen())
            surface = view ? ddm->GetAttachedSurface(view->GetSurface(), DDSCAPS_BACKBUFFER) : nullptr;
        else if (IsFlagSet(PAGEFLAG_SYSMEM))
            surface = ddm->AddSystemMemorySurface(width, height, 0, 0, SURF_NO_COLORKEY);
        else
            surface = ddm->AddOffscreenSurface(width, height, 32, 5, SURF_NO_COLORKEY);
        if (!surface) {
            fprintf(stderr, "CVirtPage::Init: no surface for the work page (%d x %d)\n", width, height);
            m_pKez->SetInitError(PAGEERR_WORKSURFACE);
            return 0;
        }
    } else {
        if (!ddm)
            surface = nullptr;
        else if (IsFlagSet(PAGEFLAG_SYSMEM))
            surface = ddm->AddSystemMemorySurface(width, height, 0, 0, SURF_NO_COLORKEY);
        else if (m_dwID == PAGE_BACK)
            surface = ddm->AddOffscreenSurface(width, height, 32, 0x8001, SURF_NO_COLORKEY);
        else
            surface = ddm->AddOffscreenSurface(width, height, 0, 0, SURF_NO_COLORKEY);
        if (!surface) {
            fprintf(stderr, "CVirtPage::Init: no surface for page %u (%d x %d)\n", m_dwID, width, height);
            m_pKez->SetInitError(PAGEERR_OTHERSURFACE);
            return 0;
        }
    }
    m_pSurface = surface;
    m_bOwnsSurface = 1;
    return 1;
}

int CVirtPage::Init(CDirectSurf* surface)
{
    if (!surface || !CPage::Init(surface->GetWidth(), surface->GetHeight(), surface->GetDepth()))
        return 0;
    // The id changes as well, so SetResolution treats a borrowed page neither as the work page nor
    // as the back page, and the cleared ownership keeps Term from removing the caller's surface.
    m_dwID = PAGE_BORROWED;
    m_pSurface = surface;
    m_bOwnsSurface = 0;
    return 1;
}

int CVirtPage::SetResolution(int width, int height, int depth)
{
    if (width == m_nWidth && height == m_nHeight && depth == m_nDepth)
        return 1;
    CDirectDrawMgr* ddm = m_pKez->GetDirectDrawMgr();
    if (!ddm)
        return 0;
    // Asked now because the old surface is removed next and can no longer be queried after that.
    bool systemMemory = m_pSurface && m_dwID == PAGE_BACK && m_pSurface->IsSystemMemory();
    if (m_pSurface && m_bOwnsSurface)
        ddm->RemoveSurface(m_pSurface);
    // From here a failure leaves the page without a surface, so IsValid turns false, while the
    // recorded size stays the old one because CPage::SetResolution is not reached.
    m_pSurface = nullptr;
    if (m_dwID == PAGE_WORK) {
        CViewPage* view = m_pKez->GetPageMgr() ? m_pKez->GetPageMgr()->GetViewPage() : nullptr;
        // Takes the back buffer of whatever surface the view page holds at this moment, so the
        // view page must change resolution before the work page does.
        m_pSurface = view ? ddm->GetAttachedSurface(view->GetSurface(), DDSCAPS_BACKBUFFER) : nullptr;
    } else if (systemMemory) {
        m_pSurface = ddm->AddSystemMemorySurface(width, height, depth, 0, SURF_NO_COLORKEY);
    } else {
        m_pSurface = ddm->AddOffscreenSurface(width, height, depth, 0, SURF_NO_COLORKEY);
    }
    if (!m_pSurface)
        return 0;
    // A page that had borrowed its surface owns the new one from now on, and Term will remove it.
    m_bOwnsSurface = 1;
    return CPage::SetResolution(width, height, depth);
}

int CVirtPage::Restore()
{
    // A missing surface and one that is not lost both count as success, since there is nothing to
    // restore.
    if (!m_pSurface || !m_pSurface->IsLost())
        return 1;
    HRESULT hr = m_pSurface->Restore();
    return hr == 0 || hr == kRestoredWithChain;
}

int CVirtPage::Load(const char* path)
{
    if (!m_pSurface || !path)
        return 0;
    return m_pSurface->Load(m_pKez->GetDirectDrawMgr(), path, 0);
}

// The reader for an archive item's type; 0 for a type no reader takes.
static int LoaderForType(DWORD type)
{
    static const struct {
        DWORD type;
        int code;
    } kTypes[] = {
        { 0x00424D50, 1 }, // BMP
        { 0x00504358, 2 }, // PCX
        { 0x00524944, 3 }, // RID
        { 0x00504944, 4 }, // PID
        { 0x004A5047, 5 }, // JPG
        { 0x00504E47, 6 }, // PNG
        { 0x004A5032, 7 }, // JP2
        { 0x00544741, 8 }, // TGA
    };
    for (const auto& t : kTypes)
        if (t.type == type)
            return t.code;
    // Checked after the table, so a registered decoder can't take over a type listed above.
    if (g_pCustomImageDecoder && type == g_nCustomImageType)
        return 9;
    return 0;
}

int CVirtPage::Load(CRezItm* item)
{
    if (!m_pSurface || !item)
        return 0;
    // The type is settled before the item is loaded, so an unsupported type costs no read and
    // needs no matching UnLoad.
    int code = LoaderForType(item->GetType());
    if (!code)
        return 0;
    BYTE* bytes = item->Load();
    if (!bytes)
        return 0;
    int result = m_pSurface->Load(m_pKez->GetDirectDrawMgr(), bytes, code, item->GetSize(), 0);
    // Balances item->Load even when the picture load failed; bytes must not be used after it.
    item->UnLoad();
    return result;
}

int CVirtPage::Copy(CVirtPage* src)
{
    if (!m_pSurface || !src || !src->GetSurface())
        return 0;
    return m_pSurface->BltFast(0, 0, src->GetSurface(), src->GetRect(), DDBLTFAST_WAIT) == 0;
}

int CVirtPage::CopyRect(CVirtPage* src, tagRECT* rect)
{
    if (!m_pSurface || !src || !src->GetSurface() || !rect)
        return 0;
    // The rectangle serves as source and destination alike: one starting at (10, 20) is copied to
    // (10, 20). The casts turn a negative left or top into a huge number, so the rectangle has to
    // start on the page.
    return m_pSurface->BltFast((DWORD)rect->left, (DWORD)rect->top, src->GetSurface(), rect, DDBLTFAST_WAIT)
        == 0;
}

int CVirtPage::Fill(DWORD colour)
{
    return m_pSurface ? m_pSurface->Fill(colour) : 0;
}

BYTE CVirtPage::GetPixel(int x, int y)
{
    return m_pSurface ? m_pSurface->GetPixel(x, y) : 0;
}

void CVirtPage::SetPixel(int x, int y, BYTE value)
{
    if (m_pSurface)
        m_pSurface->SetPixel(x, y, value);
}

void CVirtPage::DrawRect(const tagRECT* rect, BYTE value)
{
    // All four edges are inclusive, so on a page 640 wide the largest right accepted is 639.
    if (!m_pSurface || !rect || rect->left < 0 || rect->left >= m_nWidth || rect->right < 0
        || rect->right >= m_nWidth || rect->top < 0 || rect->top >= m_nHeight || rect->bottom < 0
        || rect->bottom >= m_nHeight)
        return;
    BYTE* bits = m_pSurface->LockBytes(nullptr);
    if (!bits)
        return;
    int pitch = m_pSurface->GetPitch();
    int bytesPerPixel = m_nDepth == 16 ? 2 : 1;
    // The extra 1 covers the inclusive right edge: left 10 and right 19 on a 16-bit page give 10
    // pixels, 20 bytes.
    int span = (rect->right - rect->left + 1) * bytesPerPixel;
    memset(bits + (size_t)rect->top * pitch + rect->left * bytesPerPixel, value, (size_t)span);
    memset(bits + (size_t)rect->bottom * pitch + rect->left * bytesPerPixel, value, (size_t)span);
    for (int y = rect->top; y <= rect->bottom; y++) {
        memset(bits + (size_t)y * pitch + rect->left * bytesPerPixel, value, (size_t)bytesPerPixel);
        memset(bits + (size_t)y * pitch + rect->right * bytesPerPixel, value, (size_t)bytesPerPixel);
    }
    m_pSurface->Unlock();
}

void CVirtPage::DrawCrossHair(int x, int y)
{
    // The arms reach three away, but the test keeps a margin of four: on a page 640 wide x may run
    // from 4 to 635.
    if (!m_pSurface || x - 4 < 0 || x + 4 >= m_nWidth || y - 4 < 0 || y + 4 >= m_nHeight)
        return;
    BYTE* bits = m_pSurface->LockBytes(nullptr);
    if (!bits)
        return;
    int pitch = m_pSurface->GetPitch();
    BYTE* centre = bits + (size_t)y * pitch + x;
    for (int i = 1; i <= 3; i++) {
        // The horizontal arm is written with 0 and the vertical one with 255; the loop starts at
        // 1, so the centre byte keeps its value.
        centre[-i] = 0;
        centre[i] = 0;
        centre[-i * pitch] = 255;
        centre[i * pitch] = 255;
    }
    m_pSurface->Unlock();
}
