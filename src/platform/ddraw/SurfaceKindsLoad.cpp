// Off-screen surfaces made from pictures, by file extension or by type code.
#include <strings.h>

#include <cstring>

#include "platform/ddraw/DirectSurfCustomImageDecoderBase.h"
#include "platform/ddraw/SurfaceKinds.h"

// Builds an off-screen surface from a picture by choosing one of the base class's decoders, here
// by file extension and in the other overload by a numeric type code. Both add the off-screen
// capability, run the chosen loader, and set the source colour key only once the picture has
// loaded. The PID loader takes the key as an argument instead, so the later step skips it.
int COffscreenSurf::Init(CDirectDrawMgr* mgr, const char* path, DWORD caps, DWORD colourKey)
{
    const char* ext = path ? strrchr(path, '.') : nullptr;
    caps |= DDSCAPS_OFFSCREENPLAIN;
    bool pid = false;
    int ok;
    // A null path or a name without a dot goes to InitRes, as does an extension that matches none
    // below.
    if (!ext)
        ok = InitRes(mgr, path, caps);
    else if (!strcasecmp(ext, ".BMP"))
        ok = InitBmp(mgr, path, caps);
    else if (!strcasecmp(ext, ".PCX"))
        ok = InitPcx(mgr, path, caps);
    else if (!strcasecmp(ext, ".PID")) {
        // Remembered so that the key passed to InitPid is not set a second time at the end.
        pid = true;
        ok = InitPid(mgr, path, caps, colourKey);
    } else if (!strcasecmp(ext, ".PNG"))
        ok = InitPng(mgr, path, caps, 0);
    else if (!strcasecmp(ext, ".JPG"))
        ok = InitJpg(mgr, path, caps, 0);
    else if (!strcasecmp(ext, ".JP2"))
        ok = InitJp2(mgr, path, caps);
    else if (!strcasecmp(ext, ".TGA"))
        ok = InitTga(mgr, path, caps);
    else if (g_sCustomImageExtension[0] && !strcasecmp(ext, g_sCustomImageExtension))
        ok = InitCustom(mgr, path, caps);
    else
        ok = InitRes(mgr, path, caps);
    if (!ok)
        return 0;
    // A PID picture carries its own key handling.
    if (colourKey != SURF_NO_COLORKEY && !pid)
        SetSrcColorKey(colourKey);
    return 1;
}

int COffscreenSurf::Init(CDirectDrawMgr* mgr, BYTE* data, int type, DWORD size, DWORD caps, DWORD colourKey)
{
    // Rejects empty input before any decoder sees it, for every type code.
    if (size == 0 || !data)
        return 0;
    caps |= DDSCAPS_OFFSCREENPLAIN;
    int ok;
    switch (type) {
    case 1:
        ok = InitBmp(mgr, data, size, caps);
        break;
    case 2:
        ok = InitPcx(mgr, data, size, caps);
        break;
    case 4:
        ok = InitPid(mgr, data, size, caps, colourKey);
        break;
    case 5:
        ok = InitJpg(mgr, data, size, caps, 0);
        break;
    case 6:
        ok = InitPng(mgr, data, size, caps, 0);
        break;
    case 7:
        ok = InitJp2(mgr, data, size, caps);
        break;
    case 8:
        ok = InitTga(mgr, data, size, caps);
        break;
    case 9:
        ok = InitCustom(mgr, data, size, caps);
        break;
    case 10:
        // For this type data points at a CxImage object, not at encoded bytes.
        ok = InitCxImage(mgr, (CxImage*)data, size, caps);
        break;
    // Codes without a case, such as 3, fail.
    default:
        ok = 0;
    }
    if (!ok)
        return 0;
    // Type 4 is PID, whose loader has already received the key.
    if (colourKey != SURF_NO_COLORKEY && type != 4)
        SetSrcColorKey(colourKey);
    return 1;
}
