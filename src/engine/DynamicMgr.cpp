// The dynamic-object manager: creation, the per-frame update, removal, re-sorting and lookups.
#include "engine/DynamicMgr.h"

#include <cstdio>
#include <cstring>

#include "engine/Archiver.h"
#include "engine/CustomSprite.h"
#include "engine/Dot.h"
#include "engine/Kez.h"
#include "engine/LogicMgr.h"
#include "engine/MultiSprite.h"
#include "engine/Prog.h"
#include "engine/Sprite.h"
#include "engine/VirtPage.h"
#include "engine/world/WorldView.h"
#include "std/HostClock.h"

// Keeps engine objects in one list sorted by Z and in two maps keyed by brand. An object is built,
// initialised and inserted, then visited frame by frame until its logic marks it for removal or
// changes its Z; those marks are acted on once the walk has ended. The active map holds what is in
// the list, while the world map also holds objects parked outside it, which is why saving and
// loading work from the world map. Headers must be read before object bodies, because a body is
// matched to its object by brand.
static CDynamic* AsDynamic(CObject* o)
{
    return static_cast<CDynamic*>(o);
}
// The brand itself is the key, widened through uintptr_t so that a 32-bit value converts cleanly
// to a pointer. Both overloads must give the same key for the same brand, or entries stored by
// object could not be found by number.
static void* BrandKey(CDynamic* o)
{
    return (void*)(uintptr_t)o->GetBrand();
}
static void* BrandKey(DWORD brand)
{
    return (void*)(uintptr_t)brand;
}
// An exact type match: multi-sprites and custom sprites fail it, so the sprite lookups built on it
// pass them by.
static bool IsPlainSprite(CDynamic* o)
{
    return o->GetType() == KEZTYPE_SPRITE;
}
static bool IsAnySprite(CDynamic* o)
{
    return o->GetType() == KEZTYPE_SPRITE || o->GetType() == KEZTYPE_MULTISPRITE;
}

CDynamicMgr::CDynamicMgr(CKez* kez, DWORD id, DWORD flags)
    : CKezObj(kez, id, flags)
    , m_list(10)
    , m_mapActive(10)
    , m_mapWorld(10)
    , m_posSprite(nullptr)
{
}

CDynamicMgr::~CDynamicMgr()
{
    // Inside a destructor this virtual call reaches this class's own Term, even if a derived class
    // overrides it.
    Term();
}

void CDynamicMgr::Term()
{
    // Objects go before the base class shuts down, because FreeAll still reads m_pKez and runs
    // removal logics.
    FreeAll();
    CKezObj::Term();
}

bool CDynamicMgr::IsRunning() const
{
    return m_pKez && m_pKez->IsValidFast();
}

// Gives a logic its last call, with the state set first so that it can tell this call from an
// ordinary one. Callers do this before unlinking, so the object can still be found in the list
// while its logic runs.
void CDynamicMgr::CallRemovingLogic(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    if (object->IsFlagSet(DYNFLAG_CALLONREMOVE) && logic && logic->IsValid()) {
        logic->SetState(LOGICSTATE_REMOVING);
        object->UpdateLogic();
    }
}

// Takes the object out of the list without deleting it or touching the maps. Clearing the stored
// position makes a second call do nothing.
void CDynamicMgr::Unlink(CDynamic* object)
{
    if (object->GetPos()) {
        m_list.RemoveAt(object->GetPos());
        object->SetPos(nullptr);
    }
}

// The key is read from the object, so this has to come before the delete.
void CDynamicMgr::ForgetBrand(CDynamic* object)
{
    m_mapActive.RemoveKey(BrandKey(object));
    m_mapWorld.RemoveKey(BrandKey(object));
}

// Creation

CDynamic* CDynamicMgr::Adopt(CDynamic* object, int initResult)
{
    // Takes ownership either way: a failed object is deleted here, so the Add methods can return
    // the result directly. Init has already run by then, being evaluated as an argument of this
    // call.
    if (!initResult) {
        delete object;
        return nullptr;
    }
    Insert(object, 1);
    // Runs after Insert, so a listed object's logic can already find itself by id or brand.
    if (object->IsFlagSet(DYNFLAG_RUNATONCE))
        object->UpdateLogic();
    return object;
}

CSprite* CDynamicMgr::AddSprite(DWORD id, int x, int y, int z, CLogic* logicTemplate, DWORD flags)
{
    // Checked before the allocation, so a missing logic leaves nothing to clean up.
    if (!logicTemplate)
        return nullptr;
    CSprite* sprite = new CSprite(m_pKez, id, flags);
    return static_cast<CSprite*>(Adopt(sprite, sprite->Init(x, y, z, logicTemplate)));
}

