// The image kit decodes the pictures the game ships (PNG, JPEG, JPEG 2000, TGA, PCX) into bottom-up
// rows with a separate alpha channel, and refuses damaged files without reading past their bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <png.h>
#include <string>
#include <zlib.h>

#include "../ImageFixtures.h"
#include "platform/host/ImageKit.h"

using imgtest::Bytes;
using imgtest::PatternPixel;
using imgtest::Rgba;

namespace {

// Expects the kit image's pixel (x, y from the top) to be the pattern's colour.
void ExpectPattern(CxImage& img, int tolerance = 0)
{
    // A failed ASSERT returns from this helper alone, so the test that called it goes on to its
    // own later checks.
    ASSERT_TRUE(img.IsValid());
    int w = (int)img.GetWidth(), h = (int)img.GetHeight();
    for (int y = 0; y < h; y++) {
        // The pattern counts rows from the top while the kit stores the bottom row first, so y is
        // flipped: in a picture 5 high, y = 0 reads kit row 4.
        const uint8_t* row = img.GetBits(h - 1 - y);
        for (int x = 0; x < w; x++) {
            Rgba c = PatternPixel(x, y);
            const uint8_t* p = row + 3 * x;
            // The kit keeps each pixel as blue, green, red. The fixed step of three bytes makes
            // this helper fit for 24-bit images and no other depth.
            ASSERT_NEAR(p[0], c.b, tolerance) << x << "," << y;
            ASSERT_NEAR(p[1], c.g, tolerance) << x << "," << y;
            ASSERT_NEAR(p[2], c.r, tolerance) << x << "," << y;
        }
    }
}

// Planes follow one another whole, without padding: sample (x, y) of component i is at i * w * h +
// y * w + x. In a 9 x 6 picture the green of pixel (4, 0) is at 54 + 4 = 58.
Bytes PatternPlanes(int w, int h, int comps)
{
    Bytes planes((size_t)w * h * comps);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            Rgba c = PatternPixel(x, y);
            uint8_t v[4] = { c.r, c.g, c.b, c.a };
            // With two components the second plane holds alpha, not green. With one component this
            // entry is set but not copied.
            if (comps <= 2)
                v[1] = c.a;
            for (int i = 0; i < comps; i++)
                planes[(size_t)i * w * h + y * w + x] = v[i];
        }
    return planes;
}

// Writes the low byte first, the order TGA and PCX headers use. There is no bounds check, so at +
// 1 must lie inside b. PNG stores its numbers high byte first, so on a PNG this helper suits only
// values whose two bytes are equal, such as 0.
void Put16(Bytes& b, size_t at, unsigned v)
{
    b[at] = (uint8_t)v;
    b[at + 1] = (uint8_t)(v >> 8);
}

// An 18-byte TGA header.
Bytes TgaHeader(int type, int w, int h, int depth, int descriptor, int mapLength = 0, int mapBits = 0)
{
    // The bytes left at zero include the length of the ID field, so a colour map or the pixels
    // follow directly at byte 18.
    Bytes b(18, 0);
    b[1] = mapLength ? 1 : 0;
    b[2] = (uint8_t)type;
    Put16(b, 5, mapLength);
    b[7] = (uint8_t)mapBits;
    Put16(b, 12, w);
    Put16(b, 14, h);
    b[16] = (uint8_t)depth;
    // Bit 0x20 puts the first row at the top, bit 0x10 runs the pixels from right to left, and the
    // low four bits give the number of alpha bits.
    b[17] = (uint8_t)descriptor;
    return b;
}

// A PCX header for an 8-bit picture of `planes` planes.
Bytes PcxHeader(int w, int h, int planes, int lineBytes)
{
    Bytes b(128, 0);
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    // PCX stores the last column and row, not the size, so a width of 3 is written as 2. The first
    // column and row stay zero.
    Put16(b, 8, w - 1);
    Put16(b, 10, h - 1);
    b[65] = (uint8_t)planes;
    // This is the stored length of one plane's line, which may be longer than the width: the
    // paletted test below uses 4 for a picture 3 wide.
    Put16(b, 66, lineBytes);
    return b;
}

} // namespace

