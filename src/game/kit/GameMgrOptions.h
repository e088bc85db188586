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

// Start-up's reading of the [BUILD] keys, in the order the edition's files expect.
void LoadBuildKeys();
// The partner channel lookup. No partner registry exists on this desktop, so it never finds one and
// the channel id stays as the build key and the registry value set it.
bool CC_LookForCustomChannelID();

// The local high-score tables (classic "Scores0", strategy "Scores1", party "Scores2") are loaded
// with the options and saved and ended with them. The high-score tables register how; until they do,
// the options go without them.
typedef void (*LocalScoreTablesFn)(const char* storeName);
void Options_SetLocalScoreTables(LocalScoreTablesFn loadAll, LocalScoreTablesFn saveAndTermAll);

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
    // Writes the options back (once, during shut-down); ends the local high-score tables.
    int SaveOptions();

    enum { NUM_OPTION_ROWS = 48 };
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