CSprite* CDynamicMgr::AddSprite(DWORD id, int x, int y, int z, const char* logicName, DWORD flags)
{
    CLogicMgr* logics = m_pKez ? m_pKez->GetLogicMgr() : nullptr;
    // An unknown name or a missing logic manager becomes a null template, which the other overload
    // turns into a null result. The other overloads taking a name work the same way.
    return AddSprite(id, x, y, z, logics ? logics->GetLogic(logicName) : nullptr, flags);
}

int CDynamicMgr::AddSprite(CSprite* sprite)
{
    if (!sprite)
        return 0;
    // From here the manager deletes the sprite. With DYNFLAG_UNLISTED set, Insert records nothing,
    // and FreeAll's walk of the list will not reach it.
    Insert(sprite, 1);
    return 1;
}

// Unlike Adopt, a failure here leaves the sprite undeleted and still the caller's;
// CreateFromHeader relies on that and deletes it itself.
int CDynamicMgr::AddCustomSprite(
    CCustomSprite* sprite, int x, int y, int z, const char* logicName, DWORD flags)
{
    CLogicMgr* logics = m_pKez ? m_pKez->GetLogicMgr() : nullptr;
    CLogic* logic = logics ? logics->GetLogic(logicName) : nullptr;
    if (!sprite || !logic)
        return 0;
    // The flags go on before Insert and the run-once test, since both read them.
    sprite->SetFlags(flags);
    if (!sprite->Init(x, y, z, logic))
        return 0;
    Insert(sprite, 1);
    if (sprite->IsFlagSet(DYNFLAG_RUNATONCE))
        sprite->UpdateLogic();
    return 1;
}

CMultiSprite* CDynamicMgr::AddMultiSprite(DWORD id, int x, int y, int z, CLogic* logicTemplate, DWORD flags)
{
    if (!logicTemplate)
        return nullptr;
    CMultiSprite* multi = new CMultiSprite(m_pKez, id, flags);
    return static_cast<CMultiSprite*>(Adopt(multi, multi->Init(x, y, z, logicTemplate)));
}

CMultiSprite* CDynamicMgr::AddMultiSprite(DWORD id, int x, int y, int z, const char* logicName, DWORD flags)
{
    CLogicMgr* logics = m_pKez ? m_pKez->GetLogicMgr() : nullptr;
    return AddMultiSprite(id, x, y, z, logics ? logics->GetLogic(logicName) : nullptr, flags);
}

CProg* CDynamicMgr::AddProg(DWORD id, int z, CLogic* logicTemplate, DWORD flags)
{
    if (!logicTemplate)
        return nullptr;
    CProg* prog = new CProg(m_pKez, id, flags);
    return static_cast<CProg*>(Adopt(prog, prog->Init(z, logicTemplate)));
}

CProg* CDynamicMgr::AddProg(DWORD id, int z, const char* logicName, DWORD flags)
{
    CLogicMgr* logics = m_pKez ? m_pKez->GetLogicMgr() : nullptr;
    return AddProg(id, z, logics ? logics->GetLogic(logicName) : nullptr, flags);
}

CDot* CDynamicMgr::AddDot(DWORD id, int x, int y, int z, CLogic* logicTemplate, BYTE pixel, DWORD flags)
{
    if (!logicTemplate)
        return nullptr;
    CDot* dot = new CDot(m_pKez, id, flags);
    return static_cast<CDot*>(Adopt(dot, dot->Init(x, y, z, logicTemplate, pixel)));
}

CDot* CDynamicMgr::AddDot(DWORD id, int x, int y, int z, const char* logicName, BYTE pixel, DWORD flags)
{
    CLogicMgr* logics = m_pKez ? m_pKez->GetLogicMgr() : nullptr;
    return AddDot(id, x, y, z, logics ? logics->GetLogic(logicName) : nullptr, pixel, flags);
}

// Order

