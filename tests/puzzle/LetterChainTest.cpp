// The letter chain: scoring, presses, drags, connectors, the panel and the saved block.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PuzzleTestEnv.h"
#include "engine/Sprite.h"
#include "game/puzzle/SaveBytes.h"
#include "game/puzzle/TokenMgr.h"
#include "game/puzzle/PlayRound.h"
#include "lib/font/QorFont.h"
#include "lib/font/QorText.h"

using puzzletest::Cues;
using puzzletest::Posted;
using puzzletest::PuzzleTest;

namespace {

const std::vector<std::string> kGrid
    = { "CATSDOG", "QUIZERS", "ABCDEFG", "HIJKLMN", "OPRSTUV", "WXYZABC", "DEFGHIJ" };

int Count(const std::string& cue)
{
    int n = 0;
    for (const std::string& c : Cues())
        n += c == cue;
    return n;
}

// The chain marks the sprites it lets go for removal; the engine deletes them at the end of its
// update, so until then only the unmarked ones are the chain's.
int LiveSprites(DWORD id)
{
    int n = 0;
    CObList* list = g_Kez.GetDynamicMgr()->GetDynamics();
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CDynamic* object = static_cast<CDynamic*>(list->GetNext(pos));
        n += object->GetID() == id && !object->IsFlagSet(DYNFLAG_REMOVE);
    }
    return n;
}

} // namespace

TEST(LetterChain, PointsForWords)
{
    struct Case {
        const char* text;
        int points;
    };
    const Case cases[] = { { "CAT", 175 }, { "cat", 175 }, { "QUIZ", 700 }, { "QUA", 0 }, { "AB", 0 },
        { "", 0 }, { "ABCD", 200 + 25 * (1 + 3 + 3 + 2) }, { "ABCDEFGHIJKL", 5000 + 25 * 34 },
        { "QUAY", 200 + 25 * 16 }, { "A-B", 50 + 25 * 4 } };
    for (const Case& c : cases)
        EXPECT_EQ(c.points, CLetterChain::GetPointsForWord(c.text)) << c.text;
    EXPECT_EQ(0, CLetterChain::GetPointsForWord(nullptr));
    // The length part: 50 x (len - 2)^2.
    const int lengths[][2] = { { 5, 450 }, { 6, 800 }, { 7, 1250 }, { 8, 1800 }, { 10, 3200 } };
    for (const auto& l : lengths)
        EXPECT_EQ(l[1], CLetterChain::GetPointsForWord(std::string(l[0], '-').c_str()));
}

TEST(LetterChain, DirectionsAndNeighbours)
{
    const int cases[][5]
        = { { 2, 3, 3, 2, 9 }, { 2, 3, 1, 4, 1 }, { 2, 3, 2, 4, 2 }, { 2, 3, 3, 4, 3 }, { 2, 3, 1, 3, 4 },
              { 2, 3, 3, 3, 6 }, { 2, 3, 1, 2, 7 }, { 2, 3, 2, 2, 8 }, { 2, 3, 4, 3, 5 }, { 2, 3, 2, 3, 5 } };
    for (const auto& c : cases)
        EXPECT_EQ(c[4], CLetterChain::GetDirection(c[0], c[1], c[2], c[3]));
    CLetterLink a, b;
    a.Init(2, 2, 1);
    b.Init(3, 3, 1);
    EXPECT_TRUE(CLetterChain::IsNeighbors(a, b, true));
    EXPECT_FALSE(CLetterChain::IsNeighbors(a, b, false));
    b.Init(2, 2, 1);
    EXPECT_FALSE(CLetterChain::IsNeighbors(a, b, true));
}

