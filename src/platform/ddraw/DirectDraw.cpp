// The display object; see DirectDraw.h.
#include "platform/ddraw/DirectDraw.h"

#include <GL/glext.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/ddraw/DirectDrawSurface.h"
#include "platform/ddraw/RenderTarget.h"
#include "platform/host/HostWindow.h"

DIRECTDRAW2* g_DDraw = nullptr;
DWORD g_dwDDrawWrites = 0;
host::CHostWindow* g_ourWindow = nullptr;

namespace {

// The pixel format of every surface and of the display: red in the low byte, alpha in the top.
void SetPixelFormat(DDPIXELFORMAT* pf)
{
    pf->dwSize = sizeof(DDPIXELFORMAT);
    pf->dwFlags = DDPF_RGB;
    pf->dwRGBBitCount = 32;
    pf->dwRBitMask = 0x000000FF;
    pf->dwGBitMask = 0x0000FF00;
    pf->dwBBitMask = 0x00FF0000;
    pf->dwRGBAlphaBitMask = 0xFF000000;
}

// Larger sides than any display or picture of the game; also keeps width x height x 4 in range.
const LONG kMaxSide = 16384;

} // namespace

HRESULT DIRECTDRAWPALETTE::SetEntries(DWORD, DWORD, DWORD, PALETTEENTRY*)
{
    return DDERR_GENERIC;
}

HRESULT DIRECTDRAWPALETTE::GetEntries(DWORD, DWORD, DWORD, PALETTEENTRY*)
{
    return DDERR_GENERIC;
}

DIRECTDRAW2::DIRECTDRAW2(host::CHostWindow* window)
    : m_bFullScreen(false)
    , m_pWindow(nullptr)
    , m_gl()
    , m_bContextReady(false)
    , m_pPrimary(nullptr)
    , m_pCurrent(nullptr)
    , m_nPresentHolds(0)
    , m_bPresentWanted(false)
    , m_bChangedAll(false)
    , m_bPrimaryDrawnOn(false)
    , m_nWholeWidth(0)
    , m_nWholeHeight(0)
    , m_nWhiteTexture(0)
    , m_pSwatch(nullptr)
{
    g_DDraw = this;
    if (window)
        SetCooperativeLevel(window, DDSCL_NORMAL);
}

DIRECTDRAW2::~DIRECTDRAW2()
{
    // Whatever the manager left is released with the display it belongs to.
    while (!m_surfaces.empty())
        m_surfaces.back()->Release();
    delete m_pSwatch;
    if (g_DDraw == this)
        g_DDraw = nullptr;
}

HRESULT DIRECTDRAW2::SetCooperativeLevel(host::CHostWindow* window, DWORD flags)
{
    if (window)
        m_pWindow = window;
    if ((flags & (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE)) != (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE))
        return DD_OK;
    if (!m_pWindow || !m_pWindow->SetFullScreen(true)) {
        fprintf(stderr, "ddraw: cannot make the window cover the screen (flags 0x%X)\n", (unsigned)flags);
        return DDERR_GENERIC;
    }
    return DD_OK;
}

HRESULT DIRECTDRAW2::SetDisplayMode(DWORD width, DWORD height, DWORD, DWORD, DWORD)
{
    if (!m_pWindow || !m_pWindow->SetFullScreen(true)) {
        fprintf(stderr, "ddraw: cannot go full screen at %u x %u\n", (unsigned)width, (unsigned)height);
        return DDERR_GENERIC;
    }
    m_bFullScreen = true;
    return DD_OK;
}

HRESULT DIRECTDRAW2::RestoreDisplayMode()
{
    if (!m_bFullScreen)
        return DD_OK;
    if (!m_pWindow || !m_pWindow->SetFullScreen(false)) {
        fprintf(stderr, "ddraw: cannot leave full screen\n");
        return DDERR_GENERIC;
    }
    m_bFullScreen = false;
    return DD_OK;
}

