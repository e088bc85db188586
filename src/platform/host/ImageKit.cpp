// The image kit's in-memory picture: creation, pixel and alpha access, depth raising, and the choice of
// decoder by format code.
#include "platform/host/ImageKit.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {

// Each side is checked against kMaxSide before the product is formed, and a zero side is refused.
bool ImageSizeAllowed(unsigned long width, unsigned long height)
{
    return width >= 1 && height >= 1 && width <= CxImage::kMaxSide && height <= CxImage::kMaxSide
        && width * height <= CxImage::kMaxPixels;
}

} // namespace host

CxImage::CxImage()
    : m_dwWidth(0)
    , m_dwHeight(0)
    , m_dwBpp(0)
    , m_dwEffWidth(0)
    , m_dwType(0)
    , m_pBits(nullptr)
    , m_pAlpha(nullptr)
{
    memset(m_palette, 0, sizeof(m_palette));
    m_szLastError[0] = 0;
}

CxImage::CxImage(unsigned long type)
    : CxImage()
{
    m_dwType = type;
}

// A constructor cannot return Decode's result, so after a failure the object is simply an empty
// picture with no pixel buffer.
CxImage::CxImage(const unsigned char* buffer, unsigned long size, unsigned long format)
    : CxImage()
{
    Decode(buffer, size, format);
}

CxImage::CxImage(unsigned long width, unsigned long height, unsigned long bpp, unsigned long type)
    : CxImage()
{
    Create(width, height, bpp, type);
}

CxImage::~CxImage()
{
    Destroy();
}

// Leaves m_dwType and m_szLastError alone, so a message written by Fail outlives the picture it
// describes.
void CxImage::Destroy()
{
    free(m_pBits);
    free(m_pAlpha);
    m_pBits = nullptr;
    m_pAlpha = nullptr;
    m_dwWidth = m_dwHeight = m_dwBpp = m_dwEffWidth = 0;
    memset(m_palette, 0, sizeof(m_palette));
}

// Always returns false, so a caller can empty the picture, record the reason and leave in one
// statement.
bool CxImage::Fail(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(m_szLastError, sizeof(m_szLastError), fmt, ap);
    va_end(ap);
    Destroy();
    return false;
}

bool CxImage::Create(unsigned long width, unsigned long height, unsigned long bpp, unsigned long type)
{
    Destroy();
    m_dwType = type;
    if (bpp != 8 && bpp != 24 && bpp != 32)
        return Fail("image depth %lu is not 8, 24 or 32 bits", bpp);
    if (!host::ImageSizeAllowed(width, height))
        return Fail("image size %lu x %lu is out of range", width, height);
    // Rows are padded to whole 32-bit words: 5 pixels at 24 bits are 120 bits, which round up to 4
    // words, so a row takes 16 bytes with 1 of padding.
    unsigned long effWidth = ((width * bpp + 31) / 32) * 4;
    m_pBits = (unsigned char*)calloc(effWidth, height);
    if (!m_pBits)
        return Fail("no memory for a %lu x %lu image", width, height);
    // The dimensions are set only once the buffer exists, so a failed Create leaves them at zero.
    m_dwWidth = width;
    m_dwHeight = height;
    m_dwBpp = bpp;
    m_dwEffWidth = effWidth;
    if (bpp == 8)
        SetGrayPalette();
    m_szLastError[0] = 0;
    return true;
}

// The old picture is freed before the bytes are read, so buffer must not point into this object's
// own pixels or alpha.
bool CxImage::Decode(const unsigned char* buffer, unsigned long size, unsigned long format)
{
    Destroy();
    m_dwType = format;
    if (!buffer || size == 0)
        return Fail("no bytes to decode");
    bool ok;
    switch (format) {
    case CXIMAGE_FORMAT_PNG:
        ok = host::DecodePng(*this, buffer, size);
        break;
    case CXIMAGE_FORMAT_JPG:
        ok = host::DecodeJpeg(*this, buffer, size);
        break;
    case CXIMAGE_FORMAT_JP2:
        ok = host::DecodeJp2(*this, buffer, size);
        break;
    case CXIMAGE_FORMAT_TGA:
        ok = host::DecodeTga(*this, buffer, size);
        break;
    case CXIMAGE_FORMAT_PCX:
        ok = host::DecodePcx(*this, buffer, size);
        break;
    default:
        return Fail("unknown image format %lu", format);
    }
    // A decoder may stop after creating the picture, so whatever it left is dropped.
    if (!ok) {
        Destroy();
        return false;
    }
    // Create overwrites m_dwType with its own argument, so the format is set again in case the
    // decoder called it.
    m_dwType = format;
    m_szLastError[0] = 0;
    return true;
}

// The row pointer goes stale once Create, Decode, Destroy or a depth change by IncreaseBpp frees
// the buffer.
unsigned char* CxImage::GetBits(unsigned long row)
{
    if (!m_pBits || row >= m_dwHeight)
        return nullptr;
    return m_pBits + row * m_dwEffWidth;
}

void CxImage::SetPaletteColor(unsigned char index, RGBQUAD colour)
{
    m_palette[index] = colour;
}

void CxImage::SetGrayPalette()
{
    for (int i = 0; i < 256; i++)
        m_palette[i] = RGBQUAD { (BYTE)i, (BYTE)i, (BYTE)i, 0 };
}

