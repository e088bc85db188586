// Dynamic objects: their set-up, logic calls, Z changes and hits.
#include "engine/Dynamic.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/Archiver.h"
#include "engine/Kez.h"
#include "engine/LogicMgr.h"

// Sets up the objects the per-frame update runs, passes their events to logic functions, and saves
// and loads their state. An object owns its main CLogic, allocated at construction and filled by
// Init from a template, and up to three extras that SetExtraLogic makes on demand. DoHit, DoAttack
// and DoBump store the other object before calling an extra's function, which receives only its
// own object. Archive works in phases, and links that cannot be stored as pointers go through the
// file as a brand or a name.
DWORD CDynamic::s_dwBrand = 1;

// Only the left value marks a box as absent; the zeros carry no meaning.
static const tagRECT kNoBox = { KEZ_NO_RECT, 0, 0, 0 };

// The main logic is allocated here and not in Init, so Init fails once Term has deleted it. Brands
// start at 1, which leaves 0 free to mean no elevator in m_dwElevatorBrand.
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
    , m_dwElevatorBrand(0)
    , m_dwBrand(s_dwBrand++)
{
}

CDynamic::~CDynamic()
{
    Term();
}

// Each pointer is nulled after its delete, because the destructor calls this again after an
// explicit Term. Hit source, targets and elevator are other objects and are not deleted here.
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
    // A failure here comes after the position, start point and value words were set, but before
    // the extra logics, boxes and type flags are reset.
    if (!logicTemplate || !m_pLogic
        || !m_pLogic->Init(logicTemplate->GetFunction(), logicTemplate->GetFlags()))
        return 0;
    // Extras from an earlier use go, so the object starts with its main logic alone.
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
    // The big grid wins when the template carries both flags. Neither flag is cleared here, so one
    // set earlier on the object stays.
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

// Example: in state 5, a call with 80 ends in 5 again if the function leaves the state alone, but
// in 7 if it sets 7. The pointer is tested again afterwards because the function may have called
// Term. Without a function the result is still 1.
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
    // An unchanged Z must not raise the flag, which would ask for a needless re-sort.
    if (z == m_nZ)
        return;
    m_nZ = z;
    SetFlag(DYNFLAG_ZCHANGED);
}

// A box of -10,-20,10,0 on an object at (100,200) gives 90,180,110,200. An absent box is shifted
// too and loses its KEZ_NO_RECT mark, so test the box before calling.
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

