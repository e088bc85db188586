// The surface's drawing operations: plain blits and fills through the emulation, the blends at
// a constant level and through an alpha mask, the alpha bytes, darkening, turning a picture
// upside down, tiling, and the 16-bit blend tables.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/ddraw/DirectSurfLowFuncs.h"
#include "platform/ddraw/PixelRows.h"

// Draws into a surface by two routes: blits and fills are handed to the emulation, while most
// blends lock the pixels and let the processor compute them row by row. A plain blit runs on the
// system-memory mirror first, when one is in use, and then on the surface itself. Processor blends
// write to whichever of the two WriteTarget names, and FinishWrite then carries the changed
// rectangle over to the surface. At 16 bits the blends and the darkening read these three tables,
// so the static colour shifts must be set and CalculateAlphaLookups run before them.
WORD CDirectSurf::s_wAlphaRedLookup[33][32][32];
WORD CDirectSurf::s_wAlphaGreenLookup[33][32][32];
WORD CDirectSurf::s_wAlphaBlueLookup[33][32][32];

// Counts the calls that get past the argument and level checks; a call that would leave the
// destination unchanged is not counted, but one refused later for its rectangles is.
int g_nBltAlphaMaskCallCount = 0;
int g_nInternal_BltAlphaMaskCallCount = 0;

namespace {

const char kSource[] = "platform/ddraw/DirectSurfBlt";

// A blend's row copies. They grow to the widest row asked for, so no row is ever too wide.
struct LineBuffers {
    // Both buffers have the same size, because Reserve resizes them together and tests only dst.
    // Growing can move the storage, so pointers from data() must be taken after Reserve.
    std::vector<BYTE> dst, src;
    void Reserve(size_t bytes)
    {
        if (dst.size() < bytes) {
            dst.resize(bytes);
            src.resize(bytes);
        }
    }
};

// One pair for each of BltAlpha, BltAlphaMask and Internal_BltAlphaMask. They are shared by all
// surfaces and keep their size between calls, so two threads must not run the same blend at once.
LineBuffers s_alphaLines, s_maskLines, s_internalMaskLines;

// Zeroes the whole structure so that fields the caller leaves alone carry no stray values, and
// sets the size member that DirectDraw structures must hold.
DDBLTFX ClearedFx()
{
    DDBLTFX fx;
    memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(fx);
    return fx;
}

// Right and bottom are exclusive, so a surface 640 wide accepts right = 640. An empty rectangle
// passes, which is why the blends test for zero width or height separately; a reversed one fails.
bool Inside(const tagRECT& r, int width, int height)
{
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.left <= r.right
        && r.top <= r.bottom;
}

// Recognises the layout from the shifts: 8-bit channels lose three bits each, red starts at bit 10
// and green at bit 5.
bool Is555()
{
    return CDirectSurf::s_dwRedRightShift == 3 && CDirectSurf::s_dwGreenRightShift == 3
        && CDirectSurf::s_dwBlueRightShift == 3 && CDirectSurf::s_dwRedLeftShift == 10
        && CDirectSurf::s_dwGreenLeftShift == 5;
}

// Differs from 5:5:5 in that green loses only two bits, keeping six, which moves red up to bit 11.
bool Is565()
{
    return CDirectSurf::s_dwRedRightShift == 3 && CDirectSurf::s_dwGreenRightShift == 2
        && CDirectSurf::s_dwBlueRightShift == 3 && CDirectSurf::s_dwRedLeftShift == 11
        && CDirectSurf::s_dwGreenLeftShift == 5;
}

// Flattens a table to the plain pointer that the row routines take; entry [i][a][b] lies at i *
// 1024 + a * 32 + b.
WORD* Tables(WORD (&table)[33][32][32])
{
    return &table[0][0][0];
}

} // namespace

// Picks the mirror when a video-memory source is drawn onto a system-memory destination, so that
// the pixels need not be read back from video memory. In the other cases the surface itself is the
// source.
DIRECTDRAWSURFACE3* CDirectSurf::SourceFor(const CDirectSurf* dst)
{
    if (m_pSysMemCopy && IsVideoMemory() && const_cast<CDirectSurf*>(dst)->IsSystemMemory())
        return m_pSysMemCopy;
    return m_pSurface;
}

// The mirror gets the same operation with the same arguments, so that it keeps matching the
// surface. Its result is dropped; the caller sees only the result for the surface.
HRESULT CDirectSurf::Blt(tagRECT* dst, CDirectSurf* src, tagRECT* srcRect, DWORD flags, DDBLTFX* fx)
{
    if (CopyInUse())
        SysMemCopy_Blt(dst, src, srcRect, flags, fx);
    return Internal_Blt(dst, src, srcRect, flags, fx);
}

// Null rectangles stand for the whole of each surface, so surfaces of different sizes are
// stretched to fit.
HRESULT CDirectSurf::Blt(CDirectSurf* src)
{
    return Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr);
}

