// Fills, blits and presenting of the DirectDraw emulation. One routine, NewBlt, draws every fill
// and blit in one of three ways: with GL into a render target (or the window's picture), by
// reading a render target's drawing back into a plain surface's memory, or by loops over two
// pixel buffers. The memory ways clip to both surfaces, so they never touch a pixel outside one.
#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/ddraw/DirectDraw.h"
#include "core/kit/LittleEndian.h"
#include "platform/ddraw/DirectDrawSurface.h"
#include "platform/ddraw/RenderTarget.h"

namespace {

// The indices i in [0, n) of a copy of n pixels along one axis, from source position s0 + i (or
// s0 + n - 1 - i when mirrored) to destination position d0 + i, that land inside both the
// source (srcSize) and the destination (dstSize).
bool ClipAxis(int64_t s0, int64_t n, int64_t d0, int64_t srcSize, int64_t dstSize, bool mirror, int64_t* lo,
    int64_t* hi)
{
    *lo = std::max<int64_t>(0, -d0);
    *hi = std::min<int64_t>(n, dstSize - d0);
    if (mirror) {
        *lo = std::max<int64_t>(*lo, s0 + n - srcSize);
        *hi = std::min<int64_t>(*hi, s0 + n);
    } else {
        *lo = std::max<int64_t>(*lo, -s0);
        *hi = std::min<int64_t>(*hi, srcSize - s0);
    }
    return *lo < *hi;
}

// The source over the destination by the source's alpha; the destination keeps its alpha. For
// alpha 255 the weight of the destination is 1, not 0.
void BlendPixel(BYTE* d, const BYTE* s)
{
    unsigned a = s[3];
    if (a == 0)
        return;
    unsigned w = (256 - a) & 255;
    for (int k = 0; k < 3; k++)
        d[k] = (BYTE)((d[k] * w + s[k] * a) >> 8);
}

LONG ClampLong(int64_t v)
{
    return (LONG)std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v));
}

} // namespace

HRESULT DIRECTDRAWSURFACE3::Blt(
    tagRECT* dst, DIRECTDRAWSURFACE3* src, tagRECT* srcRect, DWORD flags, DDBLTFX* fx)
{
    NewBlt(dst, src, srcRect, flags, fx);
    return DD_OK;
}

HRESULT DIRECTDRAWSURFACE3::BltFast(DWORD x, DWORD y, DIRECTDRAWSURFACE3* src, tagRECT* srcRect, DWORD trans)
{
    if (!src)
        return DD_OK;
    tagRECT from = srcRect ? *srcRect : tagRECT { 0, 0, src->m_nWidth, src->m_nHeight };
    tagRECT to;
    to.left = (LONG)x;
    to.top = (LONG)y;
    to.right = ClampLong((int64_t)to.left + ((int64_t)from.right - from.left));
    to.bottom = ClampLong((int64_t)to.top + ((int64_t)from.bottom - from.top));
    return Blt(&to, src, &from, (trans & DDBLTFAST_SRCCOLORKEY) ? DDBLT_KEYSRC : 0, nullptr);
}

HRESULT DIRECTDRAWSURFACE3::Flip(DIRECTDRAWSURFACE3*, DWORD)
{
    if (!IsPrimary())
        return DD_OK;
    if (m_pBackBuffer)
        return BltFast(0, 0, m_pBackBuffer, nullptr, 0);
    g_DDraw->Present();
    return DD_OK;
}

HRESULT DIRECTDRAWSURFACE3::NewBlt(
    tagRECT* dstRect, DIRECTDRAWSURFACE3* src, tagRECT* srcRect, DWORD flags, DDBLTFX* fx)
{
    DDBLTFX noEffects;
    if (!fx) {
        memset(&noEffects, 0, sizeof(noEffects));
        noEffects.dwSize = sizeof(noEffects);
        fx = &noEffects;
    }
    tagRECT dst = dstRect ? *dstRect : tagRECT { 0, 0, m_nWidth, m_nHeight };
    if (dst.left > m_nWidth || dst.top > m_nHeight)
        return DD_OK;

    if (flags & (DDBLT_COLORFILL | DDBLT_ROP)) {
        DWORD word;
        if (flags & DDBLT_COLORFILL)
            word = fx->dwFillColor;
        else if (fx->dwROP == BLACKNESS)
            word = 0;
        else if (fx->dwROP == WHITENESS)
            word = 0xFFFFFFFF;
        else
            return DD_OK; // no other raster operation has a colour
        if (flags & DDBLT_ALPHADEST)
            word = (word & 0x00FFFFFF) | (fx->dwAlphaDestConst & 0xFF) << 24;
        Fill(dst, word);
        return DD_OK;
    }

    if (!src)
        return DD_OK;
    tagRECT from = srcRect ? *srcRect : tagRECT { 0, 0, src->m_nWidth, src->m_nHeight };
    bool effects = (flags & DDBLT_DDFX) != 0;
    bool mirrorX = effects && (fx->dwDDFX & DDBLTFX_MIRRORLEFTRIGHT);
    bool mirrorY = effects && (fx->dwDDFX & DDBLTFX_MIRRORUPDOWN);
    if (IsBackBuffer() || m_pTarget) {
        bool drawnOn = g_DDraw->IsPrimaryDrawnOn();
        GLBlt(dst, src, from, flags, fx, mirrorX, mirrorY);
        // A picture reaching the window's target is shown at once: the windowed present and Flip.
        // Only the area it covered changed.
        if (m_pTarget && src->m_pTarget && IsPrimary()) {
            g_DDraw->SetPrimaryDrawnOn(drawnOn);
            g_DDraw->Present(&dst);
        }
    } else if (src->m_pTarget)
        ReadPixels(src, from, dst, mirrorX, mirrorY);
    else
        MemoryBlt(dst, src, from, flags, mirrorX, mirrorY);
    return DD_OK;
}

