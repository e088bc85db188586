// Fills, blits, the read-back and presenting: the three ways NewBlt draws, pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/ddraw/DDrawTestEnv.h"

using namespace ddtest;

namespace {

// The render-target caps of the engine's work and back pages.
const DWORD kWorkPage = DDSCAPS_RESERVED1 | DDSCAPS_BACKBUFFER;
const DWORD kBackPage = DDSCAPS_RESERVED1 | DDSCAPS_VISIBLE;

DDBLTFX Effects()
{
    DDBLTFX fx;
    memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(fx);
    return fx;
}

} // namespace

class BlitTest : public DDrawTest { };

TEST_F(BlitTest, MemoryFillWritesExactlyItsRectangle)
{
    DIRECTDRAWSURFACE3* s = Make(20, 20, 0);
    tagRECT r = { 0, 0, 10, 10 };
    ColourFill(s, &r, 0x11223344);
    int filled = 0;
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++) {
            DWORD p = Peek(s, x, y);
            if (x < 10 && y < 10)
                EXPECT_EQ(0x11223344u, p) << x << "," << y;
            else
                EXPECT_EQ(0u, p) << x << "," << y;
            filled += p != 0;
        }
    EXPECT_EQ(100, filled);
}

TEST_F(BlitTest, MemoryFillsClipToTheSurface)
{
    struct Case {
        tagRECT rect;
        int expected; // pixels written
    } cases[] = {
        { { -5, -5, 3, 2 }, 3 * 2 }, { { 18, 18, 40, 40 }, 2 * 2 },
        { { 20, 0, 30, 5 }, 0 }, // starts at the right edge
        { { 21, 0, 30, 5 }, 0 }, // starts beyond it
        { { 5, 5, 2, 2 }, 0 }, // inside out
    };
    for (const Case& c : cases) {
        DIRECTDRAWSURFACE3* s = Make(20, 20, 0);
        tagRECT r = c.rect;
        ColourFill(s, &r, 0xFFFFFFFF);
        int filled = 0;
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < 20; x++)
                filled += Peek(s, x, y) != 0;
        EXPECT_EQ(c.expected, filled) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        s->Release();
    }
}

TEST_F(BlitTest, RasterFillsAndDestinationAlpha)
{
    DIRECTDRAWSURFACE3* s = Make(4, 4, 0);
    DDBLTFX fx = Effects();
    fx.dwROP = WHITENESS;
    s->Blt(nullptr, nullptr, nullptr, DDBLT_ROP | DDBLT_WAIT, &fx);
    EXPECT_EQ(0xFFFFFFFFu, Peek(s, 3, 3));
    fx.dwROP = BLACKNESS;
    s->Blt(nullptr, nullptr, nullptr, DDBLT_ROP | DDBLT_WAIT, &fx);
    EXPECT_EQ(0u, Peek(s, 3, 3));
    // The destination alpha constant's low byte replaces the fill word's alpha.
    fx.dwFillColor = 0xFF102030;
    fx.dwAlphaDestConst = 0x180;
    s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_ALPHADEST, &fx);
    EXPECT_EQ(0x80102030u, Peek(s, 0, 0));
}

TEST_F(BlitTest, GLFillsOnARenderTarget)
{
    struct Case {
        DWORD word;
        DWORD expected; // over opaque black
    } cases[] = {
        { Rgba(255, 0, 0, 0), Rgba(255, 0, 0, 255) }, // alpha 0 is drawn opaque
        { Rgba(0, 255, 0, 255), Rgba(0, 255, 0, 255) },
        // Blue at half alpha blends over the black: 255 x 128/255 and alpha 128 x 128/255 + 255 x 127/255.
        { Rgba(0, 0, 255, 128), Rgba(0, 0, 128, 191) },
    };
    for (const Case& c : cases) {
        DIRECTDRAWSURFACE3* page = Make(8, 8, kWorkPage);
        ColourFill(page, nullptr, c.word);
        EXPECT_EQ(c.expected, Picture(page)[0]) << std::hex << c.word;
        page->Release();
    }
    // A raster fill with BLACKNESS is opaque black when GL draws it.
    DIRECTDRAWSURFACE3* page = Make(8, 8, kWorkPage);
    ColourFill(page, nullptr, Rgba(9, 9, 9, 255));
    DDBLTFX fx = Effects();
    fx.dwROP = BLACKNESS;
    page->Blt(nullptr, nullptr, nullptr, DDBLT_ROP, &fx);
    EXPECT_EQ(Rgba(0, 0, 0, 255), Picture(page)[63]);
}

