// The RLE sprite's loading, encoding, decoding, saving and its run walk onto memory rows.
#include "engine/rle/RLESprite.h"

#include <cstdio>
#include <cstring>

#include "core/kit/LittleEndian.h"
#include "engine/rle/ColorLookup.h"
#include "platform/win/Array.h"
#include "platform/win/File.h"

// Holds a sprite as rows of runs and draws, unpacks, encodes and saves them. Load and Create
// replace the run data; BltBytes walks it row by row, clips each literal run and hands the piece
// to a plain copy or, pixel by pixel, to EffectPixel. Effects read the sprite's own table, which
// SetBlitType fills from these shared defaults when the caller gives none, so SetStaticLookup has
// to run before SetBlitType. A table left null makes its effect draw nothing.
CColorLookup* CRLESprite::s_pCompositeLookup = nullptr;
CColorLookup* CRLESprite::s_pDestLookup = nullptr;
CColorLookup* CRLESprite::s_pSourceLookup = nullptr;
CColorLookup* CRLESprite::s_pTransporterLookup = nullptr;
CColorLookup* CRLESprite::s_p16BitLightFXLookup = nullptr;
CColorLookup* CRLESprite::s_pDownSampleLookup = nullptr;
CColorLookup* CRLESprite::s_p8to16BitPromotionLookup = nullptr;
// A literal control byte stays below 0x80, so one run has at most 127 pixels of at most 2 bytes:
// 254 bytes. All sprites share this buffer.
BYTE CRLESprite::s_nVideoBuffer[127 * 2];

namespace {

int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

// An empty sprite is a valid state: with no run data BltBytes returns 0. The level 128 is the
// middle of the blend range, since 128 >> 3 picks level 16 of 0 to 32.
CRLESprite::CRLESprite()
    : m_Size(0, 0)
    , m_pData(nullptr)
    , m_dwDataSize(0)
    , m_dwBlitType(RLE_BLT_NORMAL)
    , m_nSFXValue(128)
    , m_pLookup(nullptr)
    , m_pPalette(nullptr)
    , m_nKeyIndex(-1)
    , m_byDataFormat(1)
    , m_byDestPixelWidth(1)
    , m_b555(0)
    , m_pRedBlend(nullptr)
    , m_pGreenBlend(nullptr)
    , m_pBlueBlend(nullptr)
{
}

CRLESprite::~CRLESprite()
{
    Free();
}

// Leaves m_Size, the key and the format as they were, so a caller that goes on using the sprite
// must set them again, as Load and Create do.
void CRLESprite::Free()
{
    delete[] m_pData;
    m_pData = nullptr;
    m_dwDataSize = 0;
    delete[] m_pPalette;
    m_pPalette = nullptr;
}

// Every check that can refuse the item stands before Free, so a failed load leaves the previous
// sprite intact. The bytes are copied, and the caller may release them afterwards.
int CRLESprite::Load(const BYTE* data, DWORD length, int depth)
{
    if (depth != 8 && depth != 16)
        return 0;
    if (!data || length < (DWORD)RLE_PID_HEADER_SIZE) {
        fprintf(stderr, "CRLESprite::Load: %u bytes hold no PID header\n", (unsigned)length);
        return 0;
    }
    DWORD flags = GetUInt32(data + 4);
    DWORD width = GetUInt32(data + 8);
    DWORD height = GetUInt32(data + 12);
    // Sizes are kept as signed ints, so anything above 0x7FFFFFFF would turn negative.
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
        fprintf(stderr, "CRLESprite::Load: size %u x %u out of range\n", (unsigned)width, (unsigned)height);
        return 0;
    }
    // What lies between the header and the optional palette is run data. An item of 1000 bytes
    // with a palette has 1000 - 32 - 768 = 200 bytes of runs.
    DWORD runSize = length - RLE_PID_HEADER_SIZE;
    bool hasPalette = (flags & RLE_PID_FLAG_PALETTE) != 0;
    if (hasPalette) {
        if (runSize < (DWORD)RLE_PALETTE_SIZE) {
            fprintf(stderr, "CRLESprite::Load: %u bytes leave no room for the palette\n", (unsigned)length);
            return 0;
        }
        runSize -= RLE_PALETTE_SIZE;
    }

