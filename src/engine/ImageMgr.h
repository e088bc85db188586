// The owner of the pictures and numbered image sets, looked up by name. This is its least form,
// enough for the engine to start and stop; the image sets complete it.
#pragma once
#include "engine/KezObj.h"

class CImageMgr : public CKezObj {
public:
    CImageMgr(CKez* kez, DWORD id, DWORD flags)
        : CKezObj(kez, id, flags)
    {
    }

    int GetType() override { return KEZTYPE_IMAGEMGR; }
};
