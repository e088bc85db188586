// The surface core: creation, re-creation and release, the system-memory copy, locking and pixel
// access, colour keys, the lost-surface rule, flipping, attached surfaces and the format statics.
// Blits and blends are in DirectSurfBlt.cpp, the import of pixel rows in DirectSurfPixels.cpp.
#include "platform/ddraw/DirectSurf.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/ddraw/DirectPal.h"
#include "platform/ddraw/DirectSurfLowFuncs.h"

namespace {

// Creates a DirectDraw surface or wraps an existing one, caches its size and depth, and gives
// locked access to its pixels. Create and the borrowing Init both end in TakeSurface, which fills
// the cached fields and may add a copy in system memory. Blits, flips and locks go through the
// Call functions, which answer a lost surface by running OnRestore and trying once more. The
// manager pointer, the call table, the low-level routines and the 16-bit shifts are shared by all
// surfaces, so setting one of them affects every surface.
const char kSource[] = "platform/ddraw/DirectSurf";

CSurfaceCalls s_defaultCalls;
// Not null at any time, because SetSurfaceCalls(nullptr) returns to the default object; callers
// use it without a test.
CSurfaceCalls* s_pCalls = &s_defaultCalls;

// The attached wrappers that an enumeration collects before they move into a surface's list.
CPtrArray g_collAttachs;

// DirectDraw reads dwSize to tell which structure it was given, so a description needs it set
// before it is passed in.
void ClearDesc(DDSURFACEDESC* d)
{
    memset(d, 0, sizeof(*d));
    d->dwSize = sizeof(*d);
}

HRESULT EnumAttachedCallback(DIRECTDRAWSURFACE3* surface, DDSURFACEDESC*, LPVOID)
{
    // The wrapper only borrows the surface, so deleting it later does not release the surface.
    CDirectSurf* s = new (std::nothrow) CDirectSurf();
    if (s && s->Init(surface))
        g_collAttachs.Add(s);
    else
        delete s;
    // 1 keeps the enumeration going, so a wrapper that cannot be allocated is left out without
    // ending the walk.
    return 1;
}

} // namespace

CDirectDrawMgr* CDirectSurf::s_pDDrawMgr = nullptr;
int CDirectSurf::s_dwRedLeftShift = 0;
int CDirectSurf::s_dwGreenLeftShift = 0;
int CDirectSurf::s_dwBlueLeftShift = 0;
int CDirectSurf::s_dwRedRightShift = 0;
int CDirectSurf::s_dwGreenRightShift = 0;
int CDirectSurf::s_dwBlueRightShift = 0;
CDirectSurfLowFuncs* CDirectSurf::s_pLowFuncs = nullptr;
// -3 means that no routines have been chosen yet; SetLowFuncs tests for it to recognise its first
// call.
int CDirectSurf::s_nCurForceInstructionSet = -3;
int CDirectSurf::s_nInstructionSet = 0;
bool CDirectSurf::s_bUseMMXToVideoFor32Bit = false;
DWORD CDirectSurf::s_dwImportColorKey = 0;

HRESULT CSurfaceCalls::Blt(
    DIRECTDRAWSURFACE3* s, tagRECT* dst, DIRECTDRAWSURFACE3* src, tagRECT* srcRect, DWORD flags, DDBLTFX* fx)
{
    return s->Blt(dst, src, srcRect, flags, fx);
}

HRESULT CSurfaceCalls::BltFast(
    DIRECTDRAWSURFACE3* s, DWORD x, DWORD y, DIRECTDRAWSURFACE3* src, tagRECT* srcRect, DWORD flags)
{
    return s->BltFast(x, y, src, srcRect, flags);
}

HRESULT CSurfaceCalls::Flip(DIRECTDRAWSURFACE3* s, DIRECTDRAWSURFACE3* target, DWORD flags)
{
    return s->Flip(target, flags);
}

HRESULT CSurfaceCalls::Lock(DIRECTDRAWSURFACE3* s, tagRECT* rect, DDSURFACEDESC* desc, DWORD flags)
{
    return s->Lock(rect, desc, flags, nullptr);
}