    BYTE format;
    BYTE destWidth;
    // Either index flag keeps one byte a pixel even on a 16-bit display, for the effects that look
    // colours up while drawing. Without them a 16-bit load turns the runs into colours once, and
    // plain drawing can copy them.
    if (flags & (RLE_PID_FLAG_INDEXED | RLE_PID_FLAG_INDEXED2)) {
        format = 1;
        destWidth = depth == 16 ? 2 : 1;
    } else {
        format = depth == 16 ? 2 : 1;
        destWidth = format;
    }
    // Convert8To16 returns null without a palette, and by then the old sprite would already be
    // gone, so this is refused here.
    if (format == 2 && !hasPalette) {
        fprintf(stderr, "CRLESprite::Load: a sprite to convert to 16 bits has no palette\n");
        return 0;
    }

    Free();
    m_byDataFormat = 1; // the runs as stored, until converted below
    m_byDestPixelWidth = destWidth;
    m_nKeyIndex = (flags & RLE_PID_FLAG_KEY) ? (int)(GetUInt32(data + 24) & 0xFF) : -1;
    m_Size = CSize((int)width, (int)height);
    // At least one byte is allocated so that a loaded sprite without runs still has a non-null
    // m_pData, which BltBytes and Save test for.
    m_pData = new BYTE[runSize ? runSize : 1];
    memcpy(m_pData, data + RLE_PID_HEADER_SIZE, runSize);
    m_dwDataSize = runSize;
    // At 8 bits the palette belongs to the display; a 16-bit display needs it for the colours.
    if (hasPalette && depth == 16) {
        const BYTE* rgb = data + RLE_PID_HEADER_SIZE + runSize;
        m_pPalette = new PALETTEENTRY[256];
        for (int i = 0; i < 256; i++)
            m_pPalette[i] = PALETTEENTRY { rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 0 };
    }
    // Conversion reads the old runs and the palette, so both are released only afterwards. From
    // here on the colours are fixed in the display's layout at load time, and Decode and the Save
    // that builds its own header refuse the sprite.
    if (format == 2) {
        DWORD newSize = 0;
        BYTE* converted = Convert8To16(&newSize);
        delete[] m_pData;
        m_pData = converted;
        m_dwDataSize = newSize;
        delete[] m_pPalette;
        m_pPalette = nullptr;
        m_byDataFormat = 2;
    }
    return 1;
}

int CRLESprite::Load(const char* path, int depth)
{
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::typeBinary)) {
        fprintf(stderr, "CRLESprite::Load: cannot open %s\n", path ? path : "(null)");
        return 0;
    }
    unsigned long length = file.GetLength();
    BYTE* bytes = new BYTE[length ? length : 1];
    int ok = 0;
    if (file.Read(bytes, length) == length)
        ok = Load(bytes, (DWORD)length, depth);
    else
        fprintf(stderr, "CRLESprite::Load: cannot read %lu bytes of %s\n", length, path);
    delete[] bytes;
    return ok;
}

// Rows carry no length or offset, so the only way past one is to add up its runs until they cover
// the width. Pixels by which a run overshoots the width are not carried into the next row. A run
// cut short by the end of the data returns the data size, which ends the caller's walk.
DWORD CRLESprite::SkipRow(DWORD pos) const
{
    int x = 0;
    while (x < m_Size.cx && pos < m_dwDataSize) {
        BYTE b = m_pData[pos++];
        if (b >= 0x80) {
            x += b - 0x80;
        } else {
            DWORD bytes = (DWORD)b * m_byDataFormat;
            if (bytes > m_dwDataSize - pos)
                return m_dwDataSize;
            pos += bytes;
            x += b;
        }
    }
    return pos;
}

