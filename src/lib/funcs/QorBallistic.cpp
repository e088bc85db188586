// The ballistic arithmetic; see QorBallistic.h.
#include "lib/funcs/QorBallistic.h"

#include <cmath>

namespace ballistic {

// Gravity times the square of the flight time. Level ends with apexHeight 50 give 400.
double Rise(double apexHeight, int y0, int y1)
{
    return 4 * (2 * apexHeight + ((double)y0 - y1));
}

// Inverts Rise: 400 under gravity 100 gives 2 seconds. The test on rise keeps a negative value out
// of the square root.
double FlightTimeForGravity(double g, double apexHeight, int y0, int y1)
{
    double rise = Rise(apexHeight, y0, y1);
    return (g > 0 && rise > 0) ? std::sqrt(rise / g) : 0;
}

double GravityForFlightTime(double flightTime, double apexHeight, int y0, int y1)
{
    return flightTime > 0 ? Rise(apexHeight, y0, y1) / (flightTime * flightTime) : 0;
}

// v is twice the climb time. Between level ends that is the whole flight: gravity 100 over 2
// seconds gives 100.
double UpSpeed(double g, double apexHeight, double flightTime, int y0, int y1)
{
    double rise = Rise(apexHeight, y0, y1);
    double v
        = y0 == y1 ? flightTime : (rise > 0 ? std::sqrt(8 * apexHeight * flightTime * flightTime / rise) : 0);
    return g * v / 2;
}

double AcrossSpeed(double distance, double flightTime)
{
    return flightTime > 0 ? distance / flightTime : 0;
}

SThrow Throw(int angleDegrees, int speed, double gravity, int y0, int viewX, int x1, int y1)
{
    SThrow s;
    double angle = angleDegrees * 6.2831853 / 360;
    s.v0xAbs = std::cos(angle) * speed;
    s.v0y = std::sin(angle) * speed;
    if (gravity > 0) {
        // The height is measured from the lower end, so a start above y1 adds its drop.
        s.h = (y0 > y1 ? y0 - y1 : 0) + s.v0y * s.v0y / (2 * gravity);
        double fall = 2 * (s.h - (y1 > y0 ? y1 - y0 : 0)) / gravity;
        // Fall time plus climb time. Up speed 100 under gravity 100 from 150 above y1: h is 200,
        // the fall takes 2 seconds, the climb 1, so T is 3.
        s.T = std::sqrt(fall > 0 ? fall : 0) + s.v0y / gravity;
    } else {
        // Without gravity a throw never comes down: no flight.
        s.h = 0;
        s.T = 0;
    }
    s.R = s.T * s.v0xAbs;
    if (viewX < x1) {
        s.x0 = x1 - s.R;
        s.dir = 1;
    } else {
        s.x0 = x1 + s.R;
        s.dir = -1;
    }
    return s;
}

// A negative result means viewX lies behind the start.
double ViewLead(int viewX, double startX, double endX, double v0xAbs)
{
    // A flight with no horizontal speed never passes another x: it starts at the start time.
    if (!(v0xAbs > 0))
        return 0;
    return viewX < endX ? (viewX - startX) / v0xAbs : (startX - viewX) / v0xAbs;
}

void PosAt(double x0, double y0, double v0x, double v0y, double g, double t, double& x, double& y)
{
    x = x0 + v0x * t;
    y = y0 + v0y * t - g * t * t / 2;
}

} // namespace ballistic
