// Moving objects against the attribute maps: the side view's walking, jumping, falling, ladders
// and elevators, and the top-down moves with their bumps, read through the movement result bits.
#include <gtest/gtest.h>

#include "WorldTestSupport.h"
#include "engine/DynamicMgr.h"

namespace {

// Feet on the object's y, head four rows above.
const tagRECT kBody { -2, -4, 2, 0 };

class SideViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_kez.PixelWorld(200, 100);
        m_kez.Paint(0, 80, 199, 99, TROP_SOLID); // the ground
        m_world = m_kez.World();
    }
    CWorldKez m_kez;
    CWorldMgr* m_world = nullptr;
};

TEST_F(SideViewTest, AttributeQueriesClampToTheNearestEdgePixel)
{
    m_kez.Paint(0, 0, 0, 0, TROP_LADDER);
    EXPECT_EQ(TROP_SOLID, m_world->GetTropAttribFromCoord(50, 80));
    EXPECT_EQ(TROP_OPEN, m_world->GetTropAttribFromCoord(50, 79));
    EXPECT_EQ(TROP_SOLID, m_world->GetTropAttribFromCoord(50, 5000));
    EXPECT_EQ(TROP_LADDER, m_world->GetTropAttribFromCoord(-40, -3));
    EXPECT_EQ(1, m_world->IsPointInHorizontalLineOfSight(10, 50, 190, 7));
    EXPECT_EQ(0, m_world->IsPointInHorizontalLineOfSight(10, 85, 190, 7));
    EXPECT_EQ(1, m_world->IsPointInHorizontalLineOfSight(10, 50, 190, 0)); // a zero step still ends

    auto o = m_kez.Mover(50, 30, MOVESTATE_FALL, kBody);
    EXPECT_FALSE(m_world->IsObjectOnFloor(o.get(), 0));
    ASSERT_EQ(1, m_world->MoveObjectToGround(o.get(), 0));
    EXPECT_EQ(79, o->GetY());
    EXPECT_TRUE(m_world->IsObjectOnFloor(o.get(), 0));
}

TEST_F(SideViewTest, LongMovesRunInStepsOf64)
{
    auto o = m_kez.Mover(20, 79, MOVESTATE_WALK, kBody);
    EXPECT_EQ(0u, m_world->MoveObject(o.get(), 120, 79, 0));
    EXPECT_EQ(120, o->GetX());

    // A pillar under the first step's leading edge (20 + 64 + 2) stops the walk there: one move of
    // 100 would have probed only column 122.
    m_kez.Paint(86, 60, 86, 79, TROP_SOLID);
    auto p = m_kez.Mover(20, 79, MOVESTATE_WALK, kBody);
    EXPECT_EQ(MOVE_BLOCKED | MOVE_BLOCKED_EAST | MOVE_STOPPED | MOVE_UNMOVED,
        m_world->MoveObject(p.get(), 120, 79, 0));
    EXPECT_EQ(20, p->GetX());
}

TEST_F(SideViewTest, WalkingIntoAWallDoesNotMoveAtAll)
{
    m_kez.Paint(30, 0, 39, 79, TROP_SOLID);
    auto o = m_kez.Mover(20, 79, MOVESTATE_WALK, kBody);
    EXPECT_EQ(0x470000u, m_world->MoveObjectEx(o.get(), 28, 79, 0)); // 0x60000 | 0x10000 | 0x400000
    EXPECT_EQ(20, o->GetX());
    EXPECT_EQ(MOVESTATE_WALK, o->GetMoveState());
    auto left = m_kez.Mover(45, 79, MOVESTATE_WALK, kBody);
    EXPECT_EQ(MOVE_BLOCKED | MOVE_BLOCKED_WEST | MOVE_STOPPED | MOVE_UNMOVED,
        m_world->MoveObjectEx(left.get(), 41, 79, 0));
    // Platforms and ladders do not block sideways.
    m_kez.Paint(60, 70, 62, 79, TROP_PLATFORM);
    m_kez.Paint(70, 70, 72, 79, TROP_LADDER);
    auto through = m_kez.Mover(55, 79, MOVESTATE_WALK, kBody);
    EXPECT_EQ(0u, m_world->MoveObjectEx(through.get(), 75, 79, 0));
    EXPECT_EQ(75, through->GetX());
    // Walking off the ground starts a fall.
    m_kez.Paint(100, 80, 120, 99, TROP_OPEN);
    auto off = m_kez.Mover(95, 79, MOVESTATE_WALK, kBody);
    m_world->MoveObjectEx(off.get(), 110, 79, 0);
    EXPECT_EQ(MOVESTATE_FALL, off->GetMoveState());
}

