// The display manager; see DirectDrawMgr.h.
#include "platform/ddraw/DirectDrawMgr.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/DirectPal.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/ddraw/SurfaceKinds.h"
#include "platform/win/File.h"

// Brings up the display and owns the objects made on it. Init chooses a display object, sets the
// cooperative level, reads the capabilities, lists the modes, optionally switches mode and finally
// registers the manager with CDirectPal. A mode switch also rewrites the channel shifts held in
// CDirectSurf statics, which are shared by the whole program. New surfaces and palettes pass
// through Keep or KeepPalette, which either list them or delete them, and Term deletes whatever is
// listed. Mode lookups depend on the sorted order that EnumDisplayModes leaves behind.
DIRECTDRAW2* CDirectDrawMgr::s_pDD = nullptr;
// Static, so one handler serves every manager; null means none is registered.
int (*CDirectDrawMgr::s_pRestoreSurfacesFunc)() = nullptr;

// The mode records of an enumeration in progress.
CPtrArray g_collModes;

namespace {

const char kSource[] = "platform/ddraw/DirectDrawMgr";

void ClearDesc(DDSURFACEDESC* d)
{
    memset(d, 0, sizeof(*d));
    // DirectDraw structures carry their own size, and the memset would wipe it, so it is written
    // last.
    d->dwSize = sizeof(*d);
}

void ClearCaps(DDCAPS* c)
{
    memset(c, 0, sizeof(*c));
    c->dwSize = sizeof(*c);
}

HRESULT EnumDisplayModesCallback(DDSURFACEDESC* desc, LPVOID)
{
    // The list outlives the callback, so it needs a heap copy of each record. If the allocation
    // fails, that mode is left out and the enumeration carries on.
    DDSURFACEDESC* copy = new (std::nothrow) DDSURFACEDESC;
    if (copy) {
        *copy = *desc;
        g_collModes.Add(copy);
    }
    // 1 is DDENUMRET_OK, which asks for the next mode.
    return 1;
}

// The channel shifts of a mask: its lowest set bit (-1 for none) and 8 minus its width.
void MaskShifts(DWORD mask, int* left, int* right)
{
    *left = -1;
    // Counting set bits equals the width only for a contiguous mask. For 0xF800 the lowest bit is
    // 11 and five bits are set, so left is 11 and right is 3; an empty mask gives -1 and 8.
    int bits = 0;
    for (int i = 0; i < 32; i++)
        if (mask & (1u << i)) {
            if (*left < 0)
                *left = i;
            bits++;
        }
    *right = 8 - bits;
}

} // namespace

void SetSurfaceFormatFromMasks(DWORD red, DWORD green, DWORD blue)
{
    MaskShifts(red, &CDirectSurf::s_dwRedLeftShift, &CDirectSurf::s_dwRedRightShift);
    MaskShifts(green, &CDirectSurf::s_dwGreenLeftShift, &CDirectSurf::s_dwGreenRightShift);
    MaskShifts(blue, &CDirectSurf::s_dwBlueLeftShift, &CDirectSurf::s_dwBlueRightShift);
    // Runs last, once all six shifts describe the new format.
    CDirectSurf::CalculateAlphaLookups();
}

// Touches no display: m_pDD stays null until Init, and until then the display calls that test it
// return a failure. The init error must start at 0, which SetInitError takes as "none yet".
CDirectDrawMgr::CDirectDrawMgr()
    : m_pDD(nullptr)
    , m_pOwnDD(nullptr)
    , m_Surfaces(10)
    , m_Palettes(10)
    , m_bBankSwitched(0)
    , m_nDepth(0)
    , m_bHaveConversionColors(0)
    , m_dwConversionFlags(0)
    , m_dwInitError(0)
    , m_bWindowed(0)
    , m_pWindow(nullptr)
    , m_bKeepVidMemCopyInSysMem(0)
{
    ClearCaps(&m_DriverCaps);
    ClearCaps(&m_HELCaps);
    ClearDesc(&m_TempDesc);
    memset(m_ConversionColors, 0, sizeof(m_ConversionColors));
}

