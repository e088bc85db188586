// The sprite helpers on a headless engine: counting and removing by id, brand and logic state with
// and without purging, state messages, point tests and the ignore-clicks window.
#include "engine/LogicMgr.h"
#include "game/kit/UtilsSprites.h"
#include "platform/win/Clock.h"
#include "shell/LogicTestSupport.h"

using logictest::LogicTest;

namespace {

// Drives the sprite helpers against sprites that the tests add through the LogicTest fixture, then
// checks return values, counts and logic state. ReactAndMoveOn is registered as a logic by the
// message test and leaves the state it was called with in s_dwSeenState, so the test can tell what
// a message delivered even after the sprite's own state has been put back. The click test sets the
// fixture's clock instead of waiting.
DWORD s_dwSeenState = 0;
// Takes a new state during every call, as a logic reacting to a message would.
int ReactAndMoveOn(CDynamic* object)
{
    // Read before the state is overwritten below, otherwise 777 would be recorded instead of the
    // message.
    s_dwSeenState = object->GetLogic()->GetState();
    // 777 matches no state that the test sends, so it shows whether a helper restored the old
    // state or kept the new one.
    object->GetLogic()->SetState(777);
    return 1;
}

} // namespace

TEST_F(LogicTest, RemovalWithoutPurgeWaitsForTheUpdateAndWithPurgeIsAtOnce)
{
    for (int i = 0; i < 3; i++)
        Add(501, i, 0, 0, "DoNothing");
    Add(502, 0, 0, 0, "DoNothing");
    EXPECT_EQ(3, Utils_GetNumSpritesWithID(501));
    EXPECT_TRUE(Utils_ExistSpriteIDRange(502, 600));
    // The sprites have ids 501 and 502, so a range from 503 up finds none. The largest unsigned
    // end would turn into -1 if the bounds were compared as signed numbers.
    EXPECT_FALSE(Utils_ExistSpriteIDRange(503, 0xFFFFFFFFu));
    EXPECT_EQ(3, Utils_RemoveSpriteID(501, false));
    // The removal has already reported 3, yet the sprites still count until Frame() has run.
    EXPECT_EQ(3, Utils_GetNumSpritesWithID(501));
    Frame();
    EXPECT_EQ(0, Utils_GetNumSpritesWithID(501));
    EXPECT_EQ(1, Utils_RemoveSpriteID(502, true));
    EXPECT_FALSE(Utils_ExistSpriteID(502));
    EXPECT_EQ(0, Utils_RemoveSpriteID(502, true));
}

TEST_F(LogicTest, StateSelectionsRemoveAndSetByLogicState)
{
    CSprite* a = Add(10, 0, 0, 0, "DoNothing");
    CSprite* b = Add(10, 0, 0, 1, "DoNothing");
    CSprite* c = Add(10, 0, 0, 2, "DoNothing");
    a->GetLogic()->SetState(5);
    b->GetLogic()->SetState(6);
    c->GetLogic()->SetState(5);
    EXPECT_EQ(2, Utils_GetNumSpritesWithIDAndLogicState(10, 5));
    EXPECT_EQ(a, Utils_GetSpriteWithIDAndLogicState(10, 5)); // the first in Z order
    EXPECT_FALSE(Utils_ExistSpriteWithIDAndLogicState(10, 7));
    // Sprites a and c are in state 5 and move to 9, which makes 2. Sprite b is in the excluded
    // state 6 and stays there.
    EXPECT_EQ(2, Utils_SetStateForSpriteIDIfNotState(10, 9, 6));
    EXPECT_EQ(6u, b->GetLogic()->GetState());
    EXPECT_EQ(9u, c->GetLogic()->GetState());
    // Only b is not in state 9 now, so one sprite goes here and the next call takes a and c.
    EXPECT_EQ(1, Utils_RemoveSpritesWithIDAndNotLogicState(10, 9, true));
    EXPECT_EQ(2, Utils_RemoveSpritesWithIDAndLogicState(10, 9, true));
    EXPECT_EQ(0, Utils_GetNumSpritesWithID(10));

    DWORD brand = Add(11, 0, 0, 0, "DoNothing")->GetBrand();
    EXPECT_EQ(1, Utils_RemoveSpriteBrand(brand, true));
    EXPECT_EQ(0, Utils_RemoveSpriteBrand(brand, true));
}

