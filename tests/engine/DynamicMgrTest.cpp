// The dynamic-object manager: order, removal, re-sorting, creation from logics and lookups.
#include <gtest/gtest.h>

#include "KezTestSupport.h"
#include "engine/MultiSprite.h"
#include "engine/Prog.h"
#include "engine/Sprite.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"

namespace {

// Logics are plain functions with no link to the fixture, so they reach the engine object through
// this pointer. SetUp points it at the fixture's own object and TearDown clears it.
CObjectsOnlyKez* g_pKez;
std::vector<DWORD> g_visits; // ids in the order their logics ran
std::vector<DWORD> g_removals; // ids that saw state 29

// The removal call is logged in both lists, so g_visits counts every run of the logic and
// g_removals only those in the removal state. The other logics call this first to leave the same
// trace.
int Visit(CDynamic* object)
{
    g_visits.push_back(object->GetID());
    if (object->GetLogic()->GetState() == LOGICSTATE_REMOVING)
        g_removals.push_back(object->GetID());
    return 1;
}

// Moves its object from Z 10 to Z 1 on its first call.
int DropToFront(CDynamic* object)
{
    Visit(object);
    object->SetZ(1);
    return 1;
}

// Removes its object and puts a fresh one with the same id in its place.
int ReplaceSelf(CDynamic* object)
{
    Visit(object);
    if (object->GetLogic()->GetState() == 0) {
        object->Remove();
        // Id and Z are still read from the object after Remove, so this relies on Remove only
        // marking it while the pass is running.
        CSprite* next = g_pKez->GetDynamicMgr()->AddSprite(object->GetID(), 0, 0, object->GetZ(), "Visit", 0);
        // The replacement's own logic never sets a state, so a 1 here lets the test tell it from
        // the old object.
        next->GetLogic()->SetState(1);
    }
    return 1;
}

// Creates, once, an object that runs at once at the Z kept in the logic's first word.
int Spawn(CDynamic* object)
{
    Visit(object);
    CLogic* logic = object->GetLogic();
    if (logic->GetState() == 0) {
        // Set before the sprite is added, so that later calls do not spawn again. The new sprite's
        // logic runs inside AddSprite, which puts 99 in the log straight after the spawner's id.
        logic->SetState(1);
        g_pKez->GetDynamicMgr()->AddSprite(99, 0, 0, logic->m_nUser[10], "Visit", DYNFLAG_RUNATONCE);
    }
    return 1;
}

// Builds a fresh engine object for each test and registers the four logics by name, since objects
// are created by logic name. The two logs are globals that outlive a test, so SetUp empties them.
class DynamicMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_pKez = &m_kez;
        g_visits.clear();
        g_removals.clear();
        CLogicMgr* logics = m_kez.GetLogicMgr();
        logics->AddLogic(Visit, "Visit", 0);
        logics->AddLogic(DropToFront, "DropToFront", 0);
        logics->AddLogic(ReplaceSelf, "ReplaceSelf", 0);
        logics->AddLogic(Spawn, "Spawn", 0);
    }
    void TearDown() override { g_pKez = nullptr; }

    CDynamicMgr* Mgr() { return m_kez.GetDynamicMgr(); }

    // Ids in list order.
    std::vector<DWORD> Order()
    {
        std::vector<DWORD> ids;
        CObList* list = Mgr()->GetDynamics();
        // GetNext returns the current entry and moves pos on, so pos is null after the last one.
        for (POSITION pos = list->GetHeadPosition(); pos;)
            ids.push_back(static_cast<CDynamic*>(list->GetNext(pos))->GetID());
        return ids;
    }

    // Builds the object by hand instead of through the manager's Add calls, because only this kind
    // writes its id to m_drawn when drawn. It must be initialised before Insert, which places it
    // by its Z.
    CTraceObj* AddTrace(DWORD id, int z)
    {
        CTraceObj* o = new CTraceObj(&m_kez, id, &m_drawn);
        EXPECT_EQ(1, o->Init(0, 0, z, m_kez.GetLogicMgr()->GetLogic("Visit")));
        Mgr()->Insert(o, 1);
        return o;
    }

    // Declared before m_kez, so the fake clock is in place before the engine object is built and
    // outlasts it.
    host::FakeClock m_clock { 0 };
    CObjectsOnlyKez m_kez;
    std::vector<DWORD> m_drawn;
};

// A new object goes behind those with the same Z: id 4 at Z 4 moves to the front, while id 5 lands
// after 1, 2 and 3. Drawing and updating walk the same order.
TEST_F(DynamicMgrTest, EqualZKeepsInsertionOrderAndDrawsLowestFirst)
{
    AddTrace(1, 5);
    AddTrace(2, 5);
    AddTrace(3, 5);
    AddTrace(4, 4);
    AddTrace(5, 5);
    Mgr()->Draw(nullptr);
    EXPECT_EQ((std::vector<DWORD> { 4, 1, 2, 3, 5 }), m_drawn);
    m_kez.UpdateObjects(1);
    EXPECT_EQ((std::vector<DWORD> { 4, 1, 2, 3, 5 }), g_visits);
}