TEST(ImageKit, CreateGivesZeroedBottomUpRowsPaddedToFourBytes)
{
    CxImage img(5, 3, 24, 77);
    ASSERT_TRUE(img.IsValid());
    EXPECT_EQ(img.GetType(), 77u);
    EXPECT_EQ(img.GetEffWidth(), 16u); // 15 pixel bytes + 1 pad
    EXPECT_EQ(img.GetBits(1), img.GetBits(0) + 16);
    EXPECT_EQ(img.GetBits(3), nullptr);
    // The rows lie 16 bytes apart, so the three of them form one block of 48 bytes that can be
    // walked from row 0, padding included.
    for (unsigned i = 0; i < 16 * 3; i++)
        ASSERT_EQ(img.GetBits(0)[i], 0);

    img.SetPixelColor(4, 2, RGBQUAD { 1, 2, 3, 99 });
    // Pixel 4 starts at byte 4 * 3 = 12, with blue first and red at byte 14.
    EXPECT_EQ(img.GetBits(2)[12], 1);
    EXPECT_EQ(img.GetBits(2)[14], 3);
    img.SetPixelColor(5, 0, RGBQUAD { 9, 9, 9, 0 }); // outside: ignored
    img.SetPixelColor(-1, 0, RGBQUAD { 9, 9, 9, 0 });
    // An unchecked write at x = 5 would start at byte 15, the pad byte, and spill into row 1.
    EXPECT_EQ(img.GetBits(0)[15], 0);
    EXPECT_EQ(img.GetPixelColor(7, 7).rgbRed, 0);

    EXPECT_FALSE(img.AlphaIsValid());
    // Without an alpha plane the answer is 0, whereas a freshly created plane starts fully opaque
    // at 255.
    EXPECT_EQ(img.AlphaGet(0, 0), 0);
    ASSERT_TRUE(img.AlphaCreate());
    EXPECT_EQ(img.AlphaGet(4, 2), 255);
    // The last argument makes the call store rgbReserved as alpha. The earlier write without it
    // left the image with no alpha plane.
    img.SetPixelColor(4, 2, RGBQUAD { 1, 2, 3, 40 }, true);
    EXPECT_EQ(img.AlphaGet(4, 2), 40);
    EXPECT_EQ(img.GetPixelColor(4, 2, true).rgbReserved, 40);
    img.AlphaSet(9, 9, 1); // outside: ignored
    // Alpha rows are exactly one byte per pixel wide, with no padding to four bytes: pixel (4, 2)
    // is at offset 14, not 2 * 8 + 4 = 20.
    EXPECT_EQ(img.AlphaGetPointer(4, 2), img.AlphaGetPointer() + 2 * 5 + 4);

    for (unsigned long bpp : { 0ul, 1ul, 4ul, 16ul }) {
        CxImage bad(2, 2, bpp);
        EXPECT_FALSE(bad.IsValid()) << bpp;
    }
    // One pixel past the longest side allowed. A refused image reports width 0, not the width that
    // was asked for.
    CxImage huge(CxImage::kMaxSide + 1, 1, 24);
    EXPECT_FALSE(huge.IsValid());
    EXPECT_EQ(huge.GetWidth(), 0u);
}

