// Parking and activating the world's placed objects.
#include "engine/world/SuperObjMgr.h"

#include <new>

#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "engine/world/KezThing.h"

namespace {

// Held in the last-position fields while no activation has been done, so that the first
// ActivateObjects after a Reset is not taken for a repeat of the same place.
const int NO_POSITION = -22222;
// How far past the world's edges a far-deletable object may go before it is deleted.
const int FAR_X = 320;
const int FAR_Y = 220;

// The downcast holds because the records this code puts in the grids come from CDynamic::GetThing.
// A null record gives a null object.
CDynamic* ObjectOf(CThingPoint* p)
{
    return p ? static_cast<CKezThing*>(p)->GetDynamic() : nullptr;
}

// half is half of the full size: an activation size of 640 by 480 is kept as 320 by 240, and
// around (1000, 500) gives left 680, top 260, right 1320, bottom 740.
tagRECT Around(int x, int y, const tagSIZE& half)
{
    return tagRECT { x - half.cx, y - half.cy, x + half.cx, y + half.cy };
}

// Calls the logic once in the given state; with restore, the earlier state comes back unless the
// function moved on.
void CallState(CDynamic* object, DWORD state, bool restore)
{
    CLogic* logic = object->GetLogic();
    if (!logic)
        return;
    DWORD before = logic->GetState();
    logic->SetState(state);
    object->UpdateLogic();
    if (restore && logic->GetState() == state)
        logic->SetState(before);
}

} // namespace

// Hands the record's object to the dynamic manager, reached through the object's own engine. A
// record without an object, or an object without an engine or manager, is passed over.
void CObjMgr::TakeThing(CThingPoint* p)
{
    CDynamic* object = ObjectOf(p);
    if (object && object->GetKez() && object->GetKez()->GetDynamicMgr())
        object->GetKez()->GetDynamicMgr()->Insert(object, 1);
}

CSuperObjMgr::CSuperObjMgr()
    : m_pDynamicMgr(nullptr)
    , m_pNormal(nullptr)
    , m_pBig(nullptr)
    , m_pSmall(nullptr)
    , m_szNormalHalf { 0, 0 }
    , m_szBigHalf { 0, 0 }
    , m_szSmallHalf { 0, 0 }
    , m_rcWorld { 0, 0, 0, 0 }
    , m_nLastX(NO_POSITION)
    , m_nLastY(NO_POSITION)
    , m_pWalked(nullptr)
{
}

CSuperObjMgr::~CSuperObjMgr()
{
    Term();
}

// Starts over from nothing: an earlier set-up is torn down first, parked objects included, even
// when the new arguments are then refused. m_pDynamicMgr is set only once all three grids are
// ready, so the other methods can test that one pointer to know the grids exist.
int CSuperObjMgr::Init(CDynamicMgr* mgr, const tagRECT* world, const tagSIZE* normalSector,
    const tagSIZE* bigSector, const tagSIZE* smallSector, const tagSIZE* normalActivation,
    const tagSIZE* bigActivation, const tagSIZE* smallActivation)
{
    Term();
    if (!mgr || !world || !normalSector || !bigSector || !smallSector || !normalActivation || !bigActivation
        || !smallActivation)
        return 0;
    m_pNormal = new (std::nothrow) CObjMgr;
    m_pBig = new (std::nothrow) CObjMgr;
    m_pSmall = new (std::nothrow) CObjMgr;
    if (!m_pNormal || !m_pBig || !m_pSmall || !m_pNormal->Init(*world, *normalSector)
        || !m_pBig->Init(*world, *bigSector) || !m_pSmall->Init(*world, *smallSector)) {
        Term();
        return 0;
    }
    SetNormalActivationDimensions(normalActivation);
    SetBigActivationDimensions(bigActivation);
    SetSmallActivationDimensions(smallActivation);
    m_pDynamicMgr = mgr;
    m_rcWorld = *world;
    Reset();
    return 1;
}

void CSuperObjMgr::Term()
{
    // Parked objects are known only to the world map; letting the grids go without them would
    // lose them.
    if (m_pDynamicMgr && m_pNormal && m_pBig && m_pSmall)
        RemoveObjects();
    delete m_pNormal;
    delete m_pBig;
    delete m_pSmall;
    m_pNormal = m_pBig = m_pSmall = nullptr;
    // A walk begun with GetFirstDynamic ends here; GetNextDynamic then returns null instead of
    // reading a deleted grid.
    m_pWalked = nullptr;
    m_pDynamicMgr = nullptr;
}

// Makes the next ActivateObjects search the grids even if the view has not moved.
void CSuperObjMgr::Reset()
{
    m_nLastX = m_nLastY = NO_POSITION;
}

