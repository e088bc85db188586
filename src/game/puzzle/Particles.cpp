// Star bursts.
#include "game/puzzle/Particles.h"

#include <cstdlib>

#include "engine/Sprite.h"
#include "game/kit/LogicSlots.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsSprites.h"
#include "std/QorRandom.h"

namespace {

// A target along one axis: the outer band's middle half for a start in the inner's middle half,
// else the part of the outer band on the start's side.
int Target(int start, int innerLow, int innerHigh, int outerLow, int outerHigh)
{
    int centre = (innerLow + innerHigh) / 2;
    if (abs(start - centre) < (innerHigh - innerLow + 1) / 4) {
        int q = (outerHigh - outerLow + 1) / 4;
        return Qor_GetRandom(outerLow + q, outerHigh - q);
    }
    if (start < centre)
        return Qor_GetRandom(outerLow, innerLow);
    return Qor_GetRandom(innerHigh, outerHigh);
}

} // namespace

int Particles_AddRandomInToOut(int count, int speed, int z, tagRECT& inner, tagRECT& outer,
    unsigned long /*spare*/, unsigned long maxDelay, const char* setName, int frame, bool animateFrames,
    bool fadeAlpha)
{
    if (count <= 0)
        return 0;
    for (int i = 0; i < count; i++) {
        int sx = Qor_GetRandom(inner.left, inner.right);
        int sy = Qor_GetRandom(inner.top, inner.bottom);
        int tx = Target(sx, inner.left, inner.right, outer.left, outer.right);
        int ty = Target(sy, inner.top, inner.bottom, outer.top, outer.bottom);
        DWORD t0 = g_dwGameTime;
        if (maxDelay != 0)
            t0 = (DWORD)Qor_GetRandom((int)g_dwGameTime, (int)(g_dwGameTime + maxDelay));
        // A speed of 0 or less would never arrive: such a sprite lands at once.
        DWORD flight = speed > 0 ? (DWORD)((abs(sx - tx) + abs(sy - ty)) * 1000 / speed) : 0;
        CSprite* sprite = Utils_AddDirectFlyingAlphaSprite(
            sx, sy, tx, ty, z, t0, t0 + flight, setName, frame, 0, animateFrames, 0, 0);
        if (!sprite || !sprite->GetLogic())
            continue;
        LogicSlots slots(sprite->GetLogic());
        slots.m_nValue2 = fadeAlpha ? 1 : 0;
    }
    return count;
}
