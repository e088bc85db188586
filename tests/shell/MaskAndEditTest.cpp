// Alpha from colour on kit images, and the one-line edit field's typing, limits, cursor and blinking.
#include <gtest/gtest.h>

#include <string>

#include "game/shell/BasicEditCtrl.h"
#include "game/kit/QorComputeMaskFromColor.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "platform/host/ImageKit.h"
#include "platform/host/MacKeyCodes.h"

namespace {

RGBQUAD Rgb(int r, int g, int b)
{
    RGBQUAD q = {};
    q.rgbRed = (BYTE)r;
    q.rgbGreen = (BYTE)g;
    q.rgbBlue = (BYTE)b;
    return q;
}

// The toolbox's arguments: plain average over the whole image.
bool Average(CxImage& img, int l, int t, int r, int b)
{
    return QorComputeMaskFromColor(img, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 255, 255, 255, l, t, r, b);
}

// Kit rows are bottom-up; these address the picture from the top.
void SetTop(CxImage& img, long x, long y, RGBQUAD c)
{
    img.SetPixelColor(x, (long)img.GetHeight() - 1 - y, c);
}
int AlphaTop(CxImage& img, long x, long y)
{
    return img.AlphaGet(x, (long)img.GetHeight() - 1 - y);
}

} // namespace

TEST(MaskFromColor, AverageOfTheChannels)
{
    CxImage img;
    ASSERT_TRUE(img.Create(3, 2, 24));
    ASSERT_TRUE(img.AlphaCreate());
    SetTop(img, 0, 0, Rgb(255, 255, 255));
    SetTop(img, 1, 0, Rgb(0, 0, 0));
    SetTop(img, 2, 0, Rgb(30, 60, 90));
    SetTop(img, 0, 1, Rgb(1, 1, 2)); // 4 / 3 truncates to 1
    ASSERT_TRUE(Average(img, 0, 0, 2, 1));
    EXPECT_EQ(AlphaTop(img, 0, 0), 255);
    EXPECT_EQ(AlphaTop(img, 1, 0), 0);
    EXPECT_EQ(AlphaTop(img, 2, 0), 60);
    EXPECT_EQ(AlphaTop(img, 0, 1), 1);
    // Colours stay.
    RGBQUAD c = img.GetPixelColor(2, 1, false);
    EXPECT_EQ(c.rgbRed, 30);
    EXPECT_EQ(c.rgbBlue, 90);
}

TEST(MaskFromColor, RectangleRangesFactorsAndClamping)
{
    CxImage img;
    ASSERT_TRUE(img.Create(4, 4, 24));
    ASSERT_TRUE(img.AlphaCreate());
    for (long y = 0; y < 4; y++)
        for (long x = 0; x < 4; x++)
            SetTop(img, x, y, Rgb(90, 90, 90));
    // Only the top-left 2 x 2, given past the image's top-left corner.
    ASSERT_TRUE(Average(img, -5, -5, 1, 1));
    EXPECT_EQ(AlphaTop(img, 0, 0), 90);
    EXPECT_EQ(AlphaTop(img, 1, 1), 90);
    EXPECT_EQ(AlphaTop(img, 2, 2), 255); // untouched: AlphaCreate made it opaque
    EXPECT_EQ(AlphaTop(img, 0, 3), 255);
    // Entirely outside: nothing changes.
    ASSERT_TRUE(Average(img, 10, 10, 20, 20));
    EXPECT_EQ(AlphaTop(img, 3, 3), 255);
    // Out of the colour range: left alone.
    ASSERT_TRUE(
        QorComputeMaskFromColor(img, 1, 1, 1, 0, 0, 0, 1, 1, 1, 100, 0, 0, 255, 255, 255, 0, 0, 3, 3));
    EXPECT_EQ(AlphaTop(img, 3, 3), 255);
    // Factors: 4 x 90 / 1 per channel is 360, clamped to 255; a negative addend clamps to 0.
    ASSERT_TRUE(QorComputeMaskFromColor(img, 4, 4, 4, 0, 0, 0, 1, 1, 1, 0, 0, 0, 255, 255, 255, 2, 2, 2, 2));
    EXPECT_EQ(AlphaTop(img, 2, 2), 255);
    ASSERT_TRUE(QorComputeMaskFromColor(
        img, 1, 1, 1, -1000, -1000, -1000, 1, 1, 1, 0, 0, 0, 255, 255, 255, 3, 3, 3, 3));
    EXPECT_EQ(AlphaTop(img, 3, 3), 0);
    // (10 + 2 * 90) / 2 = 95 per channel.
    ASSERT_TRUE(
        QorComputeMaskFromColor(img, 2, 2, 2, 10, 10, 10, 2, 2, 2, 0, 0, 0, 255, 255, 255, 0, 3, 0, 3));
    EXPECT_EQ(AlphaTop(img, 0, 3), 95);
}

TEST(MaskFromColor, NoAlphaChannelNoChange)
{
    CxImage img;
    ASSERT_TRUE(img.Create(2, 2, 24));
    EXPECT_FALSE(Average(img, 0, 0, 1, 1));
    EXPECT_FALSE(img.AlphaIsValid());
    ASSERT_TRUE(img.AlphaCreate());
    EXPECT_FALSE(QorComputeMaskFromColor(img, 1, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 255, 255, 255, 0, 0, 1, 1));
}

