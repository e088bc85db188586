// The image kit: the in-memory picture that PNG, JPEG, JPEG 2000, TGA and PCX files decode into, that
// a custom decoder (the game's image scripts) fills, and that the surfaces copy their pixels from.
// Rows are stored bottom row first, each padded to a multiple of 4 bytes; 24-bit pixels are blue,
// green, red; 8-bit pixels index a 256-entry palette. An optional alpha channel is kept apart, one
// byte per pixel in rows of exactly width bytes, also bottom row first. Coordinates count y from the
// bottom row. The decoders sit over libpng, libjpeg and OpenJPEG (ImageKitPng.cpp, ImageKitJpeg.cpp,
// ImageKitJp2.cpp) and our own TGA and PCX readers; they read only the bytes they are given.
#pragma once
#include "std/FixedTypes.h"

// Format codes of the kit.
enum {
    CXIMAGE_FORMAT_UNKNOWN = 0,
    CXIMAGE_FORMAT_JPG = 3,
    CXIMAGE_FORMAT_PNG = 4,
    CXIMAGE_FORMAT_TGA = 6,
    CXIMAGE_FORMAT_PCX = 7,
    CXIMAGE_FORMAT_JP2 = 10,
};

// How Rotate2 and Resample2 compute a pixel from the source pixels around its position.
enum InterpolationMethod {
    IM_NEAREST_NEIGHBOUR = 1,
    IM_BILINEAR = 2,
    IM_BSPLINE = 3,
    IM_BICUBIC = 4,
    IM_BICUBIC2 = 5,
    IM_LANCZOS = 6,
    IM_BOX = 7,
    IM_HERMITE = 8,
    IM_HAMMING = 9,
    IM_SINC = 10,
    IM_BLACKMAN = 11,
    IM_BESSEL = 12,
    IM_GAUSSIAN = 13,
    IM_QUADRATIC = 14,
    IM_MITCHELL = 15,
    IM_CATROM = 16,
};

// What a source pixel outside the picture counts as, when a filter reaches past the edge or a
// rotated picture leaves corners uncovered.
enum OverflowMethod {
    OM_COLOR = 1, // the given colour, opaque
    OM_BACKGROUND = 2, // the given colour too: the kit keeps no background colour of its own
    OM_TRANSPARENT = 3, // fully transparent (the result gets an alpha channel)
    OM_WRAP = 4, // the picture tiled
    OM_REPEAT = 5, // the nearest edge pixel
    OM_MIRROR = 6, // the picture reflected at its edges
};

class CxImage {
public:
    // Pictures larger than this on a side, or in all, are refused before anything is allocated for
    // them, so a lying header cannot ask for gigabytes.
    static constexpr unsigned long kMaxSide = 16384;
    static constexpr unsigned long kMaxPixels = 32u * 1024 * 1024;

    // An empty image of no type (not valid).
    CxImage();
    // An empty image that records type, for a custom decoder to fill.
    explicit CxImage(unsigned long type);
    // Decodes an in-memory file of the given format; an image that is not valid when that fails.
    CxImage(const unsigned char* buffer, unsigned long size, unsigned long format);
    // A new image with every pixel (and palette entry) 0; not valid when Create fails.
    CxImage(unsigned long width, unsigned long height, unsigned long bpp, unsigned long type = 0);
    ~CxImage();
    CxImage(const CxImage&) = delete;
    CxImage& operator=(const CxImage&) = delete;

    // Replaces the picture with a new one of 8, 24 or 32 bits per pixel, every byte 0 and no alpha
    // channel; an 8-bit image gets a grey palette. False (and the image empty) for a bad size or depth
    // or when the memory cannot be had.
    bool Create(unsigned long width, unsigned long height, unsigned long bpp, unsigned long type = 0);
    // Replaces the picture with the decoded file. False, with the image empty and the reason in
    // GetLastError, when the bytes are not a picture of that format the kit can read.
    bool Decode(const unsigned char* buffer, unsigned long size, unsigned long format);
    // Frees the pixels and the alpha channel; the type stays.
    void Destroy();

    bool IsValid() const { return m_pBits != nullptr; }
    unsigned long GetWidth() const { return m_dwWidth; }
    unsigned long GetHeight() const { return m_dwHeight; }
    // 8, 24 or 32 (a 32-bit TGA keeps its fourth byte in the pixels); 0 when not valid.
    unsigned long GetBpp() const { return m_dwBpp; }
    unsigned long GetType() const { return m_dwType; }
    // Bytes from the start of one row to the next.
    unsigned long GetEffWidth() const { return m_dwEffWidth; }
    // The first byte of row `row` (0 the bottom row), null when not valid or out of range.
    unsigned char* GetBits(unsigned long row = 0);
    // Why the last Create or Decode failed; "" after a success.
    const char* GetLastError() const { return m_szLastError; }

    // The 256-entry palette of an 8-bit image, null otherwise.
    RGBQUAD* GetPalette() { return m_dwBpp == 8 ? m_palette : nullptr; }
    RGBQUAD GetPaletteColor(unsigned char index) const { return m_palette[index]; }
    void SetPaletteColor(unsigned char index, RGBQUAD colour);
    // Entries 0..255 run from black to white.
    void SetGrayPalette();