HRESULT DIRECTDRAW2::GetDisplayMode(DDSURFACEDESC* desc)
{
    host::DisplayMode mode;
    if (!desc || !m_pWindow || !m_pWindow->GetDesktopMode(&mode))
        return DDERR_GENERIC;
    desc->dwSize = sizeof(DDSURFACEDESC);
    desc->dwFlags
        = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_ALPHABITDEPTH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
    desc->dwHeight = (DWORD)mode.nHeight;
    desc->dwWidth = (DWORD)mode.nWidth;
    desc->lPitch = mode.nWidth * 4;
    DWORD hz;
    if (GetMonitorFrequency(&hz) == DD_OK)
        desc->dwRefreshRate = hz;
    SetPixelFormat(&desc->ddpfPixelFormat);
    return DD_OK;
}

HRESULT DIRECTDRAW2::GetMonitorFrequency(DWORD* hz)
{
    host::DisplayMode mode;
    if (!hz || !m_pWindow || !m_pWindow->GetDesktopMode(&mode) || mode.nRefresh <= 0)
        return DDERR_GENERIC;
    *hz = (DWORD)mode.nRefresh;
    return DD_OK;
}

HRESULT DIRECTDRAW2::EnumDisplayModes(DWORD, DDSURFACEDESC*, LPVOID context, LPDDENUMMODESCALLBACK callback)
{
    std::vector<host::DisplayMode> modes;
    if (!callback || !m_pWindow || !m_pWindow->GetDisplayModes(&modes))
        return DDERR_GENERIC;
    // One description serves every mode, as the manager's callback copies it; a mode that does
    // not tell its refresh keeps the one before it.
    DDSURFACEDESC desc;
    memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    for (const host::DisplayMode& mode : modes) {
        if (mode.nRefresh > 0) {
            desc.dwRefreshRate = (DWORD)mode.nRefresh;
            desc.dwFlags |= DDSD_REFRESHRATE;
        }
        desc.dwWidth = (DWORD)mode.nWidth;
        desc.dwHeight = (DWORD)mode.nHeight;
        desc.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT;
        callback(&desc, context);
    }
    return DD_OK;
}

HRESULT DIRECTDRAW2::GetCaps(DDCAPS* driverCaps, DDCAPS*)
{
    if (!driverCaps)
        return DDERR_GENERIC;
    memset(driverCaps, 0, sizeof(DDCAPS));
    driverCaps->dwSize = sizeof(DDCAPS);
    // Blit, stretching blit, GDI, read scan line, colour key, colour fill, clipping, stretched clipping.
    driverCaps->dwCaps = 0x64420640;
    return DD_OK;
}

HRESULT DIRECTDRAW2::CreatePalette(DWORD, PALETTEENTRY*, DIRECTDRAWPALETTE**, void*)
{
    return DDERR_GENERIC;
}

HRESULT DIRECTDRAW2::WaitForVerticalBlank(DWORD, HANDLE)
{
    return DD_OK;
}

HRESULT DIRECTDRAW2::FlipToGDISurface()
{
    return DD_OK;
}

HRESULT DIRECTDRAW2::GetAvailableVidMem(DDSCAPS*, DWORD*, DWORD*)
{
    return DD_OK;
}

HRESULT DIRECTDRAW2::GetGDISurface(DIRECTDRAWSURFACE3**)
{
    return DD_OK;
}

bool DIRECTDRAW2::SetUpContext()
{
    if (!m_gl.Load(m_pWindow))
        return false;
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_RECTANGLE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        fprintf(stderr, "ddraw: setting up the GL context failed with GL error 0x%04X\n", err);
        return false;
    }
    host::SettleImmediateArrays(m_pWindow);
    m_bContextReady = true;
    return true;
}

DIRECTDRAWSURFACE3* DIRECTDRAW2::NewSurface(const DDSURFACEDESC& desc, int width, int height, DWORD caps)
{
    DIRECTDRAWSURFACE3* s = new (std::nothrow) DIRECTDRAWSURFACE3();
    if (!s)
        return nullptr;
    s->m_pPixels = (BYTE*)calloc((size_t)width * (size_t)height, 4);
    if (!s->m_pPixels) {
        fprintf(stderr, "ddraw: no memory for the pixels of a %d x %d surface\n", width, height);
        delete s;
        return nullptr;
    }
    s->m_desc = desc;
    s->m_desc.dwWidth = (DWORD)width;
    s->m_desc.dwHeight = (DWORD)height;
    s->m_desc.lPitch = width * 4;
    s->m_nWidth = width;
    s->m_nHeight = height;
    s->m_dwCaps = caps;
    m_surfaces.push_back(s);
    return s;
}

