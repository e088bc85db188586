// The surfaces' pictures that come through the image kit: PNG, JPEG, JPEG 2000 and TGA files, the
// format of the registered custom decoder (the game's image scripts), and kit pictures handed over
// whole (text rendered with alpha). All end in the same import: the 24-bit rows are copied or
// converted into the surface and the alpha channel, where it is taken, goes into the pixels' alpha
// bytes or, for JPEG 2000, into a separate mask.
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/ddraw/DirectSurfCustomImageDecoderBase.h"
#include "platform/ddraw/PictureAhead.h"
#include "platform/ddraw/PictureFiles.h"
#include "platform/ddraw/PictureImport.h"
#include "platform/host/ImageKit.h"

namespace {

enum AlphaUse {
    kAlphaNone,
    kAlphaInPixels, // the fourth byte of every 32-bit pixel
    kAlphaMask, // a separate width x height mask, top row first
};

// Writes the kit image's alpha into the fourth byte of each pixel. Only a 32-bit surface has that
// byte; any other surface keeps its pixels as they are.
void AlphaIntoPixels(CDirectSurf* surf, CxImage& image)
{
    int width = surf->GetWidth(), height = surf->GetHeight();
    if (surf->GetDepth() != 32)
        return;
    BYTE* bits = surf->LockBytes(nullptr);
    if (!bits)
        return;
    long pitch = surf->GetPitch();
    if (pitch >= 4L * width) {
        for (int row = 0; row < height; row++) {
            BYTE* p = bits + row * pitch;
            // The kit keeps its rows bottom up, each a run of width bytes.
            const BYTE* a = image.AlphaGetPointer(0, height - 1 - row);
            if (!a)
                break;
            for (int x = 0; x < width; x++)
                p[4 * x + 3] = a[x];
        }
    }
    surf->Unlock();
}

// The mask of a JPEG 2000 picture, or null when the memory cannot be had.
BYTE* AlphaMaskOf(CxImage& image)
{
    unsigned long width = image.GetWidth(), height = image.GetHeight();
    BYTE* mask = (BYTE*)malloc(width * height);
    if (!mask)
        return nullptr;
    for (unsigned long row = 0; row < height; row++) {
        const BYTE* a = image.AlphaGetPointer(0, height - 1 - row);
        for (unsigned long x = 0; x < width; x++)
            mask[row * width + x] = a[x];
    }
    return mask;
}

// The shared import of a 24-bit kit image. compareDepth is the depth the conversion is decided
// against (the display's unless a caller asks for another).
bool ImportKitImage(CDirectSurf* surf, CDirectDrawMgr* mgr, CxImage& image, bool init, DWORD caps,
    int compareDepth, AlphaUse alpha)
{
    picimport::Conversion conv;
    if (!mgr || image.GetBpp() != 24 || !picimport::Decide(mgr, 24, compareDepth, nullptr, &conv))
        return false;
    if (alpha != kAlphaNone)
        caps = (caps | DDSCAPS_SYSTEMMEMORY) & ~(DWORD)DDSCAPS_VIDEOMEMORY;
    int width = (int)image.GetWidth(), height = (int)image.GetHeight();
    if (!picimport::PrepareSurface(surf, mgr, init, width, height, caps))
        return false;
    if (!picimport::ImportRows(surf, conv, image.GetBits(0), (int)image.GetEffWidth(), picimport::kBottomUp))
        return false;
    if (alpha == kAlphaInPixels)
        AlphaIntoPixels(surf, image);
    return true;
}

// One kit format from memory. PNG pictures of other depths are raised to 24 bits; the other formats
// must decode to 24 bits. A JPEG 2000 picture with alpha also gives its mask (null without alpha, or
// when the memory cannot be had: the picture then loads without one).
bool ReadKitFormat(CDirectSurf* surf, CDirectDrawMgr* mgr, BYTE* data, DWORD size, DWORD format, bool init,
    DWORD caps, int depth, BYTE** mask)
{
    if (!mgr)
        return false;
    // A PNG picture a worker has decoded ahead comes decoded; any other is decoded now.
    std::unique_ptr<CxImage> ahead = format == CXIMAGE_FORMAT_PNG ? picahead::Take(data, size) : nullptr;
    std::unique_ptr<CxImage> own;
    if (!ahead)
        own.reset(new CxImage(data, size, format));
    CxImage& image = ahead ? *ahead : *own;
    if (!image.IsValid())
        return false;
    if (image.GetBpp() != 24 && (format != CXIMAGE_FORMAT_PNG || !image.IncreaseBpp(24)))
        return false;
    AlphaUse alpha = kAlphaNone;
    if (image.AlphaIsValid() && format == CXIMAGE_FORMAT_PNG && g_bLoadPngAlphaMasks)
        alpha = kAlphaInPixels;
    else if (image.AlphaIsValid() && format == CXIMAGE_FORMAT_JP2)
        alpha = kAlphaMask;
    int compareDepth = depth > 0 ? depth : mgr->GetDepth();
    if (!ImportKitImage(surf, mgr, image, init, caps, compareDepth, alpha))
        return false;
    if (mask)
        *mask = alpha == kAlphaMask ? AlphaMaskOf(image) : nullptr;
    return true;
}

// The registered decoder fills an empty kit image; its alpha always goes into the pixels.
bool ReadCustomFormat(CDirectSurf* surf, CDirectDrawMgr* mgr, BYTE* data, DWORD size, bool init, DWORD caps)
{
    if (!g_pCustomImageDecoder || !mgr)
        return false;
    CxImage image((unsigned long)0);
    if (!g_pCustomImageDecoder->Decode(image, data, size) || !image.IsValid() || image.GetBpp() != 24)
        return false;
    AlphaUse alpha = image.AlphaIsValid() ? kAlphaInPixels : kAlphaNone;
    return ImportKitImage(surf, mgr, image, init, caps, mgr->GetDepth(), alpha);
}

} // namespace

