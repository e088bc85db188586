// The image-script commands: drawing pictures with their clipping, orientation, key colour and alpha
// modes; the pixel and mask commands; and the whole-canvas transforms handed to the kit.
#include "JuxTestSupport.h"

using juxtest::At;
using juxtest::Gradient;
using juxtest::Picture;
using juxtest::Rgba;

namespace {

class JuxCommandsTest : public juxtest::JuxTest {
protected:
    // Every pixel of the canvas, top row first.
    std::vector<Rgba> All()
    {
        std::vector<Rgba> v;
        for (int y = 0; y < (int)m_Image.GetHeight(); ++y)
            for (int x = 0; x < (int)m_Image.GetWidth(); ++x)
                v.push_back(At(m_Image, x, y));
        return v;
    }
};

const Rgba kBlack { 0, 0, 0, 255 };
const Rgba kGrey { 50, 50, 50, 255 };

Rgba G(int x, int y)
{
    return Rgba { x * 10, y * 10, 7, 255 };
}

} // namespace

TEST_F(JuxCommandsTest, DrawPlacesThePictureUprightAndClipsAtTheRightAndBottom)
{
    AddPicture("P.PNG", Gradient(10, 10));
    ASSERT_EQ(Run("startsize 20 20\ndraw IMG/P.PNG 3 2\n"), 2);
    EXPECT_EQ(At(m_Image, 3, 2), G(0, 0));
    EXPECT_EQ(At(m_Image, 12, 11), G(9, 9));
    EXPECT_EQ(At(m_Image, 13, 11), kBlack);
    EXPECT_EQ(At(m_Image, 2, 2), kBlack);

    // At X = W - 1 one column is drawn; at X = W nothing, and the command fails.
    ASSERT_EQ(Run("startsize 20 20\nfill 50 50 50\ndraw IMG/P.PNG 20 0\ndraw IMG/P.PNG 19 0\n"), 4);
    EXPECT_EQ(At(m_Image, 19, 0), G(0, 0));
    EXPECT_EQ(At(m_Image, 18, 0), kGrey);
    CJuxProcessor jux(nullptr);
    EXPECT_FALSE(jux.CmdDraw("IMG/P.PNG 20 0", 0, m_Image, Rez()));
    EXPECT_FALSE(jux.CmdDraw("IMG/P.PNG 0 20", 0, m_Image, Rez()));
    EXPECT_FALSE(jux.CmdDraw("IMG/P.PNG 0", 0, m_Image, Rez()));
    EXPECT_FALSE(jux.CmdDraw("IMG/P.PNG 0 0", 0, m_Image, nullptr));

    // Cut at the bottom edge, the drawing keeps the picture's bottom rows: at Y = H - 4 the four
    // canvas rows show picture rows 6..9.
    ASSERT_EQ(Run("startsize 20 20\nfill 50 50 50\ndraw IMG/P.PNG 0 16\n"), 3);
    EXPECT_EQ(At(m_Image, 0, 15), kGrey);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(At(m_Image, 5, 16 + k), G(5, 6 + k)) << k;

    // Left of and above the canvas nothing is drawn.
    ASSERT_EQ(Run("startsize 20 20\ndraw IMG/P.PNG -3 -2\n"), 2);
    EXPECT_EQ(At(m_Image, 0, 0), G(3, 2));
    EXPECT_EQ(At(m_Image, 6, 7), G(9, 9));
    EXPECT_EQ(At(m_Image, 7, 7), kBlack);
}

TEST_F(JuxCommandsTest, SourceRectanglesCountFromThePicturesBottom)
{
    AddPicture("P.PNG", Gradient(10, 10));
    // 0 0 9 0 is the picture's bottom row (its script row 9).
    ASSERT_EQ(Run("startsize 20 20\nfill 50 50 50\ndraw IMG/P.PNG 2 5 false 0 0 9 0\n"), 3);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(At(m_Image, 2 + x, 5), G(x, 9)) << x;
    EXPECT_EQ(At(m_Image, 2, 6), kGrey);
    EXPECT_EQ(At(m_Image, 12, 5), kGrey);
    // Columns 4..6 of the two rows second and third from the bottom, corners given swapped.
    ASSERT_EQ(Run("startsize 20 20\nfill 50 50 50\ndraw IMG/P.PNG 0 0 nope 6 2 4 1\n"), 3);
    EXPECT_EQ(At(m_Image, 0, 0), G(4, 7));
    EXPECT_EQ(At(m_Image, 2, 1), G(6, 8));
    EXPECT_EQ(At(m_Image, 3, 0), kGrey);
    EXPECT_EQ(At(m_Image, 0, 2), kGrey);
}