HRESULT CSurfaceCalls::Restore(DIRECTDRAWSURFACE3* s)
{
    return s->Restore();
}

HRESULT CSurfaceCalls::IsLost(DIRECTDRAWSURFACE3* s)
{
    return s->IsLost();
}

// Replaces the route for Blt, BltFast, Flip, Lock, Restore and IsLost only; other calls, such as
// Unlock, GetCaps and SetColorKey, go straight to the surface. The object is not deleted here and
// must outlive its use.
void CDirectSurf::SetSurfaceCalls(CSurfaceCalls* calls)
{
    s_pCalls = calls ? calls : &s_defaultCalls;
}

CDirectSurf::CDirectSurf()
    : m_pID(nullptr)
    , m_pSurface(nullptr)
    , m_pCreatedSurface(nullptr)
    , m_pSysMemCopy(nullptr)
    , m_pCreatedSysMemCopy(nullptr)
    , m_nForceSysMemCopyOff(0)
    , m_nSavedForceSysMemCopyOff(0)
    , m_dwFlags(0)
    , m_Rect { 0, 0, 0, 0 }
    , m_nDepth(0)
    , m_nMemWidth(0)
    , m_nMemPixelWidth(0)
    , m_pRestoreFunc(nullptr)
    , m_bTransparent(0)
    , m_nSrcStride(0)
    , m_dwSrcColorKey(0)
    , m_pAlphaMask(nullptr)
{
    ClearDesc(&m_Desc);
    ClearDesc(&m_CopyDesc);
    // The first surface constructed installs the shared routines; for later ones -2 keeps those
    // already there.
    SetLowFuncs(-2);
}

CDirectSurf::~CDirectSurf()
{
    Term();
}

int CDirectSurf::Init(CDirectDrawMgr* mgr, int width, int height, int depth, DWORD caps)
{
    if (!mgr)
        return 0;
    ClearDesc(&m_Desc);
    m_Desc.ddsCaps.dwCaps = caps;
    m_Desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    m_Desc.dwWidth = (DWORD)width;
    m_Desc.dwHeight = (DWORD)height;
    // A depth of 0 or the display's own depth leaves the pixel format out, and DirectDraw then
    // gives the surface the display's format.
    if (depth != 0 && depth != mgr->GetDepth()) {
        m_Desc.dwFlags |= DDSD_PIXELFORMAT;
        m_Desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        m_Desc.ddpfPixelFormat.dwRGBBitCount = (DWORD)CDirectDrawMgr::DepthToBd(depth);
    }
    return Create(mgr);
}

int CDirectSurf::Init(CDirectDrawMgr* mgr, DDSURFACEDESC* desc)
{
    // With a null desc, Create works from m_Desc as it stands.
    if (desc)
        m_Desc = *desc;
    return Create(mgr);
}

// The surface must not be null, since TakeSurface calls it at once. The borrowed flag makes
// ReleaseSurfaces forget the surface without releasing it, so its owner must keep it alive while
// this object uses it.
int CDirectSurf::Init(DIRECTDRAWSURFACE3* surface)
{
    m_pSurface = surface;
    m_dwFlags |= DIRECTSURF_BORROWED;
    TakeSurface();
    return 1;
}

int CDirectSurf::Create(CDirectDrawMgr* mgr)
{
    // Shared by all surfaces: the latest Create decides which manager they use for copies and for
    // ReCreate.
    s_pDDrawMgr = mgr;
    if (!mgr || !mgr->GetDirectDraw())
        return 0;
    // m_Desc is the request here; TakeSurface then overwrites it with what the surface really is.
    HRESULT hr = mgr->GetDirectDraw()->CreateSurface(&m_Desc, &m_pCreatedSurface, nullptr);
    if (hr != DD_OK) {
        CDirectDrawMgr::ReportError(kSource, __LINE__, hr);
        m_pCreatedSurface = nullptr;
        return 0;
    }
    m_pSurface = m_pCreatedSurface;
    TakeSurface();
    return 1;
}

