// Pictures drawn onto the work page and read back from the presented frame: placement by position,
// adjustment and hotspot, clipping, mirroring and inversion, alpha, flashing with the injected
// clock, and the loading rules that need no picture file.
#include "PictureTestEnv.h"

#include <jpeglib.h>

#include <cstdlib>

#include "engine/Visual.h"
#include "engine/rle/RLESprite.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "platform/ddraw/DirectSurfCustomImageDecoderBase.h"
#include "engine/rez/RezMgr.h"

using pictest::Rgb;

namespace {

// Red rises with x, green rises with y and blue falls with x, so a shifted, mirrored or inverted
// picture fails to match: (0, 0) gives (40, 60, 200) and (4, 2) gives (80, 160, 180).
DWORD Pixel(int x, int y)
{
    return Rgb(40 + 10 * x, 60 + 50 * y, 200 - 5 * x);
}

class ImageDrawTest : public pictest::PictureTest { };

struct DrawCase {
    const char* name;
    int w, h; // picture size
    int x, y; // visual position
    int adjX, adjY; // visual adjustment
    int hotX, hotY; // picture hotspot
    DWORD drawFlags;
    tagRECT clip; // left 0x80000000: none
};

// What the page must show: every page pixel inside the clip (or the page) and the placed
// rectangle shows the picture pixel the variant puts there; every other pixel the background.
std::vector<DWORD> Expected(const DrawCase& c, int pageW, int pageH, DWORD background)
{
    bool mirror = (c.drawFlags & DRAWFLAG_MIRROR) != 0;
    bool invert = (c.drawFlags & DRAWFLAG_INVERT) != 0;
    // The picture is centred on its position with the half size rounded down, and a flip turns the
    // sign of the offsets as well as the pixels. Width 5 at x 100 with hotspot 4 starts at 100 + 4
    // - 2 = 102, or at 100 - 4 - 2 = 94 when mirrored.
    int left = c.x + (mirror ? -1 : 1) * (c.adjX + c.hotX) - (c.w >> 1);
    int top = c.y + (invert ? -1 : 1) * (c.adjY + c.hotY) - (c.h >> 1);
    // Clip edges are inclusive, so the whole page ends at pageW - 1 and pageH - 1.
    tagRECT clip = c.clip.left == (LONG)0x80000000 ? tagRECT { 0, 0, pageW - 1, pageH - 1 } : c.clip;
    std::vector<DWORD> page((size_t)pageW * pageH, background);
    for (int py = 0; py < pageH; py++)
        for (int px = 0; px < pageW; px++) {
            int p = px - left, q = py - top;
            if (p < 0 || p >= c.w || q < 0 || q >= c.h)
                continue;
            if (px < clip.left || px > clip.right || py < clip.top || py > clip.bottom)
                continue;
            // A flip reads the picture from its far end: mirrored, 20 wide and with left -10, page
            // column 0 has p = 10 and shows picture column 9.
            page[(size_t)py * pageW + px] = Pixel(mirror ? c.w - 1 - p : p, invert ? c.h - 1 - q : q);
        }
    return page;
}

// Expected and the test look at left alone to tell that there is no clip, so the zeros are not
// used as edges.
const tagRECT kNoClip = { (LONG)0x80000000, 0, 0, 0 };

TEST_F(ImageDrawTest, PlacementClippingAndFlipsReadBackFromThePage)
{
    // In the plain clip case the picture covers columns 54 to 65 and rows 55 to 64, and the clip
    // keeps picture columns 4 to 9 and rows 2 to 6. Its mirrored twin keeps page columns 55 to 59,
    // which show picture columns 10 down to 6.
    const DrawCase cases[] = {
        { "5 x 3 at (100, 100)", 5, 3, 100, 100, 0, 0, 0, 0, 0, kNoClip },
        { "hotspot (4, 0)", 5, 3, 100, 100, 0, 0, 4, 0, 0, kNoClip },
        { "mirrored, hotspot (4, 0)", 5, 3, 100, 100, 0, 0, 4, 0, DRAWFLAG_MIRROR, kNoClip },
        { "adjustment and hotspot add", 5, 3, 50, 40, 3, -2, 1, 5, 0, kNoClip },
        { "left -10", 20, 3, 0, 50, 0, 0, 0, 0, 0, kNoClip },
        { "left -10, mirrored", 20, 3, 0, 50, 0, 0, 0, 0, DRAWFLAG_MIRROR, kNoClip },
        { "inverted, past the top", 7, 9, 30, 2, 0, 0, 0, 0, DRAWFLAG_INVERT, kNoClip },
        { "mirverted, past the right and bottom", 9, 7, 158, 118, 0, 0, 0, 0,
            DRAWFLAG_MIRROR | DRAWFLAG_INVERT, kNoClip },
        { "inside a clip rectangle", 12, 10, 60, 60, 0, 0, 0, 0, 0, { 58, 57, 63, 61 } },
        { "mirrored in a clip rectangle", 12, 10, 60, 60, 0, 0, 0, 0, DRAWFLAG_MIRROR, { 55, 57, 59, 66 } },
        { "mirrored with alpha: no blending", 6, 4, 80, 80, 0, 0, 0, 0, DRAWFLAG_MIRROR | DRAWFLAG_ALPHA,
            kNoClip },
    };
    int frame = 1;
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        CImage* image = Paint(frame++, c.w, c.h, Pixel);
        ASSERT_NE(nullptr, image);
        // The picture's own adjustment is the hotspot, and it adds to the visual's: in the fourth
        // case left is 50 + 3 + 1 - 2 = 52 and top is 40 - 2 + 5 - 1 = 42.
        image->SetAdjX(c.hotX);
        image->SetAdjY(c.hotY);
        CVisual v(&m_kez, 0, 0);
        v.Init(c.x, c.y);
        v.SetAdj(c.adjX, c.adjY);
        v.SetDrawFlags(c.drawFlags);
        // Set in every case, so the cases without DRAWFLAG_ALPHA also show that the value alone
        // blends nothing.
        v.SetAlphaValue(128);
        if (c.clip.left != (LONG)0x80000000)
            v.SetClipRect(c.clip);
        // The page is reused, so the previous case's picture has to be wiped before this one is
        // drawn.
        Work()->Fill(kBackground);
        image->Draw(&v, Work());
        Present();
        std::vector<DWORD> want = Expected(c, kWidth, kHeight, kBackground);
        // Counts all differing pixels but reports just the first five, so a misplaced picture
        // doesn't flood the log.
        int wrong = 0;
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
                if (At(x, y) != want[(size_t)y * kWidth + x] && wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << At(x, y)
                                  << ", not " << want[(size_t)y * kWidth + x];
        EXPECT_EQ(0, wrong);
        EXPECT_TRUE(v.IsVisible());
    }
}

TEST_F(ImageDrawTest, DrawLocationIsTheClippedRectangle)
{
    CImage* image = Paint(1, 5, 3, Pixel);
    ASSERT_NE(nullptr, image);
    CVisual v(&m_kez, 0, 0);
    v.Init(100, 100);
    image->Draw(&v, Work());
    // A reference into the visual, so the checks after the later draws see the new values without
    // asking again.
    CLocation& at = v.GetDrawLocation();
    ASSERT_TRUE(at.IsValid());
    EXPECT_EQ(98, at.m_rc.left);
    EXPECT_EQ(99, at.m_rc.top);
    EXPECT_EQ(102, at.m_rc.right);
    EXPECT_EQ(101, at.m_rc.bottom);
    // The edges are inclusive, so the size is right - left + 1: 102 - 98 + 1 = 5.
    EXPECT_EQ(5, at.m_size.cx);
    EXPECT_EQ(3, at.m_size.cy);

    // Unclipped the picture would span x -1 to 3; the page edge cuts off one column and leaves 0
    // to 3, four wide.
    v.Init(1, 100);
    image->Draw(&v, Work());
    EXPECT_EQ(0, at.m_rc.left);
    EXPECT_EQ(3, at.m_rc.right);
    EXPECT_EQ(4, at.m_size.cx);

    // Wholly outside the clip rectangle: nothing drawn, the location invalid.
    v.SetClipRect(10, 10, 20, 20);
    Work()->Fill(kBackground);
    image->Draw(&v, Work());
    EXPECT_FALSE(v.IsVisible());
    Present();
    // Both points lie under the picture's place at (1, 100), so a draw that ignored the clip would
    // show here.
    EXPECT_EQ(kBackground, At(1, 100));
    EXPECT_EQ(kBackground, At(0, 99));

    v.Init(50, 50);
    v.SetDrawFlags(DRAWFLAG_HIDDEN);
    image->Draw(&v, Work());
    EXPECT_FALSE(v.IsVisible());
}

// The visible phases of a flashing picture over consecutive 25 ms frames.
std::vector<int> Flash(CKez& kez, CImage* image, CVirtPage* page, DWORD flags, int period, int frames)
{
    // Has to exist before the first UpdateObjects, which takes its reading. Each call of Flash
    // makes its own, so both flash patterns start from 1000.
    host::FakeClock clock(1000);
    kez.UpdateObjects(1); // the frame clock starts at the fake clock's reading
    CVisual v(&kez, 0, 0);
    v.Init(20, 20);
    v.SetDrawFlags(flags);
    v.SetFlashFrequency(period);
    std::vector<int> seen;
    for (int i = 0; i < frames; i++) {
        // Time moves first, UpdateObjects then brings the frame clock up to it, and Draw decides
        // the phase from that. Drawing earlier would sample the previous frame's phase.
        clock.Advance(25);
        kez.UpdateObjects(1);
        image->Draw(&v, page);
        seen.push_back(v.IsVisible() ? 1 : 0);
    }
    return seen;
}

// Eight frames are 200 ms, two full cycles of 100 ms. With the short-off flag a cycle is 75 ms, so
// nine frames, 225 ms, show three of them.
TEST_F(ImageDrawTest, FlashingFollowsTheFrameClock)
{
    CImage* image = Paint(1, 4, 4, Pixel);
    ASSERT_NE(nullptr, image);
    // Period 50 ms: 50 ms shown, 50 ms hidden.
    EXPECT_EQ(
        (std::vector<int> { 1, 1, 0, 0, 1, 1, 0, 0 }), Flash(m_kez, image, Work(), DRAWFLAG_FLASH, 50, 8));
    // With the short-off flag the hidden phase lasts half the period: 50 ms shown, 25 ms hidden.
    EXPECT_EQ((std::vector<int> { 1, 1, 0, 1, 1, 0, 1, 1, 0 }),
        Flash(m_kez, image, Work(), DRAWFLAG_FLASH | DRAWFLAG_FLASHSHORTOFF, 50, 9));
}

// The pictures are solid colours, so one pixel of each tells whose contents it holds. The second
// is one row taller, enough for the copy to be refused.
TEST_F(ImageDrawTest, CopyNeedsTheSameSize)
{
    CImage* a = Paint(1, 10, 10, [](int, int) { return Rgb(255, 0, 0); });
    CImage* b = Paint(2, 10, 11, [](int, int) { return Rgb(0, 255, 0); });
    CImage* c = Paint(3, 10, 10, [](int, int) { return Rgb(0, 0, 255); });
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(0, b->Copy(a));
    EXPECT_EQ(0, a->Copy(nullptr));
    EXPECT_EQ(1, c->Copy(a));
    CVisual v(&m_kez, 0, 0);
    v.Init(30, 30);
    Work()->Fill(kBackground);
    b->Draw(&v, Work());
    v.Init(60, 30);
    c->Draw(&v, Work());
    Present();
    EXPECT_EQ(Rgb(0, 255, 0), At(30, 30)); // unchanged
    EXPECT_EQ(Rgb(255, 0, 0), At(60, 30)); // now a copy of a
}

TEST_F(ImageDrawTest, LoadingRulesWithoutPictureFiles)
{
    EXPECT_EQ(0xFF00FF00u, CImageMgr::GetSourceColorKey());

    // A blank keyed picture asks for the source key; an unkeyed one draws with plain fast blits.
    CImage keyed(&m_kez, 1, 0), plain(&m_kez, 2, 0);
    ASSERT_EQ(1, keyed.Init(8, 8, 1, 0));
    ASSERT_EQ(1, plain.Init(8, 8, 0, 0));
    // 17 is the plain value 16 plus the bit that asks for the source key.
    EXPECT_EQ(17u, keyed.GetBltFastTrans());
    EXPECT_EQ(16u, plain.GetBltFastTrans());
    EXPECT_EQ(8, keyed.GetHalfWidth() * 2);
    // 64 pixels of 4 bytes are 256, and the fixed 52 on top makes 308.
    EXPECT_EQ(8u * 8 * 4 + 52, keyed.GetImageMemory(0));
    tagRECT r;
    keyed.GetRect(&r);
    EXPECT_EQ(7, r.right);
    EXPECT_EQ(7, r.bottom);

    // An RLE body needs an 8- or 16-bit display; these pages are 32-bit.
    BYTE pid[32 + 3] = {};
    pid[4] = 0x20 | 0x40;
    pid[8] = 2;
    pid[12] = 1;
    pid[32] = 2;
    pid[33] = 5;
    pid[34] = 6;
    CImage rle(&m_kez, 3, 0);
    EXPECT_EQ(0, rle.Init(pid, IMAGETYPE_PID, (int)sizeof pid, 1, 0));
    EXPECT_FALSE(rle.IsValid());
    // RID pictures keep only their hotspot; unknown type codes take nothing.
    BYTE rid[32] = {};
    rid[16] = 7;
    CImage r3(&m_kez, 4, 0);
    // A result of 0 doesn't mean the picture is untouched: the hotspot from byte 16 has been
    // stored by then.
    EXPECT_EQ(0, r3.Init(rid, IMAGETYPE_RID, (int)sizeof rid, 1, 0));
    EXPECT_EQ(7, r3.GetAdjX());
    // The same bytes again under another type code, on a picture that has loaded nothing so far.
    EXPECT_EQ(0, r3.Init(rid, 10, (int)sizeof rid, 1, 0));
    EXPECT_EQ(1u, r3.GetRleBlitType());
    EXPECT_EQ(0, r3.SetRleBlitType(2));
}

// A solid w x h JPEG of one colour.
std::vector<BYTE> Jpeg(int w, int h, BYTE r, BYTE g, BYTE b)
{
    std::vector<BYTE> rgb((size_t)w * h * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = r;
        rgb[i + 1] = g;
        rgb[i + 2] = b;
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // A null buffer of size 0 makes libjpeg allocate and grow the output itself; the caller then
    // has to free it.
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = (JDIMENSION)w;
    cinfo.image_height = (JDIMENSION)h;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Picks its defaults from in_color_space, so that field has to be set before this call.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // libjpeg advances next_scanline by the rows it takes, which is what ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = rgb.data() + (size_t)cinfo.next_scanline * w * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Flushes the last data and sets mem and size, so neither may be read before it.
    jpeg_finish_compress(&cinfo);
    std::vector<BYTE> out(mem, mem + size);
    jpeg_destroy_compress(&cinfo);
    // Destroying the compressor doesn't release the output buffer.
    free(mem);
    return out;
}

TEST_F(ImageDrawTest, JpegPicturesNeverTakeTheColourKey)
{
    std::vector<BYTE> jpg = Jpeg(8, 8, 255, 0, 255);
    CImage* image = Images()->AddImage(jpg.data(), IMAGETYPE_JPG, "PHOTOS", 1, (int)jpg.size());
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(16u, image->GetBltFastTrans());
    CVisual v(&m_kez, 0, 0);
    v.Init(40, 40);
    Work()->Fill(kBackground);
    image->Draw(&v, Work());
    Present();
    // Key-coloured, but drawn opaque.
    DWORD c = At(40, 40);
    // JPEG is lossy, so the colour is checked with a small margin instead of exactly.
    EXPECT_GE(c & 0xFF, 250u);
    EXPECT_LE((c >> 8) & 0xFF, 5u);
}

// Stands in for a decoder in the registration test; Decode refuses whatever it is given, since no
// picture of this type is decoded there.
class NoDecoder : public CDirectSurfCustomImageDecoderBase {
public:
    // The extension is longer than what registration keeps: the test expects the first four
    // characters, \".JUX\".
    NoDecoder() { SetTypeAndExtension(CRezMgr::StrToType("JUX"), ".JUXES"); }
    bool Decode(CxImage&, unsigned char*, unsigned int) override { return false; }
};

TEST_F(ImageDrawTest, TheCustomFormatCountsOnlyWhileADecoderIsRegistered)
{
    DWORD jux = CRezMgr::StrToType("JUX");
    EXPECT_EQ(0, CImage::TypeCodeOf(jux));
    NoDecoder decoder;
    EXPECT_EQ(0, Images()->AddCustomImageFormat(nullptr));
    ASSERT_EQ(1, Images()->AddCustomImageFormat(&decoder));
    EXPECT_STREQ(".JUX", g_sCustomImageExtension);
    EXPECT_EQ(jux, g_nCustomImageType);
    EXPECT_EQ(IMAGETYPE_CUSTOM, CImage::TypeCodeOf(jux));
    EXPECT_EQ(1, CImageSet::IsValidImageRezType(jux));
    // The decoder is a local of this test while these globals live on, so they are reset before it
    // goes away.
    g_pCustomImageDecoder = nullptr;
    g_sCustomImageExtension[0] = 0;
    g_nCustomImageType = 0;
}

// The marker has to follow '_' or '-' and be wholly upper or wholly lower case. It may stand in
// the middle of the name, as in A_sm_B, but a name that is just the marker, or a null name, has
// none.
TEST(ImageMarkers, NameMarkersInEitherCaseWithEitherLead)
{
    EXPECT_TRUE(CImage::HasMarker("ICON3_NT", "nt"));
    EXPECT_TRUE(CImage::HasMarker("ICON3-nt", "nt"));
    EXPECT_TRUE(CImage::HasMarker("A_sm_B", "sm"));
    EXPECT_TRUE(CImage::HasMarker("MSG1-IL", "il"));
    EXPECT_FALSE(CImage::HasMarker("MSG1-Il", "il"));
    EXPECT_FALSE(CImage::HasMarker("MSGIL", "il"));
    EXPECT_FALSE(CImage::HasMarker("NT", "nt"));
    EXPECT_FALSE(CImage::HasMarker(nullptr, "nt"));
}

} // namespace
