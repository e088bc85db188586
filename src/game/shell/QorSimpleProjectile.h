// A ballistic arc between two points with times in unsigned milliseconds: the toolbox's plain form of
// the motion paths' projectile, without the hold-before and hold-after choices. y is measured upwards.
#pragma once

class CQorSimpleProjectile {
public:
    CQorSimpleProjectile() { Term(); }
    void Term();

    // An arc of that gravity (in millionths) and apex height above the start; the flight time follows.
    bool Init_T(unsigned long startMs, int x0, int y0, int x1, int y1, int gravityMillionths, int apexHeight,
        int viewX);
    // An arc thrown at that angle and speed that lands on (x1, y1); the start x follows.
    bool Init(
        unsigned long startMs, int y0, int viewX, int x1, int y1, int angleDegrees, int speed, int gravity);
    // An arc taking flightMs and rising apexHeight above the start.
    bool Init_g(
        unsigned long startMs, int x0, int y0, int x1, int y1, int flightMs, int apexHeight, int viewX);
    // The start point before the flight leaves it, else the arc (not held at its end). False when not
    // set up.
    bool GetPos(unsigned long ms, int& x, int& y) const;

    bool IsInitialized() const { return m_bInitialized; }
    double GetFlightTime() const { return m_T; }
    double GetGravity() const { return m_g; }
    static double convTime(unsigned long ms) { return ms / 1000.0; }

private:
    // From the start speed: the flight time left after viewX and when the flight leaves its start.
    void SetViewShift(int viewX, double startX, double endX);
    // Gravity, flight time and start speeds from the apex height and the flight time or the gravity.
    void SetArcFromGravityAndTime(int x0, int y0, int x1, int y1);

    bool m_bInitialized;
    double m_R, m_T, m_h, m_g;
    double m_T0, m_TStart;
    double m_X0, m_Y0;
    double m_V0X, m_V0Y, m_V0XABS;
    double m_endX, m_endY;
    double m_dir;
    double m_viewTime;
};