CDirectDrawMgr::~CDirectDrawMgr()
{
    // Comes first because restoring the mode needs m_pDD, and so that listed surfaces and palettes
    // are gone before the display object is deleted.
    Term(1);
    // Term leaves the mode records in place, so they are freed here.
    ClearModes();
    // The display object goes with the manager that made it, so nothing of it outlives the run.
    if (m_pOwnDD) {
        // m_pDD may instead point to the shared s_pDD, which this manager does not own and must
        // not delete.
        if (m_pDD == m_pOwnDD)
            m_pDD = nullptr;
        delete m_pOwnDD;
        m_pOwnDD = nullptr;
    }
}

// Returns 1 on success, or 0 with a code left in the init error. A width or height of 0 or less
// keeps the current mode, and in that case Init does not set the channel shifts either.
int CDirectDrawMgr::Init(void* window, const void**, int width, int height, int depth, DWORD flags)
{
    m_pWindow = window;
    m_bHaveConversionColors = 0;
    m_dwConversionFlags = 0;
    // Flags of 17 contain the full-screen bit and give 0; flags of 8 do not and give 1.
    m_bWindowed = (flags & DDSCL_FULLSCREEN) ? 0 : 1;
    // A shared display object takes precedence over one made by this manager.
    if (s_pDD)
        m_pDD = s_pDD;
    else {
        // A second Init (after a switch between window and full screen) keeps the display object.
        if (!m_pOwnDD)
            m_pOwnDD = new (std::nothrow) DIRECTDRAW2();
        if (!m_pOwnDD) {
            SetInitError(DDMGR_ERR_CREATE);
            return 0;
        }
        m_pDD = m_pOwnDD;
    }
    // DirectDraw expects the cooperative level to be set before the mode is changed.
    if (SetCooperativeLevel(window, flags) != DD_OK) {
        SetInitError(DDMGR_ERR_COOPERATIVE);
        return 0;
    }
    ClearCaps(&m_DriverCaps);
    ClearCaps(&m_HELCaps);
    HRESULT hr = m_pDD->GetCaps(&m_DriverCaps, &m_HELCaps);
    // Reported but not fatal. The caps were cleared just above, so bits from an earlier Init
    // cannot linger.
    if (hr != DD_OK)
        ReportError(kSource, __LINE__, hr);
    m_bBankSwitched = (m_DriverCaps.dwCaps & 0x8000000) ? 1 : 0;
    EnumDisplayModes();
    if (width > 0 && height > 0) {
        hr = SetDisplayMode((DWORD)width, (DWORD)height, (DWORD)depth, 0, 0);
        if (hr != DD_OK) {
            ReportError(kSource, __LINE__, hr);
            // If SetDisplayMode has already recorded DDMGR_ERR_RGBFORMAT, that code stays, as only
            // the first is kept.
            SetInitError(DDMGR_ERR_DISPLAYMODE);
            return 0;
        }
        m_nDepth = depth;
        // The level is applied again after the mode change; a failure this time is reported but
        // does not stop Init.
        SetCooperativeLevel(window, flags);
    }
    // Depth 0 means "whatever the display has", so the bit count is read back from the current
    // mode.
    if (depth == 0) {
        DDSURFACEDESC d;
        ClearDesc(&d);
        if (GetDisplayMode(&d) == DD_OK)
            m_nDepth = (int)d.ddpfPixelFormat.dwRGBBitCount;
    }
    // Reached only on success; Term undoes it.
    CDirectPal::SetDirectDrawMgr(this);
    return 1;
}

// Keeps the display object and the mode list, so Init may be called again afterwards. Pointers to
// listed surfaces and palettes are dead once this returns.
void CDirectDrawMgr::Term(int restore)
{
    if (restore && m_pDD)
        RestoreDisplayMode();
    RemoveAllSurfaces();
    RemoveAllPalettes();
    // Another manager may have registered itself since, and its registration must survive.
    if (CDirectPal::s_pDirectDrawMgr == this)
        CDirectPal::SetDirectDrawMgr(nullptr);
    m_bBankSwitched = 0;
}

