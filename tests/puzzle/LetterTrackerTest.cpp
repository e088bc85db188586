// The letter tracker: used letters, the saved block, hover areas and the hover-glow logic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "PuzzleTestEnv.h"
#include "engine/Sprite.h"
#include "engine/FixedMgr.h"
#include "game/puzzle/LetterTracker.h"
#include "game/puzzle/PlayRound.h"

using puzzletest::Cues;
using puzzletest::PuzzleTest;

// Checks the tracker at three levels: its own data on local instances without an engine, the
// static mapping from screen position to letter code, and the sprite logic and drawing on the
// shared grid and engine. Letter codes 1 to 26 index the used marks, the saved entries and the
// hover boxes alike. A change sets the dirty flag, and drawing clears it, so an unchanged tracker
// is not drawn again.
TEST(LetterTracker, UsedLettersAndDirtyFlag)
{
    CLetterTracker tracker;
    ASSERT_TRUE(tracker.Init(117, 143));
    tracker.AddLetterUsed(0);
    // Codes outside 1 to 26 are ignored entirely: they neither count nor set the dirty flag.
    tracker.AddLetterUsed(32);
    tracker.AddLetterUsed(300);
    EXPECT_FALSE(tracker.IsDirty());
    EXPECT_EQ(0, tracker.GetNumLettersUsed());
    tracker.AddLetterUsed(5);
    EXPECT_TRUE(tracker.IsDirty());
    tracker.ClearDirty();
    // Marking a letter that is already used changes nothing, so no redraw is asked for.
    tracker.AddLetterUsed(5);
    EXPECT_FALSE(tracker.IsDirty());
    tracker.AddLetterUsed(2);
    tracker.AddLetterUsed(25);
    EXPECT_EQ(3, tracker.GetNumLettersUsed());
    // E (5) and Y (25) count as vowels, B (2) does not.
    EXPECT_EQ(2, tracker.GetNumVowelsUsed());
    EXPECT_TRUE(tracker.IsLetterUsed(25));
    EXPECT_FALSE(tracker.IsLetterUsed(-3));
    tracker.Draw(); // no engine: only the flag clears
    EXPECT_FALSE(tracker.IsDirty());
    tracker.Reset();
    EXPECT_EQ(0, tracker.GetNumLettersUsed());
    EXPECT_TRUE(tracker.IsDirty());
}

TEST(LetterTracker, SaveBlockReadsTheLowByteOnly)
{
    CLetterTracker tracker;
    tracker.AddLetterUsed(1);
    tracker.AddLetterUsed(26);
    unsigned char block[CLetterTracker::SAVE_SIZE];
    // The block is 256 entries of four bytes, with letter code n at byte 4 * n; Save returns the
    // position just past it, so that blocks can be chained.
    ASSERT_EQ(block + 1024, tracker.Save(block));
    EXPECT_EQ(1, block[4]);
    EXPECT_EQ(1, block[26 * 4]);
    EXPECT_EQ(0, block[2 * 4]);
    // Upper bytes of the entries play no part, and no code outside A..Z is taken.
    unsigned char noisy[CLetterTracker::SAVE_SIZE];
    memcpy(noisy, block, sizeof noisy);
    for (int i = 0; i < 256; i++)
        noisy[4 * i + 1] = noisy[4 * i + 2] = noisy[4 * i + 3] = 0xFF;
    // Entry 40 is marked as used in its low byte, yet the count after loading stays at 2 because
    // 40 is no letter.
    noisy[4 * 40] = 1;
    CLetterTracker back;
    ASSERT_EQ(noisy + 1024, back.Load(noisy));
    EXPECT_EQ(2, back.GetNumLettersUsed());
    EXPECT_TRUE(back.IsLetterUsed(26));
    EXPECT_TRUE(back.IsDirty());
    EXPECT_EQ(nullptr, back.Load(nullptr));
}

TEST(LetterTracker, HoverAreas)
{
    // Letter n has a box 14 pixels wide from x = 330 + 20 * (n - 1), and y runs from 160 to 174.
    // So A covers 330 to 343, 344 falls in the gap before B, and Z starts at 330 + 500 = 830.
    EXPECT_EQ(1, CLetterTracker::GetLetterRect(330, 160));
    EXPECT_EQ(1, CLetterTracker::GetLetterRect(343, 174));
    EXPECT_EQ(0, CLetterTracker::GetLetterRect(344, 167));
    EXPECT_EQ(5, CLetterTracker::GetLetterRect(330 + 80 + 6, 167));
    EXPECT_EQ(26, CLetterTracker::GetLetterRect(830, 167));
    EXPECT_EQ(0, CLetterTracker::GetLetterRect(330, 175));
}

