// The dynamic object with a picture: it shows one frame of an image set at its position. This is
// its least form, enough for the object manager to create, find and run sprites; the picture,
// animation and sound parts complete it.
#pragma once
#include "engine/Dynamic.h"

class CSprite : public CDynamic {
public:
    CSprite(CKez* kez, DWORD id, DWORD flags)
        : CDynamic(kez, id, flags)
    {
    }

    int GetType() override { return KEZTYPE_SPRITE; }
    using CDynamic::Init;
    void Draw(CVirtPage*) override { }
    void Erase(CVirtPage*, CVirtPage*) override { }
    void Swap(CViewPage*, CVirtPage*, CVirtPage*) override { }
    void SwapSafe(CViewPage*, CVirtPage*, CVirtPage*) override { }
};
