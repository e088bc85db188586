// The game manager: the object the application framework hands every frame, input event and
// command to. Its Init brings the whole game up in a fixed order (user folder and log, archives,
// information files, fonts, dictionary, phrases, online tables, options, themes, profiles, the
// engine with its display and sound, decoders, logics and the first screens); its Term saves and
// releases in its own order, writing back only what start-up had loaded. It also owns the clocks,
// the display switch, the command table and the saved-game file.
#pragma once
#include <cstdint>

#include "game/kit/GameMgrOptions.h"
#include "lib/framework/QorGameMgr.h"

class CQorGameState;
class CQorWordMgr;

// The playing dictionary and the player's word lists (g_WordMgr, g_BadWords, g_RemoveWords,
// g_AddWords) live in the toolbox (game/kit/ShellGlobals.h), where the puzzle and the phrase
// server's replies reach them; start-up loads them and shut-down saves them.

// File paths formed in the user folder at start-up.
extern char g_sDatabaseFile[1024];
extern char g_sBadWordFile[1024];
extern char g_sRemoveWordFile[1024];
extern char g_sAddWordFile[1024];

// The pointer in window-content coordinates, updated every frame: g_xCursor, g_yCursor
// (game/kit/ShellGlobals.h).
// The game clock stands still while set; nothing in the game sets it.
extern bool g_bPauseTime;
// Toggled by the pause key in developer mode: nothing moves, nothing is drawn.
extern bool g_bTotalPause;
extern bool g_bScreenChanging;
extern bool g_bRestoring;
// The language key of the text command 42077 shows.
extern char g_sQnfMsgID[64];
extern char g_sLanguage[256];
extern char g_sRegion[256];
extern char g_sTimeStamp[64];
extern int g_nWindowsVersion;

// The saved game: the play screen serialises its model into g_SaveData (CPlayState::SaveToMemory) and
// hands the image to the manager, which writes it enciphered; the manager never asks the screen.
enum { SAVE_DATA_SIZE = 100000, SAVE_VERSION_OFFSET = 99905, SAVE_MODE_OFFSET = 99910, SAVE_VERSION = 3 };
extern unsigned char g_SaveData[SAVE_DATA_SIZE];
extern DWORD g_dwSaveDataSize;
// Set by LoadGame: the play screen restores itself from g_SaveData when it starts, and clears it.
extern bool g_bUseSaveGameData;

class CGameMgr : public CQorGameMgr, public CGameMgrOptions {
public:
    CGameMgr();
    ~CGameMgr() override;

    bool Init(CQorGameWnd* window, const char* commandLine) override;
    void Term() override;
    void Clear() override;

    bool OnUpdate() override;
    bool OnInactiveUpdate() override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnPaint() override;
    bool OnMouseMove(WORD keys, int x, int y) override;
    bool OnLButtonDown(WORD keys, int x, int y) override;
    bool OnRButtonDown(WORD keys, int x, int y) override;
    bool OnLButtonUp(WORD keys, int x, int y) override;
    bool OnRButtonUp(WORD keys, int x, int y) override;
    bool OnKeyDown(int key, LONG flags) override;
    bool OnChar(int ch, LONG flags) override;
    bool OnImeChar(UINT ch, LONG flags) override;
    bool OnUniChar(UINT ch, LONG flags) override;
    bool OnImeComposition(HWND wnd, UINT ch, LONG flags) override;
    bool OnImeStartComposition(HWND wnd, UINT ch, LONG flags) override;
    bool OnImeEndComposition(HWND wnd, UINT ch, LONG flags) override;

    int UpdateMenus() { return 0; }
    bool OnScreenChange();
    int OnDisplayChange();
    static int RestorationHandler();
    int UpdateAudioVolumes(int effectsVolume, int musicVolume);
    // The close box asks as Quit does: 1, the window may close, unless a game in play cannot be
    // saved (0: it stays open and its box says why). The session's end is never refused: the
    // game saves what it can on the way out.
    int OnClose();

