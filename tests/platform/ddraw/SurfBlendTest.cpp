// The surfaces' blits, fills and blends over the GL display emulation: the constant-level blend
// and its short cuts, the masked blend in memory and onto a render target (read back), the alpha
// bytes, darkening, inverting and tiling.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstdlib>
#include <vector>

#include "SurfTestEnv.h"

using namespace surftest;

namespace {

// Passes every call on and remembers the last BltFast flags.
class CRecordingCalls : public CSurfaceCalls {
public:
    DWORD m_dwFlags = 0;
    // Lets a test tell one BltFast per blend from a blend that drew nothing or drew twice.
    int m_nBltFasts = 0;
    HRESULT BltFast(DIRECTDRAWSURFACE3* s, DWORD x, DWORD y, DIRECTDRAWSURFACE3* src, tagRECT* srcRect,
        DWORD flags) override
    {
        m_nBltFasts++;
        m_dwFlags = flags;
        return CSurfaceCalls::BltFast(s, x, y, src, srcRect, flags);
    }
};

// What the emulation's memory blit leaves when it draws an opaque source over a cleared pixel:
// each colour blended at weight 255 (s x 255 >> 8), the destination's alpha kept.
DWORD OverCleared(DWORD r, DWORD g, DWORD b)
{
    // For any channel from 1 to 255 this comes out one lower (10 gives 2550 >> 8 = 9), and 0 stays
    // 0. It holds only over a cleared pixel: the final 0 is that pixel's own alpha, and any colour
    // already there would add to the sum.
    return Rgba(r * 255 >> 8, g * 255 >> 8, b * 255 >> 8, 0);
}

BYTE Channel(DWORD word, int k)
{
    // Byte 0 is red and byte 3 is alpha, the order in which the tests below read Rgba words.
    return (BYTE)(word >> (8 * k));
}

// Adds surfaces with a separate mask to the base fixture, and undoes the global call hook that a
// test may have set.
class SurfBlendTest : public SurfTest {
protected:
    void TearDown() override
    {
        // The hook is static, while a recorder lives on its test's stack and is already gone here,
        // so the pointer has to be dropped before any surface is torn down.
        CDirectSurf::SetSurfaceCalls(nullptr);
        // These surfaces were initialised against the base fixture's m_mgr, so they go before the
        // base TearDown runs.
        for (CMaskedSurf* s : m_masked)
            delete s;
        SurfTest::TearDown();
    }
    // The mask holds one byte per pixel, w * h in all. The fixture keeps ownership of the surface,
    // so a test must not delete it.
    CMaskedSurf* MakeMasked(int w, int h, const std::vector<BYTE>& mask)
    {
        CMaskedSurf* s = new CMaskedSurf();
        EXPECT_EQ(1, s->Init(&m_mgr, w, h, 0, 0));
        s->SetMask(mask);
        m_masked.push_back(s);
        return s;
    }
    std::vector<CMaskedSurf*> m_masked;
};

} // namespace

TEST_F(SurfBlendTest, ConstantLevelBlendInMemory)
{
    CDirectSurf* dst = Make(2, 1);
    CDirectSurf* src = Make(2, 1);
    Poke(dst, 0, 0, Rgba(0, 0, 0, 255));
    Poke(dst, 1, 0, Rgba(90, 90, 90, 0));
    PokeAll(src, Rgba(255, 255, 255, 255));
    tagRECT r = { 0, 0, 2, 1 };
    ASSERT_EQ(1, dst->BltAlpha(&r, src, &r, 128));
    EXPECT_EQ(Rgba(126, 126, 126, 255), Peek(dst, 0, 0));
    // Alpha 0 in the destination counts as all zero.
    EXPECT_EQ(Rgba(126, 126, 126, 126), Peek(dst, 1, 0));
    // Level 255 draws nothing and succeeds.
    ASSERT_EQ(1, dst->BltAlpha(&r, src, &r, 255));
    EXPECT_EQ(Rgba(126, 126, 126, 255), Peek(dst, 0, 0));
}

