// What the text tests share: the DejaVu fonts the game ships, kit images read top-down, and a
// display with surfaces whose pixels can be read back.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/ddraw/SurfaceKinds.h"
#include "platform/host/ImageKit.h"
#include "platform/host/SdlWindow.h"

namespace fonttest {

const char* const kFontDir = "/usr/share/fonts/truetype/dejavu/";
inline std::string FontPath(const char* name)
{
    return std::string(kFontDir) + name;
}

// The colour of the kit image's pixel (x, y) counted from the top, as 0x00BBGGRR.
unsigned long TopDown(CxImage& img, int x, int y);
// A 24-bit image of one colour.
void MakeImage(CxImage& img, int w, int h, unsigned long colour);
// How many pixels differ from colour; the bounds of those that do (top-down).
int CountChanged(CxImage& img, unsigned long colour, int* left = nullptr, int* top = nullptr,
    int* right = nullptr, int* bottom = nullptr);

// The FreeType library is started once for the whole test binary.
class FreeTypeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
};

// A hidden window with the display manager on it, for text drawn onto engine surfaces.
class SurfaceTextTest : public FreeTypeTest {
protected:
    void SetUp() override;
    void TearDown() override;
    CDirectSurf* Make(int w, int h, DWORD caps = 0);
    // The pixel as red | green << 8 | blue << 16 (a render target is read back through a copy).
    DWORD Pixel(CDirectSurf* s, int x, int y);
    void FillSurface(CDirectSurf* s, DWORD rgb);

    host::CSdlWindow m_window;
    CDirectDrawMgr m_mgr;
};

} // namespace fonttest
