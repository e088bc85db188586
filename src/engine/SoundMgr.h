// The owner of the named sounds and their playback, with types, master volume and effects. This
// is its least form, enough for the engine to start and stop; the engine sounds complete it.
#pragma once
#include "engine/KezObj.h"

class CSoundMgr : public CKezObj {
public:
    CSoundMgr(CKez* kez, DWORD id, DWORD flags)
        : CKezObj(kez, id, flags)
    {
    }

    using CKezObj::Init;
    // Starts the sound manager; it copes with an engine that has no sound layer.
    virtual int Init(int) { return 1; }
};
