// The play screen's end effects on a headless engine: the game-over sign's slide, prompt and hand-over,
// a fireworks show's launches and stop, and the piece explosion.
#include <string>
#include <vector>

#include "game/shell/Fireworks.h"
#include "game/shell/GameOverSign.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "std/QorRandom.h"
#include "shell/LogicTestSupport.h"

using logictest::LogicTest;

namespace {

// Each cue heard since SetUp(), in order. It lives outside the fixture because the sound tap is a
// plain function pointer and cannot carry an object.
std::vector<std::string> s_cues;
void HearCue(const char* cue)
{
    s_cues.push_back(cue);
}

class EndEffectsTest : public LogicTest {
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        s_cues.clear();
        g_tapSoundCue = HearCue;
        // A fixed seed makes the random launches and piece flights the same on each run.
        Qor_Randomize(11);
    }
    void TearDown() override
    {
        // Unhooked before the base class tears down, so no sound made during that can reach
        // HearCue().
        g_tapSoundCue = nullptr;
        LogicTest::TearDown();
    }
    // Tells whether a cue was heard at least once, not how often or when.
    bool Heard(const char* cue) const
    {
        for (const std::string& c : s_cues) {
            if (c == cue)
                return true;
        }
        return false;
    }
};

} // namespace

TEST_F(EndEffectsTest, GameOverSignSlidesInShowsItsPromptAndHandsOverOnAClick)
{
    // The position given here does not matter: the logic puts the sign at 650, 1368 on its first
    // frame.
    CSprite* sign = Add(701, 0, 0, 3000, "GameOverSignLogic");
    ASSERT_NE(nullptr, sign);
    Frame();
    EXPECT_EQ(650, sign->GetX());
    EXPECT_EQ(1368, sign->GetY());
    EXPECT_EQ(726, sign->GetClipRect().bottom);
    Frame(); // the slide's times are set
    DWORD start = g_dwGameTime;
    // The slide waits 1000 ms and then takes 750 ms. At 1375 ms it is halfway, (1368 + 447) / 2 =
    // 907, with 2 pixels of slack for the frame the time falls in; at 1750 ms it rests at 447.
    RunUntil(start + 1000 + 375);
    EXPECT_NEAR((1368 + 447) / 2, sign->GetY(), 2);
    RunUntil(start + 1750);
    EXPECT_EQ(447, sign->GetY());
    EXPECT_TRUE(Heard("GameOverSignSlideIn"));
    EXPECT_TRUE(Heard("GameOverSignSlideInStop"));
    // Nothing left to reveal: the prompt follows 750 ms later.
    RunUntil(g_dwGameTime + 700);
    EXPECT_FALSE(Utils_ExistSpriteID(901));
    // Together with the 700 ms above this makes 775, so the prompt has to appear between 700 and
    // 775 ms after the slide.
    RunUntil(g_dwGameTime + 75);
    CSprite* prompt = Objects()->GetSpriteFromID(901);
    ASSERT_NE(nullptr, prompt);
    EXPECT_EQ(447 + 190, prompt->GetY());
    // One above the sign's own 3000, so the prompt is drawn over it.
    EXPECT_EQ(3001, prompt->GetZ());
    EXPECT_TRUE(Commands().empty());
    // The click is held for one frame and released before the next; the prompt's removal and the
    // command are checked after both.
    g_bLeftClick = true;
    Frame();
    g_bLeftClick = false;
    Frame();
    EXPECT_FALSE(Utils_ExistSpriteID(901));
    auto commands = Commands();
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ(std::make_pair(42021, 18), commands[0]);
    EXPECT_EQ(30u, sign->GetLogic()->GetState());
    RunUntil(g_dwGameTime + 1000);
    // Commands() hands over what has arrived since the last call, so an empty answer a second
    // later means the hand-over was sent just once.
    EXPECT_TRUE(Commands().empty());
}

TEST_F(EndEffectsTest, AClickWhileRevealingEndsTheSignWithoutAPrompt)
{
    CSprite* sign = Add(701, 0, 0, 3000, "GameOverSignLogic");
    // 1800 ms is just past the slide's end at 1750 and well before the prompt's 750 ms wait is
    // over, so the click lands in between.
    RunUntil(g_dwGameTime + 1800);
    ASSERT_EQ(447, sign->GetY());
    g_bLeftClick = true;
    Frame();
    g_bLeftClick = false;
    // Long enough for the prompt to have appeared had the click not cancelled it.
    RunUntil(g_dwGameTime + 2000);
    EXPECT_FALSE(Utils_ExistSpriteID(901));
    auto commands = Commands();
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ(std::make_pair(42021, 18), commands[0]);
}

TEST_F(EndEffectsTest, GameOverSignSlidesOutOnRequest)
{
    CSprite* sign = Add(701, 0, 0, 3000, "GameOverSignLogic");
    RunUntil(g_dwGameTime + 1800);
    // The brand is kept because the sign is deleted at the end of its slide; after that the
    // pointer must not be used, and Exists() looks it up by brand instead.
    DWORD brand = sign->GetBrand();
    sign->GetLogic()->SetState(GAMEOVERSIGN_SLIDEOUT);
    RunUntil(g_dwGameTime + 400);
    EXPECT_GT(sign->GetY(), 447);
    EXPECT_TRUE(Heard("GameOverSignSlideOut"));
    RunUntil(g_dwGameTime + 400);
    EXPECT_FALSE(Exists(brand));
    auto commands = Commands();
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ(std::make_pair(42021, 18), commands[0]);
}

