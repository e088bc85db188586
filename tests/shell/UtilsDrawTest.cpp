// The toolbox's drawing on images and pages: where a centred copy lands, tiling with cut edges,
// fixed tiles over the screen, the alpha copies, darkening both pages, text left on both pages and
// text whose shape becomes its own transparency.
#include "ShellTestEnv.h"

#include <cstring>

#include "engine/FixedMgr.h"
#include "game/shell/BaseState.h"
#include "game/shell/StateMgr.h"
#include "platform/host/EventHost.h"
#include "platform/host/HostEvent.h"
#include "platform/host/MacKeyCodes.h"
#include "game/kit/UtilsDraw.h"
#include "lib/font/QorFont.h"
#include "lib/font/QorText.h"
#include "platform/ddraw/DirectDrawSurface.h"

using shelltest::Rgb;

namespace {

const DWORD kWhite = Rgb(255, 255, 255);
const DWORD kGrey = Rgb(50, 50, 50);

// The emulation's blit between plain surfaces may lose one level per channel.
::testing::AssertionResult Near(DWORD got, DWORD want)
{
    // Only the three colour bytes are compared, so alpha (bits 24 to 31) may differ freely. With
    // 127 wanted, 126 and 128 pass and 125 fails.
    for (int shift = 0; shift < 24; shift += 8) {
        int a = (int)((got >> shift) & 0xFF), b = (int)((want >> shift) & 0xFF);
        if (a - b > 1 || b - a > 1)
            return ::testing::AssertionFailure() << std::hex << got << " is not " << want;
    }
    return ::testing::AssertionSuccess();
}

DWORD Pattern(int x, int y)
{
    // The third channel carries what the first two lose above 255: x = 299, y = 199 gives 43, 199
    // and 16, while x = 43 on the same row gives 43, 199 and 0.
    return Rgb((DWORD)(x & 0xFF), (DWORD)(y & 0xFF), (DWORD)((x >> 8) * 16 + (y >> 8)));
}

class UtilsDraw : public shelltest::ShellKezTest { };

} // namespace

TEST_F(UtilsDraw, CentredCopiesLandWhereTheirCentreIs)
{
    CImage* dst = Solid("DST", 1, 200, 100, kGrey);
    CImage* src = Solid("SRC", 1, 10, 6, kWhite);
    ASSERT_TRUE(dst && src);
    // Half of the 10 x 6 source goes before the centre, so it covers x 95 to 104 and y 47 to 52.
    // Two opposite corners are checked, then the pixels just beyond each side.
    ASSERT_EQ(Utils_ImageToImageBlit(dst, src, 100, 50), 1);
    EXPECT_TRUE(Near(Pixel(dst, 95, 47), kWhite));
    EXPECT_TRUE(Near(Pixel(dst, 104, 52), kWhite));
    // These pixels are compared exactly, since no blit wrote them and no level can be lost.
    EXPECT_EQ(Pixel(dst, 94, 47), kGrey);
    EXPECT_EQ(Pixel(dst, 105, 52), kGrey);
    EXPECT_EQ(Pixel(dst, 100, 46), kGrey);
    EXPECT_EQ(Pixel(dst, 100, 53), kGrey);

    EXPECT_EQ(Utils_ImageToImageBlit(nullptr, src, 0, 0), 0);
    EXPECT_EQ(Utils_ImageToImageBlitTrans(dst, nullptr, 0, 0), 0);
    EXPECT_EQ(Utils_ImageCopy(dst, nullptr, false), 0);
    // A whole copy needs the same size; the alpha form copies colour and alpha.
    EXPECT_EQ(Utils_ImageCopy(dst, src, false), 0);
    // It has the source's size and starts grey, so white in its last pixel can only come from the
    // copy.
    CImage* same = Solid("SAME", 1, 10, 6, kGrey);
    EXPECT_EQ(Utils_ImageCopy(same, src, true), 1);
    EXPECT_TRUE(Near(Pixel(same, 9, 5), kWhite));
    EXPECT_EQ(Utils_CopyImage(same, dst, true, true), 0);
}