TEST_F(SurfBlendTest, BlendChecksItsRectanglesBeforeDrawing)
{
    CDirectSurf* dst = Make(4, 4);
    CDirectSurf* src = Make(4, 4);
    PokeAll(src, Rgba(255, 255, 255, 255));
    // Right and bottom are exclusive. The wider rectangle fits the source and differs from the
    // first only in size; the outside one has the matching 2 x 2 size but ends at 5 on a 4 x 4
    // surface. So each refusal has a single cause.
    tagRECT a = { 0, 0, 2, 2 }, wider = { 0, 0, 3, 2 }, outside = { 3, 3, 5, 5 };
    EXPECT_EQ(0, dst->BltAlpha(&a, src, &wider, 100));
    EXPECT_EQ(0, dst->BltAlpha(&outside, src, &a, 100));
    EXPECT_EQ(0, dst->BltAlpha(&a, src, nullptr, 100));
    EXPECT_EQ(0, dst->BltAlphaMask(&a, src, &wider, 100));
    // Pixel (0, 0) lies in the target of three of the four calls, so a check made only after
    // drawing would show up here as white.
    EXPECT_EQ(0u, Peek(dst, 0, 0));
}

TEST_F(SurfBlendTest, LevelZeroIsAPlainBlitWithTheSourceKey)
{
    CDirectSurf* dst = Make(2, 2);
    CDirectSurf* src = Make(2, 2);
    PokeAll(src, Rgba(10, 20, 30, 255));
    CRecordingCalls calls;
    // From here on the surfaces' BltFast calls pass through the recorder, which still draws, so
    // both the flags and the pixels can be checked.
    CDirectSurf::SetSurfaceCalls(&calls);
    tagRECT r = { 0, 0, 2, 2 };
    EXPECT_EQ(1, dst->BltAlpha(&r, src, &r, 0));
    EXPECT_EQ((DWORD)DDBLTFAST_WAIT, calls.m_dwFlags);
    EXPECT_EQ(OverCleared(10, 20, 30), Peek(dst, 1, 1));
    // Setting a key on the source is enough to change the next blit: the flag is expected without
    // the caller asking for it.
    src->SetSrcColorKey(0xFF00FF00);
    EXPECT_EQ(1, dst->BltAlpha(&r, src, &r, 0));
    EXPECT_EQ((DWORD)(DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), calls.m_dwFlags);
    EXPECT_EQ(2, calls.m_nBltFasts);
}

TEST_F(SurfBlendTest, KeyedSourceSkipsKeyPixels)
{
    CDirectSurf* dst = Make(2, 1);
    CDirectSurf* src = Make(2, 1);
    PokeAll(dst, Rgba(0, 0, 0, 255));
    // Alpha 0 here shows that the key is matched on colour alone. Blended instead of skipped, this
    // pixel would turn the black destination into (154, 0, 154, 100).
    Poke(src, 0, 0, Rgba(255, 0, 255, 0));
    Poke(src, 1, 0, Rgba(200, 200, 200, 255));
    src->SetSrcColorKey(255u << 24 | 255u << 8);
    tagRECT r = { 0, 0, 2, 1 };
    ASSERT_EQ(1, dst->BltAlpha(&r, src, &r, 100));
    EXPECT_EQ(Rgba(0, 0, 0, 255), Peek(dst, 0, 0));
    // Level 100 gives weights 101 and 155. The destination's colours are 0, so only the source
    // counts: 200 * 155 >> 8 = 121. Both alphas are 255, and so is their blend.
    EXPECT_EQ(Rgba((200 * 155) >> 8, (200 * 155) >> 8, (200 * 155) >> 8, (255 * 101 + 255 * 155) >> 8),
        Peek(dst, 1, 0));
}

