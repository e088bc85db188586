// The point record every dynamic object carries so that a world's object grids can park it.
#pragma once
#include "engine/world/ThingMgr.h"

class CDynamic;

// Lives inside its dynamic object and is never allocated alone.
class CKezThing : public CThingPoint {
public:
    CKezThing()
        : m_pDynamic(nullptr)
    {
    }
    CDynamic* GetDynamic() const { return m_pDynamic; }
    void SetDynamic(CDynamic* dynamic) { m_pDynamic = dynamic; }

private:
    CDynamic* m_pDynamic;
};
