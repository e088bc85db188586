// PCX pictures for the image kit (the image scripts load them), our own reader: 8-bit paletted
// pictures with the 256-colour trailer, and 24-bit pictures stored as three 8-bit planes. Lines are
// the header's bytes-per-line long; runs may carry on from one line or plane into the next.
#include <cstdlib>
#include <cstring>

#include "platform/host/ImageKit.h"

#include "core/kit/LittleEndian.h"

namespace host {

// Checks the header, then unpacks the run-length data one file line at a time into a scratch
// buffer that holds the planes of that line one after another. The visible pixels go from there
// into the image with the row order reversed, since the file's first line lands in the highest
// GetBits row. The palette is found before decoding, because it marks where the pixel data ends,
// but is set only after the last line has decoded.
bool DecodePcx(CxImage& image, const unsigned char* data, unsigned long size)
{
    if (size < 128 || data[0] != 10 || data[2] != 1)
        return image.Fail("not a run-length PCX file (%lu bytes)", size);
    unsigned bits = data[3], planes = data[65];
    // The corners are inclusive: 0 to 319 gives 319 - 0 + 1 = 320. Swapped corners come out below
    // 1 and are refused further down.
    long width = (long)GetInt16(data + 8) - GetInt16(data + 4) + 1;
    long height = (long)GetInt16(data + 10) - GetInt16(data + 6) + 1;
    unsigned long lineBytes = GetUInt16(data + 66);
    if (bits != 8 || (planes != 1 && planes != 3))
        return image.Fail("PCX with %u bits and %u planes is not read", bits, planes);
    if (width < 1 || height < 1 || !ImageSizeAllowed(width, height))
        return image.Fail("PCX picture of %ld x %ld is out of range", width, height);
    // Longer lines are padded and the padding is dropped, but a shorter one would make the copies
    // below read past their plane.
    if (lineBytes < (unsigned long)width)
        return image.Fail("PCX line of %lu bytes is shorter than its width %ld", lineBytes, width);

    const unsigned char* in = data + 128;
    const unsigned char* end = data + size;
    const unsigned char* palette = nullptr;
    if (planes == 1) {
        if (size < 128 + 769 || data[size - 769] != 12)
            return image.Fail("PCX file of %lu bytes has no 256-colour palette", size);
        palette = data + size - 768;
        // Stops the decoder at the marker byte, so a truncated picture fails instead of taking
        // palette bytes for pixels.
        end = data + size - 769;
    }
    if (!image.Create(width, height, planes == 1 ? 8 : 24, CXIMAGE_FORMAT_PCX))
        return false;
    unsigned char* line = (unsigned char*)malloc(lineBytes * planes);
    if (!line)
        return image.Fail("no memory for a PCX line of %lu bytes", lineBytes);

    // Kept across rows: with 100 bytes to a line and 90 filled, a run of 20 writes 10 now and
    // leaves 10 for the next line.
    unsigned carry = 0;
    unsigned char carryValue = 0;
    size_t lineTotal = lineBytes * planes;
    for (long y = 0; y < height; y++) {
        size_t filled = 0;
        while (filled < lineTotal && carry > 0) {
            line[filled++] = carryValue;
            carry--;
        }
        while (filled < lineTotal) {
            if (in >= end) {
                free(line);
                return image.Fail("PCX run-length data ends at line %ld of %ld", y, height);
            }
            unsigned char b = *in++;
            // Two set top bits mark a run, its length in the low six: 0xC5 then 7 gives five bytes
            // of 7.
            if (b >= 0xC0) {
                if (in >= end) {
                    free(line);
                    return image.Fail("PCX run-length data ends at line %ld of %ld", y, height);
                }
                unsigned n = b & 0x3F;
                unsigned char v = *in++;
                size_t now = n < lineTotal - filled ? n : lineTotal - filled;
                memset(line + filled, v, now);
                filled += now;
                carry = n - (unsigned)now;
                carryValue = v;
            } else {
                line[filled++] = b;
            }
        }
        unsigned char* dst = image.GetBits(height - 1 - y);
        if (planes == 1) {
            memcpy(dst, line, width);
        } else {
            for (long x = 0; x < width; x++) {
                dst[3 * x] = line[2 * lineBytes + x];
                dst[3 * x + 1] = line[lineBytes + x];
                dst[3 * x + 2] = line[x];
            }
        }
    }
    free(line);
    if (palette) {
        for (int i = 0; i < 256; i++)
            image.SetPaletteColor(
                (unsigned char)i, RGBQUAD { palette[3 * i + 2], palette[3 * i + 1], palette[3 * i], 0 });
    }
    return true;
}

} // namespace host
