// The ballistic arcs: their three set-ups, the view shift and the position at a time.
#include "lib/funcs/QorFuncSimpProjectile.h"

#include "lib/funcs/QorBallistic.h"

#include <cmath>
#include <cstdlib>

CQorFuncSimpProjectile::CQorFuncSimpProjectile()
    : m_bInitialized(false)
    , m_bDontMoveBeforeTime(false)
    , m_bDontMoveAfterTime(false)
    , m_R(0)
    , m_T(0)
    , m_h(0)
    , m_g(0)
    , m_T0(0)
    , m_TStart(0)
    , m_X0(0)
    , m_Y0(0)
    , m_V0X(0)
    , m_V0Y(0)
    , m_V0XABS(0)
    , m_endX(0)
    , m_endY(0)
    , m_dir(1)
    , m_viewTime(0)
{
}

// Needs m_T, m_TStart and m_V0XABS, so each set-up calls it last. A start time of 5 s, a lead of
// 0.5 s and a flight of 2 s make the sprite leave at 4.5 s, with 1.5 s left after the view point.
void CQorFuncSimpProjectile::SetViewShift(int viewX, double startX, double endX)
{
    double a = ballistic::ViewLead(viewX, startX, endX, m_V0XABS);
    m_viewTime = m_T - a;
    m_T0 = m_TStart - a;
}

bool CQorFuncSimpProjectile::Init_g(int startMs, int x0, int y0, int x1, int y1, int flightMs, int apexHeight,
    int viewX, bool dontMoveBefore, bool dontMoveAfter)
{
    m_TStart = convTime(startMs);
    m_T = convTime(flightMs);
    m_X0 = x0;
    m_Y0 = y0;
    m_endX = x1;
    m_endY = y1;
    m_bDontMoveBeforeTime = dontMoveBefore;
    m_bDontMoveAfterTime = dontMoveAfter;
    m_h = std::abs(apexHeight);
    m_R = x1 - x0;
    // How far the sprite falls from the apex to the end.
    double d = std::fabs(y0 + m_h - y1);
    double w;
    if (y0 == y1)
        w = m_T / 2;
    else if (d > 0 && m_h > 0)
        w = m_T / (std::sqrt(d / m_h) + 1);
    else
        w = m_T;
    m_g = w > 0 ? 2 * m_h / (w * w) : 0;
    m_V0Y = m_g * w;
    m_V0X = ballistic::AcrossSpeed(m_R, m_T);
    m_V0XABS = std::fabs(m_V0X);
    SetViewShift(viewX, x0, x1);
    m_bInitialized = true;
    return true;
}

bool CQorFuncSimpProjectile::Init_T(int startMs, int x0, int y0, int x1, int y1, int gravityMillionths,
    int apexHeight, int viewX, bool dontMoveBefore, bool dontMoveAfter)
{
    m_TStart = convTime(startMs);
    m_X0 = x0;
    m_Y0 = y0;
    m_endX = x1;
    m_endY = y1;
    m_bDontMoveBeforeTime = dontMoveBefore;
    m_bDontMoveAfterTime = dontMoveAfter;
    m_g = gravityMillionths / 1000000.0;
    m_h = apexHeight;
    m_R = x1 - x0;
    // No gravity, or an end above the arc's reach, gives no flight: it stays at the start.
    m_T = ballistic::FlightTimeForGravity(m_g, m_h, y0, y1);
    // The speeds depend on the flight time, so m_T must be solved first.
    m_V0Y = ballistic::UpSpeed(m_g, m_h, m_T, y0, y1);
    m_V0X = ballistic::AcrossSpeed(m_R, m_T);
    m_V0XABS = std::fabs(m_V0X);
    SetViewShift(viewX, x0, x1);
    m_bInitialized = true;
    return true;
}

bool CQorFuncSimpProjectile::Init(int startMs, int y0, int viewX, int x1, int y1, int angleDegrees, int speed,
    int gravity, bool dontMoveBefore, bool dontMoveAfter)
{
    m_TStart = convTime(startMs);
    m_Y0 = y0;
    m_endX = x1;
    m_endY = y1;
    m_bDontMoveBeforeTime = dontMoveBefore;
    m_bDontMoveAfterTime = dontMoveAfter;
    // Whole units here, not the millionths Init_T takes. Throw reads it, so it is set before that
    // call.
    m_g = gravity;
    ballistic::SThrow s = ballistic::Throw(angleDegrees, speed, m_g, y0, viewX, x1, y1);
    m_V0XABS = s.v0xAbs;
    m_V0Y = s.v0y;
    m_h = s.h;
    m_T = s.T;
    // Unsigned, with the direction in m_dir; the other two set-ups keep the sign in m_R and leave
    // m_dir alone.
    m_R = s.R;
    m_X0 = s.x0;
    m_dir = s.dir;
    m_V0X = m_dir * m_V0XABS;
    SetViewShift(viewX, m_X0, x1);
    m_bInitialized = true;
    return true;
}

bool CQorFuncSimpProjectile::GetPos(int ms, int& x, int& y)
{
    if (!m_bInitialized)
        return false;
    // Seconds since the sprite left its start point, not since startMs.
    double t = convTime(ms) - m_T0;
    if (t < 0 && m_bDontMoveBeforeTime) {
        x = (int)m_X0;
        y = (int)m_Y0;
    } else if (t >= m_T && m_bDontMoveAfterTime) {
        // Returns the given end point itself, so rounding in the arc cannot leave the sprite a
        // pixel off. Without the two flags the arc is extended before its start and past its end.
        x = (int)m_endX;
        y = (int)m_endY;
    } else {
        double px, py;
        ballistic::PosAt(m_X0, m_Y0, m_V0X, m_V0Y, m_g, t, px, py);
        x = (int)px;
        y = (int)py;
    }
    return true;
}

// Strictly after the end: at exactly m_T GetPos may already hold the end point while this is still
// false. It does not check that the arc is set up.
bool CQorFuncSimpProjectile::AtEnd(int ms) const
{
    return convTime(ms) - m_T0 > m_T;
}

bool CQorFuncSimpProjectileYFlip::Init_g(int flipY, int startMs, int x0, int y0, int x1, int y1, int flightMs,
    int apexY, int viewX, bool dontMoveBefore, bool dontMoveAfter)
{
    m_nFlipY = flipY;
    // With flipY 600, screen y 500 becomes 100 and an apexY of 300 gives a climb of 200. The base
    // apex at 300 mirrors back to screen y 300.
    return CQorFuncSimpProjectile::Init_g(startMs, x0, flipY - y0, x1, flipY - y1, flightMs,
        std::abs(apexY - y0), viewX, dontMoveBefore, dontMoveAfter);
}

bool CQorFuncSimpProjectileYFlip::Init_g(int flipY, int startMs, int x0, int y0, int x1, int y1, int flightMs,
    int apexY, bool dontMoveBefore, bool dontMoveAfter)
{
    // Using x0 as the view point makes the lead 0, so the flight leaves at startMs.
    return Init_g(flipY, startMs, x0, y0, x1, y1, flightMs, apexY, x0, dontMoveBefore, dontMoveAfter);
}

bool CQorFuncSimpProjectileYFlip::GetPos(int ms, int& x, int& y)
{
    // The base writes its upward y here, so the caller's y stays untouched on failure.
    int by = 0;
    if (!CQorFuncSimpProjectile::GetPos(ms, x, by))
        return false;
    y = m_nFlipY - by;
    return true;
}