TEST_F(JuxCommandsTest, DrawTransSkipsTheKeyColour)
{
    Picture p(3, 3, false);
    for (auto& c : p.px)
        c = Rgba { 255, 0, 255, 255 };
    p.At(1, 1) = Rgba { 1, 2, 3, 255 };
    AddPicture("K.PNG", p);
    ASSERT_EQ(Run("startsize 3 3\nfill 50 50 50\ndrawtrans IMG/K.PNG 0 0 255 0 255\n"), 3);
    EXPECT_EQ(At(m_Image, 1, 1), (Rgba { 1, 2, 3, 255 }));
    EXPECT_EQ(At(m_Image, 0, 0), kGrey);
    EXPECT_EQ(At(m_Image, 2, 2), kGrey);
    CJuxProcessor jux(nullptr);
    EXPECT_FALSE(jux.CmdDrawTrans("IMG/K.PNG 0 0 255 0", 0, m_Image, Rez())) << "a colour missing";
}

TEST_F(JuxCommandsTest, AlphaPicturesBlendCopyOrPlainlyDraw)
{
    Picture p(2, 1, true);
    p.At(0, 0) = Rgba { 200, 100, 0, 51 };
    p.At(1, 0) = Rgba { 255, 0, 255, 0 };
    AddPicture("A.PNG", p);
    Picture colours(2, 1, false);
    colours.At(0, 0) = Rgba { 200, 100, 0, 255 };
    colours.At(1, 0) = Rgba { 10, 20, 30, 255 };
    AddPicture("C.PNG", colours);
    AddPicture("WIDE.PNG", Gradient(3, 1, true));

    // Blend: 200 * 51 / 255 + 204 * 50 / 255 = 40 + 40; 100 -> 20 + 40; 0 -> 0 + 40.
    ASSERT_EQ(Run("startsize 2 1\nfill 50 50 50\ndraw IMG/A.PNG 0 0\n"), 3);
    EXPECT_EQ(At(m_Image, 0, 0), (Rgba { 80, 60, 40, 255 }));
    EXPECT_EQ(At(m_Image, 1, 0), kGrey);
    EXPECT_FALSE(m_Image.AlphaIsValid());
    // The same alpha taken from a mask picture.
    ASSERT_EQ(Run("startsize 2 1\nfill 50 50 50\ndrawaltmask IMG/C.PNG IMG/A.PNG 0 0\n"), 3);
    EXPECT_EQ(At(m_Image, 0, 0), (Rgba { 80, 60, 40, 255 }));
    EXPECT_EQ(At(m_Image, 1, 0), kGrey);
    // Alpha copy onto a canvas with a mask: colours and alpha as they are.
    ASSERT_EQ(Run("startsize 2 1\ncreatemask\nfill 50 50 50\ndrawaltmask IMG/C.PNG IMG/A.PNG 0 0 true\n"), 4);
    EXPECT_EQ(At(m_Image, 0, 0), (Rgba { 200, 100, 0, 51 }));
    EXPECT_EQ(At(m_Image, 1, 0), (Rgba { 10, 20, 30, 0 }));
    // In alpha copy a key-coloured pixel keeps the canvas colour but still takes its alpha.
    ASSERT_EQ(Run("startsize 2 1\ncreatemask\nfill 50 50 50\ndrawtrans IMG/A.PNG 0 0 255 0 255 true\n"), 4);
    EXPECT_EQ(At(m_Image, 1, 0), (Rgba { 50, 50, 50, 0 }));
    // A mask of another size fails before drawing.
    ASSERT_EQ(Run("startsize 2 1\nfill 50 50 50\ndrawaltmask IMG/C.PNG IMG/WIDE.PNG 0 0\n"), 3);
    EXPECT_EQ(At(m_Image, 0, 0), kGrey);

    // With the switch off, alpha is never looked at.
    g_bUsePNGAlphaMasksInJuxs = false;
    ASSERT_EQ(Run("startsize 2 1\ncreatemask\nfill 50 50 50\ndraw IMG/A.PNG 0 0 true\n"), 4);
    EXPECT_EQ(At(m_Image, 0, 0), (Rgba { 200, 100, 0, 255 }));
    EXPECT_EQ(At(m_Image, 1, 0), (Rgba { 255, 0, 255, 255 }));
    ASSERT_EQ(Run("startimage IMG/A.PNG\n"), 1);
    EXPECT_FALSE(m_Image.AlphaIsValid());
    g_bUsePNGAlphaMasksInJuxs = true;
    ASSERT_EQ(Run("startimage IMG/A.PNG\n"), 1);
    EXPECT_EQ(At(m_Image, 0, 0), (Rgba { 200, 100, 0, 51 }));
}