HRESULT CDirectSurf::BltFast(DWORD x, DWORD y, CDirectSurf* src, tagRECT* srcRect, DWORD flags)
{
    if (CopyInUse())
        SysMemCopy_BltFast(x, y, src, srcRect, flags);
    return Internal_BltFast(x, y, src, srcRect, flags);
}

// A null src is allowed and goes on as a null source surface: fills arrive this way. An object
// that holds no surface yet answers DDERR_GENERIC instead of reaching the emulation.
HRESULT CDirectSurf::Internal_Blt(tagRECT* dst, CDirectSurf* src, tagRECT* srcRect, DWORD flags, DDBLTFX* fx)
{
    if (!m_pSurface)
        return DDERR_GENERIC;
    return CallBlt(m_pSurface, dst, src ? src->SourceFor(this) : nullptr, srcRect, flags, fx);
}

HRESULT CDirectSurf::Internal_Blt(CDirectSurf* src)
{
    return Internal_Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr);
}

HRESULT CDirectSurf::Internal_BltFast(DWORD x, DWORD y, CDirectSurf* src, tagRECT* srcRect, DWORD flags)
{
    if (!m_pSurface)
        return DDERR_GENERIC;
    return CallBltFast(m_pSurface, x, y, src ? src->SourceFor(this) : nullptr, srcRect, flags);
}

// Draws into the mirror only. It takes the source's mirror whenever there is one, whatever kind of
// memory the source surface uses, and falls back to the source surface otherwise.
HRESULT CDirectSurf::SysMemCopy_Blt(
    tagRECT* dst, CDirectSurf* src, tagRECT* srcRect, DWORD flags, DDBLTFX* fx)
{
    if (!m_pSysMemCopy)
        return DDERR_GENERIC;
    DIRECTDRAWSURFACE3* from = src ? (src->m_pSysMemCopy ? src->m_pSysMemCopy : src->m_pSurface) : nullptr;
    return CallBlt(m_pSysMemCopy, dst, from, srcRect, flags, fx);
}

HRESULT CDirectSurf::SysMemCopy_Blt(CDirectSurf* src)
{
    return SysMemCopy_Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr);
}

HRESULT CDirectSurf::SysMemCopy_BltFast(DWORD x, DWORD y, CDirectSurf* src, tagRECT* srcRect, DWORD flags)
{
    if (!m_pSysMemCopy)
        return DDERR_GENERIC;
    DIRECTDRAWSURFACE3* from = src ? (src->m_pSysMemCopy ? src->m_pSysMemCopy : src->m_pSurface) : nullptr;
    return CallBltFast(m_pSysMemCopy, x, y, from, srcRect, flags);
}

// Lays copies of src from the top left in steps of its own size. A source with zero width or
// height is turned away first, since the loops would then never advance.
void CDirectSurf::TileSurface(CDirectSurf* src, int keyed)
{
    if (!m_pSurface || !src || !src->m_pSurface || src->GetWidth() <= 0 || src->GetHeight() <= 0)
        return;
    int sw = src->GetWidth(), sh = src->GetHeight();
    for (int y = 0; y < GetHeight(); y += sh)
        for (int x = 0; x < GetWidth(); x += sw) {
            tagRECT r = { 0, 0, sw, sh };
            // Tiles at the right and bottom edges are cut to what is left, as BltFast does not
            // clip. With a surface 100 wide and a source 64 wide, the second tile starts at x = 64
            // and is min(64, 36) = 36 wide.
            if (x + sw >= GetWidth() || y + sh >= GetHeight())
                r = { 0, 0, std::min(sw, GetWidth() - x), std::min(sh, GetHeight() - y) };
            m_pSurface->BltFast((DWORD)x, (DWORD)y, src->m_pSurface, &r,
                keyed ? DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT : DDBLTFAST_WAIT);
        }
}

// The colour is passed on as a raw pixel value, with no conversion to the surface's format. Going
// through Blt fills the mirror in use as well.
int CDirectSurf::Fill(DWORD colour)
{
    DDBLTFX fx = ClearedFx();
    fx.dwFillColor = colour;
    return Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx) == DD_OK ? 1 : 0;
}

// A null rectangle is refused here, where Blt would take it to mean the whole surface; use Fill
// for that.
int CDirectSurf::FillRect(tagRECT* rect, DWORD colour)
{
    if (!rect)
        return 0;
    DDBLTFX fx = ClearedFx();
    fx.dwFillColor = colour;
    return Blt(rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx) == DD_OK ? 1 : 0;
}

int CDirectSurf::Clear(int white)
{
    if (!m_pSurface)
        return 0;
    DDBLTFX fx = ClearedFx();
    fx.dwROP = white ? WHITENESS : BLACKNESS;
    // When the emulation refuses the raster operation, an ordinary colour fill takes its place and
    // its result is returned.
    if (m_pSurface->Blt(nullptr, nullptr, nullptr, DDBLT_ROP | DDBLT_WAIT, &fx) != DD_OK)
        return Fill(white ? 255 : 0);
    return 1;
}

