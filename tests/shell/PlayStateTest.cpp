// The play screen driven frame by frame: a Classic level from the intro through a word, a right
// guess, the level-end sign and the next level; running out of turns into the timed guess and the
// game over; Strategy's tokens; the command table; save and resume.
#include "shell/PlayTestEnv.h"

#include "engine/Sprite.h"
#include "game/puzzle/GuessMeter.h"
#include "game/puzzle/LevelEndSigns.h"
#include "game/puzzle/LevelMgr.h"
#include "game/puzzle/ModeClassicMgr.h"
#include "game/puzzle/ModeStrategyMgr.h"
#include "game/puzzle/ScoreDisplays.h"
#include "game/shell/GuessState.h"
#include "game/kit/PlayInput.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/UtilsSystem.h"
#include "platform/host/EventHost.h"
#include "std/HostClock.h"
#include "platform/host/MacKeyCodes.h"

namespace {

using playtest::PlayTest;

// C-A-T along the top row; the rest are letters no word here uses.
const std::vector<std::string> kCatGrid
    = { "CATQZXJ", "QZXJQZX", "JQZXJQZ", "XJQZXJQ", "ZXJQZXJ", "QZXJQZX", "JQZXJQZ" };

void TypeGuess(const char* text)
{
    CQorGameState* dialog = g_StateMgr.GetCurState();
    for (const char* p = text; *p; p++)
        dialog->OnChar(*p, 0);
}

TEST_F(PlayTest, ClassicLevelFromIntroToTheNextLevel)
{
    ASSERT_TRUE(StartGame(PLAYMODE_CLASSIC));
    EXPECT_EQ(g_nTurns, 20);
    ASSERT_TRUE(RunUntilPlay());
    EXPECT_EQ(Score_GetTurns(), 20);
    SetGrid(kCatGrid);
    PlayFrame();

    Drag({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
    Key(13);
    PlayFor(3000);
    EXPECT_EQ(g_nScore, 175);
    EXPECT_EQ(g_nTurns, 19);

    // A right guess: the board reveals itself, the bonus sign and the level-end sign follow.
    Play()->OnCommand(0, CMD_OPEN_GUESS, 0);
    ASSERT_EQ(Cur(), (UINT)STATE_GUESS);
    TypeGuess("Cat nap");
    g_StateMgr.GetCurState()->OnKeyDown(13, 0);
    Pump();
    ASSERT_EQ(Cur(), (UINT)STATE_PLAY);
    EXPECT_STREQ(g_sGuessString, "cat nap");
    bool signShown = false;
    for (int i = 0; i < 100 && !signShown; i++) {
        PlayFrame(100);
        signShown = Utils_ExistSpriteID(601) && Play()->GetSubState() == PLAYSUB_OUTRO_BONUS;
    }
    ASSERT_TRUE(signShown);
    int scoreBefore = g_nScore;
    PlayFor(6000);
    // 19 turns times CAT's 175 points (a guessed phrase brings no bonus sign).
    EXPECT_EQ(g_nScore, scoreBefore + 19 * 175);
    // A click on the rating stars chooses a rating and leaves the sign up; the strip keeps showing
    // it once the mouse has left, and the click that continues stores it.
    CSprite* strip = g_Kez.GetDynamicMgr()->GetSpriteFromID(SPRITEID_RATINGSTARS);
    ASSERT_NE(strip, nullptr);
    g_xCursor = strip->GetX() + 90; // towards the right end: five stars
    g_yCursor = strip->GetY();
    PlayFrame();
    EXPECT_EQ(LevelGetRating(), 5);
    g_bLeftClick = true;
    g_StateMgr.GetCurState()->OnLButtonDown(1, g_xCursor, g_yCursor);
    PlayFor(2000);
    EXPECT_EQ(g_nLevel, 1);
    EXPECT_TRUE(Utils_ExistSpriteID(601));
    g_xCursor = g_yCursor = 10;
    PlayFrame();
    EXPECT_EQ(strip->GetImageIndex(), 5);
    g_bLeftClick = true;
    g_StateMgr.GetCurState()->OnLButtonDown(1, 10, 10);
    PlayFrame();
    EXPECT_EQ(LevelGetRating(), 5);
    PlayFor(2000);
    EXPECT_EQ(g_nLevel, 2);
    ASSERT_TRUE(RunUntilPlay());
    EXPECT_FALSE(Utils_ExistSpriteID(601));
}

// The click that ends the level-end sign is still held as the next level's board comes up: moving
// over its tiles then takes none, as only a press made on the board starts a word there.
TEST_F(PlayTest, TheClickThatEndsASignStartsNoWordOnTheNextBoard)
{
    ASSERT_TRUE(StartGame(PLAYMODE_CLASSIC));
    ASSERT_TRUE(RunUntilPlay());
    Play()->OnCommand(0, CMD_OPEN_GUESS, 0);
    ASSERT_EQ(Cur(), (UINT)STATE_GUESS);
    TypeGuess("Cat nap");
    g_StateMgr.GetCurState()->OnKeyDown(13, 0);
    Pump();
    PlayFor(8000);
    ASSERT_TRUE(Utils_ExistSpriteID(601)) << "no level-end sign";
    // Pressed on the sign, over the grid, and not let go.
    g_xCursor = g_GridMgr.GetItemDrawX(3);
    g_yCursor = g_GridMgr.GetItemDrawY(3);
    g_bLeftClick = true;
    g_StateMgr.GetCurState()->OnLButtonDown(1, g_xCursor, g_yCursor);
    PlayFor(2000);
    ASSERT_TRUE(RunUntilPlay());
    ASSERT_TRUE(g_bLeftButtonDown);
    SetGrid(kCatGrid);
    PlayFrame();
    for (int col = 0; col < 3; col++) {
        g_StateMgr.GetCurState()->OnMouseMove(1, g_GridMgr.GetItemDrawX(col), g_GridMgr.GetItemDrawY(0));
        PlayFrame();
    }
    EXPECT_EQ(g_LetterChain.GetNumLinks(), 0) << "the sign's click started a word";
    g_StateMgr.GetCurState()->OnLButtonUp(0, g_GridMgr.GetItemDrawX(2), g_GridMgr.GetItemDrawY(0));
    PlayFrame();
    // A press of its own on the board still drags a word.
    Drag({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
    EXPECT_EQ(g_LetterChain.GetNumLinks(), 3);
}

TEST_F(PlayTest, ClassicOutOfTurnsOpensTheTimedGuessAndAWrongGuessEndsTheGame)
{
    auto* guess = dynamic_cast<CGuessState*>(OpenClassicTimedGuess());
    ASSERT_NE(guess, nullptr);
    EXPECT_TRUE(guess->IsTimed());
    // Esc in the timed form submits instead of cancelling.
    TypeGuess("dog day");
    guess->OnKeyDown(27, 0);
    Pump();
    ASSERT_EQ(Cur(), (UINT)STATE_PLAY);
    PlayFor(2000);
    EXPECT_TRUE(g_bGameOver);
    EXPECT_TRUE(Utils_ExistSpriteID(701));
    EXPECT_EQ(g_nTurns, 0); // the final guess cost nothing more
}

// The timed guess pauses a second at its time's end and then submits what was typed: until the
// answer is taken the box is about to go, so the game must not call the screen at rest.
TEST_F(PlayTest, TheTimedGuessIsNotAtRestWhileItPausesToSubmit)
{
    auto* guess = dynamic_cast<CGuessState*>(OpenClassicTimedGuess());
    ASSERT_NE(guess, nullptr);
    TypeGuess("dog day");
    EXPECT_FALSE(guess->IsChangeDue());
    g_dwDeltaTime = guess->GetRemainingTime();
    guess->OnUpdate();
    ASSERT_EQ(Cur(), (UINT)STATE_GUESS); // its answer is posted, not yet taken
    EXPECT_TRUE(guess->IsChangeDue());
    Pump();
    EXPECT_EQ(Cur(), (UINT)STATE_PLAY);
    EXPECT_STREQ(g_sGuessString, "dog day");
}

TEST_F(PlayTest, AnEmptyGuessIsRefusedAndCostsNothing)
{
    ASSERT_TRUE(StartGame(PLAYMODE_CLASSIC));
    ASSERT_TRUE(RunUntilPlay());
    int turns = g_nTurns;
    Play()->OnCommand(0, CMD_OPEN_GUESS, 0);
    ASSERT_EQ(Cur(), (UINT)STATE_GUESS);
    // Enter on nothing, and OK on a pasted text of blanks, leave the box open.
    g_StateMgr.GetCurState()->OnKeyDown(13, 0);
    Pump();
    EXPECT_EQ(Cur(), (UINT)STATE_GUESS);
    Utils_SetClipboardText("   ");
    g_StateMgr.GetCurState()->OnCommand(0, CMD_PASTE, 0);
    g_StateMgr.GetCurState()->OnCommand(0, MB_OK, 0);
    Pump();
    EXPECT_EQ(Cur(), (UINT)STATE_GUESS);
    g_StateMgr.GetCurState()->OnKeyDown(27, 0);
    Pump();
    ASSERT_EQ(Cur(), (UINT)STATE_PLAY);
    PlayFor(500);
    EXPECT_EQ(g_nTurns, turns);
    EXPECT_FALSE(g_bGameOver);
    // A wrong guess still costs its turn.
    Play()->OnCommand(0, CMD_OPEN_GUESS, 0);
    TypeGuess("dog day");
    g_StateMgr.GetCurState()->OnKeyDown(13, 0);
    Pump();
    PlayFor(500);
    EXPECT_EQ(g_nTurns, turns - 1);
}

// The timed guess pauses a second when its time runs out, and the event loop runs in that pause:
// an answer sent then (Return, OK) closes the box under the pause. The box is closed once, its
// result given once, and nothing of the freed box is used after the pause.
struct AnswerInThePause {
    uint32_t now = 0;
    bool answered = false;
    static uint32_t Read(void* ctx) { return static_cast<AnswerInThePause*>(ctx)->now; }
    static void Advance(void* ctx, uint32_t ms)
    {
        AnswerInThePause* self = static_cast<AnswerInThePause*>(ctx);
        self->now += ms;
        CQorGameState* cur = g_StateMgr.GetCurState();
        if (ms >= 1000 && !self->answered && cur && cur->GetID() == (UINT)STATE_GUESS) {
            self->answered = true;
            cur->OnCommand(0, MB_OK, 0);
        }
    }
};

TEST_F(PlayTest, AnAnswerSentAsTheTimedGuessRunsOutIsTakenOnce)
{
    ASSERT_TRUE(StartGame(PLAYMODE_CLASSIC));
    ASSERT_TRUE(RunUntilPlay());
    Play_SetTurns(0);
    PlayFor(1500);
    ASSERT_EQ(Cur(), (UINT)STATE_GUESS);
    ASSERT_TRUE(dynamic_cast<CGuessState*>(g_StateMgr.GetCurState())->IsTimed());
    // Outlives the test: the clock stays on it until the fixture's own clock is let go.
    static AnswerInThePause s_clock;
    s_clock = AnswerInThePause();
    s_clock.now = host::ClockMs();
    host::SetClockTap(&AnswerInThePause::Read, &s_clock, &AnswerInThePause::Advance);
    for (int i = 0; i < 4000 && Cur() == (UINT)STATE_GUESS; i++)
        PlayFrame(100);
    EXPECT_TRUE(s_clock.answered);
    EXPECT_NE(Cur(), (UINT)STATE_GUESS);
    for (int i = 0; i < 20; i++)
        PlayFrame(100);
    int results = 0;
    for (const auto& c : Commands())
        results += c.first == CMD_GUESS_RESULT;
    for (const auto& c : m_log)
        results += c.first == CMD_GUESS_RESULT;
    EXPECT_EQ(results, 1);
}

TEST_F(PlayTest, TheGameOverSignGivesTheReasonTheGameEnded)
{
    // Ended from the menu: no guess was made, and the sign says the player ended it.
    ASSERT_TRUE(StartGame(PLAYMODE_CLASSIC));
    ASSERT_TRUE(RunUntilPlay());
    Play()->OnCommand(0, CMD_END_GAME, 0);
    Pump();
    ASSERT_NE(Cur(), (UINT)STATE_PLAY);
    g_StateMgr.GetCurState()->OnCommand(0, MB_YES, 0);
    Pump();
    ASSERT_EQ(Cur(), (UINT)STATE_PLAY);
    for (int i = 0; i < 100 && !CModeMgr::GetGameOverReason(); i++)
        PlayFrame(100);
    EXPECT_TRUE(g_bGameOver);
    EXPECT_EQ(CModeMgr::GetGameOverReason(), 4);

    // A new game out of turns says so.
    ASSERT_TRUE(StartGame(PLAYMODE_CLASSIC));
    ASSERT_TRUE(RunUntilPlay());
    EXPECT_EQ(CModeMgr::GetGameOverReason(), 0);
    Play_SetTurns(0);
    PlayFor(1500);
    ASSERT_EQ(Cur(), (UINT)STATE_GUESS);
    g_StateMgr.GetCurState()->OnKeyDown(27, 0);
    Pump();
    for (int i = 0; i < 100 && !CModeMgr::GetGameOverReason(); i++)
        PlayFrame(100);
    EXPECT_EQ(CModeMgr::GetGameOverReason(), 1);
}

TEST_F(PlayTest, StrategyTokensPayForWordsVowelsAndTheBestWord)
{
    ASSERT_TRUE(StartGame(PLAYMODE_STRATEGY));
    ASSERT_TRUE(RunUntilPlay());
    EXPECT_EQ(g_TokenMgr.GetCurrentTokens(), 20);
    SetGrid(kCatGrid);
    PlayFrame();
    Drag({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
    Key(13);
    PlayFor(3000);
    EXPECT_EQ(g_TokenMgr.GetCurrentTokens(), 20 - g_LevelMgr.GetSubmitWordTokenCost());

    // The vowel dialog opens at its price and takes nothing until a vowel is chosen.
    int before = g_TokenMgr.GetCurrentTokens();
    Play()->OnCommand(0, GCMD_BUY_VOWEL, 0);
    Pump();
    ASSERT_EQ(Cur(), (UINT)STATE_VOWEL);
    EXPECT_EQ(g_TokenMgr.GetCurrentTokens(), before);
    g_StateMgr.GetCurState()->OnCommand(0, CMD_VOWEL_A, 0);
    Pump();
    ASSERT_EQ(Cur(), (UINT)STATE_PLAY);
    EXPECT_EQ(g_TokenMgr.GetCurrentTokens(), before - g_LevelMgr.GetBuyVowelTokenCost());

    // The best word at exactly its price leaves one token.
    PlayFor(3000);
    g_TokenMgr.SetCurrentTokens(g_LevelMgr.GetBigWordTokenCost());
    Play()->OnCommand(0, GCMD_BIG_WORD, 0);
    Pump();
    EXPECT_EQ(g_TokenMgr.GetCurrentTokens(), 1);
}

TEST_F(PlayTest, StrategyOutOfTokensEndsInTheTimedGuess)
{
    ASSERT_TRUE(StartGame(PLAYMODE_STRATEGY));
    ASSERT_TRUE(RunUntilPlay());
    g_TokenMgr.SetCurrentTokens(0);
    for (int i = 0; i < 120 && Cur() != (UINT)STATE_GUESS; i++)
        PlayFrame(100);
    ASSERT_EQ(Cur(), (UINT)STATE_GUESS);
    EXPECT_TRUE(dynamic_cast<CGuessState*>(g_StateMgr.GetCurState())->IsTimed());
    EXPECT_TRUE(Logged(CMD_OUT_OF_TOKENS));
}

} // namespace