// Needs m_pSurface to be set. It refreshes everything derived from the surface, so it runs after
// each creation.
void CDirectSurf::TakeSurface()
{
    ClearDesc(&m_Desc);
    HRESULT hr = m_pSurface->GetSurfaceDesc(&m_Desc);
    if (hr != DD_OK)
        CDirectDrawMgr::ReportError(kSource, __LINE__, hr);
    // A new surface starts without a colour key, so after a ReCreate the key has to be set again.
    m_bTransparent = 0;
    m_dwSrcColorKey = 0;
    m_nDepth = CDirectDrawMgr::BdToDepth((int)m_Desc.ddpfPixelFormat.dwRGBBitCount);
    switch (m_nDepth) {
    case 16:
        m_nMemPixelWidth = 2;
        break;
    case 24:
        m_nMemPixelWidth = 3;
        break;
    case 32:
        m_nMemPixelWidth = 4;
        break;
    // Depths other than 16, 24 and 32 count as one byte a pixel.
    default:
        m_nMemPixelWidth = 1;
    }
    // The bytes of pixels in one row, for example 640 * 2 = 1280 at 16 bits. The pitch may be
    // larger, so it is the pitch that leads from row to row.
    m_nMemWidth = GetWidth() * (int)m_nMemPixelWidth;
    m_Rect = { 0, 0, GetWidth(), GetHeight() };
    m_pSysMemCopy = nullptr;
    // Only surfaces in video memory get a copy, and only when the manager asks for copies.
    if (s_pDDrawMgr && s_pDDrawMgr->GetKeepVidMemCopyInSysMem() && IsVideoMemory())
        CreateSysMemCopy();
}

void CDirectSurf::CreateSysMemCopy()
{
    DDSCAPS caps;
    if (!m_pSurface || !s_pDDrawMgr || !s_pDDrawMgr->GetDirectDraw())
        return;
    // The primary surface is left without a copy.
    if (m_pSurface->GetCaps(&caps) == DD_OK && (caps.dwCaps & DDSCAPS_PRIMARYSURFACE))
        return;
    DDSURFACEDESC d;
    ClearDesc(&d);
    d.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    d.dwHeight = m_Desc.dwHeight;
    d.dwWidth = m_Desc.dwWidth;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    HRESULT hr = s_pDDrawMgr->GetDirectDraw()->CreateSurface(&d, &m_pCreatedSysMemCopy, nullptr);
    // Failing to make the copy does not fail the surface, which then works without one; both
    // pointers are nulled so that later tests on the copy see none.
    if (hr != DD_OK) {
        CDirectDrawMgr::ReportError(kSource, __LINE__, hr);
        m_pCreatedSysMemCopy = nullptr;
        m_pSysMemCopy = nullptr;
        return;
    }
    m_pSysMemCopy = m_pCreatedSysMemCopy;
    // The copy has its own description because its address and pitch can differ from the
    // surface's, and a lock writes both into the description it is given.
    ClearDesc(&m_CopyDesc);
    hr = m_pSysMemCopy->GetSurfaceDesc(&m_CopyDesc);
    if (hr != DD_OK)
        CDirectDrawMgr::ReportError(kSource, __LINE__, hr);
}

void CDirectSurf::ReleaseSurfaces()
{
    bool borrowed = (m_dwFlags & DIRECTSURF_BORROWED) != 0;
    // The surface and the created surface are normally one object, as are the two copies.
    DIRECTDRAWSURFACE3* objects[4] = { m_pSurface, m_pCreatedSurface, m_pCreatedSysMemCopy, m_pSysMemCopy };
    for (int i = 0; i < 4; i++) {
        // A borrowed wrapper releases nothing, but its pointers are still nulled below, so a
        // second call finds nothing to do.
        if (!objects[i] || borrowed)
            continue;
        bool seen = false;
        // Comparing with the earlier slots gives each object a single Release. In the normal case
        // slot 1 equals slot 0 and slot 3 equals slot 2, so two objects get one Release each.
        for (int j = 0; j < i; j++)
            seen = seen || objects[j] == objects[i];
        if (!seen)
            objects[i]->Release();
    }
    m_pSurface = m_pCreatedSurface = m_pCreatedSysMemCopy = m_pSysMemCopy = nullptr;
}