TEST(ImageKit, IncreaseBppRaisesPalettedImagesOnly)
{
    CxImage img(3, 1, 8);
    img.SetPaletteColor(7, RGBQUAD { 10, 20, 30, 0 });
    img.GetBits(0)[1] = 7;
    img.SetPixelColor(2, 0, RGBQUAD { 10, 20, 31, 0 }); // nearest entry is 7
    EXPECT_EQ(img.GetBits(0)[2], 7);
    ASSERT_TRUE(img.IncreaseBpp(24));
    EXPECT_EQ(img.GetBpp(), 24u);
    EXPECT_EQ(img.GetEffWidth(), 12u);
    // Pixel 0 has index 0, still black, and the two pixels of index 7 take that entry's blue,
    // green and red. The 9 pixel bytes are padded to 12, and the pad bytes must be zero too.
    const uint8_t want[12] = { 0, 0, 0, 10, 20, 30, 10, 20, 30, 0, 0, 0 };
    EXPECT_EQ(memcmp(img.GetBits(0), want, 12), 0);
    // Asking for the depth the image already has succeeds, while a lower depth is refused for both
    // 24-bit and 32-bit images.
    EXPECT_TRUE(img.IncreaseBpp(24));
    EXPECT_FALSE(img.IncreaseBpp(8));
    CxImage deep(2, 2, 32);
    EXPECT_FALSE(deep.IncreaseBpp(24));
    CxImage empty;
    EXPECT_FALSE(empty.IncreaseBpp(24));
}

TEST(ImageKit, PngColourAndAlphaDecodePixelExact)
{
    Bytes rgb = imgtest::PatternPng(7, 5, false);
    CxImage a(rgb.data(), rgb.size(), CXIMAGE_FORMAT_PNG);
    EXPECT_EQ(a.GetType(), (unsigned long)CXIMAGE_FORMAT_PNG);
    EXPECT_EQ(a.GetBpp(), 24u);
    EXPECT_EQ(a.GetEffWidth(), 24u);
    EXPECT_FALSE(a.AlphaIsValid());
    ExpectPattern(a);

    Bytes rgba = imgtest::PatternPng(7, 5, true);
    CxImage b(rgba.data(), rgba.size(), CXIMAGE_FORMAT_PNG);
    // The colours must match the same pattern as in the opaque file, so alpha must not be
    // multiplied into them.
    ExpectPattern(b);
    ASSERT_TRUE(b.AlphaIsValid());
    // The alpha plane is bottom-up like the colour rows, so the top row of the pattern is alpha
    // row 4.
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 7; x++)
            ASSERT_EQ(b.AlphaGet(x, 4 - y), PatternPixel(x, y).a);
}

TEST(ImageKit, PngPalettedGreyAndSixteenBit)
{
    // Paletted with per-entry alpha (PLTE + tRNS).
    uint8_t map[3 * 4] = { 255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0 };
    // The first four indices are the top row. The map is in red, green, blue, alpha order, so
    // entry 1 is green with alpha 128 and entry 2 is blue with alpha 0.
    uint8_t idx[4 * 2] = { 0, 1, 2, 1, 2, 2, 0, 0 };
    Bytes pal = imgtest::EncodePng(4, 2, PNG_FORMAT_RGBA_COLORMAP, idx, map, 3);
    CxImage p(pal.data(), pal.size(), CXIMAGE_FORMAT_PNG);
    ASSERT_TRUE(p.IsValid()) << p.GetLastError();
    EXPECT_EQ(p.GetBpp(), 8u);
    ASSERT_TRUE(p.AlphaIsValid());
    // Top row (kit row 1): red, green, blue, green.
    RGBQUAD c = p.GetPixelColor(1, 1, false);
    EXPECT_EQ(c.rgbGreen, 255);
    EXPECT_EQ(c.rgbRed, 0);
    // The alpha of each palette entry is spread into a plane with one value per pixel, while the
    // pixels themselves stay 8-bit indices.
    EXPECT_EQ(p.AlphaGet(0, 1), 255);
    EXPECT_EQ(p.AlphaGet(1, 1), 128);
    EXPECT_EQ(p.AlphaGet(2, 1), 0);
    ASSERT_TRUE(p.IncreaseBpp(24));
    EXPECT_EQ(p.GetBits(1)[2], 255); // red pixel: blue, green, red
    EXPECT_EQ(p.GetBits(1)[0], 0);

    uint8_t grey[3 * 2] = { 0, 100, 255, 7, 8, 9 };
    Bytes g = imgtest::EncodePng(3, 2, PNG_FORMAT_GRAY, grey);
    CxImage gi(g.data(), g.size(), CXIMAGE_FORMAT_PNG);
    ASSERT_EQ(gi.GetBpp(), 8u);
    EXPECT_FALSE(gi.AlphaIsValid());
    EXPECT_EQ(gi.GetBits(1)[1], 100);
    // A grey file also gets a palette, in which entry 100 is the grey level 100, so reading a
    // colour works as it does for paletted files.
    EXPECT_EQ(gi.GetPixelColor(1, 1).rgbRed, 100);

    // The samples come in pairs of grey and alpha, so the second pixel is grey 70 with alpha 80.
    // The kit splits them into an 8-bit image and an alpha plane.
    uint8_t ga[2 * 2 * 1] = { 50, 60, 70, 80 };
    Bytes gab = imgtest::EncodePng(2, 1, PNG_FORMAT_GA, ga);
    CxImage gai(gab.data(), gab.size(), CXIMAGE_FORMAT_PNG);
    ASSERT_EQ(gai.GetBpp(), 8u);
    ASSERT_TRUE(gai.AlphaIsValid());
    EXPECT_EQ(gai.GetBits(0)[1], 70);
    EXPECT_EQ(gai.AlphaGet(1, 0), 80);

    uint16_t wide[3 * 2] = { 0x1234, 0xABCD, 0xFF00, 0x0001, 0x8000, 0x7FFF };
    Bytes w = imgtest::EncodePng(2, 1, PNG_FORMAT_LINEAR_RGB, wide);
    CxImage wi(w.data(), w.size(), CXIMAGE_FORMAT_PNG);
    ASSERT_EQ(wi.GetBpp(), 24u) << wi.GetLastError();
    // Each sample is cut to its high byte, with no rounding and no gamma curve: 0x7FFF gives 0x7F,
    // not 0x80, and 0x0001 gives 0.
    const uint8_t want[6] = { 0xFF, 0xAB, 0x12, 0x7F, 0x80, 0x00 }; // high bytes, blue first
    EXPECT_EQ(memcmp(wi.GetBits(0), want, 6), 0);
}