// Rectangles are inclusive, hence the - 1: a sprite 10 wide drawn at x = 5 covers columns 5 to 14.
// There is no clipping here; if any part lies off the surface, BltBytes refuses the whole draw.
int CRLESprite::BltFast(CDirectSurf* surface, int x, int y, int mirror, int invert)
{
    tagRECT dst = { x, y, x + m_Size.cx - 1, y + m_Size.cy - 1 };
    tagRECT src = { 0, 0, m_Size.cx - 1, m_Size.cy - 1 };
    return Blt(&dst, surface, &src, mirror, invert);
}

// Each effect reads and writes fixed pixel sizes, so a wrong pairing would step through the runs
// or the row at the wrong stride. Plain drawing copies bytes and needs both sizes equal.
bool CRLESprite::FormatsFit() const
{
    switch (m_dwBlitType) {
    case RLE_BLT_NORMAL:
        return m_byDataFormat == m_byDestPixelWidth;
    case RLE_BLT_COMPOSITE:
    case RLE_BLT_DEST:
    case RLE_BLT_SOURCE:
    case RLE_BLT_FILL:
    case RLE_BLT_TRANSPORTER:
        return m_byDataFormat == 1 && m_byDestPixelWidth == 1;
    case RLE_BLT_LIGHT16:
    case RLE_BLT_PROMOTE:
    case RLE_BLT_PROMOTEBLEND:
        return m_byDataFormat == 1 && m_byDestPixelWidth == 2;
    case RLE_BLT_BLEND16:
        return m_byDataFormat == 2 && m_byDestPixelWidth == 2;
    default:
        return true; // types that draw nothing
    }
}

