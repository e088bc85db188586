// The custom decoder plug-in's base and the program-wide registration and alpha switches.
#include "platform/ddraw/DirectSurfCustomImageDecoderBase.h"

#include <cstdio>

// A decoder starts with type 0 and an empty extension until SetTypeAndExtension fills them; the
// globals start with no decoder registered, so custom loads fail until one is.
CDirectSurfCustomImageDecoderBase* g_pCustomImageDecoder = nullptr;
char g_sCustomImageExtension[8] = "";
DWORD g_nCustomImageType = 0;
bool g_bLoadPngAlphaMasks = false;
bool g_bLoadCxImageAlphaMasks = true;

CDirectSurfCustomImageDecoderBase::CDirectSurfCustomImageDecoderBase()
    : m_dwType(0)
{
    m_szExtension[0] = 0;
}

CDirectSurfCustomImageDecoderBase::~CDirectSurfCustomImageDecoderBase() { }

void CDirectSurfCustomImageDecoderBase::SetTypeAndExtension(DWORD type, const char* extension)
{
    m_dwType = type;
    // Null is stored as an empty string, since %s must not receive it; the five bytes hold four
    // characters and the terminator, so ".JPEG" becomes ".JPE".
    snprintf(m_szExtension, sizeof(m_szExtension), "%s", extension ? extension : "");
}