HRESULT CDirectDrawMgr::SetCooperativeLevel(void* window, DWORD flags)
{
    if (!m_pDD)
        return DDERR_GENERIC;
    // The untyped pointer is cast without a check, so it must really be a host::CHostWindow.
    HRESULT hr = m_pDD->SetCooperativeLevel((host::CHostWindow*)window, flags);
    if (hr != DD_OK)
        ReportError(kSource, __LINE__, hr);
    return hr;
}

HRESULT CDirectDrawMgr::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refresh, DWORD)
{
    if (!m_pDD)
        return DDERR_GENERIC;
    HRESULT hr = m_pDD->SetDisplayMode(width, height, bitsPerPixel, refresh, 0);
    if (hr != DD_OK) {
        ReportError(kSource, __LINE__, hr);
        SetInitError(DDMGR_ERR_DISPLAYMODE);
        return hr;
    }
    // The channel shifts must follow each mode change, or pixels would be packed for the old
    // format. A failure here returns an error although the mode has already been switched.
    if (!SetRgbFormat()) {
        SetInitError(DDMGR_ERR_RGBFORMAT);
        return DDERR_GENERIC;
    }
    return DD_OK;
}

HRESULT CDirectDrawMgr::RestoreDisplayMode()
{
    return m_pDD ? m_pDD->RestoreDisplayMode() : DDERR_GENERIC;
}

HRESULT CDirectDrawMgr::GetDisplayMode(DDSURFACEDESC* desc)
{
    return m_pDD ? m_pDD->GetDisplayMode(desc) : DDERR_GENERIC;
}

int CDirectDrawMgr::GetDisplayMode(int* width, int* height, int* depth)
{
    DDSURFACEDESC d;
    ClearDesc(&d);
    // On failure the three outputs are left untouched.
    if (GetDisplayMode(&d) != DD_OK)
        return 0;
    *width = (int)d.dwWidth;
    *height = (int)d.dwHeight;
    *depth = (int)d.ddpfPixelFormat.dwRGBBitCount;
    return 1;
}

// Reads the masks of the mode now in force, so it must run after a mode change, not before. The
// shifts keep their old values if the mode cannot be read.
int CDirectDrawMgr::SetRgbFormat()
{
    DDSURFACEDESC d;
    ClearDesc(&d);
    HRESULT hr = GetDisplayMode(&d);
    if (hr != DD_OK) {
        ReportError(kSource, __LINE__, hr);
        return 0;
    }
    SetSurfaceFormatFromMasks(
        d.ddpfPixelFormat.dwRBitMask, d.ddpfPixelFormat.dwGBitMask, d.ddpfPixelFormat.dwBBitMask);
    return 1;
}

void CDirectDrawMgr::ClearModes()
{
    // The array holds bare pointers, so the records are deleted before RemoveAll drops them.
    for (int i = 0; i < m_DisplayModes.GetSize(); i++)
        delete (DDSURFACEDESC*)m_DisplayModes[i];
    m_DisplayModes.RemoveAll();
}

void CDirectDrawMgr::EnumDisplayModes()
{
    ClearModes();
    g_collModes.RemoveAll();
    if (!m_pDD)
        return;
    // No context pointer is passed, so the callback collects into the global g_collModes; two
    // enumerations must not overlap.
    HRESULT hr = m_pDD->EnumDisplayModes(0, nullptr, nullptr, EnumDisplayModesCallback);
    if (hr != DD_OK)
        ReportError(kSource, __LINE__, hr);
    // Ownership of the records moves to m_DisplayModes, which is why the global list is then
    // emptied without deleting them. Modes gathered before a failure are kept too.
    for (int i = 0; i < g_collModes.GetSize(); i++)
        m_DisplayModes.Add(g_collModes[i]);
    g_collModes.RemoveAll();
    SortDisplayModes();
}