TEST_F(JuxCommandsTest, ColourReplacements)
{
    ASSERT_EQ(Run("startsize 4 4\nfill 255 0 255\nfill 255 0 254 1 1 2 2\nsetifcolor 255 0 255 0 0 0\n"), 4);
    EXPECT_EQ(At(m_Image, 0, 0), kBlack);
    EXPECT_EQ(At(m_Image, 1, 1), (Rgba { 255, 0, 254, 255 }));

    ASSERT_EQ(Run("startsize 4 4\nfill 9 9 9 1 1 1 1\nsetifnotcolor 9 9 9 1 2 3\n"), 3);
    EXPECT_EQ(At(m_Image, 1, 1), (Rgba { 9, 9, 9, 255 }));
    EXPECT_EQ(At(m_Image, 3, 0), (Rgba { 1, 2, 3, 255 }));

    ASSERT_EQ(Run("startsize 4 3\nfill 0 0 0\nfill 7 7 7 0 0 0 0\nsetifcolorandonedge 0 0 0 5 5 5\n"), 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            Rgba want = (x == 0 && y == 0)       ? Rgba { 7, 7, 7, 255 }
                : (y == 1 && (x == 1 || x == 2)) ? kBlack
                                                 : Rgba { 5, 5, 5, 255 };
            EXPECT_EQ(At(m_Image, x, y), want) << x << "," << y;
        }

    CJuxProcessor jux(nullptr);
    EXPECT_FALSE(jux.CmdSetIfColor("1 2 3 4 5", 0, m_Image));
}

TEST_F(JuxCommandsTest, NearColourVisitsCentresBottomUpAndSeesItsOwnChanges)
{
    CJuxProcessor jux(nullptr);
    ASSERT_EQ(Run("startsize 2 10"), 1);
    EXPECT_FALSE(jux.CmdSetIfColorAndNearColor("0 0 0 1 1 1 2 2 2", 0, m_Image));
    ASSERT_EQ(Run("startsize 10 2"), 1);
    EXPECT_FALSE(jux.CmdSetIfColorAndNearColor("0 0 0 1 1 1 2 2 2", 0, m_Image));

    // 3 x 3: only the centre is a centre, so a red corner touching a blue centre turns green, while a
    // blue corner never acts.
    ASSERT_EQ(Run("startsize 3 3\nfill 255 0 0\nfill 0 0 255 1 1 1 1\nfill 0 0 255 0 0 0 0\n"
                  "setifcolorandnearcolor 255 0 0 0 0 255 0 255 0\n"),
        5);
    EXPECT_EQ(At(m_Image, 0, 0), (Rgba { 0, 0, 255, 255 }));
    EXPECT_EQ(At(m_Image, 2, 2), (Rgba { 0, 255, 0, 255 }));
    EXPECT_EQ(At(m_Image, 1, 0), (Rgba { 0, 255, 0, 255 }));

    // A chain: colour 3 equal to colour 2 spreads upwards (bottom rows are visited first), one
    // step per centre, so the whole column fills from a blue pixel at the bottom.
    ASSERT_EQ(Run("startsize 3 6\nfill 255 0 0\nfill 0 0 255 1 4 1 4\n"
                  "setifcolorandnearcolor 255 0 0 0 0 255 0 0 255\n"),
        4);
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(At(m_Image, 1, y), (Rgba { 0, 0, 255, 255 })) << y;
}

