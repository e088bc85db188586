// What the shell's drawing and screen tests share: the game's engine g_Kez started windowed at
// 1024 x 768 on SDL's offscreen driver, pictures made and painted in the image manager, and pixels
// read back from images and from the presented frame.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/FixedMgr.h"
#include "engine/PictureTestEnv.h"
#include "game/kit/ShellGlobals.h"

namespace shelltest {

using pictest::Rgb;

class ShellKezTest : public ::testing::Test {
protected:
    static const int kWidth = 1024;
    static const int kHeight = 768;

    void SetUp() override
    {
        // Drawn by Mesa's softpipe, as the engine's own tests are: the leak checker that ends the
        // run can trip over llvmpipe's thread-local data.
        setenv("GALLIUM_DRIVER", "softpipe", 0);
        host::WindowDesc desc = { "shell test", kWidth, kHeight, false, true, false };
        ASSERT_TRUE(m_window.Open(desc));
        ASSERT_EQ(1, g_Kez.Init(&m_window, kWidth, kHeight, 32, 0x1280));
        g_Kez.GetImageMgr()->SetSourceColorKeyForBitDepth(255, 0, 255);
    }
    void TearDown() override
    {
        g_Kez.Term();
        m_window.Close();
    }

    CVirtPage* Work() { return g_Kez.GetPageMgr()->GetWorkPage(); }
    CVirtPage* Back() { return g_Kez.GetPageMgr()->GetBackPage(); }
    // A w x h frame of the set, filled with one colour.
    CImage* Solid(const char* set, int frame, int w, int h, DWORD colour)
    {
        CImage* image = g_Kez.GetImageMgr()->AddImage(w, h, set, frame, 0);
        if (image)
            image->GetSurface()->Fill(colour);
        return image;
    }
    // A frame painted from colour(x, y).
    CImage* Painted(const char* set, int frame, int w, int h, DWORD (*colour)(int, int))
    {
        CImage* image = g_Kez.GetImageMgr()->AddImage(w, h, set, frame, 0);
        if (!image)
            return nullptr;
        BYTE* p = image->GetSurface()->LockBytes(nullptr);
        int pitch = image->GetSurface()->GetPitch();
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                DWORD c = colour(x, y);
                BYTE* px = p + (long)y * pitch + 4 * x;
                px[0] = (BYTE)c;
                px[1] = (BYTE)(c >> 8);
                px[2] = (BYTE)(c >> 16);
                px[3] = 255;
            }
        image->GetSurface()->Unlock();
        return image;
    }
    // An image's pixel as the screen shows it: the image is put on the work page at (0, 0), presented
    // and read back.
    DWORD Pixel(CImage* image, int x, int y)
    {
        tagRECT r = { 0, 0, image->GetWidth(), image->GetHeight() };
        Work()->GetSurface()->Blt(&r, image->GetSurface(), nullptr, 0x01000000, nullptr);
        Present();
        return At(x, y);
    }
    // Shows the work page (or the back page) and keeps the picture.
    void Present() { g_Kez.GetPageMgr()->GetViewPage()->Update(); }
    void PresentBack()
    {
        g_Kez.GetPageMgr()->CopyBackPageToWorkPage();
        Present();
    }
    DWORD At(int x, int y) const { return m_window.FramePixel(x, y); }

    pictest::CCaptureWindow m_window;
};

} // namespace shelltest