void CDirectDrawMgr::SortDisplayModes()
{
    // An exchange sort: after pass i, slot i holds the smallest of the remaining records.
    // FindClosestMode and the next bigger and smaller searches rely on this order.
    int n = m_DisplayModes.GetSize();
    for (int i = 0; i + 1 < n; i++)
        for (int j = i + 1; j < n; j++)
            if (IsSurfaceGreater((DDSURFACEDESC*)m_DisplayModes[i], (DDSURFACEDESC*)m_DisplayModes[j])) {
                void* t = m_DisplayModes[i];
                m_DisplayModes[i] = m_DisplayModes[j];
                m_DisplayModes[j] = t;
            }
}

// A strict comparison, so equal records are not swapped. 800x600 at 16 bits is greater than
// 640x480 at 32, because width decides first.
int CDirectDrawMgr::IsSurfaceGreater(DDSURFACEDESC* a, DDSURFACEDESC* b)
{
    if (a->dwWidth != b->dwWidth)
        return a->dwWidth > b->dwWidth;
    if (a->dwHeight != b->dwHeight)
        return a->dwHeight > b->dwHeight;
    return a->ddpfPixelFormat.dwRGBBitCount > b->ddpfPixelFormat.dwRGBBitCount;
}

// Exact match on all three values; gives the index in the sorted list, or -1.
int CDirectDrawMgr::FindMode(int width, int height, int bitCount)
{
    for (int i = 0; i < m_DisplayModes.GetSize(); i++) {
        DDSURFACEDESC* d = (DDSURFACEDESC*)m_DisplayModes[i];
        if ((int)d->dwWidth == width && (int)d->dwHeight == height
            && (int)d->ddpfPixelFormat.dwRGBBitCount == bitCount)
            return i;
    }
    return -1;
}

// Returns the first fit in sorted order, which favours the narrowest width rather than the
// smallest area. Asked for 700x500 with 720x1000 and 800x600 listed at that depth, it picks
// 720x1000. The bit count must match exactly; -1 means no fit.
int CDirectDrawMgr::FindClosestMode(int width, int height, int bitCount)
{
    for (int i = 0; i < m_DisplayModes.GetSize(); i++) {
        DDSURFACEDESC* d = (DDSURFACEDESC*)m_DisplayModes[i];
        if ((int)d->dwWidth >= width && (int)d->dwHeight >= height
            && (int)d->ddpfPixelFormat.dwRGBBitCount == bitCount)
            return i;
    }
    return -1;
}

void CDirectDrawMgr::GetClosestDisplayModeSize(
    int width, int height, int bitCount, int* outWidth, int* outHeight)
{
    int i = FindClosestMode(width, height, bitCount);
    // Both outputs become -1 when no mode is large enough.
    DDSURFACEDESC* d = i >= 0 ? (DDSURFACEDESC*)m_DisplayModes[i] : nullptr;
    *outWidth = d ? (int)d->dwWidth : -1;
    *outHeight = d ? (int)d->dwHeight : -1;
}

void CDirectDrawMgr::GetNextBiggerDisplayModeSize(
    int width, int height, int bitCount, int* outWidth, int* outHeight)
{
    *outWidth = *outHeight = -1;
    // The starting size must itself be a listed mode, otherwise both outputs stay -1.
    int i = FindMode(width, height, bitCount);
    if (i < 0)
        return;
    // Walks up the sorted list past other depths. From 640x480x16 in the list 640x480x16,
    // 640x480x32, 800x600x16, the 32-bit entry is skipped and 800x600 is returned. The next mode
    // can also have the same width and only a greater height.
    for (int j = i + 1; j < m_DisplayModes.GetSize(); j++) {
        DDSURFACEDESC* d = (DDSURFACEDESC*)m_DisplayModes[j];
        if ((int)d->ddpfPixelFormat.dwRGBBitCount == bitCount) {
            *outWidth = (int)d->dwWidth;
            *outHeight = (int)d->dwHeight;
            return;
        }
    }
}