// Settles the two ends of the level range without locking, leaves render targets to GL, and
// computes the rest on the processor. The processor path neither scales nor converts: both
// rectangles must have the same size and both surfaces the same depth.
int CDirectSurf::BltAlpha(tagRECT* dst, CDirectSurf* src, tagRECT* srcRect, BYTE level)
{
    if (!dst || !src || !srcRect || !m_pSurface)
        return 0;
    // The destination would stay as it is, so this counts as done. At 16 bits the levels 248 to
    // 254 are treated the same way.
    if (level == 255 || (m_nDepth == 16 && level > 247))
        return 1;
    // An opaque draw needs no blend, only a copy that still honours the source's colour key. At 16
    // bits this takes in levels 1 to 7, so only 8 to 247 reach the tables.
    if (level == 0 || (m_nDepth == 16 && level <= 7)) {
        DWORD flags = src->IsTransparent() ? DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT : DDBLTFAST_WAIT;
        return BltFast((DWORD)dst->left, (DWORD)dst->top, src, srcRect, flags) == DD_OK ? 1 : 0;
    }
    if (m_pSurface->HasRenderTarget()) {
        // GL blends into a render target; locking one would only hand out a cleared buffer.
        DDBLTFX fx = ClearedFx();
        // The constant runs opposite to the level: level 64 gives 192. The ends 0 and 255 were
        // dealt with above, so it stays between 1 and 255 here.
        fx.dwAlphaDestConst = 256 - level;
        return Internal_Blt(dst, src, srcRect, DDBLT_ALPHADEST, &fx) == DD_OK ? 1 : 0;
    }
    int w = dst->right - dst->left, h = dst->bottom - dst->top;
    if (w != srcRect->right - srcRect->left || h != srcRect->bottom - srcRect->top
        || !Inside(*dst, GetWidth(), GetHeight()) || !Inside(*srcRect, src->GetWidth(), src->GetHeight()))
        return 0;
    if (w == 0 || h == 0)
        return 1;
    // The lookup tables and BlendRows16 are used for 5:5:5 and 5:6:5 only; another 16-bit layout
    // is refused before anything is locked.
    if (m_nDepth == 16 && !Is555() && !Is565())
        return 0;
    if (m_nDepth != 16 && m_nDepth != 24 && m_nDepth != 32)
        return 0;
    if (src->m_nDepth != m_nDepth)
        return 0;

    // Weights of the destination and the source, which add up to 256. Level 127 gives 128 and 128,
    // an even mix.
    unsigned a = level + 1u, b = 255u - level;
    DIRECTDRAWSURFACE3* target = WriteTarget();
    DIRECTDRAWSURFACE3* from = src->m_pSysMemCopy ? src->m_pSysMemCopy : src->m_pSurface;
    BYTE* dstBase = Internal_LockBytes(target, nullptr);
    if (!dstBase)
        return 0;
    BYTE* srcBase = src->Internal_LockBytes(from, nullptr);
    // The target is already locked at this point, so it has to be released before leaving.
    if (!srcBase) {
        Internal_Unlock(target);
        return 0;
    }
    int bpp = (int)m_nMemPixelWidth;
    long dstPitch = GetPitch(), srcPitch = src->GetPitch();
    if (m_nDepth == 16) {
        s_alphaLines.Reserve((size_t)w * 2);
        WORD* d = (WORD*)(dstBase + dst->top * dstPitch + dst->left * 2);
        WORD* s = (WORD*)(srcBase + srcRect->top * srcPitch + srcRect->left * 2);
        // The two skips are counted in pixels, from the end of one row to the start of the next: a
        // pitch of 1280 bytes and a width of 100 give 640 - 100 = 540. The table level is in
        // 32nds, so level 127 becomes 128 >> 3 = 16, one half.
        pixrows::BlendRows16(d, s, (WORD*)s_alphaLines.dst.data(), w, h, dstPitch / 2 - w, srcPitch / 2 - w,
            (level + 1u) >> 3, Is565(), src->IsTransparent(), src->GetSrcColorKey(),
            Tables(s_wAlphaRedLookup), Tables(s_wAlphaGreenLookup), Tables(s_wAlphaBlueLookup));
    } else {
        size_t rowBytes = (size_t)w * bpp;
        // A surface blended onto itself reads its rows through the line buffers, so that no row is
        // read after it was written; two surfaces are read in place, which gives the same bytes.
        bool same = dstBase == srcBase;
        if (same)
            s_alphaLines.Reserve(rowBytes);
        for (int y = 0; y < h; y++) {
            BYTE* d = dstBase + (dst->top + y) * dstPitch + dst->left * bpp;
            const BYTE* s = srcBase + (srcRect->top + y) * srcPitch + srcRect->left * bpp;
            const BYTE* dl = d;
            const BYTE* sl = s;
            if (same) {
                memcpy(s_alphaLines.dst.data(), d, rowBytes);
                memcpy(s_alphaLines.src.data(), s, rowBytes);
                dl = s_alphaLines.dst.data();
                sl = s_alphaLines.src.data();
            }
            if (m_nDepth == 32)
                pixrows::BlendRow32(d, dl, sl, w, a, b, src->IsTransparent(), src->GetSrcColorKey());
            else
                pixrows::BlendRow24(d, dl, sl, w, a, b, src->IsTransparent(), src->GetSrcColorKey());
        }
    }
    // Both locks must be gone before FinishWrite, which may have to copy from the mirror to the
    // surface, and DirectDraw does not blit a locked surface.
    src->Internal_Unlock(from);
    Internal_Unlock(target);
    FinishWrite(target, dst);
    return 1;
}