void DIRECTDRAWSURFACE3::PresentArea(const tagRECT& rect, bool drawnOnBefore)
{
    // A fill of the window's picture changes only its rectangle (the loading bar grows a step at a
    // time): only that is shown, unless something else drew on the picture since the last present.
    if (!IsPrimary())
        return;
    g_DDraw->SetPrimaryDrawnOn(drawnOnBefore);
    g_DDraw->Present(&rect);
}

HRESULT DIRECTDRAWSURFACE3::Darken(const tagRECT& rect, BYTE alpha)
{
    if (m_pTarget) {
        // A plain fill follows the target's blending switch and may store the black outright, so
        // the blending is forced here; the colour mask keeps the picture's alpha, as in memory.
        bool drawnOn = g_DDraw->IsPrimaryDrawnOn();
        g_DDraw->MakeCurrent(m_pTarget);
        bool wasBlending = m_pTarget->IsBlendOn();
        m_pTarget->SetBlend(true);
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        glColor4ub(0, 0, 0, alpha);
        GLDrawQuad(0, rect.left, rect.top, rect.right, rect.bottom, nullptr);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        m_pTarget->SetBlend(wasBlending);
        PresentArea(rect, drawnOn);
        return DD_OK;
    }
    LONG left = std::max<LONG>(rect.left, 0), top = std::max<LONG>(rect.top, 0);
    LONG right = std::min<LONG>(rect.right, m_nWidth), bottom = std::min<LONG>(rect.bottom, m_nHeight);
    if (left >= right || top >= bottom || !EnsurePixels())
        return DD_OK;
    unsigned keep = 256u - alpha;
    for (LONG y = top; y < bottom; y++) {
        BYTE* p = m_pPixels + ((size_t)y * m_nWidth + left) * 4;
        for (LONG x = left; x < right; x++, p += 4)
            for (int k = 0; k < 3; k++)
                p[k] = (BYTE)(p[k] * keep >> 8);
    }
    m_bDirty = true;
    DDraw_NoteWrite();
    return DD_OK;
}

void DIRECTDRAWSURFACE3::Fill(const tagRECT& rect, DWORD word)
{
    if (m_pTarget) {
        bool drawnOn = g_DDraw->IsPrimaryDrawnOn();
        g_DDraw->MakeCurrent(m_pTarget);
        BYTE alpha = (BYTE)(word >> 24);
        // An opaque fill of the window's back buffer is a framebuffer copy of one pixel of the
        // colour: a drawn quad would need a program of its own for the window's pixel format,
        // which the software renderer would compile on the way to the title (the loading bar
        // fills the window).
        const LONG box[4] = { rect.left, rect.top, rect.right, rect.bottom };
        if (m_pTarget->IsWindow() && (alpha == 0 || alpha == 255) && g_DDraw->FillOpaque(m_pTarget, box, word)) {
            PresentArea(rect, drawnOn);
            return;
        }
        // Alpha 0 would draw nothing; a fill of it is meant as opaque.
        glColor4ub((BYTE)word, (BYTE)(word >> 8), (BYTE)(word >> 16), alpha ? alpha : 255);
        // White modulated by the colour is the colour exactly; every corner samples the middle texel.
        const GLfloat middle[8] = { 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f };
        GLuint white = g_DDraw->GetWhiteTexture();
        // An opaque colour blended by its alpha is the colour itself, alpha included: so a target
        // that does not blend fills opaque with the drawing every blended picture uses, and the
        // software renderer compiles no program for unblended fills.
        bool blendOff = !m_pTarget->IsBlendOn() && white && (alpha == 0 || alpha == 255);
        if (blendOff)
            m_pTarget->SetBlend(true);
        GLDrawQuad(white, rect.left, rect.top, rect.right, rect.bottom, white ? middle : nullptr);
        if (blendOff)
            m_pTarget->SetBlend(false);
        PresentArea(rect, drawnOn);
        return;
    }
    LONG left = std::max<LONG>(rect.left, 0), top = std::max<LONG>(rect.top, 0);
    LONG right = std::min<LONG>(rect.right, m_nWidth), bottom = std::min<LONG>(rect.bottom, m_nHeight);
    if (left >= right || top >= bottom || !EnsurePixels())
        return;
    BYTE bytes[4] = { (BYTE)word, (BYTE)(word >> 8), (BYTE)(word >> 16), (BYTE)(word >> 24) };
    for (LONG y = top; y < bottom; y++) {
        BYTE* p = m_pPixels + ((size_t)y * m_nWidth + left) * 4;
        for (LONG x = left; x < right; x++, p += 4)
            memcpy(p, bytes, 4);
    }
    m_bDirty = true;
    DDraw_NoteWrite();
}

