// Number displays painted from a packed digit set and read back from the presented frame: padding,
// separators, prefix and suffix glyphs, alignment, redraw only on change, hiding, and the saved block.
#include "BoardTestEnv.h"

#include <cstring>
#include <map>

#include "engine/FixedMgr.h"
#include "game/puzzle/PatNum.h"

using boardtest::Rgb;

namespace {

const int kY = 40;

DWORD DigitColour(int frame)
{
    return Rgb(20 * (frame + 1), 0, 0);
}

class PatNumTest : public boardtest::ScreenTest {
protected:
    void SetUp() override
    {
        Start(160, 120);
        for (int f = 0; f <= 9; f++)
            Put("NUMS", f, 6, 6, DigitColour(f));
        Put("NUMS", 10, 6, 6, Rgb(0, 200, 0)); // suffix
        Put("NUMS", 11, 2, 6, Rgb(0, 0, 200)); // separator
        Put("NUMS", 12, 6, 6, Rgb(200, 200, 0)); // prefix
        LoadSets();
        for (int f = 0; f <= 9; f++)
            m_glyphs[DigitColour(f)] = { (char)('0' + f), 6 };
        m_glyphs[Rgb(0, 200, 0)] = { 'S', 6 };
        m_glyphs[Rgb(0, 0, 200)] = { ',', 2 };
        m_glyphs[Rgb(200, 200, 0)] = { 'P', 6 };
    }
    // The glyphs shown on the row, left to right, and the left edge of the first.
    std::string Shown(int* left = nullptr)
    {
        Frame();
        std::string s;
        for (int x = 0; x < 160;) {
            auto g = m_glyphs.find(At(x, kY));
            if (g == m_glyphs.end()) {
                x++;
                continue;
            }
            if (s.empty() && left)
                *left = x;
            s += g->second.first;
            x += g->second.second;
        }
        Pages(kBackground);
        return s;
    }

