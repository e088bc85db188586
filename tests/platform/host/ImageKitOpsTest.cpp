// The image kit's editing operations, as the image scripts use them on their canvas: exact flips
// and quarter turns carry colours and alpha together, free rotation and resampling keep flat
// colours flat and treat the edges by the overflow rule, and the light and gamma tables.
#include <gtest/gtest.h>

#include "platform/host/ImageKit.h"

namespace {

// A w x h 24-bit image whose pixel (x, y) has blue x, green y, red 7 and alpha 10 x + y.
void MakeIndexed(CxImage& img, int w, int h)
{
    ASSERT_TRUE(img.Create(w, h, 24));
    ASSERT_TRUE(img.AlphaCreate());
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            img.SetPixelColor(x, y, RGBQUAD { (BYTE)x, (BYTE)y, 7, 0 });
            img.AlphaSet(x, y, (BYTE)(10 * x + y));
        }
}

// Expects pixel (x, y) to hold the indexed image's pixel (sx, sy).
void ExpectFrom(CxImage& img, int x, int y, int sx, int sy)
{
    RGBQUAD c = img.GetPixelColor(x, y, false);
    EXPECT_EQ(c.rgbBlue, sx) << x << "," << y;
    EXPECT_EQ(c.rgbGreen, sy) << x << "," << y;
    EXPECT_EQ(c.rgbRed, 7) << x << "," << y;
    EXPECT_EQ(img.AlphaGet(x, y), 10 * sx + sy) << x << "," << y;
}

void Fill(CxImage& img, int w, int h, RGBQUAD c)
{
    ASSERT_TRUE(img.Create(w, h, 24));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            img.SetPixelColor(x, y, c);
}

} // namespace

TEST(ImageKitOps, FlipsAndQuarterTurnsMoveColourAndAlphaTogether)
{
    const int w = 3, h = 2;
    {
        CxImage img;
        MakeIndexed(img, w, h);
        ASSERT_TRUE(img.Flip());
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                ExpectFrom(img, x, y, x, h - 1 - y);
    }
    {
        CxImage img;
        MakeIndexed(img, w, h);
        ASSERT_TRUE(img.Mirror());
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                ExpectFrom(img, x, y, w - 1 - x, y);
    }
    {
        CxImage img;
        MakeIndexed(img, w, h);
        ASSERT_TRUE(img.Rotate180());
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                ExpectFrom(img, x, y, w - 1 - x, h - 1 - y);
    }
    {
        // Anticlockwise, y up: the source's right column becomes the new top row.
        CxImage img;
        MakeIndexed(img, w, h);
        ASSERT_TRUE(img.RotateLeft());
        ASSERT_EQ(img.GetWidth(), (unsigned long)h);
        ASSERT_EQ(img.GetHeight(), (unsigned long)w);
        for (int y = 0; y < w; y++)
            for (int x = 0; x < h; x++)
                ExpectFrom(img, x, y, y, h - 1 - x);
    }
    {
        CxImage img;
        MakeIndexed(img, w, h);
        ASSERT_TRUE(img.RotateRight());
        for (int y = 0; y < w; y++)
            for (int x = 0; x < h; x++)
                ExpectFrom(img, x, y, w - 1 - y, x);
        // Four quarter turns give the picture back.
        ASSERT_TRUE(img.RotateRight() && img.RotateRight() && img.RotateRight());
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                ExpectFrom(img, x, y, x, y);
    }
    CxImage empty;
    EXPECT_FALSE(empty.Flip());
    EXPECT_FALSE(empty.RotateLeft());
    EXPECT_FALSE(empty.Resample2(4, 4));
    EXPECT_FALSE(empty.Light(10));
}

TEST(ImageKitOps, EightBitFlipsKeepThePalette)
{
    CxImage img(2, 1, 8);
    ASSERT_TRUE(img.IsValid());
    img.GetBits(0)[0] = 3;
    img.GetBits(0)[1] = 200;
    ASSERT_TRUE(img.Mirror());
    EXPECT_EQ(img.GetBits(0)[0], 200);
    EXPECT_EQ(img.GetBits(0)[1], 3);
    ASSERT_TRUE(img.RotateLeft());
    EXPECT_EQ(img.GetBpp(), 8u);
    EXPECT_EQ(img.GetPixelColor(0, 1).rgbRed, 3); // the right pixel went to the top
}