    // The saved-game file of the current profile.
    // Writes the image in g_SaveData while a Classic or Strategy play screen is up.
    bool SaveGameDataToFile();
    // Writes what the preferences keep (the options, the local score tables, the profiles) when
    // any of it changed since the last write; at every screen change and with every save of the
    // game, so that a program killed or cut off keeps them.
    void SaveStores();
    // The program ends at once (the display went away): what the ordered end would save and has
    // not saved yet is saved now (the game as left, a finished game's score, every store), with
    // no screen, sound or window touched.
    void SaveBeforeAbruptEnd();
    // Writes an image of size bytes for the mode (never Party); false leaves the old file as it was.
    bool WriteSaveFile(const unsigned char* image, DWORD size, int mode);
    // Whether a saved game of the full size can be written beside the profile's saved-game file now
    // (a full disk, a folder gone or read-only say no): a file of that size is written there the
    // way every save writes and removed again.
    bool CanWriteSaveFile();
    // The cause of the last failed write or trial write of the saved game, as errno gives it; 0
    // after one that worked.
    int GetSaveError() const { return m_nSaveError; }
    // Tells the player the game could not be saved, under the "not saved" plate: that it stays open
    // when leaving would lose it, and why, with what to do about it.
    void ShowSaveError();
    bool LoadGame();
    // A saved game that can be offered: the file is there, of its full size, with this format's
    // version and a Classic or Strategy mode.
    bool ExistValidSaveFile();
    int GetNumSaveFiles();
    // A new game replaces the saved one; a damaged file is set aside instead of deleted.
    void DeleteSaveFile();
    // Moves the profile's saved-game file aside (to "<name>.damaged", or "<name>.damaged.N" when
    // that is taken), so a game that cannot be read is kept for a look but never offered again.
    // True when there was a file and it moved.
    bool SetAsideSaveFile();
    // A saved game could not be read, or not played: it is set aside and the player is told; the
    // box's OK (BOX_LOADGAME_FAILED) starts a new game in the current mode.
    void OnLoadGameFailed();

    int GetDisplayWidth() const { return m_nDisplayWidth; }
    int GetDisplayHeight() const { return m_nDisplayHeight; }
    bool IsFullScreenStart() const { return m_bFullScreen != 0; }
    // Started and not yet shut down.
    bool IsRunning() const { return !m_bTermDone; }
    // The window flag from the command line (--windowed) wins over the stored option this run.
    static void SetForceWindowed(bool windowed) { s_bForceWindowed = windowed; }
    // --phrases FILE: the phrase database this run plays and keeps its use counts in, instead of
    // the user folder's; start-up stops when it cannot be read.
    static void SetPhraseDatabase(const char* path);
    // --seed N: every game starts its random draws from N, so a game can be played again move for
    // move. Without it the draws go on from the clock's seed of start-up.
    static void SetFixedSeed(unsigned seed)
    {
        s_bFixedSeed = true;
        s_nFixedSeed = seed;
    }
    // Seeds the random source for a new game when a fixed seed was given.
    static void SeedNewGame();

private:
    // Two complete frames, so a pressed control is drawn released before the screen changes.
    void TwoUpdates();
    // The steps of Init, in the order it takes them.
    bool InitUserFolder();
    void InitLog();
    bool InitBase(CQorGameWnd* window, const char* commandLine);
    bool OpenArchives(const char* commandLine);
    void LoadInfoFiles();
    void ReadBuildStrings();
    void InitText(CQorGameWnd* window);
    void LoadDictionary();
    bool OpenPhrases(CQorGameWnd* window);
    void InitOnlineTables();
    void LoadOptionsAndScores();
    void LoadThemesAndProfiles();
    bool CheckDesktopHeight(CQorGameWnd* window);
    bool InitEngine();
    void SetUpEngine();
    bool StartScreens();
    void InitPhraseDatabase();
    bool LoadPhrasesFrom(const char* path);
    bool FormSaveFileName(char* path, int size);
    // OnCommand's handlers (GameMgrCommands.cpp); the first is false for a command it does not know.
    bool OnScreenChangeCommand(DWORD id);
    void OnMessageBoxCommand(LPARAM param);
    void OnOptionsResultCommand(LPARAM param);
    void OnQuitCommand();
    void OnNewGameCommand();
    // The end's steps, each done once (by Term, or by SaveBeforeAbruptEnd before it).
    void KeepGameAtEnd();
    void SaveStoresAtEnd();

    int m_nDisplayWidth;
    int m_nDisplayHeight;
    int m_bBadDesktopDepth;
    // Which stores start-up loaded, so shut-down writes back only those.
    bool m_bLoadedWordLists;
    bool m_bLoadedPhrases;
    bool m_bLoadedOptions;
    bool m_bLoadedProfiles;
    bool m_bTermDone;
    int m_nSaveError;
    bool m_bScoreKeptAtEnd;
    bool m_bStoresSavedAtEnd;
    // The screens in front and beneath when the stores were last saved (SaveStores).
    UINT m_nStoresCur, m_nStoresSave;

    static bool s_bForceWindowed;
    static char s_sPhraseDatabase[1024];
    static bool s_bFixedSeed;
    static unsigned s_nFixedSeed;
};

extern CGameMgr g_GameMgr;