TEST(BasicEditCtrl, TypingWithinTheLimit)
{
    CBasicEditCtrl edit;
    ASSERT_TRUE(edit.Init(7, 100, 200, 3, 250));
    EXPECT_TRUE(edit.IsDirty());
    EXPECT_EQ(edit.GetID(), 7);
    EXPECT_EQ(edit.GetX(), 100);
    EXPECT_EQ(edit.GetY(), 200);
    EXPECT_FALSE(edit.DeleteLastChar());
    EXPECT_STREQ(edit.GetText(), "");
    EXPECT_EQ(edit.GetLastChar(), 0);
    EXPECT_TRUE(edit.AddChar('a'));
    EXPECT_TRUE(edit.AddChar('b'));
    EXPECT_TRUE(edit.AddChar('c'));
    EXPECT_FALSE(edit.AddChar('d'));
    EXPECT_STREQ(edit.GetText(), "abc");
    EXPECT_EQ(edit.GetLastChar(), 'c');
    EXPECT_TRUE(edit.DeleteLastChar());
    EXPECT_EQ(edit.GetLength(), 2);
    edit.RemoveAllChars();
    EXPECT_EQ(edit.GetLength(), 0);

    // SetText and AppendText go past the limit, but never past the buffer.
    std::string longText(600, 'x');
    edit.SetText(longText.c_str());
    EXPECT_EQ(edit.GetLength(), 511);
    EXPECT_FALSE(edit.AddChar('y'));
    edit.SetText("hello");
    edit.AppendText(longText.c_str());
    EXPECT_EQ(edit.GetLength(), 511);
    EXPECT_EQ(std::string(edit.GetText()).substr(0, 6), "hellox");
    edit.SetText(nullptr);
    EXPECT_STREQ(edit.GetText(), "");
}

// Ctrl+A selects the whole text (shown without the cursor); the next character replaces it, within
// the limit even when the text filled the field; Backspace and Delete empty it; Home and End end it.
// An empty field has nothing to select.
TEST(BasicEditCtrl, SelectAllAndTheEditingKeys)
{
    const int kCtrlA = 1, kHome = 1, kEnd = 4, kDelete = 127;
    CBasicEditCtrl edit;
    ASSERT_TRUE(edit.Init(0, 0, 0, 3, 250));
    edit.SetFocus(true);
    edit.SelectAll();
    EXPECT_FALSE(edit.IsAllSelected());
    edit.SetText("abc");
    EXPECT_TRUE(edit.OnEditKey(kCtrlA, host::kMacKeyA));
    EXPECT_TRUE(edit.IsAllSelected());
    edit.ForceCursorOn();
    EXPECT_STREQ(edit.GetTextWithCursor(), "abc");
    EXPECT_TRUE(edit.AddChar('z'));
    EXPECT_STREQ(edit.GetText(), "z");
    EXPECT_FALSE(edit.IsAllSelected());

    edit.SetText("abc");
    edit.OnEditKey(kCtrlA, host::kMacKeyA);
    EXPECT_TRUE(edit.OnEditKey(kDelete, 0x75));
    EXPECT_STREQ(edit.GetText(), "");
    edit.SetText("abc");
    EXPECT_TRUE(edit.OnEditKey(kDelete, 0x75)); // nothing after the cursor
    EXPECT_STREQ(edit.GetText(), "abc");
    edit.OnEditKey(kCtrlA, host::kMacKeyA);
    EXPECT_TRUE(edit.DeleteLastChar());
    EXPECT_STREQ(edit.GetText(), "");

    for (int key : { kHome, kEnd }) {
        edit.SetText("ab");
        edit.OnEditKey(kCtrlA, host::kMacKeyA);
        EXPECT_TRUE(edit.OnEditKey(key, key == kHome ? 0x73 : 0x77));
        EXPECT_FALSE(edit.IsAllSelected());
        EXPECT_TRUE(edit.AddChar('c'));
        EXPECT_STREQ(edit.GetText(), "abc");
    }
    // The field losing the focus, or its text set from outside, ends the selection.
    edit.OnEditKey(kCtrlA, host::kMacKeyA);
    edit.SetFocus(false);
    EXPECT_FALSE(edit.IsAllSelected());
    edit.OnEditKey(kCtrlA, host::kMacKeyA);
    edit.SetText("x");
    EXPECT_FALSE(edit.IsAllSelected());
    EXPECT_FALSE(edit.OnEditKey('a', 0x00)); // a plain character is the owner's
}