TEST(ImageKit, JpegColourIs24BitAndGreyIs8Bit)
{
    const int w = 16, h = 8;
    Bytes rgb((size_t)w * h * 3), grey((size_t)w * h);
    // JPEG is lossy, so both pictures are one flat colour: there are no edges to blur, any pixel
    // can be checked, and a small tolerance covers colour conversion and rounding.
    for (int i = 0; i < w * h; i++) {
        rgb[3 * i] = 200;
        rgb[3 * i + 1] = 40;
        rgb[3 * i + 2] = 90;
        grey[i] = 123;
    }
    Bytes j = imgtest::EncodeJpeg(w, h, 3, rgb.data());
    CxImage a(j.data(), j.size(), CXIMAGE_FORMAT_JPG);
    ASSERT_TRUE(a.IsValid()) << a.GetLastError();
    EXPECT_EQ(a.GetBpp(), 24u);
    EXPECT_EQ(a.GetWidth(), 16u);
    RGBQUAD c = a.GetPixelColor(5, 5);
    EXPECT_NEAR(c.rgbRed, 200, 3);
    EXPECT_NEAR(c.rgbGreen, 40, 3);
    EXPECT_NEAR(c.rgbBlue, 90, 3);

    Bytes jg = imgtest::EncodeJpeg(w, h, 1, grey.data());
    CxImage b(jg.data(), jg.size(), CXIMAGE_FORMAT_JPG);
    ASSERT_TRUE(b.IsValid()) << b.GetLastError();
    EXPECT_EQ(b.GetBpp(), 8u);
    EXPECT_NEAR(b.GetBits(3)[3], 123, 1);
}