void CDirectDrawMgr::GetNextSmallerDisplayModeSize(
    int width, int height, int bitCount, int* outWidth, int* outHeight)
{
    *outWidth = *outHeight = -1;
    int i = FindMode(width, height, bitCount);
    // The same walk downwards. Nothing is visited when the mode is unlisted or is the first entry,
    // so the outputs stay -1.
    for (int j = i - 1; i >= 0 && j >= 0; j--) {
        DDSURFACEDESC* d = (DDSURFACEDESC*)m_DisplayModes[j];
        if ((int)d->ddpfPixelFormat.dwRGBBitCount == bitCount) {
            *outWidth = (int)d->dwWidth;
            *outHeight = (int)d->dwHeight;
            return;
        }
    }
}

HRESULT CDirectDrawMgr::WaitForVerticalBlank(DWORD flags, char**)
{
    return m_pDD ? m_pDD->WaitForVerticalBlank(flags, nullptr) : DDERR_GENERIC;
}

int CDirectDrawMgr::FlipToGDISurface()
{
    return m_pDD && m_pDD->FlipToGDISurface() == DD_OK ? 1 : 0;
}

CDirectSurf* CDirectDrawMgr::GetGDISurface()
{
    // The emulation has no separate desktop surface.
    DDbgTrace("CDirectDrawMgr::GetGDISurface() - Cannot get the GDI surface!\r\n");
    return nullptr;
}

int CDirectDrawMgr::GetAvailableVidMem(DWORD caps, DWORD* total, DWORD* free)
{
    DDSCAPS c = { caps };
    return m_pDD && m_pDD->GetAvailableVidMem(&c, total, free) == DD_OK ? 1 : 0;
}

DWORD CDirectDrawMgr::GetFreeTextureMemory()
{
    DWORD total = 0, free = 0;
    // A result of 0 can mean a failed query as well as no free memory.
    if (!GetAvailableVidMem(0x1000, &total, &free))
        return 0;
    return free;
}

// Hands out one shared member, wiped on each call, so a caller must finish with it before asking
// again.
DDSURFACEDESC* CDirectDrawMgr::GetTempSurfaceDesc()
{
    ClearDesc(&m_TempDesc);
    return &m_TempDesc;
}

DWORD CDirectDrawMgr::SetInitError(DWORD code)
{
    // Later codes are usually consequences of the first, so the first one stays for the life of
    // the manager.
    if (m_dwInitError == 0)
        m_dwInitError = code;
    return m_dwInitError;
}

void CDirectDrawMgr::AddSurface(CDirectSurf* s)
{
    // The list position serves as the id, which lets RemoveSurface unlink without a search. The
    // list owns the surface from here on.
    s->SetID(m_Surfaces.AddTail(s));
}

void CDirectDrawMgr::RemoveSurface(CDirectSurf* s)
{
    if (!s)
        return;
    // The entry is unlinked only if it really holds this surface; an unlisted one, with id 0, is
    // still deleted below.
    if (s->GetID() && m_Surfaces.GetAt(s->GetID()) == s)
        m_Surfaces.RemoveAt(s->GetID());
    delete s;
}

void CDirectDrawMgr::RemoveAllSurfaces()
{
    POSITION pos = m_Surfaces.GetHeadPosition();
    // GetNext moves pos on before the surface is deleted, and the emptied entries are dropped
    // afterwards in one go.
    while (pos)
        delete (CDirectSurf*)m_Surfaces.GetNext(pos);
    m_Surfaces.RemoveAll();
}

// Callers pass "s && s->Init(...)" as ok, so a failed allocation never reaches Init and arrives
// here as null. The template preserves the concrete surface type for the caller.
template <typename T> T* CDirectDrawMgr::Keep(T* s, int ok)
{
    if (!s)
        return nullptr;
    if (!ok) {
        delete s;
        return nullptr;
    }
    AddSurface(s);
    return s;
}

