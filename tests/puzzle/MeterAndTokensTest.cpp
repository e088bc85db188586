// The guess meter and the token counter run frame by frame on a fake clock: the fill and its
// percentages, the full meter's star, the drain, the total raised; the count-down of spent
// tokens with their coins, the clamps, the icon's spin and hold times, and both saved blocks.
#include <gtest/gtest.h>

#include <vector>

#include "PuzzleTestEnv.h"
#include "engine/Sprite.h"
#include "engine/Visual.h"
#include "game/puzzle/GuessMeter.h"
#include "game/puzzle/TokenMgr.h"
#include "game/shell/GenericLogics.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "game/puzzle/PlayRound.h"

using puzzletest::Cues;
using puzzletest::CueCount;
using puzzletest::Posted;
using puzzletest::PuzzleTest;

namespace {

// Drives the global g_GuessMeter and g_TokenMgr through a game's frames without real time. Each
// Step moves the fake clock, the game time and the frame delta together, updates both managers and
// then the engine's objects, so the tests can count exact pixels and milliseconds. Results come
// from the managers' getters, from sprite counts by ID, and from the cues and commands read
// through the puzzletest helpers. Because the managers outlive a test, TearDown ends both and puts
// the play mode back to classic before the base fixture closes down.
class MeterTest : public PuzzleTest {
protected:
    void SetUp() override
    {
        PuzzleTest::SetUp();
        // The logics must be known by name before a test calls Init. A failed ASSERT leaves SetUp
        // at once, and gtest then skips the test body.
        for (auto& l : { std::make_pair("GuessMeterLabel", GuessMeterLabel),
                 std::make_pair("GuessMeterPreAddFlash", GuessMeterPreAddFlash),
                 std::make_pair("FlyingObjectLogic", FlyingObjectLogic),
                 std::make_pair("TokenIconLogic", TokenIconLogic),
                 std::make_pair("TokenSpentLogic", TokenSpentLogic) })
            ASSERT_NE(nullptr, g_Kez.GetLogicMgr()->AddLogic(l.second, l.first, 0)) << l.first;
        for (int frame : { 5, 6, 9, 10 })
            AddPicture("GAME_LAYOUTS_CLASSIC_METER", frame);
        AddPicture("GAME_STAR", 4);
        for (int frame = 1; frame <= 8; frame++)
            AddPicture("GAME_LAYOUTS_STRATEGY_TOKENICON", frame);
        for (int frame = 0; frame <= 10; frame++)
            AddPicture("GAME_LAYOUTS_STRATEGY_TOKENNUMBERS", frame);
        // Game time starts at 5000 and the fake clock at 0. Step adds the same amount to both, so
        // they agree on spans of time, not on absolute values.
        g_dwGameTime = 5000;
        Play_MirrorSubState(PLAYSUB_PLAY);
    }
    void TearDown() override
    {
        g_GuessMeter.Term();
        g_TokenMgr.Term();
        Play_MirrorSubState(0);
        Play_SetMode(PLAYMODE_CLASSIC);
        PuzzleTest::TearDown();
    }
    // At the default 25 ms, 40 calls make one second. The managers run before UpdateObjects, so
    // the engine handles their sprite changes within the same step.
    void Step(DWORD ms = 25)
    {
        m_clock.Advance(ms);
        g_dwGameTime += ms;
        g_dwDeltaTime = ms;
        g_GuessMeter.Update();
        g_TokenMgr.Update();
        g_Kez.UpdateObjects(1);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; i++)
            Step();
    }
    static int Sprites(DWORD id) { return Utils_GetNumSpritesWithID(id); }

    // gtest builds a new fixture for each test, so this clock exists before SetUp runs and starts
    // again from 0.
    host::FakeClock m_clock { 0 };
};