TEST_F(UtilsDraw, TilingIntoAnImageCutsTheLastColumnAndRow)
{
    CImage* dst = Solid("DST", 1, 800, 600, kGrey);
    CImage* src = Painted("SRC", 1, 300, 200, Pattern);
    ASSERT_TRUE(dst && src);
    // Right and bottom are exclusive, leaving 700 x 500 to fill. Columns start at x 50, 350 and
    // 650 and rows at y 40, 240 and 440, so the last of each is cut to 100 pixels.
    tagRECT rect = { 50, 40, 750, 540 };
    ASSERT_EQ(Utils_TileImageToImage(dst, &rect, src), 1);
    struct {
        int x, y;
    } points[]
        = { { 50, 40 }, { 349, 239 }, { 350, 240 }, { 649, 439 }, { 650, 440 }, { 749, 539 }, { 700, 100 } };
    // The points sit on both sides of the seams: (349, 239) ends the first tile and (350, 240)
    // starts its diagonal neighbour. (749, 539) is the last pixel of the cut corner tile and must
    // show the pattern at (99, 99).
    for (const auto& p : points) {
        SCOPED_TRACE(p.x * 1000 + p.y);
        EXPECT_TRUE(Near(Pixel(dst, p.x, p.y), Pattern((p.x - 50) % 300, (p.y - 40) % 200)));
    }
    // Nothing outside the rectangle.
    EXPECT_EQ(Pixel(dst, 750, 300), kGrey);
    EXPECT_EQ(Pixel(dst, 400, 540), kGrey);
    EXPECT_EQ(Pixel(dst, 49, 40), kGrey);
    EXPECT_EQ(Utils_TileImageToImage(dst, &rect, nullptr), 0);
}

TEST_F(UtilsDraw, TilingTheScreenCoversItFromTheTopLeft)
{
    CFixedMgr* fixed = g_Kez.GetFixedMgr();
    CImage* whole = Solid("WHOLE", 1, 1024, 768, kWhite);
    Utils_TileImage(whole);
    EXPECT_EQ(fixed->GetCount(), 1);
    // The count of 16 expected below has no room for the whole image's object, so that one has to
    // be off the list before the tiles are counted.
    g_Kez.DrawFixedObjects();
    CImage* tile = Painted("TILE", 1, 300, 200, Pattern);
    Utils_TileImage("TILE", 1);
    EXPECT_EQ(fixed->GetCount(), 16); // four columns of four
    // A null image and an unknown set name must add nothing, so the count stays as it was.
    Utils_TileImage(nullptr);
    Utils_TileImage("NOSUCHSET", 1);
    EXPECT_EQ(fixed->GetCount(), 16);
    g_Kez.DrawFixedObjects();
    Present();
    EXPECT_EQ(At(0, 0), Pattern(0, 0));
    // The last tile starts at (900, 600), so the screen's last pixel shows the tile's pixel (123,
    // 167) and the rest of that tile is cut off.
    EXPECT_EQ(At(1023, 767), Pattern(1023 % 300, 767 % 200));
    EXPECT_EQ(At(650, 420), Pattern(50, 20));
    ASSERT_NE(tile, nullptr);
    // Both pages hold the tiles: the next frame starts from the back page.
    PresentBack();
    EXPECT_EQ(At(1023, 767), Pattern(1023 % 300, 767 % 200));
}