TEST(ImageKit, Jpeg2000FilesAndCodestreamsDecodeLosslessly)
{
    const int w = 9, h = 6;
    // A boxed JP2 file and a bare codestream go in under the same format number, so the decoder
    // has to tell them apart by their bytes.
    for (bool codestream : { false, true }) {
        Bytes planes = PatternPlanes(w, h, 3);
        Bytes f = imgtest::EncodeJp2(w, h, 3, planes.data(), codestream);
        ASSERT_FALSE(f.empty());
        CxImage img(f.data(), f.size(), CXIMAGE_FORMAT_JP2);
        ASSERT_TRUE(img.IsValid()) << img.GetLastError();
        EXPECT_EQ(img.GetBpp(), 24u);
        EXPECT_FALSE(img.AlphaIsValid());
        // Zero tolerance applies here, so every sample must come back exactly.
        ExpectPattern(img);
    }
    Bytes planes4 = PatternPlanes(w, h, 4);
    Bytes f4 = imgtest::EncodeJp2(w, h, 4, planes4.data());
    CxImage a(f4.data(), f4.size(), CXIMAGE_FORMAT_JP2);
    ExpectPattern(a);
    ASSERT_TRUE(a.AlphaIsValid());
    // Row 2 from the top is kit row 6 - 1 - 2 = 3.
    EXPECT_EQ(a.AlphaGet(3, h - 1 - 2), PatternPixel(3, 2).a);

    Bytes planes1 = PatternPlanes(w, h, 1);
    Bytes f1 = imgtest::EncodeJp2(w, h, 1, planes1.data());
    CxImage g(f1.data(), f1.size(), CXIMAGE_FORMAT_JP2);
    ASSERT_EQ(g.GetBpp(), 8u);
    // The single plane holds the pattern's red value, and the 8-bit pixel must equal it.
    EXPECT_EQ(g.GetBits(h - 1)[4], PatternPixel(4, 0).r);
}

TEST(ImageKit, TgaKindsAndCorners)
{
    // 2 x 2, 24-bit, bottom-left origin: the file's first row is the bottom row.
    Bytes t = TgaHeader(2, 2, 2, 24, 0);
    // One row is 6 bytes, so 1 to 6 form the bottom row and 7 to 12 the top one. TGA pixels are
    // already blue first, so the bytes keep their order.
    const uint8_t px[12] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    t.insert(t.end(), px, px + 12);
    CxImage a(t.data(), t.size(), CXIMAGE_FORMAT_TGA);
    ASSERT_EQ(a.GetBpp(), 24u) << a.GetLastError();
    EXPECT_EQ(a.GetBits(0)[3], 4);
    EXPECT_EQ(a.GetBits(1)[0], 7);

    // The same picture top-left and run-length encoded: one run of two, then two raw pixels.
    Bytes r = TgaHeader(10, 2, 2, 24, 0x20);
    // The high bit of a packet byte marks a run and the low seven bits hold the count less one:
    // 0x81 repeats the next pixel twice, and 0x01 is followed by two raw pixels.
    const uint8_t runs[] = { 0x81, 9, 9, 9, 0x01, 1, 2, 3, 4, 5, 6 };
    r.insert(r.end(), runs, runs + sizeof(runs));
    CxImage b(r.data(), r.size(), CXIMAGE_FORMAT_TGA);
    ASSERT_TRUE(b.IsValid()) << b.GetLastError();
    EXPECT_EQ(b.GetBits(1)[0], 9); // top row is the run
    EXPECT_EQ(b.GetBits(1)[3], 9);
    EXPECT_EQ(b.GetBits(0)[3], 4);

    // 16-bit 5:5:5 pixels, right-to-left: 0x7C00 is pure red.
    Bytes s = TgaHeader(2, 2, 1, 16, 0x10);
    // Low byte first, these are 0x7C00 and 0x001F. The first pixel belongs at x = 1 because the
    // row runs from right to left, and a full five-bit value of 31 must widen to 255, not 248.
    const uint8_t p16[4] = { 0x00, 0x7C, 0x1F, 0x00 };
    s.insert(s.end(), p16, p16 + 4);
    CxImage c(s.data(), s.size(), CXIMAGE_FORMAT_TGA);
    ASSERT_EQ(c.GetBpp(), 24u);
    EXPECT_EQ(c.GetPixelColor(1, 0).rgbRed, 255);
    EXPECT_EQ(c.GetPixelColor(0, 0).rgbBlue, 255);

    // Colour-mapped: three 24-bit entries.
    Bytes m = TgaHeader(1, 3, 1, 8, 0, 3, 24);
    // Map entries are blue first, so they are red, green and blue. Indices 2, 0, 1 therefore show
    // blue, red, green.
    const uint8_t map[9] = { 0, 0, 255, 0, 255, 0, 255, 0, 0 };
    const uint8_t idx[3] = { 2, 0, 1 };
    m.insert(m.end(), map, map + 9);
    m.insert(m.end(), idx, idx + 3);
    CxImage d(m.data(), m.size(), CXIMAGE_FORMAT_TGA);
    ASSERT_EQ(d.GetBpp(), 8u) << d.GetLastError();
    EXPECT_EQ(d.GetPixelColor(0, 0).rgbBlue, 255);
    EXPECT_EQ(d.GetPixelColor(1, 0).rgbRed, 255);

    // 32-bit pixels stay 32-bit, their fourth byte in the pixel.
    Bytes q = TgaHeader(2, 1, 1, 32, 8);
    const uint8_t p32[4] = { 10, 20, 30, 40 };
    q.insert(q.end(), p32, p32 + 4);
    CxImage e(q.data(), q.size(), CXIMAGE_FORMAT_TGA);
    ASSERT_EQ(e.GetBpp(), 32u);
    EXPECT_EQ(memcmp(e.GetBits(0), p32, 4), 0);
    // The header declares eight alpha bits, yet no separate alpha plane is made, so callers have
    // to read the fourth byte from the pixel.
    EXPECT_FALSE(e.AlphaIsValid());
}