TEST(ImageKitOps, RotationByRightAnglesIsExactAndFreeAnglesGrowTheCanvas)
{
    CxImage a, b;
    MakeIndexed(a, 4, 3);
    MakeIndexed(b, 4, 3);
    ASSERT_TRUE(a.Rotate2(90.0f, nullptr, IM_BILINEAR, OM_TRANSPARENT, nullptr, true, false));
    ASSERT_TRUE(b.RotateLeft());
    ASSERT_EQ(a.GetWidth(), 3u);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 3; x++) {
            EXPECT_EQ(a.GetPixelColor(x, y).rgbBlue, b.GetPixelColor(x, y).rgbBlue);
            EXPECT_EQ(a.AlphaGet(x, y), b.AlphaGet(x, y));
        }
    // The general path by nearest neighbour lands on the same pixels for a square picture.
    CxImage c, d;
    MakeIndexed(c, 5, 5);
    MakeIndexed(d, 5, 5);
    ASSERT_TRUE(c.Rotate2(-90.0f, nullptr, IM_NEAREST_NEIGHBOUR, OM_REPEAT, nullptr, false, true));
    ASSERT_TRUE(d.RotateRight());
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 5; x++)
            EXPECT_EQ(c.GetPixelColor(x, y).rgbGreen, d.GetPixelColor(x, y).rgbGreen) << x << "," << y;

    // 45 degrees: the canvas grows to hold the turned square and its corners take the colour.
    CxImage e;
    Fill(e, 10, 10, RGBQUAD { 50, 60, 70, 0 });
    RGBQUAD corner = { 1, 2, 3, 0 };
    ASSERT_TRUE(e.Rotate2(45.0f, nullptr, IM_BILINEAR, OM_COLOR, &corner, true, false));
    EXPECT_EQ(e.GetWidth(), 15u);
    EXPECT_EQ(e.GetHeight(), 15u);
    RGBQUAD at = e.GetPixelColor(0, 0);
    EXPECT_EQ(at.rgbBlue, 1);
    EXPECT_EQ(at.rgbRed, 3);
    RGBQUAD mid = e.GetPixelColor(7, 7);
    EXPECT_EQ(mid.rgbBlue, 50);
    EXPECT_EQ(mid.rgbRed, 70);

    // Transparent overflow gives the uncovered corners alpha 0, the picture stays opaque.
    CxImage f;
    Fill(f, 10, 10, RGBQUAD { 50, 60, 70, 0 });
    ASSERT_TRUE(f.Rotate2(30.0f, nullptr, IM_BICUBIC, OM_TRANSPARENT, nullptr, true, true));
    ASSERT_TRUE(f.AlphaIsValid());
    EXPECT_EQ(f.GetWidth(), 10u);
    EXPECT_EQ(f.AlphaGet(0, 0), 0);
    EXPECT_EQ(f.AlphaGet(5, 5), 255);
    CxImage g;
    MakeIndexed(g, 2, 2);
    EXPECT_FALSE(g.Rotate2(10.0f, &f));
}

TEST(ImageKitOps, EveryInterpolationKeepsAFlatColourFlat)
{
    for (int method = IM_NEAREST_NEIGHBOUR; method <= IM_CATROM; method++) {
        for (int overflow = OM_COLOR; overflow <= OM_MIRROR; overflow++) {
            if (overflow == OM_COLOR || overflow == OM_BACKGROUND || overflow == OM_TRANSPARENT)
                continue; // these bring in a colour of their own at the edges
            CxImage img;
            Fill(img, 6, 4, RGBQUAD { 40, 120, 200, 0 });
            ASSERT_TRUE(img.Resample2(9, 7, (InterpolationMethod)method, (OverflowMethod)overflow)) << method;
            ASSERT_EQ(img.GetWidth(), 9u);
            ASSERT_EQ(img.GetHeight(), 7u);
            for (int y = 0; y < 7; y++)
                for (int x = 0; x < 9; x++) {
                    RGBQUAD c = img.GetPixelColor(x, y);
                    ASSERT_NEAR(c.rgbBlue, 40, 1) << method << "/" << overflow << " " << x << "," << y;
                    ASSERT_NEAR(c.rgbGreen, 120, 1) << method << "/" << overflow;
                    ASSERT_NEAR(c.rgbRed, 200, 1) << method << "/" << overflow;
                }
        }
    }
}

