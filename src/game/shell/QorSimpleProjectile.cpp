// The toolbox's ballistic arc; see QorSimpleProjectile.h.
#include "game/shell/QorSimpleProjectile.h"

#include "lib/funcs/QorBallistic.h"

#include <cmath>

namespace {

// A position far outside the int range (a flight asked about long after it ended) is held at the
// range's ends rather than converted past them.
int ToInt(double v)
{
    if (!(v > -2147483648.0))
        return v != v ? 0 : -2147483647 - 1;
    if (v >= 2147483647.0)
        return 2147483647;
    return (int)v;
}

} // namespace

void CQorSimpleProjectile::Term()
{
    m_bInitialized = false;
    m_R = m_T = m_h = m_g = 0;
    m_T0 = m_TStart = 0;
    m_X0 = m_Y0 = 0;
    m_V0X = m_V0Y = m_V0XABS = 0;
    m_endX = m_endY = 0;
    m_dir = 1;
    m_viewTime = 0;
}

void CQorSimpleProjectile::SetViewShift(int viewX, double startX, double endX)
{
    double a = ballistic::ViewLead(viewX, startX, endX, m_V0XABS);
    m_viewTime = m_T - a;
    m_T0 = m_TStart - a;
}

void CQorSimpleProjectile::SetArcFromGravityAndTime(int x0, int y0, int x1, int y1)
{
    m_V0Y = ballistic::UpSpeed(m_g, m_h, m_T, y0, y1);
    m_R = (double)x1 - x0;
    m_V0X = ballistic::AcrossSpeed(m_R, m_T);
    m_V0XABS = std::fabs(m_V0X);
}

bool CQorSimpleProjectile::Init_T(
    unsigned long startMs, int x0, int y0, int x1, int y1, int gravityMillionths, int apexHeight, int viewX)
{
    Term();
    m_TStart = convTime(startMs);
    m_X0 = x0;
    m_Y0 = y0;
    m_endX = x1;
    m_endY = y1;
    m_g = gravityMillionths / 1000000.0;
    m_h = apexHeight;
    // No gravity, or an end above the arc's reach, gives no flight: it stays at the start.
    m_T = ballistic::FlightTimeForGravity(m_g, m_h, y0, y1);
    SetArcFromGravityAndTime(x0, y0, x1, y1);
    SetViewShift(viewX, x0, x1);
    m_bInitialized = true;
    return true;
}

bool CQorSimpleProjectile::Init_g(
    unsigned long startMs, int x0, int y0, int x1, int y1, int flightMs, int apexHeight, int viewX)
{
    Term();
    m_TStart = convTime(startMs);
    m_X0 = x0;
    m_Y0 = y0;
    m_endX = x1;
    m_endY = y1;
    m_h = apexHeight;
    m_T = flightMs / 1000.0;
    // A flight of no time has no gravity to speak of.
    m_g = ballistic::GravityForFlightTime(m_T, m_h, y0, y1);
    SetArcFromGravityAndTime(x0, y0, x1, y1);
    SetViewShift(viewX, x0, x1);
    m_bInitialized = true;
    return true;
}

bool CQorSimpleProjectile::Init(
    unsigned long startMs, int y0, int viewX, int x1, int y1, int angleDegrees, int speed, int gravity)
{
    Term();
    m_TStart = convTime(startMs);
    m_Y0 = y0;
    m_endX = x1;
    m_endY = y1;
    m_g = gravity;
    ballistic::SThrow s = ballistic::Throw(angleDegrees, speed, m_g, y0, viewX, x1, y1);
    m_V0XABS = s.v0xAbs;
    m_V0Y = s.v0y;
    m_h = s.h;
    m_T = s.T;
    m_R = s.R;
    m_X0 = s.x0;
    m_dir = s.dir;
    m_V0X = m_dir * m_V0XABS;
    SetViewShift(viewX, m_X0, x1);
    m_bInitialized = true;
    return true;
}

bool CQorSimpleProjectile::GetPos(unsigned long ms, int& x, int& y) const
{
    if (!m_bInitialized)
        return false;
    double t = convTime(ms) - m_T0;
    if (t < 0) {
        x = ToInt(m_X0);
        y = ToInt(m_Y0);
        return true;
    }
    double px, py;
    ballistic::PosAt(m_X0, m_Y0, m_V0X, m_V0Y, m_g, t, px, py);
    x = ToInt(px);
    y = ToInt(py);
    return true;
}