TEST_F(PuzzleTest, PressingBuildsAWordWithQuAsOneTile)
{
    SetGrid(kGrid);
    EXPECT_TRUE(Press(0, 1)); // Qu
    EXPECT_TRUE(Press(1, 1)); // U
    EXPECT_TRUE(Press(2, 1)); // I
    EXPECT_TRUE(Press(3, 1)); // Z
    EXPECT_EQ("quuiz", Word());
    EXPECT_EQ(4, g_nNumLettersClicked);
    EXPECT_EQ(1, LiveSprites(SPRITEID_FIRSTLETTER));
    EXPECT_EQ(3, LiveSprites(SPRITEID_CONNECTOR));
    int col, row;
    ASSERT_TRUE(g_LetterChain.GetLastLinkCow(col, row));
    EXPECT_EQ(3, col);
    EXPECT_EQ(1, row);
    EXPECT_EQ(g_GridMgr.GetGridLetterAtCow(3, 1), g_LetterChain.GetGridLetterFromLinkIndex(3));
    EXPECT_EQ(nullptr, g_LetterChain.GetGridLetterFromLinkIndex(4));
}

TEST_F(PuzzleTest, ConnectorStandsAtTheMidpointWithItsDirection)
{
    SetGrid(kGrid);
    ASSERT_TRUE(Press(2, 3));
    ASSERT_TRUE(Press(3, 2));
    CSprite* connector = g_Kez.GetDynamicMgr()->GetSpriteFromID(SPRITEID_CONNECTOR);
    ASSERT_NE(nullptr, connector);
    EXPECT_EQ(9, connector->GetLogic()->m_nUser[0]);
    EXPECT_EQ(X(2) + 33, connector->GetX());
    EXPECT_EQ(Y(3) - 34, connector->GetY());
    EXPECT_EQ(g_Kez.GetImageMgr()->GetImageSet("GAME_LETTERS_CONNECTORS_DIR9"), connector->GetImageSet());
    CSprite* marker = g_Kez.GetDynamicMgr()->GetSpriteFromID(SPRITEID_FIRSTLETTER);
    ASSERT_NE(nullptr, marker);
    EXPECT_EQ(X(2), marker->GetX());
    EXPECT_EQ(Y(3), marker->GetY());
}

TEST_F(PuzzleTest, PressesThatStartOverTruncateOrSubmit)
{
    SetGrid(kGrid);
    // A tile away from the chain's end starts a new word.
    Press(0, 0);
    Press(1, 0);
    EXPECT_TRUE(Press(5, 5));
    EXPECT_EQ(1, g_LetterChain.GetNumLinks());
    EXPECT_EQ(GRIDTILE_AT_REST, g_GridMgr.GetGridLetterAtCow(0, 0)->GetSpriteLogicState());
    EXPECT_EQ(1, LiveSprites(SPRITEID_FIRSTLETTER));
    EXPECT_EQ(0, LiveSprites(SPRITEID_CONNECTOR));

    // Pressing the only tile empties the chain.
    Cues().clear();
    EXPECT_TRUE(Press(5, 5));
    EXPECT_EQ(0, g_LetterChain.GetNumLinks());
    EXPECT_EQ(1, Count("TruncateWord"));

    // Pressing the second tile of five cuts the chain back to two.
    for (int col = 0; col < 5; col++)
        Press(col, 0);
    ASSERT_EQ(5, g_LetterChain.GetNumLinks());
    Cues().clear();
    EXPECT_TRUE(Press(1, 0));
    EXPECT_EQ(2, g_LetterChain.GetNumLinks());
    EXPECT_EQ("ca", Word());
    EXPECT_EQ(1, Count("TruncateWord"));
    EXPECT_EQ(1, LiveSprites(SPRITEID_CONNECTOR));
    // With two links, pressing the first removes the second.
    EXPECT_TRUE(Press(0, 0));
    EXPECT_EQ(1, g_LetterChain.GetNumLinks());

    // Pressing the last tile of three posts the submit command.
    Press(1, 0);
    Press(2, 0);
    EXPECT_TRUE(Press(2, 0));
    EXPECT_EQ(std::vector<int>({ 50001 }), Posted());
    EXPECT_EQ(3, g_LetterChain.GetNumLinks());
}

