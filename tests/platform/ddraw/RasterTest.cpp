// The software rasteriser on plain 16-bit buffers: clipping, texture mapping with scale, rotation
// and colour keys, and filled lines.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/ddraw/Raster.h"

namespace {

// A 16-bit pixel buffer with a row pitch of its own, so pitch and width never get mixed up.
class Buffer {
public:
    Buffer(int w, int h, int padPixels = 3, WORD fill = 0)
        : m_pixels((size_t)(w + padPixels) * h, fill)
    {
        m_surf = RasterSurface_struct { m_pixels.data(), w, h, (w + padPixels) * 2 };
    }
    WORD& At(int x, int y) { return m_pixels[(size_t)y * (m_surf.nPitch / 2) + x]; }
    RasterSurface_struct* Surf() { return &m_surf; }
    // Rows as text, one character per pixel: '.' for the background, else 'a' + value - 1.
    std::string Rows(WORD background = 0)
    {
        std::string out;
        for (int y = 0; y < m_surf.nHeight; ++y) {
            for (int x = 0; x < m_surf.nWidth; ++x) {
                WORD p = At(x, y);
                out += p == background ? '.' : (char)('a' + p - 1);
            }
            out += '\n';
        }
        return out;
    }
    // Counts pixels written in the padding past each row's end.
    int PaddingTouched(WORD fill)
    {
        int n = 0;
        for (int y = 0; y < m_surf.nHeight; ++y)
            for (int x = m_surf.nWidth; x < m_surf.nPitch / 2; ++x)
                n += m_pixels[(size_t)y * (m_surf.nPitch / 2) + x] != fill;
        return n;
    }

private:
    std::vector<WORD> m_pixels;
    RasterSurface_struct m_surf;
};

// A w x h source whose texel (x, y) is 1 + x + w * y.
Buffer Numbered(int w, int h)
{
    Buffer b(w, h, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.At(x, y) = (WORD)(1 + x + w * y);
    return b;
}

CRasterVect Vert(float x, float y, float u = 0, float v = 0)
{
    CRasterVect p {};
    p.x = x;
    p.y = y;
    p.u = u;
    p.v = v;
    return p;
}

TEST(RasterTest, PowerOfTwoAndWinding)
{
    EXPECT_EQ(0, IsPowerOfTwo(0));
    EXPECT_EQ(0, IsPowerOfTwo(3));
    EXPECT_EQ(1, IsPowerOfTwo(INT_MIN));
    EXPECT_EQ(1, IsPowerOfTwo(64));
    CRasterVect screenClockwise[] = { Vert(0, 0), Vert(10, 0), Vert(10, 10), Vert(0, 10) };
    CRasterVect other[] = { Vert(0, 0), Vert(0, 10), Vert(10, 10), Vert(10, 0) };
    CRasterVect bent[] = { Vert(0, 0), Vert(10, 0), Vert(5, 2), Vert(10, 10), Vert(0, 10) };
    EXPECT_EQ(0, ConvexAndClockwise(screenClockwise, 4)); // all products positive
    EXPECT_EQ(1, ConvexAndClockwise(other, 4));
    EXPECT_EQ(0, ConvexAndClockwise(bent, 5));
}

TEST(RasterTest, ClipPassesInOrder)
{
    CRasterVect left[] = { Vert(-20, 0), Vert(-10, 0), Vert(-10, 10), Vert(-20, 10) };
    EXPECT_EQ(0, Clip(left, 4, 0, 0, 100, 100));
    EXPECT_EQ(0, g_nVerts);

    // Half a square over the right edge: the crossing points sit on x = 50.
    CRasterVect square[] = { Vert(40, 10), Vert(60, 10), Vert(60, 30), Vert(40, 30) };
    ASSERT_EQ(1, Clip(square, 4, 0, 0, 50, 100));
    ASSERT_EQ(4, g_nVerts);
    float maxX = 0;
    for (int i = 0; i < g_nVerts; ++i)
        maxX = std::max(maxX, g_pVerts2[i].x);
    EXPECT_FLOAT_EQ(50.0f, maxX);

    // A vertex on the left or top edge is inside; on the right or bottom edge it is outside.
    CRasterVect onRight[] = { Vert(50, 10), Vert(60, 10), Vert(60, 30), Vert(50, 30) };
    EXPECT_EQ(0, Clip(onRight, 4, 0, 0, 50, 100));
    CRasterVect onLeft[] = { Vert(-10, 10), Vert(0, 10), Vert(0, 30), Vert(-10, 30) };
    EXPECT_EQ(1, Clip(onLeft, 4, 0, 0, 50, 100));

    std::vector<CRasterVect> many(RASTER_MAX_VERTS + 1, Vert(1, 1));
    EXPECT_EQ(0, Clip(many.data(), (int)many.size(), 0, 0, 50, 50));
}

TEST(RasterTest, AffineMapNeedsAPowerOfTwoWideSource)
{
    Buffer dest(16, 16);
    Buffer src(100, 4);
    CRasterVect quad[] = { Vert(0, 0, 0, 0), Vert(8, 0, 7, 0), Vert(8, 8, 7, 7), Vert(0, 8, 0, 7) };
    EXPECT_EQ(0, AffineMap(quad, 4, dest.Surf(), src.Surf(), 0, 0));
    EXPECT_EQ(std::string(16, '.'), dest.Rows().substr(0, 16));
}

TEST(RasterTest, RenderBitmapAtScaleOneCentresTheSource)
{
    // A 5-pixel-wide source centred at x = 10 spans x from 8 up to 13. The width is not a power of
    // two, so the mapper refuses it; the corners are what the clipper saw.
    Buffer dest(32, 32);
    Buffer five(5, 5);
    EXPECT_EQ(0, RenderBitmap(10, 10, nullptr, dest.Surf(), five.Surf(), 0.0f, 1.0f, 0, 0));
    ASSERT_EQ(4, g_nVerts);
    float minX = 99, maxX = -99, minY = 99, maxY = -99;
    for (int i = 0; i < g_nVerts; ++i) {
        minX = std::min(minX, g_pVerts2[i].x);
        maxX = std::max(maxX, g_pVerts2[i].x);
        minY = std::min(minY, g_pVerts2[i].y);
        maxY = std::max(maxY, g_pVerts2[i].y);
    }
    EXPECT_FLOAT_EQ(8, minX);
    EXPECT_FLOAT_EQ(13, maxX);
    EXPECT_FLOAT_EQ(8, minY);
    EXPECT_FLOAT_EQ(13, maxY);

    // A 4 x 4 source at scale 1 covers (8, 8) to (11, 11); the source rectangle is inclusive, so
    // the span steps three quarters of a texel per pixel.
    Buffer four = Numbered(4, 4);
    ASSERT_EQ(1, RenderBitmap(10, 10, nullptr, dest.Surf(), four.Surf(), 0.0f, 1.0f, 0, 0));
    EXPECT_EQ(1, dest.At(8, 8));
    EXPECT_EQ(1, dest.At(9, 8));
    EXPECT_EQ(2, dest.At(10, 8));
    EXPECT_EQ(3, dest.At(11, 8));
    EXPECT_EQ(0, dest.At(12, 8));
    EXPECT_EQ(0, dest.At(7, 8));
    EXPECT_EQ(1, dest.At(8, 9)); // v 0.75 is still row 0 of the source
    EXPECT_EQ(5, dest.At(8, 10));
    EXPECT_EQ(0, dest.At(8, 12));
}

TEST(RasterTest, ScaleAndRotate)
{
    Buffer four = Numbered(4, 4);
    Buffer twice(16, 16);
    ASSERT_EQ(1, RenderBitmap(8, 8, nullptr, twice.Surf(), four.Surf(), 0.0f, 2.0f, 0, 0));
    EXPECT_EQ(std::string("................\n"
                          "................\n"
                          "................\n"
                          "................\n"
                          "....aaabbbcc....\n"),
        twice.Rows().substr(0, 17 * 5));

    // u steps 3/8 of a texel per pixel over the 8 pixels from x = 4.
    // A quarter turn clockwise on the screen: the source's left column becomes the top row, read
    // from the bottom up.
    Buffer turned(16, 16);
    ASSERT_EQ(1, RenderBitmap(8, 8, nullptr, turned.Surf(), four.Surf(), 90.0f, 1.0f, 0, 0));
    EXPECT_EQ(13, turned.At(6, 6)); // source (0, 3)
    EXPECT_EQ(9, turned.At(7, 6)); // source (0, 2)
    EXPECT_EQ(1, turned.At(9, 6)); // source (0, 0)
    EXPECT_EQ(0, turned.At(10, 6));
    EXPECT_EQ(0, twice.PaddingTouched(0));
}

TEST(RasterTest, ColourKeys)
{
    Buffer src(4, 4, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src.At(x, y) = x == 0 ? 7 : (x == 1 ? 0 : (x == 2 ? 0x8007 : 2));
    CRasterVect quad[] = { Vert(0, 0, 0, 0), Vert(4, 0, 4, 0), Vert(4, 1, 4, 1), Vert(0, 1, 0, 1) };
    struct Case {
        int keyed;
        WORD key;
        WORD expect[4];
    } cases[] = {
        { 0, 7, { 7, 0, 0x8007, 2 } },
        { 1, 7, { 0xFFFF, 0, 0x8007, 2 } }, // the key skips, a key with the top bit would not
        { 1, 0, { 7, 0xFFFF, 0x8007, 2 } },
    };
    for (const Case& c : cases) {
        Buffer dest(8, 2, 1, 0xFFFF);
        ASSERT_EQ(1, AffineMap(quad, 4, dest.Surf(), src.Surf(), c.keyed, c.key));
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(c.expect[x], dest.At(x, 0)) << "keyed " << c.keyed << " key " << c.key << " x " << x;
        EXPECT_EQ(0xFFFF, dest.At(0, 1));
    }
}

TEST(RasterTest, MapperStaysInsideBothBuffers)
{
    // Unclipped vertices far outside the destination, and a source rectangle past the source's
    // rows: nothing outside either buffer is read or written.
    Buffer dest(8, 8, 2, 0xAAAA);
    Buffer src = Numbered(4, 2);
    CRasterVect huge[]
        = { Vert(-50, -50, 0, 0), Vert(60, -50, 3, 0), Vert(60, 60, 3, 3), Vert(-50, 60, 0, 3) };
    ASSERT_EQ(1, AffineMap(huge, 4, dest.Surf(), src.Surf(), 0, 0));
    EXPECT_EQ(0, dest.PaddingTouched(0xAAAA));
    CRasterVect far[] = { Vert(-1e9f, 0), Vert(1e9f, 0), Vert(1e9f, 5), Vert(-1e9f, 5) };
    EXPECT_EQ(0, AffineMap(far, 4, dest.Surf(), src.Surf(), 0, 0));
    EXPECT_EQ(0, FlatShade(far, 4, dest.Surf(), 1));
}

TEST(RasterTest, DrawLineFillsAThickLine)
{
    Buffer dest(12, 6);
    tagRECT clip { 0, 0, 12, 6 };
    EXPECT_EQ(1, DrawLine(dest.Surf(), 2, 3, 9, 3, 2, 3, clip));
    EXPECT_EQ(std::string("............\n"
                          "............\n"
                          "..ccccccc...\n"
                          "..ccccccc...\n"
                          "............\n"
                          "............\n"),
        dest.Rows());
    Buffer clipped(12, 6);
    EXPECT_EQ(1, DrawLine(clipped.Surf(), 2, 3, 9, 3, 2, 3, tagRECT { 0, 0, 5, 6 }));
    EXPECT_EQ(std::string("..ccc......."), clipped.Rows().substr(13 * 2, 12));
}

} // namespace
