// What the picture tests share: an engine started windowed on SDL's offscreen driver, pictures
// painted pixel by pixel, and the presented frame read back from the window.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/ViewPage.h"
#include "engine/Visual.h"
#include "engine/VirtPage.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/host/SdlWindow.h"
#include "support/CaptureWindow.h"

namespace pictest {

using lextest::CCaptureWindow;

// Pixel words: red in the low byte, opaque.
constexpr DWORD Rgb(DWORD r, DWORD g, DWORD b)
{
    return r | g << 8 | b << 16 | 0xFF000000u;
}

class PictureTest : public ::testing::Test {
protected:
    static const int kWidth = 160;
    static const int kHeight = 120;
    static constexpr DWORD kBackground = Rgb(20, 30, 40);

    void SetUp() override
    {
        host::WindowDesc desc = { "picture test", kWidth, kHeight, false, true, false };
        ASSERT_TRUE(m_window.Open(desc));
        ASSERT_EQ(1, m_kez.Init(&m_window, kWidth, kHeight, 32, 0x1680));
        m_kez.GetImageMgr()->SetSourceColorKeyForBitDepth(255, 0, 255);
    }
    void TearDown() override
    {
        m_kez.Term();
        m_window.Close();
    }

    CImageMgr* Images() { return m_kez.GetImageMgr(); }
    CVirtPage* Work() { return m_kez.GetPageMgr()->GetWorkPage(); }
    CVirtPage* Back() { return m_kez.GetPageMgr()->GetBackPage(); }

    // A blank picture of the set "TEST" painted from colour(x, y).
    CImage* Paint(int frame, int w, int h, const std::function<DWORD(int, int)>& colour, int keyed = 0)
    {
        CImage* image = Images()->AddImage(w, h, "TEST", frame, keyed);
        if (!image)
            return nullptr;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                tagRECT r = { x, y, x + 1, y + 1 };
                image->GetSurface()->FillRect(&r, colour(x, y));
            }
        return image;
    }
    // Shows the work page and keeps the picture.
    void Present() { m_kez.GetPageMgr()->GetViewPage()->Update(); }
    DWORD At(int x, int y) const { return m_window.FramePixel(x, y); }

    CCaptureWindow m_window;
    CKez m_kez;
};

} // namespace pictest
