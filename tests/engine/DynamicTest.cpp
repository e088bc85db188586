// Dynamic objects: set-up from a template, extra logics and hits.
#include <gtest/gtest.h>

#include "KezTestSupport.h"
#include "engine/Prog.h"

namespace {

// File-scope counters, because a logic is a plain function that only receives its object. The
// fixture zeroes them before each test.
int g_nHits;
int g_nAttacks;

int Idle(CDynamic*)
{
    return 1;
}
int OnHit(CDynamic*)
{
    g_nHits++;
    return 1;
}
int OnAttack(CDynamic*)
{
    g_nAttacks++;
    return 1;
}
// DoBump hands this 0 back to its caller, which is how a logic turns a bump down.
int RefuseBump(CDynamic*)
{
    return 0;
}

class DynamicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_nHits = g_nAttacks = 0;
        m_kez.GetLogicMgr()->AddLogic(Idle, "Idle", 0);
        // Carries both grid flags on purpose, so the set-up test can show which one an object
        // keeps.
        m_kez.GetLogicMgr()->AddLogic(Idle, "BigIdle", LOGICFLAG_BIGGRID | LOGICFLAG_SMALLGRID);
        m_kez.GetLogicMgr()->AddLogic(Idle, "SmallIdle", LOGICFLAG_SMALLGRID);
        m_kez.GetLogicMgr()->AddLogic(OnHit, "OnHit", 0);
        m_kez.GetLogicMgr()->AddLogic(OnAttack, "OnAttack", 0);
        m_kez.GetLogicMgr()->AddLogic(RefuseBump, "RefuseBump", 0);
    }
    // Every object made here has id 1, so the tests tell objects apart by pointer and not by id.
    CProg* Add(const char* logic, DWORD flags = 0)
    {
        return m_kez.GetDynamicMgr()->AddProg(1, 0, logic, flags);
    }

    CObjectsOnlyKez m_kez;
};

TEST_F(DynamicTest, InitTakesTheTemplateFunctionAndGridFlags)
{
    CProg* plain = Add("Idle");
    EXPECT_TRUE(plain->IsValid());
    EXPECT_EQ(Idle, plain->GetLogic()->GetFunction());
    EXPECT_EQ(0u, plain->GetLogic()->GetState());
    EXPECT_EQ(10, plain->GetMoveResX());
    EXPECT_EQ(KEZ_NO_RECT, plain->GetHitBox().left);
    EXPECT_EQ(plain, plain->GetThing()->GetDynamic());
    EXPECT_FALSE(plain->IsFlagSet(DYNFLAG_BIGGRID | DYNFLAG_SMALLGRID));
    EXPECT_TRUE(Add("BigIdle")->IsFlagSet(DYNFLAG_BIGGRID));
    EXPECT_FALSE(Add("BigIdle")->IsFlagSet(DYNFLAG_SMALLGRID)) << "the big grid wins";
    EXPECT_TRUE(Add("SmallIdle")->IsFlagSet(DYNFLAG_SMALLGRID));

    CLogic empty(&m_kez, 0, 0);
    // Built directly and not through the manager, so the test can call Init itself and see it
    // return 0.
    CProg orphan(&m_kez, 1, 0);
    EXPECT_EQ(0, orphan.Init(0, &empty)) << "a template without a function";
    EXPECT_EQ(0, orphan.Init(0, nullptr));
}

TEST_F(DynamicTest, HitWithDamageTakesHealthAndCallsNoLogic)
{
    // DYNFLAG_DAMAGEHEALTH sends a hit to the health instead of the hit logic. Health goes 10 - 4
    // = 6 with the state unchanged, then 6 - 10 = -4, which sets the killed state. Health is not
    // clamped at zero.
    CProg* target = Add("Idle", DYNFLAG_DAMAGEHEALTH);
    CProg* attacker = Add("Idle");
    target->SetHitLogic("OnHit");
    target->SetHealth(10);
    attacker->SetDamage(4);
    target->DoHit(attacker);
    EXPECT_EQ(6, target->GetHealth());
    EXPECT_EQ(0u, target->GetLogic()->GetState());
    attacker->SetDamage(10);
    target->DoHit(attacker);
    EXPECT_EQ(-4, target->GetHealth());
    EXPECT_EQ((DWORD)LOGICSTATE_KILLED, target->GetLogic()->GetState());
    EXPECT_EQ(0, g_nHits);

    // Without the damage flag the same attacker reaches the hit logic, once there is one.
    CProg* plain = Add("Idle");
    plain->DoHit(attacker); // no hit logic: nothing happens
    EXPECT_EQ(1, plain->SetHitLogic("OnHit"));
    plain->DoHit(attacker);
    EXPECT_EQ(1, g_nHits);
    EXPECT_EQ(attacker, plain->GetHitSource());
}

TEST_F(DynamicTest, ExtraLogicsByName)
{
    CProg* object = Add("Idle");
    CProg* other = Add("Idle");
    EXPECT_EQ(0, object->DoAttack(other)) << "no attack logic";
    EXPECT_EQ(1, object->DoBump(other)) << "no bump logic lets the bump through";
    EXPECT_EQ(1, object->SetBumpLogic("RefuseBump"));
    EXPECT_EQ(0, object->DoBump(other));
    EXPECT_EQ(other, object->GetBumpTarget());
    EXPECT_EQ(0, object->SetBumpLogic("NoSuchLogic"));
    EXPECT_EQ(0, object->DoBump(other)) << "an unknown name leaves the earlier logic";
    // The cast picks the CLogic overload; a bare nullptr would fit the name overload equally well.
    EXPECT_EQ(0, object->SetAttackLogic((CLogic*)nullptr));
}

TEST_F(DynamicTest, HitDetectionNeedsOverlappingBoxesAndMatchingTypes)
{
    CDynamicMgr* mgr = m_kez.GetDynamicMgr();
    CProg* target = Add("Idle");
    CProg* shot = Add("Idle");
    target->SetHitLogic("OnHit");
    shot->SetAttackLogic("OnAttack");
    // The types must match in both directions: the target's type 1 is in the shot's attack flags,
    // and the shot's type 2 is in the target's hit flags.
    target->SetHitType(1);
    target->SetHitTypeFlags(2); // hit by type 2
    shot->SetHitType(2);
    shot->SetAttackTypeFlags(1); // attacks type 1
    // Boxes are relative to the position. The target at 100 covers 95 to 105, and the shot at 105
    // covers 105 to 107, so they share only the edge 105, which counts as a hit.
    target->SetHitBox(tagRECT { -5, -5, 5, 5 });
    shot->SetAttackBox(tagRECT { 0, 0, 2, 2 });
    target->SetX(100);
    target->SetY(100);
    shot->SetX(105); // the edges just touch
    shot->SetY(105);
    mgr->DetectHits();
    EXPECT_EQ(1, g_nHits);
    EXPECT_EQ(1, g_nAttacks);

    // Now the shot starts at 106, one past the target's edge. The counters are never reset within
    // the test, so a count still at 1 means no new hit.
    shot->SetX(106);
    mgr->DetectHits();
    EXPECT_EQ(1, g_nHits);

    // Back to the touching position, so that only the flag can prevent the hit.
    shot->SetX(105);
    target->SetFlag(DYNFLAG_UNHITTABLE);
    mgr->DetectHits();
    EXPECT_EQ(1, g_nHits);
    target->ClearFlag(DYNFLAG_UNHITTABLE);
    shot->SetFlag(DYNFLAG_WORLDCOORDS); // one in world coordinates, one on the page
    mgr->DetectHits();
    EXPECT_EQ(1, g_nHits);
}

} // namespace
