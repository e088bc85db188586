// The logic registry and the general sprite logics run on real sprites of a headless engine, frame
// by frame on a fake clock: positions, draw flags, alpha levels, states, removals and the commands
// they post.
#include <algorithm>

#include "engine/FixedMgr.h"
#include "engine/LogicMgr.h"
#include "game/online/Joystick.h"
#include "game/puzzle/PhraseLetter.h"
#include "game/shell/GenericLogics.h"
#include "game/kit/UtilsSprites.h"
#include "lib/funcs/QorFuncSimpProjectile.h"
#include "shell/LogicTestSupport.h"
#include "game/puzzle/PlayRound.h"

using logictest::LogicTest;

namespace {

// Counters shared by the test logic below and the test that reads them. A logic is a plain
// function with no place of its own for results, and the values outlive a test, so the reader
// zeroes them before adding its sprite.
int s_nRemovingCalls = 0;
int s_nCalls = 0;
// Walks one object through its life: the first call asks for a last call and moves the state on,
// the second removes the object, and the last one, in the removing state, is counted apart from
// the total.
int CountRemovingCalls(CDynamic* object)
{
    s_nCalls++;
    CLogic* logic = object->GetLogic();
    if (logic->GetState() == LOGICSTATE_NEW) {
        // Asked for on the first call, so the flag is already there when the second call removes
        // the object.
        object->SetFlag(DYNFLAG_CALLONREMOVE);
        logic->SetState(LOGIC_STATE_RUN);
    } else if (logic->GetState() == LOGICSTATE_REMOVING) {
        s_nRemovingCalls++;
    } else {
        object->Remove();
    }
    return 1;
}

} // namespace

TEST_F(LogicTest, RegistryHoldsTheGamesNamesInIdOrder)
{
    CLogicMgr* mgr = g_Kez.GetLogicMgr();
    EXPECT_EQ(LOGICS_NUM_REGISTERED, mgr->GetNumLogics());
    // Goes from id to name to logic and back to the id. A name used twice would fail, since one
    // logic's id cannot equal both loop values.
    for (int id = 0; id < LOGICS_NUM_REGISTERED; id++) {
        CLogic* logic = mgr->GetLogic(Logics_GetName(id));
        ASSERT_NE(nullptr, logic) << Logics_GetName(id);
        EXPECT_EQ((DWORD)id, logic->GetID()) << Logics_GetName(id);
        EXPECT_EQ(0u, logic->GetFlags());
    }
    EXPECT_STREQ("AniCycle", Logics_GetName(0));
    EXPECT_STREQ("FastChatMenuSelLogic", Logics_GetName(53));
    // Id 53 is the last one with a name; one past it is answered with null.
    EXPECT_EQ(nullptr, Logics_GetName(54));
    EXPECT_EQ(nullptr, mgr->GetLogic("NumericCounterLogic"));
    EXPECT_EQ(&AlphaCycle, mgr->GetLogic("AlphaCycle")->GetFunction());
    EXPECT_EQ(&FlyingObjectLogic, mgr->GetLogic("FlyingObjectLogic")->GetFunction());
    EXPECT_EQ(&PhraseLetterLogic, mgr->GetLogic("PhraseLetterLogic")->GetFunction());
    AddLogics(nullptr); // nothing happens

    // An unregistered name gives no object.
    EXPECT_EQ(nullptr, Add(1, 0, 0, 0, "NoSuchLogic"));
}

// The controller's grid cursor is registered with its real body, and the shell answers its two
// questions from start-up on: without a play screen the cursor does nothing and presses nowhere.
TEST_F(LogicTest, TheControllerCursorAsksTheShellForThePlayScreen)
{
    EXPECT_EQ(&JoyCursorLogic, g_Kez.GetLogicMgr()->GetLogic("JoyCursorLogic")->GetFunction());
    ASSERT_NE(nullptr, g_pfnJoyHasPlayScreen);
    ASSERT_NE(nullptr, g_pfnJoyPressAt);
    EXPECT_FALSE(g_pfnJoyHasPlayScreen());
    g_pfnJoyPressAt(100, 100); // no play screen: nothing to press on
    CSprite* cursor = Add(3901, 0, 0, 104, "JoyCursorLogic");
    ASSERT_NE(nullptr, cursor);
    // The logic is called directly, outside a frame, so its return value can be seen as well as
    // the untouched state.
    EXPECT_EQ(0, JoyCursorLogic(cursor));
    EXPECT_EQ(0u, cursor->GetLogic()->GetState()); // never started
}

