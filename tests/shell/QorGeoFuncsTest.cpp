// The toolbox's plane geometry, Lagrange interpolation and plain ballistic arc.
#include <gtest/gtest.h>

#include <cmath>

#include "game/shell/QorGeoFuncs.h"
#include "game/shell/QorLangrangianPolyN.h"
#include "game/shell/QorSimpleProjectile.h"

TEST(QorGeoFuncs, SlopesAnglesAndLines)
{
    EXPECT_EQ(LineSlope(3, 1, 3, 9), QORGEO_VERTICAL_SLOPE);
    EXPECT_DOUBLE_EQ(LineSlope(0, 0, 2, 1), 0.5);
    EXPECT_EQ(ComputeLineXFromY(0, 4, 9, 4, 4), QORGEO_VERTICAL_SLOPE);
    EXPECT_DOUBLE_EQ(ComputeLineXFromY(0, 0, 2, 4, 2), 1);
    EXPECT_DOUBLE_EQ(LineSegmentLength(0, 0, 3, 4), 5);

    double a, len;
    VecRectToPolar(0, -1, a, len);
    EXPECT_DOUBLE_EQ(a, 3 * 1.570796325);
    EXPECT_DOUBLE_EQ(len, 1);
    VecRectToPolar(-1, 0, a, len);
    EXPECT_NEAR(a, 3.1415927, 1e-7);
    VecRectToPolar(0, 0, a, len);
    EXPECT_DOUBLE_EQ(a, QORGEO_PI_2);
    VecRectToPolar(1, -1, a, len);
    EXPECT_NEAR(a, 7 * 3.14159265 / 4, 1e-7);
    double x, y;
    VecPolarToRect(QORGEO_PI_2, 2, x, y);
    EXPECT_NEAR(x, 0, 1e-8);
    EXPECT_NEAR(y, 2, 1e-8);

    x = y = -7;
    EXPECT_FALSE(LineIntersectPoint(0, 0, 1, 5, 5, 1, x, y));
    EXPECT_EQ(x, -7); // untouched
    ASSERT_TRUE(LineIntersectPoint(0, 0, 1, 0, 2, -1, x, y));
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 1);
    ASSERT_TRUE(FindPointOnLinePerpendicularToPoint(0, 0, 10, 0, 4, 7, x, y));
    EXPECT_NEAR(x, 4, 1e-6);
    EXPECT_NEAR(y, 0, 1e-6);

    // Offsets go towards the second point, on every kind of line.
    ASSERT_TRUE(FindOffsetPointOnLine(0, 0, 3, 4, 5, x, y));
    EXPECT_NEAR(x, 3, 1e-9);
    EXPECT_NEAR(y, 4, 1e-9);
    ASSERT_TRUE(FindOffsetPointOnLine(3, 4, 0, 0, 5, x, y));
    EXPECT_NEAR(x, 0, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
    ASSERT_TRUE(FindOffsetPointOnLine(5, 5, 0, 5, 2, x, y));
    EXPECT_EQ(x, 3);
    ASSERT_TRUE(FindOffsetPointOnLine(5, 5, 5, 0, 2, x, y));
    EXPECT_EQ(y, 3);
    ASSERT_TRUE(FindOffsetPointOnLine(5, 5, 5, 9, 2, x, y));
    EXPECT_EQ(y, 7);
    EXPECT_FALSE(FindOffsetPointOnLine(5, 5, 5, 5, 2, x, y));
}