TEST_F(BlitTest, MemoryBlendOfOnePixel)
{
    struct Case {
        DWORD src, dst, flags, expected;
    } cases[] = {
        // (d x (256 - a) + s x a) >> 8 on red, green and blue; the destination keeps its alpha.
        { Rgba(200, 200, 200, 255), Rgba(0, 0, 0, 7), 0, Rgba(199, 199, 199, 7) },
        { Rgba(200, 100, 0, 0), Rgba(10, 20, 30, 40), 0, Rgba(10, 20, 30, 40) },
        { Rgba(255, 0, 0, 128), Rgba(0, 0, 255, 255), 0, Rgba(127, 0, 127, 255) },
        // Source alpha: a plain copy, alpha included.
        { Rgba(1, 2, 3, 0), Rgba(9, 9, 9, 9), DDBLT_ALPHASRC, Rgba(1, 2, 3, 0) },
        // A source colour key flag without a key on the source blends as usual.
        { Rgba(200, 200, 200, 255), Rgba(0, 0, 0, 0), DDBLT_KEYSRC, Rgba(199, 199, 199, 0) },
    };
    for (const Case& c : cases) {
        DIRECTDRAWSURFACE3* src = Make(1, 1, 0);
        DIRECTDRAWSURFACE3* dst = Make(1, 1, 0);
        Poke(src, 0, 0, c.src);
        Poke(dst, 0, 0, c.dst);
        dst->Blt(nullptr, src, nullptr, c.flags | DDBLT_WAIT, nullptr);
        EXPECT_EQ(c.expected, Peek(dst, 0, 0)) << std::hex << c.src << " over " << c.dst;
        src->Release();
        dst->Release();
    }
}

TEST_F(BlitTest, ColourKeySkipsOnlyTheWholeWord)
{
    DIRECTDRAWSURFACE3* src = Make(3, 1, 0);
    DIRECTDRAWSURFACE3* dst = Make(3, 1, 0);
    const DWORD key = Rgba(255, 0, 255, 255);
    Poke(src, 0, 0, key);
    Poke(src, 1, 0, Rgba(255, 0, 255, 254)); // differs in alpha only
    Poke(src, 2, 0, Rgba(0, 255, 0, 255));
    PokeAll(dst, Rgba(0, 0, 0, 255));
    DDCOLORKEY ck = { key, key };
    src->SetColorKey(DDCKEY_SRCBLT, &ck);
    // BltFast's colour-key bit is the only one it passes on; the wait bit is dropped.
    dst->BltFast(0, 0, src, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    EXPECT_EQ(Rgba(0, 0, 0, 255), Peek(dst, 0, 0));
    EXPECT_EQ(Rgba(253, 0, 253, 255), Peek(dst, 1, 0)); // (255 x 254) >> 8
    EXPECT_EQ(Rgba(0, 254, 0, 255), Peek(dst, 2, 0));
    // Without the key flag the keyed pixel is drawn like any other.
    dst->BltFast(0, 0, src, nullptr, DDBLTFAST_WAIT);
    EXPECT_EQ(Rgba(254, 0, 254, 255), Peek(dst, 0, 0));
}

TEST_F(BlitTest, MemoryBlitCopiesTheSourceSizeAndClips)
{
    DIRECTDRAWSURFACE3* src = Make(4, 4, 0);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            Poke(src, x, y, Rgba(x * 10 + y, 0, 0, 255));
    DIRECTDRAWSURFACE3* dst = Make(4, 4, 0);
    // The destination rectangle's size plays no part; the copy hangs over the left and the bottom.
    tagRECT to = { -1, 2, 0, 3 };
    tagRECT from = { 0, 0, 3, 3 };
    dst->Blt(&to, src, &from, DDBLT_WAIT, nullptr);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) {
            DWORD expected = 0;
            int sx = x + 1, sy = y - 2;
            if (sx < 3 && sy >= 0 && sy < 3)
                expected = Rgba((sx * 10 + sy) * 255 >> 8, 0, 0, 0);
            EXPECT_EQ(expected, Peek(dst, x, y)) << x << "," << y;
        }
    // A source rectangle reaching outside the source reads only what is there.
    tagRECT outside = { 2, 2, 9, 9 };
    DIRECTDRAWSURFACE3* small = Make(8, 8, 0);
    small->BltFast(0, 0, src, &outside, 0);
    EXPECT_EQ(Rgba(22 * 255 >> 8, 0, 0, 0), Peek(small, 0, 0));
    EXPECT_EQ(Rgba(33 * 255 >> 8, 0, 0, 0), Peek(small, 1, 1));
    EXPECT_EQ(0u, Peek(small, 2, 2));
}

