// The objects the per-frame update runs: a Z order, a brand unique for the whole run, the object's
// own logic record, optional hit, attack and bump logics, and the fields through which the dormant
// tile world moves objects. Sprites, multi-sprites, dots and programs are its drawable kinds.
#pragma once
#include "engine/Logic.h"
#include "engine/Visual.h"
#include "engine/world/KezThing.h"
#include "platform/win/String.h"

class CVirtPage;
class CViewPage;
class CArchiver;

// Object flags of dynamic objects.
enum {
    DYNFLAG_NOHITTEST = 0x1, // left out of hit detection
    DYNFLAG_WORLDKEEPACTIVE = 0x2,
    DYNFLAG_UNHITTABLE = 0x4,
    DYNFLAG_DAMAGEHEALTH = 0x8, // a hit takes the attacker's damage off the health
    DYNFLAG_ONELEVATOR = 0x10,
    DYNFLAG_WORLDDELETE = 0x20,
    DYNFLAG_WORLDDELETEFAR = 0x40,
    DYNFLAG_NOATTACK = 0x80,
    DYNFLAG_BUMPS = 0x100,
    DYNFLAG_KEEP = 0x200, // kept by RemoveAllNonFlagged
    DYNFLAG_CROSSATTR2 = 0x400,
    DYNFLAG_UNLISTED = 0x800, // not kept in the manager's list and brand maps
    DYNFLAG_REMOVE = 0x10000, // marked for removal
    DYNFLAG_ZCHANGED = 0x20000, // re-sort pending
    DYNFLAG_WORLDCOORDS = 0x40000,
    DYNFLAG_CALLONREMOVE = 0x80000, // the logic sees state 29 once before deletion
    DYNFLAG_CALLONPARK = 0x100000,
    DYNFLAG_RUNATONCE = 0x200000, // the logic runs once as soon as the object is created
    DYNFLAG_ONATTR4 = 0x400000,
    DYNFLAG_BIGGRID = 0x800000,
    DYNFLAG_SMALLGRID = 0x1000000,
    DYNFLAG_SOUNDSIFVISIBLE = 0x2000000,
    DYNFLAG_NOTSAVED = 0x4000000,
    DYNFLAG_BYPASSSYSCOPY = 0x8000000,
};

class CDynamic : public CVisual {
public:
    CDynamic(CKez* kez, DWORD id, DWORD flags);
    ~CDynamic() override;

    bool IsValid() override { return m_pLogic != nullptr && CVisual::IsValid(); }
    using CVisual::Init;
    void Term() override;
    // Places the object and gives it the template's function and logic flags; fails when the
    // template is missing or has no function.
    virtual int Init(int x, int y, int z, CLogic* logicTemplate);
    virtual void Draw(CVirtPage* page) = 0;
    virtual void Erase(CVirtPage* work, CVirtPage* back) = 0;
    virtual void Swap(CViewPage* view, CVirtPage* work, CVirtPage* back) = 0;
    virtual void SwapSafe(CViewPage* view, CVirtPage* work, CVirtPage* back) = 0;

    CLogic* GetLogic() const { return m_pLogic; }
    // Calls the logic function once, whatever the delays.
    void UpdateLogic();
    // Calls the logic once with the given state; the earlier state comes back unless the function
    // moved on to another one.
    int CallLogicState(DWORD state);
    // Marks the object; the manager deletes it after the current (or next) update.
    void Remove() { SetFlag(DYNFLAG_REMOVE); }

    int GetZ() const { return m_nZ; }
    void SetZ(int z);
    DWORD GetBrand() const { return m_dwBrand; }
    static DWORD GetStaticBrand() { return s_dwBrand; }
    static void SetStaticBrand(DWORD brand) { s_dwBrand = brand; }

    POSITION GetPos() const { return m_pos; }
    void SetPos(POSITION pos) { m_pos = pos; }
    CKezThing* GetThing() { return &m_thing; }
    void ClearEraseInfo() { m_locErase.Term(); }
    CLocation& GetEraseLocation() { return m_locErase; }
    // out = box moved by the object's position.
    void PositionRect(const tagRECT& box, tagRECT& out) const;

