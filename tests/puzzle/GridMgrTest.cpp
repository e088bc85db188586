// The letter grid: geometry, neighbourhood counts, tile states, power-up rules and the saved block.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PuzzleTestEnv.h"
#include "engine/ImageMgr.h"
#include "engine/Sprite.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/SaveBytes.h"
#include "game/puzzle/PlayRound.h"

using puzzletest::PuzzleTest;

// Tests the letter grid first on its own, where cells have no sprites and only geometry can be
// checked, and then through the shared g_GridMgr of the fixture. Letters, spin states and
// power-ups are set through the manager and read back from cells, sprites and counters. Placing
// power-ups is random, so those tests repeat it many times and check limits and rules, not single
// outcomes. The last two tests save the grid to a flat block, edit bytes in it and load it again.
TEST(GridMgr, GeometryOfThePlayGrid)
{
    CGridMgr grid; // no engine: the cells stay without sprites
    GridInit_struct init = puzzletest::PlayGrid();
    ASSERT_TRUE(grid.Init(&init));
    EXPECT_FALSE(grid.Init(nullptr));
    EXPECT_EQ(49, grid.GetNumCells());
    EXPECT_EQ(66, grid.GetCellWidth());
    EXPECT_EQ(69, grid.GetCellHeight());
    // Column 0 begins at 422 and is drawn 30 further right; each later column adds the cell width
    // of 66.
    EXPECT_EQ(452, grid.GetItemDrawX(0));
    EXPECT_EQ(452 + 2 * 66, grid.GetItemDrawX(2));
    EXPECT_EQ(240 + 6 * 69, grid.GetItemDrawY(6));
    // The gap right of column 2 belongs to column 2.
    int gap = 422 + 2 * 66 + 60 + 3;
    EXPECT_EQ(2, grid.CoordToCol(gap));
    EXPECT_NE(nullptr, grid.GetGridLetterAtCoord(gap, 300));
    // 422 + 462 = 884 is the first x outside, so 883 still belongs to column 6. 0xFFFF is the
    // answer for no column or row.
    int pastRight = 422 + 7 * 66;
    EXPECT_EQ(0xFFFF, grid.CoordToCol(pastRight));
    EXPECT_EQ(6, grid.CoordToCol(pastRight - 1));
    EXPECT_EQ(nullptr, grid.GetGridLetterAtCoord(pastRight, 300));
    EXPECT_EQ(0xFFFF, grid.CoordToRow(209));
    EXPECT_TRUE(grid.IsCoordInGrid(422, 210));
    EXPECT_FALSE(grid.IsCoordInGrid(421, 210));
    EXPECT_EQ(nullptr, grid.GetGridLetterAtCow(7, 0));
    EXPECT_EQ(nullptr, grid.GetGridLetterAtCow(0, -1));
    // Without a sprite to show it, the letter is refused and the cell stays at 0.
    EXPECT_FALSE(grid.SetLetterAtCow(1, 1, 5)); // no tile sprite
    EXPECT_EQ(0, grid.GetLetterAtCow(1, 1));
    // Entries are column, row and expected count. The cell itself is included: 3 x 3 = 9 inside, 2
    // x 3 = 6 at an edge, 2 x 2 = 4 in a corner.
    const int neighbourhoods[][3]
        = { { 3, 3, 9 }, { 0, 3, 6 }, { 3, 6, 6 }, { 0, 0, 4 }, { 6, 6, 4 }, { 6, 0, 4 } };
    for (const auto& n : neighbourhoods)
        EXPECT_EQ(n[2], grid.GetNumNeighborCells(n[0], n[1])) << n[0] << "," << n[1];
}

