// The display object and the surfaces apart from their blits: creation, locking, the drawing
// port, caps, attached back buffers, direct GL drawing, display modes and full screen.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstring>

#include "platform/ddraw/DDrawTestEnv.h"
#include "platform/host/fake/FakeWindow.h"

using namespace ddtest;

namespace {

const DWORD kWorkPage = DDSCAPS_RESERVED1 | DDSCAPS_BACKBUFFER;

DDSURFACEDESC Described()
{
    DDSURFACEDESC desc;
    memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    return desc;
}

} // namespace

class DisplayEmulationTest : public DDrawTest { };

TEST_F(DisplayEmulationTest, SurfacesDescribeTheirPixels)
{
    DDSURFACEDESC desc = Described();
    ASSERT_EQ(DD_OK, m_pPrimary->GetSurfaceDesc(&desc));
    EXPECT_EQ(
        (DWORD)(DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_LPSURFACE | DDSD_PIXELFORMAT), desc.dwFlags);
    // A size of 0 takes the window's.
    EXPECT_EQ((DWORD)kWidth, desc.dwWidth);
    EXPECT_EQ((DWORD)kHeight, desc.dwHeight);
    EXPECT_EQ(kWidth * 4, desc.lPitch);
    EXPECT_EQ(32u, desc.ddpfPixelFormat.dwRGBBitCount);
    EXPECT_EQ(0x000000FFu, desc.ddpfPixelFormat.dwRBitMask);
    EXPECT_EQ(0x0000FF00u, desc.ddpfPixelFormat.dwGBitMask);
    EXPECT_EQ(0x00FF0000u, desc.ddpfPixelFormat.dwBBitMask);
    EXPECT_EQ(0xFF000000u, desc.ddpfPixelFormat.dwRGBAlphaBitMask);
    EXPECT_NE(nullptr, desc.lpSurface);

    // Every surface is 32 bits a pixel, whatever depth is asked for.
    DDSURFACEDESC ask = Described();
    ask.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    ask.dwWidth = 5;
    ask.dwHeight = 3;
    ask.ddpfPixelFormat.dwRGBBitCount = 16;
    DIRECTDRAWSURFACE3* s = nullptr;
    ASSERT_EQ(DD_OK, m_pDD->CreateSurface(&ask, &s, nullptr));
    desc = Described();
    s->GetSurfaceDesc(&desc);
    EXPECT_EQ(32u, desc.ddpfPixelFormat.dwRGBBitCount);
    EXPECT_EQ(20, desc.lPitch);
    s->Release();
}

TEST_F(DisplayEmulationTest, LockingAPlainSurface)
{
    DIRECTDRAWSURFACE3* s = Make(4, 3, 0);
    DDSURFACEDESC whole = Described(), part = Described();
    ASSERT_EQ(DD_OK, s->Lock(nullptr, &whole, DDLOCK_WAIT, nullptr));
    s->Unlock(nullptr);
    tagRECT r = { 1, 2, 3, 3 };
    ASSERT_EQ(DD_OK, s->Lock(&r, &part, DDLOCK_WAIT, nullptr));
    EXPECT_EQ((BYTE*)whole.lpSurface + 2 * 16 + 4, part.lpSurface);
    s->Unlock(nullptr);
    // A rectangle outside the surface would hand out a pointer outside its pixels.
    tagRECT outside[] = { { -1, 0, 2, 2 }, { 0, 0, 5, 1 }, { 0, 2, 1, 4 }, { 3, 0, 2, 1 } };
    for (tagRECT& o : outside)
        EXPECT_EQ(DDERR_GENERIC, s->Lock(&o, &part, DDLOCK_WAIT, nullptr)) << o.left << "," << o.top;
}

