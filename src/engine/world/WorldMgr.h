// The scrolling tile world, which this game leaves empty. This is its least form, enough for the
// engine to start, change resolution and stop; the world itself completes it.
#pragma once
#include "engine/KezObj.h"

class CWorldMgr : public CKezObj {
public:
    CWorldMgr(CKez* kez, DWORD id, DWORD flags)
        : CKezObj(kez, id, flags)
    {
    }

    int GetType() override { return KEZTYPE_WORLDMGR; }
    using CKezObj::Init;
    // Sizes the world's view to the pages.
    virtual int Init(int, int) { return 1; }
    virtual int SetResolution(int, int) { return 1; }
};
