// The owner of the fixed objects: tiles and pixels stamped once into the work and back pages, so
// they stay on screen without being redrawn each frame. This is its least form, enough for the engine
// to start, draw a frame and stop; the fixed objects complete it.
#pragma once
#include "engine/KezObj.h"

class CVirtPage;

class CFixedMgr : public CKezObj {
public:
    CFixedMgr(CKez* kez, DWORD id, DWORD flags)
        : CKezObj(kez, id, flags)
    {
    }

    int GetType() override { return KEZTYPE_FIXEDMGR; }
    // Paints the new fixed objects into both pages; there are none yet.
    void Draw(CVirtPage*, CVirtPage*) { }
};