void DIRECTDRAWSURFACE3::GLBlt(const tagRECT& dst, DIRECTDRAWSURFACE3* src, const tagRECT& srcRect,
    DWORD flags, DDBLTFX* fx, bool mirrorX, bool mirrorY)
{
    // A back buffer without a target of its own draws into the window's target.
    if (m_pTarget)
        g_DDraw->MakeCurrent(m_pTarget);
    else
        g_DDraw->MakeMainCurrent();
    CRenderTarget* into = g_DDraw->GetCurrentTarget();

    GLuint texture;
    int textureHeight;
    bool isTarget = src->m_pTarget != nullptr;
    if (isTarget) {
        texture = src->m_pTarget->GetTexture();
        textureHeight = src->m_pTarget->GetHeight();
    } else {
        src->UploadIfDirty();
        texture = src->m_nTexture;
        textureHeight = src->m_nHeight;
    }

    GLfloat alpha = 1.0f;
    if (flags & DDBLT_ALPHADEST)
        alpha = std::min(1.0f, (GLfloat)fx->dwAlphaDestConst / 255.0f);
    bool blend = !((src->m_dwCaps & DDSCAPS_VISIBLE) || IsPrimary());
    // An unblended copy of a target's pixels at their own size (a page shown on the screen) is a
    // framebuffer copy, which the driver does without shading a pixel.
    bool plain = isTarget && src->m_pTarget != into && into && !blend && alpha >= 1.0f && !mirrorX && !mirrorY
        && (int64_t)dst.right - dst.left == (int64_t)srcRect.right - srcRect.left
        && (int64_t)dst.bottom - dst.top == (int64_t)srcRect.bottom - srcRect.top;
    const LONG from[4] = { srcRect.left, srcRect.top, srcRect.right, srcRect.bottom };
    if (plain && into->CopyFrom(*src->m_pTarget, from, dst.left, dst.top)) {
        glColor4f(1, 1, 1, alpha);
        into->SetBlend(blend);
        return;
    }

    // GL leaves undefined what a target shows when it samples itself, and the window's target has
    // no texture to sample: such a source is drawn from a copy.
    GLuint copy = 0;
    if (isTarget && (src->m_pTarget == into || src->m_pTarget->IsWindow())) {
        CRenderTarget* picture = src->m_pTarget;
        glGenTextures(1, &copy);
        glBindTexture(GL_TEXTURE_RECTANGLE, copy);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, GLTextureSide(picture->GetWidth()),
            GLTextureSide(picture->GetHeight()), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        const host::CGLFuncs* gl = g_DDraw->GetGL();
        if (picture != into)
            gl->BindFramebuffer(GL_READ_FRAMEBUFFER, picture->GetFramebuffer());
        glCopyTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, 0, 0, picture->GetWidth(), picture->GetHeight());
        if (picture != into)
            gl->BindFramebuffer(GL_READ_FRAMEBUFFER, into ? into->GetFramebuffer() : 0);
        texture = copy;
    }

    glColor4f(1, 1, 1, alpha);
    if (into)
        into->SetBlend(blend);
    else if (blend)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, (flags & DDBLT_ALPHASRC) ? GL_ZERO : GL_ONE_MINUS_SRC_ALPHA);

    GLfloat texels[8];
    GLSourceTexels(from, textureHeight, isTarget, mirrorX, mirrorY, texels);
    GLDrawQuad(texture, dst.left, dst.top, dst.right, dst.bottom, texels);

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (copy)
        glDeleteTextures(1, &copy);
}