TEST_F(PuzzleTest, GridCountsLettersAndVowels)
{
    // Each string is one row from the top, and letters are numbered from A = 1, so column 2 of
    // "OPQRSTU" is Q, 17.
    SetGrid({ "ABCDEFG", "HIJKLMN", "OPQRSTU", "VWXYZAB", "CDEFGHI", "JKLMNOP", "QRSTUVW" });
    EXPECT_EQ(2, g_GridMgr.GetNumCellsWithLetter(1));
    EXPECT_EQ(2, g_GridMgr.GetNumCellsWithLetter(17));
    EXPECT_EQ(2, g_GridMgr.GetNumNeighborCellsWithVowel(0, 0)); // A, I
    // The block around (1, 1) is ABC, HIJ, OPQ, which holds a single A.
    EXPECT_EQ(1, g_GridMgr.GetNumNeighborCellsWithLetter(1, 1, 1));
    EXPECT_EQ(17, g_GridMgr.GetLetterAtCow(2, 2));
    // A tile shows its letter's set.
    CSprite* tile = static_cast<CSprite*>(g_GridMgr.GetGridLetterAtCow(2, 2)->GetSprite());
    EXPECT_EQ(17, LU_GetLetter(tile));
    EXPECT_EQ('Q', g_GridMgr.GetGridLetterAtCow(2, 2)->GetUpperChar());
    EXPECT_FALSE(g_GridMgr.SetLetterAtCow(2, 2, 40)); // no tile set for punctuation
    EXPECT_EQ(17, g_GridMgr.GetLetterAtCow(2, 2));
}

TEST_F(PuzzleTest, SpinSequenceSetsStatesAndStopTimes)
{
    EXPECT_FALSE(g_GridMgr.IsDoingLetterSpinningSequence());
    g_GridMgr.DoLetterSpinningSequence(1050, 3500);
    EXPECT_TRUE(g_GridMgr.IsDoingLetterSpinningSequence());
    EXPECT_EQ(49, Utils_GetNumSpritesWithIDAndLogicState(SPRITEID_GRIDTILE, GRIDTILE_SPIN_START));
    for (int col = 0; col < 7; col++)
        for (int row = 0; row < 7; row++) {
            LONG stop = g_GridMgr.GetGridLetterAtCow(col, row)
                            ->GetSprite()
                            ->GetLogic()
                            ->m_nUser[GRIDLOGIC_USER_STOPTIME];
            // The second argument is the latest stop time; no tile may stop more than 750 before
            // it.
            EXPECT_GE(stop, 2750);
            EXPECT_LE(stop, 3500);
        }
    g_GridMgr.SetAllSpriteLogicStates(GRIDTILE_FLIP_START);
    EXPECT_FALSE(g_GridMgr.IsDoingLetterSpinningSequence());
    EXPECT_TRUE(g_GridMgr.AreAnyLettersFlipping());
    g_GridMgr.GetGridLetterAtCow(0, 0)->SetSpriteLogicState(GRIDTILE_FLIP_IN);
    // The tile already flipping in is spared and the other 48 come to rest.
    g_GridMgr.SetAllSpriteLogicStatesUnlessState(GRIDTILE_AT_REST, GRIDTILE_FLIP_IN);
    EXPECT_EQ(1, Utils_GetNumSpritesWithIDAndLogicState(SPRITEID_GRIDTILE, GRIDTILE_FLIP_IN));
    EXPECT_EQ(48, Utils_GetNumSpritesWithIDAndLogicState(SPRITEID_GRIDTILE, GRIDTILE_AT_REST));
}

TEST_F(PuzzleTest, ClassicPowerupsStopAtTheCap)
{
    Play_SetLevel(2);
    int made = 0;
    // The loop would run on to 20, so it is the grid's own cap of 8 that has to stop the placing.
    // The fixed number of passes keeps the test finite.
    for (int i = 0; i < 49 * 40 && made < 20; i++) {
        made += g_GridMgr.PlaceRandomPowerup(i % 7, (i / 7) % 7) != 0;
    }
    EXPECT_EQ(8, g_GridMgr.GetNumPowerups());
    Play_SetMorePowerups(true);
    for (int i = 0; i < 49 * 40; i++)
        g_GridMgr.PlaceRandomPowerup(i % 7, (i / 7) % 7);
    // The count is read after the option is off again: lowering the cap does not take away
    // power-ups already placed.
    Play_SetMorePowerups(false);
    EXPECT_EQ(12, g_GridMgr.GetNumPowerups());
    // No vowel id twice, no vowel that is used; multipliers may repeat.
    for (int id = 1; id <= 6; id++) {
        int count = 0;
        for (int col = 0; col < 7; col++)
            for (int row = 0; row < 7; row++)
                count += g_GridMgr.GetPowerupAtCow(col, row) == id;
        EXPECT_LE(count, 1) << id;
        // The counter kept by the manager has to agree with what is really on the cells.
        EXPECT_EQ(count, g_GridMgr.GetPowerupAddedCount(id)) << id;
    }
    int multipliers = 0;
    for (int col = 0; col < 7; col++)
        for (int row = 0; row < 7; row++) {
            int id = g_GridMgr.GetPowerupAtCow(col, row);
            EXPECT_TRUE(id == 0 || id <= 8) << id;
            multipliers += id == 7 || id == 8;
        }
    EXPECT_GT(multipliers, 0);
    CGridLetter* first = g_GridMgr.GetGridLetterWithMultiPowerup();
    ASSERT_NE(nullptr, first);
    int id = g_GridMgr.GetPowerupAtCow(first->GetCol(), first->GetRow());
    EXPECT_EQ(id, first->GetPowerupID()); // the badge shows it
    // A multiplier can sit on several cells; removing its id clears them all and returns how many
    // there were.
    EXPECT_GE(g_GridMgr.RemovePowerup(id), 1);
    EXPECT_FALSE(g_GridMgr.ExistPowerup(id));
}

