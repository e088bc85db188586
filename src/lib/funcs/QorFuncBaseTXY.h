// The paths flying sprites follow: functions from a time to a position that a sprite's logic asks
// every frame. Each path answers in int, long, float or double; a path computed in one of them
// serves the other three through converting bases.
#pragma once

class CQorFuncBaseTXY {
public:
    virtual ~CQorFuncBaseTXY() { }
    // False when the path gives no position; the outputs are then left as they were.
    virtual bool GetPos(int t, int& x, int& y) = 0;
    virtual bool GetPos(long t, long& x, long& y) = 0;
    virtual bool GetPos(float t, float& x, float& y) = 0;
    virtual bool GetPos(double t, double& x, double& y) = 0;
};

// A path computed in ints: the other forms truncate the time to an int and widen the answer.
class CQorFuncBaseTXYInt : public CQorFuncBaseTXY {
public:
    bool GetPos(int t, int& x, int& y) override = 0;
    bool GetPos(long t, long& x, long& y) override;
    bool GetPos(float t, float& x, float& y) override;
    bool GetPos(double t, double& x, double& y) override;
};

// A path computed in doubles: the other forms pass the time as a double and truncate the answer
// toward zero for int and long.
class CQorFuncBaseTXYDouble : public CQorFuncBaseTXY {
public:
    bool GetPos(int t, int& x, int& y) override;
    bool GetPos(long t, long& x, long& y) override;
    bool GetPos(float t, float& x, float& y) override;
    bool GetPos(double t, double& x, double& y) override = 0;
};
