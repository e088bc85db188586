// The scrolling tile world, which this game leaves empty: an ordered list of planes (one of them
// the main plane, on which the world's objects live), the tiles' attribute maps, the view
// rectangle on the page, the sizes of the object grids, the loader of the world file, and the
// movement of objects against the attribute maps, side view or top down.
#pragma once
#include "engine/KezObj.h"
#include "engine/world/WorldFile.h"
#include "engine/world/WorldView.h"
#include "platform/win/Array.h"
#include "platform/win/Rect.h"

class CArchiver;
class CBaseTrop;
class CDynamicMgr;
class CVirtPage;
class CDoubleTrop;
class CDynamic;
class CPlane;
class CRezItm;

// World flags.
enum {
    WORLDFLAG_DRAWBYZ = 0x1, // dynamic objects are drawn between the planes by Z
    WORLDFLAG_COMPRESSED = 0x2, // the world file's body was compressed
    WORLDFLAG_TOPDOWN = 0x4, // objects move top-down instead of side-view
};

// Move states of the side view.
enum {
    MOVESTATE_STILL = 0,
    MOVESTATE_WALK = 1,
    MOVESTATE_WALK2 = 2,
    MOVESTATE_JUMP = 3,
    MOVESTATE_FALL = 4,
    MOVESTATE_WALK5 = 5,
    MOVESTATE_CLIMB = 6,
    MOVESTATE_FREE = 7,
    MOVESTATE_AIR = 8, // jumping or falling, by direction
};

// Move flags.
enum {
    MOVEFLAG_GRABLADDER = 0x1,
    MOVEFLAG_CLIMBDOWN = 0x2,
    MOVEFLAG_ELEVATORS = 0x8,
    MOVEFLAG_CENTREONLADDER = 0x10,
};

// Movement results.
enum : DWORD {
    MOVE_STOPPED = 0x10000,
    MOVE_BLOCKED = 0x20000,
    MOVE_BLOCKED_EAST = 0x40000,
    MOVE_BLOCKED_WEST = 0x80000,
    MOVE_ON_SPECIAL = 0x100000,
    MOVE_ON_ELEVATOR = 0x200000,
    MOVE_UNMOVED = 0x400000,
    MOVE_BLOCKED_UP = 0x800000,
    MOVE_BLOCKED_DOWN = 0x1000000,
    MOVE_BUMPED = 0x2000000,
    MOVE_BUMP_NORTH = 0x10000000,
    MOVE_BUMP_EAST = 0x20000000,
    MOVE_BUMP_SOUTH = 0x40000000,
    MOVE_BUMP_WEST = 0x80000000,
};

// Elevators are the objects of this hit type; their hit box is the platform.
const DWORD KEZ_HITTYPE_ELEVATOR = 128;

// The engine's rectangle record, inclusive.
class CKezRect : public tagRECT {
public:
    CKezRect()
        : tagRECT { 0, 0, 0, 0 }
    {
    }
    CKezRect(const tagRECT& rc)
        : tagRECT(rc)
    {
    }
    void Set(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
};

class CWorldMgr : public CKezObj, public CWorldView {
public:
    CWorldMgr(CKez* kez, DWORD id, DWORD flags);
    ~CWorldMgr() override;

    bool IsValid() override;
    using CKezObj::Init;
    void Term() override;
    int GetType() override { return KEZTYPE_WORLDMGR; }
    // The view is (0, 0) to (width - 1, height - 1); the grid sizes go back to their defaults.
    virtual int Init(int width, int height);
    virtual int Init(const tagRECT* view);
    // Sets the view, then loads; on failure the manager is left terminated.
    virtual int Init(const char* path, const tagRECT* view);
    virtual int Init(CRezItm* item, const tagRECT* view);
    virtual int Init(const BYTE* data, unsigned long length, const tagRECT* view);
    virtual int Load(const char* path);
    virtual int Load(CRezItm* item);
    // Loads a world file of length bytes; 0 for a file that is not one. Planes added before a
    // failure stay until the next Load, Unload or Term.
    virtual int Load(const BYTE* data, unsigned long length);
    virtual void Unload();

