// The seven picture formats the surfaces read (BMP, PCX, the engine's PID, PNG, JPEG, JPEG 2000 and
// TGA): the first byte picks the format, the rest is the file. Each is decoded as the surface readers
// decode it, up to the pixels they copy into a surface: the picture-file readers for the first three,
// the image kit (and the raise to 24 bits of a PNG) for the others.
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "platform/ddraw/PictureFiles.h"
#include "platform/host/ImageKit.h"

namespace {

void RunBody(const BYTE* in, unsigned long size, int width, int height, int planes)
{
    BYTE* rows = (BYTE*)malloc(picfile::PcxRunBufferSize(width, height, planes));
    FUZZ_CHECK(rows);
    if (planes == 1)
        picfile::UnpackPcxRuns8(rows, in, size, width, height);
    else
        picfile::UnpackPcxRuns24(rows, in, size, width, height);
    free(rows);
}

void Bmp(const BYTE* data, unsigned long size)
{
    picfile::BmpInfo bmp;
    if (!picfile::ReadBmp(data, size, &bmp))
        return;
    // Every row the reader vouches for is inside the data.
    unsigned long sum = 0;
    for (int y = 0; y < bmp.nHeight; y++)
        for (unsigned long x = 0; x < (unsigned long)bmp.nWidth * (bmp.nBits / 8); x++)
            sum += bmp.pPixels[y * bmp.dwStride + x];
    FUZZ_CHECK(sum < 0xFFFFFFFFul);
}

void Pcx(const BYTE* data, unsigned long size)
{
    picfile::PcxInfo pcx;
    if (!picfile::ReadPcxHeader(data, size, &pcx))
        return;
    PALETTEENTRY palette[256];
    picfile::ReadPaletteTrailer(data, size, palette);
    RunBody(data + picfile::kPcxDataOffset, size - picfile::kPcxDataOffset, pcx.nWidth, pcx.nHeight,
        pcx.nDepth == 8 ? 1 : 3);
}

void Pid(const BYTE* data, unsigned long size)
{
    ImageDataHdr_struc h;
    if (!picfile::ReadPidHeader(data, size, &h) || h.dwWidth % 4 != 0
        || !host::ImageSizeAllowed(h.dwWidth, h.dwHeight))
        return;
    unsigned long end = size;
    if (h.dwFlags & PID_FLAG_PALETTE) {
        PALETTEENTRY palette[256];
        if (!picfile::ReadPaletteTrailer(data, size, palette) || size < picfile::kPidHeaderSize + 768)
            return;
        end = size - picfile::kPaletteTrailerSize;
    }
    RunBody(data + picfile::kPidHeaderSize, end - picfile::kPidHeaderSize, (int)h.dwWidth, (int)h.dwHeight, 1);
}

void Kit(const BYTE* data, unsigned long size, unsigned long format)
{
    CxImage image(data, size, format);
    if (!image.IsValid())
        return;
    FUZZ_CHECK(host::ImageSizeAllowed(image.GetWidth(), image.GetHeight()));
    if (image.GetBpp() != 24 && format == CXIMAGE_FORMAT_PNG)
        image.IncreaseBpp(24);
    if (image.AlphaIsValid())
        image.AlphaGet(0, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The readers take their own copy's pointer, as a surface load does from a fetched item.
    fuzz::Bytes file(data + 1, data + size);
    const BYTE* p = file.empty() ? nullptr : file.data();
    unsigned long n = (unsigned long)file.size();
    switch (data[0] % 7) {
    case 0:
        Bmp(p, n);
        break;
    case 1:
        Pcx(p, n);
        break;
    case 2:
        Pid(p, n);
        break;
    case 3:
        Kit(p, n, CXIMAGE_FORMAT_PNG);
        break;
    case 4:
        Kit(p, n, CXIMAGE_FORMAT_JPG);
        break;
    case 5:
        Kit(p, n, CXIMAGE_FORMAT_JP2);
        break;
    default:
        Kit(p, n, CXIMAGE_FORMAT_TGA);
        break;
    }
    return 0;
}
