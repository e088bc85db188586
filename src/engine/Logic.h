// The logic record that drives a dynamic object: the logic function copied from a named template,
// the state number the function runs its state machine on, one-shot time and frame delays, and the
// general-purpose words, rectangles and pointers in which the function keeps its own data.
#pragma once
#include "engine/KezObj.h"
#include "platform/win/Rect.h"

class CDynamic;
class CArchiver;

// A logic function receives the object it drives; the update ignores what it returns.
typedef int (*KEZLOGICFUNC)(CDynamic*);

// Logic flags (the record's object flags): the world grid the object belongs to, and whether the
// world activates it wherever the view is.
enum {
    LOGICFLAG_BIGGRID = 0x1,
    LOGICFLAG_SMALLGRID = 0x2,
    LOGICFLAG_ALWAYSACTIVE = 0x4,
};

// The states the engine itself sets; every other number is the game's own.
enum {
    LOGICSTATE_NEW = 0,
    LOGICSTATE_KILLED = 28, // a hit took the health to 0 or below
    LOGICSTATE_REMOVING = 29, // called once just before deletion (object flag 0x80000)
    LOGICSTATE_PARKING = 30, // the world parks the object (object flag 0x100000)
    LOGICSTATE_PRESAVE = 80,
    LOGICSTATE_SAVE = 81,
    LOGICSTATE_LOAD = 82,
    LOGICSTATE_POSTLOAD = 83,
};

// An optional application object a logic record owns and saves with itself.
class CUserBase {
public:
    virtual ~CUserBase() { }
    virtual int Archive(CArchiver* archiver, int phase, DWORD a, LONG b) = 0;
    virtual DWORD GetClassCode() = 0;
};

class CLogic : public CKezObj {
public:
    CLogic(CKez* kez, DWORD id, DWORD flags);
    ~CLogic() override;

    bool IsValid() override { return m_pFunc != nullptr; }
    using CKezObj::Init;
    void Term() override;
    int GetType() override { return KEZTYPE_LOGIC; }
    // Takes the function and the logic flags and clears the delays, the first five words and the two
    // pointers; the state is left alone. Fails for a null function.
    virtual int Init(KEZLOGICFUNC func, DWORD flags);

    KEZLOGICFUNC GetFunction() const { return m_pFunc; }
    DWORD GetState() const { return m_dwState; }
    void SetState(DWORD state) { m_dwState = state; }
    DWORD GetTimeDelay() const { return m_dwTimeDelay; }
    void SetTimeDelay(DWORD ms) { m_dwTimeDelay = ms; }
    DWORD GetFrameDelay() const { return m_dwFrameDelay; }
    void SetFrameDelay(DWORD frames) { m_dwFrameDelay = frames; }
    CUserBase* GetUserClass() const { return m_pUserClass; }
    // The record owns the object from here on and deletes any earlier one.
    void SetUserClass(CUserBase* user);

    // The object this record is linked to; the engine only saves and restores the link.
    CDynamic* GetLinked() const { return m_pLinked; }
    void SetLinked(CDynamic* linked) { m_pLinked = linked; }
    const BYTE* GetUserData() const { return m_pUserData; }
    DWORD GetUserDataLength() const { return m_dwUserDataLength; }

    // The record's part of the engine state file, by phase (3 before saving, 4 save, 7 load, 8 after
    // loading), then the user object's part; 1, or 0 on any failure.
    int Archive(CArchiver* archiver, int phase, DWORD a, LONG b);

    // True while the time delay holds the call back: the frame time (at most 100 ms per frame with
    // engine flag 0x1000) comes off the delay, and the frame in which it runs out calls the function.
    bool DecTimeDelay(DWORD frameTime);
    // True while the frame delay holds the call back; each such frame counts it down by one.
    bool DecFrameDelay();
    // True when this frame's call is skipped. Frames the time delay skips do not count down the
    // frame delay.
    bool UpdateDelays(DWORD frameTime);

    // General-purpose data of the logic function. The engine clears m_nUser[0] to [4] and the
    // pointers in Init and never frees the pointers; whoever creates an object sets every other word
    // its logic reads.
    LONG m_nUser[56];
    tagRECT m_rcUser[6];
    void* m_pUser[2];

private:
    int Save(CArchiver* archiver);
    int Load(CArchiver* archiver);
    void FreeUserData();

    KEZLOGICFUNC m_pFunc;
    BYTE* m_pUserData; // filled only by a load
    CUserBase* m_pUserClass;
    DWORD m_dwState;
    DWORD m_dwTimeDelay;
    DWORD m_dwFrameDelay;
    CDynamic* m_pLinked;
    DWORD m_dwLinkedBrand; // the linked object's brand, taken just before saving
    DWORD m_dwUserDataLength;
};