TEST_F(PuzzleTest, PowerupRulesByModeAndLevel)
{
    CGridLetter* cell = g_GridMgr.GetGridLetterAtCow(3, 3);
    auto place = [] { return g_GridMgr.PlaceRandomPowerup(3, 3); };
    // The first three words of level 1 never make one.
    Play_SetLevel(1);
    // Placing may fail by chance, so each word count gets 50 tries.
    for (int words = 0; words <= 3; words++) {
        Play_SetWordsMade(words);
        for (int i = 0; i < 50; i++)
            EXPECT_EQ(0, place());
    }
    Play_SetWordsMade(4); // from the fourth word on
    EXPECT_EQ(0, g_GridMgr.GetNumPowerups());

    // Strategy makes only tokens, about a quarter of the time.
    Play_SetMode(PLAYMODE_STRATEGY);
    int tokens = 0;
    for (int i = 0; i < 400; i++) {
        int made = place();
        EXPECT_TRUE(made == 0 || made == POWERUP_TOKEN);
        if (made) {
            tokens++;
            // The cell has to be freed, as an occupied one refuses every later try and the count
            // would stop at 1.
            g_GridMgr.RemovePowerup(made);
        }
    }
    // A chance of one in four over 400 tries gives 100 on average with a standard deviation of
    // about 8.7, so 35 allows roughly four deviations.
    EXPECT_NEAR(100, tokens, 35);
    EXPECT_EQ(0, g_GridMgr.GetNumPowerups());

    // A cell that already carries one takes no other; Party makes only vowels, none the phrase shows.
    Play_SetMode(PLAYMODE_PARTY);
    // The second argument lists the letters already showing, which leaves E as the only vowel that
    // may be made.
    SetPhrase("A E I O U Y", "AIOUY");
    int made = 0;
    for (int i = 0; i < 400 && !made; i++)
        made = place();
    EXPECT_EQ(2, made); // E
    EXPECT_EQ(0, place());
    // Another cell gets nothing either: the other vowels are showing in the phrase, and E may be
    // on the grid only once.
    for (int i = 0; i < 100; i++)
        EXPECT_EQ(0, g_GridMgr.PlaceRandomPowerup(0, 0, GRIDRULES_PARTY)); // E is on the grid
    g_PhraseDisplay.Term();
    EXPECT_EQ(cell, g_GridMgr.GetGridLetterWithVowelPowerup());
    Play_SetMode(5);
    EXPECT_EQ(0, g_GridMgr.PlaceRandomPowerup(1, 1));
}

