// A sprite that shows no picture of its own but draws a list of child sprites together; the game's
// number displays are built on it. This is its least form, enough for the object manager to create
// and tell it apart from plain sprites; the child list completes it.
#pragma once
#include "engine/Sprite.h"

class CMultiSprite : public CSprite {
public:
    CMultiSprite(CKez* kez, DWORD id, DWORD flags)
        : CSprite(kez, id, flags)
    {
    }

    int GetType() override { return KEZTYPE_MULTISPRITE; }
};
