// The timed point list: insertion in time order, the relative and speed-based forms, and the
// cursor-driven lookup with linear interpolation and looping.
#include "lib/funcs/QorFuncPointList.h"

#include <cmath>
#include <new>

// The array pointer must be null before Term runs, because Term deletes it.
CQorFuncPointList::CQorFuncPointList()
    : m_aryPoints(nullptr)
{
    Term();
}

CQorFuncPointList::~CQorFuncPointList()
{
    Term();
}

// Any earlier points are dropped first, even if this call then fails. A failed set-up leaves the
// list uninitialised, and both AddPoint and GetPos then return false.
bool CQorFuncPointList::Init(double startTime, double addPointTSub, bool loop, int maxPoints)
{
    Term();
    if (maxPoints <= 0)
        return false;
    m_aryPoints = new (std::nothrow) PointTXY[maxPoints];
    if (!m_aryPoints)
        return false;
    m_nStartTime = startTime;
    m_nAddPointTSub = addPointTSub;
    m_bLoop = loop;
    m_nMaxPoints = maxPoints;
    m_bInitialized = true;
    return true;
}

void CQorFuncPointList::Term()
{
    delete[] m_aryPoints;
    m_aryPoints = nullptr;
    m_bInitialized = false;
    m_nStartTime = 0;
    m_nAddPointTSub = 0;
    m_bLoop = false;
    m_bDone = false;
    m_nLoopTimeAdjust = 0;
    m_nMaxPoints = 0;
    m_nNumPoints = 0;
    m_nAryPos = 0;
}

bool CQorFuncPointList::AddPoint(double t, double x, double y)
{
    if (!m_bInitialized || m_nNumPoints >= m_nMaxPoints)
        return false;
    t -= m_nAddPointTSub;
    int at = m_nNumPoints;
    // Searches from the end, so points added in time order need one comparison. Adding 15 to times
    // 0, 10, 20 stops at slot 2, and 20 moves up to slot 3. An equal time is refused before
    // anything moves, which keeps the times strictly increasing for the division in GetPos.
    while (at > 0) {
        if (m_aryPoints[at - 1].t == t)
            return false;
        if (m_aryPoints[at - 1].t < t)
            break;
        at--;
    }
    for (int i = m_nNumPoints; i > at; i--)
        m_aryPoints[i] = m_aryPoints[i - 1];
    m_aryPoints[at] = { t, x, y };
    m_nNumPoints++;
    return true;
}

// The pointer goes into the array, so it is good only until the next insertion, Init or Term.
const PointTXY* CQorFuncPointList::LastWithRoom() const
{
    if (!m_bInitialized || m_nNumPoints < 1 || m_nNumPoints >= m_nMaxPoints)
        return nullptr;
    return &m_aryPoints[m_nNumPoints - 1];
}

bool CQorFuncPointList::AddPointTRel(double dt, double x, double y)
{
    const PointTXY* last = LastWithRoom();
    return last && AddPoint(last->t + dt, x, y);
}

bool CQorFuncPointList::AddPointRel(double t, double dx, double dy)
{
    const PointTXY* last = LastWithRoom();
    return last && AddPoint(t, last->x + dx, last->y + dy);
}

bool CQorFuncPointList::AddPointRelTRel(double dt, double dx, double dy)
{
    const PointTXY* last = LastWithRoom();
    return last && AddPoint(last->t + dt, last->x + dx, last->y + dy);
}

bool CQorFuncPointList::AddPointVel(double speed, double x, double y)
{
    const PointTXY* last = LastWithRoom();
    if (!last || speed <= 0)
        return false;
    // Straight-line distance: from (0, 0) to (30, 40) is 50, which at speed 25 takes 2 time units.
    double dist = std::sqrt((x - last->x) * (x - last->x) + (y - last->y) * (y - last->y));
    if (dist <= 0)
        return false;
    return AddPoint(last->t + dist / speed, x, y);
}

bool CQorFuncPointList::AddPointRelVel(double speed, double dx, double dy)
{
    const PointTXY* last = LastWithRoom();
    if (!last)
        return false;
    return AddPointVel(speed, last->x + dx, last->y + dy);
}

// Repeats the last position at a later time; interpolating between two equal positions holds the
// sprite still.
bool CQorFuncPointList::AddPause(double duration)
{
    const PointTXY* last = LastWithRoom();
    if (!last || duration <= 0)
        return false;
    return AddPoint(last->t + duration, last->x, last->y);
}

bool CQorFuncPointList::GetPos(double t, double& x, double& y)
{
    if (!m_bInitialized || m_nNumPoints < 1)
        return false;
    const PointTXY* pts = m_aryPoints;
    const int last = m_nNumPoints - 1;
    // One loop runs from the first point's time to the last one's, not from zero.
    double period = pts[last].t - pts[0].t;
    for (;;) {
        double lt = t - (m_nStartTime + m_nLoopTimeAdjust);
        int p = m_nAryPos;
        if (lt > pts[p].t) {
            // Finds the first point at or after lt, starting from the cursor. Walking both ways
            // also keeps the lookup right when points were inserted since the last call.
            while (p <= last && pts[p].t < lt)
                p++;
            if (p > last) {
                // A looping path of one point (or of no length) has nowhere to loop to.
                if (m_bLoop && period > 0) {
                    // Takes off one period and looks again. With points from 0 to 10, time 25
                    // becomes 15, then 5. The adjustment is not wound back for an earlier time,
                    // which then falls before the first point and gets its position.
                    m_nAryPos = 0;
                    m_nLoopTimeAdjust += period;
                    continue;
                }
                m_nAryPos = last;
                m_bDone = true;
                x = pts[last].x;
                y = pts[last].y;
                return true;
            }
        } else if (lt < pts[p].t) {
            // May stop with the previous point exactly at lt; the fraction below is then 0 and
            // gives that point's position.
            while (p > 0 && pts[p - 1].t > lt)
                p--;
            if (p == 0) {
                m_nAryPos = 0;
                x = pts[0].x;
                y = pts[0].y;
                return true;
            }
        }
        m_nAryPos = p;
        if (lt == pts[p].t || p == 0) {
            x = pts[p].x;
            y = pts[p].y;
            return true;
        }
        const PointTXY& q = pts[p - 1];
        // The share of the segment already covered: between times 10 and 20, time 13 gives 0.3, so
        // x from 100 to 200 becomes 130.
        double f = (lt - q.t) / (pts[p].t - q.t);
        x = q.x + (pts[p].x - q.x) * f;
        y = q.y + (pts[p].y - q.y) * f;
        return true;
    }
}
