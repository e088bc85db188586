// The level-end sign of a Party round, frame by frame against a round whose answers the test sets:
// a click in the chat panel does not dismiss it, a click elsewhere tells the server the player is
// ready and shows that the others are awaited until the next round starts; the next round takes the
// sign away without a click; the warning that the next round soon starts replaces the prompt; a sign
// without a round to ask never waits.
#include <gtest/gtest.h>

#include "PuzzleTestEnv.h"
#include "engine/Sprite.h"
#include "game/kit/CommandIds.h"
#include "game/kit/LogicSlots.h"
#include "game/puzzle/LevelEndSigns.h"
#include "game/puzzle/ModeMgr.h"
#include "game/kit/UtilsSprites.h"
#include "game/puzzle/PhraseDisplay.h"
#include "platform/host/fake/FakeClock.h"
#include "game/puzzle/PlayRound.h"


using puzzletest::CueCount;
using puzzletest::PuzzleTest;

namespace {

bool s_bContinue, s_bAutoContinue, s_bHosed;
int s_nClicks;

const PartyLevelHooks_struct s_Hooks = {
    [] { return s_bContinue; },
    [] { return s_bAutoContinue; },
    [] { return s_bHosed; },
    [] { return 2; },
    [] {
        ++s_nClicks;
        return true;
    },
};

class PartySign : public PuzzleTest {
protected:
    void SetUp() override
    {
        PuzzleTest::SetUp();
        ASSERT_NE(nullptr, g_Kez.GetLogicMgr()->AddLogic(LevelEndSignLogic, "LevelEndSignLogic", 0));
        ASSERT_NE(nullptr, g_Kez.GetLogicMgr()->AddLogic(puzzletest::Idle, "AlphaCycle", 0));
        for (int frame = 1; frame <= 5; frame++)
            AddPicture("GAME_ENDLEVEL_PARTY", frame);
        AddPicture("GAME_ENDLEVEL", 2);
        s_bContinue = s_bAutoContinue = s_bHosed = false;
        s_nClicks = 0;
        g_pPartyLevelHooks = &s_Hooks;
        Play_SetMode(PLAYMODE_PARTY);
        g_dwGameTime = 10000;
        g_bLeftClick = false;
        g_xCursor = 700;
        g_yCursor = 300;
        m_pSign = g_Kez.GetDynamicMgr()->AddSprite(SPRITEID_LEVELENDSIGN, 0, 0, 3000, "LevelEndSignLogic", 0);
        ASSERT_NE(nullptr, m_pSign);
    }
    void TearDown() override
    {
        g_pPartyLevelHooks = nullptr;
        g_bLeftClick = false;
        Play_SetMode(PLAYMODE_CLASSIC);
        PuzzleTest::TearDown();
    }
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; i++) {
            m_clock.Advance(25);
            g_dwGameTime += 25;
            g_dwDeltaTime = 25;
            g_Kez.UpdateObjects(1);
        }
    }
    int State() { return Utils_ExistSpriteID(SPRITEID_LEVELENDSIGN) ? m_pSign->GetLogic()->GetState() : -1; }
    // Slides in and waits for the player (2 s is past the slide and the prompt's delay).
    void UntilWaiting()
    {
        Step(80);
        ASSERT_EQ(LOGIC_STATE_RUN, State());
    }
    void ClickAt(int x, int y)
    {
        g_xCursor = x;
        g_yCursor = y;
        g_bLeftClick = true;
        Step();
        g_bLeftClick = false;
    }

    host::FakeClock m_clock { 1000 };
    CSprite* m_pSign = nullptr;
};

TEST_F(PartySign, AClickInTheChatWaitsAClickElsewhereTellsTheServer)
{
    UntilWaiting();
    EXPECT_EQ(511, m_pSign->GetX());
    EXPECT_EQ(453, m_pSign->GetY());
    EXPECT_FALSE(Utils_ExistSpriteID(SPRITEID_RATINGSTARS)); // no rating in a party round
    EXPECT_TRUE(Utils_ExistSpriteID(SPRITEID_LEVELPROMPT));

    ClickAt(100, 600); // the chat panel
    EXPECT_EQ(LOGIC_STATE_RUN, State());
    EXPECT_EQ(0, s_nClicks);

    ClickAt(700, 300);
    EXPECT_EQ(1, s_nClicks);
    EXPECT_EQ(1, CueCount("PartyClickToContinue"));
    EXPECT_TRUE(Utils_ExistSpriteID(SPRITEID_LEVELPROMPT)); // the others are awaited
    Step(200);
    EXPECT_TRUE(Utils_ExistSpriteID(SPRITEID_LEVELENDSIGN)); // until the next round starts
    EXPECT_EQ(1, s_nClicks);

    s_bContinue = true;
    Step(80);
    EXPECT_FALSE(Utils_ExistSpriteID(SPRITEID_LEVELENDSIGN));
}

TEST_F(PartySign, TheNextRoundTakesTheSignAwayWithoutAClick)
{
    UntilWaiting();
    s_bContinue = true;
    Step(80);
    EXPECT_FALSE(Utils_ExistSpriteID(SPRITEID_LEVELENDSIGN));
    EXPECT_EQ(0, s_nClicks);
}

TEST_F(PartySign, TheWarningReplacesThePrompt)
{
    UntilWaiting();
    s_bAutoContinue = true;
    Step();
    EXPECT_TRUE(Utils_ExistSpriteID(SPRITEID_PARTYWARNING));
    EXPECT_EQ(1, CueCount("PartyAutoContinueWarning"));
    Step(10);
    EXPECT_EQ(1, CueCount("PartyAutoContinueWarning"));
}

TEST_F(PartySign, WithoutARoundToAskTheSignNeverWaits)
{
    g_pPartyLevelHooks = nullptr;
    Step(200);
    EXPECT_FALSE(Utils_ExistSpriteID(SPRITEID_LEVELENDSIGN));
}

} // namespace
