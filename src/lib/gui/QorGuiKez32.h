// What the engine-drawn controls share: the rectangle a picture gives a control centred on a point,
// the frame each look uses, the click sound and the sprite found again by its brand.
#pragma once
#include "platform/win/Rect.h"

class CDynamic;
class CImageSet;
class CKez;
class CSprite;

// Frames of a control's image set.
enum {
    QORGUI_FRAME_NORMAL = 1, // button up, two-state control off, slider thumb
    QORGUI_FRAME_PRESSED = 2, // button held, two-state control on; slider track
    QORGUI_FRAME_DISABLED = 3,
    QORGUI_FRAME_HILITE = 4, // pointer over it, or the highlighted half of a flash
};

namespace qorgui {

// The set's first picture's size; false without a set or picture.
bool FirstImageSize(CImageSet* set, int* w, int* h);
// A w x h rectangle whose centre is (x, y), rounded up and left for even sizes.
tagRECT RectAround(int x, int y, int w, int h);
// The set of that name in the engine, null without engine, name or set.
CImageSet* FindSet(CKez* kez, const char* name);
// Plays the shared button click; false without an engine or its sound manager.
bool PlayClick(CKez* kez);
// The live sprite of that brand, null once the engine has deleted it or has stopped.
CSprite* SpriteFromBrand(CKez* kez, int brand);
// Registers a logic with the engine unless it already has one of that name.
bool EnsureLogic(CKez* kez, int (*func)(CDynamic*), const char* name);

} // namespace qorgui
