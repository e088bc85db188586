// The glyph renderer on DejaVu Sans: the gamma table, loading, measuring with kerning, and drawing
// into kit images and engine surfaces (placement, opacity, hard edges, clipping, colour order).
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "FontTestSupport.h"
#include "lib/font/QorFont.h"
#include "support/TestEnv.h"

using namespace fonttest;

namespace {

const int k16px = 16 * 64;
const unsigned long kWhite = 0xFFFFFF;
const int kNoClip[4] = { INT_MIN, INT_MIN, INT_MAX, INT_MAX };

class QorFontTest : public FreeTypeTest {
protected:
    void SetUp() override { ASSERT_TRUE(m_font.Load(FontPath("DejaVuSans.ttf").c_str(), 0, 3000)); }

    // Draws UTF-8 text black on a white image.
    void DrawOn(CxImage& img, const char* text, int x, int y, unsigned int flags, unsigned char alpha = 255,
        const int* clip = kNoClip, int w = 60, int h = 30)
    {
        MakeImage(img, w, h, kWhite);
        ASSERT_TRUE(m_font.Draw(&img, nullptr, nullptr, text, x, y, 0, k16px, 0x000000, alpha, flags, 0,
            clip[0], clip[1], clip[2], clip[3]));
    }

    CQorFont m_font;
};

} // namespace

TEST_F(QorFontTest, GammaTable)
{
    m_font.SetGamma(3000);
    EXPECT_EQ(m_font.Gamma(0), 0);
    EXPECT_EQ(m_font.Gamma(64), 160);
    EXPECT_EQ(m_font.Gamma(128), 202);
    EXPECT_EQ(m_font.Gamma(255), 255);
    m_font.SetGamma(1000);
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(m_font.Gamma((unsigned char)i), i);
    // Below zero the curve runs to infinity; the table holds it at full coverage.
    m_font.SetGamma(-1000);
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(m_font.Gamma((unsigned char)i), 255);
}

TEST_F(QorFontTest, LoadFailuresKeepNothing)
{
    CQorFont f;
    EXPECT_FALSE(f.Load("/nonexistent/font.ttf", 0, 3000));
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_FALSE(f.Load((const char*)nullptr, 0, 3000));
    EXPECT_FALSE(f.Load(FontPath("DejaVuSans.ttf").c_str(), 0, 0));
    const unsigned char junk[16] = { 1, 2, 3 };
    EXPECT_FALSE(f.Load(junk, sizeof(junk), 0, 3000));
    EXPECT_FALSE(f.Load(junk, 0, 0, 3000));
    EXPECT_FALSE(f.IsLoaded());
    int l, t, r, b;
    EXPECT_FALSE(f.GetBoundingRect("A", l, t, r, b, 0, k16px, 0, 0, 2, 0));

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(lextest::ReadFile(FontPath("DejaVuSans-Bold.ttf"), &bytes));
    ASSERT_TRUE(f.Load(bytes.data(), (long)bytes.size(), 0, 3000));
    EXPECT_STREQ(f.GetFamilyName(), "DejaVu Sans");
    EXPECT_STREQ(f.GetStyleName(), "Bold");
    f.UnLoad();
    EXPECT_FALSE(f.IsLoaded());
}

TEST_F(QorFontTest, EndingTheLibraryBeforeItsFontsIsSafe)
{
    CQorFont late;
    ASSERT_TRUE(late.Load(FontPath("DejaVuSans.ttf").c_str(), 0, 3000));
    m_font.UnLoad();
    ASSERT_TRUE(CQorFont::TermFreeTypeLibrary());
    EXPECT_FALSE(CQorFont::TermFreeTypeLibrary());
    EXPECT_FALSE(m_font.Load(FontPath("DejaVuSans.ttf").c_str(), 0, 3000)); // no library, no font
    ASSERT_TRUE(CQorFont::InitFreeTypeLibrary());
    late.UnLoad(); // its face went with the library it came from
    EXPECT_FALSE(late.IsLoaded());
}

