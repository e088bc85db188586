// Surfaces of the DirectDraw emulation: creation of their textures and render targets, locking,
// the drawing port, colour keys, the attached back buffer and release. Blits and fills are in
// DirectDrawSurfaceBlt.cpp.
#include "platform/ddraw/DirectDrawSurface.h"

#include <GL/glext.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/RenderTarget.h"
#include "platform/host/HostMemory.h"
#include "platform/host/HostWindow.h"

DIRECTDRAWSURFACE3::DIRECTDRAWSURFACE3()
    : m_pSavedContext(nullptr)
    , m_pTarget(nullptr)
    , m_rcLocked { -1, 0, 0, 0 }
    , m_pPixels(nullptr)
    , m_bKeepPixels(false)
    , m_nLocks(0)
    , m_pPort(nullptr)
    , m_nWidth(0)
    , m_nHeight(0)
    , m_nTexture(0)
    , m_desc()
    , m_bDirty(false)
    , m_bScratchClear(true)
    , m_bHasColorKey(false)
    , m_dwColorKey(0)
    , m_pBackBuffer(nullptr)
    , m_dwCaps(0)
{
}

DIRECTDRAWSURFACE3::~DIRECTDRAWSURFACE3()
{
    ReleaseOwned();
}

HRESULT DIRECTDRAWSURFACE3::CreateFrame()
{
    // A new surface brings pixels of its own, which may be shown from now on.
    DDraw_NoteWrite();
    if (m_dwCaps & (DDSCAPS_RESERVED1 | DDSCAPS_PRIMARYSURFACE)) {
        m_pTarget = new (std::nothrow) CRenderTarget();
        // The window's picture lives in the window's own back buffer where that keeps it, rather
        // than in a window-sized texture of its own.
        if (m_pTarget && IsPrimary() && g_DDraw->CanDrawIntoWindow(m_nWidth, m_nHeight)) {
            m_pTarget->InitWindow(g_DDraw->GetGL(), m_nWidth, m_nHeight);
            g_DDraw->MakeCurrent(m_pTarget);
            return DD_OK;
        }
        if (m_pTarget && m_pTarget->Init(g_DDraw->GetGL(), m_nWidth, m_nHeight)) {
            g_DDraw->MakeCurrent(m_pTarget);
            return DD_OK;
        }
        delete m_pTarget;
        m_pTarget = nullptr;
        // The window's picture cannot be shown without its target; a page without one still
        // works as a plain surface.
        if (IsPrimary())
            return DDERR_GENERIC;
    }
    glGenTextures(1, &m_nTexture);
    glBindTexture(GL_TEXTURE_RECTANGLE, m_nTexture);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A back buffer's texture is never refreshed from memory, so it starts from the (cleared)
    // pixels; any other texture is filled by the first draw that uses it.
    glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, GLTextureSide(m_nWidth), GLTextureSide(m_nHeight), 0, GL_RGBA,
        GL_UNSIGNED_BYTE, nullptr);
    if (IsBackBuffer())
        glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, m_nWidth, m_nHeight, GL_RGBA, GL_UNSIGNED_BYTE, m_pPixels);
    m_bDirty = !IsBackBuffer();
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        fprintf(stderr, "ddraw: cannot make the texture of a %d x %d surface (GL error 0x%04X)\n", m_nWidth,
            m_nHeight, err);
        return err == GL_OUT_OF_MEMORY ? DDERR_OUTOFMEMORY : DDERR_GENERIC;
    }
    return DD_OK;
}

void DIRECTDRAWSURFACE3::UploadIfDirty()
{
    if (!m_bDirty || IsBackBuffer() || !m_nTexture || !m_pPixels)
        return;
    glBindTexture(GL_TEXTURE_RECTANGLE, m_nTexture);
    glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, m_nWidth, m_nHeight, GL_RGBA, GL_UNSIGNED_BYTE, m_pPixels);
    m_bDirty = false;
    ReleasePixelsIfUnused();
}

