// A ballistic arc between two points, for flying score and token sprites and fireworks: set up by
// flight time and apex height, by gravity and apex height, or by throw angle and speed. Times are
// game milliseconds, positions pixels; the base class measures y upwards, and the flipped variant
// mirrors it for the screen, where y grows downwards.
#pragma once
#include "lib/funcs/QorFuncBaseTXY.h"

class CQorFuncSimpProjectile : public CQorFuncBaseTXYInt {
public:
    CQorFuncSimpProjectile();
    ~CQorFuncSimpProjectile() override { }
    void Term() { m_bInitialized = false; }

    // An arc from (x0, y0) to (x1, y1) taking flightMs and rising apexHeight above the start. The
    // flight is shifted in time so that it passes viewX at startMs.
    bool Init_g(int startMs, int x0, int y0, int x1, int y1, int flightMs, int apexHeight, int viewX,
        bool dontMoveBefore, bool dontMoveAfter);
    // An arc of that gravity (in millionths) and apex height; the flight time follows.
    bool Init_T(int startMs, int x0, int y0, int x1, int y1, int gravityMillionths, int apexHeight, int viewX,
        bool dontMoveBefore, bool dontMoveAfter);
    // An arc thrown at that angle and speed that lands on (x1, y1); the start x follows.
    bool Init(int startMs, int y0, int viewX, int x1, int y1, int angleDegrees, int speed, int gravity,
        bool dontMoveBefore, bool dontMoveAfter);

    using CQorFuncBaseTXYInt::GetPos;
    // False only when not set up.
    bool GetPos(int ms, int& x, int& y) override;
    // The whole flight has passed.
    bool AtEnd(int ms) const;
    // The time the flight leaves its start point, in ms.
    unsigned long GetStartTime() const { return (unsigned long)(long)(m_T0 * 1000); }

    bool IsInitialized() const { return m_bInitialized; }
    double GetGravity() const { return m_g; }
    double GetFlightTime() const { return m_T; }
    double GetStartX() const { return m_X0; }
    double GetViewTime() const { return m_viewTime; }

protected:
    static double convTime(int ms) { return ms / 1000.0; }
    // Shifts the flight so that it passes viewX at the start time.
    void SetViewShift(int viewX, double startX, double endX);

    bool m_bInitialized;
    bool m_bDontMoveBeforeTime;
    bool m_bDontMoveAfterTime;
    double m_R; // horizontal distance
    double m_T; // flight time, s
    double m_h; // apex height
    double m_g; // gravity
    double m_T0; // when the flight leaves the start point
    double m_TStart;
    double m_X0, m_Y0;
    double m_V0X, m_V0Y; // y upwards
    double m_V0XABS;
    double m_endX, m_endY;
    double m_dir; // +1 right, -1 left; set by the angle-and-speed set-up
    double m_viewTime; // flight left after the view point
};

class CQorFuncSimpProjectileYFlip : public CQorFuncSimpProjectile {
public:
    CQorFuncSimpProjectileYFlip()
        : m_nFlipY(0)
    {
    }

    // Screen coordinates: apexY is the screen y of the top of the arc.
    bool Init_g(int flipY, int startMs, int x0, int y0, int x1, int y1, int flightMs, int apexY, int viewX,
        bool dontMoveBefore, bool dontMoveAfter);
    bool Init_g(int flipY, int startMs, int x0, int y0, int x1, int y1, int flightMs, int apexY,
        bool dontMoveBefore, bool dontMoveAfter);

    using CQorFuncSimpProjectile::GetPos;
    bool GetPos(int ms, int& x, int& y) override;

private:
    int m_nFlipY;
};