// The named slots are views of the logic's own word array, so a write through a name must show up
// at a fixed index.
TEST_F(LogicTest, SlotsAreTheRecordsWordsInOrderAndTheFirstFiveStartCleared)
{
    CSprite* sprite = Add(7, 0, 0, 0, "DoNothing");
    ASSERT_NE(nullptr, sprite);
    CLogic* logic = sprite->GetLogic();
    LogicSlots slots(logic);
    EXPECT_EQ(0, slots.m_nUser1);
    EXPECT_EQ(nullptr, slots.m_pUserData);
    slots.m_nUser11 = 11;
    slots.m_nParam1 = 12;
    slots.m_nValue5 = 24;
    // All bits set in the unsigned slot read back as -1 through the signed array, so the whole
    // word is shared.
    slots.m_dwTime1 = 0xFFFFFFFFu;
    slots.m_dwTime4 = 28;
    // The names run on without gaps across their groups: m_nUser11 is word 10, m_nParam1 follows
    // as word 11, and m_nValue5 in word 23 is followed by m_dwTime1 in word 24.
    EXPECT_EQ(11, logic->m_nUser[10]);
    EXPECT_EQ(12, logic->m_nUser[11]);
    EXPECT_EQ(24, logic->m_nUser[23]);
    EXPECT_EQ(-1, logic->m_nUser[24]);
    EXPECT_EQ(28, logic->m_nUser[27]);
}

TEST_F(LogicTest, FirstCallComesWithTheNextUpdateInStateZero)
{
    CSprite* sprite = Add(7, 0, 0, 0, "DoNothingRemove");
    ASSERT_NE(nullptr, sprite);
    // Adding a sprite does not call its logic, so there is time to fill in the slots before the
    // first frame. The removal time here is 1000 + 100 = 1100.
    LogicSlots(sprite->GetLogic()).m_dwTime1 = g_dwGameTime + 100;
    EXPECT_EQ(0u, sprite->GetLogic()->GetState());
    // The brand is kept because the sprite pointer must not be used once the object may be gone;
    // the brand can still be looked up.
    DWORD brand = sprite->GetBrand();
    Frame();
    EXPECT_EQ((DWORD)LOGIC_STATE_RUN, sprite->GetLogic()->GetState());
    EXPECT_TRUE(sprite->IsFlagSet(DYNFLAG_NOHITTEST));
    // The first frame brought the clock to 1025, so this stops at 1075, before the removal time of
    // 1100, and the next run stops at 1125, after it.
    RunUntil(g_dwGameTime + 50);
    EXPECT_TRUE(Exists(brand));
    RunUntil(g_dwGameTime + 50);
    EXPECT_FALSE(Exists(brand));
}

TEST_F(LogicTest, AnObjectThatAsksForItGetsOneLastCallInState29)
{
    g_Kez.GetLogicMgr()->AddLogic(CountRemovingCalls, "CountRemovingCalls", 0);
    s_nRemovingCalls = s_nCalls = 0;
    ASSERT_NE(nullptr, Add(3, 0, 0, 0, "CountRemovingCalls"));
    Frame();
    Frame(); // removes itself
    Frame();
    Frame();
    // Three calls in four frames: new, running, removing. The spare frame shows that the removing
    // call is not repeated.
    EXPECT_EQ(1, s_nRemovingCalls);
    EXPECT_EQ(3, s_nCalls);
    EXPECT_EQ(0, Utils_GetNumSpritesWithID(3));
}

