// A dynamic object with no picture: only its logic runs, each frame, in Z order with the others. The
// game uses programs for timers and sequencers that drive other objects.
#pragma once
#include "engine/Dynamic.h"

class CProg : public CDynamic {
public:
    CProg(CKez* kez, DWORD id, DWORD flags)
        : CDynamic(kez, id, flags)
    {
    }

    int GetType() override { return KEZTYPE_PROG; }
    using CDynamic::Init;
    virtual int Init(int z, CLogic* logicTemplate) { return CDynamic::Init(0, 0, z, logicTemplate); }
    void Draw(CVirtPage*) override { }
    void Erase(CVirtPage*, CVirtPage*) override { }
    void Swap(CViewPage*, CVirtPage*, CVirtPage*) override { }
    void SwapSafe(CViewPage*, CVirtPage*, CVirtPage*) override { }
};