void CDynamicMgr::Insert(CDynamic* object, int addToMaps)
{
    // An unlisted object gets neither a node nor map entries; its null position tells Unlink that
    // there is nothing to take out.
    if (object->IsFlagSet(DYNFLAG_UNLISTED)) {
        object->SetPos(nullptr);
        return;
    }
    // A re-sort passes 0, because the object's brand entries are already in place.
    if (addToMaps) {
        m_mapActive.SetAt(BrandKey(object), object);
        m_mapWorld.SetAt(BrandKey(object), object);
    }
    POSITION pos = m_list.GetHeadPosition();
    while (pos) {
        // GetNext moves pos on, so the current node is kept for InsertBefore.
        POSITION here = pos;
        CDynamic* other = AsDynamic(m_list.GetNext(pos));
        // The strict comparison puts equals in order of arrival: a new 20 in 10, 20, 30 lands just
        // before 30. A pending object's Z no longer fits its place. With 10, 50 (pending, once
        // 20), 30, a new 40 steps over the 50 and goes to the tail; stopping at the 50 would put
        // it ahead of 30.
        if (other->GetZ() > object->GetZ() && !other->IsFlagSet(DYNFLAG_ZCHANGED)) {
            object->SetPos(m_list.InsertBefore(here, object));
            return;
        }
    }
    // Reached when the list is empty or no settled object has a higher Z.
    object->SetPos(m_list.AddTail(object));
}

// Null is ignored. A logic must not use this on other objects during Update, whose cursor already
// stands on the next node and would be left on a freed one.
void CDynamicMgr::Remove(CDynamic* object)
{
    if (!object)
        return;
    CallRemovingLogic(object);
    if (!object->IsFlagSet(DYNFLAG_UNLISTED)) {
        Unlink(object);
        ForgetBrand(object);
    }
    delete object;
}

void CDynamicMgr::UpdateZOrder(CDynamic* object)
{
    // With the flag cleared, later inserts compare against this object again. Others still waiting
    // in the same batch keep theirs and are stepped over until their own turn.
    object->ClearFlag(DYNFLAG_ZCHANGED);
    Unlink(object);
    Insert(object, 0);
}

int CDynamicMgr::Update(int advanceClock)
{
    // Pointers left from the previous pass may belong to objects deleted since, so both lists are
    // emptied before use.
    m_collRemoves.clear();
    m_collZOrders.clear();
    if (advanceClock) {
        DWORD now = host::ClockMs();
        // Unsigned subtraction survives a wrap of the millisecond clock: from 0xFFFFFFFB to 5
        // gives 10.
        CKezObj::s_timeDelta = now - CKezObj::s_timeCur;
        CKezObj::s_timeCur = now;
    }
    // The next node is taken before the logic runs: a logic may add objects anywhere, but nothing
    // leaves the list until the pass is over.
    POSITION pos = m_list.GetHeadPosition();
    while (pos) {
        CDynamic* object = AsDynamic(m_list.GetNext(pos));
        CLogic* logic = object->GetLogic();
        // A non-zero result from UpdateDelays holds the logic back for this pass, though the flags
        // below are still checked.
        if (logic && !logic->UpdateDelays(CKezObj::s_timeDelta))
            object->UpdateLogic();
        // Read after the logic has run, so a mark made in this pass takes effect in the same call.
        // Removal wins over a Z change: an object in both lists would be deleted and then
        // re-sorted through a dead pointer.
        if (object->IsFlagSet(DYNFLAG_REMOVE))
            m_collRemoves.push_back(object);
        else if (object->IsFlagSet(DYNFLAG_ZCHANGED))
            m_collZOrders.push_back(object);
    }
    // Removals come first, so the re-sort does not place objects among ones about to go.
    for (CDynamic* object : m_collRemoves)
        Remove(object);
    for (CDynamic* object : m_collZOrders)
        UpdateZOrder(object);
    return 1;
}

// Whole-list operations

void CDynamicMgr::FreeAll()
{
    // The main plane's parked objects are in the world map only; the plane lets them go first.
    if (CWorldView* world = m_pKez ? m_pKez->GetWorldView() : nullptr)
        world->RemoveMainPlaneObjects();
    // Taken from the head one at a time: a removal logic may still create objects, and those go too.
    while (!m_list.IsEmpty()) {
        // The loop relies on the object's stored position being its node in the list, since Unlink
        // is what shortens the list.
        CDynamic* object = AsDynamic(m_list.GetHead());
        CallRemovingLogic(object);
        Unlink(object);
        delete object;
    }
    // Brands were not dropped one by one above, so both maps are emptied whole.
    m_mapActive.RemoveAll();
    m_mapWorld.RemoveAll();
    // The sprite cursor would otherwise point at a freed node.
    m_posSprite = nullptr;
}

void CDynamicMgr::RemoveAllFlagged()
{
    POSITION pos = m_list.GetHeadPosition();
    while (pos) {
        // The cursor moves past the object before it is deleted, so freeing its node does not
        // break the walk.
        CDynamic* object = AsDynamic(m_list.GetNext(pos));
        if (!object->IsFlagSet(DYNFLAG_REMOVE))
            continue;
        CallRemovingLogic(object);
        Unlink(object);
        ForgetBrand(object);
        delete object;
    }
}