int CDirectSurf::InitPng(CDirectDrawMgr* mgr, BYTE* data, DWORD size, DWORD caps, int depth)
{
    return ReadKitFormat(this, mgr, data, size, CXIMAGE_FORMAT_PNG, true, caps, depth, nullptr) ? 1 : 0;
}

int CDirectSurf::InitPng(CDirectDrawMgr* mgr, const char* path, DWORD caps, int depth)
{
    std::vector<BYTE> file;
    return picfile::ReadWholeFile(path, &file) ? InitPng(mgr, file.data(), (DWORD)file.size(), caps, depth)
                                               : 0;
}

int CDirectSurf::LoadPng(CDirectDrawMgr* mgr, BYTE* data, DWORD size, int depth)
{
    return ReadKitFormat(this, mgr, data, size, CXIMAGE_FORMAT_PNG, false, 0, depth, nullptr) ? 1 : 0;
}

int CDirectSurf::LoadPng(CDirectDrawMgr* mgr, const char* path, int depth)
{
    std::vector<BYTE> file;
    return picfile::ReadWholeFile(path, &file) ? LoadPng(mgr, file.data(), (DWORD)file.size(), depth) : 0;
}

int CDirectSurf::InitJpg(CDirectDrawMgr* mgr, BYTE* data, DWORD size, DWORD caps, int depth)
{
    return ReadKitFormat(this, mgr, data, size, CXIMAGE_FORMAT_JPG, true, caps, depth, nullptr) ? 1 : 0;
}

int CDirectSurf::InitJpg(CDirectDrawMgr* mgr, const char* path, DWORD caps, int depth)
{
    std::vector<BYTE> file;
    return picfile::ReadWholeFile(path, &file) ? InitJpg(mgr, file.data(), (DWORD)file.size(), caps, depth)
                                               : 0;
}

int CDirectSurf::LoadJpg(CDirectDrawMgr* mgr, BYTE* data, DWORD size, int depth)
{
    return ReadKitFormat(this, mgr, data, size, CXIMAGE_FORMAT_JPG, false, 0, depth, nullptr) ? 1 : 0;
}

int CDirectSurf::LoadJpg(CDirectDrawMgr* mgr, const char* path, int depth)
{
    std::vector<BYTE> file;
    return picfile::ReadWholeFile(path, &file) ? LoadJpg(mgr, file.data(), (DWORD)file.size(), depth) : 0;
}

// Only a JPEG 2000 picture touches the alpha mask: its alpha replaces the mask, and a picture without
// alpha leaves none.
int CDirectSurf::InitJp2(CDirectDrawMgr* mgr, BYTE* data, DWORD size, DWORD caps)
{
    BYTE* mask = nullptr;
    if (!ReadKitFormat(this, mgr, data, size, CXIMAGE_FORMAT_JP2, true, caps, 0, &mask))
        return 0;
    free(m_pAlphaMask);
    m_pAlphaMask = mask;
    return 1;
}

