// A sprite kept as run-length coded rows instead of a surface: transparent stretches cost one byte
// and drawing skips them outright. Pictures whose PID header marks an RLE body become one; it
// draws onto 8- and 16-bit surfaces, plain, mirrored or upside down, clipped to a rectangle,
// optionally through a colour effect (lookup mixes for 8-bit displays; lighting, palette
// promotion and blending for 16-bit ones).
#pragma once
#include "platform/ddraw/DDrawTypes.h"
#include "platform/win/Rect.h"
#include "platform/win/WinTypes.h"

class CColorLookup;
class CDirectSurf;

// PID header flags the sprite reads.
enum {
    RLE_PID_FLAG_RLE = 0x20, // the body is run-length coded
    RLE_PID_FLAG_INDEXED = 0x40, // keep 8-bit indices on a 16-bit display
    RLE_PID_FLAG_PALETTE = 0x80, // a 768-byte palette follows the runs
    RLE_PID_FLAG_KEY = 0x100, // word 6 holds the key index
    RLE_PID_FLAG_INDEXED2 = 0x200, // as 0x40
};

// Blit types: what a literal run's pixels do to the destination.
enum {
    RLE_BLT_NONE = 0,
    RLE_BLT_NORMAL = 1,
    RLE_BLT_COMPOSITE = 2,
    RLE_BLT_DEST = 3,
    RLE_BLT_SOURCE = 4,
    RLE_BLT_FILL = 5,
    RLE_BLT_TRANSPORTER = 6,
    RLE_BLT_LIGHT16 = 7,
    RLE_BLT_BLEND16 = 8,
    RLE_BLT_DOWNSAMPLE = 9,
    RLE_BLT_PROMOTE = 10,
    RLE_BLT_PROMOTEBLEND = 11,
};

const int RLE_PID_HEADER_SIZE = 32;
const int RLE_PALETTE_SIZE = 768;
// The encoder's longest run; a reader takes up to 127.
const int RLE_MAX_RUN = 126;

class CRLESprite {
public:
    CRLESprite();
    ~CRLESprite();
    CRLESprite(const CRLESprite&) = delete;
    CRLESprite& operator=(const CRLESprite&) = delete;

    // A whole PID item (header, runs, optional palette) for a display of depth 8 or 16 bits.
    int Load(const BYTE* data, DWORD length, int depth);
    int Load(const char* path, int depth);

    // Rectangles are inclusive and of one size. The source is in the sprite's placed rectangle;
    // with the invert flag its rows count from the sprite's bottom.
    int Blt(tagRECT* dst, CDirectSurf* surface, tagRECT* src, int mirror, int invert);
    int BltFast(CDirectSurf* surface, int x, int y, int mirror, int invert);
    // The same walk onto plain memory rows: pixelWidth bytes a pixel, pitch bytes a row, of a
    // buffer width x height pixels. Blt locks the surface and comes here.
    int BltBytes(tagRECT* dst, BYTE* bits, int pitch, int pixelWidth, int width, int height, tagRECT* src,
        int mirror, int invert);

    void SetBlitType(DWORD type, CColorLookup* lookup);
    void SetColorLookup(CColorLookup* lookup) { m_pLookup = lookup; }
    void SetSFXValue(int value) { m_nSFXValue = value; }
    DWORD GetBlitType() const { return m_dwBlitType; }
    int GetSFXValue() const { return m_nSFXValue; }
    CColorLookup* GetColorLookup() const { return m_pLookup; }
    int GetKeyIndex() const { return m_nKeyIndex; }
    int GetWidth() const { return m_Size.cx; }
    int GetHeight() const { return m_Size.cy; }
    DWORD GetMemSize() const { return m_dwDataSize; }
    int GetDataFormat() const { return m_byDataFormat; }
    const BYTE* GetData() const { return m_pData; }
    const PALETTEENTRY* GetPalette() const { return m_pPalette; }

    static void SetStaticLookup(CColorLookup* lookup, int type);

    // Unpacks an 8-bit sprite into width x height bytes.
    int Decode(BYTE* buffer);
    // Encodes 8-bit pixels; pitch -1 means the width; key -1 means none; palette of 256 or null.
    int Create(const BYTE* pixels, int width, int height, int pitch, int key, const PALETTEENTRY* palette);
    int Create(CDirectSurf* surface, int key, const PALETTEENTRY* palette);
    // Writes an 8-bit sprite as a PID file.
    int Save(const char* path, int hotX, int hotY);
    int Save(const char* path, const DWORD header[8]);

    // The 16-bit form of the 8-bit runs through the palette, in the display's colours; null when
    // there is no palette. The caller owns the result.
    BYTE* Convert8To16(DWORD* newSize);

    static void NormalMemcpy(BYTE* dst, const BYTE* src, int count, int pixelWidth);
    static void ReverseMemcpy(BYTE* dst, const BYTE* src, int count, int pixelWidth);
    // One clipped piece of a literal run through the current effect; dst is the piece's leftmost
    // destination pixel, src its first sprite pixel.
    void ApplySFX(BYTE* dst, const BYTE* src, int count);
    void ReverseApplySFX(BYTE* dst, const BYTE* src, int count);

    static CColorLookup* s_pCompositeLookup;
    static CColorLookup* s_pDestLookup;
    static CColorLookup* s_pSourceLookup;
    static CColorLookup* s_pTransporterLookup;
    static CColorLookup* s_p16BitLightFXLookup;
    static CColorLookup* s_pDownSampleLookup;
    static CColorLookup* s_p8to16BitPromotionLookup;
    // The old destination pixels of one run, read once before an effect overwrites them.
    static BYTE s_nVideoBuffer[127 * 2];

private:
    void Free();
    // The offset after the row of runs that starts at pos.
    DWORD SkipRow(DWORD pos) const;
    // Whether this blit type can draw the sprite's data onto the current destination width.
    bool FormatsFit() const;
    // The effect's new pixel for old destination and sprite pixels, false when nothing is drawn.
    bool EffectPixel(const BYTE* old, const BYTE* src, BYTE* out) const;
    WORD Blend(WORD d, WORD s) const;
    // The 5:5:5 flag and the blend tables of the current display format and blend level.
    void TakeDisplayFormat();
    void SetBlendTables();

    CSize m_Size;
    BYTE* m_pData; // owned run data
    DWORD m_dwDataSize;
    DWORD m_dwBlitType;
    int m_nSFXValue; // 0..255 for the lookup effects, 0..256 for the blends
    CColorLookup* m_pLookup; // not owned
    PALETTEENTRY* m_pPalette; // owned, 256 entries, or null
    int m_nKeyIndex; // -1 when none
    BYTE m_byDataFormat; // bytes a pixel in the run data: 1 indices, 2 16-bit colours
    BYTE m_byDestPixelWidth; // bytes a pixel of the surface drawn onto
    int m_b555; // the 16-bit destination is 5:5:5 rather than 5:6:5
    const WORD* m_pRedBlend; // the 32 x 32 blocks of the current blend level
    const WORD* m_pGreenBlend;
    const WORD* m_pBlueBlend;
};
