// A game window for the drawing tests of every layer: a real SDL window (offscreen in the tests) that
// keeps the picture of each present, read just before the swap.
#pragma once
#include <vector>

#include "platform/host/SdlWindow.h"

namespace lextest {

class CCaptureWindow : public host::CSdlWindow {
public:
    void Swap() override
    {
        int w, h;
        GetDrawableSize(&w, &h);
        m_frame.assign((size_t)w * h * 4, 0);
        m_nWidth = w;
        ReadPixels(0, 0, w, h, m_frame.data());
        host::CSdlWindow::Swap();
    }
    // The presented pixel at (x, y), opaque, red in the low byte.
    DWORD FramePixel(int x, int y) const
    {
        const BYTE* p = m_frame.data() + ((size_t)y * m_nWidth + x) * 4;
        return (DWORD)p[0] | (DWORD)p[1] << 8 | (DWORD)p[2] << 16 | 0xFF000000u;
    }

private:
    int m_nWidth = 0;
    std::vector<BYTE> m_frame;
};

} // namespace lextest