TEST_F(BlitTest, MirroredBlitsComeOutMirrored)
{
    // A 3 x 2 picture of distinct opaque pixels, drawn with each effect into a page (by GL) and
    // into a plain surface (in memory).
    struct Case {
        DWORD fx;
        int mapX[3], mapY[2]; // the source column and row that land at each destination column and row
    } cases[] = {
        { 0, { 0, 1, 2 }, { 0, 1 } },
        { DDBLTFX_MIRRORLEFTRIGHT, { 2, 1, 0 }, { 0, 1 } },
        { DDBLTFX_MIRRORUPDOWN, { 0, 1, 2 }, { 1, 0 } },
        { DDBLTFX_MIRRORLEFTRIGHT | DDBLTFX_MIRRORUPDOWN, { 2, 1, 0 }, { 1, 0 } },
    };
    DIRECTDRAWSURFACE3* src = Make(3, 2, 0);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
            Poke(src, x, y, Rgba(40 + x, 80 + y, 120, 255));
    for (const Case& c : cases) {
        DDBLTFX fx = Effects();
        fx.dwDDFX = c.fx;
        tagRECT to = { 1, 1, 4, 3 };
        DIRECTDRAWSURFACE3* page = Make(5, 4, kBackPage);
        page->Blt(&to, src, nullptr, DDBLT_DDFX | DDBLT_KEYSRC, &fx);
        std::vector<DWORD> drawn = Picture(page);
        DIRECTDRAWSURFACE3* plain = Make(5, 4, 0);
        PokeAll(plain, Rgba(0, 0, 0, 255));
        plain->Blt(&to, src, nullptr, DDBLT_DDFX | DDBLT_ALPHASRC, &fx);
        for (int y = 0; y < 2; y++)
            for (int x = 0; x < 3; x++) {
                DWORD expected = Rgba(40 + c.mapX[x], 80 + c.mapY[y], 120, 255);
                EXPECT_EQ(expected, drawn[(1 + y) * 5 + 1 + x])
                    << "GL, fx " << c.fx << " at " << x << "," << y;
                EXPECT_EQ(expected, Peek(plain, 1 + x, 1 + y))
                    << "memory, fx " << c.fx << " at " << x << "," << y;
            }
        EXPECT_EQ(Rgba(0, 0, 0, 255), drawn[0]);
        page->Release();
        plain->Release();
    }
}

TEST_F(BlitTest, MirroredMemoryBlitClipsFromTheFarSide)
{
    DIRECTDRAWSURFACE3* src = Make(4, 1, 0);
    for (int x = 0; x < 4; x++)
        Poke(src, x, 0, Rgba(x + 1, 0, 0, 0));
    DIRECTDRAWSURFACE3* dst = Make(3, 1, 0);
    DDBLTFX fx = Effects();
    fx.dwDDFX = DDBLTFX_MIRRORLEFTRIGHT;
    // Hanging one column over the left edge: the mirrored copy loses its first column, which
    // is the source's last.
    tagRECT to = { -1, 0, 3, 1 };
    dst->Blt(&to, src, nullptr, DDBLT_DDFX | DDBLT_ALPHASRC, &fx);
    EXPECT_EQ(Rgba(3, 0, 0, 0), Peek(dst, 0, 0));
    EXPECT_EQ(Rgba(2, 0, 0, 0), Peek(dst, 1, 0));
    EXPECT_EQ(Rgba(1, 0, 0, 0), Peek(dst, 2, 0));
}

