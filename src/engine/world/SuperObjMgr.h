// The main plane's three object grids (normal, big and small objects) and the moves of objects
// between them and the dynamic-object manager: as the view moves, parked objects near it become
// active and active objects that left it are parked again, or deleted.
#pragma once
#include "engine/world/ThingMgr.h"

class CDynamic;
class CDynamicMgr;
class CKezThing;

// A grid whose records are dynamic objects; what it takes goes back into the object manager.
class CObjMgr : public CThingMgr {
public:
    void TakeThing(CThingPoint* p) override;
};

class CSuperObjMgr {
public:
    CSuperObjMgr();
    ~CSuperObjMgr();
    CSuperObjMgr(const CSuperObjMgr&) = delete;
    CSuperObjMgr& operator=(const CSuperObjMgr&) = delete;

    int Init(CDynamicMgr* mgr, const tagRECT* world, const tagSIZE* normalSector, const tagSIZE* bigSector,
        const tagSIZE* smallSector, const tagSIZE* normalActivation, const tagSIZE* bigActivation,
        const tagSIZE* smallActivation);
    void Term();
    // The next ActivateObjects runs wherever it is asked.
    void Reset();
    void SetNormalActivationDimensions(const tagSIZE* size);
    void SetBigActivationDimensions(const tagSIZE* size);
    void SetSmallActivationDimensions(const tagSIZE* size);

    // Parks a new object in the grid its flags choose and enters it in the world map; 0 when its
    // position lies outside the world.
    int AddObject(CDynamic* object);
    // The parked objects around (x, y) become active; 0 when (x, y) is where the last call was.
    int ActivateObjects(int x, int y);
    // Active world objects outside their activation rectangle around (x, y) are parked or deleted.
    int DeactivateObjects(int x, int y);
    int ActivateAlwaysObjects();
    int ActivateAllObjects();
    // Empties the grids and deletes the parked objects.
    int RemoveObjects();
    int ProcessObjects(void (*fn)(CDynamic*));

    // A walk over the parked objects: normal grid, then big, then small.
    CDynamic* GetFirstDynamic();
    CDynamic* GetNextDynamic();

    CObjMgr* GetNormalGrid() const { return m_pNormal; }
    CObjMgr* GetBigGrid() const { return m_pBig; }
    CObjMgr* GetSmallGrid() const { return m_pSmall; }

private:
    CObjMgr* GridFor(CDynamic* object);
    int DeactivateObject(
        CDynamic* object, void* position, CKezThing* record, CObjMgr* grid, const tagRECT* rect);
    // Activates the parked objects of every grid that keep lives to.
    int ActivateWhere(bool (*keep)(CDynamic*));
    void DeleteObject(void* position, CDynamic* object);

    CDynamicMgr* m_pDynamicMgr;
    CObjMgr* m_pNormal;
    CObjMgr* m_pBig;
    CObjMgr* m_pSmall;
    tagSIZE m_szNormalHalf;
    tagSIZE m_szBigHalf;
    tagSIZE m_szSmallHalf;
    tagRECT m_rcWorld;
    int m_nLastX;
    int m_nLastY;
    CThingIterator m_iterator;
    CObjMgr* m_pWalked;
};