// Builds a temporary picture of the rectangle whose alpha bytes are the mask, then lets GL blend
// it at the constant level. It relies on BltAlphaMask having checked the pointers, the mask and
// the rectangles.
int CDirectSurf::BltAlphaMaskToTarget(tagRECT* dst, CDirectSurf* src, tagRECT* srcRect, BYTE level)
{
    int w = dst->right - dst->left, h = dst->bottom - dst->top;
    if (w == 0 || h == 0)
        return 1;
    if (!g_DDraw)
        return 0;
    // The source's colours with the mask as their alpha, drawn by GL like BltAlpha's blend.
    DDSURFACEDESC d;
    memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = (DWORD)w;
    d.dwHeight = (DWORD)h;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    DIRECTDRAWSURFACE3* scratch = nullptr;
    HRESULT hr = g_DDraw->CreateSurface(&d, &scratch, nullptr);
    if (hr != DD_OK) {
        CDirectDrawMgr::ReportError(kSource, __LINE__, hr);
        return 0;
    }
    DIRECTDRAWSURFACE3* from = src->m_pSysMemCopy ? src->m_pSysMemCopy : src->m_pSurface;
    BYTE* srcBase = src->Internal_LockBytes(from, nullptr);
    DDSURFACEDESC sd;
    memset(&sd, 0, sizeof(sd));
    sd.dwSize = sizeof(sd);
    // Either lock can fail. The source is unlocked only if its own lock succeeded, and the
    // temporary surface is released in both cases.
    if (!srcBase || scratch->Lock(nullptr, &sd, DDLOCK_WAIT, nullptr) != DD_OK) {
        if (srcBase)
            src->Internal_Unlock(from);
        scratch->Release();
        return 0;
    }
    BYTE* out = (BYTE*)sd.lpSurface;
    int srcW = src->GetWidth();
    for (int y = 0; y < h; y++) {
        const BYTE* s = srcBase + (long)(srcRect->top + y) * src->GetPitch() + srcRect->left * 4;
        // The mask is packed at one byte per pixel, so its rows are the source's width apart and
        // not its pitch. With a width of 100, row 2 and column 5 are at byte 205.
        const BYTE* m = src->m_pAlphaMask + (long)(srcRect->top + y) * srcW + srcRect->left;
        BYTE* o = out + (long)y * sd.lPitch;
        for (int x = 0; x < w; x++) {
            // Three colour bytes are copied and the fourth is replaced, so the source's own alpha
            // byte has no effect.
            memcpy(o + 4 * x, s + 4 * x, 3);
            o[4 * x + 3] = m[x];
        }
    }
    // Both surfaces are unlocked before the blit, because the temporary one is its source.
    scratch->Unlock(nullptr);
    src->Internal_Unlock(from);
    DDBLTFX fx = ClearedFx();
    // Scales the mask as a whole. Level 0 gives 256 here, as this path has no opaque shortcut.
    fx.dwAlphaDestConst = 256 - level;
    tagRECT whole = { 0, 0, w, h };
    hr = CallBlt(m_pSurface, dst, scratch, &whole, DDBLT_ALPHADEST, &fx);
    scratch->Release();
    return hr == DD_OK ? 1 : 0;
}