void CDynamicMgr::RemoveAllNonFlagged()
{
    // Only the list is walked, so objects parked in the world map stay, whatever their flags.
    POSITION pos = m_list.GetHeadPosition();
    while (pos) {
        CDynamic* object = AsDynamic(m_list.GetNext(pos));
        if (object->IsFlagSet(DYNFLAG_KEEP))
            continue;
        Unlink(object);
        ForgetBrand(object);
        delete object;
    }
}

void CDynamicMgr::ClearEraseInfo()
{
    for (POSITION pos = m_list.GetHeadPosition(); pos;)
        AsDynamic(m_list.GetNext(pos))->ClearEraseInfo();
}

// Drawing

void CDynamicMgr::Draw(CVirtPage* page)
{
    for (POSITION pos = m_list.GetHeadPosition(); pos;) {
        CDynamic* object = AsDynamic(m_list.GetNext(pos));
        object->Draw(page);
        // DrawOverlays uses the page unchecked, so a null page stops here. Overlays follow their
        // own object at once, so objects higher in Z can paint over them.
        if (page
            && IsFlagSet(DYNMGRFLAG_SHOWHITBOXES | DYNMGRFLAG_SHOWATTACKBOXES | DYNMGRFLAG_SHOWMOVEBOXES
                | DYNMGRFLAG_SHOWPOSITIONS))
            DrawOverlays(page, object);
    }
}

// Colours of the overlays on an 8-bit page.
static const BYTE kHitBoxValue = 255;
static const BYTE kAttackBoxValue = 128;
static const BYTE kMoveBoxValue = 64;

void CDynamicMgr::DrawOverlays(CVirtPage* page, CDynamic* object)
{
    const struct {
        DWORD flag;
        const tagRECT& box;
        BYTE value;
    } boxes[] = {
        { DYNMGRFLAG_SHOWHITBOXES, object->GetHitBox(), kHitBoxValue },
        { DYNMGRFLAG_SHOWATTACKBOXES, object->GetAttackBox(), kAttackBoxValue },
        { DYNMGRFLAG_SHOWMOVEBOXES, object->GetMoveBox(), kMoveBoxValue },
    };
    for (const auto& b : boxes) {
        // An absent box is recognised by its left edge alone.
        if (!IsFlagSet(b.flag) || b.box.left == KEZ_NO_RECT)
            continue;
        tagRECT onPage;
        // The placed rectangle goes into a local copy, leaving the object's own box as it was.
        object->PositionRect(b.box, onPage);
        page->DrawRect(&onPage, b.value);
    }
    if (IsFlagSet(DYNMGRFLAG_SHOWPOSITIONS) && object->GetX() != KEZ_NO_POS)
        page->DrawCrossHair(object->GetX(), object->GetY());
}

void CDynamicMgr::Erase(CVirtPage* work, CVirtPage* back)
{
    for (POSITION pos = m_list.GetHeadPosition(); pos;)
        AsDynamic(m_list.GetNext(pos))->Erase(work, back);
}

void CDynamicMgr::Swap(CViewPage* view, CVirtPage* work, CVirtPage* back)
{
    for (POSITION pos = m_list.GetHeadPosition(); pos;)
        AsDynamic(m_list.GetNext(pos))->Swap(view, work, back);
    // A second full walk, so each object's Swap has finished before the first Erase begins.
    Erase(work, back);
}

void CDynamicMgr::SwapSafe(CViewPage* view, CVirtPage* work, CVirtPage* back)
{
    for (POSITION pos = m_list.GetHeadPosition(); pos;)
        AsDynamic(m_list.GetNext(pos))->SwapSafe(view, work, back);
    Erase(work, back);
}

// Lookups

CDynamic* CDynamicMgr::GetDynamicFromID(DWORD id) const
{
    if (!IsRunning())
        return nullptr;
    // Ids may repeat; the match with the lowest Z wins, and among equal Z the one placed first.
    // Parked and unlisted objects are not in the list and are not found.
    for (POSITION pos = m_list.GetHeadPosition(); pos;) {
        CDynamic* object = AsDynamic(m_list.GetNext(pos));
        if (object->GetID() == id)
            return object;
    }
    return nullptr;
}