TEST_F(UtilsDraw, ScreenImagesAndDarkeningReachBothPages)
{
    // Both pages start grey, so white found on either one later can only have come from the single
    // blit call.
    Work()->Fill(kGrey);
    Back()->Fill(kGrey);
    CImage* screen = Solid("SCREEN", 1, 1024, 768, kWhite);
    tagRECT rect = { 100, 100, 200, 150 };
    ASSERT_EQ(Utils_ScreenImageToPagesBlit(screen, &rect), 1);
    Present();
    EXPECT_EQ(At(100, 100), kWhite);
    EXPECT_EQ(At(200, 100), kGrey);
    PresentBack();
    EXPECT_EQ(At(199, 149), kWhite);

    // Darkening halves the rectangle on both pages and changes nothing outside it.
    tagRECT dark = { 0, 0, 120, 120 };
    // The dark rectangle meets the white one only from 100 to 119 on both axes. (110, 110) lies in
    // that overlap and falls from 255 to about 127, while (150, 120) is white and outside the dark
    // one.
    ASSERT_EQ(Utils_DarkenRect(&dark, 50), 1);
    EXPECT_EQ(Utils_DarkenRect(nullptr, 50), 0);
    Present();
    EXPECT_TRUE(Near(At(110, 110), Rgb(127, 127, 127)));
    EXPECT_EQ(At(150, 120), kWhite);
    PresentBack();
    EXPECT_TRUE(Near(At(110, 110), Rgb(127, 127, 127)));
    EXPECT_EQ(At(150, 120), kWhite);
    EXPECT_EQ(Utils_Darken(50), 1);
}

namespace {

// The text renderer with DejaVu as its one font, named "TESTSANS".
class UtilsDrawText : public UtilsDraw {
protected:
    // The FreeType library is started once for the whole suite, while the renderer and its fonts
    // are built and dropped around every test.
    static void SetUpTestSuite() { ASSERT_TRUE(CQorFont::InitFreeTypeLibrary()); }
    void SetUp() override
    {
        UtilsDraw::SetUp();
        ASSERT_TRUE(g_QorText.Init(nullptr, nullptr, nullptr, false));
        ASSERT_NE(g_QorText.LoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "TESTSANS", false, 0,
                      true, false, 3000),
            nullptr);
        // The status line's face, as the information files map it to a shipped font.
        ASSERT_NE(g_QorText.LoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "ARIAL", false,
                      0, true, false, 3000),
            nullptr);
    }
    void TearDown() override
    {
        // The renderer ends before the base fixture is torn down, the reverse of the order in
        // SetUp.
        g_QorText.Term();
        UtilsDraw::TearDown();
    }
};

// Pixels of the colour in the rectangle of the presented frame.
int CountOf(const pictest::CCaptureWindow& w, DWORD colour, int l, int t, int r, int b)
{
    // The right and bottom edges are exclusive, and the match is exact, with no allowance for a
    // lost level.
    int n = 0;
    for (int y = t; y < b; y++)
        for (int x = l; x < r; x++)
            n += w.FramePixel(x, y) == colour;
    return n;
}

} // namespace

TEST_F(UtilsDrawText, TextOnPagesSurvivesTheNextFrame)
{
    Work()->Fill(Rgb(0, 0, 0));
    Back()->Fill(Rgb(0, 0, 0));
    tagRECT rect = { 100, 100, 400, 160 };
    RGBQUAD white = { 255, 255, 255, 0 };
    // The refused calls come first, while the pages are still black, so the lit pixels counted
    // below belong to the one accepted call.
    EXPECT_EQ(Utils_DrawTextToPages("", "TESTSANS", 30, white, 0, &rect, false, false), 0);
    EXPECT_EQ(Utils_DrawTextToPages("Hello", nullptr, 30, white, 0, &rect, false, false), 0);
    ASSERT_EQ(Utils_DrawTextToPages("Hello", "TESTSANS", 30, white, 0, &rect, false, false), 1);
    PresentBack(); // the back page is what the next frame starts from
    // Smoothed glyph edges give in-between levels, so only pixels brighter than half count, and
    // the test asks for a minimum rather than an exact number.
    int lit = 0;
    for (int y = 100; y < 160; y++)
        for (int x = 100; x < 400; x++)
            lit += (At(x, y) & 0xFF) > 128;
    EXPECT_GT(lit, 50);
    // Only the strip left of the rectangle is counted, all 76800 pixels of it.
    EXPECT_EQ(CountOf(m_window, Rgb(0, 0, 0), 0, 0, 100, 768), 100 * 768) << "nothing outside the rectangle";
}