// Blends with one weight per pixel from the source's mask, lowered further by the level. A source
// without a mask goes to BltAlpha, so callers need not tell the two apart.
int CDirectSurf::BltAlphaMask(tagRECT* dst, CDirectSurf* src, tagRECT* srcRect, BYTE level)
{
    if (!src || !src->m_pAlphaMask)
        return BltAlpha(dst, src, srcRect, level);
    if (!dst || !srcRect || !m_pSurface)
        return 0;
    // Only the invisible end of the range is cut short. Level 0 still has to go through the blend,
    // since the mask can make single pixels transparent.
    if (level == 255 || (m_nDepth == 16 && level > 247))
        return 1;
    g_nBltAlphaMaskCallCount++;
    // The strength of the source, the reverse of the level: level 55 gives 200. The routines
    // without this argument serve level 0, where it would be 255.
    BYTE e = (BYTE)(255 - level);
    int w = dst->right - dst->left, h = dst->bottom - dst->top;
    if (w != srcRect->right - srcRect->left || h != srcRect->bottom - srcRect->top
        || !Inside(*dst, GetWidth(), GetHeight()) || !Inside(*srcRect, src->GetWidth(), src->GetHeight()))
        return 0;
    if (m_pSurface->HasRenderTarget() && m_nDepth == 32)
        return BltAlphaMaskToTarget(dst, src, srcRect, level);
    if (w == 0 || h == 0)
        return 1;
    if (src->m_nDepth != m_nDepth)
        return 0;
    // Points at the mask byte of the rectangle's first pixel. After each row the routines step
    // over the part outside it: a rectangle 30 wide in a source 100 wide skips 70 bytes.
    BYTE* mask = src->m_pAlphaMask + (long)srcRect->top * src->GetWidth() + srcRect->left;
    int maskSkip = src->GetWidth() - w;
    int bpp = (int)m_nMemPixelWidth;
    DIRECTDRAWSURFACE3* target = WriteTarget();
    DIRECTDRAWSURFACE3* from = src->m_pSysMemCopy ? src->m_pSysMemCopy : src->m_pSurface;

    if (m_nDepth == 24 || m_nDepth == 32) {
        BYTE* dstBase = Internal_LockBytes(target, nullptr);
        if (!dstBase)
            return 0;
        BYTE* srcBase = src->Internal_LockBytes(from, nullptr);
        if (!srcBase) {
            Internal_Unlock(target);
            return 0;
        }
        // With the mirror in use and the setting on, the surface is locked too, so that the 32-bit
        // routines can write the mirror and the surface in one pass. If that lock fails, video
        // stays null and the ordinary routine runs.
        BYTE* video = nullptr;
        if (s_bUseMMXToVideoFor32Bit && m_nDepth == 32 && CopyInUse())
            video = LockBytes(nullptr);
        int rowBytes = w * bpp;
        s_maskLines.Reserve((size_t)rowBytes);
        BYTE* dl = s_maskLines.dst.data();
        BYTE* sl = s_maskLines.src.data();
        // Horizontal positions and pitches are in bytes here, unlike the 16-bit branch, which
        // counts in pixels.
        int dx = dst->left * bpp, sx = srcRect->left * bpp, pd = GetPitch(), ps = src->GetPitch();
        CDirectSurfLowFuncs* f = s_pLowFuncs;
        if (m_nDepth == 32 && video) {
            if (level == 0)
                f->BltAlphaMask_DoBlit_32_No_Alpha_Video(dx, sx, srcRect->top, dst->left, dst->top,
                    dst->right, dst->bottom, dstBase, srcBase, dl, sl, rowBytes, mask, maskSkip, pd, ps,
                    video, GetPitch());
            else
                f->BltAlphaMask_DoBlit_32_With_Alpha_Video(dx, sx, srcRect->top, dst->left, dst->top,
                    dst->right, dst->bottom, dstBase, srcBase, dl, sl, e, rowBytes, mask, maskSkip, pd, ps,
                    video, GetPitch());
        } else if (m_nDepth == 32) {
            if (level == 0)
                f->BltAlphaMask_DoBlit_32_No_Alpha(dx, sx, srcRect->top, dst->left, dst->top, dst->right,
                    dst->bottom, dstBase, srcBase, dl, sl, rowBytes, mask, maskSkip, pd, ps);
            else
                f->BltAlphaMask_DoBlit_32_With_Alpha(dx, sx, srcRect->top, dst->left, dst->top, dst->right,
                    dst->bottom, dstBase, srcBase, dl, sl, e, rowBytes, mask, maskSkip, pd, ps);
        } else if (level == 0)
            f->BltAlphaMask_DoBlit_24_No_Alpha(dx, sx, srcRect->top, dst->left, dst->top, dst->right,
                dst->bottom, dstBase, srcBase, dl, sl, rowBytes, mask, maskSkip, pd, ps);
        else
            f->BltAlphaMask_DoBlit_24_With_Alpha(dx, sx, srcRect->top, dst->left, dst->top, dst->right,
                dst->bottom, dstBase, srcBase, dl, sl, e, rowBytes, mask, maskSkip, pd, ps);
        src->Internal_Unlock(from);
        Internal_Unlock(target);
        // The pass that was given video has already written the surface, so it only needs
        // unlocking. Otherwise FinishWrite brings it up to date from the target.
        if (video)
            Unlock();
        else
            FinishWrite(target, dst);
        return 1;
    }
    if (m_nDepth == 16) {
        bool is555 = Is555();
        if (!is555 && !Is565())
            return 0;
        BYTE* dstBase = Internal_LockBytes(target, nullptr);
        if (!dstBase)
            return 0;
        BYTE* srcBase = src->Internal_LockBytes(from, nullptr);
        if (!srcBase) {
            Internal_Unlock(target);
            return 0;
        }
        s_maskLines.Reserve((size_t)w * 2);
        WORD* d = (WORD*)(dstBase + (long)dst->top * GetPitch() + dst->left * 2);
        WORD* s = (WORD*)(srcBase + (long)srcRect->top * src->GetPitch() + srcRect->left * 2);
        WORD* dl = (WORD*)s_maskLines.dst.data();
        // Pixels, not bytes, from the end of one row to the start of the next, because d and s are
        // WORD pointers.
        DWORD dSkip = (DWORD)(GetPitch() / 2 - w), sSkip = (DWORD)(src->GetPitch() / 2 - w);
        WORD *r = Tables(s_wAlphaRedLookup), *g = Tables(s_wAlphaGreenLookup),
             *b = Tables(s_wAlphaBlueLookup);
        CDirectSurfLowFuncs* f = s_pLowFuncs;
        const tagRECT& t = *dst;
        if (is555 && level == 0)
            f->BltAlphaMask_DoBlit_16_555_No_Alpha(
                t.left, t.top, t.right, t.bottom, d, s, dl, mask, maskSkip, dSkip, sSkip, w, h, r, g, b);
        else if (is555)
            f->BltAlphaMask_DoBlit_16_555_With_Alpha(
                t.left, t.top, t.right, t.bottom, d, s, dl, e, mask, maskSkip, dSkip, sSkip, w, h, r, g, b);
        else if (level == 0)
            f->BltAlphaMask_DoBlit_16_565_No_Alpha(
                t.left, t.top, t.right, t.bottom, d, s, dl, mask, maskSkip, dSkip, sSkip, w, h, r, g, b);
        else
            f->BltAlphaMask_DoBlit_16_565_With_Alpha(
                t.left, t.top, t.right, t.bottom, d, s, dl, e, mask, maskSkip, dSkip, sSkip, w, h, r, g, b);
        src->Internal_Unlock(from);
        Internal_Unlock(target);
        FinishWrite(target, dst);
        return 1;
    }
    // Other depths, such as 8 bits with its palette indices, have no mask blend.
    return 0;
}

