// A sprite of a kind the application defines; the engine state file records the class code it
// answers, so that the application can build the same kind again when the file is loaded.
#pragma once
#include "engine/Sprite.h"

class CCustomSprite : public CSprite {
public:
    CCustomSprite(CKez* kez, DWORD id, DWORD flags)
        : CSprite(kez, id, flags)
    {
    }

    int GetType() override { return KEZTYPE_CUSTOMSPRITE; }
    virtual DWORD GetClassCode() = 0;
};
