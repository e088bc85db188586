// The picture an information file may put in a text's place: its placement by the alignment flags
// and its clipping.
#include "JuxTestSupport.h"

using juxtest::At;
using juxtest::Gradient;
using juxtest::Rgba;

namespace {

class JuxTextTest : public juxtest::JuxTest { };

const Rgba kGrey { 50, 50, 50, 255 };

} // namespace

TEST_F(JuxTextTest, APictureInsteadOfTextIsPlacedByTheAlignment)
{
    AddPicture("W.PNG", Gradient(20, 4));
    ASSERT_EQ(Run("startsize 200 40\nfill 50 50 50\n"), 2);
    CJuxProcessor jux(nullptr);
    // Right and bottom: x2 - width and y2 - height.
    ASSERT_TRUE(jux.DrawImageInsteadOfText(m_Image, "IMG/W.PNG", 0, 0, 199, 39, 8 | 2, Rez(), 0, 0));
    EXPECT_EQ(At(m_Image, 179, 35), (Rgba { 0, 0, 7, 255 }));
    EXPECT_EQ(At(m_Image, 198, 38), (Rgba { 190, 30, 7, 255 }));
    EXPECT_EQ(At(m_Image, 178, 35), kGrey);
    EXPECT_EQ(At(m_Image, 199, 38), kGrey);
    // Centred in 10..29 x 10..19, then moved by the adjustments.
    ASSERT_TRUE(jux.DrawImageInsteadOfText(m_Image, "IMG/W.PNG", 10, 10, 29, 19, 0, Rez(), 1, -2));
    EXPECT_EQ(At(m_Image, 10 + 9 - 10 + 1, 10 + 4 - 2 - 2), (Rgba { 0, 0, 7, 255 }));
    // Left and top, reaching past the canvas's bottom edge: the picture's top rows are lost.
    ASSERT_TRUE(jux.DrawImageInsteadOfText(m_Image, "IMG/W.PNG", 100, 38, 150, 39, 4 | 1, Rez(), 0, 0));
    EXPECT_EQ(At(m_Image, 100, 38), (Rgba { 0, 20, 7, 255 }));
    EXPECT_EQ(At(m_Image, 100, 39), (Rgba { 0, 30, 7, 255 }));
    EXPECT_FALSE(jux.DrawImageInsteadOfText(m_Image, "IMG/NONE.PNG", 0, 0, 9, 9, 0, Rez(), 0, 0));
}
