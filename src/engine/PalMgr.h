// The owner of the engine's palettes, named 256-colour tables. This is its least form, enough for
// the engine to start and stop; the palettes complete it.
#pragma once
#include "engine/KezObj.h"

class CPalMgr : public CKezObj {
public:
    CPalMgr(CKez* kez, DWORD id, DWORD flags)
        : CKezObj(kez, id, flags)
    {
    }

    int GetType() override { return KEZTYPE_PALMGR; }
};