CSprite* CDynamicMgr::GetSpriteFromID(DWORD id) const
{
    if (!IsRunning())
        return nullptr;
    for (POSITION pos = m_list.GetHeadPosition(); pos;) {
        CDynamic* object = AsDynamic(m_list.GetNext(pos));
        // A match on id with the wrong type does not end the search, so a multi-sprite cannot hide
        // a plain sprite that shares its id.
        if (object->GetID() == id && IsPlainSprite(object))
            return static_cast<CSprite*>(object);
    }
    return nullptr;
}

// Logics are compared by function rather than by pointer, so a sprite matches even when its logic
// is a separate object from the template.
CSprite* CDynamicMgr::GetSpriteFromID(DWORD id, const CLogic* logicTemplate) const
{
    if (!IsRunning() || !logicTemplate)
        return nullptr;
    for (POSITION pos = m_list.GetHeadPosition(); pos;) {
        CDynamic* object = AsDynamic(m_list.GetNext(pos));
        if (object->GetID() == id && IsPlainSprite(object)
            && object->GetLogic()->GetFunction() == logicTemplate->GetFunction())
            return static_cast<CSprite*>(object);
    }
    return nullptr;
}

CSprite* CDynamicMgr::GetSpriteFromID(DWORD id, const char* logicName) const
{
    CLogicMgr* logics = m_pKez ? m_pKez->GetLogicMgr() : nullptr;
    return GetSpriteFromID(id, logics ? logics->GetLogic(logicName) : nullptr);
}

CSprite* CDynamicMgr::GetSpriteFromID(DWORD id, DWORD hitType) const
{
    if (!IsRunning())
        return nullptr;
    for (POSITION pos = m_list.GetHeadPosition(); pos;) {
        CDynamic* object = AsDynamic(m_list.GetNext(pos));
        // The whole hit type must be equal; it is not tested as a mask, so a sprite of type 6 is
        // not found by asking for 2.
        if (object->GetID() == id && IsPlainSprite(object) && object->GetHitType() == hitType)
            return static_cast<CSprite*>(object);
    }
    return nullptr;
}

// Searches the list rather than the maps, so a parked object is not found here although
// GetWorldDynamicFromBrand finds it.
CDynamic* CDynamicMgr::GetDynamicFromBrand(DWORD brand) const
{
    if (!IsRunning())
        return nullptr;
    for (POSITION pos = m_list.GetHeadPosition(); pos;) {
        CDynamic* object = AsDynamic(m_list.GetNext(pos));
        if (object->GetBrand() == brand)
            return object;
    }
    return nullptr;
}

CSprite* CDynamicMgr::GetSpriteFromBrand(DWORD brand) const
{
    if (!IsRunning())
        return nullptr;
    for (POSITION pos = m_list.GetHeadPosition(); pos;) {
        CDynamic* object = AsDynamic(m_list.GetNext(pos));
        if (object->GetBrand() == brand && IsPlainSprite(object))
            return static_cast<CSprite*>(object);
    }
    return nullptr;
}

int CDynamicMgr::GetNumIDs(DWORD id) const
{
    if (!IsRunning())
        return 0;
    int count = 0;
    for (POSITION pos = m_list.GetHeadPosition(); pos;)
        if (AsDynamic(m_list.GetNext(pos))->GetID() == id)
            count++;
    return count;
}

int CDynamicMgr::IsUniqueID(DWORD id) const
{
    // Needed although GetNumIDs makes the same check: its 0 would pass the test below and report
    // the id as unique. While running, an id nobody uses does count as unique.
    if (!IsRunning())
        return 0;
    return GetNumIDs(id) <= 1;
}

// Reads the map directly and, unlike the list lookups, does not depend on the engine running.
CDynamic* CDynamicMgr::GetActiveDynamicFromBrand(DWORD brand) const
{
    return static_cast<CDynamic*>(m_mapActive.GetValueAt(BrandKey(brand)));
}

CDynamic* CDynamicMgr::GetWorldDynamicFromBrand(DWORD brand) const
{
    return static_cast<CDynamic*>(m_mapWorld.GetValueAt(BrandKey(brand)));
}

// Iteration

CSprite* CDynamicMgr::GetFirstSprite()
{
    m_posSprite = m_list.GetHeadPosition();
    return GetNextSprite();
}

CSprite* CDynamicMgr::GetNextSprite()
{
    while (m_posSprite) {
        // The cursor moves on before the sprite is returned, so the caller may remove that sprite
        // during the walk, but the node after it must stay.
        CDynamic* object = AsDynamic(m_list.GetNext(m_posSprite));
        if (IsAnySprite(object))
            return static_cast<CSprite*>(object);
    }
    return nullptr;
}