int CRLESprite::BltBytes(tagRECT* dst, BYTE* bits, int pitch, int pixelWidth, int width, int height,
    tagRECT* src, int mirror, int invert)
{
    if (!dst || !src || !bits || !m_pData)
        return 0;
    if (src->left < 0 || src->top < 0 || src->right > m_Size.cx - 1 || src->bottom > m_Size.cy - 1)
        return 0;
    // The walk writes every pixel of the destination rectangle it is given, so that rectangle
    // must match the source and lie on the buffer.
    if (dst->right - dst->left != src->right - src->left || dst->bottom - dst->top != src->bottom - src->top
        || dst->left < 0 || dst->top < 0 || dst->right >= width || dst->bottom >= height)
        return 0;
    // Must be set before FormatsFit, TakeDisplayFormat and the ApplySFX pair, which all read it.
    m_byDestPixelWidth = (BYTE)pixelWidth;
    if (!FormatsFit())
        return 0;
    // Refreshed on each draw, so a changed display format or blend level takes effect without any
    // call on the sprite.
    TakeDisplayFormat();
    // Types that draw nothing count as success, but only after the rectangles and formats have
    // been accepted.
    if (m_dwBlitType == RLE_BLT_NONE || m_dwBlitType == RLE_BLT_DOWNSAMPLE
        || m_dwBlitType > RLE_BLT_PROMOTEBLEND)
        return 1;

    const bool plain = m_dwBlitType == RLE_BLT_NORMAL;
    const int pf = m_byDataFormat;
    const int pw = pixelWidth;
    // Sprite columns drawn, and where column x lands: mirrored, the placed rectangle shows
    // sprite column width - 1 - p at placed column p.
    const int xl = mirror ? m_Size.cx - 1 - src->right : src->left;
    // With a sprite 10 wide and source columns 2 to 4, mirroring draws sprite columns 9 - 4 = 5 to
    // 9 - 2 = 7.
    const int xr = mirror ? m_Size.cx - 1 - src->left : src->right;

    DWORD pos = 0;
    for (int y = 0; y < src->top && pos < m_dwDataSize; y++)
        pos = SkipRow(pos);
    // Inverted, rows fill the destination from its bottom up: with src->top = 3 and dst->bottom =
    // 24, sprite row 3 lands on row 24 and row 4 on row 23.
    for (int y = src->top; y <= src->bottom && pos < m_dwDataSize; y++) {
        int dy = invert ? dst->bottom - (y - src->top) : dst->top + (y - src->top);
        BYTE* row = bits + (long)dy * pitch;
        int x = 0;
        while (x < m_Size.cx && pos < m_dwDataSize) {
            BYTE b = m_pData[pos++];
            if (b >= 0x80) {
                x += b - 0x80;
                continue;
            }
            DWORD bytes = (DWORD)b * pf;
            // Comparing with the bytes left avoids an overflowing sum. Moving pos to the end stops
            // both loops, so a cut run is not drawn and nothing after it is read.
            if (bytes > m_dwDataSize - pos) {
                pos = m_dwDataSize;
                break;
            }
            const BYTE* px = m_pData + pos;
            pos += bytes;
            // The run covers x to x + b - 1, and a to e is its visible part, both ends included. A
            // run of 6 at x = 4 clipped to columns 6 to 7 gives a = 6, e = 7, two pixels, starting
            // 2 pixels into the run.
            int a = x > xl ? x : xl;
            int e = x + b - 1 < xr ? x + b - 1 : xr;
            if (a <= e) {
                int count = e - a + 1;
                if (!mirror) {
                    BYTE* d = row + (long)(dst->left + a - src->left) * pw;
                    if (plain)
                        NormalMemcpy(d, px + (a - x) * pf, count, pf);
                    else
                        ApplySFX(d, px + (a - x) * pf, count);
                } else {
                    // Sprite column e lands leftmost.
                    BYTE* d = row + (long)(dst->left + m_Size.cx - 1 - src->left - e) * pw;
                    // The source pointer still names column a, the first in memory; the reverse
                    // routines read backwards from the piece's last pixel.
                    if (plain)
                        ReverseMemcpy(d, px + (a - x) * pf, count, pf);
                    else
                        ReverseApplySFX(d, px + (a - x) * pf, count);
                }
            }
            x += b;
        }
    }
    return 1;
}

void CRLESprite::NormalMemcpy(BYTE* dst, const BYTE* src, int count, int pixelWidth)
{
    memcpy(dst, src, (size_t)count * pixelWidth);
}

// Reverses the order of pixels but keeps the bytes inside each one, so 16-bit colours stay whole.
// The two ranges must not overlap.
void CRLESprite::ReverseMemcpy(BYTE* dst, const BYTE* src, int count, int pixelWidth)
{
    for (int i = 0; i < count; i++)
        memcpy(dst + (size_t)i * pixelWidth, src + (size_t)(count - 1 - i) * pixelWidth, pixelWidth);
}

// Each channel pair picks one entry in a 32 x 32 table, destination as row and sprite as column.
// Entries already sit in their channel's bits, so an OR joins them. The tables must have been set
// by TakeDisplayFormat.
WORD CRLESprite::Blend(WORD d, WORD s) const
{
    int dr, dg, db, sr, sg, sb;
    if (m_b555) {
        dr = d >> 10 & 31, dg = d >> 5 & 31, db = d & 31;
        sr = s >> 10 & 31, sg = s >> 5 & 31, sb = s & 31;
    } else {
        // Green has six bits in 5:6:5; shifting by 6 drops the lowest, so the same 32 x 32
        // indexing serves both layouts.
        dr = d >> 11 & 31, dg = d >> 6 & 31, db = d & 31;
        sr = s >> 11 & 31, sg = s >> 6 & 31, sb = s & 31;
    }
    return (WORD)(m_pRedBlend[dr * 32 + sr] | m_pGreenBlend[dg * 32 + sg] | m_pBlueBlend[db * 32 + sb]);
}