    std::map<DWORD, std::pair<char, int>> m_glyphs;
};

TEST_F(PatNumTest, FormatsAndAligns)
{
    struct Case {
        int value, pad, flags;
        const char* shown;
        int left; // of the first glyph, anchor at x 80
    } cases[] = {
        { 0, 0, 0, "0", 77 }, { 7, 3, PATNUM_ZEROPAD, "007", 77 }, { 42, 0, 0, "42", 77 },
        { 42, 0, PATNUM_RIGHT, "42", 77 - 6 }, { 1234567, 0, PATNUM_COMMAS, "1,234,567", 77 },
        { 1234567, 0, PATNUM_COMMAS | PATNUM_CENTER, "1,234,567", 80 - 46 / 2 },
        { 12, 3, PATNUM_PREFIX | PATNUM_CENTER, "P12", 80 - 9 }, { 5, 0, PATNUM_SUFFIX, "5S", 77 },
        { -3, 0, 0, "3", 77 + 6 }, // the minus sign has no glyph but takes a digit's room
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        CPatNum num;
        ASSERT_TRUE(num.Init("NUMS", 80, kY, c.pad, c.flags));
        ASSERT_TRUE(num.SetNumber(c.value, false));
        int left = -1;
        EXPECT_EQ(c.shown, Shown(&left));
        EXPECT_EQ(c.left, left);
    }
}

TEST_F(PatNumTest, DrawsOnlyOnChangeUnlessForced)
{
    CPatNum num;
    ASSERT_TRUE(num.Init("NUMS", 80, kY, 0, 0));
    EXPECT_EQ("", Shown()); // Init does not draw
    ASSERT_TRUE(num.SetNumber(5, false));
    EXPECT_EQ("5", Shown());
    ASSERT_TRUE(num.SetNumber(5, false));
    EXPECT_EQ(0, g_Kez.GetFixedMgr()->GetCount());
    EXPECT_EQ("", Shown());
    ASSERT_TRUE(num.SetNumber(5, true));
    EXPECT_EQ("5", Shown());
}

TEST_F(PatNumTest, HiddenPaintsNothingNotEvenItsEraseImage)
{
    CPatNum num;
    ASSERT_TRUE(num.Init("NUMS", 80, kY, 0, PATNUM_HIDDEN));
    ASSERT_TRUE(num.SetEraseInfo(100, kY, "NUMS", 10));
    EXPECT_TRUE(num.SetNumber(3, false));
    EXPECT_EQ("", Shown());
    EXPECT_EQ(Rgb(20, 30, 40), At(100, kY));
}

TEST_F(PatNumTest, MissingSetsAndFramesAreRefused)
{
    CPatNum num;
    EXPECT_FALSE(num.Init("NOSUCHSET", 0, 0, 0, 0));
    EXPECT_FALSE(num.Draw());
    EXPECT_FALSE(num.SetEraseInfo(0, 0, "NUMS", 40));
    EXPECT_EQ(0, num.CalcImageWidthForString("12"));
    ASSERT_TRUE(num.Init("NUMS", 0, 0, 0, 0));
    EXPECT_EQ(6 + 2 + 6, num.CalcImageWidthForString("1,2"));
    EXPECT_EQ(0, num.CalcImageWidthForString(nullptr));
}

TEST_F(PatNumTest, SavedBlockKeepsTheFieldsAndTheSetName)
{
    CPatNum num;
    ASSERT_TRUE(num.Init("NUMS", 339, 619, 3, PATNUM_CENTER));
    ASSERT_TRUE(num.SetNumber(12, false));
    unsigned char block[PATNUM_SAVE_SIZE + 8];
    memset(block, 0xEE, sizeof(block));
    EXPECT_EQ(block + PATNUM_SAVE_SIZE, num.Save(block));
    EXPECT_EQ(0xEE, block[PATNUM_SAVE_SIZE]);
    const unsigned char head[8] = { 8, 0, 0, 0, 12, 0, 0, 0 }; // flags, value, little-endian
    EXPECT_EQ(0, memcmp(head, block, 8));
    EXPECT_STREQ("NUMS", (const char*)block + 48);

    CPatNum back;
    EXPECT_EQ(block + PATNUM_SAVE_SIZE, back.Load(block));
    EXPECT_EQ(num.GetImageSet(), back.GetImageSet());
    EXPECT_EQ(339, back.GetDrawX());
    EXPECT_EQ(619, back.GetDrawY());
    EXPECT_EQ(12, back.GetNumber());
    EXPECT_TRUE(back.IsFlagSet(PATNUM_CENTER));

    // Without a set the name is all zero, and such a block loads without one.
    CPatNum empty;
    EXPECT_EQ(block + PATNUM_SAVE_SIZE, empty.Save(block));
    for (int i = 48; i < PATNUM_SAVE_SIZE; i++)
        ASSERT_EQ(0, block[i]) << i;
    EXPECT_EQ(block + PATNUM_SAVE_SIZE, back.Load(block));
    EXPECT_EQ(nullptr, back.GetImageSet());
    EXPECT_EQ(nullptr, back.Save(nullptr));
    EXPECT_EQ(nullptr, back.Load(nullptr));
}

// A display that has ended forgets its set: the engine may drop the set (a game of another mode in
// the next engine run), and a later save must not read it.
TEST_F(PatNumTest, AnEndedDisplayNamesNoSetOnceTheEngineDropsIt)
{
    CPatNum num;
    ASSERT_TRUE(num.Init("NUMS", 339, 619, 3, 0));
    num.Term();
    EXPECT_EQ(nullptr, num.GetImageSet());
    g_Kez.GetImageMgr()->RemoveImageSet("NUMS");
    unsigned char block[PATNUM_SAVE_SIZE];
    memset(block, 0xEE, sizeof(block));
    ASSERT_EQ(block + PATNUM_SAVE_SIZE, num.Save(block));
    for (int i = 48; i < PATNUM_SAVE_SIZE; i++)
        ASSERT_EQ(0, block[i]) << i;
    EXPECT_FALSE(num.Draw());
    EXPECT_EQ(0, num.CalcImageWidthForString("12"));
}

} // namespace
