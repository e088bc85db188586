// PID, PCX and BMP layouts, read and written field by field, and the PCX-style run decoders.
#include "platform/ddraw/PictureFiles.h"

#include <cstdlib>
#include <cstring>

#include "core/kit/LittleEndian.h"
#include "platform/host/ImageKit.h"
#include "platform/win/File.h"

namespace {

// Rounds an odd width up to even: 5 gives 6, and 6 stays 6.
inline unsigned long LineLength(int width)
{
    return (unsigned long)width + (width & 1);
}

// The run decoder shared by both depths: fills `lines` lines of `lineBytes` bytes each from the run
// stream, the leftover of a run carrying on into the next line. False when the stream runs out.
bool DecodeRuns(BYTE* out, const BYTE* in, unsigned long inSize, unsigned long lineBytes, unsigned long lines)
{
    const BYTE* end = in + inSize;
    // Bytes of the last run that did not fit its line, still to be written with value. With lines
    // of 4 bytes, C6 07 fills the first line with 07 and leaves 2, which open the next line before
    // more input is read. A long run may cover several lines this way.
    unsigned long leftover = 0;
    BYTE value = 0;
    for (unsigned long line = 0; line < lines; line++) {
        BYTE* dst = out + line * lineBytes;
        unsigned long remaining = lineBytes;
        unsigned long now = leftover < remaining ? leftover : remaining;
        memset(dst, value, now);
        dst += now;
        remaining -= now;
        leftover -= now;
        while (remaining > 0) {
            // Input is checked only while a line still needs bytes, so whatever follows the last
            // line is ignored and does not fail the picture.
            if (in >= end)
                return false;
            BYTE b = *in++;
            // A byte with both top bits set is a run whose length is its low six bits: C5 09
            // writes 09 five times. Lower bytes stand for themselves, so a pixel of 0xC0 or more
            // has to be stored as a run, if only of one. A count of 0 uses up two bytes and writes
            // nothing.
            if (b >= 0xC0) {
                if (in >= end)
                    return false;
                unsigned long count = b & 0x3F;
                value = *in++;
                now = count < remaining ? count : remaining;
                memset(dst, value, now);
                dst += now;
                remaining -= now;
                // Nothing is lost by overwriting leftover: this loop is entered only when the
                // earlier leftover was used up before the line was full.
                leftover = count - now;
            } else {
                *dst++ = b;
                remaining--;
            }
        }
    }
    return true;
}

// Whether a run body of inSize bytes could fill `total` bytes at all (a run writes at most 63 bytes
// for its two), checked before anything is allocated for a lying header.
bool RunsCouldFill(unsigned long inSize, unsigned long total)
{
    // A run gives at most 31.5 bytes per input byte, so 32 is a bound no real body exceeds: 64000
    // bytes need at least 2000. Dividing total avoids an overflow from multiplying inSize.
    return total / 32 <= inSize;
}

} // namespace