// Takes only the function from the template and passes 0 for the flags, unlike Init, which hands
// on the template's flags as well.
int CDynamic::SetExtraLogic(CLogic*& extra, CLogic* logicTemplate)
{
    // Tested before the old record is touched; this is what keeps the earlier logic when a name is
    // unknown.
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

// Damage and hit logic exclude each other: with DYNFLAG_DAMAGEHEALTH set the hit logic is not
// called and m_pHitSource keeps its earlier value.
void CDynamic::DoHit(CDynamic* other)
{
    if (IsFlagSet(DYNFLAG_DAMAGEHEALTH)) {
        m_nValue[5] -= other->GetDamage();
        // Exactly 0 already kills: health 10 less damage 4 leaves 6, and a second hit of 6 ends
        // it. Only the state is set here; the logic function acts on it when it is next called.
        if (m_nValue[5] <= 0 && m_pLogic)
            m_pLogic->SetState(LOGICSTATE_KILLED);
    } else if (m_pHitLogic && m_pHitLogic->GetFunction()) {
        m_pHitSource = other;
        m_pHitLogic->GetFunction()(this);
    }
}

// Without an attack logic the answer is 0, whereas DoBump answers 1 without a bump logic;
// otherwise both return the function's own result.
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

// Archive

// The size of every name field in the state file.
static const int kNameBytes = 128;

static int WriteRect(CArchiver* a, const tagRECT& r)
{
    return a->WriteLong(r.left) && a->WriteLong(r.top) && a->WriteLong(r.right) && a->WriteLong(r.bottom);
}

static int ReadRect(CArchiver* a, tagRECT& r)
{
    return a->ReadLong(&r.left) && a->ReadLong(&r.top) && a->ReadLong(&r.right) && a->ReadLong(&r.bottom);
}

// Nine words, 36 bytes. The && chain fixes the field order and stops at the first failure, so
// ReadLocation must list the same fields in the same order.
static int WriteLocation(CArchiver* a, const CLocation& l)
{
    return a->WriteLong(l.m_pt.x) && a->WriteLong(l.m_pt.y) && WriteRect(a, l.m_rc)
        && a->WriteLong(l.m_size.cx) && a->WriteLong(l.m_size.cy) && a->WriteDword(l.m_dwValid);
}

static int ReadLocation(CArchiver* a, CLocation& l)
{
    return a->ReadLong(&l.m_pt.x) && a->ReadLong(&l.m_pt.y) && ReadRect(a, l.m_rc)
        && a->ReadLong(&l.m_size.cx) && a->ReadLong(&l.m_size.cy) && a->ReadDword(&l.m_dwValid);
}

// A name in its fixed field: cut to 127 characters and zero-padded.
static int WriteName(CArchiver* a, const char* name)
{
    char field[kNameBytes] = {};
    // A null name leaves the field all zeros, which ReadName turns into an empty string.
    if (name)
        strncpy(field, name, kNameBytes - 1);
    return a->Write(field, kNameBytes);
}

static int ReadName(CArchiver* a, CString& name)
{
    char field[kNameBytes];
    if (!a->Read(field, kNameBytes))
        return 0;
    // Ends the string even if the file's 128 bytes hold no zero.
    field[kNameBytes - 1] = 0;
    name = field;
    return 1;
}

static int WriteWords(CArchiver* a, const LONG* words, int count)
{
    for (int i = 0; i < count; i++)
        if (!a->WriteLong(words[i]))
            return 0;
    return 1;
}

static int ReadWords(CArchiver* a, LONG* words, int count)
{
    for (int i = 0; i < count; i++)
        if (!a->ReadLong(&words[i]))
            return 0;
    return 1;
}

// Words the file keeps room for and nothing reads.
static int WriteReserved(CArchiver* a, int count)
{
    for (int i = 0; i < count; i++)
        if (!a->WriteDword(0))
            return 0;
    return 1;
}

// The count has to equal the one given to WriteReserved at the same place, or every later field is
// read from the wrong offset.
static int SkipReserved(CArchiver* a, int count)
{
    DWORD ignored;
    for (int i = 0; i < count; i++)
        if (!a->ReadDword(&ignored))
            return 0;
    return 1;
}

// Writes a fixed record of 804 bytes, with no tags or lengths, so LoadRecord must read the same
// sequence. The object's own brand, position and Z are not part of it.
int CDynamic::SaveRecord(CArchiver* a)
{
    CLogicMgr* logics = m_pKez ? m_pKez->GetLogicMgr() : nullptr;
    CString names[3];
    const CLogic* extras[3] = { m_pHitLogic, m_pAttackLogic, m_pBumpLogic };
    // The extras are stored by registered name, since a pointer means nothing in a later run. A
    // missing extra leaves its name empty.
    for (int i = 0; i < 3; i++)
        if (extras[i] && logics)
            names[i] = logics->GetLogicName(extras[i]);
    return WriteLocation(a, m_locErase) && WriteName(a, m_sName) && a->WriteLong(m_nMoveState)
        && a->WriteDword(m_dwHitType) && a->WriteDword(m_dwHitTypeFlags) && a->WriteDword(m_dwAttackTypeFlags)
        && a->WriteDword(m_dwBumpTypeFlags) && a->WriteLong(m_nMoveResX) && a->WriteLong(m_nMoveResY)
        && WriteReserved(a, 1) && a->WriteLong(m_nStartX) && a->WriteLong(m_nStartY)
        && a->WriteLong(m_nStartZ) && WriteReserved(a, 1) && WriteWords(a, m_nValue, 8)
        && WriteRect(a, m_rcMove) && WriteRect(a, m_rcHit) && WriteRect(a, m_rcAttack)
        && a->WriteLong(m_nSpeedX) && a->WriteLong(m_nSpeedY) && WriteReserved(a, 3)
        && a->WriteLong(m_nDeltaY) && WriteReserved(a, 2) && a->WriteLong(m_nAdjX) && a->WriteLong(m_nAdjY)
        && WriteLocation(a, m_locDraw) && a->WriteDword(m_dwDrawFlags) && a->WriteDword(m_dwFlashTimer)
        && a->WriteLong(m_nFlashPeriod) && a->WriteLong(m_nRleBlitType) && a->WriteDword(m_dwRleSfxValue)
        && a->WriteDword(m_dwRleInfo) && WriteRect(a, m_rcClip) && a->WriteDword(m_dwID)
        && a->WriteDword(m_dwFlags) && a->WriteDword(m_dwElevatorBrand) && WriteName(a, names[0])
        && WriteName(a, names[1]) && WriteName(a, names[2]);
}

// Most fields are read straight into the object, so a failure midway leaves it partly overwritten;
// flash period and blit type pass through locals and change only after the whole record was read.
int CDynamic::LoadRecord(CArchiver* a)
{
    LONG rleBlitType = 0, flashPeriod = 0;
    CString names[3];
    int ok = ReadLocation(a, m_locErase) && ReadName(a, m_sName) && a->ReadLong(&m_nMoveState)
        && a->ReadDword(&m_dwHitType) && a->ReadDword(&m_dwHitTypeFlags) && a->ReadDword(&m_dwAttackTypeFlags)
        && a->ReadDword(&m_dwBumpTypeFlags) && a->ReadLong(&m_nMoveResX) && a->ReadLong(&m_nMoveResY)
        && SkipReserved(a, 1) && a->ReadLong(&m_nStartX) && a->ReadLong(&m_nStartY) && a->ReadLong(&m_nStartZ)
        && SkipReserved(a, 1) && ReadWords(a, m_nValue, 8) && ReadRect(a, m_rcMove) && ReadRect(a, m_rcHit)
        && ReadRect(a, m_rcAttack) && a->ReadLong(&m_nSpeedX) && a->ReadLong(&m_nSpeedY) && SkipReserved(a, 3)
        && a->ReadLong(&m_nDeltaY) && SkipReserved(a, 2) && a->ReadLong(&m_nAdjX) && a->ReadLong(&m_nAdjY)
        && ReadLocation(a, m_locDraw) && a->ReadDword(&m_dwDrawFlags) && a->ReadDword(&m_dwFlashTimer)
        && a->ReadLong(&flashPeriod) && a->ReadLong(&rleBlitType) && a->ReadDword(&m_dwRleSfxValue)
        && a->ReadDword(&m_dwRleInfo) && ReadRect(a, m_rcClip) && a->ReadDword(&m_dwID)
        && a->ReadDword(&m_dwFlags) && a->ReadDword(&m_dwElevatorBrand) && ReadName(a, names[0])
        && ReadName(a, names[1]) && ReadName(a, names[2]);
    if (!ok)
        return 0;
    m_nFlashPeriod = flashPeriod;
    m_nRleBlitType = rleBlitType;
    // The order must match names[], which SaveRecord fills as hit, attack, bump. The pointer type
    // selects the overloads that take a name.
    int (CDynamic::*setters[3])(const char*)
        = { &CDynamic::SetHitLogic, &CDynamic::SetAttackLogic, &CDynamic::SetBumpLogic };
    for (int i = 0; i < 3; i++) {
        // An empty name means no extra logic was saved and is skipped; a name that cannot be
        // resolved fails the whole load.
        if (!names[i].IsEmpty() && !(this->*setters[i])(names[i])) {
            fprintf(stderr, "CDynamic::Archive: object %u names logic \"%s\", which is not registered\n",
                (unsigned)m_dwID, (const char*)names[i]);
            return 0;
        }
    }
    return 1;
}

int CDynamic::Archive(CArchiver* archiver, int phase, DWORD a, LONG b)
{
    if (!archiver)
        return 0;
    int ok = 1;
    if (phase == 3) {
        // The pointer is turned into a brand before anything is written; 0 stands for no elevator.
        m_dwElevatorBrand = m_pElevator ? m_pElevator->GetBrand() : 0;
        ok = CallLogicState(LOGICSTATE_PRESAVE);
    } else if (phase == 4) {
        ok = SaveRecord(archiver) && CallLogicState(LOGICSTATE_SAVE);
    } else if (phase == 7) {
        // The record comes first, so the logic function already sees the loaded fields when it is
        // called with the load state.
        ok = LoadRecord(archiver) && CallLogicState(LOGICSTATE_LOAD);
    } else if (phase == 8) {
        // The brand becomes a pointer only in this phase, after loading, because the elevator may
        // be read later than the object riding on it. A brand of 0 gives null.
        m_pElevator = m_dwElevatorBrand && m_pKez ? m_pKez->GetWorldDynamicFromBrand(m_dwElevatorBrand) : nullptr;
        ok = CallLogicState(LOGICSTATE_POSTLOAD);
    }
    if (!ok)
        return 0;
    // Reached only if the steps above succeeded. Phases other than 3, 4, 7 and 8 come straight
    // here, and an object without a main logic returns 0.
    return m_pLogic ? m_pLogic->Archive(archiver, phase, a, b) : 0;
}
