// The owner and runner of every dynamic object (sprites, multi-sprites, dots, programs). Once per
// frame it runs each object's logic in ascending Z, then deletes the objects marked for removal and
// re-sorts those whose Z changed; the draw step paints them into the work page lowest Z first. It
// also finds objects by id or brand, and carries the dormant hit detection and the hand-off of
// objects to the world's object grids.
#pragma once
#include <vector>

#include "engine/Dynamic.h"
#include "platform/win/List.h"
#include "platform/win/Map.h"

class CSprite;
class CMultiSprite;
class CProg;
class CDot;
class CCustomSprite;
class CArchiver;

// The manager's own object flags switch debug overlays on: the hit, attack and move boxes of every
// object that has one, and a cross-hair at every set position.
enum {
    DYNMGRFLAG_SHOWHITBOXES = 0x10000,
    DYNMGRFLAG_SHOWATTACKBOXES = 0x20000,
    DYNMGRFLAG_SHOWMOVEBOXES = 0x40000,
    DYNMGRFLAG_SHOWPOSITIONS = 0x100000,
};

class CDynamicMgr : public CKezObj {
public:
    CDynamicMgr(CKez* kez, DWORD id, DWORD flags);
    ~CDynamicMgr() override;

    int Init() override { return 1; }
    void Term() override;
    int GetType() override { return KEZTYPE_DYNAMICMGR; }
    // One frame of logic: with advanceClock the frame clock moves on first, else the last frame
    // time is used again.
    virtual int Update(int advanceClock);
    virtual void Draw(CVirtPage* page);
    virtual void Erase(CVirtPage* work, CVirtPage* back);
    virtual void Swap(CViewPage* view, CVirtPage* work, CVirtPage* back);
    virtual void SwapSafe(CViewPage* view, CVirtPage* work, CVirtPage* back);
    virtual void ClearEraseInfo();
    virtual void FreeAll();
    virtual void DetectHits();

    // Creation. Each returns null when the logic is not registered (or the template is null or has
    // no function); with object flag 0x200000 the new object's logic runs once before it returns.
    CSprite* AddSprite(DWORD id, int x, int y, int z, CLogic* logicTemplate, DWORD flags);
    CSprite* AddSprite(DWORD id, int x, int y, int z, const char* logicName, DWORD flags);
    // Inserts a sprite the caller built and initialised; its logic is neither checked nor called.
    int AddSprite(CSprite* sprite);
    // Initialises and inserts an application-built sprite with the named logic and these flags.
    int AddCustomSprite(CCustomSprite* sprite, int x, int y, int z, const char* logicName, DWORD flags);
    CMultiSprite* AddMultiSprite(DWORD id, int x, int y, int z, CLogic* logicTemplate, DWORD flags);
    CMultiSprite* AddMultiSprite(DWORD id, int x, int y, int z, const char* logicName, DWORD flags);
    CProg* AddProg(DWORD id, int z, CLogic* logicTemplate, DWORD flags);
    CProg* AddProg(DWORD id, int z, const char* logicName, DWORD flags);
    CDot* AddDot(DWORD id, int x, int y, int z, CLogic* logicTemplate, BYTE pixel, DWORD flags);
    CDot* AddDot(DWORD id, int x, int y, int z, const char* logicName, BYTE pixel, DWORD flags);

    // Places the object by Z, behind those of equal Z; objects pending a re-sort are stepped over.
    void Insert(CDynamic* object, int addToMaps);
    // Deletes one object at once. Logic functions mark objects with CDynamic::Remove instead.
    void Remove(CDynamic* object);
    void UpdateZOrder(CDynamic* object);
    void RemoveAll() { FreeAll(); }
    // Deletes every marked object at once; never while Update walks the list.
    void RemoveAllFlagged();
    // Deletes every object without object flag 0x200, calling no logic.
    void RemoveAllNonFlagged();

    // Lookups in list order (ascending Z); all find nothing while the engine is not running.
    CDynamic* GetDynamicFromID(DWORD id) const;
    CSprite* GetSpriteFromID(DWORD id) const;
    CSprite* GetSpriteFromID(DWORD id, const CLogic* logicTemplate) const;
    CSprite* GetSpriteFromID(DWORD id, const char* logicName) const;
    CSprite* GetSpriteFromID(DWORD id, DWORD hitType) const;
    CDynamic* GetDynamicFromBrand(DWORD brand) const;
    CSprite* GetSpriteFromBrand(DWORD brand) const;
    int IsUniqueID(DWORD id) const;
    int GetNumIDs(DWORD id) const;

    CDynamic* GetActiveDynamicFromBrand(DWORD brand) const;
    bool IsDynamicActive(DWORD brand) const { return GetActiveDynamicFromBrand(brand) != nullptr; }
    CDynamic* GetWorldDynamicFromBrand(DWORD brand) const;
    bool ExistDynamic(DWORD brand) const { return GetWorldDynamicFromBrand(brand) != nullptr; }

    // Sprites and multi-sprites in list order. There is one cursor: a walk started inside another
    // restarts it.
    CSprite* GetFirstSprite();
    CSprite* GetNextSprite();
    CObList* GetDynamics() { return &m_list; }
    int GetNumDynamics() const { return m_list.GetCount(); }
    DWORD CalcListCRC() const;
    // Looks for a Z that falls along the list (objects pending a re-sort aside); always 1.
    int ValidateDynamicZs() const;

    // The objects' part of the engine state file: every object the manager knows (parked ones too)
    // except those flagged 0x4000000, in the world map's order.
    int GetNumDynamicsToSave() const;
    int WriteObjectHeaders(CArchiver* archiver);
    int BroadcastArchive(CArchiver* archiver, int phase, DWORD value);
    int WriteObjects(CArchiver* archiver, DWORD value);
    // Builds the objects the headers describe, each with the brand it had.
    int ReadObjectHeaders(CArchiver* archiver, int count);
    int ReadObjects(CArchiver* archiver, int count, DWORD value);

    // The world's object grids take objects over and give them back.
    void RemoveObjectFromObjMgr(POSITION pos, CDynamic* object);
    void GiveObjectToObjMgr(POSITION pos, CDynamic* object);
    void AddObjectToWorldMap(CDynamic* object);
    int RemoveAllInactive();

private:
    bool IsRunning() const;
    // Inserts a freshly built object, or deletes it when its Init failed.
    CDynamic* Adopt(CDynamic* object, int initResult);
    void Unlink(CDynamic* object);
    void ForgetBrand(CDynamic* object);
    void CallRemovingLogic(CDynamic* object);
    void DetectHit(CDynamic* a, CDynamic* b);
    void DrawOverlays(CVirtPage* page, CDynamic* object);
    std::vector<CDynamic*> ObjectsToSave() const;
    CDynamic* CreateFromHeader(CArchiver* archiver, DWORD type, DWORD id, DWORD classCode, int x, int y,
        int z, const char* logicName);
    static bool IsHit(CDynamic* a, CDynamic* b);

    CObList m_list;
    CMapPtrToPtr m_mapActive;
    CMapPtrToPtr m_mapWorld;
    POSITION m_posSprite;
    // Scratch lists of one update, kept so that a frame allocates only when they grow.
    std::vector<CDynamic*> m_collRemoves;
    std::vector<CDynamic*> m_collZOrders;
};