TEST_F(MeterTest, PointsRaiseTheFillAPixelAFrame)
{
    ASSERT_TRUE(g_GuessMeter.Init(959, 404, 2000));
    EXPECT_EQ(1, Sprites(SPRITEID_METERLABEL));
    EXPECT_EQ(1, Sprites(SPRITEID_METERCOVER));
    g_GuessMeter.AddCurrent(1000);
    EXPECT_EQ(1, CueCount("GuessMeterRise"));
    Step();
    EXPECT_EQ(198, g_GuessMeter.GetTargetLine()); // 50 % of 397, cut
    EXPECT_EQ(1, g_GuessMeter.GetCurrentLine());
    // The first Step moved the fill to 1. These 196 bring it to 197, one short of the target, and
    // the next one ends the rise.
    Frames(196);
    EXPECT_TRUE(g_GuessMeter.IsRising());
    Step();
    EXPECT_FALSE(g_GuessMeter.IsRising());
    EXPECT_EQ(404 - 198 + 197, g_GuessMeter.GetMeterY());

    // A slow machine moves the fill twice or three times a frame.
    g_GuessMeter.AddCurrent(200);
    // Static, because a lambda can only become a plain function pointer if it captures nothing.
    static UINT s_fps;
    g_pfnShellGetFps = [] { return s_fps; };
    s_fps = 30;
    Step();
    // 1200 of 2000 is 60 %, a target of 238, so the target does not stop the fill yet: 198 + 2 at
    // 30 frames a second, then 200 + 3 at 10.
    EXPECT_EQ(200, g_GuessMeter.GetCurrentLine());
    s_fps = 10;
    Step();
    EXPECT_EQ(203, g_GuessMeter.GetCurrentLine());
    g_pfnShellGetFps = nullptr;
}

TEST_F(MeterTest, OnlyAFullMeterShowsAHundredAndSendsTheStar)
{
    ASSERT_TRUE(g_GuessMeter.Init(959, 404, 2000));
    g_GuessMeter.AddCurrent(1999);
    // 1999 of 2000 is 99.95 %, cut to 99, and 99 % of 397 is 393.03, cut to 393. At a pixel a
    // frame, 420 frames are more than enough.
    Frames(420);
    EXPECT_EQ(393, g_GuessMeter.GetCurrentLine()); // 99 %
    EXPECT_TRUE(Posted().empty());
    g_GuessMeter.AddCurrent(500); // up to the total only
    EXPECT_EQ(2000, g_GuessMeter.GetCurrent());
    g_GuessMeter.AddCurrent(100); // lost while full
    // Two cues in all, from the first add and the one that filled the meter; the add made while
    // full is silent.
    EXPECT_EQ(1, CueCount("GuessMeterRise") - 1);
    Step();
    EXPECT_TRUE(g_GuessMeter.IsRisingToTop());
    // The Step before took the fill to 394, so these three reach the top at 397.
    Frames(3);
    // Full: the command, the flash, the star to the turns counter, and the meter drains.
    EXPECT_EQ(std::vector<int>({ 45022 }), Posted());
    EXPECT_EQ(1, Sprites(SPRITEID_METERFLASH));
    EXPECT_EQ(1, Sprites(201));
    EXPECT_EQ(0, g_GuessMeter.GetCurrent());
    EXPECT_EQ(22001u, g_Kez.GetDynamicMgr()->GetSpriteFromID(SPRITEID_METERLABEL)->GetLogic()->GetState());
    int line = g_GuessMeter.GetCurrentLine();
    Step();
    // The drain takes two pixels a frame, where the rise takes one.
    EXPECT_EQ(line - 2, g_GuessMeter.GetCurrentLine());
    EXPECT_EQ(1, CueCount("GuessMeterFlashTop"));
    Frames(5);
    EXPECT_EQ(0, Sprites(SPRITEID_METERFLASH));
    // Points may come in again while it drains.
    g_GuessMeter.AddCurrent(100);
    EXPECT_EQ(100, g_GuessMeter.GetCurrent());
    Utils_RemoveSpriteID(201, true);
}

TEST_F(MeterTest, RaisingTheTotalKeepsTheFillFractionAndOtherModesDoNothing)
{
    ASSERT_TRUE(g_GuessMeter.Init(959, 404, 2000));
    g_GuessMeter.AddCurrent(1000);
    // 1000 of 2000 is one half, and half of the new total is 1250.
    g_GuessMeter.ReInit(2500);
    EXPECT_EQ(1250, g_GuessMeter.GetCurrent());
    EXPECT_EQ(2500, g_GuessMeter.GetTotal());

    unsigned char block[CGuessMeter::SAVE_SIZE];
    Frames(3);
    ASSERT_EQ(block + 16, g_GuessMeter.Save(block));
    CGuessMeter copy;
    ASSERT_EQ(block + 16, copy.Load(block));
    EXPECT_EQ(1250, copy.GetCurrent());
    EXPECT_EQ(g_GuessMeter.GetCurrentLine() + 1, copy.GetCurrentLine()); // Load runs one update
    EXPECT_EQ(nullptr, copy.Load(nullptr));

    g_GuessMeter.Term();
    g_Kez.UpdateObjects(1); // the label goes at the end of the update
    Play_SetMode(PLAYMODE_STRATEGY);
    // Init still reports success in this mode, but it makes no label and later points are ignored.
    ASSERT_TRUE(g_GuessMeter.Init(959, 404, 2000));
    EXPECT_EQ(0, Sprites(SPRITEID_METERLABEL));
    g_GuessMeter.AddCurrent(500);
    EXPECT_EQ(0, g_GuessMeter.GetCurrent());
}