TEST_F(LogicTest, AlphaCyclePulsesOpaqueInvisibleOpaque)
{
    CSprite* sprite = Add(901, 100, 100, 0, "AlphaCycle");
    // A frame moves the clock before it runs the logics, so the first call sees the time 25 ms
    // from now, and the phases are counted from there.
    DWORD start = g_dwGameTime + 25;
    Frame(); // the first call
    EXPECT_TRUE(sprite->IsDrawFlagSet(DRAWFLAG_ALPHA));
    EXPECT_EQ(0, sprite->GetAlphaValue());
    // Half of a 750 ms phase: 255 * 375 / 750 = 127.5, hence the tolerance of 1.
    RunUntil(start + 375);
    EXPECT_NEAR(127, sprite->GetAlphaValue(), 1);
    RunUntil(start + 750);
    EXPECT_EQ(255, sprite->GetAlphaValue());
    // Each turn comes on the first frame past the phase's end, one 25 ms frame late.
    RunUntil(start + 1525);
    EXPECT_EQ(0, sprite->GetAlphaValue());
    RunUntil(start + 2300);
    EXPECT_EQ(255, sprite->GetAlphaValue());
}

TEST_F(LogicTest, ArcFlightPostsItsCommandOnceOnArrivalAndIsRemoved)
{
    DWORD t0 = g_dwGameTime;
    CSprite* sprite = Utils_AddFlyingSprite(
        100, 600, 500, 600, 10, 300, t0, t0 + 500, "NOSET", 1, 42001, 7, false, false, false);
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ(201u, sprite->GetID());
    EXPECT_EQ(nullptr, sprite->GetImage()); // a missing set: it flies without a picture
    DWORD brand = sprite->GetBrand();
    // A smaller y is higher on the screen, so the search for the peak starts at the bottom edge
    // and takes minimums.
    int highest = 768;
    // The time limit ends the loop even if the sprite is never removed; the check after it then
    // fails instead of the test hanging.
    while (Exists(brand) && g_dwGameTime < t0 + 2000) {
        Frame();
        // Asked again because the frame just run may have removed the sprite, and its position
        // must not be read then.
        if (Exists(brand))
            highest = std::min(highest, sprite->GetY());
    }
    EXPECT_FALSE(Exists(brand));
    // The height is seen once per frame only, so the highest sample may miss the true peak by a
    // few pixels.
    EXPECT_NEAR(300, highest, 6);
    auto commands = Commands();
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ(42001, commands[0].first);
    EXPECT_EQ(7, commands[0].second);
}

