// The image-script text lines: each is compared with the same text drawn straight through the text
// renderer with the arguments the line should come to, after the script's defaults, the information
// file's overrides and the shrinking to fit; and the picture an information file puts in a text's place.
#include "JuxTestSupport.h"
#include "lib/font/QorFont.h"
#include "lib/info/QorInfo.h"

using juxtest::At;
using juxtest::Gradient;
using juxtest::Rgba;

namespace {

const char kInfo[] = "[font]\n"
                     "name=Sans\n"
                     "file=DejaVuSans.ttf\n"
                     "system=true\n"
                     "default=true\n"
                     "[text_defaults]\n"
                     "scale_font_to_fit_rect_increment=64\n"
                     "[text]\n"
                     "id=HELLO\n"
                     "val=Hello\n"
                     "[text]\n"
                     "id=ABS\n"
                     "val=Hello\n"
                     "xmin_abs=100\n"
                     "xmin_rel=5\n"
                     "[text]\n"
                     "id=SHRINK\n"
                     "val=A line far too long for its box\n"
                     "scale_font_to_fit_rect_enabled=true\n"
                     "scale_font_to_fit_rect_min_font_size=1024\n"
                     "[text]\n"
                     "id=FITS\n"
                     "val=Hi\n"
                     "scale_font_to_fit_rect_enabled=true\n"
                     "scale_font_to_fit_rect_left_border=640\n"
                     "[text]\n"
                     "id=STUCK\n"
                     "val=A line far too long for its box\n"
                     "scale_font_to_fit_rect_enabled=true\n"
                     "scale_font_to_fit_rect_increment=0\n"
                     "[text]\n"
                     "id=COLOURED\n"
                     "val=Hi\n"
                     "font_name=Sans\n"
                     "font_size_y=2048\n"
                     "font_color_red=10\n"
                     "font_color_green=200\n"
                     "font_color_blue=30\n"
                     "font_opacity=255\n"
                     "font_shadow_x=2\n"
                     "font_shadow_y=3\n"
                     "font_shadow_opacity=200\n"
                     "horiz_center=RIGHT\n"
                     "vert_center=BOTTOM\n"
                     "[text]\n"
                     "id=PIC\n"
                     "val=Hello\n"
                     "image=IMG/W.PNG\n"
                     "image_adj_x=3\n";

const unsigned long kGreyRgb = 50 + 50 * 256 + 50 * 65536;

class JuxTextTest : public juxtest::JuxTest {
protected:
    void SetUp() override
    {
        juxtest::JuxTest::SetUp();
        ASSERT_TRUE(CQorFont::InitFreeTypeLibrary());
        ASSERT_TRUE(m_Info.LoadFromBuf(kInfo, (long)strlen(kInfo)));
        ASSERT_TRUE(m_Text.Init(&m_Info, nullptr, "/usr/share/fonts/truetype/dejavu", true));
        ASSERT_NE(m_Text.GetFont("Sans"), nullptr);
        m_pText = &m_Text;
    }

    // The text drawn straight onto a grey canvas of the same size.
    void Reference(CxImage& out, const char* id, int l, int t, int r, int b, int sizeY, unsigned long colour,
        unsigned char alpha, int shadowX, int shadowY, unsigned char shadowAlpha, unsigned int flags)
    {
        ASSERT_TRUE(out.Create(m_Image.GetWidth(), m_Image.GetHeight(), 24));
        RGBQUAD grey = { 50, 50, 50, 0 };
        for (long y = 0; y < (long)out.GetHeight(); ++y)
            for (long x = 0; x < (long)out.GetWidth(); ++x)
                out.SetPixelColor(x, y, grey);
        ASSERT_TRUE(m_Text.DrawByID(&out, id, l, t, r, b, "Sans", 0, sizeY, colour, alpha, shadowX, shadowY,
            0, shadowAlpha, 0, flags, 0));
    }

    // Pixels where the canvas and the reference differ.
    int Differences(CxImage& ref)
    {
        int n = 0;
        for (long y = 0; y < (long)ref.GetHeight(); ++y)
            for (long x = 0; x < (long)ref.GetWidth(); ++x)
                n += !RGBQUADEqual(ref.GetPixelColor(x, y, false), m_Image.GetPixelColor(x, y, false));
        return n;
    }
    int Changed()
    {
        int n = 0;
        for (long y = 0; y < (long)m_Image.GetHeight(); ++y)
            for (long x = 0; x < (long)m_Image.GetWidth(); ++x) {
                RGBQUAD c = m_Image.GetPixelColor(x, y, false);
                n += c.rgbRed != 50 || c.rgbGreen != 50 || c.rgbBlue != 50;
            }
        return n;
    }