int CDirectSurf::InitJp2(CDirectDrawMgr* mgr, const char* path, DWORD caps)
{
    std::vector<BYTE> file;
    return picfile::ReadWholeFile(path, &file) ? InitJp2(mgr, file.data(), (DWORD)file.size(), caps) : 0;
}

int CDirectSurf::LoadJp2(CDirectDrawMgr* mgr, BYTE* data, DWORD size)
{
    BYTE* mask = nullptr;
    if (!ReadKitFormat(this, mgr, data, size, CXIMAGE_FORMAT_JP2, false, 0, 0, &mask))
        return 0;
    free(m_pAlphaMask);
    m_pAlphaMask = mask;
    return 1;
}

int CDirectSurf::LoadJp2(CDirectDrawMgr* mgr, const char* path)
{
    std::vector<BYTE> file;
    return picfile::ReadWholeFile(path, &file) ? LoadJp2(mgr, file.data(), (DWORD)file.size()) : 0;
}

int CDirectSurf::InitTga(CDirectDrawMgr* mgr, BYTE* data, DWORD size, DWORD caps)
{
    return ReadKitFormat(this, mgr, data, size, CXIMAGE_FORMAT_TGA, true, caps, 0, nullptr) ? 1 : 0;
}

int CDirectSurf::InitTga(CDirectDrawMgr* mgr, const char* path, DWORD caps)
{
    std::vector<BYTE> file;
    return picfile::ReadWholeFile(path, &file) ? InitTga(mgr, file.data(), (DWORD)file.size(), caps) : 0;
}

int CDirectSurf::LoadTga(CDirectDrawMgr* mgr, BYTE* data, DWORD size)
{
    return ReadKitFormat(this, mgr, data, size, CXIMAGE_FORMAT_TGA, false, 0, 0, nullptr) ? 1 : 0;
}

int CDirectSurf::LoadTga(CDirectDrawMgr* mgr, const char* path)
{
    std::vector<BYTE> file;
    return picfile::ReadWholeFile(path, &file) ? LoadTga(mgr, file.data(), (DWORD)file.size()) : 0;
}

int CDirectSurf::InitCustom(CDirectDrawMgr* mgr, BYTE* data, DWORD size, DWORD caps)
{
    return ReadCustomFormat(this, mgr, data, size, true, caps) ? 1 : 0;
}

int CDirectSurf::InitCustom(CDirectDrawMgr* mgr, const char* path, DWORD caps)
{
    std::vector<BYTE> file;
    return picfile::ReadWholeFile(path, &file) ? InitCustom(mgr, file.data(), (DWORD)file.size(), caps) : 0;
}

int CDirectSurf::LoadCustom(CDirectDrawMgr* mgr, BYTE* data, DWORD size)
{
    return ReadCustomFormat(this, mgr, data, size, false, 0) ? 1 : 0;
}

int CDirectSurf::LoadCustom(CDirectDrawMgr* mgr, const char* path)
{
    std::vector<BYTE> file;
    return picfile::ReadWholeFile(path, &file) ? LoadCustom(mgr, file.data(), (DWORD)file.size()) : 0;
}

// A kit image the caller built and keeps. Its alpha goes into the pixels while the switch is on.
int CDirectSurf::InitCxImage(CDirectDrawMgr* mgr, CxImage* image, DWORD, DWORD caps)
{
    if (!image || !mgr)
        return 0;
    AlphaUse alpha = image->AlphaIsValid() && g_bLoadCxImageAlphaMasks ? kAlphaInPixels : kAlphaNone;
    return ImportKitImage(this, mgr, *image, true, caps, mgr->GetDepth(), alpha) ? 1 : 0;
}

int CDirectSurf::LoadCxImage(CDirectDrawMgr* mgr, CxImage* image, DWORD)
{
    if (!image || !mgr)
        return 0;
    AlphaUse alpha = image->AlphaIsValid() && g_bLoadCxImageAlphaMasks ? kAlphaInPixels : kAlphaNone;
    return ImportKitImage(this, mgr, *image, false, 0, mgr->GetDepth(), alpha) ? 1 : 0;
}