// A position-weighted sum that wraps at 32 bits, not a polynomial CRC. Order matters: objects
// summing to 100 and 50 give 0*100 + 1*50 = 50, and swapped they give 100. The first object adds
// nothing.
DWORD CDynamicMgr::CalcListCRC() const
{
    DWORD crc = 0;
    DWORD index = 0;
    for (POSITION pos = m_list.GetHeadPosition(); pos; index++) {
        CDynamic* object = AsDynamic(m_list.GetNext(pos));
        crc += index
            * (object->GetID() + (DWORD)object->GetX() + (DWORD)object->GetY() + (DWORD)object->GetZ());
    }
    return crc;
}

int CDynamicMgr::ValidateDynamicZs() const
{
    const CDynamic* previous = nullptr;
    for (POSITION pos = m_list.GetHeadPosition(); pos;) {
        CDynamic* object = AsDynamic(m_list.GetNext(pos));
        if (object->IsFlagSet(DYNFLAG_ZCHANGED))
            continue;
        // Each settled object is compared with the settled one before it, and equal values pass.
        // For 10, 30, 20, 25 just the 20 is reported, because 25 is then measured against 20.
        if (previous && object->GetZ() < previous->GetZ())
            fprintf(stderr, "CDynamicMgr::ValidateDynamicZs: Z %d (id %u) follows Z %d (id %u)\n",
                object->GetZ(), object->GetID(), previous->GetZ(), previous->GetID());
        previous = object;
    }
    return 1;
}

// The engine state file

// One object header: id, brand, type, custom class, user class, logic name, x, y, z.
static const int kHeaderNameBytes = 128;

// Returns a snapshot, so callers can run logics or archive calls without walking a map that may
// change under them. Each call collects afresh, so the count, headers and bodies agree only while
// the map and the flags stay the same.
std::vector<CDynamic*> CDynamicMgr::ObjectsToSave() const
{
    std::vector<CDynamic*> objects;
    POSITION pos = m_mapWorld.GetStartPosition();
    while (pos) {
        void* key = nullptr;
        void* value = nullptr;
        m_mapWorld.GetNextAssoc(pos, key, value);
        CDynamic* object = static_cast<CDynamic*>(value);
        if (!object->IsFlagSet(DYNFLAG_NOTSAVED))
            objects.push_back(object);
    }
    return objects;
}

int CDynamicMgr::GetNumDynamicsToSave() const
{
    return (int)ObjectsToSave().size();
}

int CDynamicMgr::WriteObjectHeaders(CArchiver* archiver)
{
    if (!archiver)
        return 0;
    CLogicMgr* logics = m_pKez ? m_pKez->GetLogicMgr() : nullptr;
    for (CDynamic* object : ObjectsToSave()) {
        CLogic* logic = object->GetLogic();
        // A logic that never ran has not set its object up yet.
        if (logic && logic->GetState() == LOGICSTATE_NEW)
            object->UpdateLogic();
        DWORD type = (DWORD)object->GetType();
        DWORD classCode
            = type == KEZTYPE_CUSTOMSPRITE ? static_cast<CCustomSprite*>(object)->GetClassCode() : 0;
        // Zero stands for no user class, and the reader then skips creating one.
        DWORD userCode = logic && logic->GetUserClass() ? logic->GetUserClass()->GetClassCode() : 0;
        char name[kHeaderNameBytes] = {};
        // At most 127 characters go into the zeroed 128-byte buffer, so the name stays terminated
        // and its unused tail is written as zeros.
        if (logic && logics)
            strncpy(name, logics->GetLogicName(logic), kHeaderNameBytes - 1);
        // ReadObjectHeaders reads these fields in the same order and widths, so both must change
        // together. The first failed write ends the call and leaves a partial file.
        if (!archiver->WriteDword(object->GetID()) || !archiver->WriteDword(object->GetBrand())
            || !archiver->WriteDword(type) || !archiver->WriteDword(classCode)
            || !archiver->WriteDword(userCode) || !archiver->Write(name, kHeaderNameBytes)
            || !archiver->WriteLong(object->GetX()) || !archiver->WriteLong(object->GetY())
            || !archiver->WriteLong(object->GetZ()))
            return 0;
    }
    return 1;
}

int CDynamicMgr::BroadcastArchive(CArchiver* archiver, int phase, DWORD value)
{
    // Results of the single calls are ignored here, unlike in WriteObjects, which stops at the
    // first failure.
    for (CDynamic* object : ObjectsToSave())
        object->Archive(archiver, phase, value, 0);
    return 1;
}

