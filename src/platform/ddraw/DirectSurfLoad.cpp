// Loading a picture into an existing surface, by file extension or by type code, saving one, and
// making one from a decoded kit image; the readers themselves are in the picture readers' files.
#include <strings.h>

#include <cstring>

#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/ddraw/DirectSurfCustomImageDecoderBase.h"
#include "platform/host/ImageKit.h"

int CDirectSurf::Load(CDirectDrawMgr* mgr, const char* path, DWORD flags)
{
    const char* ext = path ? strrchr(path, '.') : nullptr;
    if (!ext)
        return 0;
    int ok;
    if (!strcasecmp(ext, ".BMP"))
        ok = LoadBmp(mgr, path);
    else if (!strcasecmp(ext, ".PCX"))
        ok = LoadPcx(mgr, path);
    else if (!strcasecmp(ext, ".PID"))
        ok = LoadPid(mgr, path, flags);
    else if (!strcasecmp(ext, ".PNG"))
        ok = LoadPng(mgr, path, 0);
    else if (!strcasecmp(ext, ".JPG"))
        ok = LoadJpg(mgr, path, 0);
    else if (!strcasecmp(ext, ".JP2"))
        ok = LoadJp2(mgr, path);
    else if (!strcasecmp(ext, ".TGA"))
        ok = LoadTga(mgr, path);
    else if (g_sCustomImageExtension[0] && !strcasecmp(ext, g_sCustomImageExtension))
        ok = LoadCustom(mgr, path);
    else
        // Nothing could read it, so the surface does not hold the picture asked for.
        ok = 0;
    return ok ? 1 : 0;
}

int CDirectSurf::Load(CDirectDrawMgr* mgr, BYTE* data, int type, DWORD length, DWORD flags)
{
    if (length == 0 || !data)
        return 0;
    int ok;
    switch (type) {
    case 1:
        ok = LoadBmp(mgr, data, length);
        break;
    case 2:
        ok = LoadPcx(mgr, data, length);
        break;
    case 4:
        ok = LoadPid(mgr, data, length, flags);
        break;
    case 5:
        ok = LoadJpg(mgr, data, length, 0);
        break;
    case 6:
        ok = LoadPng(mgr, data, length, 0);
        break;
    case 7:
        ok = LoadJp2(mgr, data, length);
        break;
    case 8:
        ok = LoadTga(mgr, data, length);
        break;
    case 9:
        ok = LoadCustom(mgr, data, length);
        break;
    case 10:
        ok = LoadCxImage(mgr, (CxImage*)data, length);
        break;
    default:
        // 3 is the engine's own run-length pictures, which are not loaded here.
        ok = 0;
    }
    return ok ? 1 : 0;
}

int CDirectSurf::Save(const char* path, int type, CDirectPal* palette, int flags)
{
    if (!IsValid() || !path || !*path || type != 1)
        return 0;
    return SaveBmp(path, palette, flags);
}

int CDirectSurf::Init(CDirectDrawMgr* mgr, CxImage* image)
{
    if (!mgr || !image || !image->IsValid())
        return 0;
    int width = (int)image->GetWidth(), height = (int)image->GetHeight(), bpp = (int)image->GetBpp();
    bool same = bpp == mgr->GetDepth();
    if (!same && mgr->GetDepth() == 8 && !mgr->HaveConversionColors())
        return 0;
    // Only a reduction to an 8-bit display has a palette; an 8-bit image onto a deeper display
    // therefore fails in its converter.
    PALETTEENTRY* palette = !same && mgr->GetDepth() == 8 ? mgr->GetConversionColors() : nullptr;
    if (!Init(mgr, width, height, 0, 0))
        return 0;
    m_nSrcStride = (width * 3 + 3) & ~3;
    BYTE* bits = image->GetBits(0);
    return same ? CopyPixels(bits, 2) : ConvertCopyPixels(bits, bpp, palette, 2);
}
