// Logic records and their delays.
#include "engine/Logic.h"

#include <cstdio>

#include "engine/Archiver.h"
#include "engine/Dynamic.h"
#include "engine/Kez.h"

// With this engine flag a long pause shortens a time delay by at most this much per frame.
static const DWORD kMaxDelayStep = 100;

// Keeps the function that drives one dynamic object, along with its state number, its delays and
// its working data. Init takes the function and flags; UpdateDelays then tells whether a frame's
// call is skipped, asking the time delay before the frame delay. Archive works by phase, and the
// order matters: phase 3 turns the linked pointer into a brand, 4 writes it, 7 reads it back and 8
// looks the object up again. The user object and the user data block are owned and deleted here,
// while the linked object is only pointed to.
CLogic::CLogic(CKez* kez, DWORD id, DWORD flags)
    : CKezObj(kez, id, flags)
    , m_pFunc(nullptr)
    , m_pUserData(nullptr)
    , m_pUserClass(nullptr)
    , m_dwState(LOGICSTATE_NEW)
    , m_dwTimeDelay(0)
    , m_dwFrameDelay(0)
    , m_pLinked(nullptr)
    , m_dwLinkedBrand(0)
    , m_dwUserDataLength(0)
{
    // The words start at zero so that a logic that reads one its creator forgot sees 0, not noise.
    for (LONG& n : m_nUser)
        n = 0;
    for (tagRECT& rc : m_rcUser)
        rc = tagRECT { 0, 0, 0, 0 };
    m_pUser[0] = m_pUser[1] = nullptr;
}

CLogic::~CLogic()
{
    Term();
}

int CLogic::Init(KEZLOGICFUNC func, DWORD flags)
{
    // Tested before anything is changed, so a refused call leaves the record as it was.
    if (!func)
        return 0;
    m_pFunc = func;
    m_dwFlags = flags;
    FreeUserData();
    SetUserClass(nullptr);
    m_dwTimeDelay = 0;
    m_dwFrameDelay = 0;
    // Words 5 to 55 and the rectangles keep their values through a second Init.
    for (int i = 0; i < 5; i++)
        m_nUser[i] = 0;
    m_pUser[0] = m_pUser[1] = nullptr;
    return CKezObj::Init();
}

void CLogic::Term()
{
    m_pFunc = nullptr;
    FreeUserData();
    SetUserClass(nullptr);
    m_pLinked = nullptr;
    CKezObj::Term();
}

void CLogic::SetUserClass(CUserBase* user)
{
    // Setting the object already held must not delete it, or the pointer stored below would
    // dangle.
    if (m_pUserClass != user)
        delete m_pUserClass;
    m_pUserClass = user;
}

bool CLogic::DecTimeDelay(DWORD frameTime)
{
    if (m_dwTimeDelay == 0)
        return false;
    DWORD step = frameTime;
    // With the flag set, a 400 ms frame takes only 100 off a delay of 250 and leaves 150; without
    // it the delay would end at once.
    if (step > kMaxDelayStep && m_pKez && m_pKez->IsFlagSet(KEZFLAG_CAPDELAYSTEP))
        step = kMaxDelayStep;
    // With a delay of 50 and frames of 20 ms, the first two calls leave 30 and 10 and return true;
    // the third ends the delay and returns false. The comparison also keeps the unsigned
    // subtraction from wrapping.
    if (step < m_dwTimeDelay) {
        m_dwTimeDelay -= step;
        return true;
    }
    m_dwTimeDelay = 0;
    return false;
}

bool CLogic::DecFrameDelay()
{
    if (m_dwFrameDelay == 0)
        return false;
    // The count that reaches zero still returns true, so a delay of 2 skips exactly two frames.
    m_dwFrameDelay--;
    return true;
}

bool CLogic::UpdateDelays(DWORD frameTime)
{
    if (DecTimeDelay(frameTime))
        return true;
    // Also reached in the frame where the time delay runs out, so a frame delay starts counting in
    // that same frame.
    return DecFrameDelay();
}

