// An image script (a JUX item of the archive or of a downloaded theme): run as the game's picture
// decoder runs it, onto a 24-bit canvas, with pictures to draw from the archive and the text registry
// to write with.
#include <cstring>

#include "FuzzSupport.h"
#include "lib/font/QorFont.h"
#include "lib/font/QorText.h"
#include "lib/image/JuxProcessor.h"
#include "lib/info/QorInfo.h"
#include "platform/host/ImageKit.h"

namespace {

fuzz::MemRez* s_pRez = nullptr;
CQorInfo* s_pInfo = nullptr;
CQorText* s_pText = nullptr;

// An uncompressed TGA (the kit reads it; the game writes none), width x height, 32 bits with alpha.
fuzz::Bytes Tga(int width, int height)
{
    fuzz::Bytes b(18, 0);
    b[2] = 2;
    b[12] = (uint8_t)width;
    b[14] = (uint8_t)height;
    b[16] = 32;
    b[17] = 8;
    for (int i = 0; i < width * height; i++) {
        b.push_back((uint8_t)(i * 37));
        b.push_back((uint8_t)(i * 11));
        b.push_back((uint8_t)(255 - i));
        b.push_back(i % 3 ? 255 : 0);
    }
    return b;
}

const char kFonts[] = "[font]\nname=Primary\nfile=FONTS\\\\PRIMARY.TTF\ndefault=true\n"
                      "[text]\nid=HELLO\nval=Hello\n";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CQorFont::InitFreeTypeLibrary();
    g_bUsePNGAlphaMasksInJuxs = true;
    s_pRez = new fuzz::MemRez;
    s_pRez->items["IMG\\A.TGA"] = Tga(5, 4);
    s_pRez->items["IMG\\B.TGA"] = Tga(3, 3);
    s_pRez->items["FONTS\\PRIMARY.TTF"] = fuzz::ReadFile(fuzz::FontPath());
    s_pInfo = new CQorInfo;
    s_pInfo->LoadFromBuf(kFonts, (long)strlen(kFonts));
    s_pText = new CQorText;
    FUZZ_CHECK(s_pText->Init(s_pInfo, s_pRez, nullptr, true));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CxImage image(8);
    int n = CreateImageFromJuxData(s_pRez, (const char*)data, (long)size, image, 8, 24, s_pText, nullptr);
    FUZZ_CHECK(n >= JUX_ERR_TOO_MUCH_WORK);
    if (image.IsValid())
        FUZZ_CHECK(host::ImageSizeAllowed(image.GetWidth(), image.GetHeight()));
    return 0;
}