TEST_F(UtilsDrawText, TransparentTextTakesItsShapeFromCoverage)
{
    // Black text on an image: visible only through the alpha the coverage pass gave it.
    CImage* image = Solid("LABEL", 1, 200, 60, kWhite);
    ASSERT_NE(image, nullptr);
    QorFontInfo_struct info = {};
    snprintf(info.m_szName, sizeof(info.m_szName), "%s", "TESTSANS");
    // The size carries a factor of 64, as FreeType's 26.6 fixed-point sizes do, so 2560 stands for
    // 40.
    info.m_nSizeY = 40 * 64;
    info.m_dwColour = 0x000000;
    info.m_nAlpha = 255;
    info.m_nShadowAlpha = 255;
    ASSERT_TRUE(Utils_DrawQorTextToTransparentImage("Hi", image, &info));
    int opaque = 0, clear = 0;
    // The pointer holds only until Unlock. The checks in the loop are EXPECTs because a failing
    // ASSERT would return from the test with the surface still locked.
    BYTE* p = image->GetSurface()->LockBytes(nullptr);
    int pitch = image->GetSurface()->GetPitch();
    for (int y = 0; y < 60; y++)
        for (int x = 0; x < 200; x++) {
            // Rows are stepped by the pitch, which may exceed the 800 bytes of 200 pixels. Byte 3
            // of a pixel is its alpha.
            const BYTE* px = p + (long)y * pitch + 4 * x;
            // Smoothed edges have an alpha between 1 and 200 and count as neither opaque nor
            // clear.
            if (px[3] > 200) {
                opaque++;
                EXPECT_LT(px[0], 60) << "opaque pixels carry the text colour";
            } else if (px[3] == 0)
                clear++;
        }
    image->GetSurface()->Unlock();
    EXPECT_GT(opaque, 50);
    // More than 6000 of the 12000 pixels must be fully transparent, so the white background may
    // not remain as an opaque box around the text.
    EXPECT_GT(clear, 200 * 60 / 2);
    EXPECT_FALSE(Utils_DrawQorTextToTransparentImage(nullptr, image, &info));
    EXPECT_FALSE(Utils_DrawQorTextToTransparentImage("Hi", nullptr, &info));
}

namespace {

// It overrides nothing, so what OnUpdate draws below is the base state's own work.
class CStatusScreen : public CBaseState { };

} // namespace

TEST_F(UtilsDrawText, TheStatusLineShowsOnlyInDeveloperModeWithShiftHeld)
{
    CStatusScreen screen;
    ASSERT_TRUE(screen.Init(STATE_TITLE, 0, nullptr, BASESTATE_NOLOAD));
    // Both pages are blacked out before each update, so text from an earlier call cannot be
    // counted again. Nothing here calls Present, so the frame that is read has to come from
    // OnUpdate itself.
    auto litInCorner = [&] {
        Back()->Fill(Rgb(0, 0, 0));
        Work()->Fill(Rgb(0, 0, 0));
        screen.OnUpdate();
        int lit = 0;
        for (int y = 746; y < 768; y++)
            for (int x = 0; x < 200; x++)
                lit += (At(x, y) & 0xFF) > 128;
        return lit;
    };
    auto shift = [](bool down) {
        host::MainEventHost().PostInput(
            host::MakeKey(down ? host::kEventKeyDown : host::kEventKeyUp, host::kMacKeyShift, 0, 0));
    };
    EXPECT_EQ(litInCorner(), 0);
    shift(true);
    EXPECT_EQ(litInCorner(), 0) << "not in developer mode";
    // Shift is still down from the check before, so developer mode is the only thing that changes
    // here. Releasing shift next, with the mode still on, shows that neither condition is enough
    // alone.
    g_bDevMode = true;
    EXPECT_GT(litInCorner(), 20);
    shift(false);
    EXPECT_EQ(litInCorner(), 0);
    // The flag is global and would carry over into later tests. The checks above are EXPECTs, so a
    // failing one still reaches this line.
    g_bDevMode = false;
    screen.Term();
}
