// The RLE sprite's meeting points with the display's surfaces: drawing onto a locked surface,
// encoding one, and the 16-bit colours and blend tables of the display's format.
#include <cstdio>
#include <cstring>

#include "engine/rle/RLESprite.h"
#include "platform/ddraw/DirectSurf.h"

int CRLESprite::Blt(tagRECT* dst, CDirectSurf* surface, tagRECT* src, int mirror, int invert)
{
    if (!surface || !dst || !src)
        return 0;
    int pixelWidth = (int)surface->GetMemPixelWidth();
    // The runs hold 1- or 2-byte pixels; on wider surfaces they would make no picture.
    if (pixelWidth != 1 && pixelWidth != 2)
        return 0;
    BYTE* bits = surface->LockBytes(nullptr);
    if (!bits) {
        fprintf(stderr, "CRLESprite::Blt: cannot lock a %d x %d surface\n", surface->GetWidth(),
            surface->GetHeight());
        return 0;
    }
    int ok = BltBytes(dst, bits, surface->GetPitch(), pixelWidth, surface->GetWidth(), surface->GetHeight(),
        src, mirror, invert);
    surface->Unlock();
    return ok;
}

void CRLESprite::TakeDisplayFormat()
{
    if (m_byDestPixelWidth == 2)
        m_b555 = CDirectSurf::s_dwRedRightShift == 3 && CDirectSurf::s_dwGreenRightShift == 3
            && CDirectSurf::s_dwBlueRightShift == 3 && CDirectSurf::s_dwRedLeftShift == 10
            && CDirectSurf::s_dwGreenLeftShift == 5;
    if (m_dwBlitType == RLE_BLT_BLEND16 || m_dwBlitType == RLE_BLT_PROMOTEBLEND)
        SetBlendTables();
}

void CRLESprite::SetBlendTables()
{
    int v = m_nSFXValue < 0 ? 0 : (m_nSFXValue > 256 ? 256 : m_nSFXValue);
    int level = v >> 3;
    m_pRedBlend = &CDirectSurf::s_wAlphaRedLookup[level][0][0];
    m_pGreenBlend = &CDirectSurf::s_wAlphaGreenLookup[level][0][0];
    m_pBlueBlend = &CDirectSurf::s_wAlphaBlueLookup[level][0][0];
}

int CRLESprite::Create(CDirectSurf* surface, int key, const PALETTEENTRY* palette)
{
    if (!surface)
        return 0;
    // The encoder reads one byte a pixel.
    if (surface->GetMemPixelWidth() != 1)
        return 0;
    BYTE* bits = surface->LockBytes(nullptr);
    if (!bits)
        return 0;
    int ok = Create(bits, surface->GetWidth(), surface->GetHeight(), surface->GetPitch(), key, palette);
    surface->Unlock();
    return ok;
}

BYTE* CRLESprite::Convert8To16(DWORD* newSize)
{
    if (!m_pPalette)
        return nullptr;
    WORD colours[256];
    for (int i = 0; i < 256; i++)
        colours[i] = CDirectSurf::RgbToWord(m_pPalette[i].peRed, m_pPalette[i].peGreen, m_pPalette[i].peBlue);

    // Rows need no tracking: a control byte means the same wherever a row ends. Two passes, one
    // to size the result and one to write it; a run cut short by the end of the data ends it.
    DWORD size = 0;
    for (int pass = 0; pass < 2; pass++) {
        BYTE* out = pass ? new BYTE[size ? size : 1] : nullptr;
        DWORD pos = 0;
        DWORD put = 0;
        while (pos < m_dwDataSize) {
            BYTE b = m_pData[pos];
            if (b >= 0x80) {
                if (out)
                    out[put] = b;
                put++;
                pos++;
                continue;
            }
            if ((DWORD)b > m_dwDataSize - pos - 1)
                break;
            if (out) {
                out[put] = b;
                for (int i = 0; i < b; i++) {
                    WORD c = colours[m_pData[pos + 1 + i]];
                    out[put + 1 + 2 * i] = (BYTE)c;
                    out[put + 2 + 2 * i] = (BYTE)(c >> 8);
                }
            }
            put += 1 + 2 * (DWORD)b;
            pos += 1 + b;
        }
        if (out) {
            *newSize = put;
            return out;
        }
        size = put;
    }
    return nullptr;
}
