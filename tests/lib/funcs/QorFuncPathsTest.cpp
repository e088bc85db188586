// Motion paths: the timed point list with interpolation, holding and looping, and the ballistic arcs
// with their view shift and screen mirroring.
#include <gtest/gtest.h>

#include "lib/funcs/QorFuncPointList.h"
#include "lib/funcs/QorFuncSimpProjectile.h"

namespace {

// The outputs start at -1, so a GetPos that succeeds without writing them fails the comparison. A
// failed ASSERT_TRUE leaves only this helper, and the calling test runs on.
void ExpectAt(CQorFuncPointList& path, double t, double x, double y)
{
    double px = -1, py = -1;
    ASSERT_TRUE(path.GetPos(t, px, py)) << t;
    EXPECT_DOUBLE_EQ(px, x) << "t " << t;
    EXPECT_DOUBLE_EQ(py, y) << "t " << t;
}

// Two legs that each move on one axis: x goes 0 to 10 during the first 100, then y goes 0 to 20
// during the second, which lets a wrong leg show up in the wrong coordinate.
void Fill(CQorFuncPointList& path, bool loop)
{
    ASSERT_TRUE(path.Init(0, 0, loop, 8));
    ASSERT_TRUE(path.AddPoint(0, 0, 0));
    ASSERT_TRUE(path.AddPoint(100, 10, 0));
    ASSERT_TRUE(path.AddPoint(200, 10, 20));
}

} // namespace

TEST(QorFuncPointList, InterpolatesHoldsTheEndsAndLoops)
{
    CQorFuncPointList path;
    Fill(path, false);
    ExpectAt(path, 50, 5, 0);
    ExpectAt(path, 150, 10, 10);
    ExpectAt(path, 100, 10, 0);
    // A time before the first point holds that point instead of extrapolating to x -1.
    ExpectAt(path, -10, 0, 0);
    // IsDone answers for the latest GetPos: it is false after -10, then true once 300 has passed
    // the last point at 200.
    EXPECT_FALSE(path.IsDone());
    ExpectAt(path, 300, 10, 20);
    EXPECT_TRUE(path.IsDone());
    ExpectAt(path, 25, 2.5, 0); // the cursor walks back

    CQorFuncPointList loop;
    Fill(loop, true);
    // The loop length is the last point's time, 200, so 250 wraps to 50, halfway along the first
    // leg.
    ExpectAt(loop, 250, 5, 0);
    ExpectAt(loop, 350, 10, 10);
    // 750 less three lengths of 200 is 150, the middle of the second leg.
    ExpectAt(loop, 750, 10, 10); // two more loops
    EXPECT_FALSE(loop.IsDone());

    CQorFuncPointList late; // a start time shifts every point
    ASSERT_TRUE(late.Init(1000, 0, false, 4));
    late.AddPoint(0, 0, 0);
    late.AddPoint(100, 100, 0);
    // The points now lie at 1000 and 1100, so 1030 is 30 hundredths of the way to x 100.
    ExpectAt(late, 1030, 30, 0);

    CQorFuncPointList empty;
    double x = 7, y = 7;
    // Without Init the call fails and leaves the caller's x at 7. After Init it still fails until
    // a point exists.
    EXPECT_FALSE(empty.GetPos(0.0, x, y));
    EXPECT_EQ(x, 7);
    ASSERT_TRUE(empty.Init(0, 0, true, 2));
    EXPECT_FALSE(empty.GetPos(0.0, x, y));
    empty.AddPoint(10, 3, 4); // a looping path of one point holds it instead of looping forever
    ExpectAt(empty, 500, 3, 4);
}

TEST(QorFuncPointList, InsertsInTimeOrderAndRefusesDuplicatesAndOverflow)
{
    CQorFuncPointList path;
    EXPECT_FALSE(path.AddPoint(0, 0, 0)); // not set up
    EXPECT_FALSE(path.Init(0, 0, false, 0));
    ASSERT_TRUE(path.Init(0, 0, false, 3));
    ASSERT_TRUE(path.AddPoint(0, 0, 0));
    ASSERT_TRUE(path.AddPoint(100, 10, 0));
    // The late insert lands at index 1 and moves the point at 100 up to index 2, so indexes are
    // not stable while points are being added.
    ASSERT_TRUE(path.AddPoint(50, 4, 4));
    EXPECT_EQ(path.GetPoint(1)->t, 50);
    EXPECT_EQ(path.GetPoint(2)->t, 100);
    // Time 60 is not taken, so this refusal can only come from the capacity of 3.
    EXPECT_FALSE(path.AddPoint(60, 0, 0)); // full
    ASSERT_TRUE(path.Init(0, 0, false, 4)); // set up again: the points are gone
    EXPECT_EQ(path.GetNumPoints(), 0);
    path.AddPoint(0, 0, 0);
    path.AddPoint(100, 0, 0);
    ASSERT_TRUE(path.AddPoint(50, 1, 1));
    // Three of four slots are used here, so the refusal comes from the repeated time and not from
    // a full list.
    EXPECT_FALSE(path.AddPoint(50, 2, 2));

    CQorFuncPointList sub; // the offset comes off every time
    ASSERT_TRUE(sub.Init(0, 1000, false, 4));
    sub.AddPoint(1000, 0, 0);
    EXPECT_EQ(sub.GetPoint(0)->t, 0);
}

