// The edition's build keys and the player's and machine's options. Build keys come from the [BUILD]
// section of the merged information files, are read once at start-up and never written. Options live
// in the preferences store: the game manager loads them during start-up and saves them at shut-down,
// together with its run counters and the last and highest level of each play mode.
#pragma once
#include <cstdint>

// Build keys, read by LoadBuildKeys; each keeps its value when the key is missing.
extern char g_sMoreGamesUrl[1024];
extern bool g_bMoreGamesButton;
extern bool g_bQorvaneButton;
extern bool g_bDoEmailCapture;
extern bool g_bRedundantEmailPost;
extern char g_sEmailServer[1024];
extern char g_sEmailFile[1024];
extern char g_sEmailPostString[1024];
extern bool g_bSkipLogo1;
extern bool g_bDoLogo2;
extern bool g_bDoQorvaneLogoUrl;
extern int g_nMoreGamesButtonX;
extern int g_nMoreGamesButtonY;
// The preference section of the registry values.
extern char g_sRegistryFolder[1024];
extern char g_sVersionSuffix[1024];
extern char g_sChannelID[1024];
extern bool g_bDisableTitleScreenVersionDisplay;
extern bool g_bForceDisableInternetHighScores;
extern bool g_bRemoveAllHighScores;
extern bool g_bRemoveInternetHighScoreTabs;
extern bool g_bDisablePartyMode;
extern bool g_bDisablePartyChat;
extern bool g_bDisablePartyEmail;
extern bool g_bTellFriendButton;
extern bool g_bSkipInternalThemes;
extern char g_sLockTheme[1024];
extern char g_sDefaultTheme[1024];
extern char g_sExternalLoadingScreen[1024];
extern char g_sExternalTitleScreen[1024];
extern bool g_bDoServerMessages;
extern bool g_bDoTitleLogo2;
extern int g_xTitleLogo2;
extern int g_yTitleLogo2;
extern bool g_bEnableIMEOnlyInTextDialogs;
extern int g_nMinWindowsVersionForIME;
// Where the scores screen puts its Classic and Strategy tabs when the internet tabs are removed.
extern int g_nLocalClassicScoresTabX;
extern int g_nLocalClassicScoresTabY;
extern int g_nLocalClassicScoresTabW;
extern int g_nLocalClassicScoresTabH;
extern int g_nLocalStrategyScoresTabX;
extern int g_nLocalStrategyScoresTabY;
extern int g_nLocalStrategyScoresTabW;
extern int g_nLocalStrategyScoresTabH;
// The high-score name box shows no text cursor.
extern bool g_bDisableScoreNameCursor;

// Options, read by LoadOptions.
extern bool g_bAlwaysDownload;
extern bool g_bNeverDownload;
extern int g_nMusicVolume;
// The master volume handed to the engine at start-up.
extern int g_nTempEffectsVol;
extern bool g_bDisableAllAudio;
extern bool g_bDisableLowMemDS;
extern bool g_bDisableFreqControl;
extern bool g_bForceAudioDS;
// Steer the Ogg decoder.
extern bool g_bConvertSoundsTo8Bit;
extern bool g_bConvertSounds44to22;
extern bool g_bDisableSysMemToVid;
extern bool g_bFullScreen32Bit;
extern bool g_bPreLoadAllImages;
extern bool g_bDisableOptmizedBlits;
extern bool g_bAlwaysNetConnected;
// No contact with the high-score server.
extern bool g_bDisableRecordsServerCommunications;
extern bool g_bEmailPosted;
extern bool g_bDidEmailDlg;
extern char g_sEmail[256];
// The installation's GUID, made on the first run and kept for every later one.
extern char g_sAppGuid[64];
extern int64_t g_nLastGetContentTime;
extern int g_nBadWordListVersion;
extern int g_nAddWordListVersion;
extern int g_nRemoveWordListVersion;

// One build key: its name in [BUILD], what it holds and the global it fills. A key the files do not
// have leaves its global as it is; BUILD_ANY_TRUE rows share a flag, set when any of their keys is true.
enum { BUILD_BOOL, BUILD_INT, BUILD_TEXT, BUILD_ANY_TRUE };
struct BuildKeyRow_struct {
    const char* sKey;
    int nType;
    void* pField; // bool, int or char[1024], as nType says
};
// The one table of the build keys, in the order they are read; returns how many.
int GetBuildKeyRows(const BuildKeyRow_struct** rows);
// Start-up's reading of every build key.
void LoadBuildKeys();
// The partner channel lookup. No partner registry exists on this desktop, so it never finds one and
// the channel id stays as the build key and the registry value set it.
bool CC_LookForCustomChannelID();