TEST(ImageKit, PcxPalettedOddWidthAndThreePlanes)
{
    // 3 pixels wide, lines of 4 bytes; the second line is one run of 4 that fills the line.
    Bytes f = PcxHeader(3, 2, 1, 4);
    // A byte with its top two bits set is a run whose low six bits are the count: 0xC4 repeats 5
    // four times. The smaller bytes stand for themselves, and the fourth byte of each line is
    // padding that must not show up as a pixel.
    const uint8_t body[] = { 1, 2, 3, 0, 0xC4, 5 };
    f.insert(f.end(), body, body + sizeof(body));
    // The byte 12 announces the 256-colour palette, which fills the last 768 bytes of the file in
    // red, green, blue order.
    f.push_back(12);
    for (int i = 0; i < 256; i++) {
        f.push_back((uint8_t)i);
        f.push_back((uint8_t)(255 - i));
        f.push_back(7);
    }
    CxImage a(f.data(), f.size(), CXIMAGE_FORMAT_PCX);
    ASSERT_EQ(a.GetBpp(), 8u) << a.GetLastError();
    EXPECT_EQ(a.GetBits(1)[0], 1);
    EXPECT_EQ(a.GetBits(1)[2], 3);
    EXPECT_EQ(a.GetBits(0)[2], 5);
    RGBQUAD c = a.GetPixelColor(1, 1);
    // The pixel at (1, 1) has index 2, whose entry is 2, 255 - 2 = 253 and 7.
    EXPECT_EQ(c.rgbRed, 2);
    EXPECT_EQ(c.rgbGreen, 253);
    EXPECT_EQ(c.rgbBlue, 7);

    // 24-bit: one line of red, green and blue planes; a run carries from the red plane into green.
    Bytes g = PcxHeader(2, 1, 3, 2);
    // The run of three gives red 200, 200 and the first green 200; then come green 50 and blue 9,
    // 8. A decoder that ended runs at each plane would lose the third 200 and shift all that
    // follows.
    const uint8_t planes[] = { 0xC3, 200, 50, 9, 8 };
    g.insert(g.end(), planes, planes + sizeof(planes));
    CxImage b(g.data(), g.size(), CXIMAGE_FORMAT_PCX);
    ASSERT_EQ(b.GetBpp(), 24u) << b.GetLastError();
    const uint8_t want[6] = { 9, 200, 200, 8, 50, 200 };
    EXPECT_EQ(memcmp(b.GetBits(0), want, 6), 0);
}