    CQorInfo m_Info;
    CQorText m_Text;
};

} // namespace

TEST_F(JuxTextTest, ScriptArgumentsAndDefaults)
{
    CxImage ref;
    ASSERT_EQ(Run("startsize 120 60\nfill 50 50 50\ntext HELLO 10 5 109 54 Sans 0 1024\n"), 3);
    Reference(ref, "HELLO", 10, 5, 109, 54, 1024, 0xFFFFFF, 85, 0, 0, 127, 0);
    EXPECT_GT(Changed(), 50);
    EXPECT_EQ(Differences(ref), 0);

    // Every argument given: colour, opacity, shadow, spacing, left and top, no wrapping, no smoothing.
    ASSERT_EQ(Run("startsize 120 60\nfill 50 50 50\n"
                  "text HELLO 109 54 10 5 Sans 0 1280 200 100 0 255 2 1 0 0 0 90 0 left TOP false 0 true\n"),
        3);
    Reference(ref, "HELLO", 10, 5, 109, 54, 1280, 200 + 100 * 256, 255, 2, 1, 90,
        QORTEXT_LEFT | QORTEXT_TOP | QORTEXT_NO_WRAP | QORTEXT_NO_ANTIALIAS);
    EXPECT_EQ(Differences(ref), 0);

    // textallimg lays out in the whole canvas moved by DX DY, both corners moving.
    ASSERT_EQ(Run("startsize 120 60\nfill 50 50 50\ntextallimg HELLO 0 10 Sans 0 1024 255 255 255 255\n"), 3);
    Reference(ref, "HELLO", 0, 10, 119, 69, 1024, 0xFFFFFF, 255, 0, 0, 127, 0);
    EXPECT_EQ(Differences(ref), 0);
    Reference(ref, "HELLO", 0, 0, 119, 59, 1024, 0xFFFFFF, 255, 0, 0, 127, 0);
    EXPECT_GT(Differences(ref), 0) << "the shift shows";
}

TEST_F(JuxTextTest, TheInformationFileOverridesTheScript)
{
    CxImage ref;
    // xmin_abs 100 and xmin_rel 5 start the text at 105 whatever the script says.
    ASSERT_EQ(
        Run("startsize 200 60\nfill 50 50 50\ntext ABS 0 0 199 59 Sans 0 1024 255 255 255 255 0 0 0 0 0 127 "
            "0 LEFT TOP\n"),
        3);
    Reference(ref, "ABS", 105, 0, 199, 59, 1024, 0xFFFFFF, 255, 0, 0, 127, QORTEXT_LEFT | QORTEXT_TOP);
    EXPECT_EQ(Differences(ref), 0);

    ASSERT_EQ(Run("startsize 120 60\nfill 50 50 50\ntext COLOURED 0 0 119 59 Serif 0 1024 1 1 1\n"), 3);
    Reference(ref, "COLOURED", 0, 0, 119, 59, 2048, 10 + 200 * 256 + 30 * 65536, 255, 2, 3, 200,
        QORTEXT_RIGHT | QORTEXT_BOTTOM);
    EXPECT_EQ(Differences(ref), 0);
}

TEST_F(JuxTextTest, ShrinkingToFit)
{
    CxImage ref;
    // Too long at any size: from 1,536 down by 64 until the minimum 1,024, and drawn there.
    for (const char* size : { "1536", "512" }) {
        SCOPED_TRACE(size);
        ASSERT_EQ(Run(std::string("startsize 80 30\nfill 50 50 50\ntext SHRINK 0 0 79 29 Sans 0 ") + size
                      + " 255 255 255 255 0 0 0 0 0 127 0 LEFT TOP FALSE\n"),
            3);
        Reference(ref, "SHRINK", 0, 0, 79, 29, 1024, 0xFFFFFF, 255, 0, 0, 127,
            QORTEXT_LEFT | QORTEXT_TOP | QORTEXT_NO_WRAP);
        EXPECT_EQ(Differences(ref), 0);
    }
    // What fits (10 pixels of left border included) keeps its size.
    ASSERT_EQ(Run("startsize 120 60\nfill 50 50 50\ntext FITS 0 0 119 59 Sans 0 1536 255 255 255 255\n"), 3);
    Reference(ref, "FITS", 0, 0, 119, 59, 1536, 0xFFFFFF, 255, 0, 0, 127, 0);
    EXPECT_EQ(Differences(ref), 0);
    // An increment that would never shrink anything leaves the size alone instead of looping.
    ASSERT_EQ(
        Run("startsize 80 30\nfill 50 50 50\ntext STUCK 0 0 79 29 Sans 0 1536 255 255 255 255 0 0 0 0 0 127 "
            "0 LEFT TOP FALSE\n"),
        3);
    Reference(ref, "STUCK", 0, 0, 79, 29, 1536, 0xFFFFFF, 255, 0, 0, 127,
        QORTEXT_LEFT | QORTEXT_TOP | QORTEXT_NO_WRAP);
    EXPECT_EQ(Differences(ref), 0);
}