TEST(QorGeoFuncs, SegmentsCirclesAndQuads)
{
    double x, y;
    ASSERT_TRUE(SegmentIntersectSegment(0, 0, 10, 10, 0, 10, 10, 0, x, y));
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 5);
    EXPECT_FALSE(SegmentIntersectSegment(0, 0, 2, 2, 3, 3, 5, 5, x, y)); // one line: equal slopes
    EXPECT_FALSE(SegmentIntersectSegment(0, 0, 1, 1, 0, 10, 10, 0, x, y)); // lines cross past a's end
    // A vertical segment crosses a horizontal one.
    ASSERT_TRUE(SegmentIntersectSegment(5, 0, 5, 10, 0, 3, 10, 3, x, y));
    EXPECT_NEAR(x, 5, 1e-6);
    EXPECT_NEAR(y, 3, 1e-6);

    EXPECT_TRUE(CheckCircleIntersectCircle(0, 0, 3, 5, 0, 2)); // touching
    EXPECT_FALSE(CheckCircleIntersectCircle(0, 0, 3, 5.01, 0, 2));
    EXPECT_TRUE(CheckSegmentIntersectCircle(0, 0, 10, 0, 5, 3, 3));
    EXPECT_FALSE(CheckSegmentIntersectCircle(0, 0, 10, 0, 5, 3.5, 3));
    EXPECT_TRUE(CheckSegmentIntersectCircle(0, 0, 10, 0, 12, 0, 2.5)); // an end inside
    EXPECT_TRUE(CheckSegmentIntersectCircle(5, -10, 5, 10, 7, 0, 2.5)); // a vertical segment
    EXPECT_FALSE(CheckSegmentIntersectCircle(5, -10, 5, 10, 5, 20, 2.5));

    // The square (0,0)-(10,10).
    EXPECT_TRUE(CheckPointIntersectQuad(5, 5, 0, 0, 10, 0, 10, 10, 0, 10));
    EXPECT_TRUE(CheckPointIntersectQuad(5, 0, 0, 0, 10, 0, 10, 10, 0, 10)); // on an edge
    EXPECT_FALSE(CheckPointIntersectQuad(5, -5, 0, 0, 10, 0, 10, 10, 0, 10)); // above, between the sides
    EXPECT_FALSE(CheckPointIntersectQuad(15, 5, 0, 0, 10, 0, 10, 10, 0, 10));
    // A diamond.
    EXPECT_TRUE(CheckPointIntersectQuad(0, 1, 0, 5, 5, 0, 0, -5, -5, 0));
    EXPECT_FALSE(CheckPointIntersectQuad(4, 4, 0, 5, 5, 0, 0, -5, -5, 0));

    EXPECT_TRUE(CheckQuadIntersectCircle(0, 0, 10, 0, 10, 10, 0, 10, 12, 5, 2.5));
    EXPECT_FALSE(CheckQuadIntersectCircle(0, 0, 10, 0, 10, 10, 0, 10, 14, 5, 2.5));
    // Two bars crossing like a plus sign: no corner of one lies in the other.
    EXPECT_TRUE(CheckQuadIntersectQuad(0, 4, 10, 4, 10, 6, 0, 6, 4, 0, 6, 0, 6, 10, 4, 10));
    EXPECT_TRUE(CheckQuadIntersectQuad(0, 0, 10, 0, 10, 10, 0, 10, 2, 2, 3, 2, 3, 3, 2, 3)); // inside
    EXPECT_FALSE(CheckQuadIntersectQuad(0, 0, 1, 0, 1, 1, 0, 1, 5, 5, 6, 5, 6, 6, 5, 6));

    double lx1, ly1, lx2, ly2;
    EXPECT_FALSE(FindCirclesDividingLine(1, 1, 2, 1, 1, 3, lx1, ly1, lx2, ly2));
    EXPECT_FALSE(FindCirclesDividingLine(0, 0, 0, 10, 0, 3, lx1, ly1, lx2, ly2));
    ASSERT_TRUE(FindCirclesDividingLine(0, 0, 2, 10, 0, 3, lx1, ly1, lx2, ly2));
    EXPECT_NEAR((lx1 + lx2) / 2, 4, 1e-6); // divides 2 : 3
    EXPECT_NEAR(lx1, 4, 1e-6); // perpendicular to the centre line
    EXPECT_NEAR(ly2 - ly1, 10, 1e-6);
}

TEST(QorGeoFuncs, MovingCirclesStopAtEdgesAndCircles)
{
    double x = -1, y = -1;
    ASSERT_TRUE(LimitCirclePositionByEdge(0, 0, 100, 0, 50, -100, 50, 100, 10, x, y));
    EXPECT_NEAR(x, 40, 1e-6);
    EXPECT_NEAR(y, 0, 1e-6);
    // Straight down onto a horizontal floor, from either side.
    ASSERT_TRUE(LimitCirclePositionByEdge(5, 0, 5, 100, -50, 60, 50, 60, 10, x, y));
    EXPECT_NEAR(x, 5, 1e-6);
    EXPECT_NEAR(y, 50, 1e-6);
    ASSERT_TRUE(LimitCirclePositionByEdge(5, 100, 5, 0, -50, 60, 50, 60, 10, x, y));
    EXPECT_NEAR(y, 70, 1e-6);
    // At 45 degrees the circle stops r * sqrt(2) back along the movement.
    ASSERT_TRUE(LimitCirclePositionByEdge(0, 0, 100, 100, 50, -100, 50, 200, 10, x, y));
    EXPECT_NEAR(x, 40, 1e-6);
    EXPECT_NEAR(y, 40, 1e-6);
    EXPECT_FALSE(LimitCirclePositionByEdge(0, 0, 100, 0, 0, 10, 100, 10, 10, x, y)); // parallel
    EXPECT_FALSE(LimitCirclePositionByEdge(0, 0, 0, 0, 50, -100, 50, 100, 10, x, y));
    EXPECT_FALSE(LimitCirclePositionByEdge(0, 0, 100, 0, 50, -100, 50, 100, 0, x, y));

    ASSERT_TRUE(LimitCirclePositionByEdgeSegment(0, 0, 100, 0, 50, -100, 50, 100, 10, x, y));
    EXPECT_NEAR(x, 40, 1e-6);
    EXPECT_FALSE(
        LimitCirclePositionByEdgeSegment(0, 0, 100, 0, 50, 20, 50, 100, 10, x, y)); // misses the edge

    ASSERT_TRUE(LimitCirclePositionByCircle(0, 0, 100, 0, 5, 50, 0, 5, x, y));
    EXPECT_NEAR(x, 40, 1e-6);
    EXPECT_NEAR(y, 0, 1e-6);
    ASSERT_TRUE(
        LimitCirclePositionByCircle(0, 0, 100, 0, 5, 50, 10.3, 5, x, y)); // grazes within half a pixel
    EXPECT_NEAR(x, 50, 1e-6);
    EXPECT_FALSE(LimitCirclePositionByCircle(0, 0, 100, 0, 5, 50, 11, 5, x, y));
    EXPECT_FALSE(LimitCirclePositionByCircle(0, 0, 100, 0, 0, 50, 0, 5, x, y));
}