void CDirectSurf::Term()
{
    // The attached wrappers are owned by this list, while the surfaces behind them are not, so
    // deleting the wrappers releases no surface.
    for (int i = 0; i < m_AttachedSurfaces.GetSize(); i++)
        delete (CDirectSurf*)m_AttachedSurfaces[i];
    m_AttachedSurfaces.RemoveAll();
    ReleaseSurfaces();
    // Released with free, so the mask has to come from malloc or its relatives.
    free(m_pAlphaMask);
    m_pAlphaMask = nullptr;
    m_pRestoreFunc = nullptr;
}

int CDirectSurf::ReCreate()
{
    if (!s_pDDrawMgr)
        return 0;
    // Saved first, because ClearDesc wipes m_Desc. The depth needs no saving, as m_nDepth keeps
    // its value until TakeSurface.
    DWORD width = m_Desc.dwWidth, height = m_Desc.dwHeight;
    ReleaseSurfaces();
    ClearDesc(&m_Desc);
    // The new surface is a plain offscreen one whatever the old one was: only size and depth carry
    // over, and the pixels must be drawn again. If Create then fails, the object is left without a
    // surface.
    m_Desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    m_Desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    m_Desc.dwWidth = width;
    m_Desc.dwHeight = height;
    if (m_nDepth != 0 && m_nDepth != s_pDDrawMgr->GetDepth()) {
        m_Desc.dwFlags |= DDSD_PIXELFORMAT;
        m_Desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        m_Desc.ddpfPixelFormat.dwRGBBitCount = (DWORD)CDirectDrawMgr::DepthToBd(m_nDepth);
    }
    return Create(s_pDDrawMgr) ? 1 : 0;
}

// Brings back the memory, not the picture. DDERR_WRONGMODE means the display mode has changed
// since the surface was made, so it is built anew; if that fails too, the original error is
// returned.
HRESULT CDirectSurf::Restore()
{
    if (!m_pSurface)
        return DDERR_NOTFOUND;
    HRESULT hr = s_pCalls->Restore(m_pSurface);
    if (hr == DDERR_WRONGMODE && ReCreate())
        return DD_OK;
    return hr;
}

// The result tells the Call functions whether to go on. 1 means that the surface's own restore
// function succeeded; otherwise the manager's general handler runs and 0 is returned, so a surface
// without such a function always gives 0.
int CDirectSurf::OnRestore()
{
    if (m_pRestoreFunc && m_pRestoreFunc(this))
        return 1;
    CDirectDrawMgr::OnRestoreSurfaces();
    return 0;
}

// An object without a surface counts as lost; an error other than DDERR_SURFACELOST does not.
bool CDirectSurf::IsLost()
{
    return !m_pSurface || s_pCalls->IsLost(m_pSurface) == DDERR_SURFACELOST;
}

bool CDirectSurf::IsValid()
{
    return m_pSurface && m_Rect.right > 0 && m_Rect.bottom > 0;
}

// False also when there is no surface or its caps cannot be read, so false here does not mean
// video memory.
bool CDirectSurf::IsSystemMemory()
{
    DDSCAPS caps;
    return m_pSurface && m_pSurface->GetCaps(&caps) == DD_OK && (caps.dwCaps & DDSCAPS_SYSTEMMEMORY);
}

bool CDirectSurf::IsVideoMemory()
{
    DDSCAPS caps;
    return m_pSurface && m_pSurface->GetCaps(&caps) == DD_OK && (caps.dwCaps & DDSCAPS_VIDEOMEMORY);
}

// Refreshes m_Desc only; m_nDepth, m_Rect and the pixel size keep the values that TakeSurface gave
// them.
HRESULT CDirectSurf::UpdateDescription()
{
    if (!m_pSurface)
        return DDERR_GENERIC;
    return m_pSurface->GetSurfaceDesc(&m_Desc);
}

