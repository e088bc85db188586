// The import of decoded picture rows into a surface: a plain copy when the depths agree, else one
// of the converters between 8, 16, 24 and 32 bits (the 32-bit ones turn the picture colour key
// into alpha 0), and the run decoders. The pixel loops are in PixelRows.cpp; here the surface is
// locked, checked and brought up to date.
#include "platform/ddraw/DirectSurf.h"

#include "platform/ddraw/PixelRows.h"

// Copies rows of m_nMemWidth bytes without looking at the pixels, so the data must already have
// the surface's depth. A null pointer or a failed lock returns 0.
int CDirectSurf::CopyPixels(BYTE* data, int order)
{
    if (!data)
        return 0;
    // The surface chosen here has to be the one that is locked, unlocked and passed to
    // FinishWrite, so it is kept in a local.
    DIRECTDRAWSURFACE3* target = WriteTarget();
    BYTE* base = Internal_LockBytes(target, nullptr);
    if (!base)
        return 0;
    // A stride of 0 means that source rows follow each other without padding.
    long step = m_nSrcStride ? m_nSrcStride : m_nMemWidth;
    pixrows::CopyRows(base, GetPitch(), data, step, m_nMemWidth, GetHeight(), order);
    Internal_Unlock(target);
    // FinishWrite comes after the unlock here and in every other import path.
    FinishWrite(target, nullptr);
    return 1;
}

// Chooses by surface depth first, then by source depth. A pair without a converter, such as 16 to
// 32 or any 32-bit source for another depth, returns 0 before anything is locked. Conversions to
// or from 8 bits need a palette; the others take none.
int CDirectSurf::ConvertCopyPixels(BYTE* data, int sourceDepth, PALETTEENTRY* palette, int order)
{
    if (sourceDepth == m_nDepth)
        return CopyPixels(data, order);
    switch (m_nDepth) {
    case 8:
        if (sourceDepth == 16)
            return ConvertCopyPixels16To8(data, palette, order);
        if (sourceDepth == 24)
            return ConvertCopyPixels24To8(data, palette, order);
        return 0;
    case 16:
        if (sourceDepth == 8)
            return ConvertCopyPixels8To16(data, palette, order);
        if (sourceDepth == 24)
            return ConvertCopyPixels24To16(data, order);
        return 0;
    case 24:
        if (sourceDepth == 8)
            return ConvertCopyPixels8To24(data, palette, order);
        if (sourceDepth == 16)
            return ConvertCopyPixels16To24(data, order);
        return 0;
    case 32:
        if (sourceDepth == 8)
            return ConvertCopyPixels8To32(data, palette, order);
        if (sourceDepth == 24)
            return ConvertCopyPixels24To32(data, order);
        return 0;
    default:
        return 0;
    }
}

// Returns the locked pixels, or null if there is nothing to write to. *target is set only once the
// checks have passed, so a caller may use it only after a non-null result, and must then call
// EndImport to release the lock.
BYTE* CDirectSurf::BeginImport(int targetDepth, const void* data, DIRECTDRAWSURFACE3** target)
{
    // Each converter writes pixels of its own target depth, so it refuses a surface of another.
    if (!data || m_nDepth != targetDepth)
        return nullptr;
    *target = WriteTarget();
    return Internal_LockBytes(*target, nullptr);
}

// The fixed result of 1 lets a converter end with this call, since after a successful lock it has
// no failure left to report.
int CDirectSurf::EndImport(DIRECTDRAWSURFACE3* target)
{
    Internal_Unlock(target);
    FinishWrite(target, nullptr);
    return 1;
}

// The palette is tested before BeginImport, so this early return cannot leave the surface locked.
// The other palette converters keep the same order.
int CDirectSurf::ConvertCopyPixels16To8(BYTE* data, PALETTEENTRY* palette, int order)
{
    if (!palette)
        return 0;
    DIRECTDRAWSURFACE3* target;
    BYTE* base = BeginImport(8, data, &target);
    if (!base)
        return 0;
    pixrows::Convert16To8(base, GetPitch(), data, GetWidth(), GetHeight(), palette, order);
    return EndImport(target);
}

int CDirectSurf::ConvertCopyPixels24To8(BYTE* data, PALETTEENTRY* palette, int order)
{
    if (!palette)
        return 0;
    DIRECTDRAWSURFACE3* target;
    BYTE* base = BeginImport(8, data, &target);
    if (!base)
        return 0;
    // Without a stride the rows of three-byte pixels follow each other.
    long step = m_nSrcStride ? m_nSrcStride : 3L * GetWidth();
    pixrows::Convert24To8(base, GetPitch(), data, step, GetWidth(), GetHeight(), palette, order);
    return EndImport(target);
}