TEST_F(PuzzleTest, ThirteenthTileIsRefused)
{
    SetGrid(kGrid);
    // A snake through twelve tiles: rows 0 and 1 left to right and back.
    const int path[12][2] = { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 5, 0 }, { 6, 0 }, { 6, 1 },
        { 5, 1 }, { 4, 1 }, { 3, 1 }, { 2, 1 } };
    for (const auto& p : path)
        ASSERT_TRUE(Press(p[0], p[1]));
    ASSERT_EQ(12, g_LetterChain.GetNumLinks());
    EXPECT_FALSE(Press(1, 1)); // a neighbour of the last
    EXPECT_EQ(1, Count("BadClick"));
    EXPECT_EQ(12, g_LetterChain.GetNumLinks());

    // A drag onto a far tile only buzzes; a press there starts a new word.
    g_bLeftButtonDown = true;
    EXPECT_FALSE(g_LetterChain.OnMouseMove(X(5), Y(5)));
    SettleTiles();
    EXPECT_EQ(2, Count("BadClick"));
    EXPECT_EQ(12, g_LetterChain.GetNumLinks());
    EXPECT_TRUE(Press(5, 5));
    EXPECT_EQ(1, g_LetterChain.GetNumLinks());
    g_bLeftButtonDown = false;
}

TEST_F(PuzzleTest, DraggingTakesTilesNearTheirCentre)
{
    SetGrid(kGrid);
    g_bLeftButtonDown = false;
    EXPECT_FALSE(g_LetterChain.OnMouseMove(X(0), Y(0)));
    g_bLeftButtonDown = true;
    ASSERT_TRUE(Press(0, 0));
    // Passing (1, 1) 21 pixels off its centre does not take it; 20 pixels off does.
    EXPECT_TRUE(g_LetterChain.OnMouseMove(X(1) + 21, Y(1)));
    EXPECT_EQ(1, g_LetterChain.GetNumLinks());
    EXPECT_TRUE(g_LetterChain.OnMouseMove(X(1) - 20, Y(1) + 20));
    SettleTiles();
    EXPECT_EQ(2, g_LetterChain.GetNumLinks());
    g_LetterChain.OnMouseMove(X(2), Y(2));
    SettleTiles();
    ASSERT_EQ(3, g_LetterChain.GetNumLinks());
    // Dragging back onto the last tile does not submit; pressing it does.
    g_LetterChain.OnLButtonUp(X(2), Y(2));
    EXPECT_TRUE(g_LetterChain.OnMouseMove(X(2), Y(2)));
    EXPECT_TRUE(Posted().empty());
    EXPECT_TRUE(Press(2, 2));
    EXPECT_EQ(std::vector<int>({ 50001 }), Posted());
    g_bLeftButtonDown = false;
}

TEST_F(PuzzleTest, RightClickEmptiesTheChainInsideTheGrid)
{
    SetGrid(kGrid);
    Press(0, 0);
    Press(1, 0);
    Press(2, 0);
    EXPECT_FALSE(g_LetterChain.OnRButtonDown(10, 10));
    EXPECT_EQ(3, g_LetterChain.GetNumLinks());
    EXPECT_TRUE(g_LetterChain.OnRButtonDown(X(4), Y(4)));
    EXPECT_EQ(0, g_LetterChain.GetNumLinks());
    EXPECT_EQ(1, Count("TruncateWord"));
    EXPECT_EQ(0, LiveSprites(SPRITEID_CONNECTOR));
    EXPECT_EQ(0, LiveSprites(SPRITEID_FIRSTLETTER));
    EXPECT_EQ(GRIDTILE_UNSELECT, g_GridMgr.GetGridLetterAtCow(2, 0)->GetSpriteLogicState());
}

TEST_F(PuzzleTest, StrategyWithoutTokensTakesNoPress)
{
    SetGrid(kGrid);
    Play_SetMode(PLAYMODE_STRATEGY);
    g_TokenMgr.SetCurrentTokens(0);
    EXPECT_FALSE(Press(0, 0));
    g_TokenMgr.SetCurrentTokens(3);
    EXPECT_TRUE(Press(0, 0));
    g_TokenMgr.SetCurrentTokens(0);
}

