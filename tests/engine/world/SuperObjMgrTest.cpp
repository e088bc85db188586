// The main plane's object grids: parking, activating around the view, deleting objects that left
// it, and the walk over parked objects.
#include <gtest/gtest.h>

#include "WorldTestSupport.h"
#include "engine/DynamicMgr.h"
#include "engine/world/SuperObjMgr.h"

namespace {

std::vector<DWORD> g_parked; // ids whose logic saw state 30
std::vector<DWORD> g_removed; // ids whose logic saw state 29

// Serves as the logic of every object in these tests. The managers call it with the object's state
// already set, so it can note which ids were told about parking or removal. It gets no context
// pointer, hence the global lists.
int Watch(CDynamic* object)
{
    DWORD state = object->GetLogic()->GetState();
    if (state == LOGICSTATE_PARKING)
        g_parked.push_back(object->GetID());
    if (state == LOGICSTATE_REMOVING)
        g_removed.push_back(object->GetID());
    return 1;
}

class SuperObjMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lists are global and outlive a fixture, so ids from an earlier test would otherwise
        // still be in them.
        g_parked.clear();
        g_removed.clear();
        m_kez.GetLogicMgr()->AddLogic(&Watch, "WATCH", 0);
        m_kez.GetLogicMgr()->AddLogic(&Watch, "ALWAYS", LOGICFLAG_ALWAYSACTIVE);
        tagRECT world { 0, 0, 9999, 9999 };
        // An activation size of 1000 x 1000 reaches 500 to each side of the point passed to
        // ActivateObjects. All three grids use the same sizes, so results do not depend on the
        // grid an object is in.
        tagSIZE sector { 500, 250 }, activation { 1000, 1000 };
        ASSERT_EQ(1,
            m_mgr.Init(m_kez.GetDynamicMgr(), &world, &sector, &sector, &sector, &activation, &activation,
                &activation));
    }
    // Position, logic and flags are set before AddObject, because the position decides the sector
    // and the flags decide the grid. An object with neither grid flag goes to the normal grid.
    // Once added, it is no longer the test's to delete.
    CSprite* Object(DWORD id, int x, int y, DWORD flags = 0, const char* logic = "WATCH")
    {
        CSprite* s = new CSprite(&m_kez, id, 0);
        s->Init(x, y, 0, m_kez.GetLogicMgr()->GetLogic(logic));
        s->SetFlag(DYNFLAG_WORLDCOORDS | flags);
        EXPECT_EQ(1, m_mgr.AddObject(s));
        return s;
    }
    // Must stay declared before m_mgr. Members are destroyed in reverse order, so the object
    // manager goes first, while the dynamic manager it was given still exists.
    CWorldKez m_kez;
    CSuperObjMgr m_mgr;
};

TEST_F(SuperObjMgrTest, ActivatesAroundAPointOnceUntilReset)
{
    Object(1, 100, 100);
    Object(2, 5000, 5000);
    Object(3, 400, 400, DYNFLAG_BIGGRID);
    EXPECT_EQ(2, m_mgr.GetNormalGrid()->GetCount());
    EXPECT_EQ(1, m_mgr.GetBigGrid()->GetCount());
    EXPECT_EQ(2, m_mgr.ActivateObjects(0, 0)); // 1 and 3 lie within 500 of (0, 0)
    EXPECT_EQ(2, m_kez.GetDynamicMgr()->GetNumDynamics());
    // A repeated call with the same point does nothing until Reset makes the manager forget it.
    EXPECT_EQ(0, m_mgr.ActivateObjects(0, 0));
    m_mgr.Reset();
    EXPECT_EQ(0, m_mgr.ActivateObjects(0, 0)) << "runs again, finds nothing left";
    // The rectangle now spans 4300 to 5300 on both axes and takes in object 2 at 5000.
    EXPECT_EQ(1, m_mgr.ActivateObjects(4800, 4800));
    EXPECT_EQ(0, m_mgr.GetNormalGrid()->GetCount());
}