// The local high-score tables (Classic, Strategy and Party) are cached in the same store as the
// options: LoadOptions loads them last, and SaveOptions saves them in the options' one rewrite. The
// tables sit above this layer, so the game manager registers how at start-up; until it does, the
// options go without them.
typedef void (*LocalScoreTablesFn)(const char* storeName);
void Options_SetLocalScoreTables(LocalScoreTablesFn loadAll, LocalScoreTablesFn saveAll);

class CGameMgrOptions;

// One stored option: where it lives in the store, what it holds, its default and the field it fills.
// LoadOptions and SaveOptions both walk the one table of them (GetOptionRows).
enum { OPTION_BOOL, OPTION_INT, OPTION_TEXT, OPTION_INT64 };
enum {
    OPTION_LOAD = 0x1, // read from the store
    OPTION_SAVE = 0x2, // written back
    OPTION_BOTH = OPTION_LOAD | OPTION_SAVE,
    OPTION_KEEP = 0x4, // the default is the value the field has before loading
    OPTION_EMAIL = 0x8, // only while the edition captures an e-mail address
    OPTION_ENGINE = 0x10, // written only while the engine runs, with the engine's value
    OPTION_STARTUP = 0x20, // a start-up switch: the start-up dialog shows it and writes it on OK
};
struct OptionRow_struct {
    const char* sSection;
    const char* sKey;
    int nType;
    int nDefault; // OPTION_BOOL and OPTION_INT; texts default to empty
    int nFlags;
    void* pField; // bool, int, char[nSize + 1] or int64_t, as nType says
    int nSize; // OPTION_TEXT: the most characters read
    int (CGameMgrOptions::*pfnSavedValue)() const; // the value written, when not the field's
};

// The game manager's option store and counters. CGameMgr derives from it, so these are the manager's
// own operations.
class CGameMgrOptions {
public:
    enum { NUM_PLAY_MODES = 3 };

    CGameMgrOptions() { ClearOptions(); }

    // Reads every option from the store (once, during start-up).
    void LoadOptions();
    // Writes the options and the local high-score tables back, in one rewrite of the store.
    int SaveOptions();
    // Reads the one row over field from the store, ahead of LoadOptions (the log's switch).
    void LoadOptionFor(const void* field);

    enum { NUM_OPTION_ROWS = 48 };
    // A row's value as the store holds it now (bool and int rows; the default when it holds none),
    // and the same value written back: how the start-up dialog reads and writes its switches.
    static int ReadStoredValue(const OptionRow_struct& row);
    static void WriteStoredValue(const OptionRow_struct& row, int value);
    // The stored options, in the order they are read: fills up to max rows, returns how many.
    int GetOptionRows(OptionRow_struct* rows, int max);

    int GetNumRuns() const { return m_nNumRuns; }
    int GetNumScoreSubmits() const { return m_nNumScoreSubmits; }
    void IncrementNumScoreSubmits() { m_nNumScoreSubmits++; }
    // Mode 0 Classic, 1 Strategy, 2 Party; any other mode counts nothing.
    int GetNumModePlays(int mode) const;
    void IncModePlay(int mode);
    void SetLastLevel(int level, int mode);
    // Raises the mode's highest level, never lowers it.
    void SetMaxLevel(int level, int mode);

    // The high-score name screen's default name: the current profile's score name, after making sure
    // a current profile exists.
    void SetHighScoreDefaultName(const char* name);
    const char* GetHighScoreDefaultName();

protected:
    void ClearOptions();
    // The engine's values that SaveOptions writes while it runs.
    int SavedMuteSound() const;
    int SavedEffectsVolume() const;
    int SavedFullScreen() const;

    bool m_bMuteSound;
    bool m_bEnableLogging; // the log is written (read before the rest, by LoadOptionFor)
    int m_nNumRuns;
    int m_nNumScoreSubmits;
    int m_bFullScreen;
    // The stored display choice, and whether this run alone was put in a window (by --windowed): a
    // window the player did not pick is not written back as their choice.
    int m_nStoredFullScreen;
    bool m_bWindowedThisRunOnly;
    int m_nLastLevel[NUM_PLAY_MODES];
    int m_nMaxLevel[NUM_PLAY_MODES];
    int m_nNumModeRuns[NUM_PLAY_MODES];
};
