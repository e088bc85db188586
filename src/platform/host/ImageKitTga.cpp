// TGA pictures for the image kit, our own reader: colour-mapped, true-colour and grey pictures, plain
// or run-length encoded, from either corner. 15- and 16-bit pixels become 24-bit; 32-bit pixels stay
// 32-bit, their fourth byte kept in the pixel (the surfaces take only 24-bit pictures from the kit, so
// such a TGA does not load onto a surface).
#include <cstdlib>
#include <cstring>

#include "platform/host/ImageKit.h"

#include "core/kit/LittleEndian.h"

namespace {

inline unsigned char Expand5(unsigned v)
{
    return (unsigned char)((v << 3) | (v >> 2));
}

// A 15/16/24/32-bit colour-map entry or pixel as blue, green, red, fourth byte.
RGBQUAD ReadColour(const unsigned char* p, unsigned bits)
{
    if (bits == 15 || bits == 16) {
        unsigned v = GetUInt16(p);
        return RGBQUAD { Expand5(v & 31), Expand5((v >> 5) & 31), Expand5((v >> 10) & 31), 0 };
    }
    return RGBQUAD { p[0], p[1], p[2], (BYTE)(bits == 32 ? p[3] : 0) };
}

// Unpacks `count` pixels of `bytes` bytes from the run-length stream [*in, end) into out.
bool UnpackRle(
    const unsigned char*& in, const unsigned char* end, unsigned char* out, size_t count, unsigned bytes)
{
    size_t done = 0;
    while (done < count) {
        if (in >= end)
            return false;
        unsigned char h = *in++;
        size_t n = (h & 0x7F) + 1;
        if (n > count - done)
            return false;
        if (h & 0x80) {
            if ((size_t)(end - in) < bytes)
                return false;
            for (size_t i = 0; i < n; i++)
                memcpy(out + (done + i) * bytes, in, bytes);
            in += bytes;
        } else {
            if ((size_t)(end - in) / bytes < n)
                return false;
            memcpy(out + done * bytes, in, n * bytes);
            in += n * bytes;
        }
        done += n;
    }
    return true;
}

} // namespace

namespace host {

bool DecodeTga(CxImage& image, const unsigned char* data, unsigned long size)
{
    if (size < 18)
        return image.Fail("TGA header needs 18 bytes, got %lu", size);
    unsigned idLength = data[0], mapType = data[1], type = data[2];
    unsigned mapFirst = GetUInt16(data + 3), mapLength = GetUInt16(data + 5), mapBits = data[7];
    unsigned long width = GetUInt16(data + 12), height = GetUInt16(data + 14);
    unsigned depth = data[16], descriptor = data[17];

    bool rle = type >= 9;
    unsigned kind = rle ? type - 8 : type; // 1 colour-mapped, 2 true colour, 3 grey
    if (kind < 1 || kind > 3 || mapType > 1)
        return image.Fail("TGA image type %u is not read", type);
    if (!ImageSizeAllowed(width, height))
        return image.Fail("TGA picture of %lu x %lu is out of range", width, height);
    if ((kind == 1 && (depth != 8 || mapType != 1)) || (kind == 3 && depth != 8)
        || (kind == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32))
        return image.Fail("TGA type %u with %u bits per pixel is not read", type, depth);
    if (mapType == 1 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
        return image.Fail("TGA colour map of %u-bit entries is not read", mapBits);
    if (kind == 1 && mapFirst + mapLength > 256)
        return image.Fail("TGA colour map of %u entries from %u does not fit 256", mapLength, mapFirst);

    const unsigned char* p = data + 18;
    const unsigned char* end = data + size;
    unsigned mapEntryBytes = (mapBits + 7) / 8;
    size_t mapBytes = mapType == 1 ? (size_t)mapLength * mapEntryBytes : 0;
    if ((size_t)(end - p) < idLength + mapBytes)
        return image.Fail("TGA file of %lu bytes ends in its colour map", size);
    p += idLength;
    const unsigned char* map = p;
    p += mapBytes;

    unsigned pixelBytes = (depth + 7) / 8;
    size_t count = (size_t)width * height;
    unsigned char* raw = (unsigned char*)malloc(count * pixelBytes);
    if (!raw)
        return image.Fail("no memory for a %lu x %lu TGA", width, height);
    if (rle) {
        if (!UnpackRle(p, end, raw, count, pixelBytes)) {
            free(raw);
            return image.Fail("TGA run-length data of %lu bytes is truncated or overruns", size);
        }
    } else {
        if ((size_t)(end - p) / pixelBytes < count) {
            free(raw);
            return image.Fail("TGA file of %lu bytes is short of its %lu x %lu pixels", size, width, height);
        }
        memcpy(raw, p, count * pixelBytes);
    }

    unsigned long bpp = kind == 2 ? (depth == 32 ? 32 : 24) : 8;
    if (!image.Create(width, height, bpp, CXIMAGE_FORMAT_TGA)) {
        free(raw);
        return false;
    }
    if (kind == 1) {
        for (unsigned i = 0; i < 256; i++)
            image.SetPaletteColor((unsigned char)i, RGBQUAD { 0, 0, 0, 0 });
        for (unsigned i = 0; i < mapLength; i++) {
            RGBQUAD c = ReadColour(map + i * mapEntryBytes, mapBits);
            c.rgbReserved = 0;
            image.SetPaletteColor((unsigned char)(mapFirst + i), c);
        }
    }
    // The file's rows run from the bottom unless descriptor bit 5 says top; bit 4 says right to left.
    bool fromTop = (descriptor & 0x20) != 0;
    bool fromRight = (descriptor & 0x10) != 0;
    unsigned outBytes = (unsigned)bpp / 8;
    for (unsigned long fy = 0; fy < height; fy++) {
        unsigned char* row = image.GetBits(fromTop ? height - 1 - fy : fy);
        const unsigned char* src = raw + fy * width * pixelBytes;
        for (unsigned long fx = 0; fx < width; fx++, src += pixelBytes) {
            unsigned char* dst = row + (fromRight ? width - 1 - fx : fx) * outBytes;
            if (outBytes == 1) {
                dst[0] = src[0];
            } else {
                RGBQUAD c = ReadColour(src, depth);
                dst[0] = c.rgbBlue;
                dst[1] = c.rgbGreen;
                dst[2] = c.rgbRed;
                if (outBytes == 4)
                    dst[3] = c.rgbReserved;
            }
        }
    }
    free(raw);
    return true;
}

} // namespace host