// The save is one level deep: a second call overwrites the value saved by the first, so such calls
// cannot be nested.
void CDirectSurf::SetAndSaveForceSysMemCopyOff(int off)
{
    m_nSavedForceSysMemCopyOff = m_nForceSysMemCopyOff;
    m_nForceSysMemCopyOff = off;
}

HRESULT CDirectSurf::CallBlt(
    DIRECTDRAWSURFACE3* s, tagRECT* dst, DIRECTDRAWSURFACE3* src, tagRECT* srcRect, DWORD flags, DDBLTFX* fx)
{
    HRESULT hr = s_pCalls->Blt(s, dst, src, srcRect, flags, fx);
    // The blit is repeated once, and only if OnRestore returns 1. Otherwise the loss goes back to
    // the caller without a report; a second loss is reported like any other error.
    if (hr == DDERR_SURFACELOST) {
        if (!OnRestore())
            return hr;
        hr = s_pCalls->Blt(s, dst, src, srcRect, flags, fx);
    }
    if (hr != DD_OK)
        CDirectDrawMgr::ReportError(kSource, __LINE__, hr);
    return hr;
}

HRESULT CDirectSurf::CallBltFast(
    DIRECTDRAWSURFACE3* s, DWORD x, DWORD y, DIRECTDRAWSURFACE3* src, tagRECT* srcRect, DWORD flags)
{
    HRESULT hr = s_pCalls->BltFast(s, x, y, src, srcRect, flags);
    if (hr == DDERR_SURFACELOST) {
        if (!OnRestore())
            return hr;
        hr = s_pCalls->BltFast(s, x, y, src, srcRect, flags);
    }
    if (hr != DD_OK)
        CDirectDrawMgr::ReportError(kSource, __LINE__, hr);
    return hr;
}

HRESULT CDirectSurf::CallFlip(DIRECTDRAWSURFACE3* s, DIRECTDRAWSURFACE3* target, DWORD flags)
{
    HRESULT hr = s_pCalls->Flip(s, target, flags);
    if (hr == DDERR_SURFACELOST) {
        if (!OnRestore())
            return hr;
        hr = s_pCalls->Flip(s, target, flags);
    }
    if (hr != DD_OK)
        CDirectDrawMgr::ReportError(kSource, __LINE__, hr);
    return hr;
}

// On success desc receives the address and pitch of the locked memory, so it must be the
// description that belongs to s. DDLOCK_WAIT waits for a busy surface instead of failing.
BYTE* CDirectSurf::CallLock(DIRECTDRAWSURFACE3* s, tagRECT* rect, DDSURFACEDESC* desc)
{
    if (!s)
        return nullptr;
    HRESULT hr = s_pCalls->Lock(s, rect, desc, DDLOCK_WAIT | DDLOCK_NOSYSLOCK);
    if (hr == DDERR_SURFACELOST) {
        // A lock is tried again whether or not the restore worked.
        if (!OnRestore())
            CDirectDrawMgr::ReportError(kSource, __LINE__, hr);
        hr = s_pCalls->Lock(s, rect, desc, DDLOCK_WAIT | DDLOCK_NOSYSLOCK);
    }
    if (hr != DD_OK) {
        CDirectDrawMgr::ReportError(kSource, __LINE__, hr);
        return nullptr;
    }
    return (BYTE*)desc->lpSurface;
}

// Each non-null result must be matched by an Unlock; null means that nothing was locked and needs
// none.
BYTE* CDirectSurf::LockBytes(tagRECT* rect)
{
    return CallLock(m_pSurface, rect, &m_Desc);
}

BYTE* CDirectSurf::SysMemCopy_LockBytes(tagRECT* rect)
{
    if (!m_pSysMemCopy)
        return nullptr;
    return CallLock(m_pSysMemCopy, rect, &m_CopyDesc);
}

BYTE* CDirectSurf::Internal_LockBytes(DIRECTDRAWSURFACE3* surface, tagRECT* rect)
{
    // Choosing by surface keeps the copy's address and pitch out of m_Desc, and the other way
    // round.
    DDSURFACEDESC* desc = surface == m_pSysMemCopy ? &m_CopyDesc : &m_Desc;
    return CallLock(surface, rect, desc);
}