TEST_F(DynamicMgrTest, ZChangeDuringThePassTakesEffectAfterIt)
{
    Mgr()->AddProg(1, 0, "Visit", 0);
    Mgr()->AddProg(2, 1, "Visit", 0);
    Mgr()->AddProg(3, 5, "Visit", 0);
    CProg* mover = Mgr()->AddProg(4, 10, "DropToFront", 0);
    Mgr()->AddProg(5, 10, "Visit", 0);
    Mgr()->AddProg(6, 20, "Visit", 0);
    ASSERT_EQ((std::vector<DWORD> { 1, 2, 3, 4, 5, 6 }), Order());

    m_kez.UpdateObjects(1);
    // The pass still met the object at its old place.
    EXPECT_EQ((std::vector<DWORD> { 1, 2, 3, 4, 5, 6 }), g_visits);
    // Object 4 now has Z 1, the same as object 2, and is put behind it, in front of object 3 at Z
    // 5.
    EXPECT_EQ((std::vector<DWORD> { 1, 2, 4, 3, 5, 6 }), Order());
    // The mark is cleared by the re-sort, so a later pass does not move the object again.
    EXPECT_FALSE(mover->IsFlagSet(DYNFLAG_ZCHANGED));
    EXPECT_EQ(1, Mgr()->ValidateDynamicZs());
}

// The flag is what asks for a re-sort after the pass, so setting an unchanged Z must not cause
// one.
TEST_F(DynamicMgrTest, SetZToTheSameValueMarksNothing)
{
    CProg* prog = Mgr()->AddProg(1, 3, "Visit", 0);
    prog->SetZ(3);
    EXPECT_FALSE(prog->IsFlagSet(DYNFLAG_ZCHANGED));
    prog->SetZ(4);
    EXPECT_TRUE(prog->IsFlagSet(DYNFLAG_ZCHANGED));
}

// Both objects share id 7, so only the brand tells them apart. The old brand must be gone from the
// lookups once the update ends, while the id leads to the new object.
TEST_F(DynamicMgrTest, ObjectThatRemovesItselfAndCreatesAReplacement)
{
    CSprite* old = Mgr()->AddSprite(7, 0, 0, 5, "ReplaceSelf", 0);
    DWORD oldBrand = old->GetBrand();
    m_kez.UpdateObjects(1);
    EXPECT_EQ(1, Mgr()->GetNumIDs(7));
    CSprite* found = Mgr()->GetSpriteFromID(7);
    ASSERT_NE(nullptr, found);
    EXPECT_NE(oldBrand, found->GetBrand());
    EXPECT_EQ(1u, found->GetLogic()->GetState());
    EXPECT_EQ(nullptr, Mgr()->GetActiveDynamicFromBrand(oldBrand));
    EXPECT_FALSE(Mgr()->ExistDynamic(oldBrand));
    // The walk had already taken its next node (none), so the replacement waits for the next frame.
    EXPECT_EQ((std::vector<DWORD> { 7 }), g_visits);
}

TEST_F(DynamicMgrTest, MarkedObjectsRunOnceMoreAndGoAtTheEndOfTheUpdate)
{
    CProg* a = Mgr()->AddProg(1, 0, "Visit", DYNFLAG_CALLONREMOVE);
    Mgr()->AddProg(2, 0, "Visit", 0);
    // Remove only marks the object, so it still takes its normal turn in the pass.
    a->Remove();
    m_kez.UpdateObjects(1);
    EXPECT_EQ((std::vector<DWORD> { 1, 2, 1 }), g_visits) << "a last call, then the state-29 call";
    EXPECT_EQ((std::vector<DWORD> { 1 }), g_removals);
    EXPECT_EQ((std::vector<DWORD> { 2 }), Order());
}

TEST_F(DynamicMgrTest, RemoveAllFlaggedDeletesAtOnce)
{
    CProg* progs[5];
    // Ids 2 and 4 get the flag that asks for a removal call. Id 1 is also marked below but lacks
    // it, so it goes without its logic running.
    for (int i = 0; i < 5; i++)
        progs[i] = Mgr()->AddProg(i + 1, i, "Visit", i == 1 || i == 3 ? DYNFLAG_CALLONREMOVE : 0);
    progs[0]->Remove();
    progs[1]->Remove();
    progs[3]->Remove();
    Mgr()->RemoveAllFlagged();
    EXPECT_EQ((std::vector<DWORD> { 3, 5 }), Order());
    EXPECT_EQ((std::vector<DWORD> { 2, 4 }), g_removals) << "each flagged 0x80000 sees state 29 once";
    EXPECT_EQ((std::vector<DWORD> { 2, 4 }), g_visits);
    EXPECT_EQ(nullptr, Mgr()->GetDynamicFromID(1));
}

