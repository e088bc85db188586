// The saved-game file, whole, through the game manager's loader and the play screen's reader. The
// first byte picks the framing: even, the rest is the file as it lies in the user folder (cut or
// padded with zeros to its 100,000 bytes: the scrambled text, the format version and the play mode);
// odd, the second byte is the play mode and the rest the play screen's image in the clear (the
// phrase-pack flag and path, the clocks, the model blocks and the trailer of 60 values), scrambled
// into a file by the game's own writer first. The file is loaded as "continue" loads it, the play
// screen restores the game from what the loader kept, and the engine runs and draws a few frames
// with the tips and hints the restored values ask for. The user folder holds one phrase pack, named
// "pack.dat" there; the process works in that folder, so a relative pack path in an image finds it.
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "FuzzSupport.h"
#include "PlayPictures.h"
#include "engine/DynamicMgr.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/LogicMgr.h"
#include "game/kit/PlayInput.h"
#include "game/puzzle/PlayRound.h"
#include "core/web/QorEncrypt.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/User.h"
#include "game/kit/UserMgr.h"
#include "game/kit/ScoreContext.h"
#include "game/puzzle/GameStats.h"
#include "game/puzzle/GridLetter.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/GuessMeter.h"
#include "game/puzzle/LetterChain.h"
#include "game/puzzle/LetterTracker.h"
#include "game/puzzle/LevelMgr.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/puzzle/PhraseLetter.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/puzzle/TokenMgr.h"
#include "game/shell/BaseState.h"
#include "game/shell/GameMgr.h"
#include "game/shell/Logics.h"
#include "game/shell/PlayState.h"
#include "game/shell/StateMgr.h"
#include "core/word/QorWordMgr.h"
#include "platform/host/SdlWindow.h"
#include "platform/win/Profile.h"