void DIRECTDRAWSURFACE3::ReleasePixelsIfUnused()
{
    // A picture is drawn from its texture; its memory is held twice only once something uses it.
    if (m_pTarget || IsBackBuffer() || IsPrimary() || !m_nTexture || m_bDirty || m_bKeepPixels || m_nLocks > 0
        || m_pPort || !m_pPixels)
        return;
    free(m_pPixels);
    m_pPixels = nullptr;
}

bool DIRECTDRAWSURFACE3::GivePixelsBack()
{
    if (m_pTarget || IsBackBuffer() || IsPrimary() || !m_nTexture || m_nLocks > 0 || m_pPort || !m_pPixels)
        return false;
    m_bKeepPixels = false;
    if (m_bDirty)
        UploadIfDirty();
    else
        ReleasePixelsIfUnused();
    return m_pPixels == nullptr;
}

bool DIRECTDRAWSURFACE3::EnsurePixels()
{
    if (m_pPixels)
        return true;
    m_pPixels = (BYTE*)malloc((size_t)m_nWidth * m_nHeight * 4);
    if (!m_pPixels) {
        fprintf(stderr, "ddraw: no memory to read back the pixels of a %d x %d surface\n", m_nWidth, m_nHeight);
        return false;
    }
    m_bKeepPixels = true;
    if (g_DDraw && g_DDraw->GetWindow())
        g_DDraw->GetWindow()->MakeCurrent();
    glBindTexture(GL_TEXTURE_RECTANGLE, m_nTexture);
    int textureWidth = GLTextureSide(m_nWidth), textureHeight = GLTextureSide(m_nHeight);
    if (textureWidth == m_nWidth && textureHeight == m_nHeight) {
        glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_pPixels);
        return true;
    }
    // The texture's padding is read too and left out.
    std::vector<BYTE> whole((size_t)textureWidth * textureHeight * 4);
    glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, GL_UNSIGNED_BYTE, whole.data());
    for (int y = 0; y < m_nHeight; y++)
        memcpy(m_pPixels + (size_t)y * m_nWidth * 4, whole.data() + (size_t)y * textureWidth * 4, (size_t)m_nWidth * 4);
    return true;
}

HRESULT DIRECTDRAWSURFACE3::GetSurfaceDesc(DDSURFACEDESC* desc)
{
    if (!desc || !EnsurePixels())
        return DDERR_GENERIC;
    desc->dwFlags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_LPSURFACE | DDSD_PIXELFORMAT;
    desc->dwHeight = (DWORD)m_nHeight;
    desc->dwWidth = (DWORD)m_nWidth;
    desc->lPitch = m_nWidth * 4;
    desc->lpSurface = m_pPixels;
    desc->ddpfPixelFormat.dwRGBBitCount = 32;
    desc->ddpfPixelFormat.dwRBitMask = 0x000000FF;
    desc->ddpfPixelFormat.dwGBitMask = 0x0000FF00;
    desc->ddpfPixelFormat.dwBBitMask = 0x00FF0000;
    desc->ddpfPixelFormat.dwRGBAlphaBitMask = 0xFF000000;
    return DD_OK;
}

HRESULT DIRECTDRAWSURFACE3::Lock(tagRECT* rect, DDSURFACEDESC* desc, DWORD, HANDLE)
{
    if (!desc)
        return DDERR_GENERIC;
    // The pointer handed out must address the surface's own pixels.
    if (rect
        && (rect->left < 0 || rect->top < 0 || rect->left > rect->right || rect->top > rect->bottom
            || rect->right > m_nWidth || rect->bottom > m_nHeight)) {
        fprintf(stderr, "ddraw: cannot lock (%d, %d, %d, %d) of a %d x %d surface\n", rect->left, rect->top,
            rect->right, rect->bottom, m_nWidth, m_nHeight);
        return DDERR_GENERIC;
    }
    if (GetSurfaceDesc(desc) != DD_OK)
        return DDERR_OUTOFMEMORY;
    m_nLocks++;
    if (rect) {
        desc->lpSurface = m_pPixels + (size_t)rect->top * m_nWidth * 4 + (size_t)rect->left * 4;
        m_rcLocked = *rect;
    } else
        m_rcLocked.left = -1;
    // A target's memory is only the scratch a lock draws into, handed out cleared.
    if (m_pTarget) {
        if (!m_bScratchClear)
            memset(m_pPixels, 0, (size_t)m_nWidth * m_nHeight * 4);
        m_bScratchClear = false;
    }
    return DD_OK;
}