// Object 1 asks for a removal call and still gets none, unlike in RemoveAll, which does run
// removal logics.
TEST_F(DynamicMgrTest, RemoveAllNonFlaggedKeepsFlagged0x200AndCallsNoLogic)
{
    Mgr()->AddProg(1, 0, "Visit", DYNFLAG_CALLONREMOVE);
    Mgr()->AddProg(2, 0, "Visit", DYNFLAG_KEEP);
    Mgr()->RemoveAllNonFlagged();
    EXPECT_EQ((std::vector<DWORD> { 2 }), Order());
    EXPECT_TRUE(g_visits.empty());
}

TEST_F(DynamicMgrTest, FreeAllCallsRemovalLogicsAndEmptiesTheMaps)
{
    CProg* a = Mgr()->AddProg(1, 0, "Visit", DYNFLAG_CALLONREMOVE);
    Mgr()->AddProg(2, 0, "Visit", 0);
    // Kept before RemoveAll, since the object cannot be asked for it afterwards.
    DWORD brand = a->GetBrand();
    Mgr()->RemoveAll();
    EXPECT_EQ(0, Mgr()->GetNumDynamics());
    EXPECT_EQ((std::vector<DWORD> { 1 }), g_removals);
    EXPECT_FALSE(Mgr()->IsDynamicActive(brand));
}

TEST_F(DynamicMgrTest, UnregisteredNameCreatesNothingAndTakesNoBrand)
{
    // The static value is the brand the next object will get, so a failed creation must leave it
    // unchanged.
    DWORD brand = CDynamic::GetStaticBrand();
    EXPECT_EQ(nullptr, Mgr()->AddSprite(1, 0, 0, 0, "NoSuchLogic", 0));
    EXPECT_EQ(nullptr, Mgr()->AddProg(1, 0, "NoSuchLogic", 0));
    // The cast picks the overload that takes a logic pointer instead of a name.
    EXPECT_EQ(nullptr, Mgr()->AddMultiSprite(1, 0, 0, 0, (CLogic*)nullptr, 0));
    EXPECT_EQ(brand, CDynamic::GetStaticBrand());
    EXPECT_EQ(0, Mgr()->GetNumDynamics());

    // Every kind takes the next brand from the one counter.
    CProg* prog = Mgr()->AddProg(1, 0, "Visit", 0);
    CSprite* sprite = Mgr()->AddSprite(2, 0, 0, 0, "Visit", 0);
    EXPECT_EQ(brand, prog->GetBrand());
    EXPECT_EQ(brand + 1, sprite->GetBrand());
}