TEST(ImageKit, DecodeRefusesWrongFormatsAndEmptyInput)
{
    Bytes png = imgtest::PatternPng(4, 4, false);
    // The bytes are a good PNG throughout, so the decoder must go by the format it is told and not
    // guess from the data. TGA has no signature at its start, so there the refusal has to come
    // from header fields that make no sense.
    for (unsigned long fmt : { (unsigned long)CXIMAGE_FORMAT_JPG, (unsigned long)CXIMAGE_FORMAT_JP2,
             (unsigned long)CXIMAGE_FORMAT_TGA, (unsigned long)CXIMAGE_FORMAT_PCX, 0ul, 99ul }) {
        CxImage img(png.data(), png.size(), fmt);
        EXPECT_FALSE(img.IsValid()) << fmt;
        EXPECT_EQ(img.GetWidth(), 0u);
        EXPECT_STRNE(img.GetLastError(), "");
    }
    CxImage none(nullptr, 10, CXIMAGE_FORMAT_PNG);
    EXPECT_FALSE(none.IsValid());
    CxImage zero(png.data(), 0, CXIMAGE_FORMAT_PNG);
    EXPECT_FALSE(zero.IsValid());
    // A good decode after a failed one.
    ASSERT_TRUE(none.Decode(png.data(), png.size(), CXIMAGE_FORMAT_PNG));
    EXPECT_STREQ(none.GetLastError(), "");
}

TEST(ImageKit, LyingSizesAreRefusedBeforeAllocating)
{
    // A PNG whose header (with a good checksum) claims 20000 x 20000.
    Bytes png = imgtest::PatternPng(4, 4, false);
    // A PNG header keeps the width in bytes 16 to 19 and the height in 20 to 23, high byte first,
    // and 0x4E20 is 20000. Bytes 20 and 21 are already zero because the real height is 4.
    Put16(png, 16, 0);
    png[18] = 0x4E;
    png[19] = 0x20;
    png[22] = 0x4E;
    png[23] = 0x20;
    // The checksum covers the 4-byte chunk type and the 13 header bytes, 17 in all from offset 12.
    // With the old checksum the file could be refused for that alone, and the size limit would go
    // untested.
    uLong crc = crc32(0, png.data() + 12, 17);
    png[29] = (uint8_t)(crc >> 24);
    png[30] = (uint8_t)(crc >> 16);
    png[31] = (uint8_t)(crc >> 8);
    png[32] = (uint8_t)crc;
    CxImage a(png.data(), png.size(), CXIMAGE_FORMAT_PNG);
    EXPECT_FALSE(a.IsValid());

    // The header has no pixels after it, but claims about 12.9 GB of them. The error text must
    // name the size.
    Bytes tga = TgaHeader(2, 65535, 65535, 24, 0);
    CxImage b(tga.data(), tga.size(), CXIMAGE_FORMAT_TGA);
    EXPECT_FALSE(b.IsValid());
    EXPECT_NE(std::string(b.GetLastError()).find("65535"), std::string::npos);

    Bytes pcx = PcxHeader(30000, 30000, 3, 30000);
    // The resize keeps the header and adds 1872 bytes, far short of even one line of 3 * 30000
    // bytes.
    pcx.resize(2000, 0xC1);
    CxImage c(pcx.data(), pcx.size(), CXIMAGE_FORMAT_PCX);
    EXPECT_FALSE(c.IsValid());
}