namespace {

// The smallest rectangle holding every pixel of a w x h buffer of 32-bit pixels that is not 0;
// false when all are.
bool NonZeroBounds(const BYTE* pixels, int w, int h, LONG box[4])
{
    const uint32_t* p = reinterpret_cast<const uint32_t*>(pixels);
    int top = -1, bottom = -1, left = w, right = -1;
    for (int y = 0; y < h; y++) {
        const uint32_t* row = p + (size_t)y * w;
        int x = 0;
        while (x < w && row[x] == 0)
            x++;
        if (x == w)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, x);
        int r = w - 1;
        while (r > right && row[r] == 0)
            r--;
        right = std::max(right, r);
    }
    if (top < 0)
        return false;
    box[0] = left;
    box[1] = top;
    box[2] = right + 1;
    box[3] = bottom + 1;
    return true;
}

// Whether every pixel of the rectangle (left, top, right, bottom) of a buffer w pixels wide has
// alpha 255.
bool IsOpaque(const BYTE* pixels, int w, const LONG box[4])
{
    for (LONG y = box[1]; y < box[3]; y++) {
        const BYTE* p = pixels + ((size_t)y * w + box[0]) * 4 + 3;
        for (LONG x = box[0]; x < box[2]; x++, p += 4)
            if (*p != 255)
                return false;
    }
    return true;
}

} // namespace

HRESULT DIRECTDRAWSURFACE3::Unlock(void*)
{
    if (m_nLocks > 0)
        m_nLocks--;
    if (!m_pTarget) {
        m_bDirty = true;
        DDraw_NoteWrite();
        return DD_OK;
    }
    // The buffer was cleared by Lock and is taken as premultiplied: untouched pixels change
    // nothing, opaque ones replace, the others blend. So only the rectangle around what was
    // drawn is sent, and the scratch is then given back cleared.
    g_DDraw->MakeCurrent(m_pTarget);
    m_pTarget->SetBlend(true);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
    LONG box[4];
    bool drawn = NonZeroBounds(m_pPixels, m_nWidth, m_nHeight, box);
    if (drawn && !m_pTarget->HasClip() && !m_pTarget->IsWindow() && IsOpaque(m_pPixels, m_nWidth, box)) {
        // Opaque throughout, the rectangle replaces what is under it: it goes into the target's
        // texture as it is (the rows turned over, as the target keeps them), with no drawing. A
        // clipped target is drawn into, as the upload would not keep to the clip, and so is the
        // window's, which has no texture.
        LONG w = box[2] - box[0], h = box[3] - box[1];
        std::vector<BYTE> rows((size_t)w * h * 4);
        for (LONG y = 0; y < h; y++)
            memcpy(rows.data() + (size_t)(h - 1 - y) * w * 4, m_pPixels + ((size_t)(box[1] + y) * m_nWidth + box[0]) * 4,
                (size_t)w * 4);
        glBindTexture(GL_TEXTURE_RECTANGLE, m_pTarget->GetTexture());
        glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, box[0], m_nHeight - box[3], w, h, GL_RGBA, GL_UNSIGNED_BYTE,
            rows.data());
        host::ZeroAndRelease(m_pPixels + (size_t)box[1] * m_nWidth * 4, (size_t)h * m_nWidth * 4);
    } else if (drawn) {
        // The texture keeps the surface's size (its memory is only written where the rectangle
        // goes), so the renderer's compiled drawing for it is the one every unlock uses.
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_RECTANGLE, texture);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, GLTextureSide(m_nWidth), GLTextureSide(m_nHeight), 0, GL_RGBA,
            GL_UNSIGNED_BYTE, nullptr);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, m_nWidth);
        glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, box[0], box[1], box[2] - box[0], box[3] - box[1], GL_RGBA,
            GL_UNSIGNED_BYTE, m_pPixels + ((size_t)box[1] * m_nWidth + box[0]) * 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        GLfloat texels[8];
        GLSourceTexels(box, m_nHeight, false, false, false, texels);
        GLDrawQuad(texture, box[0], box[1], box[2], box[3], texels);
        glDeleteTextures(1, &texture);
        host::ZeroAndRelease(m_pPixels + (size_t)box[1] * m_nWidth * 4, (size_t)(box[3] - box[1]) * m_nWidth * 4);
    }
    m_bScratchClear = true;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    g_DDraw->MakeMainCurrent();
    return DD_OK;
}