TEST(QorLangrangianPolyN, ThroughItsPoints)
{
    CQorLangrangianPolyN poly;
    EXPECT_FALSE(poly.AddNoCheck(1, 0));
    EXPECT_EQ(poly.F(3), 0);
    ASSERT_TRUE(poly.Init());
    ASSERT_TRUE(poly.AddNoCheck(1, 0));
    ASSERT_TRUE(poly.AddNoCheck(3, 1));
    ASSERT_TRUE(poly.AddNoCheck(9, 2));
    EXPECT_EQ(poly.F(3), 19);
    EXPECT_EQ(poly.F(1), 3);
    EXPECT_FALSE(poly.AddNoCheck(9, 2));
    EXPECT_TRUE(poly.AddNoCheck(10, 2)); // a second value for a node is taken; its terms are skipped
    EXPECT_EQ(poly.GetCount(), 4);

    CQorLangrangianPolyN full;
    ASSERT_TRUE(full.Init());
    for (int i = 0; i < 100; i++)
        ASSERT_TRUE(full.AddNoCheck(i, i));
    EXPECT_FALSE(full.AddNoCheck(100, 100));
    EXPECT_EQ(full.F(50), 50);
    (void)full.F(2000000000); // far from the nodes: no conversion past the int range

    CQorLangrangianPolyN_TXY txy;
    EXPECT_FALSE(txy.Init(1, 0, 1));
    EXPECT_TRUE(txy.Init(1, 2, 3));
    txy.Term();
    txy.Term();
}

TEST(QorSimpleProjectile, ArcsAndTheirStart)
{
    CQorSimpleProjectile arc;
    int x = 0, y = 0;
    EXPECT_FALSE(arc.GetPos(0, x, y));

    // Equal heights: the apex halfway, h above the start, the end after the flight time.
    ASSERT_TRUE(arc.Init_g(1000, 0, 100, 200, 100, 2000, 50, 0));
    EXPECT_DOUBLE_EQ(arc.GetFlightTime(), 2.0);
    ASSERT_TRUE(arc.GetPos(1000, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 100);
    ASSERT_TRUE(arc.GetPos(2000, x, y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 150);
    ASSERT_TRUE(arc.GetPos(3000, x, y));
    EXPECT_EQ(x, 200);
    EXPECT_NEAR(y, 100, 1);
    ASSERT_TRUE(arc.GetPos(500, x, y)); // before the start: the start point
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 100);
    ASSERT_TRUE(arc.GetPos(4000, x, y)); // no hold at the end
    EXPECT_EQ(x, 300);
    EXPECT_LT(y, 100);

    // Seen at viewX at the start time.
    ASSERT_TRUE(arc.Init_g(1000, 0, 100, 200, 100, 2000, 50, 100));
    ASSERT_TRUE(arc.GetPos(1000, x, y));
    EXPECT_EQ(x, 100);

    // Gravity given: T = sqrt(4 * 2h / g) for equal heights.
    ASSERT_TRUE(arc.Init_T(0, 0, 0, 100, 0, 500000, 25, 0));
    EXPECT_NEAR(arc.GetFlightTime(), std::sqrt(200 / 0.5), 1e-9);
    ASSERT_TRUE(arc.GetPos((unsigned long)(arc.GetFlightTime() * 500), x, y));
    EXPECT_NEAR(y, 25, 1);

    // A throw is seen at viewX at the start time and lands on its target. Thrown at 45 degrees with
    // speed 100 and gravity 10 it flies 14.14 s over 1000 pixels, so it starts at x = -700 and
    // passes x = 0 after 700 / 70.71 s, which is the start time.
    ASSERT_TRUE(arc.Init(0, 0, 0, 300, 0, 45, 100, 10));
    double t = arc.GetFlightTime();
    ASSERT_NEAR(t, 14.142, 0.01);
    ASSERT_TRUE(arc.GetPos(0, x, y));
    EXPECT_NEAR(x, 0, 1);
    double seen = 700 / (100 * std::cos(3.14159265 / 4));
    ASSERT_TRUE(arc.GetPos((unsigned long)((t - seen) * 1000), x, y));
    EXPECT_NEAR(x, 300, 2);
    EXPECT_NEAR(y, 0, 2);
    // Without gravity it never flies.
    ASSERT_TRUE(arc.Init(0, 0, 0, 300, 0, 45, 100, 0));
    EXPECT_EQ(arc.GetFlightTime(), 0);
    arc.Term();
    EXPECT_FALSE(arc.IsInitialized());
}