TEST_F(SideViewTest, JumpEndsWithTheHeadUnderTheCeiling)
{
    m_kez.Paint(40, 50, 60, 59, TROP_SOLID);
    for (int state : { MOVESTATE_JUMP, MOVESTATE_AIR }) {
        auto o = m_kez.Mover(50, 79, state, kBody);
        EXPECT_EQ(MOVE_BLOCKED_UP | MOVE_STOPPED, m_world->MoveObjectEx(o.get(), 50, 60, 0)) << state;
        EXPECT_EQ(64, o->GetY()); // head row 60, the ceiling's lowest row + 1
        EXPECT_EQ(state == MOVESTATE_AIR ? MOVESTATE_AIR : MOVESTATE_FALL, o->GetMoveState());
    }
    auto free = m_kez.Mover(50, 79, MOVESTATE_AIR, kBody);
    EXPECT_EQ(0u, m_world->MoveObjectEx(free.get(), 20, 70, 0)); // up into the open: a jump
    EXPECT_EQ(MOVESTATE_AIR, free->GetMoveState());
}

TEST_F(SideViewTest, FallingLandsOnPlatformsAndGround)
{
    m_kez.Paint(140, 70, 160, 74, TROP_PLATFORM);
    auto o = m_kez.Mover(150, 40, MOVESTATE_FALL, kBody);
    EXPECT_EQ(MOVE_BLOCKED_DOWN | MOVE_STOPPED, m_world->MoveObjectEx(o.get(), 150, 72, 0));
    EXPECT_EQ(69, o->GetY());
    EXPECT_EQ(MOVESTATE_WALK, o->GetMoveState());

    auto air = m_kez.Mover(20, 40, MOVESTATE_FALL, kBody);
    EXPECT_EQ(0u, m_world->MoveObjectEx(air.get(), 20, 60, 0)); // still falling
    EXPECT_EQ(MOVESTATE_FALL, air->GetMoveState());

    // A special floor marks the object, and every later result says so.
    m_kez.Paint(10, 80, 30, 80, TROP_SPECIAL);
    m_kez.Paint(10, 81, 30, 81, TROP_SOLID);
    EXPECT_EQ(MOVE_ON_SPECIAL, m_world->MoveObjectEx(air.get(), 20, 79, 0) & MOVE_ON_SPECIAL);
    EXPECT_EQ(MOVESTATE_FALL, air->GetMoveState()) << "a special floor is no ground";
    // In state 8 a downward move falls.
    auto eight = m_kez.Mover(150, 40, MOVESTATE_AIR, kBody);
    EXPECT_EQ(MOVE_BLOCKED_DOWN | MOVE_STOPPED, m_world->MoveObjectEx(eight.get(), 150, 72, 0));
}

TEST_F(SideViewTest, Ladders)
{
    m_kez.Paint(100, 60, 104, 79, TROP_LADDER);
    auto o = m_kez.Mover(102, 59, MOVESTATE_WALK, kBody);
    EXPECT_EQ(59, m_world->CheckObjectGround(o.get(), 102, 59, 0));
    EXPECT_EQ(MOVESTATE_WALK, o->GetMoveState()) << "the ladder's top row carries a walker";
    o->SetMoveState(MOVESTATE_CLIMB);
    m_world->CheckObjectGround(o.get(), 102, 59, 0);
    EXPECT_EQ(MOVESTATE_FALL, o->GetMoveState()) << "but not a climber";

    // Standing beside the ladder's foot, with 0x1 the walker grabs it; 0x10 centres it.
    auto grab = m_kez.Mover(101, 79, MOVESTATE_WALK, kBody);
    m_world->MoveObjectEx(grab.get(), 101, 79, MOVEFLAG_GRABLADDER);
    EXPECT_EQ(MOVESTATE_CLIMB, grab->GetMoveState());
    // Climbing up past the top steps onto it.
    auto climb = m_kez.Mover(102, 62, MOVESTATE_CLIMB, kBody);
    m_world->MoveObjectEx(climb.get(), 102, 50, 0);
    EXPECT_EQ(MOVESTATE_WALK, climb->GetMoveState());
    EXPECT_EQ(59, climb->GetY());
    EXPECT_TRUE(m_world->IsLadderTop(102, 60));
    int top = 0;
    EXPECT_TRUE(m_world->FindLadderTop(102, 70, 50, &top));
    EXPECT_EQ(60, top);
    EXPECT_FALSE(m_world->FindLadderTop(102, 50, 70, &top));
}