// Every prefix of every sample file, and copies with bytes overwritten, decode or fail without
// reading outside their bytes (the sanitizer build watches); every prefix fails.
TEST(ImageKit, TruncatedAndCorruptedFilesFailCleanly)
{
    struct Sample {
        const char* name;
        unsigned long format;
        Bytes bytes;
    };
    const int w = 12, h = 9;
    Bytes rgb((size_t)w * h * 3);
    for (size_t i = 0; i < rgb.size(); i++)
        rgb[i] = (uint8_t)(i * 7);
    Bytes planes = PatternPlanes(w, h, 4);
    uint8_t map[4 * 3] = { 1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 100 };
    uint8_t idx[w * h];
    for (int i = 0; i < w * h; i++)
        idx[i] = (uint8_t)(i % 3);
    Bytes tgaRle = TgaHeader(10, 4, 4, 24, 0);
    for (int i = 0; i < 4; i++) {
        // Each line is a run of three pixels and one raw pixel, 8 bytes for 4 pixels, so the file
        // has no spare bytes and any cut loses picture data.
        const uint8_t run[] = { 0x82, (uint8_t)i, 2, 3, 0x00, 9, 9, 9 };
        tgaRle.insert(tgaRle.end(), run, run + sizeof(run));
    }
    Bytes tgaRaw = TgaHeader(2, 3, 3, 32, 0x28);
    tgaRaw.resize(18 + 36, 0x55);
    // Three rows of three planes make nine stored lines of 6 bytes, each a run of five and one pad
    // byte. Cutting the last byte loses nothing but padding, and the decoder must refuse that too.
    Bytes pcx24 = PcxHeader(5, 3, 3, 6);
    for (int i = 0; i < 3 * 3; i++) {
        const uint8_t line[] = { 0xC5, (uint8_t)i, 0x42 };
        pcx24.insert(pcx24.end(), line, line + sizeof(line));
    }

    Sample samples[] = {
        { "png", CXIMAGE_FORMAT_PNG, imgtest::PatternPng(w, h, true) },
        { "png-palette", CXIMAGE_FORMAT_PNG,
            imgtest::EncodePng(w, h, PNG_FORMAT_RGBA_COLORMAP, idx, map, 3) },
        { "jpeg", CXIMAGE_FORMAT_JPG, imgtest::EncodeJpeg(w, h, 3, rgb.data()) },
        { "jp2", CXIMAGE_FORMAT_JP2, imgtest::EncodeJp2(w, h, 4, planes.data()) },
        { "j2k", CXIMAGE_FORMAT_JP2, imgtest::EncodeJp2(w, h, 3, planes.data(), true) },
        { "tga-rle", CXIMAGE_FORMAT_TGA, tgaRle },
        { "tga-raw", CXIMAGE_FORMAT_TGA, tgaRaw },
        { "pcx24", CXIMAGE_FORMAT_PCX, pcx24 },
    };
    for (Sample& s : samples) {
        SCOPED_TRACE(s.name);
        // An encoder that failed would give no bytes, and the loops below would then pass without
        // testing anything.
        ASSERT_FALSE(s.bytes.empty());
        {
            // The whole file must decode first, or the failures of its prefixes would prove
            // nothing about truncation.
            CxImage whole(s.bytes.data(), s.bytes.size(), s.format);
            ASSERT_TRUE(whole.IsValid()) << whole.GetLastError();
        }
        for (size_t n = 1; n < s.bytes.size(); n++) {
            // A copy of exactly n bytes, so the sanitizer sees any read past them.
            Bytes cut(s.bytes.begin(), s.bytes.begin() + n);
            CxImage img(cut.data(), cut.size(), s.format);
            ASSERT_FALSE(img.IsValid()) << n;
        }
        // The step grows with the offset: 0 to 8 are all hit, then 10, 12, 14, 16, 19 and so on.
        // Headers are covered densely while large files stay affordable.
        for (size_t at = 0; at < s.bytes.size(); at += 1 + at / 8) {
            for (uint8_t v : { (uint8_t)0x00, (uint8_t)0xFF, (uint8_t)0xC3 }) {
                Bytes bad = s.bytes;
                bad[at] = v;
                CxImage img(bad.data(), bad.size(), s.format);
                // Damage in the pixel data can still leave a readable file, so either outcome is
                // accepted. An image that does decode must have a real size within the kit's
                // limit.
                if (img.IsValid()) {
                    ASSERT_GE(img.GetWidth(), 1u);
                    ASSERT_LE(img.GetWidth() * img.GetHeight(), CxImage::kMaxPixels);
                }
            }
        }
    }
}