TEST(ImageKitOps, ResampleAveragesWhenShrinkingAndSamplesWhenAskedNotTo)
{
    // 4 x 2: blue 0, 100, 200, 250 in each row.
    CxImage img;
    ASSERT_TRUE(img.Create(4, 2, 24));
    const BYTE blues[4] = { 0, 100, 200, 250 };
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 4; x++)
            img.SetPixelColor(x, y, RGBQUAD { blues[x], 0, 0, 0 });
    ASSERT_TRUE(img.Resample2(2, 1, IM_BILINEAR));
    EXPECT_EQ(img.GetPixelColor(0, 0).rgbBlue, 50);
    EXPECT_EQ(img.GetPixelColor(1, 0).rgbBlue, 225);

    CxImage near;
    ASSERT_TRUE(near.Create(4, 1, 24));
    for (int x = 0; x < 4; x++)
        near.SetPixelColor(x, 0, RGBQUAD { blues[x], 0, 0, 0 });
    ASSERT_TRUE(near.Resample2(2, 1, IM_NEAREST_NEIGHBOUR, OM_REPEAT, nullptr, true));
    EXPECT_EQ(near.GetPixelColor(0, 0).rgbBlue, 100);
    EXPECT_EQ(near.GetPixelColor(1, 0).rgbBlue, 250);
    // Doubling by nearest neighbour repeats every pixel.
    ASSERT_TRUE(near.Resample2(4, 2, IM_NEAREST_NEIGHBOUR));
    EXPECT_EQ(near.GetPixelColor(0, 1).rgbBlue, 100);
    EXPECT_EQ(near.GetPixelColor(1, 0).rgbBlue, 100);
    EXPECT_EQ(near.GetPixelColor(2, 1).rgbBlue, 250);

    EXPECT_FALSE(near.Resample2(0, 5));
    EXPECT_FALSE(near.Resample2(5, (long)CxImage::kMaxSide + 1));
    EXPECT_EQ(near.GetWidth(), 4u);
}

TEST(ImageKitOps, LightAndGammaTables)
{
    struct Case {
        long brightness, contrast;
        BYTE in, out;
    } cases[] = {
        { 0, 0, 77, 77 }, { 10, 0, 77, 87 }, { 100, 0, 200, 255 }, { -100, 0, 50, 0 },
        { 0, 100, 160, 192 }, // twice as far from 128
        { 0, -100, 10, 128 }, // flattened to mid-grey
    };
    for (const Case& c : cases) {
        CxImage img;
        Fill(img, 1, 1, RGBQUAD { c.in, c.in, c.in, 0 });
        ASSERT_TRUE(img.Light(c.brightness, c.contrast));
        EXPECT_EQ(img.GetPixelColor(0, 0).rgbGreen, c.out) << c.brightness << " " << c.contrast;
    }
    CxImage img;
    Fill(img, 1, 1, RGBQUAD { 64, 64, 64, 0 });
    EXPECT_FALSE(img.Light(256));
    EXPECT_FALSE(img.Light(0, -101));
    EXPECT_FALSE(img.Gamma(0.09f));
    EXPECT_FALSE(img.Gamma(5.01f));
    EXPECT_EQ(img.GetPixelColor(0, 0).rgbRed, 64);
    ASSERT_TRUE(img.Gamma(1.0f));
    EXPECT_EQ(img.GetPixelColor(0, 0).rgbRed, 64);
    ASSERT_TRUE(img.Gamma(2.0f));
    EXPECT_EQ(img.GetPixelColor(0, 0).rgbRed, 128); // 255 x sqrt(64 / 255)

    // An 8-bit picture changes through its palette.
    CxImage grey(1, 1, 8);
    grey.GetBits(0)[0] = 100;
    ASSERT_TRUE(grey.Light(20));
    EXPECT_EQ(grey.GetPixelColor(0, 0).rgbBlue, 120);
    EXPECT_EQ(grey.GetBits(0)[0], 100);
}
