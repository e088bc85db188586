// Star bursts.
#include "game/puzzle/Particles.h"

#include <cstdlib>

#include "engine/DynamicMgr.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/Logic.h"
#include "engine/Sprite.h"
#include "game/shell/PuzzleShellSeam.h"
#include "game/shell/ShellGlobals.h"
#include "lib/std/QorRandom.h"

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
    CDynamicMgr* dynamics = g_Kez.GetDynamicMgr();
    CImageSet* set = (g_Kez.GetImageMgr() && setName) ? g_Kez.GetImageMgr()->GetImageSet(setName) : nullptr;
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
        if (!dynamics)
            continue;
        CSprite* sprite = dynamics->AddSprite(PARTICLE_SPRITE_ID, sx, sy, z, PARTICLE_LOGIC_NAME, 0);
        if (!sprite || !sprite->GetLogic())
            continue;
        CLogic* logic = sprite->GetLogic();
        logic->m_nUser[DFO_START_TIME] = (LONG)t0;
        logic->m_nUser[DFO_END_TIME] = (LONG)(t0 + flight);
        logic->m_nUser[DFO_START_X] = sx;
        logic->m_nUser[DFO_END_X] = tx;
        logic->m_nUser[DFO_START_Y] = sy;
        logic->m_nUser[DFO_END_Y] = ty;
        logic->m_nUser[DFO_COMMAND] = 0;
        logic->m_nUser[DFO_PARAM] = 0;
        logic->m_nUser[DFO_ALPHA] = fadeAlpha ? 1 : 0;
        logic->m_nUser[DFO_ANIMATE] = animateFrames ? 1 : 0;
        if (set)
            sprite->SetImage(set, frame);
    }
    return count;
}
