// Image scripts as surface pictures; see QorJuxDirectSurfCustomImageDecoder.h.
#include "game/shell/QorJuxDirectSurfCustomImageDecoder.h"

#include "lib/font/QorText.h"
#include "lib/image/JuxProcessor.h"
#include "lib/rez/QorRezWrapRezMgr.h"

CQorJuxDirectSurfCustomImageDecoder* g_pQorJuxDirectSurfCustomImageDecoder = nullptr;

// The kit's picture type and depth a script's canvas is made with.
const unsigned long kJuxImageType = 8;
const unsigned long kJuxBitsPerPixel = 24;

CQorJuxDirectSurfCustomImageDecoder::CQorJuxDirectSurfCustomImageDecoder()
{
    SetTypeAndExtension(REZTYPE_JUX, ".JUX");
}

CQorJuxDirectSurfCustomImageDecoder::~CQorJuxDirectSurfCustomImageDecoder() { }

bool CQorJuxDirectSurfCustomImageDecoder::Decode(CxImage& image, unsigned char* data, unsigned int size)
{
    if (!data)
        return false;
    // The result counts the commands run; below 0 the script failed.
    return CreateImageFromJuxData(&g_QorRezWrapRezMgr, (const char*)data, (long)size, image, kJuxImageType,
               kJuxBitsPerPixel, &g_QorText, nullptr)
        >= 0;
}
