// Rectangle intersection and union as the engine's dirty areas use them.
#include <gtest/gtest.h>

#include "platform/win/Rect.h"

namespace {

// Checks rectangle arithmetic by comparing all four edges of each result with expected numbers
// through one shared helper. A table of pairs runs through both the pointer and the by-value form
// of the intersection, which must agree. Single cases then cover aliasing, union, raw records,
// point offsets and hit testing.
void ExpectRect(const tagRECT& r, int l, int t, int rt, int b)
{
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rt);
    EXPECT_EQ(r.bottom, b);
}

} // namespace

TEST(CRect, IntersectAndUnion)
{
    struct {
        CRect a, b;
        bool meets;
        CRect want;
    } cases[] = {
        { { 0, 0, 10, 10 }, { 10, 0, 20, 10 }, true, { 10, 0, 10, 10 } }, // touching counts, zero width
        { { 0, 0, 10, 10 }, { 20, 20, 30, 30 }, false, { 20, 20, 10, 10 } }, // values kept on false
        { { 0, 0, 10, 10 }, { 5, 5, 15, 15 }, true, { 5, 5, 10, 10 } },
        { { 0, 0, 10, 10 }, { 2, 2, 4, 4 }, true, { 2, 2, 4, 4 } },
    };
    for (auto& c : cases) {
        CRect r;
        // The false case still stores the larger left and the smaller right: 0..10 against 20..30
        // leaves left 20 and right 10, an inverted rectangle.
        EXPECT_EQ(r.IntersectRect(&c.a, &c.b), c.meets);
        ExpectRect(r, c.want.left, c.want.top, c.want.right, c.want.bottom);
        CRect byValue;
        EXPECT_EQ(byValue.IntersectRect(c.a, c.b), c.meets);
        ExpectRect(byValue, c.want.left, c.want.top, c.want.right, c.want.bottom);
    }
    CRect self(0, 0, 10, 10);
    CRect other(5, 5, 20, 20);
    // The destination is also the first source, and must still come out as with a separate one.
    self.IntersectRect(&self, &other);
    ExpectRect(self, 5, 5, 10, 10);

    CRect u;
    u.UnionRect(CRect(0, 0, 0, 0), CRect(5, 5, 10, 10)); // empty rectangles are not skipped
    ExpectRect(u, 0, 0, 10, 10);
}

TEST(CRect, RecordsPointsAndSizes)
{
    tagRECT raw;
    SetRect(&raw, 10, 5, 2, 1); // right < left stays as given
    ExpectRect(raw, 10, 5, 2, 1);
    CRect r(&raw);
    EXPECT_EQ(r.Width(), -8);
    EXPECT_EQ(r.Height(), -4);
    tagRECT* asRecord = r;
    EXPECT_EQ(asRecord, static_cast<tagRECT*>(&r));
    CRect zero;
    ExpectRect(zero, 0, 0, 0, 0);

    CPoint p(3, 4);
    CRect box(1, 1, 5, 5);
    ExpectRect(p + box, 4, 5, 8, 9);
    ExpectRect(p - box, -2, -3, 2, 1);
    CSize s(7, 8);
    EXPECT_EQ(s.cx, 7);
    EXPECT_EQ(CSize().cy, 0);
    EXPECT_EQ(CPoint().x, 0);

    POINT in = { 5, 5 }, edge = { 5, 1 }, out = { 6, 5 };
    // Right and bottom edges count as inside, unlike the Win32 function of this name: x = 5 hits,
    // x = 6 misses.
    EXPECT_TRUE(PtInRect(&box, in));
    EXPECT_TRUE(PtInRect(&box, edge));
    EXPECT_FALSE(PtInRect(&box, out));
}