TEST_F(QorFontTest, MeasuresLineBoxesInkAndKerning)
{
    int l, t, r, b;
    ASSERT_TRUE(m_font.GetBoundingRect("Hx", l, t, r, b, 0, k16px, 0, 0, QORFONT_TRUE_POSITION, 0));
    // The line box: from the pen's line top down through the descender.
    EXPECT_EQ(t, 0);
    EXPECT_EQ(b, m_font.GetHeight() / 64);
    EXPECT_GT(m_font.GetLineSpacing(), m_font.GetHeight()); // a tenth more than the face's own
    int il, it, ir, ib;
    ASSERT_TRUE(m_font.GetBoundingRect("Hx", il, it, ir, ib, 0, k16px, 0, 0, 3, 0));
    EXPECT_GT(it, 0); // the capital's ink starts below the ascender line
    EXPECT_LT(ib, b);
    EXPECT_EQ(il, l);
    EXPECT_EQ(ir, r);
    // A start point shifts the box.
    int sl, st, sr, sb;
    ASSERT_TRUE(m_font.GetBoundingRect("Hx", sl, st, sr, sb, 0, k16px, 10, 5, 3, 0));
    EXPECT_EQ(sl, il + 10);
    EXPECT_EQ(st, it + 5);
    // Extra advance widens by one step per glyph after the first.
    int el, et, er, eb;
    ASSERT_TRUE(m_font.GetBoundingRect("HHH", el, et, er, eb, 0, k16px, 0, 0, 2, 0));
    int xl, xt, xr, xb;
    ASSERT_TRUE(m_font.GetBoundingRect("HHH", xl, xt, xr, xb, 0, k16px, 0, 0, 2, 128));
    EXPECT_EQ(xr - er, 4);
    // Control characters neither draw nor move the pen; a text of only those stays an empty box.
    int cl, ct, cr, cb;
    ASSERT_TRUE(m_font.GetBoundingRect("H\tH\x01H", cl, ct, cr, cb, 0, k16px, 0, 0, 2, 0));
    EXPECT_EQ(cr, er);
    ASSERT_TRUE(m_font.GetBoundingRect("\t", cl, ct, cr, cb, 0, k16px, 0, 0, 2, 0));
    EXPECT_EQ(cl, INT_MAX);
    EXPECT_EQ(cr, INT_MIN);
    EXPECT_FALSE(m_font.GetBoundingRect("", cl, ct, cr, cb, 0, k16px, 0, 0, 2, 0));
    EXPECT_FALSE(m_font.GetBoundingRect("\xC3", cl, ct, cr, cb, 0, k16px, 0, 0, 2, 0));

    // Kerning pulls a V under an A: "AV" is narrower than an A and a V side by side.
    int al, at, ar, ab, vl, vt, vr, vb, avl, avt, avr, avb;
    ASSERT_TRUE(m_font.GetBoundingRect("A", al, at, ar, ab, 0, 48 * 64, 0, 0, 2, 0));
    ASSERT_TRUE(m_font.GetBoundingRect("V", vl, vt, vr, vb, 0, 48 * 64, 0, 0, 2, 0));
    ASSERT_TRUE(m_font.GetBoundingRect("AV", avl, avt, avr, avb, 0, 48 * 64, 0, 0, 2, 0));
    int aa[4];
    ASSERT_TRUE(m_font.GetBoundingRect("AA", aa[0], aa[1], aa[2], aa[3], 0, 48 * 64, 0, 0, 2, 0));
    int advanceA = aa[2] - ar; // the pen step of an A, give or take the rounding
    EXPECT_LT(avr, advanceA + vr - 1);

    // The most common glyph top and bottom.
    unsigned long text[] = { 'x', 'H', 'x', 0 };
    int commonTop = 0, commonBottom = 0;
    ASSERT_TRUE(m_font.GetBoundingRect(text, l, t, r, b, 0, k16px, 0, 0, 3, 0, &commonTop, &commonBottom));
    unsigned long x1[] = { 'x', 0 };
    int xTop = 0, xBottom = 0;
    ASSERT_TRUE(m_font.GetBoundingRect(x1, l, t, r, b, 0, k16px, 0, 0, 3, 0, &xTop, &xBottom));
    EXPECT_EQ(commonTop, xTop);
    EXPECT_EQ(commonBottom, xBottom);

    // Wider glyphs with a size x of its own.
    ASSERT_TRUE(m_font.GetBoundingRect("HHH", xl, xt, xr, xb, 2 * k16px, k16px, 0, 0, 2, 0));
    EXPECT_GT(xr - xl, 2 * (er - el) - 3);
}

