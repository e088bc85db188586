// What the display emulation's tests share: a hidden offscreen window with the display object
// and its primary surface, surfaces of any caps, and pixel access that does not go through the
// code under test where that matters.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/DirectDrawSurface.h"
#include "platform/host/SdlWindow.h"

namespace ddtest {

// A window that keeps the picture of each present: the back buffer as it was just before the
// swap, the only moment its contents are defined.
class CCapturingWindow : public host::CSdlWindow {
public:
    void Swap() override;
    int GetSwapCount() const { return m_nSwaps; }
    // The last presented frame's pixel at (x, y), as a word with red in the low byte.
    DWORD FramePixel(int x, int y) const;

private:
    int m_nSwaps = 0;
    int m_nFrameWidth = 0;
    std::vector<BYTE> m_frame;
};

// Words of the pixel format: red in the low byte, alpha in the top one.
constexpr DWORD Rgba(DWORD r, DWORD g, DWORD b, DWORD a)
{
    return r | g << 8 | b << 16 | a << 24;
}

class DDrawTest : public ::testing::Test {
protected:
    // The window's (and so the primary surface's) size.
    static const int kWidth = 64;
    static const int kHeight = 48;

    void SetUp() override;
    void TearDown() override;

    // A surface of the given caps (0 for a plain picture); fails the test when it cannot be made.
    DIRECTDRAWSURFACE3* Make(int width, int height, DWORD caps);
    // The primary surface with one back buffer; made on demand in place of the plain primary.
    DIRECTDRAWSURFACE3* MakeFlippingPrimary();

    // Plain surfaces: pixel words straight from memory.
    static DWORD Peek(DIRECTDRAWSURFACE3* s, int x, int y);
    static void Poke(DIRECTDRAWSURFACE3* s, int x, int y, DWORD word);
    static void PokeAll(DIRECTDRAWSURFACE3* s, DWORD word);
    // A render target's drawing, read back into a plain surface of its size.
    std::vector<DWORD> Picture(DIRECTDRAWSURFACE3* target);
    static void ColourFill(DIRECTDRAWSURFACE3* s, tagRECT* rect, DWORD word);

    CCapturingWindow m_window;
    DIRECTDRAW2* m_pDD = nullptr;
    DIRECTDRAWSURFACE3* m_pPrimary = nullptr;
};

} // namespace ddtest
