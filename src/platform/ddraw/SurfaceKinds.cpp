// The surface kinds; see SurfaceKinds.h. Loading pictures into off-screen surfaces is in
// SurfaceKindsLoad.cpp, beside the surface's own loaders.
#include "platform/ddraw/SurfaceKinds.h"

#include <cstring>

#include "platform/ddraw/DirectDrawMgr.h"

namespace {

// Initialises the surface kinds by adding what sets each one apart and handing the rest to
// CDirectSurf::Init. Most paths zero a descriptor, fill in capabilities and size, and pass it on;
// the off-screen one passes plain arguments instead. A primary surface then derives the channel
// shifts from the pixel format in its own descriptor, so that step needs a successful base Init. A
// failed base Init ends the call with 0.
void ClearDesc(DDSURFACEDESC* d)
{
    memset(d, 0, sizeof(*d));
    d->dwSize = sizeof(*d);
}

} // namespace

int CPrimarySurf::Init(CDirectDrawMgr* mgr, DWORD caps, DWORD flags, DWORD backBuffers)
{
    DDSURFACEDESC d;
    ClearDesc(&d);
    d.ddsCaps.dwCaps = caps | DDSCAPS_PRIMARYSURFACE;
    d.dwFlags = flags;
    d.dwBackBufferCount = backBuffers;
    if (!CDirectSurf::Init(mgr, &d))
        return 0;
    // Reads the masks in m_Desc, so it cannot move ahead of the base Init.
    SetRgbFormat();
    return 1;
}

int CPrimarySurf::Init(CDirectDrawMgr* mgr, DDSURFACEDESC* desc)
{
    if (!CDirectSurf::Init(mgr, desc))
        return 0;
    SetRgbFormat();
    return 1;
}

// The shifts are shared by the CDirectSurf surfaces, so the primary surface initialised last
// decides them.
int CPrimarySurf::SetRgbFormat()
{
    SetSurfaceFormatFromMasks(m_Desc.ddpfPixelFormat.dwRBitMask, m_Desc.ddpfPixelFormat.dwGBitMask,
        m_Desc.ddpfPixelFormat.dwBBitMask);
    return 1;
}

int COffscreenSurf::Init(CDirectDrawMgr* mgr, int width, int height, int depth, DWORD caps, DWORD colourKey)
{
    if (!CDirectSurf::Init(mgr, width, height, depth, caps | DDSCAPS_OFFSCREENPLAIN))
        return 0;
    // The key is set on an existing surface, hence after Init; its result does not affect the
    // return value.
    if (colourKey != SURF_NO_COLORKEY)
        SetSrcColorKey(colourKey);
    return 1;
}

int COverlaySurf::Init(CDirectDrawMgr* mgr, int width, int height, DWORD caps)
{
    DDSURFACEDESC d;
    ClearDesc(&d);
    d.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    d.ddsCaps.dwCaps = caps | DDSCAPS_OVERLAY;
    d.dwWidth = (DWORD)width;
    d.dwHeight = (DWORD)height;
    d.ddckCKSrcBlt.dwColorSpaceLowValue = 1;
    d.ddckCKSrcBlt.dwColorSpaceHighValue = 1;
    return CDirectSurf::Init(mgr, &d);
}

HRESULT COverlaySurf::UpdateOverlay(
    tagRECT* sourceRect, CDirectSurf* dest, tagRECT* destRect, DWORD flags, void* fx)
{
    // Without an underlying surface the call fails here; a null dest is passed on as a null
    // surface.
    if (!m_pSurface)
        return DDERR_GENERIC;
    return m_pSurface->UpdateOverlay(sourceRect, dest ? dest->GetSurface() : nullptr, destRect, flags, fx);
}

int CZBufferSurf::Init(CDirectDrawMgr* mgr, int width, int height, int a, DWORD b, DWORD, DWORD zDepth)
{
    DDSURFACEDESC d;
    ClearDesc(&d);
    // Both a and b are merged into the capability bits, and the unnamed DWORD parameter is
    // ignored.
    d.ddsCaps.dwCaps = (DWORD)a | b | DDSCAPS_ZBUFFER;
    d.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_ZBUFFERBITDEPTH;
    d.dwWidth = (DWORD)width;
    d.dwHeight = (DWORD)height;
    d.dwZBufferBitDepth = zDepth;
    return CDirectSurf::Init(mgr, &d);
}

int CZBufferSurf::Init(CDirectDrawMgr* mgr, DDSURFACEDESC* desc)
{
    return CDirectSurf::Init(mgr, desc) ? 1 : 0;
}