TEST_F(JuxCommandsTest, RecolorRange)
{
    ASSERT_EQ(Run("startsize 3 1\nfill 0 0 0 0 0 0 0\nfill 128 128 128 1 0 1 0\nfill 200 100 50 2 0 2 0\n"
                  "recolorrange 0 0 0 255 255 255\n"),
        5);
    EXPECT_EQ(At(m_Image, 1, 0), (Rgba { 128, 128, 128, 255 }));
    EXPECT_EQ(At(m_Image, 2, 0), (Rgba { 200, 100, 50, 255 }));

    ASSERT_EQ(Run("startsize 3 1\nfill 128 128 128\nfill 128 128 127 2 0 2 0\n"
                  "recolorrange 10 20 30 0 0 0 128 128 128 128 128 128\n"),
        4);
    EXPECT_EQ(At(m_Image, 0, 0), (Rgba { 10, 20, 30, 255 }));
    EXPECT_EQ(At(m_Image, 2, 0), (Rgba { 128, 128, 127, 255 }));

    // 100..200 onto 0..50 (red), 200..0 (green, reversed), blue kept; pixels outside the range, or
    // outside the rectangle, stay.
    ASSERT_EQ(Run("startsize 3 1\nfill 150 150 150\nfill 99 150 150 1 0 1 0\n"
                  "recolorrange 0 200 100 50 0 200 100 100 100 200 200 200 0 0 1 0\n"),
        4);
    EXPECT_EQ(At(m_Image, 0, 0), (Rgba { 25, 100, 150, 255 }));
    EXPECT_EQ(At(m_Image, 1, 0), (Rgba { 99, 150, 150, 255 }));
    EXPECT_EQ(At(m_Image, 2, 0), (Rgba { 150, 150, 150, 255 }));
}

TEST_F(JuxCommandsTest, RegionsFlipAndMirror)
{
    AddPicture("P.PNG", Gradient(4, 4));
    ASSERT_EQ(Run("startimage IMG/P.PNG\nflipinregion 1 0 2 3\n"), 2);
    EXPECT_EQ(At(m_Image, 1, 0), G(1, 3));
    EXPECT_EQ(At(m_Image, 2, 2), G(2, 1));
    EXPECT_EQ(At(m_Image, 0, 0), G(0, 0));
    ASSERT_EQ(Run("startimage IMG/P.PNG\nflipxinregion 0 1 2 1\n"), 2);
    EXPECT_EQ(At(m_Image, 0, 1), G(2, 1));
    EXPECT_EQ(At(m_Image, 1, 1), G(1, 1));
    EXPECT_EQ(At(m_Image, 3, 1), G(3, 1));
    EXPECT_EQ(At(m_Image, 0, 0), G(0, 0));
    CJuxProcessor jux(nullptr);
    EXPECT_FALSE(jux.CmdFlipInRegion("0 0 3", 0, m_Image));
}