TEST(BasicEditCtrl, CursorShowsOnlyWithFocusAndBlinks)
{
    host::FakeClock clock(10000);
    CBasicEditCtrl edit;
    ASSERT_TRUE(edit.Init(1, 0, 0, 25, 250));
    edit.AddChar('a');
    edit.AddChar('b');
    EXPECT_TRUE(edit.IsCursorOn());
    EXPECT_STREQ(edit.GetTextWithCursor(), "ab");
    edit.SetFocus(true);
    EXPECT_STREQ(edit.GetTextWithCursor(), "ab_");

    edit.SetDirty(false);
    clock.Advance(249);
    edit.UpdateCursor();
    EXPECT_TRUE(edit.IsCursorOn());
    EXPECT_FALSE(edit.IsDirty());
    clock.Advance(1);
    edit.UpdateCursor();
    EXPECT_FALSE(edit.IsCursorOn());
    EXPECT_TRUE(edit.IsDirty());
    EXPECT_STREQ(edit.GetTextWithCursor(), "ab");
    // A keystroke shows the cursor and restarts the period.
    clock.Advance(100);
    edit.AddChar('c');
    EXPECT_TRUE(edit.IsCursorOn());
    clock.Advance(249);
    edit.UpdateCursor();
    EXPECT_TRUE(edit.IsCursorOn());
    clock.Advance(1);
    edit.UpdateCursor();
    EXPECT_FALSE(edit.IsCursorOn());

    // The blink runs without focus too.
    edit.ToggleFocus();
    EXPECT_FALSE(edit.IsFocus());
    clock.Advance(250);
    edit.UpdateCursor();
    EXPECT_TRUE(edit.IsCursorOn());
    EXPECT_STREQ(edit.GetTextWithCursor(), "abc");
}

TEST(BasicEditCtrl, BlinkingGoesOnAcrossTheTickCountsWrap)
{
    host::FakeClock clock(0xFFFFFF00u);
    CBasicEditCtrl edit;
    ASSERT_TRUE(edit.Init(1, 0, 0, 25, 250));
    edit.ForceCursorOn(); // next toggle at 0xFA after the wrap
    clock.Set(0xFFFFFFF0u);
    edit.UpdateCursor();
    EXPECT_TRUE(edit.IsCursorOn());
    clock.Set(0xFA);
    edit.UpdateCursor();
    EXPECT_FALSE(edit.IsCursorOn());
}

TEST(BasicEditCtrl, LatinOneLettersAreStoredAsUtf8AndOthersAnsweredWithANotice)
{
    host::FakeClock clock(5000);
    CBasicEditCtrl edit;
    // A limit of 6 bytes: "Zo", then e-diaeresis as two bytes, then N-tilde does not fit whole.
    ASSERT_TRUE(edit.Init(1, 0, 0, 6, 250));
    edit.SetFocus(true);
    EXPECT_TRUE(edit.AddLatin1('Z'));
    EXPECT_TRUE(edit.AddLatin1('o'));
    EXPECT_TRUE(edit.AddLatin1(0xEB));
    EXPECT_STREQ(edit.GetText(), "Zo\xC3\xAB");
    EXPECT_TRUE(edit.AddLatin1(' '));
    EXPECT_FALSE(edit.AddLatin1(0xD1)); // one byte left: the letter is refused, not cut in half
    EXPECT_STREQ(edit.GetText(), "Zo\xC3\xAB ");
    EXPECT_STREQ(edit.GetTextWithCursor(), "No more fits here"); // and the field says it is full
    // Backspace takes the whole letter.
    EXPECT_TRUE(edit.DeleteLastChar());
    EXPECT_TRUE(edit.DeleteLastChar());
    EXPECT_STREQ(edit.GetText(), "Zo");

    // What is not a letter the fonts and files hold: symbols and controls of Latin-1, and beyond it.
    for (int ch : { 0x7F, 0x80, 0xA3, 0xBF, 0xD7, 0xF7, 0x100, 0x20AC })
        EXPECT_FALSE(edit.AddLatin1(ch)) << ch;
    for (unsigned ch : { 0xC0u, 0xD1u, 0xDFu, 0xE9u, 0xFFu, (unsigned)'a', (unsigned)' ' })
        EXPECT_TRUE(CBasicEditCtrl::IsUsableChar(ch)) << ch;
    for (unsigned ch : { 0x1Fu, 0x7Fu, 0xA9u, 0x103u, 0x4E2Du, 0x1F600u })
        EXPECT_FALSE(CBasicEditCtrl::IsUsableChar(ch)) << ch;
    EXPECT_STREQ(edit.GetText(), "Zo");

    // The notice takes the text's place for a while; the text is kept and comes back after it.
    edit.ShowCannotUseNotice();
    EXPECT_TRUE(edit.HasNotice());
    EXPECT_NE(std::string(edit.GetTextWithCursor()).find("can't be used"), std::string::npos);
    EXPECT_STREQ(edit.GetText(), "Zo");
    clock.Advance(2499);
    edit.UpdateCursor();
    EXPECT_TRUE(edit.HasNotice());
    edit.SetDirty(false);
    clock.Advance(1);
    edit.UpdateCursor();
    EXPECT_FALSE(edit.HasNotice());
    EXPECT_TRUE(edit.IsDirty());
    EXPECT_EQ(std::string(edit.GetTextWithCursor()).substr(0, 2), "Zo");
    // Typing on ends a notice at once.
    edit.ShowCannotUseNotice();
    EXPECT_TRUE(edit.AddLatin1('e'));
    EXPECT_FALSE(edit.HasNotice());
}