    // Raises an 8-bit image to 24 bits through its palette (the alpha channel stays as it is). True
    // when the image already has that depth; false for any other conversion.
    bool IncreaseBpp(unsigned long bpp);

    // The colour at (x, y); with bGetAlpha and an alpha channel, its alpha in rgbReserved. All zero
    // outside the image.
    RGBQUAD GetPixelColor(long x, long y, bool bGetAlpha = true) const;
    // Sets the colour (an 8-bit image takes its nearest palette entry); the alpha channel changes only
    // with bSetAlpha. Outside the image nothing happens.
    void SetPixelColor(long x, long y, RGBQUAD colour, bool bSetAlpha = false);

    bool AlphaIsValid() const { return m_pAlpha != nullptr; }
    // Adds a fully opaque alpha channel when there is none; false when the memory cannot be had.
    bool AlphaCreate();
    void AlphaDelete();
    // 0 outside the image or without an alpha channel.
    unsigned char AlphaGet(long x, long y) const;
    void AlphaSet(long x, long y, unsigned char alpha);
    // The alpha byte of (x, y), null outside the image or without an alpha channel.
    unsigned char* AlphaGetPointer(long x = 0, long y = 0);

    // Editing (ImageKitOps.cpp). Each works in place on colours and alpha alike and returns false,
    // leaving the image as it was, when the image is not valid or the memory cannot be had.
    // Upside down / left to right.
    bool Flip();
    bool Mirror();
    // 90 degrees anticlockwise / clockwise, and a half turn; width and height swap for the first two.
    bool RotateLeft();
    bool RotateRight();
    bool Rotate180();
    // Turns the picture anticlockwise by angle degrees about its centre. dst must be null (the
    // result replaces this image). Uncovered corners take the overflow's colour (replColour, black
    // when null). With optimizeRightAngles a multiple of 90 degrees is turned exactly; with keepSize
    // the image keeps its size (corners of the turned picture are cut off), else it grows to hold it.
    bool Rotate2(float angle, CxImage* dst = nullptr, InterpolationMethod method = IM_BILINEAR,
        OverflowMethod overflow = OM_BACKGROUND, RGBQUAD* replColour = nullptr,
        bool optimizeRightAngles = true, bool keepSize = false);
    // Scales to width x height. dst must be null. When shrinking, each new pixel is the average of
    // the source pixels it covers unless disableAveraging, which samples with the method instead.
    bool Resample2(long width, long height, InterpolationMethod method = IM_BICUBIC2,
        OverflowMethod overflow = OM_REPEAT, CxImage* dst = nullptr, bool disableAveraging = false);
    // Brightness -255..255 is added to every channel; contrast -100..100 stretches (or flattens)
    // the channels about mid-grey by (100 + contrast) %. False for values outside those ranges.
    bool Light(long brightness, long contrast = 0);
    // Each channel c becomes 255 x (c / 255) ^ (1 / gamma); false for a gamma outside 0.1..5.0.
    bool Gamma(float gamma);

    // For the decoders: records why a decode failed (printf-style) and returns false.
    bool Fail(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

private:
    bool Inside(long x, long y) const
    {
        return m_pBits && x >= 0 && y >= 0 && (unsigned long)x < m_dwWidth && (unsigned long)y < m_dwHeight;
    }
    unsigned char NearestIndex(RGBQUAD colour) const;
    // Takes other's picture over whole (other is left empty); the type stays this image's.
    void TakeOver(CxImage& other);
    // Applies a 256-entry table to every colour channel (the palette of an 8-bit image).
    void ApplyTable(const unsigned char table[256]);
    // Rotate2 and Resample2 work on 24- and 32-bit pixels; an 8-bit image is raised first.
    bool MakeFilterable();
    bool QuarterTurn(bool anticlockwise);

    unsigned long m_dwWidth;
    unsigned long m_dwHeight;
    unsigned long m_dwBpp;
    unsigned long m_dwEffWidth;
    unsigned long m_dwType;
    unsigned char* m_pBits; // m_dwEffWidth x m_dwHeight bytes, bottom row first; null when not valid
    unsigned char* m_pAlpha; // m_dwWidth x m_dwHeight bytes, bottom row first; null without alpha
    RGBQUAD m_palette[256];
    char m_szLastError[128];
};

namespace host {

// The decoders behind CxImage::Decode, one per format. Each fills the image through its public calls
// and returns false through CxImage::Fail; none reads outside [data, data + size).
bool DecodePng(CxImage& image, const unsigned char* data, unsigned long size);
bool DecodeJpeg(CxImage& image, const unsigned char* data, unsigned long size);
bool DecodeJp2(CxImage& image, const unsigned char* data, unsigned long size);
bool DecodeTga(CxImage& image, const unsigned char* data, unsigned long size);
bool DecodePcx(CxImage& image, const unsigned char* data, unsigned long size);

// True when a picture of this size may be allocated (see CxImage::kMaxSide, kMaxPixels).
bool ImageSizeAllowed(unsigned long width, unsigned long height);

// How many source pixels Rotate2 and Resample2 read for one new pixel with this method (without
// averaging): what a caller weighs before it asks the kit for a large filtered picture.
unsigned long FilterTaps(int method);

} // namespace host
