// What the puzzle model tests share: an engine started windowed on SDL's offscreen driver with the
// letter, power-up and connector image sets as tiny blank pictures and the puzzle's logics as
// do-nothing stand-ins, the play screen's 7 x 7 grid, a small dictionary, and the sound cues and
// posted commands recorded; and, for the tests that watch tiles move, the grid's own sprite logics
// on a fake clock.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/Logic.h"
#include "engine/Sprite.h"
#include "engine/LogicMgr.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/LetterLogics.h"
#include "game/puzzle/WordSearch.h"
#include "game/shell/GenericLogics.h"
#include "platform/host/fake/FakeClock.h"
#include "game/puzzle/LetterChain.h"
#include "game/puzzle/LetterUtils.h"
#include "core/puzzle/Phrase.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/kit/PlayInput.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/ShellGlobals.h"
#include "std/QorRandom.h"
#include "core/word/QorWordMgr.h"
#include "platform/host/SdlWindow.h"

namespace puzzletest {

inline std::vector<std::string>& Cues()
{
    static std::vector<std::string> cues;
    return cues;
}

// How many times the cue was heard since the test began.
inline int CueCount(const std::string& cue)
{
    int n = 0;
    for (const std::string& c : Cues())
        n += c == cue;
    return n;
}

inline std::vector<int>& Posted()
{
    static std::vector<int> posted;
    return posted;
}

inline int Idle(CDynamic*)
{
    return 1;
}

// The play screen's grid: 60 x 60 items, 7 x 7, spacing 6 and 9, origin (422, 210).
inline GridInit_struct PlayGrid()
{
    return GridInit_struct { 60, 60, 7, 7, 6, 9, 422, 210 };
}

class PuzzleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drawn by Mesa's softpipe, as the engine's own tests are: the leak checker that ends the
        // run can trip over llvmpipe's thread-local data.
        setenv("GALLIUM_DRIVER", "softpipe", 0);
        host::WindowDesc desc = { "puzzle test", 64, 48, false, true, false };
        ASSERT_TRUE(m_window.Open(desc));
        ASSERT_EQ(1, g_Kez.Init(&m_window, 64, 48, 32, 0x1680));
        for (const char* name : { "LetterGridItemLogic", "LetterConnectorLogic", "LetterPowerupLogic",
                 "DoNothing", "AniCycle", "LetterTrackerLogic", PHRASELETTER_LOGIC_NAME })
            ASSERT_NE(nullptr, g_Kez.GetLogicMgr()->AddLogic(Idle, name, 0));
        char name[64];
        for (const char* blank : { "GAME_LETTERS_BIG_BLANK", "GAME_LETTERS_BIG_BLANK_SEL" }) {
            AddPicture(blank, 0);
            AddPicture(blank, 20);
        }
        for (int code = 1; code <= 26; code++)
            for (const char* form : { "GAME_LETTERS_BIG_LETTER%c", "GAME_LETTERS_BIG_LETTER%c_SEL" }) {
                snprintf(name, sizeof name, form, 'A' + code - 1);
                AddPicture(name, 0);
                AddPicture(name, 20);
            }
        for (const char* set : { "GAME_POWERUPS_FREE", "GAME_POWERUPS_DOUBLE", "GAME_POWERUPS_TRIPLE",
                 "GAME_POWERUPS_4X", "GAME_POWERUPS_TURNS1", "GAME_POWERUPS_TURNS2", "GAME_POWERUPS_TURNS3",
                 "GAME_POWERUPS_TOKEN", "GAME_LETTERS_FIRSTLETTER", "GAME_LAYOUTS_COMMON_SUBMITGLOW" })
            AddPicture(set, 0);
        for (int dir = 1; dir <= 9; dir++) {
            snprintf(name, sizeof name, "GAME_LETTERS_CONNECTORS_DIR%i", dir);
            AddPicture(name, 0);
        }
        ASSERT_TRUE(g_WordMgr.Init(nullptr, nullptr, false, false, false));
        ASSERT_TRUE(g_BadWords.Init(nullptr, nullptr, false, false, false));
        Cues().clear();
        Posted().clear();
        g_tapSoundCue = [](const char* cue) { Cues().push_back(cue); };
        g_tapPostCommand = [](WORD id, LPARAM) { Posted().push_back(id); };
        Play_SetMode(PLAYMODE_CLASSIC);
        Play_SetLevel(1);
        Play_SetWordsMade(0);
        Qor_Randomize(1234);
        GridInit_struct init = PlayGrid();
        ASSERT_TRUE(g_GridMgr.Init(&init));
        g_LetterChain.Init();
    }

    void TearDown() override
    {
        g_PhraseDisplay.Term();
        g_LetterChain.Term();
        g_GridMgr.Term();
        g_GridMgr.ResetPowerupCounts(false);
        g_tapSoundCue = nullptr;
        g_tapPostCommand = nullptr;
        g_WordMgr.Term();
        g_BadWords.Term();
        g_Kez.Term();
        m_window.Close();
    }

    // The level's phrase on the board, with the letters of shown already revealed.
    void SetPhrase(const char* text, const char* shown = "")
    {
        m_phrase.Init(1, "SAYINGS", text, "", 0);
        ASSERT_TRUE(g_PhraseDisplay.Init(&m_phrase));
        for (const char* p = shown; *p; p++)
            g_PhraseDisplay.RevealLetter(LU_CharToLetter(*p), 0, 0);
    }

    void AddPicture(const char* set, int frame)
    {
        ASSERT_NE(nullptr, g_Kez.GetImageMgr()->AddImage(4, 4, set, frame, 0)) << set;
    }

    // Letters row by row, one character a cell ('.' blank); every tile is put at rest.
    void SetGrid(const std::vector<std::string>& rows)
    {
        for (int row = 0; row < (int)rows.size(); row++)
            for (int col = 0; col < (int)rows[row].size(); col++) {
                char ch = rows[row][col];
                ASSERT_TRUE(g_GridMgr.SetLetterAtCow(col, row, ch == '.' ? 0 : LU_CharToLetter(ch)));
            }
        g_GridMgr.SetAllSpriteLogicStates(GRIDTILE_AT_REST);
    }

    void AddWords(std::initializer_list<const char*> words)
    {
        for (const char* word : words)
            ASSERT_TRUE(g_WordMgr.AddWord(word)) << word;
    }

    // The centre of a cell in window pixels.
    static int X(int col) { return g_GridMgr.GetItemDrawX(col); }
    static int Y(int row) { return g_GridMgr.GetItemDrawY(row); }

    // A press on a cell; the tile the chain selects settles as selected, as its logic would.
    bool Press(int col, int row)
    {
        bool result = g_LetterChain.OnLButtonDown(X(col), Y(row));
        SettleTiles();
        return result;
    }
    static void SettleTiles()
    {
        for (int col = 0; col < 7; col++)
            for (int row = 0; row < 7; row++) {
                CGridLetter* cell = g_GridMgr.GetGridLetterAtCow(col, row);
                if (cell->GetSpriteLogicState() == GRIDTILE_SELECT)
                    cell->SetSpriteLogicState(GRIDTILE_SELECTED);
                else if (cell->GetSpriteLogicState() == GRIDTILE_UNSELECT)
                    cell->SetSpriteLogicState(GRIDTILE_AT_REST);
            }
    }
    static std::string Word()
    {
        char text[32];
        g_LetterChain.GetWord(text);
        return text;
    }

    host::CSdlWindow m_window;
    CPhrase m_phrase;
};

