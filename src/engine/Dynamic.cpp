// Dynamic objects: their set-up, logic calls, Z changes and hits.
#include "engine/Dynamic.h"

#include <initializer_list>

#include "engine/Kez.h"
#include "engine/LogicMgr.h"

DWORD CDynamic::s_dwBrand = 1;

static const tagRECT kNoBox = { KEZ_NO_RECT, 0, 0, 0 };

CDynamic::CDynamic(CKez* kez, DWORD id, DWORD flags)
    : CVisual(kez, id, flags)
    , m_nZ(0)
    , m_pos(nullptr)
    , m_pLogic(new CLogic(kez, id, 0))
    , m_pHitLogic(nullptr)
    , m_pHitSource(nullptr)
    , m_pAttackLogic(nullptr)
    , m_pAttackTarget(nullptr)
    , m_pBumpLogic(nullptr)
    , m_pBumpTarget(nullptr)
    , m_pElevator(nullptr)
    , m_nMoveState(0)
    , m_dwHitType(0)
    , m_dwHitTypeFlags(0)
    , m_dwAttackTypeFlags(0)
    , m_dwBumpTypeFlags(0)
    , m_nMoveResX(10)
    , m_nMoveResY(10)
    , m_nStartX(0)
    , m_nStartY(0)
    , m_nStartZ(0)
    , m_nValue {}
    , m_rcMove(kNoBox)
    , m_rcHit(kNoBox)
    , m_rcAttack(kNoBox)
    , m_nSpeedX(0)
    , m_nSpeedY(0)
    , m_nDeltaY(0)
    , m_dwBrand(s_dwBrand++)
{
}

CDynamic::~CDynamic()
{
    Term();
}

void CDynamic::Term()
{
    delete m_pLogic;
    m_pLogic = nullptr;
    delete m_pHitLogic;
    m_pHitLogic = nullptr;
    delete m_pAttackLogic;
    m_pAttackLogic = nullptr;
    delete m_pBumpLogic;
    m_pBumpLogic = nullptr;
    m_locErase.Term();
    CVisual::Term();
}

int CDynamic::Init(int x, int y, int z, CLogic* logicTemplate)
{
    CVisual::Init(x, y);
    m_nZ = z;
    m_nStartX = x;
    m_nStartY = y;
    m_nStartZ = z;
    m_nMoveResX = m_nMoveResY = 10;
    for (LONG& n : m_nValue)
        n = 0;
    m_nSpeedX = m_nSpeedY = 0;
    if (!logicTemplate || !m_pLogic
        || !m_pLogic->Init(logicTemplate->GetFunction(), logicTemplate->GetFlags()))
        return 0;
    for (CLogic** extra : { &m_pHitLogic, &m_pAttackLogic, &m_pBumpLogic }) {
        delete *extra;
        *extra = nullptr;
    }
    m_pHitSource = m_pAttackTarget = m_pBumpTarget = nullptr;
    m_dwHitTypeFlags = m_dwAttackTypeFlags = m_dwBumpTypeFlags = 0;
    m_dwHitType = 0;
    m_rcMove = m_rcHit = m_rcAttack = kNoBox;
    m_thing.SetDynamic(this);
    m_thing.SetPoint(x, y);
    if (logicTemplate->IsFlagSet(LOGICFLAG_BIGGRID))
        SetFlag(DYNFLAG_BIGGRID);
    else if (logicTemplate->IsFlagSet(LOGICFLAG_SMALLGRID))
        SetFlag(DYNFLAG_SMALLGRID);
    return 1;
}

void CDynamic::UpdateLogic()
{
    if (m_pLogic && m_pLogic->GetFunction())
        m_pLogic->GetFunction()(this);
}

int CDynamic::CallLogicState(DWORD state)
{
    if (!m_pLogic)
        return 0;
    DWORD previous = m_pLogic->GetState();
    m_pLogic->SetState(state);
    UpdateLogic();
    // A function that moved on to a state of its own keeps it.
    if (m_pLogic && m_pLogic->GetState() == state)
        m_pLogic->SetState(previous);
    return 1;
}

void CDynamic::SetZ(int z)
{
    if (z == m_nZ)
        return;
    m_nZ = z;
    SetFlag(DYNFLAG_ZCHANGED);
}

void CDynamic::PositionRect(const tagRECT& box, tagRECT& out) const
{
    out.left = box.left + m_nX;
    out.top = box.top + m_nY;
    out.right = box.right + m_nX;
    out.bottom = box.bottom + m_nY;
}

CLogic* CDynamic::FindLogic(const char* name) const
{
    CLogicMgr* logics = m_pKez ? m_pKez->GetLogicMgr() : nullptr;
    return logics ? logics->GetLogic(name) : nullptr;
}

int CDynamic::SetExtraLogic(CLogic*& extra, CLogic* logicTemplate)
{
    if (!logicTemplate)
        return 0;
    if (extra)
        extra->Term();
    else
        extra = new CLogic(m_pKez, m_dwID, 0);
    return extra->Init(logicTemplate->GetFunction(), 0);
}

int CDynamic::SetHitLogic(CLogic* logicTemplate)
{
    return SetExtraLogic(m_pHitLogic, logicTemplate);
}
int CDynamic::SetHitLogic(const char* name)
{
    return SetExtraLogic(m_pHitLogic, FindLogic(name));
}
int CDynamic::SetAttackLogic(CLogic* logicTemplate)
{
    return SetExtraLogic(m_pAttackLogic, logicTemplate);
}
int CDynamic::SetAttackLogic(const char* name)
{
    return SetExtraLogic(m_pAttackLogic, FindLogic(name));
}
int CDynamic::SetBumpLogic(CLogic* logicTemplate)
{
    return SetExtraLogic(m_pBumpLogic, logicTemplate);
}
int CDynamic::SetBumpLogic(const char* name)
{
    return SetExtraLogic(m_pBumpLogic, FindLogic(name));
}

void CDynamic::DoHit(CDynamic* other)
{
    if (IsFlagSet(DYNFLAG_DAMAGEHEALTH)) {
        m_nValue[5] -= other->GetDamage();
        if (m_nValue[5] <= 0 && m_pLogic)
            m_pLogic->SetState(LOGICSTATE_KILLED);
    } else if (m_pHitLogic && m_pHitLogic->GetFunction()) {
        m_pHitSource = other;
        m_pHitLogic->GetFunction()(this);
    }
}

int CDynamic::DoAttack(CDynamic* other)
{
    if (!m_pAttackLogic || !m_pAttackLogic->GetFunction())
        return 0;
    m_pAttackTarget = other;
    return m_pAttackLogic->GetFunction()(this);
}

int CDynamic::DoBump(CDynamic* other)
{
    if (!m_pBumpLogic || !m_pBumpLogic->GetFunction())
        return 1;
    m_pBumpTarget = other;
    return m_pBumpLogic->GetFunction()(this);
}