TEST_F(DisplayEmulationTest, PicturesHeldInMemoryGoBackToTheirTexturesAndReadTheSame)
{
    const DWORD kDrawn = Rgba(10, 20, 30, 255), kWritten = Rgba(200, 100, 50, 255);
    DIRECTDRAWSURFACE3* page = Make(3, 2, kWorkPage);
    DIRECTDRAWSURFACE3* drawn = Make(3, 2, 0); // drawn, then read back into memory
    DIRECTDRAWSURFACE3* written = Make(3, 2, 0); // written in memory, never drawn
    DIRECTDRAWSURFACE3* locked = Make(3, 2, 0);
    PokeAll(drawn, kDrawn);
    ASSERT_EQ(DD_OK, page->Blt(nullptr, drawn, nullptr, DDBLT_WAIT, nullptr));
    EXPECT_EQ(Peek(drawn, 1, 1), kDrawn);
    PokeAll(written, kWritten);
    DDSURFACEDESC desc = Described();
    ASSERT_EQ(DD_OK, locked->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
    // The page and the locked picture keep their memory.
    EXPECT_EQ(m_pDD->GivePixelsBackToTextures(), 2);
    EXPECT_EQ(m_pDD->GivePixelsBackToTextures(), 0);
    locked->Unlock(nullptr);
    // What was only written reached the texture before its memory went.
    ASSERT_EQ(DD_OK, page->Blt(nullptr, written, nullptr, DDBLT_WAIT, nullptr));
    EXPECT_EQ(Picture(page), std::vector<DWORD>(6, kWritten));
    // A read fetches the pixels from the texture again.
    EXPECT_EQ(Peek(drawn, 2, 1), kDrawn);
    EXPECT_EQ(Peek(written, 0, 0), kWritten);
    for (DIRECTDRAWSURFACE3* s : { page, drawn, written, locked })
        s->Release();
}

TEST_F(DisplayEmulationTest, LockAndUnlockOnARenderTarget)
{
    DIRECTDRAWSURFACE3* page = Make(3, 2, kWorkPage);
    ColourFill(page, nullptr, Rgba(255, 0, 0, 255));
    // The buffer handed out is cleared, whatever the target shows.
    DDSURFACEDESC desc = Described();
    ASSERT_EQ(DD_OK, page->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
    const BYTE* bytes = (const BYTE*)desc.lpSurface;
    for (int i = 0; i < 3 * 2 * 4; i++)
        ASSERT_EQ(0, bytes[i]) << i;
    // Unlocking at once changes nothing.
    ASSERT_EQ(DD_OK, page->Unlock(nullptr));
    std::vector<DWORD> p = Picture(page);
    for (DWORD pixel : p)
        EXPECT_EQ(Rgba(255, 0, 0, 255), pixel);

    // What is written lands premultiplied: opaque pixels replace, the others blend.
    ASSERT_EQ(DD_OK, page->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
    BYTE* out = (BYTE*)desc.lpSurface;
    const BYTE opaque[4] = { 0, 0, 255, 255 }, half[4] = { 0, 64, 0, 128 };
    memcpy(out + 4, opaque, 4);
    memcpy(out + desc.lPitch + 8, half, 4);
    page->Unlock(nullptr);
    p = Picture(page);
    EXPECT_EQ(Rgba(255, 0, 0, 255), p[0]);
    EXPECT_EQ(Rgba(0, 0, 255, 255), p[1]);
    EXPECT_EQ(Rgba(127, 64, 0, 255), p[5]);
}

// A lock's drawing reaches the target only where it wrote, wherever on the surface that is, and
// every later lock is handed a cleared buffer again. The surface is wider than a memory page, so
// the scratch pages the unlock gives back lie inside it.
TEST_F(DisplayEmulationTest, WhatALockDrawsLandsWhereverItIsAndTheNextLockStartsCleared)
{
    const int w = 1100, h = 9;
    DIRECTDRAWSURFACE3* page = Make(w, h, kWorkPage);
    const DWORD ground = Rgba(10, 20, 30, 255);
    ColourFill(page, nullptr, ground);
    struct Dot {
        int x, y;
    };
    // Each case writes opaque dots in one lock: the corners, one in the middle, a whole row.
    std::vector<std::vector<Dot>> cases = { { { 0, 0 } }, { { w - 1, h - 1 } }, { { w - 1, 0 }, { 0, h - 1 } },
        { { 517, 4 } }, {} };
    std::vector<Dot> row;
    for (int x = 0; x < w; x++)
        row.push_back({ x, 6 });
    cases.push_back(row);
    std::vector<DWORD> expected(w * h, ground);
    DWORD colour = Rgba(200, 0, 0, 255);
    for (size_t c = 0; c < cases.size(); c++, colour += Rgba(0, 7, 0, 0)) {
        DDSURFACEDESC desc = Described();
        ASSERT_EQ(DD_OK, page->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
        const DWORD* in = (const DWORD*)desc.lpSurface;
        for (int i = 0; i < w * h; i++)
            ASSERT_EQ(0u, in[i]) << "case " << c << ", pixel " << i;
        for (const Dot& d : cases[c]) {
            memcpy((BYTE*)desc.lpSurface + (size_t)d.y * desc.lPitch + (size_t)d.x * 4, &colour, 4);
            expected[(size_t)d.y * w + d.x] = colour;
        }
        ASSERT_EQ(DD_OK, page->Unlock(nullptr));
        std::vector<DWORD> p = Picture(page);
        ASSERT_EQ(expected.size(), p.size());
        for (size_t i = 0; i < p.size(); i++)
            ASSERT_EQ(expected[i], p[i]) << "case " << c << ", pixel (" << i % w << ", " << i / w << ")";
    }
}

TEST_F(DisplayEmulationTest, AttachedSurfaceCodes)
{
    DDSCAPS caps = { DDSCAPS_BACKBUFFER };
    DIRECTDRAWSURFACE3* back = nullptr;
    EXPECT_EQ(DDERR_SURFACENOTATTACHED, m_pPrimary->GetAttachedSurface(&caps, &back));
    EXPECT_EQ(nullptr, back);
    EXPECT_EQ(DDERR_CANNOTDETACHSURFACE, m_pPrimary->DeleteAttachedSurface(0, nullptr));

    DIRECTDRAWSURFACE3* primary = MakeFlippingPrimary();
    ASSERT_EQ(DD_OK, primary->GetAttachedSurface(&caps, &back));
    ASSERT_NE(nullptr, back);
    EXPECT_TRUE(back->HasRenderTarget());
    DIRECTDRAWSURFACE3* other = Make(kWidth, kHeight, kWorkPage);
    EXPECT_EQ(DDERR_SURFACEALREADYATTACHED, primary->AddAttachedSurface(other));
    EXPECT_EQ(DD_OK, primary->DeleteAttachedSurface(0, back));
    EXPECT_EQ(DDERR_SURFACENOTATTACHED, primary->GetAttachedSurface(&caps, &back));
    EXPECT_EQ(DD_OK, primary->AddAttachedSurface(other));
    EXPECT_EQ(DDERR_GENERIC, primary->EnumAttachedSurfaces(nullptr, nullptr));
}

TEST_F(DisplayEmulationTest, CapsAsReported)
{
    struct Case {
        const char* name;
        DIRECTDRAWSURFACE3* surface;
        DWORD expected;
    };
    DIRECTDRAWSURFACE3* plain = Make(2, 2, 0);
    DIRECTDRAWSURFACE3* page = Make(2, 2, kWorkPage);
    Case before[] = {
        { "primary", m_pPrimary,
            DDSCAPS_FRONTBUFFER | DDSCAPS_OFFSCREENPLAIN | DDSCAPS_PRIMARYSURFACE | DDSCAPS_VISIBLE
                | DDSCAPS_SYSTEMMEMORY },
        { "plain", plain, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY },
        { "work page", page, DDSCAPS_BACKBUFFER | DDSCAPS_SYSTEMMEMORY },
    };
    for (const Case& c : before) {
        DDSCAPS caps = { 0 };
        EXPECT_EQ(DD_OK, c.surface->GetCaps(&caps));
        EXPECT_EQ(c.expected, caps.dwCaps) << c.name;
    }
    DIRECTDRAWSURFACE3* primary = MakeFlippingPrimary();
    DIRECTDRAWSURFACE3* back = nullptr;
    DDSCAPS want = { DDSCAPS_BACKBUFFER };
    primary->GetAttachedSurface(&want, &back);
    Case after[] = {
        { "flipping primary", primary,
            DDSCAPS_FRONTBUFFER | DDSCAPS_COMPLEX | DDSCAPS_PRIMARYSURFACE | DDSCAPS_VISIBLE
                | DDSCAPS_SYSTEMMEMORY },
        { "back buffer", back, DDSCAPS_BACKBUFFER | DDSCAPS_SYSTEMMEMORY },
    };
    for (const Case& c : after) {
        DDSCAPS caps = { 0 };
        EXPECT_EQ(DD_OK, c.surface->GetCaps(&caps));
        EXPECT_EQ(c.expected, caps.dwCaps) << c.name;
    }
}

TEST_F(DisplayEmulationTest, TheDrawingPortTurnsTheChannelsAndBack)
{
    DIRECTDRAWSURFACE3* s = Make(2, 1, DDSCAPS_VISIBLE); // drawn with blending off, so copied exactly
    Poke(s, 0, 0, Rgba(1, 2, 3, 4));
    Poke(s, 1, 0, Rgba(5, 6, 7, 8));
    DIRECTDRAWSURFACE3* page = Make(2, 1, DDSCAPS_RESERVED1 | DDSCAPS_VISIBLE);
    page->Blt(nullptr, s, nullptr, DDBLT_WAIT, nullptr);

    OpaqueGrafPtr* port = nullptr;
    ASSERT_EQ(DD_OK, s->GetDC(&port));
    ASSERT_NE(nullptr, port);
    EXPECT_EQ(2, port->nWidth);
    EXPECT_EQ(1, port->nHeight);
    EXPECT_EQ(8, port->nRowBytes);
    const BYTE argb[8] = { 4, 1, 2, 3, 8, 5, 6, 7 };
    EXPECT_EQ(0, memcmp(argb, port->pBits, 8));
    // A second port would turn the channels twice.
    OpaqueGrafPtr* second = nullptr;
    EXPECT_EQ(DDERR_GENERIC, s->GetDC(&second));
    EXPECT_EQ(nullptr, second);
    port->pBits[1] = 100; // red of the first pixel, drawn through the port
    ASSERT_EQ(DD_OK, s->ReleaseDC(port));
    EXPECT_EQ(Rgba(100, 2, 3, 4), Peek(s, 0, 0));
    EXPECT_EQ(Rgba(5, 6, 7, 8), Peek(s, 1, 0));
    EXPECT_EQ(DDERR_GENERIC, s->ReleaseDC(port));
    // ReleaseDC marked the surface changed: the next draw uploads it.
    page->Blt(nullptr, s, nullptr, DDBLT_WAIT, nullptr);
    EXPECT_EQ(Rgba(100, 2, 3, 4), Picture(page)[0]);
}

TEST_F(DisplayEmulationTest, DirectGLDrawingBetweenSetPBufferAndDonePBuffer)
{
    DIRECTDRAWSURFACE3* plain = Make(2, 2, 0);
    EXPECT_EQ(0, plain->SetPBuffer());
    DIRECTDRAWSURFACE3* page = Make(2, 2, kWorkPage);
    CRenderTarget* before = m_pDD->GetCurrentTarget();
    ASSERT_EQ(1, page->SetPBuffer());
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    page->DonePBuffer();
    EXPECT_EQ(before, m_pDD->GetCurrentTarget());
    EXPECT_EQ(Rgba(0, 255, 0, 255), Picture(page)[3]);
    // The blending switch the direct drawing leaves stays with the target: a fill at half alpha
    // then replaces instead of blending.
    ASSERT_EQ(1, page->SetPBuffer());
    glDisable(GL_BLEND);
    page->DonePBuffer();
    m_pPrimary->Blt(nullptr, page, nullptr, DDBLT_WAIT, nullptr); // another target in between
    ColourFill(page, nullptr, Rgba(0, 0, 255, 128));
    EXPECT_EQ(Rgba(0, 0, 255, 128), Picture(page)[0]);
}

TEST_F(DisplayEmulationTest, ReleasingACurrentTargetLeavesNothingDangling)
{
    DIRECTDRAWSURFACE3* a = Make(2, 2, kWorkPage);
    DIRECTDRAWSURFACE3* b = Make(2, 2, kWorkPage);
    ASSERT_EQ(1, a->SetPBuffer());
    ASSERT_EQ(1, b->SetPBuffer()); // remembers a
    a->Release();
    b->DonePBuffer(); // to the window, not to the released target
    EXPECT_EQ(nullptr, m_pDD->GetCurrentTarget());
    ColourFill(b, nullptr, Rgba(1, 2, 3, 255));
    EXPECT_EQ(Rgba(1, 2, 3, 255), Picture(b)[0]);
}

TEST_F(DisplayEmulationTest, ColourKeysAndWhatIsNotSupported)
{
    DIRECTDRAWSURFACE3* src = Make(1, 1, 0);
    DIRECTDRAWSURFACE3* dst = Make(1, 1, 0);
    Poke(src, 0, 0, Rgba(9, 9, 9, 255));
    // A range is not supported: the low value is the key.
    DDCOLORKEY range = { Rgba(9, 9, 9, 255), Rgba(200, 200, 200, 255) };
    EXPECT_EQ(DD_OK, src->SetColorKey(DDCKEY_SRCBLT, &range));
    dst->Blt(nullptr, src, nullptr, DDBLT_KEYSRC, nullptr);
    EXPECT_EQ(0u, Peek(dst, 0, 0));
    // No record removes the key.
    EXPECT_EQ(DD_OK, src->SetColorKey(DDCKEY_SRCBLT, nullptr));
    dst->Blt(nullptr, src, nullptr, DDBLT_KEYSRC, nullptr);
    EXPECT_EQ(Rgba(8, 8, 8, 0), Peek(dst, 0, 0));

    DIRECTDRAWPALETTE* palette = nullptr;
    EXPECT_EQ(DDERR_GENERIC, m_pDD->CreatePalette(0, nullptr, &palette, nullptr));
    EXPECT_EQ(nullptr, palette);
    EXPECT_EQ(DD_OK, src->IsLost());
    EXPECT_EQ(DD_OK, src->Restore());
}

// The display object's own calls, on the window's test double: no screen and no GL.
TEST(DisplayObjectTest, ModesCapsAndFullScreen)
{
    host::CFakeWindow window;
    window.SetScreenSize(1280, 800);
    window.SetDisplayModes({ { 1920, 1080, 60 }, { 1280, 800, 0 }, { 800, 600, 75 } });
    host::WindowDesc wd = { "fake", 1024, 768, false, true, false };
    ASSERT_TRUE(window.Open(wd));
    DIRECTDRAW2 dd;
    EXPECT_EQ(&dd, g_DDraw);
    EXPECT_EQ(DD_OK, dd.SetCooperativeLevel(&window, DDSCL_NORMAL));
    EXPECT_FALSE(window.IsFullScreen());

    DDSURFACEDESC mode = Described();
    ASSERT_EQ(DD_OK, dd.GetDisplayMode(&mode));
    EXPECT_EQ(0x4108Eu, mode.dwFlags);
    EXPECT_EQ(1280u, mode.dwWidth);
    EXPECT_EQ(800u, mode.dwHeight);
    EXPECT_EQ(1280 * 4, mode.lPitch);
    EXPECT_EQ(60u, mode.dwRefreshRate);
    EXPECT_EQ(DDPF_RGB, mode.ddpfPixelFormat.dwFlags);
    EXPECT_EQ(32u, mode.ddpfPixelFormat.dwRGBBitCount);

    struct Seen {
        std::vector<DDSURFACEDESC> modes;
    } seen;
    auto collect = [](DDSURFACEDESC* d, LPVOID context) -> HRESULT {
        ((Seen*)context)->modes.push_back(*d);
        return 0; // asks to stop; every mode is passed all the same
    };
    EXPECT_EQ(DD_OK, dd.EnumDisplayModes(0, nullptr, &seen, collect));
    ASSERT_EQ(3u, seen.modes.size());
    EXPECT_EQ(1920u, seen.modes[0].dwWidth);
    EXPECT_EQ(60u, seen.modes[0].dwRefreshRate);
    // A mode that does not tell its refresh keeps the one before it.
    EXPECT_EQ(1280u, seen.modes[1].dwWidth);
    EXPECT_EQ(60u, seen.modes[1].dwRefreshRate);
    EXPECT_EQ(75u, seen.modes[2].dwRefreshRate);
    EXPECT_EQ((DWORD)(DDSD_WIDTH | DDSD_HEIGHT | DDSD_REFRESHRATE), seen.modes[2].dwFlags);
    EXPECT_EQ(0u, seen.modes[2].ddpfPixelFormat.dwRGBBitCount);

    DDCAPS caps;
    memset(&caps, 0xAB, sizeof(caps));
    EXPECT_EQ(DD_OK, dd.GetCaps(&caps, nullptr));
    EXPECT_EQ(316u, caps.dwSize);
    EXPECT_EQ(0x64420640u, caps.dwCaps);
    EXPECT_EQ(0u, caps.dwSSBCaps);

    // Exclusive full screen makes the window cover the screen.
    EXPECT_EQ(DD_OK, dd.SetCooperativeLevel(&window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE));
    EXPECT_TRUE(window.IsFullScreen());
    EXPECT_EQ(DD_OK, dd.SetDisplayMode(1024, 768, 32, 0, 0));
    EXPECT_TRUE(dd.IsFullScreen());
    EXPECT_EQ(DD_OK, dd.RestoreDisplayMode());
    EXPECT_FALSE(dd.IsFullScreen());
    EXPECT_FALSE(window.IsFullScreen());
    EXPECT_EQ(DD_OK, dd.RestoreDisplayMode());

    // Without GL the primary surface cannot be made, and nothing can come before it.
    DDSURFACEDESC ask = Described();
    ask.dwFlags = DDSD_CAPS;
    ask.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    DIRECTDRAWSURFACE3* s = nullptr;
    EXPECT_EQ(DDERR_GENERIC, dd.CreateSurface(&ask, &s, nullptr));
    ask.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    EXPECT_EQ(DDERR_GENERIC, dd.CreateSurface(&ask, &s, nullptr));
    EXPECT_EQ(nullptr, s);
    EXPECT_EQ(DD_OK, dd.WaitForVerticalBlank(1, nullptr));
    EXPECT_EQ(DD_OK, dd.FlipToGDISurface());
}