namespace {

host::CSdlWindow* s_pWindow = nullptr;
CPlayState* s_pPlay = nullptr;
std::string s_sSaveFile;
GridInit_struct s_grid = { 60, 60, 7, 7, 6, 9, 422, 210 }; // the play screen's grid

// The screen the loader switches to: a stand-in, so the target restores the game into its own play
// screen over the model and pictures it made (the whole screen needs the game's archive).
class CStandInPlay : public CBaseState { };

CQorGameState* MakeStandIn(UINT id, int, void*, UINT)
{
    return id == STATE_PLAY ? new CStandInPlay : nullptr;
}

// The file the loader reads, made from the input.
fuzz::Bytes SaveFile(const uint8_t* data, size_t size)
{
    fuzz::Bytes file(SAVE_DATA_SIZE, 0);
    if (size >= 1 && data[0] % 2 == 0) {
        size_t n = size - 1 < (size_t)SAVE_DATA_SIZE ? size - 1 : (size_t)SAVE_DATA_SIZE;
        memcpy(file.data(), data + 1, n);
        return file;
    }
    if (size < 2)
        return file;
    // As the game writes it: the image scrambled into the block, then the version and the mode.
    const int maxPlain = (SAVE_VERSION_OFFSET - 1) / 2 - 1;
    int plain = (int)(size - 2 < (size_t)maxPlain ? size - 2 : (size_t)maxPlain);
    FUZZ_CHECK(qorEncryptFromBuf(data + 2, plain, reinterpret_cast<char*>(file.data()), (int)file.size(), 0));
    file[SAVE_VERSION_OFFSET] = SAVE_VERSION;
    file[SAVE_MODE_OFFSET] = data[1];
    return file;
}

void Frames(int n)
{
    for (int i = 0; i < n; i++) {
        g_dwGameTime += 40;
        g_dwDeltaTime = 40;
        g_Kez.UpdateObjects(1);
    }
    g_Kez.DrawFixedObjects();
    g_Kez.DrawDynamicObjects();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Mesa's softpipe, as the engine's tests use: the leak checker at exit trips over llvmpipe.
    setenv("GALLIUM_DRIVER", "softpipe", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    FUZZ_CHECK(QorEncryptLoadKeyFile(LEX_SOURCE_DIR "/data/online/scrambler.key"));
    s_pWindow = new host::CSdlWindow;
    host::WindowDesc desc = { "save fuzz", 64, 48, false, true, false };
    FUZZ_CHECK(s_pWindow->Open(desc));
    FUZZ_CHECK(g_Kez.Init(s_pWindow, 64, 48, 32, 0x1680) == 1);
    AddLogics(&g_Kez);
    fuzz::AddPlayPictures();
    FUZZ_CHECK(g_WordMgr.Init(nullptr, nullptr, false, false, false));
    FUZZ_CHECK(g_BadWords.Init(nullptr, nullptr, false, false, false));
    g_WordMgr.AddWordsFromMem("cat dog bird");
    FUZZ_CHECK(g_PhraseMgr.Init());
    g_PhraseMgr.AddPhrase(0, "PLACES", "new york", "", 0);
    g_PhraseMgr.AddPhrase(1, "SAYINGS", "to be or not to be", "", 0);
    g_PhraseMgr.AddPhrase(2, "MOVIES", "the big sleep", "", 0);

    // The user folder: the profile store, the player's save file and one phrase pack.
    std::string prefs = fuzz::WriteScratchFile("preferences", nullptr, 0);
    std::string dir = prefs.substr(0, prefs.rfind('/') + 1);
    InitProfileStore(prefs.c_str());
    snprintf(g_sUserDataPath, sizeof(g_sUserDataPath), "%s", dir.c_str());
    FUZZ_CHECK(chdir(dir.c_str()) == 0);
    CPhraseMgr pack;
    pack.Init();
    pack.AddPhrase(1, "SAYINGS", "to be or not to be", "", 0);
    pack.AddPhrase(7, "SAYINGS", "a stitch in time", "", 0);
    pack.AddPhrase(8, "MOVIES", "the third man", "ann", 1);
    FUZZ_CHECK(pack.SavePhrasesToFile((dir + "pack.dat").c_str(), false, true));
    pack.Term();
    g_UserMgr.Init();
    g_UserMgr.UpdateDefaultUser();
    char name[CUser::SAVEFILENAME_SIZE];
    FUZZ_CHECK(g_User.GetSaveFileName(name));
    s_sSaveFile = name;
    s_pPlay = new CPlayState;
    FUZZ_CHECK(g_StateMgr.Init(MakeStandIn));
    g_dwGameTime = 1000;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Bytes file = SaveFile(data, size);
    FILE* f = fopen(s_sSaveFile.c_str(), "wb");
    FUZZ_CHECK(f && fwrite(file.data(), 1, file.size(), f) == file.size() && fclose(f) == 0);

    Play_SetMode(PLAYMODE_CLASSIC);
    g_bUseSaveGameData = false;
    if (!g_GameMgr.LoadGame())
        return 0;
    FUZZ_CHECK(g_bUseSaveGameData);
    FUZZ_CHECK(g_nPlayMode == PLAYMODE_CLASSIC || g_nPlayMode == PLAYMODE_STRATEGY);
    FUZZ_CHECK(g_dwSaveDataSize > 0 && g_dwSaveDataSize <= SAVE_DATA_SIZE);

    // The model as the play screen sets it up before it restores a saved game into it.
    g_pPlayState = s_pPlay;
    FUZZ_CHECK(g_GridMgr.Init(&s_grid));
    g_LetterChain.Init();
    g_LevelMgr.Init(1, g_nPlayMode);
    g_GuessMeter.Init(10, 10, 5);
    g_TokenMgr.Init(0);
    g_LetterTracker.Init(0, 0);
    g_GameStats.Init();
    g_bInitSpriteForLoadGame = true;
    const unsigned char* end = s_pPlay->Load(g_SaveData, g_dwSaveDataSize);
    g_bInitSpriteForLoadGame = false;
    if (end) {
        FUZZ_CHECK(end > g_SaveData && end <= g_SaveData + g_dwSaveDataSize);
        FUZZ_CHECK(memchr(g_sGameGuid, 0, sizeof(g_sGameGuid)));
        Frames(3);
        s_pPlay->UpdatePopupHints();
        s_pPlay->UpdatePopupTip();
        s_pPlay->DoPopupTipSprite();
        Frames(2);
    }

    g_PhraseDisplay.Term();
    g_LetterChain.Term();
    g_GridMgr.Term();
    g_TokenMgr.Term();
    g_GuessMeter.Term();
    g_LetterTracker.Term();
    g_GameStats.Term();
    g_LevelMgr.Term();
    g_GridMgr.ResetPowerupCounts(false);
    g_Kez.GetDynamicMgr()->RemoveAll();
    g_Kez.UpdateObjects(1);
    if (g_bPhrasePack) {
        g_PhrasePackMgr.Term();
        g_bPhrasePack = false;
    }
    g_pPlayState = nullptr;
    g_bUseSaveGameData = false;
    Play_SetMode(PLAYMODE_CLASSIC);
    Play_MirrorSubState(0);
    g_dwGameTime = 1000;
    g_StateMgr.Term();
    FUZZ_CHECK(g_StateMgr.Init(MakeStandIn));
    return 0;
}
