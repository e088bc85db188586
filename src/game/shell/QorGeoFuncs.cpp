// Plane geometry; see QorGeoFuncs.h.
#include "game/shell/QorGeoFuncs.h"

#include <cmath>

namespace {

// Crossing points computed through the steep stand-in slope of a vertical line miss the line's exact
// x by a few units in the last place; extents are compared with this much room.
const double kExtentSlack = 1e-6;

// The bounds a and b may come in either order, and both ends count as inside.
bool Within(double v, double a, double b)
{
    return v >= QorGeoFuncs_min(a, b) - kExtentSlack && v <= QorGeoFuncs_max(a, b) + kExtentSlack;
}

// Tests only the box around the segment, so the caller must pass a point already known to lie on
// the segment's line.
bool OnSegment(double x, double y, double x1, double y1, double x2, double y2)
{
    return Within(x, x1, x2) && Within(y, y1, y2);
}

} // namespace

double QorGeoFuncs_abs(double v)
{
    return v < 0 ? -v : v;
}
double QorGeoFuncs_min(double a, double b)
{
    return a < b ? a : b;
}
double QorGeoFuncs_max(double a, double b)
{
    return a > b ? a : b;
}

double LineSegmentLength(double x1, double y1, double x2, double y2)
{
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

double LineSlope(double x1, double y1, double x2, double y2)
{
    return x1 == x2 ? QORGEO_VERTICAL_SLOPE : (y2 - y1) / (x2 - x1);
}

double ComputeLineXFromY(double x1, double y1, double x2, double y2, double y)
{
    return y1 == y2 ? QORGEO_VERTICAL_SLOPE : (y - y1) * (x2 - x1) / (y2 - y1) + x1;
}

// The angle runs from the positive x axis towards positive y, from zero up to a full turn. Each
// quadrant adds its own base angle to an arctangent that is not negative: (-1, 1) gives a quarter
// turn plus atan(1), three eighths of a turn. The zero vector gets length 0 and a quarter turn.
void VecRectToPolar(double x, double y, double& angle, double& length)
{
    length = std::sqrt(x * x + y * y);
    if (x == 0)
        angle = y < 0 ? QORGEO_3PI_2 : QORGEO_PI_2;
    else if (x > 0 && y >= 0)
        angle = std::atan(y / x);
    else if (x < 0 && y >= 0)
        angle = QORGEO_PI_2 + std::atan(-x / y);
    else if (x < 0)
        angle = QORGEO_PI + std::atan(y / x);
    else
        angle = QORGEO_3PI_2 + std::atan(-x / y);
}

void VecPolarToRect(double angle, double length, double& x, double& y)
{
    x = std::cos(angle) * length;
    y = std::sin(angle) * length;
}

// Each line is a point and a slope. Equal slopes return false, even for one and the same line, and
// leave x and y untouched.
bool LineIntersectPoint(
    double x1, double y1, double m1, double x2, double y2, double m2, double& x, double& y)
{
    if (m1 == m2)
        return false;
    // Solves m1 * (x - x1) + y1 = m2 * (x - x2) + y2 for x. Slope 1 through (0, 0) and slope -1
    // through (4, 0) give 4 / 2 = 2.
    double ix = (m1 * x1 - y1 - m2 * x2 + y2) / (m1 - m2);
    x = ix;
    y = (ix - x1) * m1 + y1;
    return true;
}

bool LineIntersectPoint(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2,
    double by2, double& x, double& y)
{
    return LineIntersectPoint(
        ax1, ay1, LineSlope(ax1, ay1, ax2, ay2), bx1, by1, LineSlope(bx1, by1, bx2, by2), x, y);
}

// Finds the foot of the perpendicular from (px, py) on the endless line, so the result may lie
// beyond both given points.
bool FindPointOnLinePerpendicularToPoint(
    double x1, double y1, double x2, double y2, double px, double py, double& x, double& y)
{
    double m = LineSlope(x1, y1, x2, y2);
    double perpendicular = m == 0 ? QORGEO_VERTICAL_SLOPE : -1 / m;
    return LineIntersectPoint(x1, y1, m, px, py, perpendicular, x, y);
}

// Steps d from the first point towards the second; a negative d steps away from it, and nothing
// stops the step at the second point. From (0, 0) towards (3, 4), d = 10 gives (6, 8).
bool FindOffsetPointOnLine(double x1, double y1, double x2, double y2, double d, double& x, double& y)
{
    if (x1 == x2) {
        if (y1 == y2)
            return false;
        x = x1;
        y = y1 > y2 ? y1 - d : y1 + d;
        return true;
    }
    if (y1 == y2) {
        x = x1 > x2 ? x1 - d : x1 + d;
        y = y1;
        return true;
    }
    double m = LineSlope(x1, y1, x2, y2);
    // The step (dx, m * dx) must have length d, hence the division by the root of 1 + m * m. The
    // root is positive, so the sign is turned for a line running left.
    double dx = d / std::sqrt(1 + m * m);
    if (x2 < x1)
        dx = -dx;
    x = x1 + dx;
    y = y1 + m * dx;
    return true;
}

// Parallel segments return false even where they overlap. The crossing is kept in locals so that x
// and y change only on success.
bool SegmentIntersectSegment(double ax1, double ay1, double ax2, double ay2, double bx1, double by1,
    double bx2, double by2, double& x, double& y)
{
    double ix, iy;
    if (!LineIntersectPoint(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2, ix, iy))
        return false;
    if (!OnSegment(ix, iy, ax1, ay1, ax2, ay2) || !OnSegment(ix, iy, bx1, by1, bx2, by2))
        return false;
    x = ix;
    y = iy;
    return true;
}

// Compares squares to save a root; circles that just touch count as meeting.
bool CheckCircleIntersectCircle(double x1, double y1, double r1, double x2, double y2, double r2)
{
    return (r1 + r2) * (r1 + r2) >= (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2);
}

bool CheckSegmentIntersectCircle(double x1, double y1, double x2, double y2, double cx, double cy, double r)
{
    // The nearest point of a segment is either an end or the perpendicular foot, so the ends are
    // tried first.
    if (LineSegmentLength(x1, y1, cx, cy) <= r || LineSegmentLength(x2, y2, cx, cy) <= r)
        return true;
    double fx, fy;
    if (!FindPointOnLinePerpendicularToPoint(x1, y1, x2, y2, cx, cy, fx, fy))
        return false;
    // The foot must lie on the segment itself (checking only the centre's x would miss every
    // vertical segment).
    return OnSegment(fx, fy, x1, y1, x2, y2) && LineSegmentLength(fx, fy, cx, cy) <= r;
}

namespace {

// One edge of the point-in-quadrilateral scan: true when the point lies on a horizontal edge;
// otherwise widens [lo, hi] by where the edge crosses the point's height.
bool CheckPointIntersectQuad_CheckSegment(
    double px, double py, double x1, double y1, double x2, double y2, double& lo, double& hi)
{
    // A horizontal edge is decided here because it has no single crossing x to widen the span
    // with.
    if (y1 == y2)
        return py == y1 && Within(px, x1, x2);
    // An edge that does not reach the point's height says nothing about it.
    if (py < QorGeoFuncs_min(y1, y2) || py > QorGeoFuncs_max(y1, y2))
        return false;
    double x = ComputeLineXFromY(x1, y1, x2, y2, py);
    if (Within(x, x1, x2)) {
        lo = QorGeoFuncs_min(lo, x);
        hi = QorGeoFuncs_max(hi, x);
    }
    // False here only means this edge did not settle the matter; the caller still checks the span.
    return false;
}

} // namespace

bool CheckPointIntersectQuad(double px, double py, double x1, double y1, double x2, double y2, double x3,
    double y3, double x4, double y4)
{
    // The span starts inside out, so it holds px only after crossings on both sides or one at px
    // itself. For px = 5 it starts as 6 to 4; a crossing at 2 makes it 2 to 4, and one at 9 makes
    // it 2 to 9, a hit.
    double lo = px + 1, hi = px - 1;
    const double xs[5] = { x1, x2, x3, x4, x1 };
    const double ys[5] = { y1, y2, y3, y4, y1 };
    for (int i = 0; i < 4; i++) {
        if (CheckPointIntersectQuad_CheckSegment(px, py, xs[i], ys[i], xs[i + 1], ys[i + 1], lo, hi))
            return true;
        if (px >= lo && px <= hi)
            return true;
    }
    return false;
}

bool CheckQuadIntersectCircle(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
    double y4, double cx, double cy, double r)
{
    // The centre test catches a circle lying wholly inside the quad, where no edge comes within r.
    return CheckPointIntersectQuad(cx, cy, x1, y1, x2, y2, x3, y3, x4, y4)
        || CheckSegmentIntersectCircle(x1, y1, x2, y2, cx, cy, r)
        || CheckSegmentIntersectCircle(x2, y2, x3, y3, cx, cy, r)
        || CheckSegmentIntersectCircle(x3, y3, x4, y4, cx, cy, r)
        || CheckSegmentIntersectCircle(x4, y4, x1, y1, cx, cy, r);
}

bool CheckQuadIntersectQuad(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
    double ax4, double ay4, double bx1, double by1, double bx2, double by2, double bx3, double by3,
    double bx4, double by4)
{
    const double ax[5] = { ax1, ax2, ax3, ax4, ax1 }, ay[5] = { ay1, ay2, ay3, ay4, ay1 };
    const double bx[5] = { bx1, bx2, bx3, bx4, bx1 }, by[5] = { by1, by2, by3, by4, by1 };
    double x, y;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            if (SegmentIntersectSegment(
                    ax[i], ay[i], ax[i + 1], ay[i + 1], bx[j], by[j], bx[j + 1], by[j + 1], x, y))
                return true;
    // With no edges crossing, one quad can only lie wholly inside the other, so testing a single
    // corner each way is enough.
    return CheckPointIntersectQuad(ax1, ay1, bx1, by1, bx2, by2, bx3, by3, bx4, by4)
        || CheckPointIntersectQuad(bx1, by1, ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4);
}

bool FindCirclesDividingLine(double x1, double y1, double r1, double x2, double y2, double r2, double& lx1,
    double& ly1, double& lx2, double& ly2)
{
    if ((x1 == x2 && y1 == y2) || r1 <= 0 || r2 <= 0)
        return false;
    double s = r1 + r2;
    // Splits the line between the centres in the ratio of the radii: radii 1 and 2 with centres 6
    // apart put the point 2 from the first centre.
    double px = x1 + r1 / s * (x2 - x1), py = y1 + r1 / s * (y2 - y1);
    double m = LineSlope(x1, y1, x2, y2);
    double g = m == 0 ? QORGEO_VERTICAL_SLOPE : -1 / m;
    double dx, dy;
    if (g < 1) {
        dx = s;
        dy = s * g;
    } else {
        dx = s / g;
        dy = s;
    }
    lx1 = px - dx;
    ly1 = py - dy;
    lx2 = px + dx;
    ly2 = py + dy;
    return true;
}

// Finds where a circle of radius r, moving from point 1 towards point 2, has its centre when it
// touches the edge. Path and edge both count as endless lines, so the result can even lie behind
// the start.
bool LimitCirclePositionByEdge(double x1, double y1, double x2, double y2, double ex1, double ey1, double ex2,
    double ey2, double r, double& x, double& y)
{
    if ((x1 == x2 && y1 == y2) || (ex1 == ex2 && ey1 == ey2) || r <= 0)
        return false;
    double ix, iy;
    if (!LineIntersectPoint(x1, y1, x2, y2, ex1, ey1, ex2, ey2, ix, iy))
        return false;
    double d = r;
    // A slanted approach has to stop further back: r over the sine of the angle to the edge.
    if ((x2 - x1) * (ex2 - ex1) + (y2 - y1) * (ey2 - ey1) != 0) {
        double me = LineSlope(ex1, ey1, ex2, ey2);
        double perpendicular = me == 0 ? QORGEO_VERTICAL_SLOPE : -1 / me;
        double jx, jy;
        if (LineIntersectPoint(x1, y1, LineSlope(x1, y1, x2, y2), ex2, ey2, perpendicular, jx, jy)) {
            // The crossing, (jx, jy) and the edge's second end form a right triangle whose side
            // ratio is one over that sine. For a path from (0, 0) to (10, 10) and an edge from (0,
            // 10) to (20, 10), r = 1 gives d = 14.14 / 10 = 1.414 and a centre at (9, 9).
            double je = LineSegmentLength(jx, jy, ex2, ey2);
            if (je != 0)
                d = r * LineSegmentLength(ix, iy, jx, jy) / je;
        }
    }
    // A crossing exactly at the start gives no direction back to it, so the step is taken away
    // from point 2 instead.
    if (ix == x1 && iy == y1)
        return FindOffsetPointOnLine(ix, iy, x2, y2, -d, x, y);
    return FindOffsetPointOnLine(ix, iy, x1, y1, d, x, y);
}

bool LimitCirclePositionByEdgeSegment(double x1, double y1, double x2, double y2, double ex1, double ey1,
    double ex2, double ey2, double r, double& x, double& y)
{
    double cx, cy, fx, fy;
    if (!LimitCirclePositionByEdge(x1, y1, x2, y2, ex1, ey1, ex2, ey2, r, cx, cy))
        return false;
    if (!FindPointOnLinePerpendicularToPoint(ex1, ey1, ex2, ey2, cx, cy, fx, fy))
        return false;
    // The touching point must fall on the edge itself, give or take half a unit; otherwise the
    // circle passes beyond its end.
    if (fx < QorGeoFuncs_min(ex1, ex2) - 0.5 || fx > QorGeoFuncs_max(ex1, ex2) + 0.5
        || fy < QorGeoFuncs_min(ey1, ey2) - 0.5 || fy > QorGeoFuncs_max(ey1, ey2) + 0.5)
        return false;
    x = cx;
    y = cy;
    return true;
}

bool LimitCirclePositionByCircle(double x1, double y1, double x2, double y2, double r1, double cx, double cy,
    double r2, double& x, double& y)
{
    if ((x1 == x2 && y1 == y2) || r1 <= 0 || r2 <= 0)
        return false;
    double fx, fy;
    if (!FindPointOnLinePerpendicularToPoint(x1, y1, x2, y2, cx, cy, fx, fy))
        return false;
    double d = LineSegmentLength(fx, fy, cx, cy), reach = r1 + r2;
    if (d > reach) {
        // A miss of up to half a unit counts as a graze. Clamping d to reach then keeps the root
        // below from going negative, and the circle stops at the foot.
        if (d - reach > 0.5)
            return false;
        d = reach;
    }
    // By Pythagoras, the centres are exactly reach apart this far back from the foot. With radii 2
    // and 3 and d = 3, back is 4.
    double back = std::sqrt(reach * reach - d * d);
    if (fx == x1 && fy == y1)
        return FindOffsetPointOnLine(fx, fy, x2, y2, -back, x, y);
    return FindOffsetPointOnLine(fx, fy, x1, y1, back, x, y);
}