CDirectSurf* CDirectDrawMgr::GetAttachedSurface(CDirectSurf* s, DWORD caps)
{
    if (!s || !s->GetSurface())
        return nullptr;
    DDSCAPS c = { caps };
    DIRECTDRAWSURFACE3* attached = nullptr;
    HRESULT hr = s->GetSurface()->GetAttachedSurface(&c, &attached);
    if (hr != DD_OK) {
        ReportError(kSource, __LINE__, hr);
        return nullptr;
    }
    // Each call makes and lists another wrapper, even for the same attached surface, so callers
    // should hold on to the result.
    CDirectSurf* wrapper = new (std::nothrow) CDirectSurf();
    return Keep(wrapper, wrapper && wrapper->Init(attached));
}

CDirectSurf* CDirectDrawMgr::AddCustomSurface(DDSURFACEDESC* desc)
{
    CDirectSurf* s = new (std::nothrow) CDirectSurf();
    return Keep(s, s && s->Init(this, desc));
}

COffscreenSurf* CDirectDrawMgr::AddOffscreenSurface(
    int width, int height, int depth, DWORD caps, DWORD colourKey)
{
    COffscreenSurf* s = new (std::nothrow) COffscreenSurf();
    return Keep(s, s && s->Init(this, width, height, depth, caps, colourKey));
}

COffscreenSurf* CDirectDrawMgr::AddOffscreenSurface(
    BYTE* data, int type, DWORD size, DWORD caps, DWORD colourKey)
{
    COffscreenSurf* s = new (std::nothrow) COffscreenSurf();
    return Keep(s, s && s->Init(this, data, type, size, caps, colourKey));
}

COffscreenSurf* CDirectDrawMgr::AddOffscreenSurface(const char* path, DWORD caps, DWORD colourKey)
{
    COffscreenSurf* s = new (std::nothrow) COffscreenSurf();
    return Keep(s, s && s->Init(this, path, caps, colourKey));
}

// Loads a numbered run of pictures: prefix "walk", first 3, count 2 and extension "pcx" give
// walk3.pcx and walk4.pcx. It stops at the first failure and returns how many were made; those
// stay listed, and later slots of out are not written. The array needs room for count pointers.
int CDirectDrawMgr::AddOffscreenSurfaces(COffscreenSurf** out, int first, int count, const char* prefix,
    const char* extension, DWORD caps, DWORD colourKey)
{
    int made = 0;
    for (int n = first; n < first + count; n++) {
        char name[1024];
        // A dot is added only for a non-empty extension that lacks one, so "pcx" and ".pcx" name
        // the same file.
        bool dot = extension && *extension && extension[0] != '.';
        int len = snprintf(name, sizeof(name), "%s%i%s%s", prefix ? prefix : "", n, dot ? "." : "",
            extension ? extension : "");
        // snprintf returns the length it wanted, so this catches a cut-off name that could
        // otherwise open the wrong file.
        if (len < 0 || len >= (int)sizeof(name))
            break;
        COffscreenSurf* s = AddOffscreenSurface(name, caps, colourKey);
        if (!s)
            break;
        out[made++] = s;
    }
    return made;
}

COffscreenSurf* CDirectDrawMgr::AddSystemMemorySurface(const char* path, DWORD caps, DWORD colourKey)
{
    return AddOffscreenSurface(path, caps | DDSCAPS_SYSTEMMEMORY | DDSCAPS_OFFSCREENPLAIN, colourKey);
}

COffscreenSurf* CDirectDrawMgr::AddOffscreenSurface(DDSURFACEDESC* desc)
{
    COffscreenSurf* s = new (std::nothrow) COffscreenSurf();
    // The qualified call goes straight to the base class's Init, past the overloads of
    // COffscreenSurf.
    return Keep(s, s && s->CDirectSurf::Init(this, desc));
}

COffscreenSurf* CDirectDrawMgr::AddSystemMemorySurface(
    int width, int height, int depth, DWORD caps, DWORD colourKey)
{
    return AddOffscreenSurface(
        width, height, depth, caps | DDSCAPS_SYSTEMMEMORY | DDSCAPS_OFFSCREENPLAIN, colourKey);
}