TEST_F(BlitTest, GLBlendingIsOffForAnOpaqueSourceOrThePrimary)
{
    const DWORD seeThrough = Rgba(10, 20, 30, 0);
    struct Case {
        DWORD srcCaps;
        bool intoPrimary;
        DWORD expected;
    } cases[] = {
        { 0, false, Rgba(0, 255, 0, 255) }, // blends: the green page shows through
        { DDSCAPS_VISIBLE, false, seeThrough }, // an opaque source is copied as it is
        { 0, true, seeThrough }, // so is anything drawn onto the primary surface
    };
    for (const Case& c : cases) {
        DIRECTDRAWSURFACE3* src = Make(1, 1, c.srcCaps);
        Poke(src, 0, 0, seeThrough);
        DIRECTDRAWSURFACE3* dst = c.intoPrimary ? m_pPrimary : Make(1, 1, kWorkPage);
        ColourFill(dst, nullptr, Rgba(0, 255, 0, 255));
        tagRECT one = { 0, 0, 1, 1 };
        dst->Blt(&one, src, nullptr, DDBLT_WAIT, nullptr);
        EXPECT_EQ(c.expected, Picture(dst)[0]) << "caps " << c.srcCaps << ", primary " << c.intoPrimary;
        src->Release();
        if (!c.intoPrimary)
            dst->Release();
    }
}

TEST_F(BlitTest, ConstantAlphaWeighsAnOpaqueSource)
{
    DIRECTDRAWSURFACE3* white = Make(1, 1, 0);
    Poke(white, 0, 0, Rgba(255, 255, 255, 255));
    DIRECTDRAWSURFACE3* page = Make(1, 1, kWorkPage);
    ColourFill(page, nullptr, Rgba(0, 0, 0, 255));
    DDBLTFX fx = Effects();
    fx.dwAlphaDestConst = 128;
    page->Blt(nullptr, white, nullptr, DDBLT_ALPHADEST, &fx);
    EXPECT_EQ(Rgba(128, 128, 128, 191), Picture(page)[0]);
    // Source alpha: the texels' colour weighed by their own alpha, over nothing.
    DIRECTDRAWSURFACE3* half = Make(1, 1, 0);
    Poke(half, 0, 0, Rgba(255, 0, 0, 128));
    page->Blt(nullptr, half, nullptr, DDBLT_ALPHASRC, nullptr);
    EXPECT_EQ(Rgba(128, 0, 0, 64), Picture(page)[0]);
}

TEST_F(BlitTest, APlainSourceIsUploadedOncePerChange)
{
    DIRECTDRAWSURFACE3* src = Make(1, 1, 0);
    Poke(src, 0, 0, Rgba(50, 60, 70, 255));
    DIRECTDRAWSURFACE3* page = Make(1, 1, kWorkPage);
    page->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr);
    EXPECT_EQ(Rgba(50, 60, 70, 255), Picture(page)[0]);
    // Pixels written behind the surface's back are not a change: the texture stays as it was.
    DDSURFACEDESC desc;
    memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    src->GetSurfaceDesc(&desc);
    ((BYTE*)desc.lpSurface)[0] = 99;
    page->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr);
    EXPECT_EQ(Rgba(50, 60, 70, 255), Picture(page)[0]);
    // Unlock is one, and the next draw shows it.
    src->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    src->Unlock(nullptr);
    page->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr);
    EXPECT_EQ(Rgba(99, 60, 70, 255), Picture(page)[0]);
}

// A large picture's texture is made a column larger where its width is a power of two; the
// picture drawn from it and read back out of it keeps its own size, row for row.
TEST_F(BlitTest, AWidePictureWhoseWidthIsAPowerOfTwoDrawsAndReadsBackRowForRow)
{
    const int w = 512, h = 3;
    auto colour = [](int x, int y) { return Rgba(x & 0xFF, x >> 8, 40 * y, 255); };
    DIRECTDRAWSURFACE3* src = Make(w, h, 0);
    DDSURFACEDESC desc;
    memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(DD_OK, src->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            DWORD word = colour(x, y);
            memcpy((BYTE*)desc.lpSurface + (size_t)y * desc.lPitch + (size_t)x * 4, &word, 4);
        }
    src->Unlock(nullptr);
    DIRECTDRAWSURFACE3* page = Make(w, h, kWorkPage);
    page->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr);
    std::vector<DWORD> drawn = Picture(page);
    // The picture's memory went once it was uploaded; reading it again reads the texture.
    int wrong = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            wrong += drawn[(size_t)y * w + x] != colour(x, y);
            wrong += Peek(src, x, y) != colour(x, y);
        }
    EXPECT_EQ(0, wrong);
}

