// What the engine's objects, pictures and sounds ask of the tile world (CWorldMgr), which sits above
// them and holds them: where its view shows a world point, the view's rectangle, and its main plane's
// place and map. The engine object hands the world out as this (CKez::GetWorldView), so those parts
// need not see the world's planes.
#pragma once
#include "platform/win/Rect.h"

class CWorldView {
public:
    virtual ~CWorldView() = default;

    // Moves a world point to where the main plane's view shows it; nothing without a main plane.
    virtual void WorldToLocal(int* x, int* y) const = 0;
    virtual tagRECT GetViewRect() const = 0;
    // Whether the world has a main plane (this game leaves the world empty); its position and map
    // mean something only then.
    virtual bool HasMainPlane() const = 0;
    virtual int GetMainPlanePositionX() const = 0;
    virtual tagRECT GetMainPlaneMapRect() const = 0;
    // The main plane, if there is one, lets go of the objects it parks.
    virtual void RemoveMainPlaneObjects() = 0;
};