TEST_F(JuxTextTest, FailuresDrawNothingAndIdsAreCollected)
{
    CJuxDependancyInformation deps;
    ASSERT_EQ(Run("startsize 40 20\nfill 50 50 50\ntext HELLO 0 0 39 19 Sans\ntext HELLO 0 0 39 Sans 0 1024\n"
                  "textallimg HELLO 0 Sans 0 1024\ntext NOSUCH 0 0 39 19 Sans 0 1024\ntext\n"
                  // Offsets that would carry a corner past the int range are refused, not wrapped.
                  "textallimg HELLO 2147483647 0 Sans 0 1024\ntextallimg HELLO 0 2147483640 Sans 0 1024\n",
                  &deps),
        9);
    EXPECT_EQ(Changed(), 0);
    EXPECT_STREQ(deps.GetFirstTextID(), "NOSUCH");
    ASSERT_EQ(Run("startsize 40 20\ntext hello 0 0 39 19 Sans 0 1024\n", &deps), 2);
    std::vector<std::string> ids;
    for (const char* id = deps.GetFirstTextID(); id; id = deps.GetNextTextID())
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<std::string> { "NOSUCH", "hello" }));

    m_pText = nullptr;
    ASSERT_EQ(Run("startsize 40 20\nfill 50 50 50\ntext HELLO 0 0 39 19 Sans 0 1024\n"), 3);
    EXPECT_EQ(Changed(), 0) << "no renderer";
    CJuxProcessor jux(nullptr);
    CxImage empty;
    EXPECT_FALSE(jux.CmdText("HELLO 0 0 9 9 Sans 0 1024", 0, empty, &m_Text, Rez()));
}

TEST_F(JuxTextTest, APictureInsteadOfTextIsPlacedByTheAlignment)
{
    AddPicture("W.PNG", Gradient(20, 4));
    // The information file's picture, centred in the rectangle and moved by image_adj_x; no text.
    CJuxDependancyInformation deps;
    ASSERT_EQ(Run("startsize 200 40\nfill 50 50 50\ntext PIC 0 0 199 39 Sans 0 1024\n", &deps), 3);
    EXPECT_EQ(At(m_Image, 99 - 10 + 3, 19 - 2), (Rgba { 0, 0, 7, 255 }));
    EXPECT_EQ(Changed(), 80);
    EXPECT_STREQ(deps.GetFirstImage(), "IMG/W.PNG");
    EXPECT_EQ(deps.GetFirstTextID(), nullptr);

    const Rgba grey { 50, 50, 50, 255 };
    ASSERT_EQ(Run("startsize 200 40\nfill 50 50 50\n"), 2);
    CJuxProcessor jux(nullptr);
    // Right and bottom: x2 - width and y2 - height.
    ASSERT_TRUE(jux.DrawImageInsteadOfText(m_Image, "IMG/W.PNG", 0, 0, 199, 39, 8 | 2, Rez(), 0, 0));
    EXPECT_EQ(At(m_Image, 179, 35), (Rgba { 0, 0, 7, 255 }));
    EXPECT_EQ(At(m_Image, 198, 38), (Rgba { 190, 30, 7, 255 }));
    EXPECT_EQ(At(m_Image, 178, 35), grey);
    EXPECT_EQ(At(m_Image, 199, 38), grey);
    // Left and top, reaching past the canvas's bottom edge: the picture's top rows are lost.
    ASSERT_TRUE(jux.DrawImageInsteadOfText(m_Image, "IMG/W.PNG", 100, 38, 150, 39, 4 | 1, Rez(), 0, 0));
    EXPECT_EQ(At(m_Image, 100, 38), (Rgba { 0, 20, 7, 255 }));
    EXPECT_EQ(At(m_Image, 100, 39), (Rgba { 0, 30, 7, 255 }));
    // Wholly off the canvas draws nothing and still counts.
    ASSERT_TRUE(jux.DrawImageInsteadOfText(m_Image, "IMG/W.PNG", -500, -500, -400, -400, 0, Rez(), 0, 0));
    EXPECT_FALSE(jux.DrawImageInsteadOfText(m_Image, "IMG/NONE.PNG", 0, 0, 9, 9, 0, Rez(), 0, 0));
}