TEST_F(PuzzleTest, GridSaveBlockLayoutAndReload)
{
    SetGrid({ "ABCDEFG", "HIJKLMN", "OPQRSTU", "VWXYZAB", "CDEFGHI", "JKLMNOP", "QRSTUVW" });
    ASSERT_TRUE(g_GridMgr.PlacePowerup(4, 2, POWERUP_MULTI3));
    g_GridMgr.CountPowerupUse(2);
    g_GridMgr.SetDirty();
    // The four extra bytes hold a marker that shows whether Save writes past its stated size.
    std::vector<unsigned char> block(CGridMgr::SAVE_SIZE + 4, 0xEE);
    // 4 bytes for the dirty flag, 20 x 20 cells of 16 bytes = 6400, and 128 bytes of counters make
    // 6532.
    ASSERT_EQ(6532, CGridMgr::SAVE_SIZE);
    ASSERT_EQ(block.data() + 6532, g_GridMgr.Save(block.data()));
    EXPECT_EQ(0xEE, block[6532]);
    EXPECT_EQ(1, GetInt32(&block[0]));
    // Cell (4, 2) is record 2 * 20 + 4, row by row.
    const unsigned char* rec = &block[4 + (2 * 20 + 4) * 16];
    // A record holds letter, column, row and power-up id, four bytes each.
    EXPECT_EQ(19, GetInt32(rec)); // S
    EXPECT_EQ(4, GetInt32(rec + 4));
    EXPECT_EQ(2, GetInt32(rec + 8));
    EXPECT_EQ(POWERUP_MULTI3, GetInt32(rec + 12));
    // A cell outside the 7 x 7 set-up is written as zeros.
    const unsigned char* outside = &block[4 + (10 * 20 + 15) * 16];
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(0, outside[i]);
    // The counters follow the cells with eight bytes per id, first the used count and then the
    // added count.
    EXPECT_EQ(1, GetInt32(&block[4 + 6400 + 2 * 8])); // used count of id 2
    EXPECT_EQ(1, GetInt32(&block[4 + 6400 + 8 * 8 + 4])); // added count of id 8

    // Reload into a fresh grid, with power-up 11 planted on cell (1, 5).
    PutInt32(&block[4 + (5 * 20 + 1) * 16 + 12], POWERUP_TURNS2);
    // The flag was saved as 1; other nonzero values must also load as dirty.
    PutInt32(&block[0], 77);
    // The grid is ended, its counts cleared and its cells set up again, so what is read below can
    // come only from the block.
    g_GridMgr.Term();
    g_GridMgr.ResetPowerupCounts(false);
    GridInit_struct init = puzzletest::PlayGrid();
    ASSERT_TRUE(g_GridMgr.Init(&init));
    ASSERT_EQ(block.data() + 6532, g_GridMgr.Load(block.data()));
    EXPECT_TRUE(g_GridMgr.IsDirty());
    EXPECT_EQ(19, g_GridMgr.GetLetterAtCow(4, 2));
    EXPECT_EQ(23, g_GridMgr.GetLetterAtCow(6, 6));
    EXPECT_EQ(POWERUP_MULTI3, g_GridMgr.GetPowerupAtCow(4, 2));
    // Loading has to rebuild the badge on the cell as well as the stored id.
    EXPECT_EQ(POWERUP_MULTI3, g_GridMgr.GetGridLetterAtCow(4, 2)->GetPowerupID());
    CGridLetter* turns = g_GridMgr.GetGridLetterAtCow(1, 5);
    ASSERT_NE(nullptr, turns->GetPowerupSprite());
    CSprite* badge = static_cast<CSprite*>(turns->GetPowerupSprite());
    EXPECT_EQ(g_Kez.GetImageMgr()->GetImageSet("GAME_POWERUPS_TURNS2"), badge->GetImageSet());
    EXPECT_EQ(g_GridMgr.GetItemDrawY(5) + 20, badge->GetY());
    EXPECT_EQ(1, g_GridMgr.GetPowerupUsedCount(2));
    // Id 2 stands for E, the fifth letter, so its used count of 1 marks that vowel as used.
    EXPECT_TRUE(g_GridMgr.IsPowerupAlreadyUsedForVowel(5));
    EXPECT_EQ(nullptr, g_GridMgr.Save(nullptr));
    EXPECT_EQ(nullptr, g_GridMgr.Load(nullptr));
}

TEST_F(PuzzleTest, GridLoadDropsDamagedLettersAndPowerups)
{
    std::vector<unsigned char> block(CGridMgr::SAVE_SIZE, 0);
    // The letter 9999 is out of range and loads as an empty cell.
    PutInt32(&block[4 + (1 * 20 + 1) * 16], 9999);
    // The record's own column and row stay 0 here, yet the letter lands on (2, 1): loading goes by
    // the record's place in the block, 1 * 20 + 2.
    PutInt32(&block[4 + (1 * 20 + 2) * 16], 3);
    // An unknown power-up id is dropped without losing the valid letter in the same record, and
    // the load as a whole still succeeds.
    PutInt32(&block[4 + (1 * 20 + 2) * 16 + 12], 57);
    ASSERT_NE(nullptr, g_GridMgr.Load(block.data()));
    EXPECT_EQ(0, g_GridMgr.GetLetterAtCow(1, 1));
    EXPECT_EQ(3, g_GridMgr.GetLetterAtCow(2, 1));
    EXPECT_EQ(0, g_GridMgr.GetNumPowerups());
}