int CDynamicMgr::WriteObjects(CArchiver* archiver, DWORD value)
{
    if (!archiver)
        return 0;
    // The brand goes ahead of each body, so ReadObjects can find the object before handing it the
    // archive.
    for (CDynamic* object : ObjectsToSave())
        if (!archiver->WriteDword(object->GetBrand()) || !object->Archive(archiver, 4, value, 0))
            return 0;
    return 1;
}

// Rebuilds through the ordinary Add methods with flags 0, so the run-once flag is not set by the
// load and the logic is not started here. An unhandled type gives null, which ends the load.
CDynamic* CDynamicMgr::CreateFromHeader(
    CArchiver* archiver, DWORD type, DWORD id, DWORD classCode, int x, int y, int z, const char* logicName)
{
    switch (type) {
    case KEZTYPE_PROG:
        return AddProg(id, z, logicName, 0);
    case KEZTYPE_MULTISPRITE:
        return AddMultiSprite(id, x, y, z, logicName, 0);
    case KEZTYPE_SPRITE:
        return AddSprite(id, x, y, z, logicName, 0);
    case KEZTYPE_CUSTOMSPRITE: {
        CCustomSprite* sprite = nullptr;
        // The application builds the sprite from its class code and hands it back through the
        // pointer; success with a null pointer counts as failure too.
        if (!m_pKez->CallAppArchive(archiver, 10, classCode, (LPARAM)&sprite) || !sprite)
            return nullptr;
        sprite->SetID(id);
        if (!AddCustomSprite(sprite, x, y, z, logicName, 0)) {
            // AddCustomSprite leaves a rejected sprite with its caller, which is this method.
            delete sprite;
            return nullptr;
        }
        return sprite;
    }
    default:
        return nullptr;
    }
}

// Stops with 0 at the first bad header. Objects built from earlier headers stay in the manager, so
// a caller has to deal with a partly loaded set.
int CDynamicMgr::ReadObjectHeaders(CArchiver* archiver, int count)
{
    if (!archiver || !m_pKez)
        return 0;
    for (int i = 0; i < count; i++) {
        DWORD id, brand, type, classCode, userCode;
        LONG x, y, z;
        char name[kHeaderNameBytes];
        if (!archiver->ReadDword(&id) || !archiver->ReadDword(&brand) || !archiver->ReadDword(&type)
            || !archiver->ReadDword(&classCode) || !archiver->ReadDword(&userCode)
            || !archiver->Read(name, kHeaderNameBytes) || !archiver->ReadLong(&x) || !archiver->ReadLong(&y)
            || !archiver->ReadLong(&z))
            return 0;
        // Ends the string even if the stored name fills all 128 bytes.
        name[kHeaderNameBytes - 1] = 0;
        // The world map is asked, so parked objects count too. Without this check a duplicate
        // would take over the other object's map entry.
        if (ExistDynamic(brand)) {
            fprintf(stderr, "CDynamicMgr::ReadObjectHeaders: brand %u is already in use\n", (unsigned)brand);
            return 0;
        }
        // The object built next takes the brand it had when it was saved.
        DWORD saved = CDynamic::GetStaticBrand();
        CDynamic::SetStaticBrand(brand);
        CDynamic* object = CreateFromHeader(archiver, type, id, classCode, x, y, z, name);
        // Put back before the result is examined, so the failure path restores the counter as
        // well.
        CDynamic::SetStaticBrand(saved);
        if (!object || !object->GetLogic()) {
            fprintf(stderr,
                "CDynamicMgr::ReadObjectHeaders: object %u of type %u with logic \"%s\" not made\n",
                (unsigned)id, (unsigned)type, name);
            return 0;
        }
        if (userCode) {
            CUserBase* user = nullptr;
            if (!m_pKez->CallAppArchive(archiver, 9, userCode, (LPARAM)&user) || !user)
                return 0;
            object->GetLogic()->SetUserClass(user);
        }
    }
    return 1;
}

int CDynamicMgr::ReadObjects(CArchiver* archiver, int count, DWORD value)
{
    if (!archiver)
        return 0;
    for (int i = 0; i < count; i++) {
        DWORD brand = 0;
        // Brand 0 is treated as bad data, not as an object to look up.
        if (!archiver->ReadDword(&brand) || brand == 0)
            return 0;
        CDynamic* object = GetWorldDynamicFromBrand(brand);
        if (!object || !object->GetLogic() || !object->Archive(archiver, 7, value, 0))
            return 0;
    }
    return 1;
}