// The mask blend between two surfaces that the caller names. It does not call FinishWrite, so
// keeping mirror and surface alike is up to the caller. Rectangles are checked against the sizes
// of this object and src, so the surfaces passed in must be at least that large.
int CDirectSurf::Internal_BltAlphaMask(tagRECT* dstRect, DIRECTDRAWSURFACE3* dstSurface, CDirectSurf* src,
    DIRECTDRAWSURFACE3* srcSurface, tagRECT* srcRectIn, BYTE level)
{
    // Without a mask this fails, where BltAlphaMask would fall back to the constant-level blend.
    if (!src || !src->m_pAlphaMask || !dstSurface || !srcSurface)
        return 0;
    if (level == 255 || (m_nDepth == 16 && level > 247))
        return 1;
    g_nInternal_BltAlphaMaskCallCount++;
    // A null rectangle means the whole surface. Copies are taken, so the caller's rectangles are
    // not touched.
    tagRECT dst = dstRect ? *dstRect : m_Rect;
    tagRECT srcRect = srcRectIn ? *srcRectIn : *src->GetRect();
    BYTE e = (BYTE)(255 - level);
    int w = dst.right - dst.left, h = dst.bottom - dst.top;
    if (w != srcRect.right - srcRect.left || h != srcRect.bottom - srcRect.top
        || !Inside(dst, GetWidth(), GetHeight()) || !Inside(srcRect, src->GetWidth(), src->GetHeight()))
        return 0;
    if (w == 0 || h == 0)
        return 1;
    if (src->m_nDepth != m_nDepth || (m_nDepth != 16 && m_nDepth != 24 && m_nDepth != 32))
        return 0;
    bool is555 = Is555();
    if (m_nDepth == 16 && !is555 && !Is565())
        return 0;
    BYTE* mask = src->m_pAlphaMask + (long)srcRect.top * src->GetWidth() + srcRect.left;
    int maskSkip = src->GetWidth() - w;
    int bpp = (int)m_nMemPixelWidth;
    BYTE* dstBase = Internal_LockBytes(dstSurface, nullptr);
    if (!dstBase)
        return 0;
    BYTE* srcBase = src->Internal_LockBytes(srcSurface, nullptr);
    if (!srcBase) {
        Internal_Unlock(dstSurface);
        return 0;
    }
    CDirectSurfLowFuncs* f = s_pLowFuncs;
    int pd = GetPitch(), ps = src->GetPitch();
    if (m_nDepth == 16) {
        s_internalMaskLines.Reserve((size_t)w * 2);
        WORD* d = (WORD*)(dstBase + (long)dst.top * pd + dst.left * 2);
        WORD* s = (WORD*)(srcBase + (long)srcRect.top * ps + srcRect.left * 2);
        WORD* dl = (WORD*)s_internalMaskLines.dst.data();
        DWORD dSkip = (DWORD)(pd / 2 - w), sSkip = (DWORD)(ps / 2 - w);
        WORD *r = Tables(s_wAlphaRedLookup), *g = Tables(s_wAlphaGreenLookup),
             *b = Tables(s_wAlphaBlueLookup);
        if (is555 && level == 0)
            f->BltAlphaMask_DoBlit_16_555_No_Alpha(dst.left, dst.top, dst.right, dst.bottom, d, s, dl, mask,
                maskSkip, dSkip, sSkip, w, h, r, g, b);
        else if (is555)
            f->BltAlphaMask_DoBlit_16_555_With_Alpha(dst.left, dst.top, dst.right, dst.bottom, d, s, dl, e,
                mask, maskSkip, dSkip, sSkip, w, h, r, g, b);
        else if (level == 0)
            f->BltAlphaMask_DoBlit_16_565_No_Alpha(dst.left, dst.top, dst.right, dst.bottom, d, s, dl, mask,
                maskSkip, dSkip, sSkip, w, h, r, g, b);
        else
            f->BltAlphaMask_DoBlit_16_565_With_Alpha(dst.left, dst.top, dst.right, dst.bottom, d, s, dl, e,
                mask, maskSkip, dSkip, sSkip, w, h, r, g, b);
    } else {
        int rowBytes = w * bpp;
        s_internalMaskLines.Reserve((size_t)rowBytes);
        BYTE* dl = s_internalMaskLines.dst.data();
        BYTE* sl = s_internalMaskLines.src.data();
        int dx = dst.left * bpp, sx = srcRect.left * bpp;
        if (m_nDepth == 32 && level == 0)
            f->BltAlphaMask_DoBlit_32_No_Alpha(dx, sx, srcRect.top, dst.left, dst.top, dst.right, dst.bottom,
                dstBase, srcBase, dl, sl, rowBytes, mask, maskSkip, pd, ps);
        else if (m_nDepth == 32)
            f->BltAlphaMask_DoBlit_32_With_Alpha(dx, sx, srcRect.top, dst.left, dst.top, dst.right,
                dst.bottom, dstBase, srcBase, dl, sl, e, rowBytes, mask, maskSkip, pd, ps);
        else if (level == 0)
            f->BltAlphaMask_DoBlit_24_No_Alpha(dx, sx, srcRect.top, dst.left, dst.top, dst.right, dst.bottom,
                dstBase, srcBase, dl, sl, rowBytes, mask, maskSkip, pd, ps);
        else
            f->BltAlphaMask_DoBlit_24_With_Alpha(dx, sx, srcRect.top, dst.left, dst.top, dst.right,
                dst.bottom, dstBase, srcBase, dl, sl, e, rowBytes, mask, maskSkip, pd, ps);
    }
    src->Internal_Unlock(srcSurface);
    Internal_Unlock(dstSurface);
    return 1;
}

