// The grid's sprite logics run by the engine frame by frame on a fake clock: tiles flipping after a
// word and spinning at the start of a level, badges that wait for their tiles and blink in, the
// hover highlight, the best-word finder and the big-word awards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PuzzleTestEnv.h"
#include "engine/ImageSet.h"
#include "engine/Sprite.h"
#include "engine/Visual.h"
#include "game/puzzle/LetterLogics.h"
#include "game/puzzle/WordSearch.h"
#include "game/shell/GenericLogics.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "game/puzzle/PlayRound.h"

using puzzletest::Cues;
using puzzletest::CueCount;
using puzzletest::PuzzleTest;

namespace {

// Drives grid tiles and the sprites tied to them by setting a logic state or adding a sprite, then
// stepping the engine a fixed number of milliseconds and reading back state, image set, draw flags
// and cue counts. A state set on a cell is a request that the tile's logic acts on in a later
// step, so the checks come after a step. The tests share the engine's globals (grid, letter chain,
// best word, cursor, score), and some put them back by hand.
class LetterLogicsTest : public puzzletest::GridLogicsTest {};

TEST_F(LetterLogicsTest, NewTilesRestAndSelectedTilesShowTheirSelectedSet)
{
    EXPECT_EQ(GRIDTILE_AT_REST, TileState(0, 0));
    EXPECT_EQ(LU_GetBigImageSet(g_GridMgr.GetLetterAtCow(0, 0)), Tile(0, 0)->GetImageSet());
    // GRIDTILE_SELECT is a passing state: one step turns it into GRIDTILE_SELECTED, swaps the
    // image set and plays the cue once.
    Cell(0, 0)->SetSpriteLogicState(GRIDTILE_SELECT);
    Step(25);
    EXPECT_EQ(GRIDTILE_SELECTED, TileState(0, 0));
    EXPECT_EQ(LU_GetBigImageSelSet(g_GridMgr.GetLetterAtCow(0, 0)), Tile(0, 0)->GetImageSet());
    EXPECT_EQ(1, CueCount("SelectLetter"));
}

TEST_F(LetterLogicsTest, FlippedTilesTurnOverTheBlankAndLandOnTheirBadgesLetters)
{
    // With vowels all round, the letter chooser must give a consonant, which is what the x 2 tile
    // at (1, 0) is checked for after landing.
    SetGrid({ "AEIOUAE", "AEIOUAE", "AEIOUAE", "AEIOUAE", "AEIOUAE", "AEIOUAE", "AEIOUAE" });
    Step(25);
    for (int col = 0; col < 3; col++)
        Cell(col, 0)->SetSpriteLogicState(GRIDTILE_FLIP_START);
    // Badges made on flipping tiles: a free E and a x 2. They wait hidden until the tiles land.
    ASSERT_TRUE(g_GridMgr.PlacePowerup(0, 0, POWERUP_VOWEL_A + 1));
    ASSERT_TRUE(g_GridMgr.PlacePowerup(1, 0, POWERUP_MULTI2));
    Step(25);
    Step(25);
    EXPECT_EQ(GRIDTILE_FLIP_IN, TileState(0, 0));
    EXPECT_TRUE(Cell(0, 0)->GetPowerupSprite()->IsDrawFlagSet(DRAWFLAG_HIDDEN));
    // Midway the tile shows the blank face turning.
    bool sawBlank = false;
    // The limit of 60 steps, 1.5 s, keeps a tile that never lands from hanging the test; the rest
    // checks below would then fail. Column 2 is watched because it carries no badge.
    for (int i = 0; i < 60 && TileState(2, 0) != GRIDTILE_AT_REST; i++) {
        Step(25);
        sawBlank |= Tile(2, 0)->GetImageSet() == LU_GetBigImageSet(0);
    }
    EXPECT_TRUE(sawBlank);
    for (int col = 0; col < 3; col++)
        EXPECT_EQ(GRIDTILE_AT_REST, TileState(col, 0)) << col;
    // POWERUP_VOWEL_A + 1 is the E badge, so this tile lands on E whatever the chooser would have
    // drawn.
    EXPECT_EQ(LU_CharToLetter('E'), g_GridMgr.GetLetterAtCow(0, 0));
    EXPECT_FALSE(LU_IsVowel(g_GridMgr.GetLetterAtCow(1, 0)));
    EXPECT_EQ(LU_GetBigImageSet(g_GridMgr.GetLetterAtCow(1, 0)), Tile(1, 0)->GetImageSet());
    // The badge is looked at one step after its tile has come to rest, as it shows itself only
    // once it finds the tile resting.
    Step(25);
    EXPECT_FALSE(Cell(0, 0)->GetPowerupSprite()->IsDrawFlagSet(DRAWFLAG_HIDDEN));
    EXPECT_EQ(0, CueCount("LetterSpinningStop")); // a word's flips land quietly
}

TEST_F(LetterLogicsTest, BadgeBlinksInSixTimesThenLeavesWithItsTile)
{
    ASSERT_TRUE(g_GridMgr.PlacePowerup(3, 3, POWERUP_MULTI3));
    CSprite* badge = static_cast<CSprite*>(Cell(3, 3)->GetPowerupSprite());
    Step(25);
    Step(25); // its tile is at rest: visible
    EXPECT_FALSE(badge->IsDrawFlagSet(DRAWFLAG_HIDDEN));
    int ramps = 0;
    bool wasAlpha = false;
    for (int i = 0; i < 200; i++) {
        Step(25);
        bool alpha = badge->IsDrawFlagSet(DRAWFLAG_ALPHA) != 0;
        // Counts the steps where alpha goes from off to on, so a flag that dropped between ramps
        // would give more than 1. The 200 steps cover 5 s.
        ramps += alpha && !wasAlpha;
        wasAlpha = alpha;
    }
    EXPECT_EQ(1, ramps); // alpha stays on across the six ramps and goes off after them
    EXPECT_FALSE(badge->IsDrawFlagSet(DRAWFLAG_ALPHA));
    // Starting a flip on a tile that already has a badge takes the badge away, unlike a badge
    // placed during the flip, which waits for the landing.
    Cell(3, 3)->SetSpriteLogicState(GRIDTILE_FLIP_START);
    Step(25);
    Step(25);
    EXPECT_EQ(nullptr, Cell(3, 3)->GetPowerupSprite());
    EXPECT_EQ(POWERUP_NONE, g_GridMgr.GetPowerupAtCow(3, 3)); // the grid's power-up went with it
}

TEST_F(LetterLogicsTest, SpinningTilesKeepTurningUntilTheirOwnStopTimes)
{
    g_GridMgr.DoLetterSpinningSequence(g_dwGameTime, g_dwGameTime + 2000);
    DWORD stop = g_dwGameTime + 2000;
    auto rested = [] {
        int n = 0;
        for (int col = 0; col < 7; col++)
            for (int row = 0; row < 7; row++)
                n += TileState(col, row) == GRIDTILE_AT_REST;
        return n;
    };
    for (int i = 0; i < 200 && rested() < 49; i++) {
        Step(20);
        // Tiles may stop at different times, but none in the time up to 750 ms before the end:
        // with 2000 ms of spin, the first 1250 ms must show no resting tile.
        if (g_dwGameTime < stop - 750) {
            EXPECT_EQ(0, rested()) << g_dwGameTime;
        }
    }
    // The loop ends when the last of the 49 tiles rests, so this shows that the last one does not
    // settle before the stop time.
    EXPECT_GE(g_dwGameTime, stop);
    EXPECT_EQ(49, rested());
    EXPECT_EQ(49, CueCount("LetterSpinningStop"));
    // Spinning shows other faces on the way, so each tile must end on the image of the letter the
    // grid holds for it.
    for (int col = 0; col < 7; col++)
        for (int row = 0; row < 7; row++)
            EXPECT_EQ(LU_GetBigImageSet(g_GridMgr.GetLetterAtCow(col, row)), Tile(col, row)->GetImageSet());
}

TEST_F(LetterLogicsTest, HighlightShowsOnlyOverRestingOrSelectedTilesInPlay)
{
    AddPicture("GAME_HIGHLIGHT", 0);
    CSprite* light = g_Kez.GetDynamicMgr()->AddSprite(SPRITEID_HIGHLIGHT, 0, 0, 0, "LetterHighlightLogic", 0);
    ASSERT_NE(nullptr, light);
    // The cursor is 5 pixels off the tile's position on both axes; the highlight must snap to the
    // tile and not follow the cursor.
    g_xCursor = X(2) + 5;
    g_yCursor = Y(4) - 5;
    Step(25);
    Step(25);
    EXPECT_FALSE(light->IsDrawFlagSet(DRAWFLAG_HIDDEN));
    EXPECT_EQ(X(2), light->GetX());
    EXPECT_EQ(Y(4), light->GetY());
    EXPECT_EQ(20, light->GetImageIndex());
    EXPECT_EQ(102, light->GetZ());
    struct Case {
        int subState;
        int tileState;
        bool shown;
    } cases[] = { { PLAYSUB_PLAY, GRIDTILE_SELECTED, true }, { 1, GRIDTILE_AT_REST, false },
        { PLAYSUB_PLAY, 99, false } }; // 99: neither resting nor selected
    for (const Case& c : cases) {
        Play_MirrorSubState(c.subState);
        // Set on the sprite's logic directly, so that even a value that is no tile state, such as
        // 99, reaches the highlight's check.
        Cell(2, 4)->GetSprite()->GetLogic()->SetState(c.tileState);
        Step(25);
        EXPECT_EQ(c.shown, !light->IsDrawFlagSet(DRAWFLAG_HIDDEN)) << c.subState << " " << c.tileState;
    }
    // The cursor is global; left over the grid it would hover in later tests too.
    g_xCursor = 0;
    g_yCursor = 0;
}

TEST_F(LetterLogicsTest, FinderPressesTheBestWordsTilesOnASteadyPace)
{
    SetGrid({ "CATSDOG", "QUIZERS", "ABCDEFG", "HIJKLMN", "OPRSTUV", "WXYZABC", "DEFGHIJ" });
    Step(25);
    // The best word is filled by hand with C, A, T from the top row, so the timing below does not
    // depend on a word search.
    g_BestWord.Clear();
    for (int col = 0; col < 3; col++)
        ASSERT_TRUE(g_BestWord.AddLetterCow(g_GridMgr.GetLetterAtCow(col, 0), col, 0));
    ASSERT_NE(nullptr, g_Kez.GetDynamicMgr()->AddSprite(SPRITEID_FINDER, 0, 0, 0, "LetterFinderLogic", 0));
    Step(25);
    EXPECT_EQ(0, g_LetterChain.GetNumLinks());
    // Counted from the finder's first step: nothing is pressed at 1000 ms, the first letter at
    // 1025, the next ones at 1225 and 1425, and the finder is gone by 1675.
    StepFor(975);
    EXPECT_EQ(0, g_LetterChain.GetNumLinks());
    Step(25);
    EXPECT_EQ(1, g_LetterChain.GetNumLinks());
    StepFor(200);
    EXPECT_EQ(2, g_LetterChain.GetNumLinks());
    StepFor(200);
    EXPECT_EQ(3, g_LetterChain.GetNumLinks());
    char word[32];
    g_LetterChain.GetWord(word);
    EXPECT_STREQ("cat", word);
    StepFor(250);
    EXPECT_EQ(0, Utils_GetNumSpritesWithID(SPRITEID_FINDER));
}

TEST_F(LetterLogicsTest, BigWordAwardAddsItsBonusOutsideParty)
{
    for (int frame = 1; frame <= 11; frame++) {
        AddPicture("GAME_AWARDS_WORD12", frame);
        AddPicture("GAME_AWARDS_PARTY_GOLD_WORD12", frame);
    }
    struct Case {
        int mode;
        int length;
        const char* logic;
        int bonus;
        bool sound;
    } cases[] = {
        { PLAYMODE_CLASSIC, 12, "LetterAwardLogic", 20000, true },
        { PLAYMODE_PARTY, 12, "LetterPartyAwardLogic", 0, true },
        { PLAYMODE_CLASSIC, 13, "LetterAwardLogic", 0, false },
        { PLAYMODE_CLASSIC, 7, "LetterAwardLogic", 0, false }, // no picture for seven: removed at once
    };
    for (const Case& c : cases) {
        Play_SetMode(c.mode);
        Play_SetScore(0);
        Cues().clear();
        CSprite* award = g_Kez.GetDynamicMgr()->AddSprite(SPRITEID_BIGWORDAWARD, 0, 0, 2500, c.logic, 0);
        ASSERT_NE(nullptr, award);
        // The length and slot must be in place before the first step, because the award's logic
        // picks its picture by length or removes itself there.
        award->GetLogic()->m_nUser[AWARDLOGIC_USER_LENGTH] = c.length;
        award->GetLogic()->m_nUser[AWARDLOGIC_USER_SLOT] = 0;
        Step(25);
        // A zero bonus alone does not mean removal: the party award has none either, yet it stays
        // and plays its sound. Only rows with neither are expected to vanish in the first step.
        if (c.bonus == 0 && !c.sound) {
            EXPECT_EQ(0, Utils_GetNumSpritesWithID(SPRITEID_BIGWORDAWARD)) << c.length;
            continue;
        }
        StepFor(4000);
        EXPECT_EQ(0, Utils_GetNumSpritesWithID(SPRITEID_BIGWORDAWARD)) << c.logic;
        EXPECT_EQ(c.bonus, g_nScore) << c.logic;
        EXPECT_EQ(1, CueCount("BigWordAward")) << c.logic;
        EXPECT_EQ(c.bonus ? 1 : 0, CueCount("BonusPointsAwarded")) << c.logic;
        // The burst is a sprite of its own that the award does not take along, so it is cleared
        // before the next case.
        Utils_RemoveSpriteID(201, true); // the star burst
    }
}

} // namespace
