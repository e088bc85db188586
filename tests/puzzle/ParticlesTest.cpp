// Star bursts: where the sprites start and aim, their flight times, and what a sprite carries for
// the shell's straight-flight logic.
#include <gtest/gtest.h>

#include "BoardTestEnv.h"
#include "engine/DynamicMgr.h"
#include "engine/Logic.h"
#include "engine/Sprite.h"
#include "game/puzzle/Particles.h"
#include "game/shell/Logics.h"
#include "game/kit/ShellGlobals.h"
#include "std/QorRandom.h"

namespace {

const DWORD kBurstID = 201; // the shell's flying sprites

class ParticlesTest : public boardtest::ScreenTest {
protected:
    void SetUp() override { Start(64, 48); }
};

TEST_F(ParticlesTest, SpritesStartInsideAndAimBetweenTheRectangles)
{
    CKez& kez = g_Kez;
    AddLogics(&kez);
    g_dwGameTime = 5000;
    Qor_Randomize(3);
    tagRECT inner = { 100, 100, 199, 199 };
    tagRECT outer = { 0, 0, 299, 299 };
    EXPECT_EQ(0, Particles_AddRandomInToOut(0, 150, 1010, inner, outer, 0, 0, "GAME_STAR", 4, false, true));
    EXPECT_EQ(0, kez.GetDynamicMgr()->GetNumIDs(kBurstID));
    EXPECT_EQ(
        200, Particles_AddRandomInToOut(200, 150, 1010, inner, outer, 0, 300, "GAME_STAR", 4, false, true));
    ASSERT_EQ(200, kez.GetDynamicMgr()->GetNumIDs(kBurstID));
    for (CSprite* s = kez.GetDynamicMgr()->GetFirstSprite(); s; s = kez.GetDynamicMgr()->GetNextSprite()) {
        LogicSlots u(s->GetLogic());
        int sx = u.m_nUser2, sy = u.m_nUser4, tx = u.m_nUser3, ty = u.m_nUser5;
        ASSERT_TRUE(sx >= 100 && sx <= 199 && sy >= 100 && sy <= 199);
        ASSERT_EQ(sx, s->GetX());
        ASSERT_EQ(1010, s->GetZ());
        ASSERT_TRUE(tx >= 0 && tx <= 299 && ty >= 0 && ty <= 299);
        // A start in the middle half aims at the outer middle half, else to its own side.
        if (abs(sx - 149) < 25)
            ASSERT_TRUE(tx >= 75 && tx <= 224) << sx << " " << tx;
        else if (sx < 149)
            ASSERT_LE(tx, 100);
        else
            ASSERT_GE(tx, 199);
        ASSERT_TRUE(u.m_dwTime1 >= 5000 && u.m_dwTime1 <= 5300);
        ASSERT_EQ((DWORD)((abs(sx - tx) + abs(sy - ty)) * 1000 / 150), u.m_dwTime2 - u.m_dwTime1);
        ASSERT_EQ(1, u.m_nValue2); // fades in
        ASSERT_EQ(0, u.m_nValue1); // no frame run
        ASSERT_EQ(0, u.m_nParam1); // no arrival command
    }
    kez.GetDynamicMgr()->RemoveAll();

    // A rectangle under 4 pixels has no middle: a start at its centre aims right and down; a
    // start on its target flies for 0 ms.
    tagRECT dot = { 10, 10, 10, 10 };
    tagRECT same = { 10, 10, 10, 10 };
    EXPECT_EQ(1, Particles_AddRandomInToOut(1, 250, 5, dot, same, 0, 0, "NOSET", 1, false, false));
    CSprite* s = kez.GetDynamicMgr()->GetFirstSprite();
    ASSERT_NE(nullptr, s);
    LogicSlots slots(s->GetLogic());
    EXPECT_EQ(slots.m_dwTime1, slots.m_dwTime2);
    EXPECT_EQ(5000u, slots.m_dwTime1);
    // The shell's logic removes a sprite whose flight is over on its first update.
    kez.UpdateObjects(1);
    EXPECT_EQ(0, kez.GetDynamicMgr()->GetNumIDs(kBurstID));
}

} // namespace