TEST_F(DynamicMgrTest, ObjectCreatedByALogicWithRunAtOnce)
{
    struct Case {
        const char* what;
        int spawnZ;
        std::vector<DWORD> visits;
    };
    // Objects 1 (Z 0, the spawner), 2 (Z 10) and 3 (Z 20); the walk has taken 2 as its next node
    // when 1's logic runs.
    const Case cases[] = {
        { "behind the next node: runs at creation and again in the pass", 15, { 1, 99, 2, 99, 3 } },
        { "between the current and the next node: runs only at creation", 5, { 1, 99, 2, 3 } },
        { "in front of the current node: runs only at creation", -5, { 1, 99, 2, 3 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole test, so each case has to empty the manager and the log
        // itself.
        Mgr()->RemoveAll();
        g_visits.clear();
        CProg* spawner = Mgr()->AddProg(1, 0, "Spawn", 0);
        // Must be set before the update, because the spawner reads its Z from here on its first
        // call. With 15 the new object sits between 2 and 3 and is met again; with 5 it lands in
        // front of 2, which the walk has already taken as its next.
        spawner->GetLogic()->m_nUser[10] = c.spawnZ;
        Mgr()->AddProg(2, 10, "Visit", 0);
        Mgr()->AddProg(3, 20, "Visit", 0);
        m_kez.UpdateObjects(1);
        EXPECT_EQ(c.visits, g_visits);
    }
}

TEST_F(DynamicMgrTest, SpriteLookupsAndIteration)
{
    CMultiSprite* multi = Mgr()->AddMultiSprite(5, 0, 0, 1, "Visit", 0);
    CProg* prog = Mgr()->AddProg(5, 0, "Visit", 0);
    CSprite* sprite = Mgr()->AddSprite(6, 0, 0, 2, "Visit", 0);
    sprite->SetHitType(3);

    EXPECT_EQ(nullptr, Mgr()->GetSpriteFromID(5)) << "a multi-sprite is not a plain sprite";
    // The multi-sprite has the same id but Z 1, so the prog at Z 0 comes first.
    EXPECT_EQ(prog, Mgr()->GetDynamicFromID(5)) << "first in Z order";
    EXPECT_EQ(sprite, Mgr()->GetSpriteFromID(6, "Visit"));
    EXPECT_EQ(nullptr, Mgr()->GetSpriteFromID(6, "Spawn"));
    EXPECT_EQ(nullptr, Mgr()->GetSpriteFromID(6, "NoSuchLogic"));
    // The number form also matches the hit type, set to 3 above.
    EXPECT_EQ(sprite, Mgr()->GetSpriteFromID(6, (DWORD)3));
    EXPECT_EQ(nullptr, Mgr()->GetSpriteFromID(6, (DWORD)4));
    EXPECT_EQ(sprite, Mgr()->GetSpriteFromBrand(sprite->GetBrand()));
    EXPECT_EQ(nullptr, Mgr()->GetSpriteFromBrand(multi->GetBrand()));
    EXPECT_EQ(multi, Mgr()->GetDynamicFromBrand(multi->GetBrand()));
    EXPECT_FALSE(Mgr()->IsUniqueID(5));
    EXPECT_TRUE(Mgr()->IsUniqueID(6));
    // Unique means at most one holder, so an id nobody uses passes too.
    EXPECT_TRUE(Mgr()->IsUniqueID(7));

    // The iteration skips the prog at Z 0 but does include multi-sprites, unlike the lookup by id.
    // The manager keeps the place between calls, so GetNextSprite carries on from here.
    EXPECT_EQ(multi, Mgr()->GetFirstSprite());
    EXPECT_EQ(sprite, Mgr()->GetNextSprite());
    EXPECT_EQ(nullptr, Mgr()->GetNextSprite());

    // While the engine is not running the list scans find nothing; the maps still answer.
    m_kez.SetFastValid(0);
    EXPECT_EQ(nullptr, Mgr()->GetDynamicFromID(5));
    EXPECT_EQ(nullptr, Mgr()->GetSpriteFromID(6));
    // Zero here means that nothing was scanned, not that the id is taken: the same call gave true
    // above.
    EXPECT_EQ(0, Mgr()->IsUniqueID(7));
    EXPECT_EQ(0, Mgr()->GetNumIDs(5));
    EXPECT_EQ(sprite, Mgr()->GetActiveDynamicFromBrand(sprite->GetBrand()));
    m_kez.SetFastValid(1);
}

TEST_F(DynamicMgrTest, UnlistedObjectsStayOutOfTheListAndMaps)
{
    CProg* prog = Mgr()->AddProg(1, 0, "Visit", DYNFLAG_UNLISTED);
    ASSERT_NE(nullptr, prog);
    EXPECT_EQ(nullptr, prog->GetPos());
    EXPECT_EQ(0, Mgr()->GetNumDynamics());
    EXPECT_FALSE(Mgr()->ExistDynamic(prog->GetBrand()));
    // No list or map holds this object, so the test has to hand it back itself.
    Mgr()->Remove(prog);
}

TEST_F(DynamicMgrTest, WorldHandOffParksAndDeletesInactiveObjects)
{
    CProg* parked = Mgr()->AddProg(1, 0, "Visit", 0);
    Mgr()->AddProg(2, 0, "Visit", 0);
    // Takes the object out of the active list without deleting it, so its brand can still be read
    // below and is found only by the world lookup.
    Mgr()->GiveObjectToObjMgr(parked->GetPos(), parked);
    EXPECT_EQ((std::vector<DWORD> { 2 }), Order());
    EXPECT_FALSE(Mgr()->IsDynamicActive(parked->GetBrand()));
    EXPECT_EQ(parked, Mgr()->GetWorldDynamicFromBrand(parked->GetBrand()));
    // Deletes the parked object and counts it; object 2 is still active and stays.
    EXPECT_EQ(1, Mgr()->RemoveAllInactive());
    EXPECT_EQ(1, Mgr()->GetNumDynamics());
}

TEST_F(DynamicMgrTest, CalcListCRC)
{
    CProg* a = Mgr()->AddProg(3, 1, "Visit", 0);
    CProg* b = Mgr()->AddProg(4, 2, "Visit", 0);
    a->SetX(10);
    b->SetX(20);
    b->SetY(30);
    // Each object adds its place in the list times the sum of its id, X, Y and Z. The first has
    // place 0 and adds nothing, so the result is 4 + 20 + 30 + 2 = 56.
    EXPECT_EQ(0u * (3 + 10 + 0 + 1) + 1u * (4 + 20 + 30 + 2), Mgr()->CalcListCRC());
}

} // namespace
