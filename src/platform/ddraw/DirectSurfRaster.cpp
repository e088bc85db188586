// Scaling, rotating and thick lines through the software rasteriser. The rasteriser works on
// 16-bit pixels, so these draw only between 16-bit surfaces; on any other depth they draw nothing
// and fail rather than scramble the pixels. Nothing in the game calls them.
#include "platform/ddraw/DirectSurf.h"
#include "platform/ddraw/Raster.h"

namespace {

// Both surfaces locked as the rasteriser's 16-bit views, unlocked again on the way out.
class CRasterLock {
public:
    // Takes the locks in a fixed order and leaves m_bOk false unless each one it needs succeeded.
    // A null src is allowed and means that only dst is locked, with m_src left zeroed.
    CRasterLock(CDirectSurf* dst, CDirectSurf* src)
        : m_pDst(dst)
        , m_pSrc(src)
    {
        if (!dst || dst->GetDepth() != 16 || (src && src->GetDepth() != 16))
            return;
        m_pDstBytes = dst->LockBytes(nullptr);
        // A surface copied onto itself is locked once, and both views then share the one pointer.
        // The destructor recognises this by comparing the two pointers.
        if (m_pDstBytes && src && src != dst)
            m_pSrcBytes = src->LockBytes(nullptr);
        else
            m_pSrcBytes = m_pDstBytes;
        if (!m_pDstBytes || (src && !m_pSrcBytes))
            return;
        m_dst = { (WORD*)m_pDstBytes, dst->GetWidth(), dst->GetHeight(), dst->GetPitch() };
        if (src)
            m_src = { (WORD*)m_pSrcBytes, src->GetWidth(), src->GetHeight(), src->GetPitch() };
        m_bOk = true;
    }
    ~CRasterLock()
    {
        // Equal pointers mean a shared lock or no source at all, so m_pSrc is neither unlocked
        // twice nor reached through null. A lock that failed left its pointer null and is skipped.
        if (m_pSrcBytes && m_pSrcBytes != m_pDstBytes)
            m_pSrc->Unlock();
        if (m_pDstBytes)
            m_pDst->Unlock();
    }
    bool Ok() const { return m_bOk; }
    RasterSurface_struct m_dst = {};
    RasterSurface_struct m_src = {};

private:
    CDirectSurf* m_pDst;
    CDirectSurf* m_pSrc;
    BYTE* m_pDstBytes = nullptr;
    BYTE* m_pSrcBytes = nullptr;
    bool m_bOk = false;
};

} // namespace

int CDirectSurf::ScaleAndRotate(
    CDirectSurf* src, tagRECT* srcRect, DWORD x, DWORD y, float angle, float scale, int flags, WORD key)
{
    CRasterLock lock(this, src);
    if (!lock.Ok())
        return 0;
    // The casts let a picture start left of or above the surface: an x of 0xFFFFFFF0 becomes -16.
    RenderBitmap((int)x, (int)y, srcRect, &lock.m_dst, &lock.m_src, angle, scale, flags, key);
    return 1;
}

int CDirectSurf::Scale(CDirectSurf* src, tagRECT* srcRect, DWORD x, DWORD y, float scale, int flags, WORD key)
{
    return ScaleAndRotate(src, srcRect, x, y, 0.0f, scale, flags, key);
}

int CDirectSurf::Rotate(CDirectSurf* src, tagRECT* srcRect, DWORD x, DWORD y, float angle, int flags, WORD key)
{
    return ScaleAndRotate(src, srcRect, x, y, angle, 1.0f, flags, key);
}

int CDirectSurf::Scale(CDirectSurf* src, tagRECT* srcRect, tagRECT* dstRect, int flags, WORD key)
{
    if (!src || !dstRect)
        return 0;
    // The right and bottom edges are the last pixel, not one past it: a 640 x 480 source without a
    // rectangle gives 0, 0, 639, 479.
    tagRECT from = srcRect ? *srcRect : tagRECT { 0, 0, src->GetWidth() - 1, src->GetHeight() - 1 };
    CRasterLock lock(this, src);
    if (!lock.Ok())
        return 0;
    const tagRECT& to = *dstRect;
    // The corners run clockwise from the top left, each pairing a place on this surface with the
    // source pixel that belongs there. Keep the two halves of an entry on the same corner, or the
    // picture comes out mirrored or skewed.
    CRasterVect v[4] = {
        { (float)to.left, (float)to.top, (float)from.left, (float)from.top, { 0, 0, 0 } },
        { (float)to.right, (float)to.top, (float)from.right, (float)from.top, { 0, 0, 0 } },
        { (float)to.right, (float)to.bottom, (float)from.right, (float)from.bottom, { 0, 0, 0 } },
        { (float)to.left, (float)to.bottom, (float)from.left, (float)from.bottom, { 0, 0, 0 } },
    };
    ClipAffineMap(v, 4, &lock.m_dst, &lock.m_src, flags, key, -1, -1, -1, -1);
    return 1;
}

void CDirectSurf::DrawLine(int x1, int y1, int x2, int y2, int width, WORD colour, tagRECT clip)
{
    CRasterLock lock(this, nullptr);
    // The leading colons are needed: a plain DrawLine here would find this member and not the
    // rasteriser's function.
    if (lock.Ok())
        ::DrawLine(&lock.m_dst, x1, y1, x2, y2, width, colour, clip);
}