// Copies colour and alpha together instead of blending. The alpha comes from the source's pixels;
// the separate m_pAlphaMask bytes are not read. Null rectangles mean the whole surface, and sizes
// must match.
int CDirectSurf::BltCopyAlphaMask(tagRECT* dstRect, CDirectSurf* src, tagRECT* srcRectIn)
{
    if (!src || !m_pSurface || !src->m_pSurface)
        return 0;
    tagRECT dst = dstRect ? *dstRect : m_Rect;
    tagRECT srcRect = srcRectIn ? *srcRectIn : *src->GetRect();
    if (dst.right - dst.left != srcRect.right - srcRect.left
        || dst.bottom - dst.top != srcRect.bottom - srcRect.top || !Inside(dst, GetWidth(), GetHeight())
        || !Inside(srcRect, src->GetWidth(), src->GetHeight()))
        return 0;
    // The emulation draws an alpha-source blit with the source's colour and alpha replacing the
    // destination's, and puts its usual blending back afterwards.
    m_pSurface->Blt(&dst, src->m_pSurface, &srcRect, DDBLT_ALPHASRC, nullptr);
    return 1;
}

// Gives the pixels a uniform alpha. Despite the name it allocates nothing: m_pAlphaMask stays
// null, and a surface that already has a mask is left alone.
void CDirectSurf::CreateAlphaMask(BYTE value)
{
    if (m_pAlphaMask || GetWidth() <= 0 || GetHeight() <= 0 || !m_pSurface)
        return;
    if (m_pSurface->HasRenderTarget()) {
        DDBLTFX fx = ClearedFx();
        // Alpha is the top byte of the fill value, so 128 becomes 0x80000000. A render target is
        // filled through the emulation because locking it would hand out a cleared buffer.
        fx.dwFillColor = (DWORD)value << 24;
        Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
        return;
    }
    BYTE* p = LockBytes(nullptr);
    if (!p)
        return;
    size_t count = (size_t)GetWidth() * GetHeight();
    // Pixels are taken as four bytes with alpha last, so pixel 10 has its alpha at byte 43. The
    // colour bytes stay as they are.
    for (size_t i = 0; i < count; i++)
        p[4 * i + 3] = value;
    Unlock();
}

// Acts only on a surface that has a mask, yet writes the alpha bytes of the pixels; the mask's own
// bytes keep their values.
void CDirectSurf::FillAlphaMask(BYTE value)
{
    if (!m_pAlphaMask || GetWidth() <= 0 || GetHeight() <= 0)
        return;
    BYTE* p = LockBytes(nullptr);
    if (!p)
        return;
    size_t count = (size_t)GetWidth() * GetHeight();
    for (size_t i = 0; i < count; i++)
        p[4 * i + 3] = value;
    Unlock();
}

