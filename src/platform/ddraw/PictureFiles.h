// The byte layouts of the pictures the surfaces read themselves: the engine's own PID format, PCX and
// BMP, and the BMP files a surface can write. These are pure functions over buffers; the surface
// readers (DirectSurfReaders.cpp) decode with them and copy the result into a surface. Every reader
// here is bounded by the bytes it is given: a truncated or lying file fails, it never makes a reader
// step outside a buffer.
#pragma once
#include <vector>

#include "platform/ddraw/DDrawTypes.h"
#include "platform/win/WinTypes.h"

// The 32-byte header of a PID picture: eight little-endian 32-bit words.
struct ImageDataHdr_struc {
    DWORD dwReserved; // written 0
    DWORD dwFlags; // PID_FLAG_* bits
    DWORD dwWidth;
    DWORD dwHeight;
    LONG nHotSpotX; // drawing offset the engine's images apply
    LONG nHotSpotY;
    DWORD dwKeyIndex; // low byte: the palette index an RLE body treats as transparent
    DWORD dwReserved2; // written 0
};

// PID flag bits. 0x8 and 0x10 are set by the RLE sprite writer and read by nobody.
enum : DWORD {
    PID_FLAG_COLORKEY = 0x1, // the surface gets the caller's source colour key
    PID_FLAG_VIDEOMEMORY = 0x2, // system-memory caps are cleared
    PID_FLAG_SYSTEMMEMORY = 0x4, // system-memory caps are set, video-memory cleared; wins over 0x2
    PID_FLAG_RLE = 0x20, // the body is an RLE sprite body, never read as runs here
    PID_FLAG_RLE_BLIT2 = 0x40, // RLE sprite drawn with blit type 2
    PID_FLAG_PALETTE = 0x80, // the 768-byte palette ends the file
    PID_FLAG_KEYINDEX = 0x100, // dwKeyIndex is valid
    PID_FLAG_KEEPINDICES = 0x200, // the RLE sprite keeps palette indices
    PID_FLAGS_RLE_WRITER = 0x3D, // what the RLE sprite writer always sets
};

namespace picfile {

const unsigned long kPidHeaderSize = 32;
const unsigned long kPaletteTrailerSize = 768;

// False when fewer than 32 bytes are given.
bool ReadPidHeader(const BYTE* data, unsigned long size, ImageDataHdr_struc* out);
void WritePidHeader(const ImageDataHdr_struc& header, BYTE out[32]);
// The caller's DDSCAPS flags as a PID's memory flags adjust them for a new surface.
DWORD PidAdjustCaps(DWORD caps, DWORD pidFlags);

// The 256-entry palette in the last 768 bytes (red, green, blue each; flags 0). False when the data
// is not longer than 768 bytes.
bool ReadPaletteTrailer(const BYTE* data, unsigned long size, PALETTEENTRY out[256]);

// What the readers take from a PCX header: the size from the bounds and the depth from the plane
// count (1 plane 8 bits, 3 planes 24 bits).
struct PcxInfo {
    int nWidth;
    int nHeight;
    int nDepth;
};
// False for null or short data (under 128 bytes), a plane count other than 1 or 3, or a size out of
// range (empty, or beyond what a picture may be).
bool ReadPcxHeader(const BYTE* data, unsigned long size, PcxInfo* out);
const unsigned long kPcxDataOffset = 128;

// The PCX-style run decoders of PCX and PID bodies. A line is the width rounded up to even; runs
// carry on into the next line (and, at 24 bits, the next plane). `out` must hold
// PcxRunBufferSize(width, height, planes) bytes; on success it holds width x height pixels (of 1 or 3
// bytes, red first at 24 bits), packed. False when the width or height is below 1 or too large, or
// when `in` runs out before the picture is filled.
unsigned long PcxRunBufferSize(int width, int height, int planes);
bool UnpackPcxRuns8(BYTE* out, const BYTE* in, unsigned long inSize, int width, int height);
bool UnpackPcxRuns24(BYTE* out, const BYTE* in, unsigned long inSize, int width, int height);

// What the readers take from a BMP: size and bit count, the rows (bottom row first, each padded to 4
// bytes) and, at 8 bits, the colour table as a palette.
struct BmpInfo {
    int nWidth;
    int nHeight;
    int nBits;
    unsigned long dwStride; // bytes from one row to the next
    const BYTE* pPixels; // inside the given data; all dwStride x nHeight bytes are present
    PALETTEENTRY palette[256]; // 8 bits: the colour table, entries past its end black
};
// False for data under 54 bytes, a bit count other than 8 or 24, a compressed or top-down bitmap, a
// width or height below 1, or rows that are not all inside the data.
bool ReadBmp(const BYTE* data, unsigned long size, BmpInfo* out);

// The BMP files the surfaces write: 8 bits (with a colour table, pixels at 1078) or 24 bits (pixels
// at 58). BmpHeaderSize is that offset, 0 for other bit counts.
unsigned long BmpHeaderSize(int bits);
unsigned long BmpRowBytes(int width, int bits);
// The whole file for width x height pixels of 1 or 3 bytes (as they are to be stored: blue, green,
// red at 24 bits), taken from rows `pitch` bytes apart, top row first; they are written bottom row
// first, each padded with zeros. The 8-bit colour table is the palette's red, green and blue. False
// (and nothing made) for another bit count, an empty size or a missing palette at 8 bits.
bool BuildBmpFile(std::vector<BYTE>* out, int width, int height, int bits, const BYTE* rows, long pitch,
    const PALETTEENTRY* palette);

// The whole of a picture file, for the readers' file forms. False when the file cannot be opened, is
// empty or reads short.
bool ReadWholeFile(const char* path, std::vector<BYTE>* out);

} // namespace picfile