bool CRLESprite::EffectPixel(const BYTE* old, const BYTE* src, BYTE* out) const
{
    const BYTE* t = m_pLookup ? (const BYTE*)m_pLookup->GetData() : nullptr;
    // Levels outside their range would index past the tables.
    int v = Clamp(m_nSFXValue, 0, 255);
    switch (m_dwBlitType) {
    case RLE_BLT_COMPOSITE:
        if (!t)
            return false;
        // The table is 256 rows of 256 bytes: background 3 under sprite colour 5 reads entry 3 *
        // 256 + 5 = 773.
        out[0] = t[old[0] * 256 + src[0]];
        return true;
    case RLE_BLT_DEST:
        if (!t)
            return false;
        // Only the background and the level count here; the sprite's colours are ignored and its
        // literal pixels act as a mask.
        out[0] = t[old[0] * 256 + v];
        return true;
    case RLE_BLT_SOURCE:
        if (!t)
            return false;
        out[0] = t[src[0] * 256 + v];
        return true;
    case RLE_BLT_FILL:
        out[0] = (BYTE)v;
        return true;
    case RLE_BLT_TRANSPORTER: {
        if (!t)
            return false;
        // Entries from 256 on turn a colour into a position on a scale, the first 256 turn a
        // position back into a colour. With p = 10, q = 110 and v = 51 the result is position 10 +
        // 100 * 51 / 255 = 30; v = 0 stays at the background's position and 255 reaches the
        // sprite's.
        int p = t[256 + old[0]];
        int q = t[256 + src[0]];
        out[0] = t[p + (q - p) * v / 255];
        return true;
    }
    case RLE_BLT_LIGHT16: {
        const BYTE* down = s_pDownSampleLookup ? (const BYTE*)s_pDownSampleLookup->GetData() : nullptr;
        if (!t || !down)
            return false;
        // The background colour is reduced to a 12-bit index, and the sprite pixel's upper four
        // bits choose one of 16 blocks of 4096 words. The mask keeps the index inside its block,
        // so the highest entry is 4095 + 15 * 4096 = 65535.
        WORD index = GetUInt16(down + 2 * GetUInt16(old)) & 0xFFF;
        PutInt16(out, GetUInt16(t + 2 * (index + (src[0] >> 4) * 4096)));
        return true;
    }
    case RLE_BLT_BLEND16:
        if (!m_pRedBlend)
            return false;
        PutInt16(out, Blend(GetUInt16(old), GetUInt16(src)));
        return true;
    case RLE_BLT_PROMOTE:
        if (!t)
            return false;
        PutInt16(out, GetUInt16(t + 2 * src[0]));
        return true;
    case RLE_BLT_PROMOTEBLEND:
        if (!t || !m_pRedBlend)
            return false;
        PutInt16(out, Blend(GetUInt16(old), GetUInt16(t + 2 * src[0])));
        return true;
    default:
        return false;
    }
}

// EffectPixel fails only for a missing table or an undrawable type, which is the same for a whole
// run, so a failure leaves the destination untouched. count must not exceed 127, the room in the
// shared buffer.
void CRLESprite::ApplySFX(BYTE* dst, const BYTE* src, int count)
{
    const int pw = m_byDestPixelWidth;
    memcpy(s_nVideoBuffer, dst, (size_t)count * pw);
    for (int i = 0; i < count; i++) {
        BYTE pixel[2];
        if (!EffectPixel(s_nVideoBuffer + i * pw, src + i * m_byDataFormat, pixel))
            return;
        memcpy(dst + i * pw, pixel, pw);
    }
}

void CRLESprite::ReverseApplySFX(BYTE* dst, const BYTE* src, int count)
{
    const int pw = m_byDestPixelWidth;
    memcpy(s_nVideoBuffer, dst, (size_t)count * pw);
    for (int i = 0; i < count; i++) {
        BYTE pixel[2];
        if (!EffectPixel(s_nVideoBuffer + i * pw, src + (count - 1 - i) * m_byDataFormat, pixel))
            return;
        memcpy(dst + i * pw, pixel, pw);
    }
}