TEST_F(SuperObjMgrTest, DeactivateParksDeletesAndKeeps)
{
    CSprite* park = Object(1, 100, 100, DYNFLAG_CALLONPARK);
    Object(2, 120, 100, DYNFLAG_WORLDDELETE | DYNFLAG_CALLONREMOVE);
    CSprite* keep = Object(3, 140, 100, DYNFLAG_WORLDKEEPACTIVE);
    CSprite* near = Object(4, 3000, 3000);
    ASSERT_EQ(3, m_mgr.ActivateObjects(0, 0));
    ASSERT_EQ(1, m_mgr.ActivateObjects(3000, 3000));
    // The view moves to (3000, 3000): 1 is parked (and told), 2 deleted (and told), 3 stays, 4 is
    // inside its rectangle.
    EXPECT_EQ(2, m_mgr.DeactivateObjects(3000, 3000));
    EXPECT_EQ(std::vector<DWORD> { 1 }, g_parked);
    EXPECT_EQ(std::vector<DWORD> { 2 }, g_removed);
    EXPECT_EQ(1, m_mgr.GetNormalGrid()->GetCount());
    CDynamicMgr* dynamics = m_kez.GetDynamicMgr();
    EXPECT_EQ(2, dynamics->GetNumDynamics());
    EXPECT_EQ(nullptr, dynamics->GetActiveDynamicFromBrand(park->GetBrand()));
    // A parked object is gone from the active lookup but can still be found by its brand as a
    // world object, and it is the same instance.
    EXPECT_EQ(park, dynamics->GetWorldDynamicFromBrand(park->GetBrand()));
    EXPECT_EQ(keep, dynamics->GetActiveDynamicFromBrand(keep->GetBrand()));
    EXPECT_EQ(near, dynamics->GetActiveDynamicFromBrand(near->GetBrand()));
    EXPECT_NE((DWORD)LOGICSTATE_PARKING, park->GetLogic()->GetState()) << "the parking state is undone";
}

TEST_F(SuperObjMgrTest, FarObjectsAreDeletedAndPositionsClamped)
{
    CSprite* runner = Object(1, 100, 100, DYNFLAG_WORLDDELETEFAR);
    CSprite* wanderer = Object(2, 200, 200);
    ASSERT_EQ(2, m_mgr.ActivateObjects(0, 0));
    runner->SetX(-400); // more than 320 left of the world
    wanderer->SetX(-50); // left of the world, parked on its edge
    wanderer->SetY(20000);
    // Both objects leave the active list, yet the result is 1, where a parking plus an ordinary
    // deletion gave 2 in the test above.
    EXPECT_EQ(1, m_mgr.DeactivateObjects(9000, 9000));
    EXPECT_EQ(1, m_mgr.GetNormalGrid()->GetCount());
    // -50 becomes 0 and 20000 becomes 9999, the world's inclusive edges. Without the clamp the
    // grid would have no sector for the record. Being far out does not delete this object, since
    // it lacks DYNFLAG_WORLDDELETEFAR.
    EXPECT_EQ(0, wanderer->GetThing()->GetX());
    EXPECT_EQ(9999, wanderer->GetThing()->GetY());
    EXPECT_EQ(0, m_kez.GetDynamicMgr()->GetNumDynamics());
}

TEST_F(SuperObjMgrTest, AlwaysActiveAllAndTheWalk)
{
    Object(1, 100, 100);
    Object(2, 200, 200, 0, "ALWAYS");
    Object(3, 300, 300, DYNFLAG_WORLDKEEPACTIVE | DYNFLAG_SMALLGRID);
    Object(4, 9000, 9000, DYNFLAG_BIGGRID);
    std::vector<DWORD> walked;
    for (CDynamic* o = m_mgr.GetFirstDynamic(); o; o = m_mgr.GetNextDynamic())
        walked.push_back(o->GetID());
    EXPECT_EQ((std::vector<DWORD> { 1, 2, 4, 3 }), walked); // normal grid by sector, then big, then small
    EXPECT_EQ(nullptr, m_mgr.GetNextDynamic());
    EXPECT_EQ(4, m_mgr.ProcessObjects([](CDynamic*) {}));
    EXPECT_EQ(0, m_mgr.ProcessObjects(nullptr));

    // Object 2 qualifies through its logic's flag and object 3 through its own
    // DYNFLAG_WORLDKEEPACTIVE. That leaves 1 and 4 for ActivateAllObjects.
    EXPECT_EQ(2, m_mgr.ActivateAlwaysObjects());
    EXPECT_EQ(2, m_kez.GetDynamicMgr()->GetNumDynamics());
    EXPECT_EQ(2, m_mgr.ActivateAllObjects());
    EXPECT_EQ(nullptr, m_mgr.GetFirstDynamic());
}

TEST_F(SuperObjMgrTest, RemoveObjectsDeletesTheParkedOnes)
{
    Object(1, 100, 100);
    Object(2, 9000, 9000);
    ASSERT_EQ(1, m_mgr.ActivateObjects(0, 0));
    EXPECT_EQ(1, m_mgr.RemoveObjects());
    EXPECT_EQ(1, m_kez.GetDynamicMgr()->GetNumDynamics()) << "the active object stays";
    // An object outside the world has no sector and is refused.
    CSprite* outside = new CSprite(&m_kez, 9, 0);
    outside->Init(-5, 0, 0, m_kez.GetLogicMgr()->GetLogic("WATCH"));
    EXPECT_EQ(0, m_mgr.AddObject(outside));
    // A refused object was not taken over, so the caller still has to delete it.
    delete outside;
}

} // namespace