HRESULT DIRECTDRAW2::CreateSurface(DDSURFACEDESC* desc, DIRECTDRAWSURFACE3** out, void*)
{
    if (!desc || !out)
        return DDERR_GENERIC;
    *out = nullptr;
    DWORD caps = desc->ddsCaps.dwCaps;
    bool primary = (caps & DDSCAPS_PRIMARYSURFACE) != 0;
    int width = (int)std::min<DWORD>(desc->dwWidth, kMaxSide + 1);
    int height = (int)std::min<DWORD>(desc->dwHeight, kMaxSide + 1);
    if (width == 0 || height == 0) {
        if (!m_pWindow) {
            fprintf(stderr, "ddraw: a surface of %d x %d takes the window's size, but there is no window\n",
                width, height);
            return DDERR_GENERIC;
        }
        m_pWindow->GetPictureSize(&width, &height);
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        fprintf(stderr, "ddraw: cannot make a surface of %u x %u\n", (unsigned)desc->dwWidth,
            (unsigned)desc->dwHeight);
        return DDERR_GENERIC;
    }
    if (primary) {
        if (m_pPrimary) {
            fprintf(stderr, "ddraw: there is a primary surface already\n");
            return DDERR_GENERIC;
        }
        if (!m_pWindow || !m_pWindow->IsOpen() || !m_pWindow->MakeCurrent()) {
            fprintf(stderr, "ddraw: the primary surface needs an open window with a GL context\n");
            return DDERR_GENERIC;
        }
        g_ourWindow = m_pWindow;
        if (!m_bContextReady && !SetUpContext())
            return DDERR_GENERIC;
    } else if (!m_bContextReady) {
        fprintf(stderr, "ddraw: a %d x %d surface was asked for before the primary surface\n", width, height);
        return DDERR_GENERIC;
    }

    DIRECTDRAWSURFACE3* s = NewSurface(*desc, width, height, caps);
    if (!s)
        return DDERR_OUTOFMEMORY;
    HRESULT hr = s->CreateFrame();
    if (hr != DD_OK) {
        s->Release();
        return hr;
    }
    if (primary) {
        s->m_dwCaps |= DDSCAPS_FRONTBUFFER;
        m_pPrimary = s;
        // The window shows black until the first frame.
        Present();
        // One back buffer, whatever count the description asks for.
        if (caps & DDSCAPS_FLIP) {
            DIRECTDRAWSURFACE3* back
                = NewSurface(s->m_desc, width, height, DDSCAPS_RESERVED1 | DDSCAPS_BACKBUFFER);
            if (!back || (hr = back->CreateFrame()) != DD_OK) {
                if (back)
                    back->Release();
                s->Release();
                return back ? hr : DDERR_OUTOFMEMORY;
            }
            s->m_pBackBuffer = back;
        }
    }
    *out = s;
    return DD_OK;
}

void DIRECTDRAW2::MakeCurrent(CRenderTarget* target)
{
    // A target is made current to be drawn into.
    if (target)
        DDraw_NoteWrite();
    if (target && m_pPrimary && target == m_pPrimary->m_pTarget)
        m_bPrimaryDrawnOn = true;
    // Another window of the program (a dialog) may have made its own context current.
    if (m_pWindow)
        m_pWindow->MakeCurrent();
    if (target)
        target->Bind();
    else if (m_bContextReady) {
        m_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST); // a target's clip is its own
    }
    m_pCurrent = target;
}

GLuint DIRECTDRAW2::GetWhiteTexture()
{
    if (m_nWhiteTexture || !m_bContextReady)
        return m_nWhiteTexture;
    BYTE white[3 * 3 * 4];
    memset(white, 0xFF, sizeof(white));
    glGenTextures(1, &m_nWhiteTexture);
    glBindTexture(GL_TEXTURE_RECTANGLE, m_nWhiteTexture);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, 3, 3, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &m_nWhiteTexture);
        m_nWhiteTexture = 0;
    }
    return m_nWhiteTexture;
}