// The default table's pointer is copied now, so a later SetStaticLookup does not reach this sprite
// until the type is set again. Types without a default, such as the fill, keep the previous
// lookup.
void CRLESprite::SetBlitType(DWORD type, CColorLookup* lookup)
{
    m_dwBlitType = type;
    if (lookup) {
        m_pLookup = lookup;
        return;
    }
    switch (type) {
    case RLE_BLT_COMPOSITE:
        m_pLookup = s_pCompositeLookup;
        break;
    case RLE_BLT_DEST:
        m_pLookup = s_pDestLookup;
        break;
    case RLE_BLT_SOURCE:
        m_pLookup = s_pSourceLookup;
        break;
    case RLE_BLT_TRANSPORTER:
        m_pLookup = s_pTransporterLookup;
        break;
    case RLE_BLT_LIGHT16:
        m_pLookup = s_p16BitLightFXLookup;
        break;
    case RLE_BLT_PROMOTE:
    case RLE_BLT_PROMOTEBLEND:
        m_pLookup = s_p8to16BitPromotionLookup;
        break;
    default:
        break;
    }
}

// The downsample type serves here only to name a table: the 16-bit lighting effect reads it at
// draw time, next to its own. Both promotion types share one table.
void CRLESprite::SetStaticLookup(CColorLookup* lookup, int type)
{
    switch (type) {
    case RLE_BLT_COMPOSITE:
        s_pCompositeLookup = lookup;
        break;
    case RLE_BLT_DEST:
        s_pDestLookup = lookup;
        break;
    case RLE_BLT_SOURCE:
        s_pSourceLookup = lookup;
        break;
    case RLE_BLT_TRANSPORTER:
        s_pTransporterLookup = lookup;
        break;
    case RLE_BLT_LIGHT16:
        s_p16BitLightFXLookup = lookup;
        break;
    case RLE_BLT_DOWNSAMPLE:
        s_pDownSampleLookup = lookup;
        break;
    case RLE_BLT_PROMOTE:
    case RLE_BLT_PROMOTEBLEND:
        s_p8to16BitPromotionLookup = lookup;
        break;
    default:
        break;
    }
}

// The buffer must hold width x height bytes, rows packed without padding. A sprite without a key
// fills its gaps with index 0. Data that ends early still returns 1, with the rest left at the
// fill value.
int CRLESprite::Decode(BYTE* buffer)
{
    if (!buffer || m_byDataFormat != 1)
        return 0;
    const int w = m_Size.cx;
    const BYTE key = m_nKeyIndex < 0 ? 0 : (BYTE)m_nKeyIndex;
    // Rows the run data does not reach read as transparent.
    memset(buffer, key, (size_t)w * m_Size.cy);
    DWORD pos = 0;
    for (int y = 0; y < m_Size.cy && pos < m_dwDataSize; y++) {
        BYTE* row = buffer + (size_t)y * w;
        int x = 0;
        while (x < w && pos < m_dwDataSize) {
            BYTE b = m_pData[pos++];
            int n = b & 0x7F;
            // Only the part of a run that fits the row is written, while pos and x advance by its
            // full length to stay in step with the control bytes.
            int fit = n < w - x ? n : w - x;
            if (b < 0x80) {
                if ((DWORD)n > m_dwDataSize - pos)
                    return 1;
                memcpy(row + x, m_pData + pos, fit);
                pos += n;
            }
            x += n;
        }
    }
    return 1;
}