TEST_F(PuzzleTest, TwoTileAndUnknownWordsAreRefused)
{
    SetGrid(kGrid);
    AddWords({ "cat", "cats" });
    Press(0, 0);
    Press(1, 0);
    EXPECT_TRUE(Press(1, 0)); // the last of two submits at once, which refuses it
    EXPECT_EQ(std::vector<int>({ 45150 }), Posted());
    EXPECT_FALSE(g_LetterChain.SubmitWord());
    EXPECT_EQ(1, Count("SubmitWordFail"));
    EXPECT_EQ(2, g_LetterChain.GetNumLinks());
    Press(2, 0);
    EXPECT_TRUE(g_LetterChain.AreCurrentLinksValidWord());
    Press(1, 1); // c-a-t-u
    EXPECT_FALSE(g_LetterChain.AreCurrentLinksValidWord());
    EXPECT_FALSE(g_LetterChain.SubmitWord());
    EXPECT_EQ(2, Count("SubmitWordFail"));
    EXPECT_EQ(4, g_LetterChain.GetNumLinks());
}

TEST_F(PuzzleTest, PanelShowsTheWordAndItsPoints)
{
    SetGrid(kGrid);
    AddWords({ "cats" });
    static LetterChainPanel_struct s_panel;
    static int s_draws;
    s_draws = 0;
    CLetterChain::s_pfnDrawPanel = [](const LetterChainPanel_struct& panel) {
        s_panel = panel;
        s_draws++;
    };
    CSprite* glow = g_Kez.GetDynamicMgr()->GetSpriteFromID(SPRITEID_SUBMITGLOW);
    ASSERT_NE(nullptr, glow);
    EXPECT_TRUE(glow->IsDrawFlagSet(1));
    for (int col = 0; col < 3; col++)
        Press(col, 0);
    g_LetterChain.Update();
    EXPECT_STREQ("CAT", s_panel.sWord);
    EXPECT_EQ(0, s_panel.nPoints);
    EXPECT_EQ(417, s_panel.rcWord.top);
    EXPECT_EQ(2600, s_panel.nWordSize);
    EXPECT_TRUE(glow->IsDrawFlagSet(1));
    EXPECT_FALSE(g_LetterChain.IsDirty());
    g_LetterChain.Update();
    EXPECT_EQ(1, s_draws);

    Press(3, 0);
    g_LetterChain.Update();
    EXPECT_EQ(CLetterChain::GetPointsForWord("CATS"), s_panel.nPoints);
    EXPECT_STREQ("350 points", s_panel.sPoints);
    EXPECT_EQ(397, s_panel.rcWord.top);
    EXPECT_EQ(397 + 58, s_panel.rcPoints.top);
    EXPECT_EQ(2300, s_panel.nWordSize);
    EXPECT_FALSE(glow->IsDrawFlagSet(1));

    // Twelve letters shrink the word by 150 for each beyond nine.
    // In Party both lines stand in the strip of the player's row above Submit (whose top is at 243),
    // the points under the word.
    LetterChainPanel_struct party;
    g_LetterChain.BuildPanel(party, true);
    EXPECT_STREQ("350 points", party.sPoints);
    EXPECT_GE(party.rcWord.top, 200);
    EXPECT_GT(party.rcPoints.top, party.rcWord.top + 15);
    EXPECT_LE(party.rcPoints.bottom, 248);
    EXPECT_GE(party.rcWord.left, 320);
    EXPECT_LE(party.rcWord.right, 476);
    CLetterChain::s_pfnDrawPanel = nullptr;
}

