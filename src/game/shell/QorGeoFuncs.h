// Plane geometry on doubles for the game's toolbox: vectors, lines, segments, circles and
// quadrilaterals, and where a moving circle has to stop against an edge or another circle. A line is
// given by two points or by a point and a slope; a vertical line's slope is QORGEO_VERTICAL_SLOPE,
// which the line functions treat as a very steep ordinary slope. Every bool function leaves its
// outputs untouched when it returns false.
#pragma once

const double QORGEO_VERTICAL_SLOPE = 2147483647.0;
// The angle constants, truncated as the rest of the game uses them.
const double QORGEO_PI = 3.14159265;
const double QORGEO_PI_2 = 1.570796325;
const double QORGEO_3PI_2 = 3 * 1.570796325;

double QorGeoFuncs_abs(double v);
double QorGeoFuncs_min(double a, double b);
double QorGeoFuncs_max(double a, double b);

double LineSegmentLength(double x1, double y1, double x2, double y2);
// QORGEO_VERTICAL_SLOPE when x1 = x2.
double LineSlope(double x1, double y1, double x2, double y2);
// The x of the line through the points at height y; QORGEO_VERTICAL_SLOPE for a horizontal line.
double ComputeLineXFromY(double x1, double y1, double x2, double y2, double y);

// The angle lies in [0, 2 pi), counter-clockwise from the positive x axis.
void VecRectToPolar(double x, double y, double& angle, double& length);
void VecPolarToRect(double angle, double length, double& x, double& y);

// False for equal slopes.
bool LineIntersectPoint(
    double x1, double y1, double m1, double x2, double y2, double m2, double& x, double& y);
bool LineIntersectPoint(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2,
    double by2, double& x, double& y);
// The foot of the perpendicular from (px, py) onto the line through the two points.
bool FindPointOnLinePerpendicularToPoint(
    double x1, double y1, double x2, double y2, double px, double py, double& x, double& y);
// The point at distance d from (x1, y1) on the line through the two points, towards (x2, y2) (away
// from it for a negative d). False when the points coincide.
bool FindOffsetPointOnLine(double x1, double y1, double x2, double y2, double d, double& x, double& y);
// The crossing point when it lies on both segments.
bool SegmentIntersectSegment(double ax1, double ay1, double ax2, double ay2, double bx1, double by1,
    double bx2, double by2, double& x, double& y);

// Touching counts as meeting.
bool CheckCircleIntersectCircle(double x1, double y1, double r1, double x2, double y2, double r2);
bool CheckSegmentIntersectCircle(double x1, double y1, double x2, double y2, double cx, double cy, double r);
// The quadrilateral's corners in order 1-2-3-4; its edge counts as inside.
bool CheckPointIntersectQuad(double px, double py, double x1, double y1, double x2, double y2, double x3,
    double y3, double x4, double y4);
bool CheckQuadIntersectCircle(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
    double y4, double cx, double cy, double r);
bool CheckQuadIntersectQuad(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
    double ax4, double ay4, double bx1, double by1, double bx2, double by2, double bx3, double by3,
    double bx4, double by4);

// A segment between two circles through the point dividing their centre line in the ratio of the
// radii. False when the centres coincide or a radius is 0 or less.
bool FindCirclesDividingLine(double x1, double y1, double r1, double x2, double y2, double r2, double& lx1,
    double& ly1, double& lx2, double& ly2);
// Where a circle of radius r moving from (x1, y1) towards (x2, y2) touches the edge's line.
bool LimitCirclePositionByEdge(double x1, double y1, double x2, double y2, double ex1, double ey1, double ex2,
    double ey2, double r, double& x, double& y);
// The same, only when the contact lies on the edge segment.
bool LimitCirclePositionByEdgeSegment(double x1, double y1, double x2, double y2, double ex1, double ey1,
    double ex2, double ey2, double r, double& x, double& y);
// Where a circle of radius r1 moving along the line from (x1, y1) to (x2, y2) touches the circle of
// radius r2 centred at (cx, cy).
bool LimitCirclePositionByCircle(double x1, double y1, double x2, double y2, double r1, double cx, double cy,
    double r2, double& x, double& y);