bool DIRECTDRAW2::FillOpaque(CRenderTarget* into, const LONG rect[4], DWORD word)
{
    if (!into || !m_bContextReady || !m_gl.BlitFramebuffer)
        return false;
    if (!m_pSwatch) {
        m_pSwatch = new (std::nothrow) CRenderTarget();
        if (!m_pSwatch || !m_pSwatch->Init(&m_gl, 1, 1)) {
            delete m_pSwatch;
            m_pSwatch = nullptr;
            return false;
        }
    }
    // A quad drawn corner to corner covers the same pixels whichever way round they are given.
    int w = into->GetWidth(), h = into->GetHeight();
    LONG left = std::max<LONG>(std::min(rect[0], rect[2]), 0), top = std::max<LONG>(std::min(rect[1], rect[3]), 0);
    LONG right = std::min<LONG>(std::max(rect[0], rect[2]), w), bottom = std::min<LONG>(std::max(rect[1], rect[3]), h);
    if (left >= right || top >= bottom)
        return true;
    m_pSwatch->Bind();
    glClearColor((BYTE)word / 255.0f, (BYTE)(word >> 8) / 255.0f, (BYTE)(word >> 16) / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The copy keeps to the target's clip, which its binding sets as the scissor.
    into->Bind();
    m_gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_pSwatch->GetFramebuffer());
    m_gl.BlitFramebuffer(0, 0, 1, 1, left, h - bottom, right, h - top, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    m_gl.BindFramebuffer(GL_READ_FRAMEBUFFER, into->GetFramebuffer());
    return true;
}

void DIRECTDRAW2::MakeMainCurrent()
{
    MakeCurrent(m_pPrimary ? m_pPrimary->m_pTarget : nullptr);
}

void DIRECTDRAW2::ReleasePresents()
{
    if (m_nPresentHolds > 0 && --m_nPresentHolds == 0 && m_bPresentWanted)
        Show();
}

namespace {
constexpr size_t kMaxChangedParts = 16;
}

void DIRECTDRAW2::Present(const tagRECT* changed)
{
    // A part inside one already waiting adds nothing.
    bool inside = false;
    for (size_t i = 0; changed && i < m_changedParts.size() && !inside; i++) {
        const tagRECT& r = m_changedParts[i];
        inside = r.left <= changed->left && r.top <= changed->top && changed->right <= r.right
            && changed->bottom <= r.bottom;
    }
    if (!changed || m_bPrimaryDrawnOn)
        m_bChangedAll = true;
    else if (changed->left < changed->right && changed->top < changed->bottom && !inside) {
        // A few parts are shown one by one; past that, as the one rectangle around them all.
        if (m_changedParts.size() >= kMaxChangedParts) {
            tagRECT& all = m_changedParts[0];
            for (const tagRECT& r : m_changedParts) {
                all.left = std::min(all.left, r.left);
                all.top = std::min(all.top, r.top);
                all.right = std::max(all.right, r.right);
                all.bottom = std::max(all.bottom, r.bottom);
            }
            m_changedParts.resize(1);
        }
        m_changedParts.push_back(*changed);
    }
    m_bPrimaryDrawnOn = false;
    if (m_nPresentHolds > 0)
        m_bPresentWanted = true;
    else
        Show();
}

void DIRECTDRAW2::Show()
{
    m_bPresentWanted = false;
    bool all = m_bChangedAll;
    std::vector<tagRECT>& parts = m_shownParts;
    parts.swap(m_changedParts);
    m_changedParts.clear();
    m_bChangedAll = false;
    if (!m_pPrimary || !m_pPrimary->m_pTarget || !m_pWindow)
        return;
    CRenderTarget* picture = m_pPrimary->m_pTarget;
    m_pWindow->MakeCurrent();
    m_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST); // a target's clip is its own
    m_pCurrent = nullptr;
    int dw, dh, vx, vy, vw, vh;
    m_pWindow->GetDrawableSize(&dw, &dh);
    m_pWindow->GetViewport(&vx, &vy, &vw, &vh);
    if (picture->IsWindow()) {
        // The picture is in the back buffer already: a present only copies the parts that changed,
        // or the whole, to the window, and the back buffer stays as it is.
        int pw = picture->GetWidth(), ph = picture->GetHeight();
        if (dw == pw && dh == ph && vx == 0 && vy == 0 && vw == pw && vh == ph) {
            m_windowParts.clear();
            bool partial = !all && dw == m_nWholeWidth && dh == m_nWholeHeight;
            for (size_t i = 0; i < parts.size() && partial; i++)
                partial = PresentPart(parts[i], dw, dh, vx, vy, vw, vh);
            if (!partial)
                m_windowParts.assign({ 0, 0, dw, dh });
            if (m_windowParts.empty() || m_pWindow->SwapParts(m_windowParts.data(), (int)(m_windowParts.size() / 4))) {
                if (!partial) {
                    m_nWholeWidth = dw;
                    m_nWholeHeight = dh;
                }
                return;
            }
        }
        // The window's size changed, or its copy failed: the back buffer is made again at the
        // new size and loses what it holds. The picture moves into a texture of its own, as the
        // back buffer has it now, and is shown the ordinary way from now on.
        bool left = picture->LeaveWindow();
        m_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        if (!left) {
            m_pWindow->Swap();
            return;
        }
        all = true;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, picture->GetWidth(), picture->GetHeight(), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    // The parts are drawn into the back buffer and then copied to the window together.
    m_windowParts.clear();
    if (!all && dw == m_nWholeWidth && dh == m_nWholeHeight && m_pWindow->SwapParts(nullptr, 0)) {
        bool shown = true;
        for (size_t i = 0; i < parts.size() && shown; i++)
            shown = PresentPart(parts[i], dw, dh, vx, vy, vw, vh);
        if (shown
            && (m_windowParts.empty()
                || m_pWindow->SwapParts(m_windowParts.data(), (int)(m_windowParts.size() / 4))))
            return;
    }
    // A driver makes its back buffer at a window's new size only once it has swapped the old one:
    // the first whole picture after a size change is drawn into a buffer of the old size (cut and
    // shifted in the window), so a new size is shown whole twice. Partial presents after that copy
    // from a back buffer that holds the whole picture.
    bool newSize = dw != m_nWholeWidth || dh != m_nWholeHeight;
    PresentWhole(dw, dh, vx, vy, vw, vh);
    if (newSize)
        PresentWhole(dw, dh, vx, vy, vw, vh);
    m_nWholeWidth = dw;
    m_nWholeHeight = dh;
}

void DIRECTDRAW2::PresentWhole(int dw, int dh, int vx, int vy, int vw, int vh)
{
    CRenderTarget* picture = m_pPrimary->m_pTarget;
    int pw = picture->GetWidth(), ph = picture->GetHeight();
    if (vx == 0 && vy == 0 && vw == dw && vh == dh && vw == pw && vh == ph && m_gl.BlitFramebuffer) {
        // Unscaled, the whole picture is a framebuffer copy, which shades no pixel: drawn as a
        // quad it cost the software renderer more than the rest of a busy frame.
        m_gl.BindFramebuffer(GL_READ_FRAMEBUFFER, picture->GetFramebuffer());
        m_gl.BlitFramebuffer(0, 0, pw, ph, 0, 0, pw, ph, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        m_gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        m_pWindow->Swap();
        return;
    }
    // Scaled (full screen, or a window of another size) the picture keeps its proportions; the
    // bars beside it are black.
    glViewport(0, 0, dw, dh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(vx, dh - vy - vh, vw, vh);
    const LONG whole[4] = { 0, 0, pw, ph };
    GLfloat texels[8];
    GLSourceTexels(whole, ph, true, false, false, texels);
    GLDrawQuad(picture->GetTexture(), 0, 0, pw, ph, texels);
    m_pWindow->Swap();
}

bool DIRECTDRAW2::PresentPart(const tagRECT& part, int dw, int dh, int vx, int vy, int vw, int vh)
{
    CRenderTarget* picture = m_pPrimary->m_pTarget;
    int pw = picture->GetWidth(), ph = picture->GetHeight();
    if (pw <= 0 || ph <= 0 || vw <= 0 || vh <= 0)
        return false;
    LONG left = std::max<LONG>(part.left, 0), top = std::max<LONG>(part.top, 0);
    LONG right = std::min<LONG>(part.right, pw), bottom = std::min<LONG>(part.bottom, ph);
    // Nothing changed that shows, or the whole picture did: a whole present is as cheap.
    if (left >= right || top >= bottom)
        return true;
    if (left == 0 && top == 0 && right == pw && bottom == ph)
        return false;
    // The part in window pixels, a pixel wider each side for the scaling's rounding.
    int x0 = std::max(vx, vx + (int)((long long)left * vw / pw) - 1);
    int y0 = std::max(vy, vy + (int)((long long)top * vh / ph) - 1);
    int x1 = std::min(vx + vw, vx + (int)(((long long)right * vw + pw - 1) / pw) + 1);
    int y1 = std::min(vy + vh, vy + (int)(((long long)bottom * vh + ph - 1) / ph) + 1);
    if (x0 >= x1 || y0 >= y1)
        return true;
    for (int v : { x0, y0, x1 - x0, y1 - y0 })
        m_windowParts.push_back(v);
    // The window's own picture is in the back buffer already.
    if (picture->IsWindow())
        return true;
    // Unscaled, the part is a framebuffer copy of the picture's pixels, which shades none.
    if (vw == pw && vh == ph && m_gl.BlitFramebuffer) {
        m_gl.BindFramebuffer(GL_READ_FRAMEBUFFER, picture->GetFramebuffer());
        m_gl.BlitFramebuffer(x0 - vx, ph - (y1 - vy), x1 - vx, ph - (y0 - vy), x0, dh - y1, x1, dh - y0,
            GL_COLOR_BUFFER_BIT, GL_NEAREST);
        m_gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        (void)dw;
        return true;
    }
    // The whole picture is drawn, but only into the part: the rest of the back buffer is not
    // shown by a partial present, whatever it holds.
    glViewport(vx, dh - vy - vh, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, dh - y1, x1 - x0, y1 - y0);
    const LONG whole[4] = { 0, 0, pw, ph };
    GLfloat texels[8];
    GLSourceTexels(whole, ph, true, false, false, texels);
    GLDrawQuad(picture->GetTexture(), 0, 0, pw, ph, texels);
    glDisable(GL_SCISSOR_TEST);
    (void)dw;
    return true;
}

bool DIRECTDRAW2::CanDrawIntoWindow(int width, int height) const
{
    if (!m_pWindow || m_bFullScreen || !m_gl.BlitFramebuffer || !m_pWindow->KeepsBackBuffer())
        return false;
    int dw, dh, vx, vy, vw, vh;
    m_pWindow->GetDrawableSize(&dw, &dh);
    m_pWindow->GetViewport(&vx, &vy, &vw, &vh);
    return dw == width && dh == height && vx == 0 && vy == 0 && vw == width && vh == height;
}

int DIRECTDRAW2::GivePixelsBackToTextures()
{
    if (!m_bContextReady || !m_pWindow || !m_pWindow->MakeCurrent())
        return 0;
    int n = 0;
    for (DIRECTDRAWSURFACE3* s : m_surfaces)
        n += s->GivePixelsBack();
    return n;
}

void DIRECTDRAW2::ForgetSurface(DIRECTDRAWSURFACE3* surface)
{
    m_surfaces.erase(std::remove(m_surfaces.begin(), m_surfaces.end(), surface), m_surfaces.end());
    if (m_pPrimary == surface)
        m_pPrimary = nullptr;
    for (DIRECTDRAWSURFACE3* s : m_surfaces)
        if (s->m_pBackBuffer == surface)
            s->m_pBackBuffer = nullptr;
    CRenderTarget* target = surface->m_pTarget;
    if (!target)
        return;
    if (m_pCurrent == target)
        m_pCurrent = nullptr;
    for (DIRECTDRAWSURFACE3* s : m_surfaces)
        if (s->m_pSavedContext == target)
            s->m_pSavedContext = nullptr;
}

BOOL SetCursorPos(int x, int y)
{
    if (!g_ourWindow)
        return FALSE;
    g_ourWindow->WarpMouse(x, y);
    return TRUE;
}