TEST(QorFuncPointList, RelativeSpeedAndPauseForms)
{
    CQorFuncPointList path;
    ASSERT_TRUE(path.Init(0, 0, false, 8));
    EXPECT_FALSE(path.AddPointTRel(10, 1, 1)); // nothing to start from
    path.AddPoint(0, 0, 0);
    // The time follows from distance over speed: (0, 0) to (30, 40) is 50, and 50 / 10 puts the
    // point at 5.
    ASSERT_TRUE(path.AddPointVel(10, 30, 40));
    EXPECT_DOUBLE_EQ(path.GetPoint(1)->t, 5);
    EXPECT_FALSE(path.AddPointVel(0, 1, 1));
    EXPECT_FALSE(path.AddPointVel(10, 30, 40)); // no distance
    // A pause repeats the last position at a later time, 5 + 3 = 8, so interpolation between the
    // two equal points stands still.
    ASSERT_TRUE(path.AddPause(3));
    EXPECT_DOUBLE_EQ(path.GetPoint(2)->t, 8);
    EXPECT_EQ(path.GetPoint(2)->x, 30);
    EXPECT_FALSE(path.AddPause(0));
    // Only the time is relative here: 8 + 2 = 10, at the absolute position (1, 2).
    ASSERT_TRUE(path.AddPointTRel(2, 1, 2));
    // Now the time 20 is absolute and the position is relative, (1, 2) + (1, 1).
    ASSERT_TRUE(path.AddPointRel(20, 1, 1));
    EXPECT_EQ(path.GetPoint(4)->x, 2);
    EXPECT_EQ(path.GetPoint(4)->y, 3);
    // Both are relative: 20 + 5 = 25, and (2, 3) + (-2, -3) is the origin again.
    ASSERT_TRUE(path.AddPointRelTRel(5, -2, -3));
    EXPECT_DOUBLE_EQ(path.GetPoint(5)->t, 25);
    EXPECT_EQ(path.GetPoint(5)->x, 0);
    // The offset (3, 4) has length 5, which takes 5 at speed 1, hence 25 + 5 = 30.
    ASSERT_TRUE(path.AddPointRelVel(1, 3, 4));
    EXPECT_DOUBLE_EQ(path.GetPoint(6)->t, 30);
    // This is the eighth point and fills the list.
    ASSERT_TRUE(path.AddPointTRel(1, 0, 0));
    EXPECT_FALSE(path.AddPointTRel(1, 0, 0)); // full
}

TEST(QorFuncPointList, AllFourFormsAgree)
{
    CQorFuncPointList path;
    Fill(path, false);
    int ix = 0, iy = 0;
    long lx = 0, ly = 0;
    float fx = 0, fy = 0;
    double dx = 0, dy = 0;
    // The literal's type picks the overload. At 155 the second leg is 55 hundredths done, so y is
    // 0.55 * 20 = 11, a whole number that the integer forms can return exactly.
    ASSERT_TRUE(path.GetPos(155, ix, iy));
    ASSERT_TRUE(path.GetPos(155L, lx, ly));
    ASSERT_TRUE(path.GetPos(155.0f, fx, fy));
    ASSERT_TRUE(path.GetPos(155.0, dx, dy));
    EXPECT_DOUBLE_EQ(dy, 11);
    EXPECT_EQ(iy, 11);
    EXPECT_EQ(ly, 11);
    EXPECT_FLOAT_EQ(fy, 11);
    EXPECT_EQ(ix, 10);
}

