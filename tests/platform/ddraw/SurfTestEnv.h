// What the surface tests share: a hidden offscreen window, the display manager opened windowed on
// it with its primary surface, surfaces made through the manager, and pixel access that does not
// go through the code under test.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/ddraw/SurfaceKinds.h"
#include "platform/host/SdlWindow.h"

namespace surftest {

// Words of the pixel format: red in the low byte, alpha in the top one.
constexpr DWORD Rgba(DWORD r, DWORD g, DWORD b, DWORD a)
{
    return r | g << 8 | b << 16 | a << 24;
}

// A surface whose alpha mask a test can give it (only the JPEG 2000 reader makes one otherwise).
class CMaskedSurf : public CDirectSurf {
public:
    void SetMask(const std::vector<BYTE>& mask);
};

class SurfTest : public ::testing::Test {
protected:
    static const int kWidth = 32;
    static const int kHeight = 24;

    void SetUp() override;
    void TearDown() override;

    // A blank off-screen surface of the given caps, listed with the manager.
    CDirectSurf* Make(int width, int height, DWORD caps = 0);
    // Pixel words straight from the emulation's memory.
    static DWORD Peek(CDirectSurf* s, int x, int y);
    static void Poke(CDirectSurf* s, int x, int y, DWORD word);
    static void PokeAll(CDirectSurf* s, DWORD word);
    // A render target's drawing, read back into a plain surface.
    DWORD PicturePixel(CDirectSurf* target, int x, int y);

    host::CSdlWindow m_window;
    CDirectDrawMgr m_mgr;
    CPrimarySurf* m_pPrimary = nullptr;
};

} // namespace surftest