    // The first 1524 bytes of a world file, or its name; 0 for a file that is too short or whose
    // header size is over 1524.
    static int GetWorldHeader(const char* path, KEZ_WORLD_FILE_HDR_struct* header);
    static int GetWorldName(const char* path, char* name, size_t nameSize);

    // Planes, in drawing order.
    CPlane* AddPlane(int tilesWide, int tilesHigh, int tileWidth, int tileHeight, int speedXPercent,
        int speedYPercent, const char* name);
    CPlane* AddPlane(const KEZ_PLANE_FILE_HDR_struct* header, const BYTE* data, unsigned long length);
    int RemovePlane(int index);
    int ReorderPlane(int from, int to);
    void SetMainPlane(int index);
    void ClearMainPlane();
    CPlane* GetPlane(int index) const;
    int GetNumPlanes() const { return m_arrPlanes.GetSize(); }
    CPlane* GetMainPlane() const { return m_pMainPlane; }
    int GetMainPlaneIndex() const { return m_nMainPlane; }
    CPlane* FindPlane(const char* name) const;
    const char* GetName() const { return m_szName; }

    void SetViewRect(const tagRECT* view);
    virtual int SetResolution(int width, int height);
    tagRECT GetViewRect() const override { return m_rcView; }
    void SetPosition(int x, int y);
    void WorldToLocal(int* x, int* y) const override;
    bool HasMainPlane() const override { return m_pMainPlane != nullptr; }
    int GetMainPlanePositionX() const override;
    tagRECT GetMainPlaneMapRect() const override;
    void RemoveMainPlaneObjects() override;

    // Draws the planes and the dynamic objects: with world flag 0x1 the objects go between the
    // planes by Z, otherwise after the planes up to the main one and before the rest.
    void Draw(CVirtPage* page, CDynamicMgr* dynamics);
    void DrawPrePlanes(CVirtPage* page);
    void DrawPostPlanes(CVirtPage* page);

    // The world's part of saved engine state: its name, then the main plane's part; 0 without a
    // main plane.
    int Archive(CArchiver* archiver, int phase, DWORD a, LONG b);

    int DeactivateObjects();
    void UpdateSizes();
    void UpdateFillColors();
    int ValidateMapTiles(char* report, size_t reportSize);

    tagSIZE GetNormalSectorSize() const { return m_szNormalSector; }
    tagSIZE GetBigSectorSize() const { return m_szBigSector; }
    tagSIZE GetSmallSectorSize() const { return m_szSmallSector; }
    tagSIZE GetNormalActivationSize() const { return m_szNormalActivation; }
    tagSIZE GetBigActivationSize() const { return m_szBigActivation; }
    tagSIZE GetSmallActivationSize() const { return m_szSmallActivation; }
    void InitSizes();

    // Attribute maps, indexed by the low 16 bits of tile values.
    CDoubleTrop* AddTrop(const KEZ_TROP_RECORD_struct* record);
    // The maps of the attribute block at offset; the number added, or -1.
    int AddTrops(const BYTE* data, unsigned long length, unsigned long offset);
    int GetNumTrops() const { return m_arrTrops.GetSize(); }
    CBaseTrop* GetTrop(int index) const;

    // Attribute queries in world pixels on the main plane; a point outside the plane is answered
    // for the nearest edge pixel, and no main plane answers open.
    int GetTropAttribFromCoord(int x, int y) const;
    int GetTropLeftRightBorderFromCoord(int x, int y, int* left, int* right) const;
    bool IsObjectOnFloor(CDynamic* object, int dx) const;
    bool IsObjectOnFloorOrLadder(CDynamic* object, int dx) const;
    bool IsObjectUnderSolid(CDynamic* object, int dy) const;
    int GetTropAtBottom(CDynamic* object, int dx) const;
    int GetTropAtTop(CDynamic* object, int dx) const;
    int IsPointInHorizontalLineOfSight(int x1, int y, int x2, unsigned long step) const;
    int MoveObjectToGround(CDynamic* object, unsigned long flags);

