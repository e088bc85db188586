// The base of every engine object: managers, pages, pictures, sounds, logics and everything that is
// drawn. It carries an id, a flag word and the engine that owns it, and it holds the frame clock that
// the dynamic-object update advances and that logics, animations and flashing read as the frame time.
#pragma once
#include "platform/win/Object.h"
#include "platform/win/WinTypes.h"

class CKez;

// The type codes GetType answers; the object manager's lookups and the save path test them.
enum {
    KEZTYPE_OBJ = 0,
    KEZTYPE_PAGE = 1,
    KEZTYPE_VIEWPAGE = 2,
    KEZTYPE_VIRTPAGE = 3,
    KEZTYPE_SPRITE = 5,
    KEZTYPE_DOT = 6,
    KEZTYPE_TILE = 8,
    KEZTYPE_LOGIC = 9,
    KEZTYPE_IMAGE = 10,
    KEZTYPE_PIXEL = 11,
    KEZTYPE_IMAGESET = 14,
    KEZTYPE_PAGEMGR = 15,
    KEZTYPE_DYNAMICMGR = 16,
    KEZTYPE_FIXEDMGR = 17,
    KEZTYPE_IMAGEMGR = 18,
    KEZTYPE_LOGICMGR = 19,
    KEZTYPE_PALMGR = 20,
    KEZTYPE_PAL = 21,
    KEZTYPE_PROG = 22,
    KEZTYPE_WORLDMGR = 25,
    KEZTYPE_PLANE = 26,
    KEZTYPE_MULTISPRITE = 27,
    KEZTYPE_CUSTOMSPRITE = 28,
};

// The id that marks an object as not valid.
const DWORD KEZ_INVALID_ID = 0xFFFFFFFF;

class CKezObj : public CObject {
public:
    CKezObj();
    CKezObj(CKez* kez, DWORD id, DWORD flags);
    virtual ~CKezObj();
    CKezObj(const CKezObj&) = delete;
    CKezObj& operator=(const CKezObj&) = delete;

    virtual bool IsValid() { return m_pKez != nullptr && m_dwID != KEZ_INVALID_ID; }
    virtual int Init() { return 1; }
    virtual void Term() { }
    virtual int GetType() { return KEZTYPE_OBJ; }

    DWORD GetID() const { return m_dwID; }
    void SetID(DWORD id) { m_dwID = id; }
    DWORD GetFlags() const { return m_dwFlags; }
    void SetFlags(DWORD flags) { m_dwFlags = flags; }
    void SetFlag(DWORD mask) { m_dwFlags |= mask; }
    void ClearFlag(DWORD mask) { m_dwFlags &= ~mask; }
    DWORD IsFlagSet(DWORD mask) const { return m_dwFlags & mask; }
    CKez* GetKez() const { return m_pKez; }

    // The clock reading of the last clock-advancing object update, and the milliseconds between the
    // last two such readings: the frame time.
    static DWORD s_timeCur;
    static DWORD s_timeDelta;

protected:
    DWORD m_dwID;
    DWORD m_dwFlags;
    CKez* m_pKez;
};