// Only 8 to 24 bits is converted; asking for the present depth succeeds without work. Any failure
// leaves the picture as it was. The alpha plane needs no change, as it holds one byte a pixel at
// every depth.
bool CxImage::IncreaseBpp(unsigned long bpp)
{
    if (!m_pBits)
        return false;
    if (bpp == m_dwBpp)
        return true;
    if (bpp != 24 || m_dwBpp != 8)
        return false;
    unsigned long effWidth = ((m_dwWidth * 24 + 31) / 32) * 4;
    unsigned char* bits = (unsigned char*)malloc(effWidth * m_dwHeight);
    if (!bits)
        return false;
    for (unsigned long y = 0; y < m_dwHeight; y++) {
        const unsigned char* src = m_pBits + y * m_dwEffWidth;
        unsigned char* dst = bits + y * effWidth;
        for (unsigned long x = 0; x < m_dwWidth; x++) {
            const RGBQUAD& c = m_palette[src[x]];
            dst[3 * x] = c.rgbBlue;
            dst[3 * x + 1] = c.rgbGreen;
            dst[3 * x + 2] = c.rgbRed;
        }
        // malloc does not clear the padding, so it is zeroed here, as calloc does in Create.
        memset(dst + 3 * m_dwWidth, 0, effWidth - 3 * m_dwWidth);
    }
    free(m_pBits);
    m_pBits = bits;
    m_dwEffWidth = effWidth;
    m_dwBpp = 24;
    return true;
}

RGBQUAD CxImage::GetPixelColor(long x, long y, bool bGetAlpha) const
{
    RGBQUAD c = { 0, 0, 0, 0 };
    if (!Inside(x, y))
        return c;
    const unsigned char* p = m_pBits + (unsigned long)y * m_dwEffWidth;
    switch (m_dwBpp) {
    case 8:
        c = m_palette[p[x]];
        break;
    case 24:
        p += 3 * x;
        c = RGBQUAD { p[0], p[1], p[2], 0 };
        break;
    case 32:
        p += 4 * x;
        c = RGBQUAD { p[0], p[1], p[2], p[3] };
        break;
    }
    // The separate plane takes precedence over the fourth byte of a 32-bit pixel; without a plane
    // that byte is returned even when bGetAlpha is false.
    if (bGetAlpha && m_pAlpha)
        c.rgbReserved = AlphaGet(x, y);
    return c;
}

// Takes the smallest sum of squared channel differences, the lowest index winning a tie. With the
// gray palette, red 10, green 20, blue 30 gives index 20, at distance 100 + 0 + 100 = 200.
unsigned char CxImage::NearestIndex(RGBQUAD colour) const
{
    int best = 0;
    long bestDist = -1;
    for (int i = 0; i < 256; i++) {
        long dr = (long)colour.rgbRed - m_palette[i].rgbRed;
        long dg = (long)colour.rgbGreen - m_palette[i].rgbGreen;
        long db = (long)colour.rgbBlue - m_palette[i].rgbBlue;
        long d = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || d < bestDist) {
            best = i;
            bestDist = d;
            if (d == 0)
                break;
        }
    }
    return (unsigned char)best;
}

// At 8 bits every call searches the palette, and the stored colour is only the nearest entry. With
// bSetAlpha a 32-bit picture that also has a plane gets the alpha in both places.
void CxImage::SetPixelColor(long x, long y, RGBQUAD colour, bool bSetAlpha)
{
    if (!Inside(x, y))
        return;
    unsigned char* p = m_pBits + (unsigned long)y * m_dwEffWidth;
    switch (m_dwBpp) {
    case 8:
        p[x] = NearestIndex(colour);
        break;
    case 24:
        p += 3 * x;
        p[0] = colour.rgbBlue;
        p[1] = colour.rgbGreen;
        p[2] = colour.rgbRed;
        break;
    case 32:
        p += 4 * x;
        p[0] = colour.rgbBlue;
        p[1] = colour.rgbGreen;
        p[2] = colour.rgbRed;
        if (bSetAlpha)
            p[3] = colour.rgbReserved;
        break;
    }
    if (bSetAlpha && m_pAlpha)
        AlphaSet(x, y, colour.rgbReserved);
}

// An existing plane is kept with its values; a new one starts at 255 throughout.
bool CxImage::AlphaCreate()
{
    if (!m_pBits)
        return false;
    if (m_pAlpha)
        return true;
    m_pAlpha = (unsigned char*)malloc(m_dwWidth * m_dwHeight);
    if (!m_pAlpha)
        return false;
    memset(m_pAlpha, 255, m_dwWidth * m_dwHeight);
    return true;
}

void CxImage::AlphaDelete()
{
    free(m_pAlpha);
    m_pAlpha = nullptr;
}

// A result of 0 can mean a stored zero, no plane, or a point outside the picture.
unsigned char CxImage::AlphaGet(long x, long y) const
{
    if (!m_pAlpha || !Inside(x, y))
        return 0;
    // Plane rows have no padding, so the stride is m_dwWidth, not m_dwEffWidth: in a picture 5
    // wide, point (2, 3) is byte 17.
    return m_pAlpha[(unsigned long)y * m_dwWidth + x];
}

void CxImage::AlphaSet(long x, long y, unsigned char alpha)
{
    if (m_pAlpha && Inside(x, y))
        m_pAlpha[(unsigned long)y * m_dwWidth + x] = alpha;
}

// The pointer can be advanced from one row straight into the next, and is valid until AlphaDelete
// or Destroy frees the plane.
unsigned char* CxImage::AlphaGetPointer(long x, long y)
{
    if (!m_pAlpha || !Inside(x, y))
        return nullptr;
    return m_pAlpha + (unsigned long)y * m_dwWidth + x;
}