HRESULT CDirectSurf::Unlock()
{
    return Internal_Unlock(m_pSurface);
}

HRESULT CDirectSurf::SysMemCopy_Unlock()
{
    return Internal_Unlock(m_pSysMemCopy);
}

HRESULT CDirectSurf::Internal_Unlock(DIRECTDRAWSURFACE3* surface)
{
    if (!surface)
        return DDERR_GENERIC;
    HRESULT hr = surface->Unlock(nullptr);
    if (hr != DD_OK)
        CDirectDrawMgr::ReportError(kSource, __LINE__, hr);
    return hr;
}

// To be called after writing through a target that may be the copy: the changed part is then sent
// to the real surface. A write made directly to the surface needs no further step.
void CDirectSurf::FinishWrite(DIRECTDRAWSURFACE3* target, tagRECT* rect)
{
    if (target && target == m_pSysMemCopy && target != m_pSurface)
        BltSysMemCopyToVid(rect);
}

HRESULT CDirectSurf::BltSysMemCopyToVid(tagRECT* rect)
{
    if (!m_pSysMemCopy || !m_pSurface)
        return DDERR_GENERIC;
    // One rectangle serves as source and as position, so pixels land where they were: {10, 20, 50,
    // 60} goes to (10, 20). A null rect sends the whole surface.
    tagRECT r = rect ? *rect : m_Rect;
    return CallBltFast(m_pSurface, (DWORD)r.left, (DWORD)r.top, m_pSysMemCopy, &r, DDBLTFAST_WAIT);
}

// Reads one byte, whatever the pixel size. 0 is also the answer outside the surface and when the
// lock fails, so it cannot be told apart from a stored 0.
BYTE CDirectSurf::GetPixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
        return 0;
    // A render target's lock hands out cleared scratch, so its pixels read as 0.
    if (m_pSurface && m_pSurface->HasRenderTarget())
        return 0;
    BYTE* p = LockBytes(nullptr);
    if (!p)
        return 0;
    BYTE v = p[GetIndex(x, y)];
    Unlock();
    return v;
}

void CDirectSurf::SetPixel(int x, int y, BYTE value)
{
    if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
        return;
    // On a render target a lock and unlock would scan and send the whole scratch buffer for one
    // byte: the pixel is laid directly, as the unlock would lay it.
    bool laid = m_pSurface && m_nMemPixelWidth == 4 && m_pSurface->AddToRed(x, y, value);
    BYTE* p = laid ? nullptr : LockBytes(nullptr);
    if (p) {
        p[GetIndex(x, y)] = value;
        Unlock();
    }
    // The copy gets the same byte, or the next transfer from it to the surface would undo the
    // pixel.
    if (CopyInUse()) {
        p = SysMemCopy_LockBytes(nullptr);
        if (p) {
            p[GetIndex(x, y)] = value;
            SysMemCopy_Unlock();
        }
    }
}

HRESULT CDirectSurf::GetDC(OpaqueGrafPtr** port)
{
    if (!m_pSurface)
        return DDERR_GENERIC;
    return m_pSurface->GetDC(port);
}

HRESULT CDirectSurf::ReleaseDC(OpaqueGrafPtr* port)
{
    if (!m_pSurface)
        return DDERR_GENERIC;
    return m_pSurface->ReleaseDC(port);
}

HRESULT CDirectSurf::SetSrcColorKey(DWORD key)
{
    m_dwSrcColorKey = key;
    // 0xFFFFFFFF stands for no transparency here, though it is still passed to the surface as a
    // key. Both members change even when the surface refuses the key.
    m_bTransparent = key != 0xFFFFFFFF;
    return SetColorKey(DDCKEY_SRCBLT, key, key);
}

HRESULT CDirectSurf::SetDestColorKey(DWORD key)
{
    return SetColorKey(DDCKEY_DESTBLT, key, key);
}

