// The engine object base and the frame clock.
#include "engine/KezObj.h"

DWORD CKezObj::s_timeCur = 0;
DWORD CKezObj::s_timeDelta = 0;

// A default-built object belongs to no engine; its id already reads as not valid.
CKezObj::CKezObj()
    : m_dwID(KEZ_INVALID_ID)
    , m_dwFlags(0)
    , m_pKez(nullptr)
{
}

CKezObj::CKezObj(CKez* kez, DWORD id, DWORD flags)
    : m_dwID(id)
    , m_dwFlags(flags)
    , m_pKez(kez)
{
}

CKezObj::~CKezObj()
{
    m_dwID = KEZ_INVALID_ID;
    m_dwFlags = 0;
    m_pKez = nullptr;
}