TEST_F(EndEffectsTest, AnEndlessShowFliesAtMostFiveBallsUntilStopped)
{
    // The "L" balls burst into pieces made from these 16 frames.
    for (int frame = 1; frame <= 16; frame++)
        AddPicture("GAME_FIREWORKS_L_BREAKUP01", frame, 16, 16);
    CFireworks show;
    // A negative length is refused, while 0 means a show without an end.
    EXPECT_FALSE(show.Init(-1));
    ASSERT_TRUE(show.Init(0));
    show.Start();
    int most = 0, pieces = 0;
    for (int i = 0; i < 400; i++) {
        show.Update();
        Frame();
        most = std::max(most, Utils_GetNumSpritesWithID(1201));
        pieces = std::max(pieces, Utils_GetNumSpritesWithID(1202));
        // The class keeps its own static count of balls in flight; it has to agree with the
        // sprites on each frame, not just at the end.
        EXPECT_EQ(CFireworks::GetNumFireworks(), Utils_GetNumSpritesWithID(1201));
    }
    // Exactly five: the limit is reached within the 400 frames and never passed.
    EXPECT_EQ(5, most);
    EXPECT_GT(pieces, 0); // the "L" balls burst into their pieces
    EXPECT_TRUE(Heard("FireworkLaunch"));
    EXPECT_TRUE(Heard("FireworkExplode"));
    EXPECT_FALSE(show.IsFinished());
    show.Stop();
    // Stop() clears balls and pieces at once instead of letting them finish, which is why the show
    // counts as finished straight away.
    EXPECT_EQ(0, Utils_GetNumSpritesWithID(1201));
    EXPECT_EQ(0, Utils_GetNumSpritesWithID(1202));
    EXPECT_TRUE(show.IsFinished());
    EXPECT_EQ(0, CFireworks::GetNumFireworks());
    show.Term();
}

TEST_F(EndEffectsTest, ShowWithALengthStopsItselfAndFinishesWhenItsFlightsEnd)
{
    CFireworks show;
    ASSERT_TRUE(show.Init(2));
    show.Start();
    RunUntil(g_dwGameTime + 25);
    while (g_dwGameTime < 1000 + 2100) {
        show.Update();
        Frame();
    }
    // The loop ends on a Frame(), so one more Update() lets the show notice flights that ended in
    // it. Stop() is never called here.
    show.Update();
    EXPECT_TRUE(show.IsFinished());
}

TEST_F(EndEffectsTest, PiecesFlySidewaysFadeAndGo)
{
    // Offsets of four 10 x 10 pieces that tile a 20 x 20 picture.
    const int xs[4] = { 0, 10, 0, 10 }, ys[4] = { 0, 0, 10, 10 };
    for (int frame = 1; frame <= 4; frame++)
        AddPicture("PIECES", frame, 10, 10);
    // Each refused call differs from the accepted one below in a single argument: here the range
    // 50 to 100 is given backwards, then the image name is null, then the piece count is 0.
    EXPECT_EQ(0,
        ExplodeImagePieces(
            "PIECES", xs, ys, 4, 500, 400, 7, 20, 20, 100, 50, 75, 150, 25, 100, 750, 0, 600, 1202, 0, 0));
    EXPECT_EQ(0,
        ExplodeImagePieces(
            nullptr, xs, ys, 4, 500, 400, 7, 20, 20, 50, 100, 75, 150, 25, 100, 750, 0, 600, 1202, 0, 0));
    EXPECT_EQ(0,
        ExplodeImagePieces(
            "PIECES", xs, ys, 0, 500, 400, 7, 20, 20, 50, 100, 75, 150, 25, 100, 750, 0, 600, 1202, 0, 0));
    EXPECT_EQ(0, Utils_GetNumSpritesWithID(1202));
    EXPECT_EQ(1,
        ExplodeImagePieces(
            "PIECES", xs, ys, 4, 500, 400, 7, 20, 20, 50, 100, 75, 150, 25, 100, 750, 0, 600, 1202, 0, 0));
    ASSERT_EQ(4, Utils_GetNumSpritesWithID(1202));
    CSprite* first = Utils_GetSpriteWithIDAndLogicState(1202, 0);
    ASSERT_NE(nullptr, first);
    // The picture is centred on 500, 400, so its left edge is 500 - 10 = 490, and the first
    // piece's centre lies 5 further in, at 495; likewise 395 down.
    EXPECT_EQ(495, first->GetX());
    EXPECT_EQ(395, first->GetY());
    RunUntil(g_dwGameTime + 500);
    EXPECT_NE(495, first->GetX());
    // The call's 600 and 750 frame the fade: at 500 ms the alpha value is still 0, at 675 it is
    // about halfway and above 100, and by 775 the pieces are gone.
    EXPECT_EQ(0, first->GetAlphaValue());
    RunUntil(g_dwGameTime + 175);
    EXPECT_GT(first->GetAlphaValue(), 100);
    RunUntil(g_dwGameTime + 100);
    EXPECT_EQ(0, Utils_GetNumSpritesWithID(1202));
}