TEST(SideViewLadderTest, GrabbingWithFlag0x10CentresOnTheLadderTile)
{
    // Tiles of 8 x 8 whose attribute map 0 is a ladder everywhere.
    CWorldKez kez;
    CWorldMgr* world = kez.World();
    CPlane* plane = world->AddPlane(32, 16, 8, 8, 100, 100, "MAIN");
    world->SetMainPlane(0);
    worldtest::Bytes block;
    block.Pad(KEZ_TROP_HDR_SIZE);
    block.Put32(8, 1);
    worldtest::AppendTrop(&block, 8, 8, TROP_LADDER, TROP_LADDER, tagRECT { 0, 0, 7, 7 });
    ASSERT_EQ(1, world->AddTrops(block.m_b.data(), (unsigned long)block.Size(), 0));
    plane->SetValue(12, 8, KezTileValue(0, 0)); // x 96 to 103, y 64 to 71
    int left = 0, right = 0;
    ASSERT_EQ(1, world->GetTropLeftRightBorderFromCoord(101, 70, &left, &right));
    EXPECT_EQ(96, left);
    EXPECT_EQ(103, right);
    auto o = kez.Mover(101, 75, MOVESTATE_WALK, kBody); // the row above the head is the ladder's
    world->MoveObjectEx(o.get(), 101, 75, MOVEFLAG_GRABLADDER | MOVEFLAG_CENTREONLADDER);
    EXPECT_EQ(MOVESTATE_CLIMB, o->GetMoveState());
    EXPECT_EQ(99, o->GetX());
}

TEST_F(SideViewTest, ElevatorsCarryFallingObjects)
{
    CSprite* lift = m_kez.GetDynamicMgr()->AddSprite(9, 60, 50, 0, "NOTHING", 0);
    lift->SetHitType(KEZ_HITTYPE_ELEVATOR);
    lift->SetHitBox(tagRECT { -10, 0, 10, 2 }); // the platform's top is the lift's y
    auto o = m_kez.Mover(62, 30, MOVESTATE_FALL, kBody);
    DWORD r = m_world->MoveObjectEx(o.get(), 62, 52, MOVEFLAG_ELEVATORS);
    EXPECT_EQ(MOVESTATE_WALK, o->GetMoveState());
    EXPECT_EQ(49, o->GetY());
    EXPECT_EQ(lift, o->GetElevator());
    EXPECT_EQ(MOVE_ON_ELEVATOR | MOVE_BLOCKED_DOWN | MOVE_STOPPED, r);
    EXPECT_TRUE(m_world->IsObjectOnElevator(o.get(), lift, 62, 49, MOVEFLAG_ELEVATORS));
    EXPECT_FALSE(m_world->IsObjectOnElevator(o.get(), lift, 62, 49, 0));
    EXPECT_FALSE(m_world->IsObjectOnElevator(o.get(), lift, 90, 49, MOVEFLAG_ELEVATORS));
    // Walking off the lift's platform is a fall.
    m_world->MoveObjectEx(o.get(), 80, 49, MOVEFLAG_ELEVATORS);
    EXPECT_EQ(MOVESTATE_FALL, o->GetMoveState());
}

class TopDownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_kez.PixelWorld(200, 200);
        m_world = m_kez.World();
        m_world->SetFlag(WORLDFLAG_TOPDOWN);
    }
    CWorldKez m_kez;
    CWorldMgr* m_world = nullptr;
};

const tagRECT kSquare { -2, -2, 2, 2 };