// The grid's own sprite logics in place of the stand-ins, run by the engine frame by frame on a fake
// clock, with the frames their animations step through; the play sub-state is play.
class GridLogicsTest : public PuzzleTest {
protected:
    void SetUp() override
    {
        PuzzleTest::SetUp();
        // Real logics in place of the stand-ins; the grid is made again so its tiles take them.
        g_LetterChain.Term();
        g_GridMgr.Term();
        struct {
            const char* name;
            KEZLOGICFUNC fn;
        } logics[] = { { "LetterGridItemLogic", LetterGridItemLogic },
            { "LetterPowerupLogic", LetterPowerupLogic }, { "LetterConnectorLogic", LetterConnectorLogic } };
        for (auto& l : logics)
            ASSERT_EQ(1, g_Kez.GetLogicMgr()->GetLogic(l.name)->Init(l.fn, 0)) << l.name;
        for (auto& l : { std::make_pair("LetterHighlightLogic", LetterHighlightLogic),
                 std::make_pair("LetterFinderLogic", LetterFinderLogic),
                 std::make_pair("LetterAwardLogic", LetterAwardLogic),
                 std::make_pair("LetterPartyAwardLogic", LetterPartyAwardLogic),
                 std::make_pair("DirectFlyingObjectLogic", DirectFlyingObjectLogic) })
            ASSERT_NE(nullptr, g_Kez.GetLogicMgr()->AddLogic(l.second, l.first, 0)) << l.first;
        // Every tile set gets the frames 1 to 20 its animations step through.
        char name[64];
        for (int code = 0; code <= 26; code++)
            for (int sel = 0; sel < 2; sel++) {
                if (code == 0)
                    snprintf(
                        name, sizeof name, sel ? "GAME_LETTERS_BIG_BLANK_SEL" : "GAME_LETTERS_BIG_BLANK");
                else
                    snprintf(name, sizeof name,
                        sel ? "GAME_LETTERS_BIG_LETTER%c_SEL" : "GAME_LETTERS_BIG_LETTER%c", 'A' + code - 1);
                for (int frame = 1; frame < 20; frame++)
                    AddPicture(name, frame);
            }
        AddPicture("GAME_STAR", 1);
        g_dwGameTime = 1000;
        Play_SetScore(0);
        Play_MirrorSubState(PLAYSUB_PLAY);
        GridInit_struct init = puzzletest::PlayGrid();
        ASSERT_TRUE(g_GridMgr.Init(&init));
        g_LetterChain.Init();
        Step(25); // new tiles settle at rest
    }
    void TearDown() override
    {
        Play_SetMode(PLAYMODE_CLASSIC);
        Play_MirrorSubState(0);
        g_BestWord.Clear();
        PuzzleTest::TearDown();
    }

    // One engine update ms later.
    void Step(DWORD ms)
    {
        m_clock.Advance(ms);
        g_dwGameTime += ms;
        g_Kez.UpdateObjects(1);
    }
    void StepFor(DWORD total, DWORD ms = 25)
    {
        for (DWORD t = 0; t < total; t += ms)
            Step(ms);
    }
    static CGridLetter* Cell(int col, int row) { return g_GridMgr.GetGridLetterAtCow(col, row); }
    static CSprite* Tile(int col, int row) { return static_cast<CSprite*>(Cell(col, row)->GetSprite()); }
    static int TileState(int col, int row) { return Cell(col, row)->GetSpriteLogicState(); }

    host::FakeClock m_clock { 0 };
};

} // namespace puzzletest
