// The text tests' helpers; see FontTestSupport.h.
#include "FontTestSupport.h"

#include <cstring>

#include "lib/font/QorFont.h"

namespace fonttest {

// Lets the text tests make, read and compare pixels counted from the top, both in kit images and
// on engine surfaces. TopDown flips the row because the kit image counts rows from the bottom, and
// CountChanged builds on it. SurfaceTextTest opens a window and starts the display manager on it,
// which Make, Pixel and FillSurface need; TearDown ends the manager before the window it uses is
// closed.
unsigned long TopDown(CxImage& img, int x, int y)
{
    RGBQUAD c = img.GetPixelColor(x, (long)img.GetHeight() - 1 - y, false);
    return c.rgbRed | (unsigned long)c.rgbGreen << 8 | (unsigned long)c.rgbBlue << 16;
}

void MakeImage(CxImage& img, int w, int h, unsigned long colour)
{
    ASSERT_TRUE(img.Create(w, h, 24));
    // RGBQUAD lists blue first, while colour holds red in its lowest byte: 0x0000FF becomes { 0,
    // 0, 255, 0 }, pure red.
    RGBQUAD c = { (BYTE)(colour >> 16), (BYTE)(colour >> 8), (BYTE)colour, 0 };
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            img.SetPixelColor(x, y, c);
}

int CountChanged(CxImage& img, unsigned long colour, int* left, int* top, int* right, int* bottom)
{
    // With no differing pixel these values are handed out unchanged, left and top as 1 << 30 and
    // right and bottom as -1, so check the count before using the bounds.
    int n = 0, l = 1 << 30, t = 1 << 30, r = -1, b = -1;
    for (int y = 0; y < (int)img.GetHeight(); y++)
        for (int x = 0; x < (int)img.GetWidth(); x++)
            if (TopDown(img, x, y) != colour) {
                n++;
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    if (left)
        *left = l;
    if (top)
        *top = t;
    if (right)
        *right = r;
    if (bottom)
        *bottom = b;
    return n;
}

void FreeTypeTest::SetUpTestSuite()
{
    ASSERT_TRUE(CQorFont::InitFreeTypeLibrary());
}

void SurfaceTextTest::SetUp()
{
    host::WindowDesc desc = { "text test", 64, 48, false, true, false };
    ASSERT_TRUE(m_window.Open(desc));
    ASSERT_EQ(1, m_mgr.Init(&m_window, nullptr, 0, 0, 0, DDSCL_NORMAL));
    ASSERT_NE(nullptr, m_mgr.AddPrimarySurface(0, 0, 0));
}

void SurfaceTextTest::TearDown()
{
    m_mgr.Term(1);
    m_window.Close();
}

CDirectSurf* SurfaceTextTest::Make(int w, int h, DWORD caps)
{
    CDirectSurf* s = m_mgr.AddOffscreenSurface(w, h, 0, caps, SURF_NO_COLORKEY);
    EXPECT_NE(nullptr, s);
    return s;
}

DWORD SurfaceTextTest::Pixel(CDirectSurf* s, int x, int y)
{
    CDirectSurf* src = s;
    CDirectSurf* copy = nullptr;
    // A render target is first copied to a plain surface, whose memory can be read through
    // lpSurface.
    if (s->GetSurface()->HasRenderTarget()) {
        copy = Make(s->GetWidth(), s->GetHeight());
        EXPECT_EQ(DD_OK, copy->GetSurface()->Blt(nullptr, s->GetSurface(), nullptr, DDBLT_WAIT, nullptr));
        src = copy;
    }
    DDSURFACEDESC d;
    memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    src->GetSurface()->GetSurfaceDesc(&d);
    // Rows are lPitch bytes apart, which may be more than width * 4. With a pitch of 256, pixel
    // (3, 2) starts at byte 2 * 256 + 3 * 4 = 524.
    const BYTE* p = (const BYTE*)d.lpSurface + (size_t)y * d.lPitch + (size_t)x * 4;
    DWORD word = p[0] | (DWORD)p[1] << 8 | (DWORD)p[2] << 16;
    // The copy may go only after the bytes are read, since p points into its memory.
    if (copy)
        m_mgr.RemoveSurface(copy);
    return word;
}

void SurfaceTextTest::FillSurface(CDirectSurf* s, DWORD rgb)
{
    DDBLTFX fx;
    memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(fx);
    // Sets the fourth byte to full; Pixel leaves that byte out of its result.
    fx.dwFillColor = rgb | 0xFF000000u;
    EXPECT_EQ(DD_OK, s->GetSurface()->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx));
}

} // namespace fonttest
