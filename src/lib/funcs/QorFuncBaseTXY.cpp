// The converting forms of the two path bases.
#include "lib/funcs/QorFuncBaseTXY.h"

namespace {

// The int arguments select the overload the derived path computes itself, so this cannot call back
// into the converting form. The time must fit an int; 2.9 asks for time 2.
template <typename T> bool ViaInt(CQorFuncBaseTXYInt* f, T t, T& x, T& y)
{
    int ix = 0, iy = 0;
    if (!f->GetPos((int)t, ix, iy))
        return false;
    x = (T)ix;
    y = (T)iy;
    return true;
}

// The doubles start from the caller's values, so a path that succeeds without writing one hands it
// back, though converted. The outputs are assigned only after success.
template <typename T> bool ViaDouble(CQorFuncBaseTXYDouble* f, T t, T& x, T& y)
{
    double dx = (double)x, dy = (double)y;
    if (!f->GetPos((double)t, dx, dy))
        return false;
    x = (T)dx;
    y = (T)dy;
    return true;
}

} // namespace

bool CQorFuncBaseTXYInt::GetPos(long t, long& x, long& y)
{
    return ViaInt(this, t, x, y);
}

bool CQorFuncBaseTXYInt::GetPos(float t, float& x, float& y)
{
    return ViaInt(this, t, x, y);
}

bool CQorFuncBaseTXYInt::GetPos(double t, double& x, double& y)
{
    return ViaInt(this, t, x, y);
}

bool CQorFuncBaseTXYDouble::GetPos(int t, int& x, int& y)
{
    return ViaDouble(this, t, x, y);
}

bool CQorFuncBaseTXYDouble::GetPos(long t, long& x, long& y)
{
    return ViaDouble(this, t, x, y);
}

bool CQorFuncBaseTXYDouble::GetPos(float t, float& x, float& y)
{
    return ViaDouble(this, t, x, y);
}
