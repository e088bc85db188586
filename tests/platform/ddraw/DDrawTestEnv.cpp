// The display emulation's test fixture; see DDrawTestEnv.h.
#include "platform/ddraw/DDrawTestEnv.h"

#include <GL/gl.h>
#include <cstring>

namespace ddtest {

void CCapturingWindow::Swap()
{
    int w, h;
    GetDrawableSize(&w, &h);
    // Four bytes a pixel, so a 64 by 48 drawable takes 12288 bytes. The assign also resizes the
    // buffer when the drawable has changed, and clears the previous picture.
    m_frame.assign((size_t)w * h * 4, 0);
    m_nFrameWidth = w;
    ReadPixels(0, 0, w, h, m_frame.data());
    m_nSwaps++;
    host::CSdlWindow::Swap();
}

// Needs at least one Swap before it, and x and y inside that frame, as the index is not checked.
// With a width of 64, pixel (2, 1) starts at byte (1 * 64 + 2) * 4 = 264.
DWORD CCapturingWindow::FramePixel(int x, int y) const
{
    const BYTE* p = m_frame.data() + ((size_t)y * m_nFrameWidth + x) * 4;
    return Rgba(p[0], p[1], p[2], p[3]);
}

void DDrawTest::SetUp()
{
    host::WindowDesc desc = { "ddraw test", kWidth, kHeight, false, true, false };
    ASSERT_TRUE(m_window.Open(desc));
    m_pDD = new DIRECTDRAW2(&m_window);
    m_pPrimary = Make(0, 0, DDSCAPS_PRIMARYSURFACE);
}

// googletest runs this even when SetUp stopped at a failed assertion; m_pDD is then still null,
// which delete accepts. Close comes last because glGetError needs the window's GL context and the
// display object was built on the window.
void DDrawTest::TearDown()
{
    // Every GL call the emulation made was a valid one.
    EXPECT_EQ(GL_NO_ERROR, glGetError());
    delete m_pDD;
    m_window.Close();
}

DIRECTDRAWSURFACE3* DDrawTest::Make(int width, int height, DWORD caps)
{
    DDSURFACEDESC desc;
    memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = (DWORD)width;
    desc.dwHeight = (DWORD)height;
    desc.ddsCaps.dwCaps = caps;
    DIRECTDRAWSURFACE3* s = nullptr;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. A null
    // surface can therefore reach the caller, who also has to release a good one.
    EXPECT_EQ(DD_OK, m_pDD->CreateSurface(&desc, &s, nullptr));
    EXPECT_NE(nullptr, s);
    return s;
}

DIRECTDRAWSURFACE3* DDrawTest::MakeFlippingPrimary()
{
    if (m_pPrimary)
        m_pPrimary->Release();
    m_pPrimary = Make(0, 0, DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX);
    return m_pPrimary;
}

DWORD DDrawTest::Peek(DIRECTDRAWSURFACE3* s, int x, int y)
{
    DDSURFACEDESC desc;
    memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    s->GetSurfaceDesc(&desc);
    const BYTE* p = (const BYTE*)desc.lpSurface + (size_t)y * desc.lPitch + (size_t)x * 4;
    return Rgba(p[0], p[1], p[2], p[3]);
}

void DDrawTest::Poke(DIRECTDRAWSURFACE3* s, int x, int y, DWORD word)
{
    DDSURFACEDESC desc;
    memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(DD_OK, s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
    BYTE* p = (BYTE*)desc.lpSurface + (size_t)y * desc.lPitch + (size_t)x * 4;
    // Low byte first: 0x04030201 is stored as 1, 2, 3, 4, from which Peek rebuilds the same word.
    for (int k = 0; k < 4; k++)
        p[k] = (BYTE)(word >> (8 * k));
    s->Unlock(nullptr);
}

void DDrawTest::PokeAll(DIRECTDRAWSURFACE3* s, DWORD word)
{
    DDSURFACEDESC desc;
    memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(DD_OK, s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
    for (DWORD y = 0; y < desc.dwHeight; y++)
        for (DWORD x = 0; x < desc.dwWidth; x++) {
            BYTE* p = (BYTE*)desc.lpSurface + (size_t)y * desc.lPitch + (size_t)x * 4;
            for (int k = 0; k < 4; k++)
                p[k] = (BYTE)(word >> (8 * k));
        }
    s->Unlock(nullptr);
}

// Blits into a plain surface because Peek reads surface memory directly. Pixels come row by row,
// so (x, y) is at y * w + x; the result is empty when the copy could not be made.
std::vector<DWORD> DDrawTest::Picture(DIRECTDRAWSURFACE3* target)
{
    int w = target->GetWidth(), h = target->GetHeight();
    DIRECTDRAWSURFACE3* copy = Make(w, h, 0);
    std::vector<DWORD> pixels;
    if (!copy)
        return pixels;
    EXPECT_EQ(DD_OK, copy->Blt(nullptr, target, nullptr, DDBLT_WAIT, nullptr));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            pixels.push_back(Peek(copy, x, y));
    copy->Release();
    return pixels;
}

void DDrawTest::ColourFill(DIRECTDRAWSURFACE3* s, tagRECT* rect, DWORD word)
{
    DDBLTFX fx;
    memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = word;
    EXPECT_EQ(DD_OK, s->Blt(rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx));
}

} // namespace ddtest