TEST_F(SurfBlendTest, MaskedBlendInMemory)
{
    CDirectSurf* dst = Make(3, 1);
    CMaskedSurf* src = MakeMasked(3, 1, { 0, 128, 255 });
    PokeAll(dst, Rgba(100, 100, 100, 7));
    PokeAll(src, Rgba(200, 0, 50, 255));
    tagRECT r = { 0, 0, 3, 1 };
    // Level 0 is no short cut here: the mask still decides, and its bytes serve as the weights
    // unchanged.
    ASSERT_EQ(1, dst->BltAlphaMask(&r, src, &r, 0));
    // A mask byte of 0 leaves the whole pixel alone, including its alpha of 7.
    EXPECT_EQ(Rgba(100, 100, 100, 7), Peek(dst, 0, 0));
    // Weights 128 and 128 give (150, 50, 75). Alpha is not blended like the colours: that would
    // give (7 * 128 + 255 * 128) >> 8 = 131, not 255.
    EXPECT_EQ(Rgba((100 * 128 + 200 * 128) >> 8, (100 * 128) >> 8, (100 * 128 + 50 * 128) >> 8, 255),
        Peek(dst, 1, 0));
    // The weights add up to 256, so a full mask byte still leaves 1/256 of the destination: red is
    // (100 + 51000) >> 8 = 199, not 200.
    EXPECT_EQ(Rgba((100 + 200 * 255) >> 8, 100 >> 8, (100 + 50 * 255) >> 8, 255), Peek(dst, 2, 0));
    // With a level the loops weigh the mask by 255 - level.
    PokeAll(dst, Rgba(100, 100, 100, 7));
    ASSERT_EQ(1, dst->BltAlphaMask(&r, src, &r, 127));
    // Mask byte 255 at level 127 weighs 255 * 128 / 255 = 128, so this pixel now gets the colours
    // that mask byte 128 gave at level 0.
    unsigned h = 255u * 128 / 255;
    EXPECT_EQ(
        Rgba((100 * (256 - h) + 200 * h) >> 8, (100 * (256 - h)) >> 8, (100 * (256 - h) + 50 * h) >> 8, 255),
        Peek(dst, 2, 0));
}

TEST_F(SurfBlendTest, MaskedBlendWithoutAMaskIsTheConstantBlend)
{
    CDirectSurf* a = Make(2, 2);
    CDirectSurf* b = Make(2, 2);
    CDirectSurf* src = Make(2, 2);
    PokeAll(a, Rgba(10, 200, 30, 255));
    PokeAll(b, Rgba(10, 200, 30, 255));
    PokeAll(src, Rgba(250, 0, 99, 255));
    tagRECT r = { 0, 0, 2, 2 };
    // Both destinations start out equal, so a difference can only come from the call used.
    ASSERT_EQ(1, a->BltAlpha(&r, src, &r, 60));
    ASSERT_EQ(1, b->BltAlphaMask(&r, src, &r, 60));
    EXPECT_EQ(Peek(a, 1, 1), Peek(b, 1, 1));
}

TEST_F(SurfBlendTest, MaskedPictureOntoARenderTargetStaysHalfTransparent)
{
    // The work page: a render target, opaque red.
    CDirectSurf* page = Make(4, 4, DDSCAPS_RESERVED1 | DDSCAPS_BACKBUFFER);
    // Without a render target the blend would take the memory path and this test would prove
    // nothing about GL.
    ASSERT_TRUE(page->GetSurface()->HasRenderTarget());
    ASSERT_EQ(1, page->Fill(Rgba(200, 0, 0, 255)));
    CMaskedSurf* pic = MakeMasked(4, 4, std::vector<BYTE>(16, 128));
    PokeAll(pic, Rgba(0, 0, 200, 255));
    tagRECT r = { 0, 0, 4, 4 };
    ASSERT_EQ(1, page->BltAlphaMask(&r, pic, &r, 0));
    // Half red, half blue: the page shows through, it is not blended against zeros.
    DWORD got = PicturePixel(page, 2, 2);
    // 200 * 128 / 255 is about 100 for red and blue alike. Blended against zeros, red would be
    // near 0. The tolerance leaves room for GL's rounding.
    EXPECT_NEAR(100, Channel(got, 0), 2);
    EXPECT_NEAR(0, Channel(got, 1), 1);
    EXPECT_NEAR(100, Channel(got, 2), 2);
    // A mask byte of 0 leaves the page as it was.
    CMaskedSurf* clear = MakeMasked(4, 4, std::vector<BYTE>(16, 0));
    PokeAll(clear, Rgba(0, 255, 0, 255));
    ASSERT_EQ(1, page->BltAlphaMask(&r, clear, &r, 0));
    // Only the colours are compared; the alpha byte is masked off.
    EXPECT_EQ(got & 0xFFFFFF, PicturePixel(page, 1, 1) & 0xFFFFFF);
}