COverlaySurf* CDirectDrawMgr::AddOverlaySurface(int width, int height, DWORD caps)
{
    COverlaySurf* s = new (std::nothrow) COverlaySurf();
    return Keep(s, s && s->Init(this, width, height, caps));
}

COverlaySurf* CDirectDrawMgr::AddOverlaySurface(DDSURFACEDESC* desc)
{
    COverlaySurf* s = new (std::nothrow) COverlaySurf();
    return Keep(s, s && s->CDirectSurf::Init(this, desc));
}

CPrimarySurf* CDirectDrawMgr::AddPrimarySurface(DWORD caps, DWORD flags, DWORD backBuffers)
{
    CPrimarySurf* s = new (std::nothrow) CPrimarySurf();
    s = Keep(s, s && s->Init(this, caps, flags, backBuffers));
    // The depth of the primary surface replaces the one Init found; a failed creation leaves it
    // alone.
    if (s)
        m_nDepth = s->GetDepth();
    return s;
}

CPrimarySurf* CDirectDrawMgr::AddPrimarySurface(DDSURFACEDESC* desc)
{
    CPrimarySurf* s = new (std::nothrow) CPrimarySurf();
    s = Keep(s, s && s->Init(this, desc));
    if (s)
        m_nDepth = s->GetDepth();
    return s;
}

CPrimarySurf* CDirectDrawMgr::AddPrimaryFlippingSurface(DWORD backBuffers)
{
    // DirectDraw wants FLIP and COMPLEX together for a flipping chain, and reads the back buffer
    // count only when its DDSD flag is set.
    return AddPrimarySurface(DDSCAPS_FLIP | DDSCAPS_COMPLEX, DDSD_CAPS | DDSD_BACKBUFFERCOUNT, backBuffers);
}

CZBufferSurf* CDirectDrawMgr::AddZBufferSurface(
    int width, int height, int a, DWORD b, DWORD flags, DWORD zDepth)
{
    CZBufferSurf* s = new (std::nothrow) CZBufferSurf();
    return Keep(s, s && s->Init(this, width, height, a, b, flags, zDepth));
}

CZBufferSurf* CDirectDrawMgr::AddZBufferSurface(DDSURFACEDESC* desc)
{
    CZBufferSurf* s = new (std::nothrow) CZBufferSurf();
    return Keep(s, s && s->Init(this, desc));
}

int CDirectDrawMgr::SetConversionColors(BYTE* rgb, DWORD flags)
{
    if (!rgb)
        return 0;
    // The source must hold 768 bytes, three per colour: entry 2 comes from bytes 6, 7 and 8. The
    // flags byte of each entry is set to 0.
    for (int i = 0; i < 256; i++)
        m_ConversionColors[i] = { rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 0 };
    m_bHaveConversionColors = 1;
    m_dwConversionFlags = flags;
    return 1;
}

int CDirectDrawMgr::SetConversionColors(PALETTEENTRY* entries, DWORD flags)
{
    if (!entries)
        return 0;
    // Copies all 256 entries, so a shorter array must not be passed.
    memcpy(m_ConversionColors, entries, sizeof(m_ConversionColors));
    m_bHaveConversionColors = 1;
    m_dwConversionFlags = flags;
    return 1;
}

int CDirectDrawMgr::SetConversionColors(CDirectPal* p, DWORD flags)
{
    if (!p || !p->GetColors())
        return 0;
    return SetConversionColors(p->GetColors(), flags);
}

int CDirectDrawMgr::SetConversionColorsFromPcx(BYTE* data, DWORD size, DWORD flags)
{
    if (!data || size < 1000)
        return 0;
    // A 256-colour PCX ends with its palette of 768 bytes. With the smallest accepted size, 1000,
    // the colours start at offset 232; the size test also keeps this pointer inside the buffer.
    return SetConversionColors(data + size - 768, flags);
}