    int GetMoveState() const { return m_nMoveState; }
    void SetMoveState(int state) { m_nMoveState = state; }
    DWORD GetHitType() const { return m_dwHitType; }
    void SetHitType(DWORD type) { m_dwHitType = type; }
    DWORD GetHitTypeFlags() const { return m_dwHitTypeFlags; }
    void SetHitTypeFlags(DWORD flags) { m_dwHitTypeFlags = flags; }
    DWORD GetAttackTypeFlags() const { return m_dwAttackTypeFlags; }
    void SetAttackTypeFlags(DWORD flags) { m_dwAttackTypeFlags = flags; }
    DWORD GetBumpTypeFlags() const { return m_dwBumpTypeFlags; }
    void SetBumpTypeFlags(DWORD flags) { m_dwBumpTypeFlags = flags; }
    int GetMoveResX() const { return m_nMoveResX; }
    void SetMoveResX(int res) { m_nMoveResX = res; }
    int GetMoveResY() const { return m_nMoveResY; }
    void SetMoveResY(int res) { m_nMoveResY = res; }
    void SetSpeedX(int speed) { m_nSpeedX = speed; }
    void SetSpeedY(int speed) { m_nSpeedY = speed; }
    int GetDeltaY() const { return m_nDeltaY; }
    void SetDeltaY(int dy) { m_nDeltaY = dy; }
    CDynamic* GetElevator() const { return m_pElevator; }
    void SetElevator(CDynamic* elevator) { m_pElevator = elevator; }
    int GetDamage() const { return m_nValue[3]; }
    void SetDamage(int damage) { m_nValue[3] = damage; }
    int GetHealth() const { return m_nValue[5]; }
    void SetHealth(int health) { m_nValue[5] = health; }
    void SetName(const char* name) { m_sName = name; }
    const CString& GetName() const { return m_sName; }
    // Value words 1 to 8 by index 0 to 7, as a world's object record loads them.
    void SetValue(int index, LONG value)
    {
        if (index >= 0 && index < 8)
            m_nValue[index] = value;
    }
    LONG GetValue(int index) const { return index >= 0 && index < 8 ? m_nValue[index] : 0; }
    // The box the world moves the object by, relative to its position; left KEZ_NO_RECT for none.
    void SetMoveBox(const tagRECT& box) { m_rcMove = box; }
    const tagRECT& GetMoveBox() const { return m_rcMove; }
    bool HasMoveBox() const { return m_rcMove.left != KEZ_NO_RECT; }
    void SetHitBox(const tagRECT& box) { m_rcHit = box; }
    void SetAttackBox(const tagRECT& box) { m_rcAttack = box; }
    const tagRECT& GetHitBox() const { return m_rcHit; }
    const tagRECT& GetAttackBox() const { return m_rcAttack; }

    // Extra logics run on hits, attacks and bumps; each replaces an earlier one of its kind. 0 for a
    // null template or a name that is not registered, which leaves the earlier logic in place.
    int SetHitLogic(CLogic* logicTemplate);
    int SetHitLogic(const char* name);
    int SetAttackLogic(CLogic* logicTemplate);
    int SetAttackLogic(const char* name);
    int SetBumpLogic(CLogic* logicTemplate);
    int SetBumpLogic(const char* name);
    CDynamic* GetHitSource() const { return m_pHitSource; }
    CDynamic* GetAttackTarget() const { return m_pAttackTarget; }
    CDynamic* GetBumpTarget() const { return m_pBumpTarget; }

    // The object's part of the engine state file by phase (3 before saving, 4 save, 7 load, 8 after
    // loading), each followed by a call of its logic with state 80 to 83, then its logic record's part.
    virtual int Archive(CArchiver* archiver, int phase, DWORD a, LONG b);

    void DoHit(CDynamic* other);
    int DoAttack(CDynamic* other);
    int DoBump(CDynamic* other);

protected:
    int SaveRecord(CArchiver* archiver);
    int LoadRecord(CArchiver* archiver);
    int SetExtraLogic(CLogic*& extra, CLogic* logicTemplate);
    CLogic* FindLogic(const char* name) const;

    int m_nZ;
    POSITION m_pos;
    CLogic* m_pLogic;
    CLogic* m_pHitLogic;
    CDynamic* m_pHitSource;
    CLogic* m_pAttackLogic;
    CDynamic* m_pAttackTarget;
    CLogic* m_pBumpLogic;
    CDynamic* m_pBumpTarget;
    CDynamic* m_pElevator;
    CKezThing m_thing;
    CLocation m_locErase;
    CString m_sName;
    int m_nMoveState;
    DWORD m_dwHitType;
    DWORD m_dwHitTypeFlags;
    DWORD m_dwAttackTypeFlags;
    DWORD m_dwBumpTypeFlags;
    int m_nMoveResX;
    int m_nMoveResY;
    int m_nStartX;
    int m_nStartY;
    int m_nStartZ;
    LONG m_nValue[8]; // [3] is the damage, [5] the health
    tagRECT m_rcMove;
    tagRECT m_rcHit;
    tagRECT m_rcAttack;
    int m_nSpeedX;
    int m_nSpeedY;
    int m_nDeltaY;
    DWORD m_dwElevatorBrand; // filled only while saving
    DWORD m_dwBrand;

    // The next brand; brands are never reused during a run.
    static DWORD s_dwBrand;
};