TEST_F(SurfBlendTest, ConstantBlendOntoARenderTargetIsDrawnByGL)
{
    CDirectSurf* page = Make(4, 4, DDSCAPS_RESERVED1 | DDSCAPS_BACKBUFFER);
    ASSERT_EQ(1, page->Fill(Rgba(0, 0, 0, 255)));
    CDirectSurf* src = Make(4, 4);
    PokeAll(src, Rgba(255, 255, 255, 255));
    tagRECT r = { 0, 0, 4, 4 };
    ASSERT_EQ(1, page->BltAlpha(&r, src, &r, 128));
    // The integer formula gives 255 * 127 >> 8 = 126 for the same blend, which the tolerance also
    // takes in, so the two paths may differ by rounding.
    EXPECT_NEAR(128, Channel(PicturePixel(page, 0, 0), 0), 2);
}

TEST_F(SurfBlendTest, FillsAndAlphaBytes)
{
    CDirectSurf* s = Make(3, 3);
    EXPECT_EQ(0, s->FillRect(nullptr, 1));
    tagRECT r = { 1, 1, 2, 2 };
    EXPECT_EQ(1, s->FillRect(&r, Rgba(1, 2, 3, 4)));
    EXPECT_EQ(Rgba(1, 2, 3, 4), Peek(s, 1, 1));
    EXPECT_EQ(0u, Peek(s, 0, 0));
    EXPECT_EQ(1, s->Fill(Rgba(9, 9, 9, 9)));
    EXPECT_EQ(Rgba(9, 9, 9, 9), Peek(s, 2, 2));
    EXPECT_EQ(1, s->Clear(0));
    EXPECT_EQ(0u, Peek(s, 2, 2));
    s->Fill(Rgba(9, 9, 9, 9));
    // On a plain surface this writes the level into the pixels' alpha bytes and keeps the colours.
    s->CreateAlphaMask(200);
    EXPECT_EQ(Rgba(9, 9, 9, 200), Peek(s, 0, 2));
    // Without a separate mask FillAlphaMask does nothing.
    s->FillAlphaMask(0);
    EXPECT_EQ(Rgba(9, 9, 9, 200), Peek(s, 0, 2));
    CMaskedSurf* m = MakeMasked(2, 1, { 5, 6 });
    PokeAll(m, Rgba(1, 1, 1, 255));
    // With a separate mask the two calls trade roles: this one leaves the pixels alone, and
    // FillAlphaMask writes the alpha bytes. Neither changes the first mask byte, still 5 at the
    // end.
    m->CreateAlphaMask(0);
    EXPECT_EQ(Rgba(1, 1, 1, 255), Peek(m, 0, 0));
    m->FillAlphaMask(0);
    EXPECT_EQ(Rgba(1, 1, 1, 0), Peek(m, 1, 0));
    EXPECT_EQ(5, m->GetAlphaMask()[0]);
    EXPECT_EQ(0, s->SetBrightness(101, nullptr));
    // One pixel too wide and too high for the 3 x 3 surface, so it is refused rather than clipped.
    tagRECT big = { 0, 0, 4, 4 };
    EXPECT_EQ(0, s->SetBrightness(50, &big));
}

TEST_F(SurfBlendTest, InvertSwapsRows)
{
    CDirectSurf* one = Make(2, 1);
    Poke(one, 0, 0, 5);
    one->Invert();
    EXPECT_EQ(5u, Peek(one, 0, 0));
    // An odd height keeps its middle row in place. The values stay in column 1, so rows are
    // swapped but not mirrored.
    CDirectSurf* three = Make(2, 3);
    for (int y = 0; y < 3; y++)
        Poke(three, 1, y, (DWORD)(y + 1));
    three->Invert();
    EXPECT_EQ(3u, Peek(three, 1, 0));
    EXPECT_EQ(2u, Peek(three, 1, 1));
    EXPECT_EQ(1u, Peek(three, 1, 2));
}

TEST_F(SurfBlendTest, TileCoversTheSurface)
{
    // Neither side is a multiple of the tile's, so the last column and the last row get cut tiles.
    // The tile's odd pixel lands at (1, 1) and (3, 1) only.
    CDirectSurf* s = Make(5, 3);
    CDirectSurf* tile = Make(2, 2);
    PokeAll(tile, Rgba(7, 7, 7, 255));
    Poke(tile, 1, 1, Rgba(8, 8, 8, 255));
    s->TileSurface(tile, 0);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++)
            EXPECT_EQ(x % 2 == 1 && y % 2 == 1 ? OverCleared(8, 8, 8) : OverCleared(7, 7, 7), Peek(s, x, y))
                << x << "," << y;
}