HRESULT CDirectSurf::SetColorKey(DWORD flags, DWORD key)
{
    return SetColorKey(flags, key, key);
}

HRESULT CDirectSurf::SetColorKey(DWORD flags, DWORD low, DWORD high)
{
    DDCOLORKEY key = { low, high };
    return SetColorKey(flags, &key);
}

HRESULT CDirectSurf::SetColorKey(DWORD flags, DDCOLORKEY* key)
{
    if (!m_pSurface)
        return DDERR_GENERIC;
    HRESULT hr = m_pSurface->SetColorKey(flags, key);
    if (hr != DD_OK)
        CDirectDrawMgr::ReportError(kSource, __LINE__, hr);
    // The copy takes the same key so that both treat the same colour as transparent. Its result is
    // not looked at; the caller gets the surface's.
    if (m_pSysMemCopy)
        m_pSysMemCopy->SetColorKey(flags, key);
    return hr;
}

HRESULT CDirectSurf::Flip(CDirectSurf* target)
{
    if (!m_pSurface)
        return DDERR_GENERIC;
    // With a null target DirectDraw flips to the next buffer of the chain. A target object that
    // has no surface leads to the same call.
    return CallFlip(m_pSurface, target ? target->m_pSurface : nullptr, DDFLIP_WAIT);
}

int CDirectSurf::SetPalette(CDirectPal* palette, DWORD)
{
    if (!m_pSurface || !palette)
        return 0;
    HRESULT hr = m_pSurface->SetPalette(palette->GetPalette());
    if (hr != DD_OK) {
        CDirectDrawMgr::ReportError(kSource, __LINE__, hr);
        return 0;
    }
    return 1;
}

HRESULT CDirectSurf::WaitForFlip()
{
    if (!m_pSurface)
        return DDERR_GENERIC;
    HRESULT hr;
    // Spins without sleeping while the flip is pending. Any other status ends the loop, so an
    // error is returned instead of waited on.
    do
        hr = m_pSurface->GetFlipStatus(DDGFS_ISFLIPDONE);
    while (hr == DDERR_WASSTILLDRAWING);
    return hr;
}

void CDirectSurf::EnumAttachedSurfaces()
{
    // Old wrappers are deleted first, so pointers obtained from GetAttachedSurface are dead after
    // this call.
    for (int i = 0; i < m_AttachedSurfaces.GetSize(); i++)
        delete (CDirectSurf*)m_AttachedSurfaces[i];
    m_AttachedSurfaces.RemoveAll();
    g_collAttachs.RemoveAll();
    if (!m_pSurface)
        return;
    HRESULT hr = m_pSurface->EnumAttachedSurfaces(nullptr, EnumAttachedCallback);
    if (hr != DD_OK)
        CDirectDrawMgr::ReportError(kSource, __LINE__, hr);
    // Ownership of the wrappers passes to this surface. Since they are gathered in one global
    // list, two enumerations must not overlap. Those collected before an error are kept.
    for (int i = 0; i < g_collAttachs.GetSize(); i++)
        m_AttachedSurfaces.Add(g_collAttachs[i]);
    g_collAttachs.RemoveAll();
}

CDirectSurf* CDirectSurf::GetAttachedSurface(int index)
{
    if (index < 0 || index >= m_AttachedSurfaces.GetSize())
        return nullptr;
    return (CDirectSurf*)m_AttachedSurfaces[index];
}

// With 5-6-5 shifts (right 3, 2, 3; left 11, 5), r 255, g 128, b 8 become 31 << 11, 32 << 5 and 1,
// together 0xFC01. The low bits of each channel are dropped.
WORD CDirectSurf::RgbToWord(BYTE r, BYTE g, BYTE b)
{
    // Blue's place is taken to be bit 0, as in both 16-bit layouts.
    return (WORD)(((r >> s_dwRedRightShift) << s_dwRedLeftShift)
        | ((g >> s_dwGreenRightShift) << s_dwGreenLeftShift) | (b >> s_dwBlueRightShift));
}

