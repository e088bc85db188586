// Logic records and their delays.
#include "engine/Logic.h"

#include "engine/Kez.h"

// With this engine flag a long pause shortens a time delay by at most this much per frame.
static const DWORD kMaxDelayStep = 100;

CLogic::CLogic(CKez* kez, DWORD id, DWORD flags)
    : CKezObj(kez, id, flags)
    , m_pFunc(nullptr)
    , m_pUserClass(nullptr)
    , m_dwState(LOGICSTATE_NEW)
    , m_dwTimeDelay(0)
    , m_dwFrameDelay(0)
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
    if (!func)
        return 0;
    m_pFunc = func;
    m_dwFlags = flags;
    SetUserClass(nullptr);
    m_dwTimeDelay = 0;
    m_dwFrameDelay = 0;
    for (int i = 0; i < 5; i++)
        m_nUser[i] = 0;
    m_pUser[0] = m_pUser[1] = nullptr;
    return CKezObj::Init();
}

void CLogic::Term()
{
    m_pFunc = nullptr;
    SetUserClass(nullptr);
    CKezObj::Term();
}

void CLogic::SetUserClass(CUserBase* user)
{
    if (m_pUserClass != user)
        delete m_pUserClass;
    m_pUserClass = user;
}

bool CLogic::DecTimeDelay(DWORD frameTime)
{
    if (m_dwTimeDelay == 0)
        return false;
    DWORD step = frameTime;
    if (step > kMaxDelayStep && m_pKez && m_pKez->IsFlagSet(KEZFLAG_CAPDELAYSTEP))
        step = kMaxDelayStep;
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
    m_dwFrameDelay--;
    return true;
}

bool CLogic::UpdateDelays(DWORD frameTime)
{
    if (DecTimeDelay(frameTime))
        return true;
    return DecFrameDelay();
}