TEST_F(JuxCommandsTest, TranslateShiftsAndFillsWhatItUncovers)
{
    AddPicture("P.PNG", Gradient(4, 3));
    ASSERT_EQ(Run("startimage IMG/P.PNG\ntranslate 1 2 0 0 3 2 9 9 9\n"), 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            Rgba want = (y < 2 || x < 1) ? Rgba { 9, 9, 9, 255 } : G(x - 1, y - 2);
            EXPECT_EQ(At(m_Image, x, y), want) << x << "," << y;
        }
    // Without a fill colour the uncovered strip keeps what it had.
    ASSERT_EQ(Run("startimage IMG/P.PNG\ntranslate -1 0\n"), 2);
    EXPECT_EQ(At(m_Image, 0, 0), G(1, 0));
    EXPECT_EQ(At(m_Image, 2, 2), G(3, 2));
    EXPECT_EQ(At(m_Image, 3, 2), G(3, 2));
    // A part of the canvas, with the mask moving along and the alpha value for the uncovered part.
    ASSERT_EQ(
        Run("startimage IMG/P.PNG\ncreatemask\nfillmask 10 0 0 0 0\ntranslate 0 1 0 0 0 0 1 2 3 77\n"), 4);
    EXPECT_EQ(At(m_Image, 0, 1), (Rgba { 0, 0, 7, 10 }));
    EXPECT_EQ(At(m_Image, 0, 0), (Rgba { 0, 0, 7, 10 })) << "pixels nothing overwrites keep what they had";
    EXPECT_EQ(At(m_Image, 0, 2), G(0, 2));
    CJuxProcessor jux(nullptr);
    EXPECT_FALSE(jux.CmdTranslate("5", 0, m_Image));
}

TEST_F(JuxCommandsTest, MasksFromValuesAndColours)
{
    CJuxProcessor jux(nullptr);
    ASSERT_EQ(Run("startsize 4 4\nfillmask 10\n"), 2);
    EXPECT_FALSE(m_Image.AlphaIsValid());
    EXPECT_FALSE(jux.CmdFillMask("10", 0, m_Image)) << "no mask yet";
    ASSERT_TRUE(jux.CmdCreateMask("", 0, m_Image));
    EXPECT_EQ(At(m_Image, 0, 0).a, 255);
    g_bUsePNGAlphaMasksInJuxs = false;
    EXPECT_FALSE(jux.CmdFillMask("10", 0, m_Image)) << "a mask is not used with the switch off";
    g_bUsePNGAlphaMasksInJuxs = true;

    ASSERT_EQ(
        Run("startsize 4 1\ncreatemask\nfill 10 20 30 0 0 1 0\nfill 12 22 40 2 0 2 0\nfillmask 300 3 0 3 0\n"
            "setmaskifcolor 5 10 20 30 12 22 30\n"),
        6);
    EXPECT_EQ(At(m_Image, 0, 0).a, 5);
    EXPECT_EQ(At(m_Image, 2, 0).a, 255) << "blue 40 is outside";
    EXPECT_EQ(At(m_Image, 3, 0).a, 255) << "300 is clamped";
    ASSERT_EQ(Run("startsize 2 1\ncreatemask\nfill 10 20 30 0 0 0 0\nsetmaskifcolor 5 10 20 30\n"), 4);
    EXPECT_EQ(At(m_Image, 0, 0).a, 5);
    EXPECT_EQ(At(m_Image, 1, 0).a, 255) << "hi defaults to lo";

    // ((R * 2 + 1) / 1 + (G * 1 + 0) / 2 + (B * -1 + A) / 3) / 3 for (100, 50, 30): with A = -900 the
    // sum is negative and clamps to 0; with A = 300 it is (201 + 25 + 90) / 3 = 105.
    ASSERT_EQ(Run("startsize 2 1\ncreatemask\nfill 100 50 30 0 0 0 0\nfill 0 0 255 1 0 1 0\n"
                  "computemaskfromcolor 2 1 -1 1 0 -900 1 2 3 0 0 0 255 255 255\n"),
        5);
    EXPECT_EQ(At(m_Image, 0, 0).a, 0) << "(201 + 25 - 310) / 3 is below 0";
    EXPECT_EQ(At(m_Image, 1, 0).a, 0);
    ASSERT_EQ(
        Run("startsize 1 1\ncreatemask\nfill 100 50 30\ncomputemaskfromcolor 2 1 -1 1 0 300 1 2 3 0 0 0 "
            "255 255 255\n"),
        4);
    EXPECT_EQ(At(m_Image, 0, 0).a, 105);
    EXPECT_FALSE(jux.CmdComputeMaskFromColor("1 1 1 0 0 0 0 1 1 0 0 0", 0, m_Image)) << "DR = 0";
    EXPECT_FALSE(jux.CmdComputeMaskFromColor("1 1 1 0 0 0 1 1 1", 0, m_Image)) << "lo missing";
    EXPECT_TRUE(jux.CmdComputeMaskFromColor(
        "2000000000 2000000000 2000000000 0 0 0 1 1 1 0 0 0 255 255 255", 0, m_Image));
    EXPECT_EQ(At(m_Image, 0, 0).a, 255) << "large factors clamp instead of overflowing";
}