TEST_F(SurfBlendTest, BlitsGoThroughTheEmulation)
{
    CDirectSurf* s = Make(3, 3);
    CDirectSurf* src = Make(3, 3);
    PokeAll(src, Rgba(40, 50, 60, 255));
    EXPECT_EQ(DD_OK, s->Blt(src));
    EXPECT_EQ(OverCleared(40, 50, 60), Peek(s, 2, 2));
    tagRECT part = { 0, 0, 1, 1 };
    // Clearing again is needed for OverCleared to hold, and it removes what the full blit left
    // around the target pixel.
    PokeAll(s, 0);
    EXPECT_EQ(DD_OK, s->BltFast(2, 0, src, &part, DDBLTFAST_WAIT));
    EXPECT_EQ(OverCleared(40, 50, 60), Peek(s, 2, 0));
    EXPECT_EQ(0u, Peek(s, 1, 0));
}

TEST_F(SurfBlendTest, RasterOperationsDrawOnlySixteenBitSurfaces)
{
    // The rasteriser writes two bytes a pixel; every surface here has four, so nothing is drawn.
    CDirectSurf* s = Make(8, 8);
    CDirectSurf* src = Make(8, 8);
    PokeAll(src, Rgba(1, 2, 3, 255));
    tagRECT to = { 0, 0, 8, 8 };
    EXPECT_EQ(0, s->Scale(src, nullptr, 4, 4, 2.0f, 0, 0));
    EXPECT_EQ(0, s->Rotate(src, nullptr, 4, 4, 30.0f, 0, 0));
    EXPECT_EQ(0, s->Scale(src, nullptr, &to, 0, 0));
    // The clip rectangle is the whole surface, so clipping cannot be the reason that no pixel
    // changes.
    s->DrawLine(0, 0, 7, 7, 3, 0xFFFF, to);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            ASSERT_EQ(0u, Peek(s, x, y));
}

TEST_F(SurfBlendTest, DarkeningIsTheSameOnARenderTargetAndInMemory)
{
    // The work page is a render target, the back page a plain surface; the shell darkens both
    // behind a message box and expects one picture on each.
    CDirectSurf* page = Make(4, 4, DDSCAPS_RESERVED1 | DDSCAPS_BACKBUFFER);
    ASSERT_TRUE(page->GetSurface()->HasRenderTarget());
    CDirectSurf* mem = Make(4, 4);
    ASSERT_FALSE(mem->GetSurface()->HasRenderTarget());
    // Direct drawing that leaves the page's blending off, as the text drawing can.
    ASSERT_EQ(1, page->GetSurface()->SetPBuffer());
    glDisable(GL_BLEND);
    page->GetSurface()->DonePBuffer();
    const DWORD picture = Rgba(200, 100, 40, 255);
    // Covers pixels 1 and 2 both ways: (2, 2) is inside, while (0, 3) and (3, 0) are outside.
    tagRECT r = { 1, 1, 3, 3 };
    struct Case {
        int percent;
        DWORD want;
    };
    // 33 levels: 50 % keeps 16/32, 100 % keeps all, 0 % leaves black.
    for (const Case& c :
        { Case { 50, Rgba(100, 50, 20, 255) }, Case { 100, picture }, Case { 0, Rgba(0, 0, 0, 255) } }) {
        SCOPED_TRACE(c.percent);
        // Both surfaces are repainted for each case, since darkening builds on what is there:
        // after 50 %, the 100 % case would start from (100, 50, 20).
        ASSERT_EQ(1, page->Fill(picture));
        PokeAll(mem, picture);
        ASSERT_EQ(1, page->SetBrightness(c.percent, &r));
        ASSERT_EQ(1, mem->SetBrightness(c.percent, &r));
        DWORD onTarget = PicturePixel(page, 2, 2), inMemory = Peek(mem, 2, 2);
        // Byte 3 is included because darkening must leave alpha at 255, even where 0 % turns the
        // colours black.
        for (int k = 0; k < 4; k++) {
            EXPECT_NEAR(Channel(c.want, k), Channel(onTarget, k), 1) << "render target, byte " << k;
            EXPECT_NEAR(Channel(c.want, k), Channel(inMemory, k), 1) << "memory, byte " << k;
        }
        // Outside the rectangle nothing changes.
        EXPECT_EQ(picture, PicturePixel(page, 0, 3));
        EXPECT_EQ(picture, Peek(mem, 3, 0));
    }
}
