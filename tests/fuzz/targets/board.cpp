// The saved blocks of one level (what a saved game holds for the level being played, which anyone
// can edit): a mode byte (bits 0-1 the play mode), a level byte and a 4-byte seed, then the blocks of
// the grid, the letter tracker, the statistics, the level, the guess meter, the token counter (with
// its number display), the phrase board and the chain, each at its saved size and given to its Load
// as the play screen gives them when a game is resumed; a short input is padded with zeros. The
// engine then runs and draws a frame, so every sprite a block made is placed and painted.
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/LogicMgr.h"
#include "game/puzzle/GameStats.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/GuessMeter.h"
#include "game/puzzle/LetterChain.h"
#include "game/puzzle/LetterTracker.h"
#include "game/puzzle/LevelMgr.h"
#include "game/puzzle/PatNum.h"
#include "game/kit/Sounds.h"
#include "game/kit/PlayInput.h"
#include "game/puzzle/PlayRound.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/puzzle/PhraseLetter.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/puzzle/TokenMgr.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/ShellGlobals.h"
#include "std/QorRandom.h"
#include "core/word/QorWordMgr.h"
#include "platform/host/SdlWindow.h"

namespace {

host::CSdlWindow* s_pWindow = nullptr;
GridInit_struct s_grid = { 60, 60, 7, 7, 6, 9, 422, 210 }; // the play screen's grid

int Idle(CDynamic*)
{
    return 1;
}

void AddPicture(const char* set, int frame)
{
    FUZZ_CHECK(g_Kez.GetImageMgr()->AddImage(4, 4, set, frame, 0));
}

const int kTokenSize = 12 + PATNUM_SAVE_SIZE;
const int kBlocks[] = { CGridMgr::SAVE_SIZE, CLetterTracker::SAVE_SIZE, CGameStats::SAVE_SIZE,
    CLevelMgr::SAVE_SIZE, CGuessMeter::SAVE_SIZE, kTokenSize, PHRASEDISPLAY_SAVE_SIZE,
    CLetterChain::SAVE_SIZE };

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Mesa's softpipe, as the engine's tests use: the leak checker at exit trips over llvmpipe.
    setenv("GALLIUM_DRIVER", "softpipe", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    s_pWindow = new host::CSdlWindow;
    host::WindowDesc desc = { "board fuzz", 64, 48, false, true, false };
    FUZZ_CHECK(s_pWindow->Open(desc));
    FUZZ_CHECK(g_Kez.Init(s_pWindow, 64, 48, 32, 0x1680) == 1);
    for (const char* name : { "LetterGridItemLogic", "LetterConnectorLogic", "LetterPowerupLogic", "DoNothing",
             "AniCycle", "LetterTrackerLogic" })
        FUZZ_CHECK(g_Kez.GetLogicMgr()->AddLogic(Idle, name, 0));
    FUZZ_CHECK(g_Kez.GetLogicMgr()->AddLogic(PhraseLetterLogic, PHRASELETTER_LOGIC_NAME, 0));
    FUZZ_CHECK(g_Kez.GetLogicMgr()->AddLogic(TokenIconLogic, "TokenIconLogic", 0));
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
    // The phrase board's small letters, so its cells have pictures to place and paint.
    AddPicture("GAME_LETTERS_SMALL_BLANK", 0);
    for (int code = 0; code < 26; code++) {
        snprintf(name, sizeof name, "GAME_LETTERS_SMALL_LETTER%c", 'A' + code);
        AddPicture(name, 0);
    }
    for (int frame = 0; frame < 14; frame++)
        AddPicture("GAME_LAYOUTS_STRATEGY_TOKENNUMBERS", frame);
    for (int dir = 1; dir <= 9; dir++) {
        snprintf(name, sizeof name, "GAME_LETTERS_CONNECTORS_DIR%i", dir);
        AddPicture(name, 0);
    }
    FUZZ_CHECK(g_WordMgr.Init(nullptr, nullptr, false, false, false));
    FUZZ_CHECK(g_BadWords.Init(nullptr, nullptr, false, false, false));
    g_WordMgr.AddWordsFromMem("cat dog bird");
    FUZZ_CHECK(g_PhraseMgr.Init());
    // Saved boards name their phrase by id; the low ids are there, 0 included.
    g_PhraseMgr.AddPhrase(0, "PLACES", "new york", "", 0);
    g_PhraseMgr.AddPhrase(1, "SAYINGS", "to be or not to be", "", 0);
    g_PhraseMgr.AddPhrase(2, "MOVIES", "the big sleep", "", 0);
    g_dwGameTime = 1000;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t total = 6;
    for (int n : kBlocks)
        total += (size_t)n;
    std::vector<unsigned char> save(total, 0);
    memcpy(save.data(), data, size < total ? size : total);

    Play_SetMode(save[0] & 3);
    Play_SetLevel(save[1]);
    uint32_t seed = save[2] | save[3] << 8 | save[4] << 16 | (uint32_t)save[5] << 24;
    Qor_Randomize((int)seed);
    FUZZ_CHECK(g_GridMgr.Init(&s_grid));
    g_LetterChain.Init();
    g_LevelMgr.Init(g_nLevel, g_nPlayMode);
    g_GuessMeter.Init(10, 10, 5);
    g_TokenMgr.Init(0);
    g_LetterTracker.Init(0, 0);
    g_GameStats.Init();

    g_bInitSpriteForLoadGame = true;
    unsigned char* p = save.data() + 6;
    unsigned char* blocks[8];
    for (int i = 0; i < 8; i++) {
        blocks[i] = p;
        p += kBlocks[i];
    }
    g_GridMgr.Load(blocks[0]);
    g_LetterTracker.Load(blocks[1]);
    g_GameStats.Load(blocks[2]);
    g_LevelMgr.Load(blocks[3]);
    g_GuessMeter.Load(blocks[4]);
    g_TokenMgr.Load(blocks[5]);
    g_PhraseDisplay.Load(blocks[6]);
    g_LetterChain.Load(blocks[7]);
    g_bInitSpriteForLoadGame = false;

    for (int i = 0; i < 3; i++) {
        g_dwGameTime += 25;
        g_Kez.UpdateObjects(1);
    }
    g_Kez.DrawFixedObjects();
    g_Kez.DrawDynamicObjects();

    g_PhraseDisplay.Term();
    g_LetterChain.Term();
    g_GridMgr.Term();
    g_TokenMgr.Term();
    g_GuessMeter.Term();
    g_LetterTracker.Term();
    g_GameStats.Term();
    g_LevelMgr.Term();
    g_GridMgr.ResetPowerupCounts(false);
    g_Kez.UpdateObjects(1);
    return 0;
}