TEST_F(PuzzleTest, HoveringOverALetterMakesItsTilesGlow)
{
    SetGrid({ "EXXXXXX", "XXXXXXX", "XXXEXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXE" });
    CSprite* sprite = g_Kez.GetDynamicMgr()->AddSprite(SPRITEID_TRACKER, 0, 0, 0, "LetterTrackerLogic", 0);
    ASSERT_NE(nullptr, sprite);
    Play_MirrorSubState(PLAYSUB_PLAY);
    // The logic is called directly here and not through the engine, so each call counts as the 100
    // ms set by hand.
    g_dwDeltaTime = 100;
    LetterTrackerLogic(sprite);
    EXPECT_TRUE(sprite->IsDrawFlagSet(1));
    EXPECT_EQ(TRACKER_IDLE, (int)sprite->GetLogic()->GetState());

    // Over E for more than 700 ms.
    g_xCursor = 330 + 20 * 4 + 2;
    g_yCursor = 167;
    LetterTrackerLogic(sprite);
    EXPECT_EQ(TRACKER_HOVERING, (int)sprite->GetLogic()->GetState());
    // Seven calls bring the hover to 700 ms, which is not yet more than 700; the eighth call
    // starts the glow.
    for (int i = 0; i < 7; i++)
        LetterTrackerLogic(sprite);
    EXPECT_EQ(0, Utils_GetNumSpritesWithID(SPRITEID_TRACKERGLOW));
    LetterTrackerLogic(sprite);
    // One glow for each E in the grid, but a single cue for all three.
    EXPECT_EQ(3, Utils_GetNumSpritesWithID(SPRITEID_TRACKERGLOW));
    EXPECT_EQ(1, (int)std::count(Cues().begin(), Cues().end(), "LetterTrackerGlow"));
    CSprite* glow = g_Kez.GetDynamicMgr()->GetSpriteFromID(SPRITEID_TRACKERGLOW);
    EXPECT_EQ(20, glow->GetImageIndex());

    // Flipping tiles take the glows away.
    g_GridMgr.GetGridLetterAtCow(3, 3)->SetSpriteLogicState(GRIDTILE_FLIP_OUT);
    LetterTrackerLogic(sprite);
    EXPECT_EQ(TRACKER_IDLE, (int)sprite->GetLogic()->GetState());
    // The cursor is still over E, but hovering must not begin again while a tile is flipping.
    LetterTrackerLogic(sprite);
    EXPECT_EQ(TRACKER_IDLE, (int)sprite->GetLogic()->GetState());
    g_GridMgr.GetGridLetterAtCow(3, 3)->SetSpriteLogicState(GRIDTILE_AT_REST);

    // A click over a letter no tile holds glows at once, with the other cue.
    g_Kez.GetDynamicMgr()->RemoveAllFlagged();
    g_xCursor = 330 + 20 * 25 + 2; // Z
    LetterTrackerLogic(sprite);
    g_bLeftClick = true;
    LetterTrackerLogic(sprite);
    g_bLeftClick = false;
    EXPECT_EQ(TRACKER_GLOWING, (int)sprite->GetLogic()->GetState());
    EXPECT_EQ(1, (int)std::count(Cues().begin(), Cues().end(), "LetterTrackerGlowNone"));
    g_xCursor = 0;
    LetterTrackerLogic(sprite);
    EXPECT_EQ(TRACKER_IDLE, (int)sprite->GetLogic()->GetState());
    Play_MirrorSubState(0);
}

TEST_F(PuzzleTest, TrackerDrawsItsBackgroundAndTheUsedMarks)
{
    for (int frame = 0; frame <= 26; frame++)
        if (frame != 3)
            AddPicture("GAME_TRACKER", frame);
    CFixedMgr* fixed = g_Kez.GetFixedMgr();
    fixed->RemoveAll();
    g_LetterTracker.Init(117, 143);
    g_LetterTracker.AddLetterUsed(1);
    g_LetterTracker.AddLetterUsed(3); // no frame: no mark
    g_LetterTracker.AddLetterUsed(26);
    g_LetterTracker.Update();
    // The background plus the marks for A and Z; C is used as well, but frame 3 was left out
    // above.
    EXPECT_EQ(3, fixed->GetCount());
    EXPECT_FALSE(g_LetterTracker.IsDirty());
    g_LetterTracker.Update();
    EXPECT_EQ(3, fixed->GetCount());
    fixed->RemoveAll();
    g_LetterTracker.Term();
}