bool DIRECTDRAWSURFACE3::AddToRed(int x, int y, BYTE value)
{
    if (!m_pTarget || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return false;
    if (value == 0)
        return true; // an unlock lays nothing where the scratch stayed clear
    // As the unlock lays it: premultiplied, so with alpha 0 the red adds and the rest stays. The
    // target stays current (the next drawing names its own) and keeps the blending on, as after
    // an unlock.
    g_DDraw->MakeCurrent(m_pTarget);
    m_pTarget->SetBlend(true);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(value, 0, 0, 0);
    GLuint white = g_DDraw->GetWhiteTexture();
    const GLfloat middle[8] = { 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f };
    GLDrawQuad(white, x, y, x + 1, y + 1, white ? middle : nullptr);
    glColor4f(1, 1, 1, 1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return true;
}

HRESULT DIRECTDRAWSURFACE3::GetDC(OpaqueGrafPtr** port)
{
    if (!port)
        return DDERR_GENERIC;
    *port = nullptr;
    // A second port would turn the channels over twice.
    if (m_pPort) {
        fprintf(stderr, "ddraw: GetDC on a %d x %d surface that already has its port\n", m_nWidth, m_nHeight);
        return DDERR_GENERIC;
    }
    m_pPort = new (std::nothrow) OpaqueGrafPtr;
    if (!m_pPort) {
        fprintf(stderr, "ddraw: no memory for the port of a %d x %d surface\n", m_nWidth, m_nHeight);
        return DDERR_OUTOFMEMORY;
    }
    if (!EnsurePixels()) {
        delete m_pPort;
        m_pPort = nullptr;
        return DDERR_OUTOFMEMORY;
    }
    m_bScratchClear = false;
    size_t count = (size_t)m_nWidth * m_nHeight;
    for (size_t i = 0; i < count; i++) {
        BYTE* p = m_pPixels + i * 4;
        BYTE r = p[0], g = p[1], b = p[2], a = p[3];
        p[0] = a;
        p[1] = r;
        p[2] = g;
        p[3] = b;
    }
    m_pPort->pBits = m_pPixels;
    m_pPort->nWidth = m_nWidth;
    m_pPort->nHeight = m_nHeight;
    m_pPort->nRowBytes = m_nWidth * 4;
    *port = m_pPort;
    return DD_OK;
}

HRESULT DIRECTDRAWSURFACE3::ReleaseDC(OpaqueGrafPtr*)
{
    if (!m_pPort) {
        fprintf(stderr, "ddraw: ReleaseDC on a %d x %d surface without a port\n", m_nWidth, m_nHeight);
        return DDERR_GENERIC;
    }
    delete m_pPort;
    m_pPort = nullptr;
    size_t count = (size_t)m_nWidth * m_nHeight;
    for (size_t i = 0; i < count; i++) {
        BYTE* p = m_pPixels + i * 4;
        BYTE a = p[0], r = p[1], g = p[2], b = p[3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    }
    m_bDirty = true;
    DDraw_NoteWrite();
    return DD_OK;
}

HRESULT DIRECTDRAWSURFACE3::GetCaps(DDSCAPS* caps)
{
    if (!caps)
        return DDERR_GENERIC;
    DWORD word = m_dwCaps & (DDSCAPS_BACKBUFFER | DDSCAPS_FRONTBUFFER | DDSCAPS_PRIMARYSURFACE);
    if (m_pBackBuffer)
        word |= DDSCAPS_COMPLEX;
    else if (!IsBackBuffer())
        word |= DDSCAPS_OFFSCREENPLAIN;
    if (IsPrimary())
        word |= DDSCAPS_VISIBLE;
    caps->dwCaps = word | DDSCAPS_SYSTEMMEMORY;
    return DD_OK;
}

HRESULT DIRECTDRAWSURFACE3::SetColorKey(DWORD, DDCOLORKEY* key)
{
    // Source and destination keys alike: the low value is the key. No record removes the key,
    // as in DirectDraw.
    if (!key) {
        m_bHasColorKey = false;
        return DD_OK;
    }
    m_dwColorKey = key->dwColorSpaceLowValue;
    m_bHasColorKey = true;
    return DD_OK;
}

HRESULT DIRECTDRAWSURFACE3::GetAttachedSurface(DDSCAPS*, DIRECTDRAWSURFACE3** out)
{
    if (!out)
        return DDERR_GENERIC;
    if (!m_pBackBuffer)
        return DDERR_SURFACENOTATTACHED;
    *out = m_pBackBuffer;
    return DD_OK;
}

HRESULT DIRECTDRAWSURFACE3::AddAttachedSurface(DIRECTDRAWSURFACE3* backBuffer)
{
    if (m_pBackBuffer)
        return DDERR_SURFACEALREADYATTACHED;
    if (!backBuffer || backBuffer == this)
        return DDERR_GENERIC;
    m_pBackBuffer = backBuffer;
    return DD_OK;
}

HRESULT DIRECTDRAWSURFACE3::DeleteAttachedSurface(DWORD, DIRECTDRAWSURFACE3*)
{
    if (!m_pBackBuffer)
        return DDERR_CANNOTDETACHSURFACE;
    DIRECTDRAWSURFACE3* back = m_pBackBuffer;
    m_pBackBuffer = nullptr;
    back->Release();
    return DD_OK;
}

HRESULT DIRECTDRAWSURFACE3::EnumAttachedSurfaces(LPVOID, LPDDENUMSURFACESCALLBACK)
{
    return DDERR_GENERIC;
}

bool DIRECTDRAWSURFACE3::SetDrawClip(const tagRECT* rect)
{
    if (!m_pTarget)
        return false;
    const LONG box[4] = { rect ? rect->left : 0, rect ? rect->top : 0, rect ? rect->right : 0, rect ? rect->bottom : 0 };
    m_pTarget->SetClip(rect ? box : nullptr);
    // Applied now only where the target is bound: binding it would count as drawing into it.
    if (g_DDraw->GetCurrentTarget() == m_pTarget)
        m_pTarget->ApplyClip();
    return true;
}

int DIRECTDRAWSURFACE3::SetPBuffer()
{
    if (!m_pTarget)
        return 0;
    m_pSavedContext = g_DDraw->GetCurrentTarget();
    g_DDraw->MakeCurrent(m_pTarget);
    return 1;
}

void DIRECTDRAWSURFACE3::DonePBuffer()
{
    // The target keeps the blending switch its direct drawing left, as a context of its own would.
    if (m_pTarget && g_DDraw->GetCurrentTarget() == m_pTarget)
        m_pTarget->SetBlend(glIsEnabled(GL_BLEND) == GL_TRUE);
    g_DDraw->MakeCurrent(m_pSavedContext);
    m_pSavedContext = nullptr;
}

void DIRECTDRAWSURFACE3::ReleaseOwned()
{
    DDraw_NoteWrite();
    if (m_pBackBuffer) {
        DIRECTDRAWSURFACE3* back = m_pBackBuffer;
        m_pBackBuffer = nullptr;
        back->Release();
    }
    delete m_pTarget;
    m_pTarget = nullptr;
    if (m_nTexture)
        glDeleteTextures(1, &m_nTexture);
    m_nTexture = 0;
    delete m_pPort;
    m_pPort = nullptr;
    free(m_pPixels);
    m_pPixels = nullptr;
}

ULONG DIRECTDRAWSURFACE3::Release()
{
    if (g_DDraw)
        g_DDraw->ForgetSurface(this);
    delete this;
    return 0;
}