TEST_F(QorFontTest, DrawsInkFromThePenPosition)
{
    CxImage img;
    DrawOn(img, "H", 5, 4, QORFONT_TRUE_POSITION);
    int l, t, r, b;
    ASSERT_GT(CountChanged(img, kWhite, &l, &t, &r, &b), 20);
    int ml, mt, mr, mb;
    ASSERT_TRUE(m_font.GetBoundingRect("H", ml, mt, mr, mb, 0, k16px, 0, 0, 3, 0));
    EXPECT_EQ(l, 5); // true positioning: the ink starts at x
    EXPECT_NEAR(t, 4 + mt, 1); // y is the line box's top
    EXPECT_NEAR(b, 4 + mb - 1, 1);
    // The middle of the left stem is solid: near black.
    EXPECT_LT(TopDown(img, l + 1, (t + b) / 2) & 0xFF, 8u);

    // With flag 1, y is the top of the ink.
    CxImage ink;
    DrawOn(ink, "H", 5, 4, QORFONT_TRUE_POSITION | QORFONT_INK_EXTENTS);
    CountChanged(ink, kWhite, &l, &t, &r, &b);
    EXPECT_NEAR(t, 4, 1);

    // A control character neither draws nor moves the pen.
    CxImage a, c;
    DrawOn(a, "HI", 2, 2, QORFONT_TRUE_POSITION);
    DrawOn(c, "H\x01I", 2, 2, QORFONT_TRUE_POSITION);
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 60; x++)
            ASSERT_EQ(TopDown(a, x, y), TopDown(c, x, y));

    CxImage controls;
    DrawOn(controls, "\t\r", 2, 2, QORFONT_TRUE_POSITION | QORFONT_INK_EXTENTS);
    EXPECT_EQ(CountChanged(controls, kWhite), 0);

    // A code point the face has no glyph for draws its missing-glyph shape.
    CxImage missing;
    DrawOn(missing, "\xEE\x80\x80", 2, 2, QORFONT_TRUE_POSITION);
    EXPECT_GT(CountChanged(missing, kWhite), 10);
}