int CDirectDrawMgr::SetConversionColorsFromPcx(const char* path, DWORD flags)
{
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead))
        return 0;
    BYTE rgb[768];
    // The length is tested first so that the seek cannot land before the start of the file. sizeof
    // is unsigned, so it is cast to long before being negated. A file of 5000 bytes is read from
    // offset 4232.
    if (file.GetLength() < sizeof(rgb) || file.Seek(-(long)sizeof(rgb), CFile::end) < 0
        || file.Read(rgb, sizeof(rgb)) != sizeof(rgb))
        return 0;
    return SetConversionColors(rgb, flags);
}

void CDirectDrawMgr::AddPalette(CDirectPal* p)
{
    // As with surfaces, the list position becomes the id and the list takes ownership.
    p->SetID(m_Palettes.AddTail(p));
}

void CDirectDrawMgr::RemovePalette(CDirectPal* p)
{
    if (!p)
        return;
    // Guards against unlinking another palette's entry; the palette is deleted whether or not it
    // was listed.
    if (p->GetID() && m_Palettes.GetAt(p->GetID()) == p)
        m_Palettes.RemoveAt(p->GetID());
    delete p;
}

void CDirectDrawMgr::RemoveAllPalettes()
{
    POSITION pos = m_Palettes.GetHeadPosition();
    while (pos)
        delete (CDirectPal*)m_Palettes.GetNext(pos);
    m_Palettes.RemoveAll();
}

// The palette counterpart of Keep: a failed Init deletes the object, so the caller gets either a
// listed palette or null.
CDirectPal* CDirectDrawMgr::KeepPalette(CDirectPal* p, int ok)
{
    if (!p)
        return nullptr;
    if (!ok) {
        delete p;
        return nullptr;
    }
    AddPalette(p);
    return p;
}

CDirectPal* CDirectDrawMgr::AddPalette(const char* path, DWORD flags)
{
    CDirectPal* p = new (std::nothrow) CDirectPal();
    return KeepPalette(p, p && p->Init(m_pDD, path, flags));
}

CDirectPal* CDirectDrawMgr::AddPalette(BYTE* rgb, DWORD flags)
{
    CDirectPal* p = new (std::nothrow) CDirectPal();
    return KeepPalette(p, p && p->Init(m_pDD, rgb, flags));
}

CDirectPal* CDirectDrawMgr::AddPalette(PALETTEENTRY* entries, DWORD flags)
{
    CDirectPal* p = new (std::nothrow) CDirectPal();
    return KeepPalette(p, p && p->Init(m_pDD, entries, flags));
}

CDirectPal* CDirectDrawMgr::AddPaletteFromPcx(BYTE* data, DWORD size, DWORD flags)
{
    CDirectPal* p = new (std::nothrow) CDirectPal();
    // Here CDirectPal takes the colours out of the picture itself, while the path version below
    // reads the last 768 bytes and hands them on as plain RGB.
    return KeepPalette(p, p && p->InitPcx(m_pDD, data, size, flags));
}

CDirectPal* CDirectDrawMgr::AddPaletteFromPcx(const char* path, DWORD flags)
{
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead))
        return nullptr;
    BYTE rgb[768];
    if (file.GetLength() < sizeof(rgb) || file.Seek(-(long)sizeof(rgb), CFile::end) < 0
        || file.Read(rgb, sizeof(rgb)) != sizeof(rgb))
        return nullptr;
    return AddPalette(rgb, flags);
}

void CDirectDrawMgr::RegisterRestoreSurfacesHandler(int (*handler)())
{
    // Replaces any earlier handler; null removes it.
    s_pRestoreSurfacesFunc = handler;
}

int CDirectDrawMgr::OnRestoreSurfaces()
{
    // The handler's own result is passed back; without a handler the answer is 0.
    if (s_pRestoreSurfacesFunc)
        return s_pRestoreSurfacesFunc();
    DDbgTrace("WARNING - Surface(s) lost but no restore handler is available\n");
    return 0;
}