TEST_F(JuxCommandsTest, WholeCanvasTransforms)
{
    AddPicture("P.PNG", Gradient(4, 2));
    AddPicture("Q.PNG", Gradient(4, 4));
    ASSERT_EQ(Run("startimage IMG/P.PNG\nrotateleft\n"), 2);
    ASSERT_EQ(m_Image.GetWidth(), 2u);
    EXPECT_EQ(At(m_Image, 0, 0), G(3, 0)) << "anticlockwise: the top-right corner comes to the top left";
    ASSERT_EQ(Run("startimage IMG/P.PNG\nrotateright\n"), 2);
    EXPECT_EQ(At(m_Image, 0, 0), G(0, 1));
    ASSERT_EQ(Run("startimage IMG/P.PNG\nrotate180\n"), 2);
    EXPECT_EQ(At(m_Image, 0, 0), G(3, 1));
    ASSERT_EQ(Run("startimage IMG/P.PNG\nflipy\n"), 2);
    EXPECT_EQ(At(m_Image, 1, 0), G(1, 1));
    ASSERT_EQ(Run("startimage IMG/P.PNG\nFlipX\n"), 2);
    EXPECT_EQ(At(m_Image, 0, 1), G(3, 1));

    // 90 degrees (in thousandths) turns exactly, the same way as rotateleft.
    ASSERT_EQ(Run("startimage IMG/Q.PNG\nrotate 90000\n"), 2);
    EXPECT_EQ(At(m_Image, 0, 0), G(3, 0));
    EXPECT_EQ(At(m_Image, 3, 3), G(0, 3));
    EXPECT_EQ(m_Image.GetWidth(), 4u);

    ASSERT_EQ(Run("startsize 30 20\nresamplepercent 500 500\n"), 2);
    EXPECT_EQ(m_Image.GetWidth(), 15u);
    EXPECT_EQ(m_Image.GetHeight(), 10u);
    ASSERT_EQ(Run("startsize 30 20\nresample 7 9 NEAREST_NEIGHBOUR REPEAT false\n"), 2);
    EXPECT_EQ(m_Image.GetWidth(), 7u);
    EXPECT_EQ(m_Image.GetHeight(), 9u);
    CJuxProcessor jux(nullptr);
    EXPECT_FALSE(jux.CmdResample("7", 0, m_Image));
    EXPECT_FALSE(jux.CmdRotate("", 0, m_Image));
}

TEST_F(JuxCommandsTest, LightAndGammaRanges)
{
    CJuxProcessor jux(nullptr);
    ASSERT_EQ(Run("startsize 2 2\nfill 100 100 100\n"), 2);
    struct Case {
        const char* args;
        bool light, gamma;
    } cases[] = {
        { "256", false, true },
        { "-256", false, false },
        { "-255 100", true, false },
        { "10 101", false, false },
        { "10 100", true, false },
        { "99", true, false },
        { "100", true, true },
        { "5000", false, true },
        { "5001", false, false },
        { "", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(jux.CmdLight(c.args, 0, m_Image), c.light);
        EXPECT_EQ(jux.CmdGamma(c.args, 0, m_Image), c.gamma);
    }
    ASSERT_EQ(Run("startsize 1 1\nfill 100 100 100\nlight 20\n"), 3);
    EXPECT_EQ(At(m_Image, 0, 0), (Rgba { 120, 120, 120, 255 }));
    ASSERT_EQ(Run("startsize 1 1\nfill 100 100 100\nlight 300\n"), 3);
    EXPECT_EQ(At(m_Image, 0, 0), (Rgba { 100, 100, 100, 255 })) << "out of range changes nothing";
}