    // Side-view movement (top-down with world flag 0x4): moves the object towards (x, y) against
    // the attribute maps and answers the movement result bits.
    DWORD MoveObject(CDynamic* object, int x, int y, unsigned long flags);
    DWORD MoveObjectEx(CDynamic* object, int x, int y, unsigned long flags);
    DWORD MoveWalkingObject(CDynamic* object, int x, int y, unsigned long flags);
    DWORD MoveJumpingObject(CDynamic* object, int x, int y, unsigned long flags);
    DWORD MoveFallingObject(CDynamic* object, int x, int y, unsigned long flags);
    DWORD MoveClimbingObject(CDynamic* object, int x, int y, unsigned long flags);
    int MoveClimbingObjectUp(CDynamic* object, int x, int y, unsigned long flags);
    int MoveClimbingObjectDown(CDynamic* object, int x, int y, unsigned long flags);
    DWORD MoveObjectRight(CDynamic* object, int x, int y, int* newX, unsigned long flags);
    DWORD MoveObjectLeft(CDynamic* object, int x, int y, int* newX, unsigned long flags);
    int CheckObjectGround(CDynamic* object, int x, int y, unsigned long flags);
    int CheckDownwardsObjectGround(CDynamic* object, int x, int y, unsigned long flags);
    int CheckUpwardsObjectHead(CDynamic* object, int x, int y, unsigned long flags);
    int CheckObjectHead(CDynamic* object, int x, int y, unsigned long flags);
    bool CheckObjectClimb(CDynamic* object, int x, int y);
    bool GetSupportGroundTop(CDynamic* object, int x, int row, int* y);
    bool GetHeadBumpBottom(CDynamic* object, int x, int row, int* y);
    bool FindLadderTop(int x, int from, int to, int* top);
    bool IsLadderTop(int x, int y);
    bool CanObjectClimbUp(CDynamic* object, int x, int y, int* ladderX, unsigned long flags);
    bool CanObjectClimbDown(CDynamic* object, int x, int y, int* ladderX, unsigned long flags);
    bool IsObjectOnElevator(CDynamic* object, CDynamic* elevator, int x, int y, unsigned long flags);
    bool IsFallingObjectOnElevator(CDynamic* object, CDynamic* elevator, int x, int y, int* newY);
    bool IsFallingObjectOnElevator(CDynamic* object, int x, int y, int* newY, unsigned long flags);

    DWORD TopDown_MoveObjectEx(CDynamic* object, int x, int y, unsigned long flags);
    DWORD TopDown_MoveWalkingObject(CDynamic* object, int x, int y);
    DWORD TopDown_MoveObjectNorth(CDynamic* object, int x, int y, int* resultY);
    DWORD TopDown_MoveObjectSouth(CDynamic* object, int x, int y, int* resultY);
    DWORD TopDown_MoveObjectWest(CDynamic* object, int x, int y, int* resultX);
    DWORD TopDown_MoveObjectEast(CDynamic* object, int x, int y, int* resultX);
    int TopDown_FindClearWestX(CDynamic* object, int px, int py);
    int TopDown_FindClearEastX(CDynamic* object, int px, int py);
    int TopDown_FindClearNorthY(CDynamic* object, int px, int py);
    int TopDown_FindClearSouthY(CDynamic* object, int px, int py);
    bool TopDown_IsBumping(CDynamic* object, int x, int y);

private:
    void DeletePlanes();
    void DeleteTrops();
    // The side-view step's sideways part; x becomes where the object may go.
    DWORD HorizontalStep(CDynamic* object, int* x, int y, unsigned long flags);
    // The attribute top-down movement sees: a platform is open to an object with flag 0x400.
    int TopDownAttrib(CDynamic* object, int x, int y) const;

    CKezRect m_rcView; // left KEZ_NO_RECT while unset
    CPtrArray m_arrPlanes; // CPlane*, owned
    CPtrArray m_arrTrops; // CBaseTrop*, owned
    CPlane* m_pMainPlane;
    int m_nMainPlane;
    int m_nMaxStepX;
    int m_nMaxStepY;
    char m_szName[KEZ_NAME_MAX + 1];
    tagSIZE m_szNormalSector;
    tagSIZE m_szBigSector;
    tagSIZE m_szSmallSector;
    tagSIZE m_szNormalActivation;
    tagSIZE m_szBigActivation;
    tagSIZE m_szSmallActivation;
};

// True when a's move box at (x, y) would overlap b's, and they do not overlap already.
bool TopDown_IsBumpIntersecting(CDynamic* a, CDynamic* b, int x, int y);