// Runs are gathered in a growing array because their total is unknown beforehand. Each row starts
// a new run, which is what lets SkipRow find row ends by width alone.
int CRLESprite::Create(
    const BYTE* pixels, int width, int height, int pitch, int key, const PALETTEENTRY* palette)
{
    if (!pixels || width <= 0 || height <= 0)
        return 0;
    if (pitch == -1)
        pitch = width;
    CArray<unsigned char, unsigned char> out;
    out.SetSize(0, 1000);
    for (int y = 0; y < height; y++) {
        const BYTE* row = pixels + (size_t)y * pitch;
        int x = 0;
        while (x < width) {
            // The pixel is compared as an int from 0 to 255, so a key of -1 matches nothing and
            // the whole picture becomes literal runs.
            bool skip = row[x] == key;
            int n = 1;
            // A run ends at the row's edge, at a change between key and other pixels, or at 126. A
            // row of 300 key pixels becomes runs of 126, 126 and 48, stored as 0xFE, 0xFE, 0xB0.
            while (x + n < width && n < RLE_MAX_RUN && (row[x + n] == key) == skip)
                n++;
            if (skip) {
                out.Add((unsigned char)(0x80 + n));
            } else {
                out.Add((unsigned char)n);
                for (int i = 0; i < n; i++)
                    out.Add(row[x + i]);
            }
            x += n;
        }
    }
    Free();
    m_dwDataSize = (DWORD)out.GetSize();
    m_pData = new BYTE[m_dwDataSize];
    memcpy(m_pData, out.GetData(), m_dwDataSize);
    m_Size = CSize(width, height);
    m_byDataFormat = 1;
    m_nKeyIndex = key;
    if (palette) {
        m_pPalette = new PALETTEENTRY[256];
        memcpy(m_pPalette, palette, 256 * sizeof(PALETTEENTRY));
    }
    return 1;
}

int CRLESprite::Save(const char* path, int hotX, int hotY)
{
    if (m_byDataFormat != 1 || !m_pData)
        return 0;
    DWORD flags = 0x3D;
    if (m_pPalette)
        flags |= RLE_PID_FLAG_PALETTE;
    if (m_nKeyIndex != -1)
        flags |= RLE_PID_FLAG_KEY;
    // Without a key the masked word reads 255, but the key flag is then clear and Load ignores it.
    DWORD header[8] = { 0, flags, (DWORD)m_Size.cx, (DWORD)m_Size.cy, (DWORD)hotX, (DWORD)hotY,
        (DWORD)(m_nKeyIndex & 0xFF), 0 };
    return Save(path, header);
}

int CRLESprite::Save(const char* path, const DWORD header[8])
{
    if (!path || !header || !m_pData)
        return 0;
    // The flag promises 768 bytes behind the runs, which Load would take off the run data if they
    // were absent.
    if ((header[1] & RLE_PID_FLAG_PALETTE) && !m_pPalette)
        return 0;
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
        fprintf(stderr, "CRLESprite::Save: cannot create %s\n", path);
        return 0;
    }
    BYTE head[RLE_PID_HEADER_SIZE];
    for (int i = 0; i < 8; i++)
        PutInt32(head + 4 * i, header[i]);
    bool ok = file.Write(head, sizeof head) == (long)sizeof head
        && file.Write(m_pData, m_dwDataSize) == (long)m_dwDataSize;
    if (ok && (header[1] & RLE_PID_FLAG_PALETTE)) {
        BYTE rgb[RLE_PALETTE_SIZE];
        for (int i = 0; i < 256; i++) {
            rgb[3 * i] = m_pPalette[i].peRed;
            rgb[3 * i + 1] = m_pPalette[i].peGreen;
            rgb[3 * i + 2] = m_pPalette[i].peBlue;
        }
        ok = file.Write(rgb, sizeof rgb) == (long)sizeof rgb;
    }
    // Closing can fail as well, so success is decided only after it.
    if (file.Close() != 0)
        ok = false;
    if (!ok)
        fprintf(stderr, "CRLESprite::Save: cannot write %s\n", path);
    return ok ? 1 : 0;
}