// Darkens towards black: 0 gives black and 100 leaves the picture as it was. Surfaces of 8 bits
// are refused, as their bytes are palette indices. A null rectangle means the whole surface.
int CDirectSurf::SetBrightness(int percent, tagRECT* rect)
{
    if (percent < 0 || percent > 100 || m_nDepth == 8 || !m_pSurface)
        return 0;
    if (rect && !Inside(*rect, GetWidth(), GetHeight()))
        return 0;
    tagRECT r = rect ? *rect : m_Rect;
    // The blend tables have 33 levels; percent 100 would index one past them.
    int level = std::min(percent * 33 / 100, 32);
    if (m_nDepth == 24 || m_nDepth == 32) {
        // Not a colour fill: a fill's alpha byte is stored in memory and on a target without
        // blending, which would leave black instead of a darker picture.
        BYTE alpha = (BYTE)std::min(256 - 8 * level, 255);
        return m_pSurface->Darken(r, alpha) == DD_OK ? 1 : 0;
    }
    if (m_nDepth != 16)
        return 0;
    bool is565 = Is565();
    DIRECTDRAWSURFACE3* target = WriteTarget();
    BYTE* base = Internal_LockBytes(target, nullptr);
    if (!base)
        return 0;
    // The surface is already locked when the layout is tested, so this exit has to unlock it.
    if (!Is555() && !is565) {
        Internal_Unlock(target);
        return 0;
    }
    int w = r.right - r.left;
    std::vector<WORD> line((size_t)std::max(w, 1) * 2);
    // At 5:6:5 a shift of 6 takes the upper five of the six green bits, matching the tables, which
    // have 32 steps per channel.
    int greenShift = is565 ? 6 : 5, redShift = is565 ? 11 : 10;
    for (int y = r.top; y < r.bottom; y++) {
        WORD* row = (WORD*)(base + (long)y * GetPitch()) + r.left;
        memcpy(line.data(), row, (size_t)w * 2);
        for (int x = 0; x < w; x++) {
            unsigned p = line[x];
            // The last index 0 is black, so each channel is scaled by level / 32: a red of 20 at
            // level 16 becomes 10. The entries are already shifted into place and can simply be
            // joined.
            row[x] = (WORD)(s_wAlphaRedLookup[level][p >> redShift & 31][0]
                | s_wAlphaGreenLookup[level][p >> greenShift & 31][0] | s_wAlphaBlueLookup[level][p & 31][0]);
        }
    }
    Internal_Unlock(target);
    FinishWrite(target, &r);
    return 1;
}

// Turns the picture upside down by swapping rows from the outside in; colours are not changed.
// Fewer than two rows leave nothing to swap.
void CDirectSurf::Invert()
{
    if (GetHeight() < 2)
        return;
    DIRECTDRAWSURFACE3* target = WriteTarget();
    BYTE* base = Internal_LockBytes(target, nullptr);
    if (!base)
        return;
    // Only the visible pixels of a row are swapped, without the padding up to the pitch.
    size_t rowBytes = (size_t)GetWidth() * m_nMemPixelWidth;
    BYTE* buffer = (BYTE*)malloc(rowBytes);
    if (!buffer) {
        Internal_Unlock(target);
        return;
    }
    int h = GetHeight();
    // Half the height is enough, since each step places two rows. With five rows, 0 swaps with 4
    // and 1 with 3, while row 2 stays in the middle.
    for (int i = 0; i < h / 2; i++) {
        BYTE* a = base + GetLineIndex(i);
        BYTE* b = base + GetLineIndex(h - 1 - i);
        memcpy(buffer, a, rowBytes);
        memcpy(a, b, rowBytes);
        memcpy(b, buffer, rowBytes);
    }
    Internal_Unlock(target);
    FinishWrite(target, nullptr);
    free(buffer);
}

// Fills the tables for the current shifts, so it must run again whenever these change. The first
// index is the weight of the second colour index in 32nds; the third index gets the remainder. At
// 5:6:5 a green of 31 becomes (31 << 5) * 2 = 0x7C0, with the lowest green bit zero.
void CDirectSurf::CalculateAlphaLookups()
{
    bool is555 = Is555();
    for (int i = 0; i <= 32; i++)
        for (int a = 0; a < 32; a++)
            for (int b = 0; b < 32; b++) {
                // For i = 8, a = 20 and b = 4 this is (160 + 96) / 32 = 8. The weights add up to
                // 32, so the result never exceeds 31 and cannot spill into the next channel.
                unsigned v = (unsigned)(i * a + (32 - i) * b) / 32;
                s_wAlphaRedLookup[i][a][b] = (WORD)(v << s_dwRedLeftShift);
                s_wAlphaBlueLookup[i][a][b] = (WORD)(v << s_dwBlueLeftShift);
                // Outside 5:5:5, the five bits go to the top of the six green bits.
                s_wAlphaGreenLookup[i][a][b]
                    = (WORD)(is555 ? v << s_dwGreenLeftShift : (v << s_dwGreenLeftShift) * 2);
            }
}