TEST_F(QorFontTest, OpacityHardEdgesAndClip)
{
    CxImage none;
    DrawOn(none, "HM", 2, 2, 2, 0);
    EXPECT_EQ(CountChanged(none, kWhite), 0);

    // Anti-aliased edges hold greys; without anti-aliasing every touched pixel takes the same coverage.
    CxImage soft, hard;
    DrawOn(soft, "O", 2, 2, 2);
    DrawOn(hard, "O", 2, 2, 2 | QORFONT_NO_ANTIALIAS);
    int greys = 0;
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 60; x++) {
            unsigned long s = TopDown(soft, x, y), h = TopDown(hard, x, y);
            if (s != kWhite && s != 0)
                greys++;
            // Gamma(254) = 254: white (255) becomes 255 x 1 >> 8 = 0.
            ASSERT_TRUE(h == kWhite || h == 0) << x << "," << y << " " << h;
        }
    EXPECT_GT(greys, 4);
    EXPECT_GT(CountChanged(hard, kWhite), 10);

    const int clip[4] = { 10, 10, 20, 20 };
    CxImage clipped;
    DrawOn(clipped, "MMM", 0, 0, 2, 255, clip);
    int l, t, r, b;
    ASSERT_GT(CountChanged(clipped, kWhite, &l, &t, &r, &b), 0);
    EXPECT_GE(l, 10);
    EXPECT_GE(t, 10);
    EXPECT_LE(r, 20);
    EXPECT_LE(b, 20);

    // Drawing past the image's edges is cut off there.
    CxImage edge;
    DrawOn(edge, "MMMMMMMM", -7, -9, 2, 255, kNoClip, 20, 10);
    EXPECT_GT(CountChanged(edge, kWhite), 0);

    CxImage any;
    MakeImage(any, 4, 4, kWhite);
    EXPECT_FALSE(m_font.Draw(nullptr, nullptr, nullptr, "H", 0, 0, 0, k16px, 0, 255, 2, 0, 0, 0, 9, 9));
    EXPECT_FALSE(m_font.Draw(&any, nullptr, nullptr, "", 0, 0, 0, k16px, 0, 255, 2, 0, 0, 0, 9, 9));
    EXPECT_FALSE(m_font.Draw(&any, nullptr, nullptr, "\xFF", 0, 0, 0, k16px, 0, 255, 2, 0, 0, 0, 9, 9));
}

TEST_F(QorFontTest, ColourIsRedInTheLowByte)
{
    CxImage img;
    MakeImage(img, 40, 30, 0x000000);
    ASSERT_TRUE(m_font.Draw(&img, nullptr, nullptr, "I", 4, 2, 0, 24 * 64, 0x0000FF, 255, 2, 0, INT_MIN,
        INT_MIN, INT_MAX, INT_MAX));
    int l, t, r, b;
    ASSERT_GT(CountChanged(img, 0, &l, &t, &r, &b), 0);
    unsigned long c = TopDown(img, l + 1, (t + b) / 2);
    EXPECT_GE(c & 0xFF, 250u);
    EXPECT_EQ(c >> 8, 0u);
}

TEST_F(QorFontTest, DrawsIntoAPortWithoutTouchingItsAlpha)
{
    std::vector<BYTE> pixels(30 * 20 * 4, 0x11);
    OpaqueGrafPtr port = { pixels.data(), 30, 20, 30 * 4 };
    ASSERT_TRUE(m_font.Draw(nullptr, &port, nullptr, "I", 3, 1, 0, k16px, 0x0000FF, 255, 2, 0, INT_MIN,
        INT_MIN, INT_MAX, INT_MAX));
    int changed = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        EXPECT_EQ(pixels[i], 0x11); // alpha
        if (pixels[i + 1] != 0x11) {
            changed++;
            EXPECT_GE(pixels[i + 1], pixels[i + 3]); // more red than blue
        }
    }
    EXPECT_GT(changed, 5);
}

TEST_F(QorFontTest, Utf32Helpers)
{
    int count = 0;
    unsigned long* s = CQorFont::ConvertUTF8ToUTF32("a\xC3\xA9z", &count);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(s[1], 0xE9u);
    EXPECT_EQ(CQorFont::strlenUTF32(s), 3);
    EXPECT_EQ(CQorFont::strlenUTF32(nullptr), 0);
    unsigned long d[8] = { 9, 9, 9, 9 };
    CQorFont::strcpyUTF32(d, s, 3);
    EXPECT_EQ(d[1], 0xE9u);
    EXPECT_EQ(d[2], 0u);
    CQorFont::strcpyUTF32(d, s);
    EXPECT_EQ(d[2], (unsigned long)'z');
    CQorFont::strcpyUTF32(nullptr, s);
    delete[] s;
    EXPECT_EQ(CQorFont::ConvertUTF8ToUTF32("\xED\xA0\x80", nullptr), nullptr); // strict: no surrogates

    int w, rows, left, top, pitch;
    unsigned char* bits = nullptr;
    ASSERT_TRUE(m_font.GetGlyphMask('H', 0, k16px, w, rows, left, top, pitch, bits, 0));
    EXPECT_GT(w, 5);
    EXPECT_GT(rows, 8);
    EXPECT_GE(pitch, w);
    delete[] bits;
}