int CDirectSurf::ConvertCopyPixels8To16(BYTE* data, PALETTEENTRY* palette, int order)
{
    if (!palette)
        return 0;
    DIRECTDRAWSURFACE3* target;
    BYTE* base = BeginImport(16, data, &target);
    if (!base)
        return 0;
    pixrows::Convert8To16(base, GetPitch(), data, GetWidth(), GetHeight(), palette, order);
    return EndImport(target);
}

int CDirectSurf::ConvertCopyPixels24To16(BYTE* data, int order)
{
    DIRECTDRAWSURFACE3* target;
    BYTE* base = BeginImport(16, data, &target);
    if (!base)
        return 0;
    // For a width of 5, packed rows are 15 bytes apart, while rows padded to four bytes need a
    // stride of 16.
    long step = m_nSrcStride ? m_nSrcStride : 3L * GetWidth();
    pixrows::Convert24To16(base, GetPitch(), data, step, GetWidth(), GetHeight(), order);
    return EndImport(target);
}

int CDirectSurf::ConvertCopyPixels8To24(BYTE* data, PALETTEENTRY* palette, int order)
{
    if (!palette)
        return 0;
    DIRECTDRAWSURFACE3* target;
    BYTE* base = BeginImport(24, data, &target);
    if (!base)
        return 0;
    pixrows::Convert8To24(base, GetPitch(), data, GetWidth(), GetHeight(), palette, order);
    return EndImport(target);
}

// Both depths hold their colours directly, so no palette is involved.
int CDirectSurf::ConvertCopyPixels16To24(BYTE* data, int order)
{
    DIRECTDRAWSURFACE3* target;
    BYTE* base = BeginImport(24, data, &target);
    if (!base)
        return 0;
    pixrows::Convert16To24(base, GetPitch(), data, GetWidth(), GetHeight(), order);
    return EndImport(target);
}

// The palette gives the colours of the 8-bit source. The colour key is static, shared by all
// surfaces, so it must have its value before the import starts.
int CDirectSurf::ConvertCopyPixels8To32(BYTE* data, PALETTEENTRY* palette, int order)
{
    if (!palette)
        return 0;
    DIRECTDRAWSURFACE3* target;
    BYTE* base = BeginImport(32, data, &target);
    if (!base)
        return 0;
    // The readers pad 8-bit rows (to an even or a four-byte length); the stride they set says how.
    long step = m_nSrcStride ? m_nSrcStride : GetWidth();
    pixrows::Convert8To32(
        base, GetPitch(), data, step, GetWidth(), GetHeight(), palette, order, s_dwImportColorKey);
    return EndImport(target);
}

int CDirectSurf::ConvertCopyPixels24To32(BYTE* data, int order)
{
    DIRECTDRAWSURFACE3* target;
    BYTE* base = BeginImport(32, data, &target);
    if (!base)
        return 0;
    pixrows::Convert24To32(
        base, GetPitch(), data, m_nSrcStride, GetWidth(), GetHeight(), order, s_dwImportColorKey);
    return EndImport(target);
}

// Without a palette the answer is 0, which a caller cannot tell from a real match at entry 0.
int CDirectSurf::GetNearestColor(PALETTEENTRY* palette, BYTE r, BYTE g, BYTE b)
{
    return palette ? pixrows::NearestColor(palette, r, g, b) : 0;
}

// Copies upwards one byte at a time, so overlapping buffers are fine when dst lies below src. With
// dst a little above src, bytes already copied would be read again. A count of zero or less copies
// nothing.
void CDirectSurf::NormalMemcpy(BYTE* dst, BYTE* src, int count)
{
    for (int i = 0; i < count; i++)
        dst[i] = src[i];
}

// Decodes straight into the locked surface, which must therefore be 8 bits deep and already have
// the picture's size, as the decoder takes width and height from it.
int CDirectSurf::UnpackPcxData8(BYTE* data, DWORD size)
{
    if (!data || m_nDepth != 8)
        return 0;
    DIRECTDRAWSURFACE3* target = WriteTarget();
    BYTE* base = Internal_LockBytes(target, nullptr);
    if (!base)
        return 0;
    // A false result still goes through the unlock and FinishWrite, so whatever was decoded stays
    // on the surface and the returned 0 is the only sign of it.
    bool whole = pixrows::UnpackRuns8(base, GetPitch(), GetWidth(), GetHeight(), data, size);
    Internal_Unlock(target);
    FinishWrite(target, nullptr);
    return whole ? 1 : 0;
}

// The same sequence for a 24-bit surface; no conversion is tried, so any other depth is refused
// before the lock.
int CDirectSurf::UnpackPcxData24(BYTE* data, DWORD size)
{
    if (!data || m_nDepth != 24)
        return 0;
    DIRECTDRAWSURFACE3* target = WriteTarget();
    BYTE* base = Internal_LockBytes(target, nullptr);
    if (!base)
        return 0;
    bool whole = pixrows::UnpackRuns24(base, GetPitch(), GetWidth(), GetHeight(), data, size);
    Internal_Unlock(target);
    FinishWrite(target, nullptr);
    return whole ? 1 : 0;
}