namespace picfile {

bool ReadPidHeader(const BYTE* data, unsigned long size, ImageDataHdr_struc* out)
{
    // Only the length is checked. The width, height and flags come out as the file has them, and
    // the caller must test them before use.
    if (!data || size < kPidHeaderSize)
        return false;
    out->dwReserved = GetUInt32(data);
    out->dwFlags = GetUInt32(data + 4);
    out->dwWidth = GetUInt32(data + 8);
    out->dwHeight = GetUInt32(data + 12);
    // The hot spot is signed: a stored 0xFFFFFFF6 is -10.
    out->nHotSpotX = (LONG)GetUInt32(data + 16);
    out->nHotSpotY = (LONG)GetUInt32(data + 20);
    out->dwKeyIndex = GetUInt32(data + 24);
    out->dwReserved2 = GetUInt32(data + 28);
    return true;
}

// Uses the same offsets as ReadPidHeader, so the two must change together. The reserved words are
// written as the caller set them, not forced to 0.
void WritePidHeader(const ImageDataHdr_struc& h, BYTE out[32])
{
    PutInt32(out, h.dwReserved);
    PutInt32(out + 4, h.dwFlags);
    PutInt32(out + 8, h.dwWidth);
    PutInt32(out + 12, h.dwHeight);
    PutInt32(out + 16, (DWORD)h.nHotSpotX);
    PutInt32(out + 20, (DWORD)h.nHotSpotY);
    PutInt32(out + 24, h.dwKeyIndex);
    PutInt32(out + 28, h.dwReserved2);
}

DWORD PidAdjustCaps(DWORD caps, DWORD pidFlags)
{
    if (pidFlags & PID_FLAG_SYSTEMMEMORY)
        return (caps | DDSCAPS_SYSTEMMEMORY) & ~(DWORD)DDSCAPS_VIDEOMEMORY;
    // This only takes the system-memory bit away; it does not ask for video memory, so the
    // caller's own choice of that bit stands.
    if (pidFlags & PID_FLAG_VIDEOMEMORY)
        return caps & ~(DWORD)DDSCAPS_SYSTEMMEMORY;
    return caps;
}

bool ReadPaletteTrailer(const BYTE* data, unsigned long size, PALETTEENTRY out[256])
{
    // Exactly 768 bytes are refused too, since nothing would be left in front of the palette.
    if (!data || size <= kPaletteTrailerSize)
        return false;
    const BYTE* p = data + size - kPaletteTrailerSize;
    for (int i = 0; i < 256; i++)
        out[i] = PALETTEENTRY { p[3 * i], p[3 * i + 1], p[3 * i + 2], 0 };
    return true;
}

bool ReadPcxHeader(const BYTE* data, unsigned long size, PcxInfo* out)
{
    if (!data || size < kPcxDataOffset)
        return false;
    // The bounds include both edges, hence the 1 added: 0 to 319 is 320 pixels. Reversed bounds
    // give zero or less and are refused below.
    long width = (long)GetInt16(data + 8) - GetInt16(data + 4) + 1;
    long height = (long)GetInt16(data + 10) - GetInt16(data + 6) + 1;
    int planes = data[65];
    if (planes != 1 && planes != 3)
        return false;
    if (width < 1 || height < 1 || !host::ImageSizeAllowed(width, height))
        return false;
    // The result is written only after all checks, so a refused header leaves the caller's
    // structure untouched.
    out->nWidth = (int)width;
    out->nHeight = (int)height;
    out->nDepth = planes == 1 ? 8 : 24;
    return true;
}

unsigned long PcxRunBufferSize(int width, int height, int planes)
{
    if (width < 1 || height < 1 || !host::ImageSizeAllowed(width, height))
        return 0;
    // Counts the padded lines, not the packed result: 5 x 2 with 3 planes needs 6 * 3 * 2 = 36
    // bytes, though the finished pixels take 30. The decoders treat a size of 0 as a refusal.
    return LineLength(width) * planes * (unsigned long)height;
}

bool UnpackPcxRuns8(BYTE* out, const BYTE* in, unsigned long inSize, int width, int height)
{
    unsigned long total = PcxRunBufferSize(width, height, 1);
    if (!out || !in || total == 0 || !RunsCouldFill(inSize, total))
        return false;
    unsigned long line = LineLength(width);
    if (!DecodeRuns(out, in, inSize, line, height))
        return false;
    // Odd widths carry a pad byte per line, which is squeezed out in place. At width 5, row 1
    // moves from offset 6 to 5, overlapping itself, so memmove is needed. Going from the top down
    // keeps each row intact until it is moved.
    if (line != (unsigned long)width) {
        for (int y = 1; y < height; y++)
            memmove(out + (unsigned long)y * width, out + y * line, width);
    }
    return true;
}

bool UnpackPcxRuns24(BYTE* out, const BYTE* in, unsigned long inSize, int width, int height)
{
    unsigned long total = PcxRunBufferSize(width, height, 3);
    if (!out || !in || total == 0 || !RunsCouldFill(inSize, total))
        return false;
    unsigned long line = LineLength(width);
    // Decoded as planes (line after line of red, green and blue), then interleaved a line at a time
    // through a scratch line, so the planes of a line are never overwritten before they are read.
    if (!DecodeRuns(out, in, inSize, line, 3 * (unsigned long)height))
        return false;
    BYTE* scratch = (BYTE*)malloc(3 * line);
    if (!scratch)
        return false;
    for (int y = 0; y < height; y++) {
        const BYTE* planes = out + (unsigned long)y * 3 * line;
        for (unsigned long x = 0; x < line; x++) {
            scratch[3 * x] = planes[x];
            // With a line of 6, pixel 2 takes its red from offset 2, green from 8 and blue from 14
            // of the three planes.
            scratch[3 * x + 1] = planes[line + x];
            scratch[3 * x + 2] = planes[2 * line + x];
        }
        // Packed lines of width pixels never overtake the unpacked line being read.
        memcpy(out + (unsigned long)y * 3 * width, scratch, 3 * (unsigned long)width);
    }
    free(scratch);
    return true;
}

bool ReadBmp(const BYTE* data, unsigned long size, BmpInfo* out)
{
    // 54 bytes are the 14-byte file header and the 40-byte info header, which hold all the fields
    // read below.
    if (!data || size < 54)
        return false;
    DWORD pixelOffset = GetUInt32(data + 10);
    DWORD headerSize = GetUInt32(data + 14);
    LONG width = (LONG)GetUInt32(data + 18);
    LONG height = (LONG)GetUInt32(data + 22);
    int bits = GetUInt16(data + 28);
    DWORD compression = GetUInt32(data + 30);
    DWORD coloursUsed = GetUInt32(data + 46);
    // This must come before the arithmetic below: it keeps a negative size from turning into a
    // huge unsigned one and a zero height from being divided by.
    if ((bits != 8 && bits != 24) || compression != 0 || width < 1 || height < 1 || headerSize < 40)
        return false;
    unsigned long stride = ((unsigned long)width * (bits / 8) + 3) & ~3ul;
    // The offset is tested first so that the subtraction cannot wrap, and dividing by the height
    // avoids an overflow in stride * height.
    if (pixelOffset > size || stride > (size - pixelOffset) / (unsigned long)height)
        return false;
    out->nWidth = width;
    out->nHeight = height;
    out->nBits = bits;
    out->dwStride = stride;
    // The pixels are not copied, so the result is usable only as long as the caller's data.
    out->pPixels = data + pixelOffset;
    memset(out->palette, 0, sizeof(out->palette));
    if (bits == 8) {
        // The colour table follows the info header; it holds coloursUsed entries (256 when 0) and ends
        // where the pixels begin.
        unsigned long table = 14ul + headerSize;
        // When the pixel offset does not lie past the table's start, the end of the data bounds
        // the table instead.
        unsigned long end = pixelOffset > table ? pixelOffset : size;
        unsigned long entries = table < end ? (end - table) / 4 : 0;
        // A stated count can only shorten the table; one larger than the room is ignored, so no
        // entry is read past the end.
        if (coloursUsed >= 1 && coloursUsed < entries)
            entries = coloursUsed;
        if (entries > 256)
            entries = 256;
        for (unsigned long i = 0; i < entries; i++) {
            const BYTE* e = data + table + 4 * i;
            out->palette[i] = PALETTEENTRY { e[2], e[1], e[0], 0 };
        }
    }
    return true;
}

unsigned long BmpHeaderSize(int bits)
{
    // 1078 is the 54 header bytes and 256 colours of 4 bytes. At 24 bits, 4 zero bytes lie between
    // the headers and the pixels, which a reader skips by following the stored offset.
    return bits == 8 ? 1078 : bits == 24 ? 58 : 0;
}

unsigned long BmpRowBytes(int width, int bits)
{
    // Rounds up to a multiple of 4: 5 pixels at 24 bits are 15 bytes and take 16.
    return ((unsigned long)width * (bits / 8) + 3) & ~3ul;
}

bool BuildBmpFile(std::vector<BYTE>* out, int width, int height, int bits, const BYTE* rows, long pitch,
    const PALETTEENTRY* palette)
{
    unsigned long offset = BmpHeaderSize(bits);
    if (offset == 0 || width < 1 || height < 1 || !rows || (bits == 8 && !palette))
        return false;
    unsigned long rowBytes = BmpRowBytes(width, bits);
    unsigned long pixelBytes = (unsigned long)width * (bits / 8);
    // The zero fill matters: row padding, the compression field and the colour count are not
    // written later and must read as 0.
    out->assign(offset + rowBytes * (unsigned long)height, 0);
    BYTE* p = out->data();
    p[0] = 'B';
    p[1] = 'M';
    PutInt32(p + 2, (DWORD)out->size());
    PutInt32(p + 10, (DWORD)offset);
    PutInt32(p + 14, 40);
    PutInt32(p + 18, (DWORD)width);
    PutInt32(p + 22, (DWORD)height);
    PutInt16(p + 26, 1);
    PutInt16(p + 28, (unsigned)bits);
    if (bits == 8) {
        for (int i = 0; i < 256; i++) {
            BYTE* e = p + 54 + 4 * i;
            e[0] = palette[i].peBlue;
            e[1] = palette[i].peGreen;
            e[2] = palette[i].peRed;
        }
    }
    for (int y = 0; y < height; y++)
        memcpy(p + offset + (unsigned long)y * rowBytes, rows + (long)(height - 1 - y) * pitch, pixelBytes);
    return true;
}

bool ReadWholeFile(const char* path, std::vector<BYTE>* out)
{
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::typeBinary))
        return false;
    unsigned long length = file.GetLength();
    if (length == 0)
        return false;
    // The buffer already has the full length before the read, so after a failure its contents must
    // not be used.
    out->resize(length);
    return file.Read(out->data(), length) == length;
}

} // namespace picfile