void CSuperObjMgr::SetNormalActivationDimensions(const tagSIZE* size)
{
    m_szNormalHalf = tagSIZE { size->cx / 2, size->cy / 2 };
}

void CSuperObjMgr::SetBigActivationDimensions(const tagSIZE* size)
{
    m_szBigHalf = tagSIZE { size->cx / 2, size->cy / 2 };
}

void CSuperObjMgr::SetSmallActivationDimensions(const tagSIZE* size)
{
    m_szSmallHalf = tagSIZE { size->cx / 2, size->cy / 2 };
}

// The big flag wins when both are set. The flags are read afresh on each call, so an object whose
// flags change is parked in the grid they name at that moment.
CObjMgr* CSuperObjMgr::GridFor(CDynamic* object)
{
    if (object->IsFlagSet(DYNFLAG_BIGGRID))
        return m_pBig;
    if (object->IsFlagSet(DYNFLAG_SMALLGRID))
        return m_pSmall;
    return m_pNormal;
}

int CSuperObjMgr::AddObject(CDynamic* object)
{
    if (!object || !m_pDynamicMgr)
        return 0;
    // The grid comes first: when it refuses the record, the world map has not been touched.
    if (!GridFor(object)->Insert(object->GetThing()))
        return 0;
    m_pDynamicMgr->AddObjectToWorldMap(object);
    return 1;
}

int CSuperObjMgr::ActivateObjects(int x, int y)
{
    // An unmoved view costs nothing, so 0 means either that no search was made or that it found
    // nothing.
    if (!m_pDynamicMgr || (x == m_nLastX && y == m_nLastY))
        return 0;
    m_nLastX = x;
    m_nLastY = y;
    return m_pNormal->GetThings(Around(x, y, m_szNormalHalf), 1)
        + m_pBig->GetThings(Around(x, y, m_szBigHalf), 1)
        + m_pSmall->GetThings(Around(x, y, m_szSmallHalf), 1);
}

// position must be the object's place in the manager's active list. The logic is called while the
// object is still registered, and its state is not restored because the object is freed straight
// after.
void CSuperObjMgr::DeleteObject(void* position, CDynamic* object)
{
    if (object->IsFlagSet(DYNFLAG_CALLONREMOVE))
        CallState(object, LOGICSTATE_REMOVING, false);
    m_pDynamicMgr->RemoveObjectFromObjMgr((POSITION)position, object);
    delete object;
}

int CSuperObjMgr::DeactivateObjects(int x, int y)
{
    if (!m_pDynamicMgr)
        return 0;
    const tagRECT normal = Around(x, y, m_szNormalHalf), big = Around(x, y, m_szBigHalf),
                  small = Around(x, y, m_szSmallHalf);
    int parked = 0;
    CObList* list = m_pDynamicMgr->GetDynamics();
    POSITION pos = list->GetHeadPosition();
    while (pos) {
        // GetNext moves pos on before the object is handled, so this entry can leave the list
        // without breaking the walk.
        POSITION here = pos;
        CDynamic* object = static_cast<CDynamic*>(list->GetNext(pos));
        const int ox = object->GetX(), oy = object->GetY();
        // With a right edge of 5000, an object at x 5320 is still near and one at 5321 is far.
        const bool far = ox < m_rcWorld.left - FAR_X || ox > m_rcWorld.right + FAR_X
            || oy < m_rcWorld.top - FAR_Y || oy > m_rcWorld.bottom + FAR_Y;
        // Tested before the keep-active flag, which therefore does not save a far object. Objects
        // deleted here are not in the returned count.
        if (object->IsFlagSet(DYNFLAG_WORLDDELETEFAR) && far) {
            DeleteObject(here, object);
            continue;
        }
        if (object->IsFlagSet(DYNFLAG_WORLDKEEPACTIVE) || !object->IsFlagSet(DYNFLAG_WORLDCOORDS))
            continue;
        // Clamped into the world, so that the record always has a sector.
        int px = ox, py = oy;
        // Only the record is clamped; the object keeps its own position. With a left edge of 0, an
        // object at x -50 is recorded at 0, so it stays active while the activation rectangle
        // reaches that edge.
        px = px < m_rcWorld.left ? m_rcWorld.left : (px >= m_rcWorld.right ? m_rcWorld.right : px);
        py = py < m_rcWorld.top ? m_rcWorld.top : (py >= m_rcWorld.bottom ? m_rcWorld.bottom : py);
        CKezThing* record = object->GetThing();
        record->SetPoint(px, py);
        CObjMgr* grid = GridFor(object);
        const tagRECT* rect = grid == m_pBig ? &big : (grid == m_pSmall ? &small : &normal);
        parked += DeactivateObject(object, here, record, grid, rect);
    }
    return parked;
}