TEST(QorFuncSimpProjectile, FlightTimeSetUpRisesToTheApexAndLands)
{
    CQorFuncSimpProjectile arc;
    int x = 0, y = 0;
    EXPECT_FALSE(arc.GetPos(0, x, y));
    // The view x of 100 equals the start x, so the start time stays at 1000. The arc covers 400 px
    // in 2000 ms with its apex 150 above the start.
    ASSERT_TRUE(arc.Init_g(1000, 100, 200, 500, 200, 2000, 150, 100, false, false));
    EXPECT_EQ(arc.GetStartTime(), 1000u);
    ASSERT_TRUE(arc.GetPos(1000, x, y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    arc.GetPos(2000, x, y); // apex halfway, h above the start
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 350);
    arc.GetPos(3000, x, y);
    EXPECT_NEAR(x, 500, 1);
    EXPECT_NEAR(y, 200, 1);
    // The end is exclusive: landing at exactly 3000 does not count as past it yet.
    EXPECT_FALSE(arc.AtEnd(3000));
    EXPECT_TRUE(arc.AtEnd(3001));
    arc.GetPos(4000, x, y); // without the flags the arc goes on
    EXPECT_LT(y, 0);

    CQorFuncSimpProjectile pinned;
    // With both flags set, times before the start give the start point and times after the landing
    // give the end point.
    pinned.Init_g(1000, 100, 200, 500, 300, 2000, 150, 100, true, true);
    pinned.GetPos(0, x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    pinned.GetPos(9000, x, y);
    EXPECT_EQ(x, 500);
    EXPECT_EQ(y, 300);
    pinned.GetPos(3000, x, y);
    EXPECT_NEAR(y, 300, 1); // lands on the end point
}

TEST(QorFuncSimpProjectile, ViewShiftPassesViewXAtTheStartTime)
{
    CQorFuncSimpProjectile right, left;
    // 400 px in 4 s is 100 px/s, so x 100 is reached after 1 s. To be there at 5000 the flight
    // must start at 4000, which leaves 3 s of view time.
    right.Init_g(5000, 0, 0, 400, 0, 4000, 100, 100, false, false);
    int x = 0, y = 0;
    right.GetPos(5000, x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(right.GetStartTime(), 4000u);
    EXPECT_DOUBLE_EQ(right.GetViewTime(), 3);
    // The same shift works leftwards: from 400 down to 300 is also 1 s.
    left.Init_g(5000, 400, 0, 0, 0, 4000, 100, 300, false, false);
    left.GetPos(5000, x, y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(left.GetStartTime(), 4000u);

    CQorFuncSimpProjectile still; // no horizontal speed: the flight starts at the start time
    ASSERT_TRUE(still.Init_g(1000, 50, 0, 50, 0, 1000, 80, 50, false, false));
    still.GetPos(1500, x, y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 80);
}

TEST(QorFuncSimpProjectile, GravityAndThrowSetUps)
{
    CQorFuncSimpProjectile byG;
    // g = 0.0002 px/s^2 is unusual, so use a plain one: 400 px/s^2, apex 200 above a level end.
    ASSERT_TRUE(byG.Init_T(0, 0, 0, 200, 0, 400000000, 200, 0, false, false));
    // The set-up call takes gravity scaled by a million, so 400000000 reads back as 400.
    EXPECT_DOUBLE_EQ(byG.GetGravity(), 400);
    EXPECT_DOUBLE_EQ(byG.GetFlightTime(), 2); // sqrt(4 * 400 / 400)
    int x = 0, y = 0;
    byG.GetPos(1000, x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    byG.GetPos(2000, x, y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 0);

    CQorFuncSimpProjectile thrown; // 45 degrees at 100 px/s under 100 px/s^2, landing at (500, 0)
    ASSERT_TRUE(thrown.Init(0, 0, 0, 500, 0, 45, 100, 100, false, false));
    double t = thrown.GetFlightTime();
    EXPECT_NEAR(t, 2 * 70.7106781 / 100, 1e-6);
    // The start x is worked out backwards from the landing: about 1.414 s at 70.71 px/s is 100 px,
    // giving 400.
    EXPECT_NEAR(thrown.GetStartX(), 500 - t * 70.7106781, 1e-4);
    // The start time is in milliseconds and the flight time in seconds, hence the factor 1000.
    thrown.GetPos((int)(thrown.GetStartTime() + t * 1000), x, y);
    EXPECT_NEAR(x, 500, 1);
    EXPECT_NEAR(y, 0, 1);

    CQorFuncSimpProjectile leftward; // viewX past the landing x: thrown leftwards
    leftward.Init(0, 0, 900, 500, 0, 45, 100, 100, false, false);
    // Thrown leftwards, the same 100 px lie on the other side of the landing, near 600.
    EXPECT_GT(leftward.GetStartX(), 500);
}

TEST(QorFuncSimpProjectileYFlip, MirrorsForTheScreenAndAllFormsAgree)
{
    CQorFuncSimpProjectileYFlip arc;
    // The apex is given here as a screen y, 400, not as a rise above the start as in the unflipped
    // Init_g.
    ASSERT_TRUE(arc.Init_g(768, 0, 100, 600, 500, 600, 2000, 400, false, false));
    int x = 0, y = 0;
    arc.GetPos(0, x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 600);
    arc.GetPos(1000, x, y); // the top of the arc at screen y 400
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 400);
    arc.GetPos(2000, x, y);
    EXPECT_NEAR(y, 600, 1);

    long lx = 0, ly = 0;
    float fx = 0, fy = 0;
    double dx = 0, dy = 0;
    arc.GetPos(700, x, y);
    arc.GetPos(700L, lx, ly);
    arc.GetPos(700.9f, fx, fy); // the time is truncated to 700
    arc.GetPos(700.0, dx, dy);
    // At 700 ms x is 100 + 400 * 0.35 = 240 and the rise is 182, screen y 418. Both are whole, so
    // the forms can be compared exactly.
    EXPECT_EQ(lx, x);
    EXPECT_EQ(ly, y);
    EXPECT_EQ(fx, x);
    EXPECT_EQ(dy, y);
}