TEST_F(BlitTest, GLBlitStretchesAndSamplesPagesUpright)
{
    // Rows of a page keep their order through a page-to-page blit and a read-back.
    DIRECTDRAWSURFACE3* page = Make(2, 3, kBackPage);
    for (LONG y = 0; y < 3; y++) {
        tagRECT row = { 0, y, 2, y + 1 };
        ColourFill(page, &row, Rgba(10 * (y + 1), 0, 0, 255));
    }
    DIRECTDRAWSURFACE3* work = Make(4, 6, kWorkPage);
    work->Blt(nullptr, page, nullptr, DDBLT_WAIT, nullptr); // stretched twice both ways
    std::vector<DWORD> p = Picture(work);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(Rgba(10 * (y / 2 + 1), 0, 0, 255), p[y * 4 + x]) << x << "," << y;
    // A page drawn onto itself reads what it showed before.
    tagRECT top = { 0, 0, 2, 1 }, bottom = { 0, 2, 2, 3 };
    page->Blt(&bottom, page, &top, DDBLT_WAIT, nullptr);
    EXPECT_EQ(Rgba(10, 0, 0, 255), Picture(page)[5]);
}

TEST_F(BlitTest, AnOpaquePageCopiedAtItsSizeIsExactWhereverItLands)
{
    // Every pixel of the page different, its alpha too, so that a row or column out of place, a
    // flipped block or a blended pixel shows. Such copies are what a frame's background and the
    // shown page are made of.
    const int w = 6, h = 5;
    DIRECTDRAWSURFACE3* page = Make(w, h, kBackPage);
    auto texel = [](LONG x, LONG y) { return Rgba(20 + 30 * x, 15 + 40 * y, 7 * (x + y), 40 * y + x); };
    for (LONG y = 0; y < h; y++)
        for (LONG x = 0; x < w; x++) {
            tagRECT one = { x, y, x + 1, y + 1 };
            ColourFill(page, &one, texel(x, y));
        }
    // The fills blend where their alpha is low: the page as it came out is what a copy shows.
    std::vector<DWORD> source = Picture(page);
    struct Case {
        const char* what;
        tagRECT from;
        LONG x, y;
    } cases[] = {
        { "inside, moved", { 1, 1, 4, 3 }, 2, 1 },
        { "the whole page", { 0, 0, w, h }, 0, 0 },
        { "off the right and bottom", { 0, 0, 4, 4 }, 4, 3 },
        { "off the left and top", { 1, 2, 6, 5 }, -2, -1 },
        { "a source leaving the page", { 3, 3, 8, 6 }, 0, 0 }, // its edge pixels repeat
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DIRECTDRAWSURFACE3* work = Make(w, h, kWorkPage);
        const DWORD background = Rgba(1, 2, 3, 255);
        ColourFill(work, nullptr, background);
        tagRECT to = { c.x, c.y, c.x + c.from.right - c.from.left, c.y + c.from.bottom - c.from.top };
        tagRECT from = c.from;
        work->Blt(&to, page, &from, DDBLT_WAIT, nullptr);
        std::vector<DWORD> p = Picture(work);
        for (LONG y = 0; y < h; y++)
            for (LONG x = 0; x < w; x++) {
                bool covered = x >= to.left && x < to.right && y >= to.top && y < to.bottom;
                LONG sx = std::min<LONG>(c.from.left + x - to.left, w - 1);
                LONG sy = std::min<LONG>(c.from.top + y - to.top, h - 1);
                EXPECT_EQ(covered ? source[sy * w + sx] : background, p[y * w + x]) << x << "," << y;
            }
        work->Release();
    }
}