TEST_F(MeterTest, SpentTokensCountDownWithCoinsAndGainsShowAtOnce)
{
    Play_SetMode(PLAYMODE_STRATEGY);
    ASSERT_TRUE(g_TokenMgr.Init(10));
    EXPECT_EQ(1, Sprites(SPRITEID_TOKENICON));
    g_TokenMgr.SubCurrentTokens(3);
    std::vector<int> shown;
    int coins = 0;
    // 60 steps are 1500 ms, enough for three tokens 250 ms apart and the last coin's flight. Only
    // changes of the displayed number are noted, and coins keeps the highest count seen in the air
    // at once.
    for (int i = 0; i < 60; i++) {
        Step();
        if (shown.empty() || shown.back() != g_TokenMgr.GetDisplayedTokens())
            shown.push_back(g_TokenMgr.GetDisplayedTokens());
        coins = std::max(coins, Sprites(201));
    }
    EXPECT_EQ(std::vector<int>({ 10, 9, 8, 7 }), shown);
    EXPECT_EQ(3, CueCount("TokenSpent"));
    EXPECT_GE(coins, 2); // each coin flies for half a second, 250 ms apart
    EXPECT_EQ(0, Sprites(201));
    g_TokenMgr.SubCurrentTokens(5);
    Frames(11); // two steps of the count-down
    g_TokenMgr.AddTokens(4);
    Step();
    // 7 - 5 + 4 = 6: the gain drops what was left of the count-down.
    EXPECT_EQ(6, g_TokenMgr.GetDisplayedTokens());
    EXPECT_TRUE(g_TokenMgr.IsDisplaySynced());

    g_TokenMgr.SubCurrentTokens(50);
    EXPECT_EQ(0, g_TokenMgr.GetCurrentTokens());
    g_TokenMgr.AddTokens(20000);
    EXPECT_EQ(9999, g_TokenMgr.GetCurrentTokens());
    // The earned total has the same ceiling as the current count: 4 + 20000 stops at 9999.
    EXPECT_EQ(9999, g_TokenMgr.GetTotalTokensEarned());
    Frames(1);
    Utils_RemoveSpriteID(201, true);
}

TEST_F(MeterTest, IconSpinsHoldTimesAddUp)
{
    Play_SetMode(PLAYMODE_STRATEGY);
    ASSERT_TRUE(g_TokenMgr.Init(20));
    Step();
    CSprite* icon = g_Kez.GetDynamicMgr()->GetSpriteFromID(SPRITEID_TOKENICON);
    EXPECT_EQ(2, icon->GetImageIndex());
    EXPECT_FALSE(g_TokenMgr.IsTokenIconSpinning());
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(g_TokenMgr.SpinTokenIcon(250, 100));
    // The first call sets 250 and the two made during the spin add 100 each.
    EXPECT_EQ(450, icon->GetLogic()->m_nUser[TOKENICON_USER_HOLD]);
    EXPECT_TRUE(g_TokenMgr.IsTokenIconSpinning());
    int frames = 0;
    // The limit of 400 steps, 2000 ms, ends the loop even if the icon never comes to rest.
    while (g_TokenMgr.IsTokenIconSpinning() && frames < 400) {
        Step(5);
        frames++;
    }
    EXPECT_FALSE(g_TokenMgr.IsTokenIconSpinning());
    EXPECT_GT(frames * 5, 450);
    // From rest with no hold time, full speed lasts 250 ms.
    EXPECT_TRUE(g_TokenMgr.SpinTokenIcon(0, 0));
    while (icon->GetLogic()->GetState() != TOKENICON_FULL)
        Step(5);
    EXPECT_EQ(250, icon->GetLogic()->m_nUser[TOKENICON_USER_HOLD]);

    // Twelve bytes of the counter's own, followed by the saved block of its number display.
    unsigned char block[12 + PATNUM_SAVE_SIZE];
    g_TokenMgr.AddTokens(3);
    unsigned char* end = g_TokenMgr.Save(block);
    ASSERT_EQ(block + sizeof block, end);
    CTokenMgr copy;
    EXPECT_EQ(end, copy.Load(block));
    EXPECT_EQ(23, copy.GetCurrentTokens());
    // Only the 3 tokens added count as earned; the 20 given to Init do not.
    EXPECT_EQ(3, copy.GetTotalTokensEarned());
    EXPECT_TRUE(copy.IsDirty());
    EXPECT_EQ(nullptr, copy.Load(nullptr));
}

} // namespace
