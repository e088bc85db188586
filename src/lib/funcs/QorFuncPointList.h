// A path of timed points with straight moves between them: the letters that fly into and out of
// the phrase board and the exploding picture pieces follow one. Before its first point a path holds
// the first position and after its last the last one, unless it loops.
#pragma once
#include "lib/funcs/QorFuncBaseTXY.h"

struct PointTXY {
    double t;
    double x;
    double y;
};

class CQorFuncPointList : public CQorFuncBaseTXYDouble {
public:
    CQorFuncPointList();
    ~CQorFuncPointList() override;
    CQorFuncPointList(const CQorFuncPointList&) = delete;
    CQorFuncPointList& operator=(const CQorFuncPointList&) = delete;

    // addPointTSub is taken off every time given to AddPoint. False for maxPoints < 1.
    bool Init(double startTime, double addPointTSub, bool loop, int maxPoints);
    void Term();

    // In time order; false when not set up, full, or a point has exactly that time.
    bool AddPoint(double t, double x, double y);
    // The relative forms need a point to start from and room for one more.
    bool AddPointTRel(double dt, double x, double y);
    bool AddPointRel(double t, double dx, double dy);
    bool AddPointRelTRel(double dt, double dx, double dy);
    // The time follows from the distance at that speed; false for a speed or distance of 0 or less.
    bool AddPointVel(double speed, double x, double y);
    bool AddPointRelVel(double speed, double dx, double dy);
    // Stays at the last position for the duration.
    bool AddPause(double duration);

    using CQorFuncBaseTXYDouble::GetPos;
    bool GetPos(double t, double& x, double& y) override;

    bool IsInitialized() const { return m_bInitialized; }
    // A path that does not loop was asked for a time after its last point.
    bool IsDone() const { return m_bDone; }
    int GetNumPoints() const { return m_nNumPoints; }
    const PointTXY* GetPoint(int i) const { return i >= 0 && i < m_nNumPoints ? &m_aryPoints[i] : nullptr; }

private:
    // The last point, when there is room after it for one more; null otherwise.
    const PointTXY* LastWithRoom() const;

    bool m_bInitialized;
    double m_nStartTime;
    double m_nAddPointTSub;
    bool m_bLoop;
    bool m_bDone;
    double m_nLoopTimeAdjust; // the length of the loops completed so far
    int m_nMaxPoints;
    int m_nNumPoints;
    PointTXY* m_aryPoints; // owned, strictly increasing t
    int m_nAryPos; // where the last lookup ended: sequential lookups start there
};