// Returns 0 when the record is inside the rectangle and the object stays active, and 1 when it was
// parked or deleted. After a 1 the caller must not use the object, which may be gone.
int CSuperObjMgr::DeactivateObject(
    CDynamic* object, void* position, CKezThing* record, CObjMgr* grid, const tagRECT* rect)
{
    if (CThingMgr::ThingInRect(record, rect))
        return 0;
    if (object->IsFlagSet(DYNFLAG_WORLDDELETE)) {
        DeleteObject(position, object);
        return 1;
    }
    // The logic hears of the parking while its object is still in the active list, and gets its
    // earlier state back unless it chose another.
    if (object->IsFlagSet(DYNFLAG_CALLONPARK))
        CallState(object, LOGICSTATE_PARKING, true);
    m_pDynamicMgr->GiveObjectToObjMgr((POSITION)position, object);
    grid->Insert(record);
    return 1;
}

// Walks whole grids, whatever the view, and activates the objects for which keep returns true.
// Records are deleted during the walk, so the iterator has to cope with losing the one it last
// returned.
int CSuperObjMgr::ActivateWhere(bool (*keep)(CDynamic*))
{
    if (!m_pDynamicMgr)
        return 0;
    int activated = 0;
    for (CObjMgr* grid : { m_pNormal, m_pBig, m_pSmall }) {
        CThingIterator it;
        for (CThingPoint* p = it.First(grid, 0); p; p = it.Next()) {
            CDynamic* object = ObjectOf(p);
            if (!object || !keep(object))
                continue;
            // Out of the grid before joining the active list, so that the object is not both
            // parked and active.
            grid->Delete(p);
            m_pDynamicMgr->Insert(object, 1);
            ++activated;
        }
    }
    return activated;
}

int CSuperObjMgr::ActivateAlwaysObjects()
{
    return ActivateWhere([](CDynamic* object) {
        return object->IsFlagSet(DYNFLAG_WORLDKEEPACTIVE)
            || (object->GetLogic() && object->GetLogic()->IsFlagSet(LOGICFLAG_ALWAYSACTIVE));
    });
}

int CSuperObjMgr::ActivateAllObjects()
{
    return ActivateWhere([](CDynamic*) { return true; });
}

int CSuperObjMgr::RemoveObjects()
{
    if (!m_pDynamicMgr)
        return 0;
    // The grids let go of their records before the manager removes the inactive objects, so no
    // grid is left pointing at one that is gone. The result counts records, not objects.
    int removed = m_pNormal->RemoveAll() + m_pBig->RemoveAll() + m_pSmall->RemoveAll();
    m_pDynamicMgr->RemoveAllInactive();
    return removed;
}

int CSuperObjMgr::ProcessObjects(void (*fn)(CDynamic*))
{
    // Testing one grid is enough, since Init leaves either all three or none.
    if (!fn || !m_pNormal)
        return 0;
    int n = 0;
    for (CObjMgr* grid : { m_pNormal, m_pBig, m_pSmall }) {
        CThingIterator it;
        for (CThingPoint* p = it.First(grid, 0); p; p = it.Next()) {
            fn(ObjectOf(p));
            ++n;
        }
    }
    return n;
}

// The walk's place is kept in members, so only one can run at a time and a new call here restarts
// it. Grids are taken in the order normal, big, small.
CDynamic* CSuperObjMgr::GetFirstDynamic()
{
    m_pWalked = nullptr;
    for (CObjMgr* grid : { m_pNormal, m_pBig, m_pSmall }) {
        if (!grid)
            return nullptr;
        if (CThingPoint* p = m_iterator.First(grid, 0)) {
            m_pWalked = grid;
            return ObjectOf(p);
        }
    }
    return nullptr;
}

CDynamic* CSuperObjMgr::GetNextDynamic()
{
    // An empty grid sends the loop round again: with two normal records, no big and one small, the
    // third object comes from the small grid. After that m_pWalked is null and further calls
    // return null.
    while (m_pWalked) {
        if (CThingPoint* p = m_iterator.Next())
            return ObjectOf(p);
        // On to the next grid's first record.
        m_pWalked = m_pWalked == m_pNormal ? m_pBig : (m_pWalked == m_pBig ? m_pSmall : nullptr);
        if (m_pWalked) {
            if (CThingPoint* p = m_iterator.First(m_pWalked, 0))
                return ObjectOf(p);
        }
    }
    return nullptr;
}