void DIRECTDRAWSURFACE3::ReadPixels(
    DIRECTDRAWSURFACE3* src, const tagRECT& srcRect, const tagRECT& dst, bool mirrorX, bool mirrorY)
{
    // A block of the destination's size, from the source rectangle's left edge and ending at its
    // bottom edge, lands upright in the destination rectangle.
    int64_t w = (int64_t)dst.right - dst.left, h = (int64_t)dst.bottom - dst.top;
    int64_t sx = srcRect.left, sy = (int64_t)srcRect.bottom - h;
    CRenderTarget* from = src->m_pTarget;
    int64_t i0, i1, j0, j1;
    if (w <= 0 || h <= 0 || !ClipAxis(sx, w, dst.left, from->GetWidth(), m_nWidth, mirrorX, &i0, &i1)
        || !ClipAxis(sy, h, dst.top, from->GetHeight(), m_nHeight, mirrorY, &j0, &j1) || !EnsurePixels())
        return;
    // The source columns and rows that the clipped copy reads.
    int64_t c0 = mirrorX ? sx + w - i1 : sx + i0, cols = i1 - i0;
    int64_t r0 = mirrorY ? sy + h - j1 : sy + j0, rows = j1 - j0;
    std::vector<BYTE> block((size_t)(cols * rows * 4));
    g_DDraw->MakeCurrent(from);
    // The target's rows run bottom up: the first row read is the block's lowest.
    glReadPixels((GLint)c0, (GLint)(from->GetHeight() - r0 - rows), (GLsizei)cols, (GLsizei)rows, GL_RGBA,
        GL_UNSIGNED_BYTE, block.data());
    for (int64_t j = j0; j < j1; j++) {
        int64_t row = mirrorY ? sy + h - 1 - j : sy + j; // source row in the picture
        const BYTE* in = block.data() + (size_t)((rows - 1 - (row - r0)) * cols * 4);
        BYTE* out = m_pPixels + (size_t)(((dst.top + j) * m_nWidth + dst.left + i0) * 4);
        for (int64_t i = i0; i < i1; i++, out += 4) {
            int64_t col = mirrorX ? sx + w - 1 - i : sx + i;
            memcpy(out, in + (col - c0) * 4, 4);
        }
    }
    m_bDirty = true;
    DDraw_NoteWrite();
}

void DIRECTDRAWSURFACE3::MemoryBlt(const tagRECT& dst, DIRECTDRAWSURFACE3* src, const tagRECT& srcRect,
    DWORD flags, bool mirrorX, bool mirrorY)
{
    // Rows srcRect.top to bottom - 1 go one to one to the destination's top left corner; the
    // destination rectangle's size plays no part.
    int64_t w = (int64_t)srcRect.right - srcRect.left, h = (int64_t)srcRect.bottom - srcRect.top;
    int64_t i0, i1, j0, j1;
    if (w <= 0 || h <= 0 || !ClipAxis(srcRect.left, w, dst.left, src->m_nWidth, m_nWidth, mirrorX, &i0, &i1)
        || !ClipAxis(srcRect.top, h, dst.top, src->m_nHeight, m_nHeight, mirrorY, &j0, &j1) || !EnsurePixels()
        || !src->EnsurePixels())
        return;
    // A surface copied onto itself reads its pixels as they were before the copy.
    std::vector<BYTE> before;
    const BYTE* pixels = src->m_pPixels;
    if (src == this) {
        before.assign(m_pPixels, m_pPixels + (size_t)m_nWidth * m_nHeight * 4);
        pixels = before.data();
    }
    bool keyed = (flags & DDBLT_KEYSRC) && src->m_bHasColorKey;
    for (int64_t j = j0; j < j1; j++) {
        int64_t row = mirrorY ? srcRect.top + h - 1 - j : srcRect.top + j;
        BYTE* out = m_pPixels + (size_t)(((dst.top + j) * m_nWidth + dst.left + i0) * 4);
        for (int64_t i = i0; i < i1; i++, out += 4) {
            int64_t col = mirrorX ? srcRect.left + w - 1 - i : srcRect.left + i;
            const BYTE* in = pixels + (size_t)((row * src->m_nWidth + col) * 4);
            if (keyed) {
                if (GetUInt32(in) != src->m_dwColorKey)
                    BlendPixel(out, in);
            } else if (flags & DDBLT_ALPHASRC)
                memcpy(out, in, 4);
            else
                BlendPixel(out, in);
        }
    }
    m_bDirty = true;
    DDraw_NoteWrite();
}
