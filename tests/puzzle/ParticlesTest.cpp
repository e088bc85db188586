// Star bursts: where the sprites start and aim, their flight times, and what a sprite carries for
// the shell's flying logic.
#include <gtest/gtest.h>

#include "BoardTestEnv.h"
#include "engine/DynamicMgr.h"
#include "engine/Logic.h"
#include "engine/Sprite.h"
#include "game/puzzle/Particles.h"
#include "game/shell/ShellGlobals.h"
#include "lib/std/QorRandom.h"

namespace {

int StandInFlight(CDynamic*)
{
    return 1;
}

class ParticlesTest : public boardtest::ScreenTest {
protected:
    void SetUp() override { Start(64, 48); }
};

TEST_F(ParticlesTest, SpritesStartInsideAndAimBetweenTheRectangles)
{
    CKez& kez = g_Kez;
    ASSERT_NE(nullptr, kez.GetLogicMgr()->AddLogic(StandInFlight, PARTICLE_LOGIC_NAME, 0));
    g_dwGameTime = 5000;
    Qor_Randomize(3);
    tagRECT inner = { 100, 100, 199, 199 };
    tagRECT outer = { 0, 0, 299, 299 };
    EXPECT_EQ(0, Particles_AddRandomInToOut(0, 150, 1010, inner, outer, 0, 0, "GAME_STAR", 4, false, true));
    EXPECT_EQ(0, kez.GetDynamicMgr()->GetNumIDs(PARTICLE_SPRITE_ID));
    EXPECT_EQ(
        200, Particles_AddRandomInToOut(200, 150, 1010, inner, outer, 0, 300, "GAME_STAR", 4, false, true));
    ASSERT_EQ(200, kez.GetDynamicMgr()->GetNumIDs(PARTICLE_SPRITE_ID));
    for (CSprite* s = kez.GetDynamicMgr()->GetFirstSprite(); s; s = kez.GetDynamicMgr()->GetNextSprite()) {
        const LONG* u = s->GetLogic()->m_nUser;
        int sx = u[DFO_START_X], sy = u[DFO_START_Y], tx = u[DFO_END_X], ty = u[DFO_END_Y];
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
        ASSERT_TRUE(u[DFO_START_TIME] >= 5000 && u[DFO_START_TIME] <= 5300);
        ASSERT_EQ((abs(sx - tx) + abs(sy - ty)) * 1000 / 150, u[DFO_END_TIME] - u[DFO_START_TIME]);
        ASSERT_EQ(1, u[DFO_ALPHA]);
        ASSERT_EQ(0, u[DFO_ANIMATE]);
        ASSERT_EQ(0, u[DFO_COMMAND]);
    }
    kez.GetDynamicMgr()->RemoveAll();

    // A rectangle under 4 pixels has no middle: a start at its centre aims right and down; a
    // start on its target flies for 0 ms.
    tagRECT dot = { 10, 10, 10, 10 };
    tagRECT same = { 10, 10, 10, 10 };
    EXPECT_EQ(1, Particles_AddRandomInToOut(1, 250, 5, dot, same, 0, 0, "NOSET", 1, false, false));
    CSprite* s = kez.GetDynamicMgr()->GetFirstSprite();
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(s->GetLogic()->m_nUser[DFO_START_TIME], s->GetLogic()->m_nUser[DFO_END_TIME]);
    EXPECT_EQ(5000, s->GetLogic()->m_nUser[DFO_START_TIME]);
}

} // namespace