using QorFontSurfaceTest = SurfaceTextTest;

TEST_F(QorFontSurfaceTest, DrawsIntoPlainSurfacesAndRenderTargets)
{
    CQorFont font;
    ASSERT_TRUE(font.Load(FontPath("DejaVuSans.ttf").c_str(), 0, 3000));
    CDirectSurf* plain = Make(40, 30);
    ASSERT_NE(plain, nullptr);
    FillSurface(plain, 0x000000);
    ASSERT_TRUE(
        font.Draw(nullptr, nullptr, plain, "I", 4, 2, 0, 24 * 64, 0x0000FF, 255, 2, 0, 10, 0, 39, 29));
    int red = 0, outside = 0;
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++) {
            DWORD p = Pixel(plain, x, y);
            if (p != 0) {
                if (x < 10)
                    outside++;
                EXPECT_EQ(p & 0xFFFF00, 0u) << x << "," << y; // only red
                red++;
            }
        }
    EXPECT_EQ(outside, 0); // the clip's left edge cut the I's stem away
    // An "I" at x 4 with its stem two or three pixels wide, clipped from column 10: nothing is left.
    EXPECT_EQ(red, 0);
    ASSERT_TRUE(
        font.Draw(nullptr, nullptr, plain, "I", 12, 2, 0, 24 * 64, 0x0000FF, 255, 2, 0, 10, 0, 39, 29));
    EXPECT_GE(Pixel(plain, 13, 15) & 0xFF, 250u);

    // A render target is drawn through GL.
    CDirectSurf* target = Make(64, 40, DDSCAPS_RESERVED1);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->GetSurface()->HasRenderTarget());
    FillSurface(target, 0x000000);
    ASSERT_TRUE(
        font.Draw(nullptr, nullptr, target, "II", 4, 4, 0, 24 * 64, 0x00FF00, 255, 2, 0, 0, 0, 63, 39));
    int green = 0, top = 99, bottom = -1;
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 64; x++) {
            DWORD p = Pixel(target, x, y);
            if ((p >> 8 & 0xFF) > 128) {
                green++;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    EXPECT_GT(green, 20);
    // Below y: the capitals stand on a baseline about a size below the pen's line top.
    EXPECT_GE(top, 4);
    EXPECT_LE(bottom, 4 + 24);

    // The same line drawn into a second target (as into the work and the back page) comes out the
    // same there: the line GL drew it from is kept, not lost, between the two.
    CDirectSurf* second = Make(64, 40, DDSCAPS_RESERVED1);
    ASSERT_NE(second, nullptr);
    FillSurface(second, 0x000000);
    ASSERT_TRUE(
        font.Draw(nullptr, nullptr, second, "II", 4, 4, 0, 24 * 64, 0x00FF00, 255, 2, 0, 0, 0, 63, 39));
    int same = 0, differ = 0;
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 64; x++)
            (Pixel(second, x, y) == Pixel(target, x, y) ? same : differ)++;
    EXPECT_EQ(0, differ) << same << " pixels alike";

    // Upright: a T's widest row is its top row.
    FillSurface(target, 0x000000);
    ASSERT_TRUE(
        font.Draw(nullptr, nullptr, target, "T", 4, 4, 0, 24 * 64, 0x00FF00, 255, 2, 0, 0, 0, 63, 39));
    int widest = -1, widestCount = 0, firstRow = -1;
    for (int y = 0; y < 40; y++) {
        int n = 0;
        for (int x = 0; x < 64; x++)
            if ((Pixel(target, x, y) >> 8 & 0xFF) > 128)
                n++;
        if (n && firstRow < 0)
            firstRow = y;
        if (n > widestCount) {
            widest = y;
            widestCount = n;
        }
    }
    ASSERT_GE(firstRow, 0);
    EXPECT_LE(widest - firstRow, 2);
}
