// The two-attribute tile map: attributes inside and outside its rectangle, and its borders.
#include <gtest/gtest.h>

#include "engine/world/Trop.h"

namespace {

CDoubleTrop Square(int outside, int inside, tagRECT rc)
{
    KEZ_TROP_RECORD_struct r { 2, 32, 32, outside, inside, rc };
    CDoubleTrop t;
    t.Init(&r);
    return t;
}

TEST(TropTest, AttributeInsideAndOutside)
{
    CDoubleTrop t = Square(0, 1, { 8, 8, 23, 23 });
    EXPECT_EQ(1, t.GetAttrib(8, 8));
    EXPECT_EQ(1, t.GetAttrib(23, 23));
    EXPECT_EQ(0, t.GetAttrib(7, 8));
    EXPECT_EQ(0, t.GetAttrib(24, 8));
    EXPECT_EQ(0, t.GetAttrib(8, 24));
    EXPECT_EQ(32, t.GetWidth());
    EXPECT_EQ(2, t.GetType());
    EXPECT_EQ(40, t.GetSizeOf());
}

TEST(TropTest, Borders)
{
    CDoubleTrop t = Square(0, 1, { 8, 8, 23, 23 });
    int b = -1, a = -1;
    // Right of the rectangle, looking left: its right edge, with the inside attribute.
    ASSERT_EQ(1, t.GetLeftBorder(30, 10, &b, &a));
    EXPECT_EQ(23, b);
    EXPECT_EQ(1, a);
    // Inside it: the column before its left edge, outside.
    ASSERT_EQ(1, t.GetLeftBorder(10, 10, &b, &a));
    EXPECT_EQ(7, b);
    EXPECT_EQ(0, a);
    EXPECT_EQ(0, t.GetLeftBorder(5, 10, &b, &a)); // left of it
    EXPECT_EQ(0, t.GetLeftBorder(10, 30, &b, &a)); // not beside it
    ASSERT_EQ(1, t.GetRightBorder(2, 10, &b, &a));
    EXPECT_EQ(8, b);
    ASSERT_EQ(1, t.GetRightBorder(10, 10, &b, &a));
    EXPECT_EQ(24, b);
    ASSERT_EQ(1, t.GetTopBorder(10, 30, &b, &a));
    EXPECT_EQ(23, b);
    ASSERT_EQ(1, t.GetBottomBorder(10, 10, &b, &a));
    EXPECT_EQ(24, b);
    EXPECT_EQ(1, t.GetRightTargetBorder(10, 10, 0, &b));
    EXPECT_EQ(0, t.GetRightTargetBorder(10, 10, 1, &b));

    // A rectangle on the tile's edges has no border inside it on those sides.
    CDoubleTrop full = Square(0, 1, { 0, 0, 31, 31 });
    EXPECT_EQ(0, full.GetLeftBorder(10, 10, &b, &a));
    EXPECT_EQ(0, full.GetRightBorder(10, 10, &b, &a));
    EXPECT_EQ(0, full.GetTopBorder(10, 10, &b, &a));
    EXPECT_EQ(0, full.GetBottomBorder(10, 10, &b, &a));
}

} // namespace
