// The owner of the named animations (ANI command lists) that sprites run. This is its least form,
// enough for the engine to start and stop; the animations complete it.
#pragma once
#include "engine/KezObj.h"

class CAniMgr : public CKezObj {
public:
    CAniMgr(CKez* kez, DWORD id, DWORD flags)
        : CKezObj(kez, id, flags)
    {
    }
};