// The casts to BYTE cut off the channels above the wanted one. With the same shifts 0xFC01 gives
// 248, 128 and 8: red returns as 248, not 255, because its low three bits are filled with zeros.
void CDirectSurf::WordToRgb(WORD w, BYTE* r, BYTE* g, BYTE* b)
{
    *r = (BYTE)((w >> s_dwRedLeftShift) << s_dwRedRightShift);
    *g = (BYTE)((w >> s_dwGreenLeftShift) << s_dwGreenRightShift);
    *b = (BYTE)(w << s_dwBlueRightShift);
}

void CDirectSurf::SetLowFuncs(int code)
{
    if (s_nCurForceInstructionSet == -3 && code == -2)
        code = -1;
    // -2 accepts whatever is installed, and the code already in force changes nothing. Any other
    // code replaces the shared object, so a pointer to the old one must not be kept across this
    // call.
    if (s_pLowFuncs && (code == -2 || code == s_nCurForceInstructionSet))
        return;
    // Every code installs the portable loops, which are as fast as this program needs.
    s_nCurForceInstructionSet = 0;
    delete s_pLowFuncs;
    s_pLowFuncs = new CDirectSurfLowFuncs();
    s_bUseMMXToVideoFor32Bit = s_pLowFuncs->UseMMXToVideoForBitDepth(32);
}

void CDirectSurf::OutputDebugInfo(int verbose)
{
    UpdateDescription();
    if (!verbose) {
        DDbgTrace("Surface: width = %i, height = %i, depth = %i, pitch = %i\n", GetWidth(), GetHeight(),
            m_nDepth, GetPitch());
        return;
    }
    DDbgTrace("Surface Information for surface pointer %p:\n", (void*)m_pSurface);
    DDbgTrace(
        "width = %i, height = %i, depth = %i, pitch = %i\n", GetWidth(), GetHeight(), m_nDepth, GetPitch());
    if (m_nDepth == 16)
        DDbgTrace("16-bit color bitmasks are: R = %04X, G = %04X, B = %04X\n",
            (unsigned)m_Desc.ddpfPixelFormat.dwRBitMask, (unsigned)m_Desc.ddpfPixelFormat.dwGBitMask,
            (unsigned)m_Desc.ddpfPixelFormat.dwBBitMask);
    if (m_bTransparent)
        DDbgTrace("Source color key = %lu", (unsigned long)m_dwSrcColorKey);
    // Zeroed because GetCaps may not run or may fail; no flag is then listed.
    DDSCAPS caps = { 0 };
    if (m_pSurface)
        m_pSurface->GetCaps(&caps);
    static const struct {
        DWORD bit;
        const char* text;
    } names[] = {
        { DDSCAPS_ALPHA, "DDSCAPS_ALPHA is set\n" },
        { DDSCAPS_BACKBUFFER, "DDSCAPS_BACKBUFFER is set\n" },
        { DDSCAPS_COMPLEX, "DDSCAPS_COMPLEX is set\n" },
        { DDSCAPS_FLIP, "DDSCAPS_FLIP is set\n" },
        { DDSCAPS_FRONTBUFFER, "DDSCAPS_FRONTBUFFER is set\n" },
        { DDSCAPS_OFFSCREENPLAIN, "DDSCAPS_OFFSCREENPLAIN\tis set\n" },
        { DDSCAPS_OVERLAY, "DDSCAPS_OVERLAY is set\n" },
        { DDSCAPS_PALETTE, "DDSCAPS_PALETTE is set\n" },
        { DDSCAPS_PRIMARYSURFACE, "DDSCAPS_PRIMARYSURFACE is set\n" },
        { DDSCAPS_SYSTEMMEMORY, "DDSCAPS_SYSTEMMEMORY is set\n" },
        { DDSCAPS_VIDEOMEMORY, "DDSCAPS_VIDEOMEMORY is set\n" },
        { DDSCAPS_ZBUFFER, "DDSCAPS_ZBUFFER is set\n" },
    };
    for (const auto& n : names)
        if (caps.dwCaps & n.bit)
            DDbgTrace("%s", n.text);
}