TEST_F(BlitTest, ReadBackPutsTheTopRowFirst)
{
    DIRECTDRAWSURFACE3* page = Make(3, 4, kWorkPage);
    for (LONG y = 0; y < 4; y++) {
        tagRECT row = { 0, y, 3, y + 1 };
        ColourFill(page, &row, Rgba(0, 0, 40 + y, 255));
    }
    tagRECT dotAt = { 2, 0, 3, 1 };
    ColourFill(page, &dotAt, Rgba(7, 7, 7, 255));
    DIRECTDRAWSURFACE3* plain = Make(3, 4, 0);
    plain->Blt(nullptr, page, nullptr, DDBLT_WAIT, nullptr);
    EXPECT_EQ(Rgba(0, 0, 40, 255), Peek(plain, 0, 0));
    EXPECT_EQ(Rgba(7, 7, 7, 255), Peek(plain, 2, 0));
    EXPECT_EQ(Rgba(0, 0, 43, 255), Peek(plain, 0, 3));
    // A block of the destination's size, taken from the source rectangle's bottom edge.
    DIRECTDRAWSURFACE3* two = Make(3, 2, 0);
    tagRECT to = { 0, 0, 1, 2 }, from = { 0, 0, 3, 4 };
    two->Blt(&to, page, &from, DDBLT_WAIT, nullptr);
    EXPECT_EQ(Rgba(0, 0, 42, 255), Peek(two, 0, 0));
    EXPECT_EQ(Rgba(0, 0, 43, 255), Peek(two, 0, 1));
    EXPECT_EQ(0u, Peek(two, 1, 0));
    // Nothing is read or written outside either surface.
    tagRECT over = { 2, 1, 10, 4 };
    two->Blt(&over, page, nullptr, DDBLT_WAIT, nullptr);
    EXPECT_EQ(Rgba(0, 0, 41, 255), Peek(two, 2, 1));
}

TEST_F(BlitTest, WindowedPresentAndFlip)
{
    // Windowed: the work page blitted onto the primary surface is shown at once, upright.
    DIRECTDRAWSURFACE3* work = Make(kWidth, kHeight, kWorkPage);
    ColourFill(work, nullptr, Rgba(0, 0, 200, 255));
    tagRECT corner = { 0, 0, 4, 2 };
    ColourFill(work, &corner, Rgba(200, 0, 0, 255));
    int swaps = m_window.GetSwapCount();
    m_pPrimary->Blt(nullptr, work, nullptr, DDBLT_WAIT, nullptr);
    EXPECT_EQ(swaps + 1, m_window.GetSwapCount());
    EXPECT_EQ(Rgba(200, 0, 0, 255), m_window.FramePixel(3, 1));
    EXPECT_EQ(Rgba(0, 0, 200, 255), m_window.FramePixel(3, 2));
    EXPECT_EQ(Rgba(0, 0, 200, 255), m_window.FramePixel(kWidth - 1, kHeight - 1));
    // A plain surface drawn onto the primary waits for the next present.
    DIRECTDRAWSURFACE3* plain = Make(1, 1, 0);
    m_pPrimary->Blt(nullptr, plain, nullptr, DDBLT_WAIT, nullptr);
    EXPECT_EQ(swaps + 1, m_window.GetSwapCount());
    // Flip on anything but the primary surface does nothing.
    EXPECT_EQ(DD_OK, work->Flip(nullptr, DDFLIP_WAIT));
    EXPECT_EQ(swaps + 1, m_window.GetSwapCount());
    // Flip without a back buffer shows the primary surface as it is.
    EXPECT_EQ(DD_OK, m_pPrimary->Flip(nullptr, DDFLIP_WAIT));
    EXPECT_EQ(swaps + 2, m_window.GetSwapCount());

    // Full-screen chain: Flip draws the back buffer over the primary surface and shows it.
    DIRECTDRAWSURFACE3* primary = MakeFlippingPrimary();
    DIRECTDRAWSURFACE3* back = nullptr;
    DDSCAPS caps = { DDSCAPS_BACKBUFFER };
    ASSERT_EQ(DD_OK, primary->GetAttachedSurface(&caps, &back));
    ColourFill(back, nullptr, Rgba(0, 150, 0, 0)); // alpha 0 in a GL fill is opaque
    swaps = m_window.GetSwapCount();
    EXPECT_EQ(DD_OK, primary->Flip(nullptr, DDFLIP_WAIT));
    EXPECT_EQ(swaps + 1, m_window.GetSwapCount());
    EXPECT_EQ(Rgba(0, 150, 0, 255), m_window.FramePixel(kWidth / 2, kHeight / 2));
}

TEST_F(BlitTest, AFillOfThePrimaryIsShownAtOnce)
{
    int swaps = m_window.GetSwapCount();
    tagRECT box = { 10, 10, 20, 20 };
    ColourFill(m_pPrimary, &box, Rgba(255, 255, 0, 255));
    EXPECT_EQ(swaps + 1, m_window.GetSwapCount());
    EXPECT_EQ(Rgba(255, 255, 0, 255), m_window.FramePixel(10, 10));
    EXPECT_EQ(Rgba(0, 0, 0, 255), m_window.FramePixel(20, 20));
}