// World hand-off

void CDynamicMgr::RemoveObjectFromObjMgr(POSITION pos, CDynamic* object)
{
    // A null position is accepted, for an object that has no node in the list.
    if (pos)
        m_list.RemoveAt(pos);
    object->SetPos(nullptr);
    // Both entries go and nothing is deleted, so the manager no longer knows the object and its
    // owner must free it.
    ForgetBrand(object);
}

void CDynamicMgr::GiveObjectToObjMgr(POSITION pos, CDynamic* object)
{
    if (pos)
        m_list.RemoveAt(pos);
    object->SetPos(nullptr);
    // The world entry stays. Being in the world map but not the active one is what marks an object
    // as parked, for saving and for RemoveAllInactive.
    m_mapActive.RemoveKey(BrandKey(object));
}

void CDynamicMgr::AddObjectToWorldMap(CDynamic* object)
{
    // The object becomes known but not active; Insert with addToMaps is what makes it run again.
    m_mapWorld.SetAt(BrandKey(object), object);
}

// Parked objects are collected first and deleted afterwards, so the map is not changed while it is
// being walked. No removal logic is called.
int CDynamicMgr::RemoveAllInactive()
{
    std::vector<CDynamic*> parked;
    POSITION pos = m_mapWorld.GetStartPosition();
    while (pos) {
        void* key = nullptr;
        void* value = nullptr;
        m_mapWorld.GetNextAssoc(pos, key, value);
        if (!m_mapActive.GetValueAt(key))
            parked.push_back(static_cast<CDynamic*>(value));
    }
    for (CDynamic* object : parked) {
        m_mapWorld.RemoveKey(BrandKey(object));
        delete object;
    }
    return (int)parked.size();
}

// Hit detection (the game never runs it)

void CDynamicMgr::DetectHits()
{
    for (POSITION a = m_list.GetHeadPosition(); a;) {
        CDynamic* first = AsDynamic(m_list.GetNext(a));
        if (first->IsFlagSet(DYNFLAG_NOHITTEST))
            continue;
        // Starts at the node after the first object, so each pair is met once and none meets
        // itself: four eligible objects give six pairs.
        for (POSITION b = a; b;) {
            CDynamic* second = AsDynamic(m_list.GetNext(b));
            if (!second->IsFlagSet(DYNFLAG_NOHITTEST))
                DetectHit(first, second);
        }
    }
}

void CDynamicMgr::DetectHit(CDynamic* a, CDynamic* b)
{
    // The negations reduce both results to true or false before comparing, so a pair in different
    // coordinate systems is skipped.
    if (!a->IsFlagSet(DYNFLAG_WORLDCOORDS) != !b->IsFlagSet(DYNFLAG_WORLDCOORDS))
        return;
    for (int pass = 0; pass < 2; pass++) {
        // Each pair is tested in both directions. A flag that rules out one direction leaves the
        // other to be tried.
        CDynamic* target = pass == 0 ? a : b;
        CDynamic* attacker = pass == 0 ? b : a;
        if (target->IsFlagSet(DYNFLAG_UNHITTABLE) || attacker->IsFlagSet(DYNFLAG_NOATTACK))
            continue;
        // Each side's mask selects the types it reacts to: a target mask of 6 against an attacker
        // of type 2 gives 2, so the target's DoHit may run. The attacker's mask is matched
        // separately for DoAttack, which goes first if both apply.
        DWORD hit = target->GetHitTypeFlags() & attacker->GetHitType();
        DWORD attack = attacker->GetAttackTypeFlags() & target->GetHitType();
        if ((hit || attack) && IsHit(target, attacker)) {
            if (attack)
                attacker->DoAttack(target);
            if (hit)
                target->DoHit(attacker);
        }
    }
}

// Not symmetric: the first object's hit box is tested against the second's attack box, and a
// missing one means no hit.
bool CDynamicMgr::IsHit(CDynamic* a, CDynamic* b)
{
    if (a->GetHitBox().left == KEZ_NO_RECT || b->GetAttackBox().left == KEZ_NO_RECT)
        return false;
    tagRECT ra, rb;
    a->PositionRect(a->GetHitBox(), ra);
    b->PositionRect(b->GetAttackBox(), rb);
    // Edges are inclusive, so touching counts: spans 0 to 10 and 10 to 20 meet, while 0 to 10 and
    // 11 to 20 do not. Both axes must overlap.
    return rb.right >= ra.left && ra.right >= rb.left && rb.bottom >= ra.top && ra.bottom >= rb.top;
}