TEST_F(LogicTest, ArcThatFallsOffTheScreenIsRemovedWithoutPosting)
{
    DWORD t0 = g_dwGameTime;
    // Lands far below the screen: y passes 818 before the flight ends.
    CSprite* sprite = Utils_AddFlyingSprite(
        100, 700, 200, 1500, 10, 650, t0, t0 + 1000, nullptr, 0, 42001, 0, false, false, false);
    ASSERT_NE(nullptr, sprite);
    DWORD brand = sprite->GetBrand();
    while (Exists(brand) && g_dwGameTime < t0 + 1000)
        Frame();
    EXPECT_FALSE(Exists(brand));
    // Still before the landing time, so it was the fall off the screen that removed the sprite and
    // not its arrival.
    EXPECT_LT(g_dwGameTime, t0 + 1000);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(LogicTest, ArcFramesRunBackwardsWhenBothDirectionsAreSetAndTheTrailFades)
{
    // Five numbered pictures let the image index tell how far the flight has come: 5 at the start,
    // 3 halfway and 1 at the end.
    for (int frame = 1; frame <= 5; frame++)
        AddPicture("BALL", frame, 8, 8);
    DWORD t0 = g_dwGameTime;
    CSprite* sprite = Utils_AddFlyingSprite(
        100, 400, 600, 400, 10, 200, t0, t0 + 400, "BALL", 1, 0, 0, true, false, true);
    ASSERT_NE(nullptr, sprite);
    LogicSlots(sprite->GetLogic()).m_nParam4 = 1;
    Frame();
    EXPECT_EQ(5, sprite->GetImageIndex());
    int trails = Utils_GetNumSpritesWithID(1701);
    EXPECT_EQ(1, trails);
    RunUntil(t0 + 200);
    EXPECT_EQ(3, sprite->GetImageIndex());
    // At exactly its end time the arc's flyer still exists and can be read; the straight flight
    // tested below is already gone at its own.
    RunUntil(t0 + 400);
    EXPECT_EQ(1, sprite->GetImageIndex());
    // A trail copy every 25 ms, each fading out over 300 ms below the flyer.
    CSprite* trail = Utils_GetSpriteWithIDAndLogicState(1701, LOGIC_STATE_WAIT);
    ASSERT_NE(nullptr, trail);
    EXPECT_EQ(9, trail->GetZ());
    EXPECT_EQ(sprite->GetImageSet(), trail->GetImageSet());
    // Copies stop with the flight and fade within 300 ms, so 800 ms more leaves ample room for the
    // last of them.
    RunUntil(t0 + 1200);
    EXPECT_EQ(0, Utils_GetNumSpritesWithID(201));
    EXPECT_EQ(0, Utils_GetNumSpritesWithID(1701));
    EXPECT_TRUE(Commands().empty()); // command 0 posts nothing
}

TEST_F(LogicTest, StraightFlightEndsExactlyOnItsTargetAndPosts)
{
    for (int frame = 1; frame <= 5; frame++)
        AddPicture("STAR", frame, 4, 4);
    DWORD t0 = g_dwGameTime;
    CSprite* sprite
        = Utils_AddDirectFlyingAlphaSprite(0, 0, 301, 99, 5, t0, t0 + 100, "STAR", 1, 0, true, 500, 9);
    ASSERT_NE(nullptr, sprite);
    EXPECT_FALSE(sprite->IsDrawFlagSet(DRAWFLAG_ALPHA)); // alpha 0 leaves blending off
    DWORD brand = sprite->GetBrand();
    RunUntil(t0 + 50);
    // Halfway, 301 / 2 = 150.5 and 99 / 2 = 49.5 both lose their fraction. The odd distances are
    // what make the rounding visible.
    EXPECT_EQ(150, sprite->GetX());
    EXPECT_EQ(49, sprite->GetY());
    EXPECT_EQ(3, sprite->GetImageIndex());
    RunUntil(t0 + 75);
    EXPECT_TRUE(Exists(brand));
    RunUntil(t0 + 100);
    EXPECT_FALSE(Exists(brand));
    auto commands = Commands();
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ(500, commands[0].first);
    EXPECT_EQ(9, commands[0].second);
}

TEST_F(LogicTest, PlainHintIgnoresClicksForASecondButGoesWhenPlayStops)
{
    CSprite* hint = Add(1301, 300, 300, 0, "PopupHintLogic");
    DWORD start = g_dwGameTime + 25;
    Frame();
    EXPECT_FALSE(hint->IsDrawFlagSet(DRAWFLAG_HIDDEN));
    EXPECT_EQ(255, hint->GetAlphaValue());
    RunUntil(start + 750);
    EXPECT_EQ((DWORD)LOGIC_STATE_WAIT, hint->GetLogic()->GetState());
    EXPECT_FALSE(hint->IsDrawFlagSet(DRAWFLAG_ALPHA));
    // A click within the first second after it is fully shown does nothing.
    g_bLeftClick = true;
    // The hint was fully shown at 750, so its deaf second lasts until 1750. The click flag stays
    // set on each frame up to 1700, as nothing in the fixture clears it.
    RunUntil(start + 1700);
    EXPECT_EQ((DWORD)LOGIC_STATE_WAIT, hint->GetLogic()->GetState());
    // Cleared first, so that only the change of the play state can start the fade below.
    g_bLeftClick = false;
    Play_MirrorSubState(5);
    Frame();
    EXPECT_EQ((DWORD)LOGIC_STATE_FADEOUT, hint->GetLogic()->GetState());
    DWORD brand = hint->GetBrand();
    RunUntil(g_dwGameTime + 350);
    EXPECT_FALSE(Exists(brand));

    // After the first second a click dismisses it.
    Play_MirrorSubState(PLAYSUB_PLAY);
    hint = Add(1301, 300, 300, 0, "PopupHintLogic");
    start = g_dwGameTime + 25;
    // 25 ms past the deaf second's end at 1750, counted from this hint's own first call. A key
    // press then serves as well as a click.
    RunUntil(start + 1775);
    g_bKeyDown = true;
    Frame();
    EXPECT_EQ((DWORD)LOGIC_STATE_FADEOUT, hint->GetLogic()->GetState());
}

TEST_F(LogicTest, StaticHintGoesWhenThePointerLeavesAndLivesOnInvisible)
{
    AddPicture("HINT", 1, 100, 40);
    CSprite* hint = Add(1301, 500, 400, 0, "PopupStaticHintLogic");
    hint->SetImage("HINT", 1);
    // The pointer is tested 32 pixels below the cursor: the cursor sits above the picture.
    g_xCursor = 500;
    // With the 32 added back the tested point is y 400, the middle of the picture.
    g_yCursor = 400 - 32;
    RunUntil(g_dwGameTime + 300);
    ASSERT_EQ((DWORD)LOGIC_STATE_WAIT, hint->GetLogic()->GetState());
    // The edge lies at 500 + 50 + 16 = 566: x 565 is still inside, and the step of 2 below puts it
    // at 567, outside.
    g_xCursor = 500 + 50 + 16 - 1; // the right edge of the picture grown by 16
    Frame();
    EXPECT_EQ((DWORD)LOGIC_STATE_WAIT, hint->GetLogic()->GetState());
    g_xCursor += 2;
    Frame();
    EXPECT_EQ((DWORD)LOGIC_STATE_FADEOUT, hint->GetLogic()->GetState());
    RunUntil(g_dwGameTime + 250);
    EXPECT_EQ((DWORD)LOGIC_STATE_REMOVE, hint->GetLogic()->GetState());
    EXPECT_EQ(255, hint->GetAlphaValue());
    DWORD brand = hint->GetBrand();
    // These two runs bracket the stay after the fade: the object is there 5900 ms later and gone
    // by 6100.
    RunUntil(g_dwGameTime + 5900);
    EXPECT_TRUE(Exists(brand));
    EXPECT_TRUE(Utils_ExistSpriteID(1301)); // the play screen shows no new hint meanwhile
    RunUntil(g_dwGameTime + 200);
    EXPECT_FALSE(Exists(brand));
}

TEST_F(LogicTest, CursorHintFollowsThePointerAtLevel48)
{
    CSprite* hint = Add(1301, 0, 0, 0, "PopupCursorHintLogic");
    g_xCursor = 200;
    g_yCursor = 300;
    RunUntil(g_dwGameTime + 800);
    EXPECT_EQ(200, hint->GetX());
    EXPECT_EQ(268, hint->GetY());
    EXPECT_TRUE(hint->IsDrawFlagSet(DRAWFLAG_ALPHA));
    // Blending stays on at this level for as long as the hint is shown, unlike the plain hint,
    // which turns it off once it has faded in.
    EXPECT_EQ(48, hint->GetAlphaValue());
    g_bRightClick = true;
    Frame();
    EXPECT_EQ((DWORD)LOGIC_STATE_FADEOUT, hint->GetLogic()->GetState());
}

TEST_F(LogicTest, SignPostsItsCommandWhenClickedAndFadesOut)
{
    CSprite* sign = Add(50, 10, 10, 0, "SignLogic");
    LogicSlots slots(sign->GetLogic());
    slots.m_nParam1 = 42021;
    slots.m_nParam2 = 18;
    DWORD brand = sign->GetBrand();
    RunUntil(g_dwGameTime + 800);
    EXPECT_FALSE(sign->IsDrawFlagSet(DRAWFLAG_ALPHA | DRAWFLAG_HIDDEN));
    EXPECT_TRUE(Commands().empty());
    g_bLeftClick = true;
    Frame();
    // Set for one frame only, so the sign sees a single click.
    g_bLeftClick = false;
    auto commands = Commands();
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ(std::make_pair(42021, 18), commands[0]);
    RunUntil(g_dwGameTime + 250);
    EXPECT_FALSE(Exists(brand));
}

TEST_F(LogicTest, AttentionMarksBlinkInTheirRhythm)
{
    struct Case {
        const char* logic;
        DWORD hidden, shown;
    } cases[] = { { "AttentionFlashLogic", 750, 250 }, { "AttentionContinueFlashLogic", 250, 1250 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logic);
        CSprite* mark = Add(60, 0, 0, 0, c.logic);
        // Sample the hidden flag over two periods, frame by frame.
        DWORD hiddenMs = 0, shownMs = 0;
        // Two periods are 80 frames for the first mark and 120 for the second. The 50 ms of
        // tolerance below are two frames, for turns that fall on a frame late.
        for (DWORD t = 0; t < 2 * (c.hidden + c.shown); t += 25) {
            Frame();
            (mark->IsDrawFlagSet(DRAWFLAG_HIDDEN) ? hiddenMs : shownMs) += 25;
        }
        EXPECT_NEAR(2 * c.hidden, hiddenMs, 50);
        EXPECT_NEAR(2 * c.shown, shownMs, 50);
        mark->Remove();
        Frame();
    }
}

TEST_F(LogicTest, TileFadeInWaitsForItsStartThenBecomesBackground)
{
    AddPicture("TILE", 1, 16, 16);
    CSprite* tile = Add(70, 40, 40, 0, "TileFadeInLogic");
    tile->SetImage("TILE", 1);
    LogicSlots slots(tile->GetLogic());
    // The fade runs from 1500 to 2000 on the game clock. At exactly 1500 the tile is still hidden,
    // and two frames later it shows, partly transparent.
    slots.m_dwTime1 = g_dwGameTime + 500;
    slots.m_dwTime2 = g_dwGameTime + 1000;
    DWORD brand = tile->GetBrand();
    RunUntil(g_dwGameTime + 500);
    EXPECT_TRUE(tile->IsDrawFlagSet(DRAWFLAG_HIDDEN));
    Frame();
    Frame();
    EXPECT_FALSE(tile->IsDrawFlagSet(DRAWFLAG_HIDDEN));
    EXPECT_LT(tile->GetAlphaValue(), 255);
    // Counted from 1550, so this stops at 2050, 50 ms past the fade's end.
    RunUntil(g_dwGameTime + 500);
    EXPECT_FALSE(Exists(brand));
    // The sprite is gone but its picture lives on as the one object of the fixed manager.
    EXPECT_EQ(1, g_Kez.GetFixedMgr()->GetCount());
}

TEST_F(LogicTest, PathFollowerMovesUntilItsEndAndFreesAnOwnedPath)
{
    auto* path = new CQorFuncSimpProjectileYFlip;
    ASSERT_TRUE(path->Init_g(768, (int)g_dwGameTime, 0, 500, 400, 500, 400, 300, true, true));
    CSprite* sprite = Add(80, 0, 500, 0, "GenericQorFuncBaseTXYLogic");
    LogicSlots slots(sprite->GetLogic());
    // Converted to the base first, so the address kept in the slot is that of the CQorFuncBaseTXY
    // part, whichever path class stands behind it.
    slots.m_pUserData = static_cast<CQorFuncBaseTXY*>(path);
    slots.m_nUser1 = 1; // owned: freed in the last call (the leak checker watches)
    slots.m_dwTime1 = g_dwGameTime + 200;
    slots.m_nParam1 = 600;
    RunUntil(g_dwGameTime + 100);
    // The path covers about one pixel per millisecond, so 100 ms bring x from 0 to about 100,
    // while y below 500 shows that it has risen.
    EXPECT_NEAR(100, sprite->GetX(), 3);
    EXPECT_LT(sprite->GetY(), 500);
    // 225 ms after the start, one frame past the end time of 200 set in m_dwTime1.
    RunUntil(g_dwGameTime + 125);
    EXPECT_EQ(0, Utils_GetNumSpritesWithID(80));
    auto commands = Commands();
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ(600, commands[0].first);
}
