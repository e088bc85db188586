// The toolbox's ballistic arc; see QorSimpleProjectile.h.
#include "game/shell/QorSimpleProjectile.h"

#include <cmath>
#include <cstdlib>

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
    // A flight with no horizontal speed never passes another x: it starts at the start time.
    double a = 0;
    if (m_V0XABS > 0)
        a = viewX < endX ? (viewX - startX) / m_V0XABS : (startX - viewX) / m_V0XABS;
    m_viewTime = m_T - a;
    m_T0 = m_TStart - a;
}

void CQorSimpleProjectile::SetArcFromGravityAndTime(int x0, int y0, int x1, int y1)
{
    double delta = (double)y0 - y1;
    double rise = 4 * (2 * m_h + delta);
    double v = y0 == y1 ? m_T : (rise > 0 ? std::sqrt(8 * m_h * m_T * m_T / rise) : 0);
    m_V0Y = m_g * v / 2;
    m_R = (double)x1 - x0;
    m_V0X = m_T > 0 ? m_R / m_T : 0;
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
    double rise = 4 * (2 * m_h + ((double)y0 - y1));
    // No gravity, or an end above the arc's reach, gives no flight: it stays at the start.
    m_T = (m_g > 0 && rise > 0) ? std::sqrt(rise / m_g) : 0;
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
    double rise = 4 * (2 * m_h + ((double)y0 - y1));
    // A flight of no time has no gravity to speak of.
    m_g = m_T > 0 ? rise / (m_T * m_T) : 0;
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
    double angle = angleDegrees * 6.2831853 / 360;
    m_V0XABS = std::cos(angle) * speed;
    m_V0Y = std::sin(angle) * speed;
    m_g = gravity;
    if (m_g > 0) {
        m_h = (y0 > y1 ? y0 - y1 : 0) + m_V0Y * m_V0Y / (2 * m_g);
        double fall = 2 * (m_h - (y1 > y0 ? y1 - y0 : 0)) / m_g;
        m_T = std::sqrt(fall > 0 ? fall : 0) + m_V0Y / m_g;
    } else {
        // Without gravity a throw never comes down: no flight.
        m_h = 0;
        m_T = 0;
    }
    m_R = m_T * m_V0XABS;
    if (viewX < x1) {
        m_X0 = x1 - m_R;
        m_dir = 1;
    } else {
        m_X0 = x1 + m_R;
        m_dir = -1;
    }
    m_V0X = m_dir * m_V0XABS;
    double a = 0;
    if (m_V0XABS > 0)
        a = m_dir > 0 ? (viewX - m_X0) / m_V0XABS : (m_X0 - viewX) / m_V0XABS;
    m_viewTime = m_T - a;
    m_T0 = m_TStart - a;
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
    x = ToInt(m_X0 + m_V0X * t);
    y = ToInt(m_Y0 + m_V0Y * t - m_g * t * t / 2);
    return true;
}