void CLogic::FreeUserData()
{
    delete[] m_pUserData;
    m_pUserData = nullptr;
    m_dwUserDataLength = 0;
}

int CLogic::Archive(CArchiver* archiver, int phase, DWORD a, LONG b)
{
    if (!archiver)
        return 0;
    int ok = 1;
    if (phase == 3) {
        m_dwLinkedBrand = m_pLinked ? m_pLinked->GetBrand() : 0;
    } else if (phase == 4) {
        ok = Save(archiver);
    } else if (phase == 7) {
        ok = Load(archiver);
    } else if (phase == 8 && m_dwLinkedBrand) {
        // A brand of 0 never gets here and leaves the link untouched.
        m_pLinked = m_pKez ? m_pKez->GetWorldDynamicFromBrand(m_dwLinkedBrand) : nullptr;
    }
    // The user object is called in every phase, even those the record itself ignores, but not
    // after the record's own part has failed.
    if (ok && m_pUserClass)
        ok = m_pUserClass->Archive(archiver, phase, a, b);
    return ok ? 1 : 0;
}

// The record: state, delays, the words and rectangles in their order, the link and the user data.
int CLogic::Save(CArchiver* archiver)
{
    int ok = archiver->WriteDword(m_dwState) && archiver->WriteDword(m_dwTimeDelay)
        && archiver->WriteDword(m_dwFrameDelay);
    // Load must read in exactly this order: 3 values, 42 words, 6 rectangles of 4, 14 words, then
    // brand and length, 85 values in all before the user data.
    for (int i = 0; ok && i < 42; i++)
        ok = archiver->WriteLong(m_nUser[i]);
    for (int i = 0; ok && i < 6; i++)
        ok = archiver->WriteLong(m_rcUser[i].left) && archiver->WriteLong(m_rcUser[i].top)
            && archiver->WriteLong(m_rcUser[i].right) && archiver->WriteLong(m_rcUser[i].bottom);
    for (int i = 42; ok && i < 56; i++)
        ok = archiver->WriteLong(m_nUser[i]);
    DWORD length = m_pUserData ? m_dwUserDataLength : 0;
    ok = ok && archiver->WriteDword(m_dwLinkedBrand) && archiver->WriteDword(length);
    if (ok && length)
        ok = archiver->Write(m_pUserData, length);
    return ok;
}

int CLogic::Load(CArchiver* archiver)
{
    int ok = archiver->ReadDword(&m_dwState) && archiver->ReadDword(&m_dwTimeDelay)
        && archiver->ReadDword(&m_dwFrameDelay);
    for (int i = 0; ok && i < 42; i++)
        ok = archiver->ReadLong(&m_nUser[i]);
    for (int i = 0; ok && i < 6; i++)
        ok = archiver->ReadLong(&m_rcUser[i].left) && archiver->ReadLong(&m_rcUser[i].top)
            && archiver->ReadLong(&m_rcUser[i].right) && archiver->ReadLong(&m_rcUser[i].bottom);
    for (int i = 42; ok && i < 56; i++)
        ok = archiver->ReadLong(&m_nUser[i]);
    DWORD length = 0;
    ok = ok && archiver->ReadDword(&m_dwLinkedBrand) && archiver->ReadDword(&length);
    // Freed even when reading failed, so no block from before the load survives it.
    FreeUserData();
    if (!ok || length == 0)
        return ok;
    // The length comes from the file: it must fit in what is left of it.
    if (length > archiver->GetSize() - archiver->GetPosition()) {
        fprintf(stderr, "CLogic::Load: user data of %u bytes runs past the end of %s\n", (unsigned)length,
            (const char*)archiver->GetName());
        return 0;
    }
    // Both fields are set before the read, so a block whose read fails is still owned and gets
    // freed later.
    m_pUserData = new BYTE[length];
    m_dwUserDataLength = length;
    return archiver->Read(m_pUserData, length);
}