// The widest chains the grid allows, twelve tiles of W or of Qu, stand whole in the panel: in the
// single-player layout within the inset left of Submit (x 258), in Party within its strip; the
// font is the game's Primary. A short word keeps its size.
TEST_F(PuzzleTest, TheWidestChainsStandWholeInThePanel)
{
    ASSERT_TRUE(CQorFont::InitFreeTypeLibrary());
    ASSERT_TRUE(g_QorText.Init(nullptr, nullptr, nullptr, false));
    // The face the information files give Primary.
    ASSERT_NE(g_QorText.LoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "Primary", false, 0, true,
                  false, 3000),
        nullptr);
    auto width = [](const LetterChainPanel_struct& panel) {
        int l = 0, t = 0, r = 100000, b = 1000;
        bool drawn = g_QorText.Draw((CDirectSurf*)nullptr, panel.sWord, l, t, r, b, "Primary", 0, panel.nWordSize, 0,
            255, 2, 2, 0, 0, 0, QORTEXT_LEFT | QORTEXT_TOP | QORTEXT_NO_WRAP | QORTEXT_REPORT, 75);
        EXPECT_TRUE(drawn) << panel.sWord << " at size " << panel.nWordSize;
        return drawn ? r - l : 100000;
    };
    for (const char* letter : { "W", "Q", "M" }) {
        SCOPED_TRACE(letter);
        SetGrid(std::vector<std::string>(7, std::string(7, letter[0])));
        g_LetterChain.Clear();
        for (int col = 0; col < 7; col++)
            ASSERT_TRUE(Press(col, 0));
        for (int col = 6; col >= 2; col--)
            ASSERT_TRUE(Press(col, 1));
        ASSERT_EQ(12, g_LetterChain.GetNumLinks());
        LetterChainPanel_struct single, party;
        g_LetterChain.BuildPanel(single, false);
        g_LetterChain.BuildPanel(party, true);
        int centre = (single.rcWord.left + single.rcWord.right) / 2;
        EXPECT_LE(centre + width(single) / 2, 258) << single.sWord << " at size " << single.nWordSize;
        EXPECT_GE(centre - width(single) / 2, 36) << single.sWord;
        EXPECT_LE(width(party), party.rcWord.right - party.rcWord.left) << party.sWord << " at size " << party.nWordSize;
        // Twelve tiles of one letter each stay readable; twelve of Qu (24 letters) may go smaller.
        if (letter[0] != 'Q') {
            EXPECT_GE(party.nWordSize, 600);
        }
    }
    SetGrid(kGrid);
    g_LetterChain.Clear();
    for (int col = 0; col < 3; col++)
        Press(col, 0);
    LetterChainPanel_struct cat;
    g_LetterChain.BuildPanel(cat, false);
    EXPECT_STREQ("CAT", cat.sWord);
    EXPECT_EQ(2600, cat.nWordSize);
    g_QorText.Term();
    CQorFont::TermFreeTypeLibrary();
}

TEST_F(PuzzleTest, ChainSaveBlockRebuildsTheChain)
{
    SetGrid(kGrid);
    Press(0, 0);
    Press(1, 1);
    Press(2, 1);
    Press(3, 2);
    unsigned char block[CLetterChain::SAVE_SIZE + 4];
    memset(block, 0xEE, sizeof block);
    ASSERT_EQ(block + 416, g_LetterChain.Save(block));
    EXPECT_EQ(0xEE, block[416]);
    EXPECT_EQ(3, GetInt32(block)); // C
    EXPECT_EQ(1, GetInt32(block + 12 + 4));
    EXPECT_EQ(4, GetInt32(block + 144));

    g_LetterChain.Term();
    g_LetterChain.Init();
    g_GridMgr.SetAllSpriteLogicStates(GRIDTILE_AT_REST);
    ASSERT_EQ(block + 416, g_LetterChain.Load(block));
    EXPECT_EQ(4, g_LetterChain.GetNumLinks());
    EXPECT_EQ("cuid", Word());
    EXPECT_EQ(3, LiveSprites(SPRITEID_CONNECTOR));
    EXPECT_EQ(GRIDTILE_SELECT, g_GridMgr.GetGridLetterAtCow(3, 2)->GetSpriteLogicState());
    EXPECT_TRUE(g_LetterChain.IsDirty());

    // Links that do not neighbour, a count past twelve or a cell off the grid refuse the block.
    const int damage[][2] = { { 144, 13 }, { 144, -1 }, { 12 + 4, 5 }, { 12 + 4, 1 << 30 } };
    for (const auto& d : damage) {
        unsigned char bad[CLetterChain::SAVE_SIZE];
        memcpy(bad, block, sizeof bad);
        PutInt32(bad + d[0], d[1]);
        g_LetterChain.Term();
        g_LetterChain.Init();
        EXPECT_EQ(nullptr, g_LetterChain.Load(bad)) << d[0] << "=" << d[1];
    }
    EXPECT_EQ(nullptr, g_LetterChain.Load(nullptr));
}