TEST_F(TopDownTest, WallsStopTheBoxOnTheLastClearLine)
{
    m_kez.Paint(26, 0, 40, 199, TROP_SOLID); // three clear columns (23 to 25) right of the box
    auto o = m_kez.Mover(20, 50, MOVESTATE_WALK, kSquare);
    EXPECT_EQ(MOVE_BLOCKED | MOVE_BLOCKED_EAST | MOVE_STOPPED, m_world->MoveObject(o.get(), 30, 50, 0));
    EXPECT_EQ(23, o->GetX()); // right edge on column 25
    EXPECT_EQ(MOVE_BLOCKED | MOVE_BLOCKED_EAST | MOVE_STOPPED | MOVE_UNMOVED,
        m_world->MoveObject(o.get(), 30, 50, 0));

    struct Case {
        int fromX, fromY, toX, toY;
        DWORD result;
        int x, y;
    } cases[] = {
        { 60, 50, 40, 50, MOVE_BLOCKED | MOVE_BLOCKED_WEST | MOVE_STOPPED, 43, 50 }, // west, left edge on 41
        { 100, 100, 100, 85, MOVE_BLOCKED | MOVE_BLOCKED_UP | MOVE_STOPPED, 100, 93 }, // north onto row 91
        { 100, 100, 100, 125, MOVE_BLOCKED | MOVE_BLOCKED_DOWN | MOVE_STOPPED, 100, 117 }, // south onto 119
        { 100, 100, 104, 104, 0, 104, 104 },
    };
    m_kez.Paint(80, 80, 120, 90, TROP_SOLID);
    m_kez.Paint(80, 120, 120, 130, TROP_SOLID);
    for (const Case& c : cases) {
        auto m = m_kez.Mover(c.fromX, c.fromY, MOVESTATE_WALK, kSquare);
        EXPECT_EQ(c.result, m_world->MoveObjectEx(m.get(), c.toX, c.toY, 0)) << c.toX << "," << c.toY;
        EXPECT_EQ(c.x, m->GetX());
        EXPECT_EQ(c.y, m->GetY());
    }
    // Other states: free moves go anywhere, still ones nowhere.
    auto free = m_kez.Mover(20, 50, MOVESTATE_FREE, kSquare);
    EXPECT_EQ(0u, m_world->MoveObjectEx(free.get(), 30, 50, 0));
    EXPECT_EQ(30, free->GetX());
    auto still = m_kez.Mover(20, 50, MOVESTATE_STILL, kSquare);
    EXPECT_EQ(0u, m_world->MoveObjectEx(still.get(), 22, 50, 0));
    EXPECT_EQ(20, still->GetX());
}

TEST_F(TopDownTest, PlatformsBlockUnlessTheObjectCrossesThem)
{
    m_kez.Paint(30, 0, 32, 199, TROP_PLATFORM);
    auto blocked = m_kez.Mover(20, 50, MOVESTATE_WALK, kSquare);
    m_world->MoveObjectEx(blocked.get(), 30, 50, 0);
    EXPECT_EQ(27, blocked->GetX());
    auto crosser = m_kez.Mover(20, 50, MOVESTATE_WALK, kSquare);
    crosser->SetFlag(DYNFLAG_CROSSATTR2);
    EXPECT_EQ(0u, m_world->MoveObjectEx(crosser.get(), 30, 50, 0));
    EXPECT_EQ(30, crosser->GetX());
}

TEST_F(TopDownTest, Bumps)
{
    CDynamicMgr* dynamics = m_kez.GetDynamicMgr();
    CSprite* a = dynamics->AddSprite(1, 50, 50, 0, "NOTHING", DYNFLAG_BUMPS);
    CSprite* b = dynamics->AddSprite(2, 60, 50, 0, "NOTHING", DYNFLAG_BUMPS);
    a->SetMoveBox(kSquare);
    b->SetMoveBox(kSquare);
    a->SetMoveState(MOVESTATE_WALK);
    b->SetHitType(0x4);
    a->SetBumpTypeFlags(0x4);
    EXPECT_EQ(MOVE_BUMPED | MOVE_BUMP_EAST | MOVE_UNMOVED, m_world->MoveObjectEx(a, 56, 50, 0));
    EXPECT_EQ(50, a->GetX());
    EXPECT_TRUE(TopDown_IsBumpIntersecting(a, b, 56, 50));

    a->SetBumpTypeFlags(0x8); // b's hit type is not one a bumps into
    EXPECT_EQ(0u, m_world->MoveObjectEx(a, 56, 50, 0));
    a->SetBumpTypeFlags(0x4);
    // Already overlapping: no bump again.
    EXPECT_FALSE(TopDown_IsBumpIntersecting(a, b, 57, 50));
    EXPECT_EQ(0u, m_world->MoveObjectEx(a, 57, 50, 0));
    EXPECT_EQ(57, a->GetX());
}

} // namespace