TEST_F(LogicTest, AStateMessageRunsTheLogicOnceAndPutsTheStateBack)
{
    g_Kez.GetLogicMgr()->AddLogic(ReactAndMoveOn, "ReactAndMoveOn", 0);
    CSprite* sprite = Add(20, 0, 0, 0, "ReactAndMoveOn");
    CSprite* other = Add(20, 0, 0, 0, "ReactAndMoveOn");
    sprite->GetLogic()->SetState(15);
    // The logic sees 18005 and sets 777 itself, but the helper then restores the 15 from before
    // the call.
    Utils_SendStateToSprite(sprite, 18005);
    EXPECT_EQ(18005u, s_dwSeenState);
    EXPECT_EQ(15u, sprite->GetLogic()->GetState());
    EXPECT_EQ(2, Utils_SendStateToSpriteID(20, 42));
    EXPECT_EQ(15u, sprite->GetLogic()->GetState());
    // This sprite was never given a state, so the value put back is its initial 0.
    EXPECT_EQ(0u, other->GetLogic()->GetState());
    Utils_SendStateToSpriteBrand(other->GetBrand(), 43);
    EXPECT_EQ(43u, s_dwSeenState);
    Utils_SendStateToSprite(nullptr, 1);
    // Running the function keeps what it did.
    EXPECT_EQ(2, Utils_UpdateSpriteLogicFunctionForID(20));
    EXPECT_EQ(777u, sprite->GetLogic()->GetState());
}

TEST_F(LogicTest, PointsInSpritesAndRectanglesIncludeEveryEdge)
{
    // With the sprite at (100, 100), the 20 by 10 picture covers x 90 to 109 and y 95 to 104. A
    // pad of 5 widens that to x 85 to 114 and y 90 to 109. The cases below sit on these edges and
    // one pixel beyond them.
    AddPicture("BOX", 1, 20, 10);
    CSprite* sprite = Add(30, 100, 100, 0, "DoNothing");
    EXPECT_FALSE(Utils_IsPointInSprite(sprite, 100, 100, 0, 0)); // no picture yet
    sprite->SetImage("BOX", 1);
    struct Case {
        int x, y, pad;
        bool inside;
    } cases[] = {
        { 90, 95, 0, true },
        { 109, 104, 0, true },
        { 89, 100, 0, false },
        { 110, 100, 0, false },
        { 100, 94, 0, false },
        { 100, 105, 0, false },
        { 85, 90, 5, true },
        { 114, 109, 5, true },
        { 84, 100, 5, false },
        { 115, 100, 5, false },
        { 100, 89, 5, false },
        { 100, 110, 5, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, Utils_IsPointInSprite(sprite, c.x, c.y, c.pad, c.pad)) << c.x << "," << c.y;
    EXPECT_FALSE(Utils_IsPointInSprite(nullptr, 0, 0, 0, 0));
    tagRECT rect = { 10, 20, 30, 40 };
    // Right and bottom edges count as inside here, unlike with the Win32 PtInRect.
    EXPECT_TRUE(Utils_IsPointInRect(10, 40, rect));
    EXPECT_TRUE(Utils_IsPointInRect(30, 20, rect));
    EXPECT_FALSE(Utils_IsPointInRect(31, 20, rect));
    EXPECT_FALSE(Utils_IsPointInRect(10, 19, rect));
}

TEST_F(LogicTest, ClicksAreIgnoredUpToTheStoredTickInclusive)
{
    Utils_AddIgnoreClickTime(100);
    // The exact match below holds only while the tick stands still between the call and this line.
    DWORD until = GetTickCount() + 100;
    EXPECT_EQ(until, g_dwIgnoreClickTime);
    m_clock.Set(until);
    EXPECT_TRUE(Utils_IsIgnoringClicks());
    m_clock.Set(until + 1);
    EXPECT_FALSE(Utils_IsIgnoringClicks());
    // A saved game continued after the computer was restarted brings a tick from the clock's last
    // run, days ahead of the new one: the board takes clicks at once.
    g_dwIgnoreClickTime = until + 1 + 5u * 24 * 3600 * 1000;
    // The stored tick is 432,000,000 ms ahead, far more than the 100 ms asked for above, so it
    // must not block clicks.
    EXPECT_FALSE(Utils_IsIgnoringClicks());
}

TEST_F(LogicTest, AlphaFlightsStartBlended)
{
    DWORD t0 = g_dwGameTime;
    CSprite* sprite
        = Utils_AddFlyingAlphaSprite(0, 500, 300, 500, 3, 400, t0, t0 + 300, nullptr, 0, 128, 0, 0);
    ASSERT_NE(nullptr, sprite);
    EXPECT_TRUE(sprite->IsDrawFlagSet(DRAWFLAG_ALPHA));
    EXPECT_EQ(128, sprite->GetAlphaValue());
    LogicSlots slots(sprite->GetLogic());
    // The OR is 0 only if all three slots are 0, so one check covers them.
    EXPECT_EQ(0, slots.m_nParam3 | slots.m_nParam4 | slots.m_nParam5);
    EXPECT_EQ(t0 + 300, slots.m_dwTime2);
}
