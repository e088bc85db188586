// Build keys, options and the game manager's counters; see GameMgrOptions.h.
#include "game/kit/GameMgrOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Kez.h"
#include "engine/SoundMgr.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/User.h"
#include "game/kit/UserMgr.h"
#include "core/kit/UtilsNumbers.h"
#include "game/kit/UtilsPrefs.h"
#include "game/kit/UtilsSystem.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/win/Profile.h"

// Two tables of rows tie named keys to variables, and short loops over them do the loading and
// saving. LoadBuildKeys fills the build globals from the BUILD section. LoadOptions and
// SaveOptions move the player's options between g_sIniFile and a mix of globals and
// CGameMgrOptions members. The build keys have to be loaded first, because they decide whether the
// e-mail rows apply, whether on-line scores are forced off and which registry folder gets the
// version stamps. The score tables are read and written through two registered functions, and the
// high-score name lives with the user, not in a row.
char g_sMoreGamesUrl[1024] = "";
bool g_bMoreGamesButton = false;
bool g_bQorvaneButton = false;
bool g_bDoEmailCapture = false;
bool g_bRedundantEmailPost = false;
char g_sEmailServer[1024] = "";
char g_sEmailFile[1024] = "";
char g_sEmailPostString[1024] = "";
bool g_bSkipLogo1 = false;
bool g_bDoLogo2 = false;
bool g_bDoQorvaneLogoUrl = false;
int g_nMoreGamesButtonX = 0;
int g_nMoreGamesButtonY = 0;
// This text stands when REGISTRY_FOLDER is absent. SaveOptions writes the version stamps and the
// program path under this folder, so a change after LoadBuildKeys splits them between two places.
char g_sRegistryFolder[1024] = "Software\\Qorvane\\Lexitrope 2";
char g_sVersionSuffix[1024] = "unl.mac";
char g_sChannelID[1024] = "";
bool g_bDisableTitleScreenVersionDisplay = false;
bool g_bForceDisableInternetHighScores = false;
bool g_bRemoveAllHighScores = false;
bool g_bRemoveInternetHighScoreTabs = false;
bool g_bDisablePartyMode = false;
bool g_bDisablePartyChat = false;
bool g_bDisablePartyEmail = false;
bool g_bTellFriendButton = false;
bool g_bSkipInternalThemes = false;
char g_sLockTheme[1024] = "";
char g_sDefaultTheme[1024] = "";
char g_sExternalLoadingScreen[1024] = "";
char g_sExternalTitleScreen[1024] = "";
bool g_bDoServerMessages = false;
bool g_bDoTitleLogo2 = false;
int g_xTitleLogo2 = 936;
int g_yTitleLogo2 = 656;
// The value here does not last: LoadBuildKeys replaces it with one taken from the language before
// it reads the key.
bool g_bEnableIMEOnlyInTextDialogs = false;
int g_nMinWindowsVersionForIME = 1500;
int g_nLocalClassicScoresTabX = 23;
int g_nLocalClassicScoresTabY = 91;
int g_nLocalClassicScoresTabW = 115;
int g_nLocalClassicScoresTabH = 55;
int g_nLocalStrategyScoresTabX = 392;
int g_nLocalStrategyScoresTabY = 91;
int g_nLocalStrategyScoresTabW = 115;
int g_nLocalStrategyScoresTabH = 55;
// Two build rows point at this flag, so LoadBuildKeys clears it and then ORs both answers into it.
bool g_bDisableScoreNameCursor = false;

// From here on most variables are targets of option rows. For a plain row the starting value is
// lost on load, since a missing key gives the row's own default; it counts just for OPTION_KEEP
// rows and for the 64-bit time.
bool g_bAlwaysDownload = false;
bool g_bNeverDownload = false;
int g_nMusicVolume = 100;
// Receives the stored effects volume on load. Saving does not read it back: SavedEffectsVolume
// asks the sound manager, so a change made here alone is not stored.
int g_nTempEffectsVol = 100;
bool g_bDisableAllAudio = false;
bool g_bDisableLowMemDS = false;
bool g_bDisableFreqControl = false;
bool g_bForceAudioDS = false;
// Has no option row. LoadOptions turns it on when ForceAudioDS is set and does not turn it off
// again.
bool g_bConvertSoundsTo8Bit = false;
bool g_bConvertSounds44to22 = false;
bool g_bDisableSysMemToVid = false;
// An OPTION_KEEP row, so this true is the real default: with no FullScreen32Bit key the flag stays
// true although the row's default column says 0.
bool g_bFullScreen32Bit = true;
bool g_bPreLoadAllImages = false;
bool g_bDisableOptmizedBlits = false;
bool g_bAlwaysNetConnected = false;
bool g_bDisableRecordsServerCommunications = false;
bool g_bEmailPosted = false;
bool g_bDidEmailDlg = false;
char g_sEmail[256] = "";
char g_sAppGuid[64] = "";
// Written as decimal text in the store; a missing or empty key leaves this value standing.
int64_t g_nLastGetContentTime = 0;
int g_nBadWordListVersion = 0;
int g_nAddWordListVersion = 0;
int g_nRemoveWordListVersion = 0;

namespace {

// Both stay null until Options_SetLocalScoreTables is called, and loading and saving skip a null
// one.
LocalScoreTablesFn s_pfnLoadScoreTables = nullptr;
LocalScoreTablesFn s_pfnSaveScoreTables = nullptr;

int ReadInt(const char* section, const char* key, int def)
{
    return GetPrivateProfileInt(section, key, def, g_sIniFile);
}
bool ReadBool(const char* section, const char* key, bool def)
{
    // Flags are stored as numbers, so a hand-edited 2 also reads as true; SaveRow writes back 0 or
    // 1.
    return ReadInt(section, key, def ? 1 : 0) != 0;
}
void WriteInt(const char* section, const char* key, int value)
{
    WritePrivateProfileInt(section, key, value, g_sIniFile);
}
void WriteText(const char* section, const char* key, const char* value)
{
    WritePrivateProfileString(section, key, value, g_sIniFile);
}
const char* TrueFalse(bool b)
{
    return b ? "true" : "false";
}

} // namespace

// Hands out a pointer to a static table, which the caller may keep but not free. Each row holds
// the address of a global, and nType must match that global's real type, because LoadBuildKeys
// casts pField on the strength of it alone.
int GetBuildKeyRows(const BuildKeyRow_struct** rows)
{
    static const BuildKeyRow_struct table[] = {
        { "MORE_GAMES_URL", BUILD_TEXT, g_sMoreGamesUrl },
        { "MORE_GAMES_BUTTON", BUILD_BOOL, &g_bMoreGamesButton },
        { "QORVANE_BUTTON", BUILD_BOOL, &g_bQorvaneButton },
        { "DO_EMAIL_CAPTURE", BUILD_BOOL, &g_bDoEmailCapture },
        { "REDUNDANT_EMAIL_POST", BUILD_BOOL, &g_bRedundantEmailPost },
        { "EMAIL_SERVER", BUILD_TEXT, g_sEmailServer },
        { "EMAIL_FILE", BUILD_TEXT, g_sEmailFile },
        { "EMAIL_POST_STRING", BUILD_TEXT, g_sEmailPostString },
        { "SKIP_LOGO_1", BUILD_BOOL, &g_bSkipLogo1 },
        { "DO_LOGO_2", BUILD_BOOL, &g_bDoLogo2 },
        { "DO_QORVANE_LOGO_URL", BUILD_BOOL, &g_bDoQorvaneLogoUrl },
        { "MORE_GAMES_BUTTON_X", BUILD_INT, &g_nMoreGamesButtonX },
        { "MORE_GAMES_BUTTON_Y", BUILD_INT, &g_nMoreGamesButtonY },
        { "REGISTRY_FOLDER", BUILD_TEXT, g_sRegistryFolder },
        { "VERSION_SUFFIX", BUILD_TEXT, g_sVersionSuffix },
        { "CHANNEL_ID", BUILD_TEXT, g_sChannelID },
        { "DISABLE_TITLE_SCREEN_VERSION_DISPLAY", BUILD_BOOL, &g_bDisableTitleScreenVersionDisplay },
        { "FORCE_DISABLE_INTERNET_HIGH_SCORES", BUILD_BOOL, &g_bForceDisableInternetHighScores },
        { "REMOVE_ALL_HIGH_SCORES", BUILD_BOOL, &g_bRemoveAllHighScores },
        { "REMOVE_INTERNET_HIGH_SCORE_TABS", BUILD_BOOL, &g_bRemoveInternetHighScoreTabs },
        { "DISABLE_PARTY_MODE", BUILD_BOOL, &g_bDisablePartyMode },
        { "DISABLE_PARTY_CHAT", BUILD_BOOL, &g_bDisablePartyChat },
        { "DISABLE_PARTY_EMAIL", BUILD_BOOL, &g_bDisablePartyEmail },
        { "TELL_FRIEND_BUTTON", BUILD_BOOL, &g_bTellFriendButton },
        { "SKIP_INTERNAL_THEMES", BUILD_BOOL, &g_bSkipInternalThemes },
        { "LOCK_THEME", BUILD_TEXT, g_sLockTheme },
        { "DEFAULT_THEME", BUILD_TEXT, g_sDefaultTheme },
        { "EXTERNAL_LOADING_SCREEN", BUILD_TEXT, g_sExternalLoadingScreen },
        { "EXTERNAL_TITLE_SCREEN", BUILD_TEXT, g_sExternalTitleScreen },
        { "DO_SERVER_MESSAGES", BUILD_BOOL, &g_bDoServerMessages },
        { "DO_TITLE_LOGO2", BUILD_BOOL, &g_bDoTitleLogo2 },
        { "TITLE_LOGO2_X", BUILD_INT, &g_xTitleLogo2 },
        { "TITLE_LOGO2_Y", BUILD_INT, &g_yTitleLogo2 },
        { "ENABLE_IME_ONLY_IN_TEXT_DIALOGS", BUILD_BOOL, &g_bEnableIMEOnlyInTextDialogs },
        { "ENABLE_IME_MIN_VERSION", BUILD_INT, &g_nMinWindowsVersionForIME },
        { "LOCAL_CLASSIC_SCORES_TAB_X", BUILD_INT, &g_nLocalClassicScoresTabX },
        { "LOCAL_CLASSIC_SCORES_TAB_Y", BUILD_INT, &g_nLocalClassicScoresTabY },
        { "LOCAL_CLASSIC_SCORES_TAB_W", BUILD_INT, &g_nLocalClassicScoresTabW },
        { "LOCAL_CLASSIC_SCORES_TAB_H", BUILD_INT, &g_nLocalClassicScoresTabH },
        { "LOCAL_STRATEGY_SCORES_TAB_X", BUILD_INT, &g_nLocalStrategyScoresTabX },
        { "LOCAL_STRATEGY_SCORES_TAB_Y", BUILD_INT, &g_nLocalStrategyScoresTabY },
        { "LOCAL_STRATEGY_SCORES_TAB_W", BUILD_INT, &g_nLocalStrategyScoresTabW },
        { "LOCAL_STRATEGY_SCORES_TAB_H", BUILD_INT, &g_nLocalStrategyScoresTabH },
        // Both spellings the editions have used.
        { "disablescorenamecursor", BUILD_ANY_TRUE, &g_bDisableScoreNameCursor },
        { "DISABLE_SCORE_NAME_CURSOR", BUILD_ANY_TRUE, &g_bDisableScoreNameCursor },
    };
    *rows = table;
    return (int)(sizeof table / sizeof table[0]);
}

// Needs g_bLanguageIsEnglish to be settled beforehand. For the text, number and plain flag rows
// the current value is passed as the default, so a second call keeps what the first one read for
// keys that are absent.
void LoadBuildKeys()
{
    // Input methods matter for the languages that need them, so that key's default follows the
    // language; every other key's default is its global's first value.
    g_bEnableIMEOnlyInTextDialogs = !g_bLanguageIsEnglish;
    const BuildKeyRow_struct* rows = nullptr;
    int count = GetBuildKeyRows(&rows);
    // The clearing needs a pass of its own. Done inside the main loop, the second spelling's row
    // would wipe out a true just found under the first.
    for (int i = 0; i < count; i++)
        if (rows[i].nType == BUILD_ANY_TRUE)
            *static_cast<bool*>(rows[i].pField) = false;
    for (int i = 0; i < count; i++) {
        const BuildKeyRow_struct& row = rows[i];
        switch (row.nType) {
        case BUILD_TEXT: {
            // Build texts keep at most 1022 characters.
            char* text = static_cast<char*>(row.pField);
            // The same buffer is both target and default, so an absent key keeps the built-in
            // text. The limit is fixed at 1023 for every text row, so a new row needs a buffer at
            // least that large; those in the table have 1024.
            CopyQorInfoString(text, 1023, "BUILD", row.sKey, text);
            break;
        }
        case BUILD_BOOL: {
            bool& flag = *static_cast<bool*>(row.pField);
            flag = GetQorInfoBool("BUILD", row.sKey, flag);
            break;
        }
        case BUILD_INT: {
            int& value = *static_cast<int*>(row.pField);
            value = GetQorInfoInt("BUILD", row.sKey, value);
            break;
        }
        case BUILD_ANY_TRUE: {
            bool& flag = *static_cast<bool*>(row.pField);
            // Either spelling can turn the flag on and neither can turn it off: with the first key
            // true and the second absent, the second row computes false || true and the flag stays
            // true.
            flag = GetQorInfoBool("BUILD", row.sKey, false) || flag;
            break;
        }
        }
    }
}

bool CC_LookForCustomChannelID()
{
    return false;
}

// Call this before LoadOptions, which reads the score tables as its last step and skips them if no
// loader is registered yet.
void Options_SetLocalScoreTables(LocalScoreTablesFn loadAll, LocalScoreTablesFn saveAll)
{
    s_pfnLoadScoreTables = loadAll;
    s_pfnSaveScoreTables = saveAll;
}

// Resets the members and leaves the option globals alone. These zeros are not the defaults of a
// missing key: after LoadOptions on an empty store, for example, each last and highest level is
// 20.
void CGameMgrOptions::ClearOptions()
{
    m_bMuteSound = false;
    m_bEnableLogging = false;
    m_nNumRuns = 0;
    m_nNumScoreSubmits = 0;
    m_bFullScreen = 0;
    m_nStoredFullScreen = 0;
    m_bWindowedThisRunOnly = false;
    for (int i = 0; i < NUM_PLAY_MODES; i++) {
        m_nLastLevel[i] = 0;
        m_nMaxLevel[i] = 0;
        m_nNumModeRuns[i] = 0;
    }
}

// The sound manager tracks whether sound is on, while the option stores whether it is muted, hence
// the inversion. It needs a live sound manager, which SaveOptions checks before it calls this.
int CGameMgrOptions::SavedMuteSound() const
{
    return g_Kez.GetSoundMgr()->IsSoundOn() ? 0 : 1;
}

int CGameMgrOptions::SavedEffectsVolume() const
{
    return g_Kez.GetSoundMgr()->GetMasterVolume();
}

int CGameMgrOptions::SavedFullScreen() const
{
    // A window this run alone asked for (--windowed) leaves the player's stored choice as it was.
    int full = g_Kez.IsFullScreen() ? 1 : 0;
    // For example, with 1 stored and a run started in a window for this run only, the engine
    // reports 0 but 1 is written back. If that run ends in full screen, the engine's 1 is used
    // directly.
    if (!full && m_bWindowedThisRunOnly)
        full = m_nStoredFullScreen;
    return full;
}

// Copies the rows into the caller's array and returns how many were copied. The table is rebuilt
// on each call because it holds addresses of this object's members, so the rows must not outlive
// the object. The columns are section, key, type, default, flags, field, text size and the
// function that supplies the value to save. A row's type must match its field: m_bFullScreen is
// handled as an int, the other flags as bool.
int CGameMgrOptions::GetOptionRows(OptionRow_struct* rows, int max)
{
    // Read-only rows are the start-up dialog's and the machine's switches, which only that dialog
    // or a hand-edited file changes; OPTION_KEEP rows keep the value they had as their default.
    // Engine rows are written only while the engine runs, with the engine's own value. The
    // OPTION_STARTUP rows are the switches the start-up dialog shows and writes.
    const OptionRow_struct table[] = {
        { "Levels", "LastLevel0", OPTION_INT, 20, OPTION_BOTH, &m_nLastLevel[0], 0, nullptr },
        { "Levels", "MaxLevel0", OPTION_INT, 20, OPTION_BOTH, &m_nMaxLevel[0], 0, nullptr },
        { "Levels", "LastLevel1", OPTION_INT, 20, OPTION_BOTH, &m_nLastLevel[1], 0, nullptr },
        { "Levels", "MaxLevel1", OPTION_INT, 20, OPTION_BOTH, &m_nMaxLevel[1], 0, nullptr },
        { "Levels", "LastLevel2", OPTION_INT, 20, OPTION_BOTH, &m_nLastLevel[2], 0, nullptr },
        { "Levels", "MaxLevel2", OPTION_INT, 20, OPTION_BOTH, &m_nMaxLevel[2], 0, nullptr },
        { "Content", "AlwaysDownload", OPTION_BOOL, 0, OPTION_BOTH, &g_bAlwaysDownload, 0, nullptr },
        { "Content", "NeverDownload", OPTION_BOOL, 0, OPTION_BOTH, &g_bNeverDownload, 0, nullptr },
        { "Audio", "MuteSound", OPTION_BOOL, 0, OPTION_BOTH | OPTION_ENGINE, &m_bMuteSound, 0,
            &CGameMgrOptions::SavedMuteSound },
        { "Audio", "MusicVolume", OPTION_INT, 100, OPTION_BOTH, &g_nMusicVolume, 0, nullptr },
        { "Audio", "MusicTrack", OPTION_INT, 1, OPTION_BOTH, &g_nMusicTrack, 0, nullptr },
        { "Audio", "EffectsVolume", OPTION_INT, 100, OPTION_BOTH | OPTION_ENGINE, &g_nTempEffectsVol, 0,
            &CGameMgrOptions::SavedEffectsVolume },
        { "Audio", "DisableAllAudio", OPTION_BOOL, 0, OPTION_LOAD | OPTION_STARTUP, &g_bDisableAllAudio, 0,
            nullptr },
        { "Audio", "DisableLowMemDS", OPTION_BOOL, 0, OPTION_LOAD | OPTION_KEEP | OPTION_STARTUP,
            &g_bDisableLowMemDS, 0, nullptr },
        { "Audio", "DisableFreqControl", OPTION_BOOL, 0, OPTION_LOAD | OPTION_KEEP | OPTION_STARTUP,
            &g_bDisableFreqControl, 0, nullptr },
        { "Audio", "ForceAudioDS", OPTION_BOOL, 0, OPTION_LOAD | OPTION_KEEP | OPTION_STARTUP, &g_bForceAudioDS,
            0, nullptr },
        { "Display", "FullScreen", OPTION_INT, 1, OPTION_BOTH | OPTION_ENGINE | OPTION_STARTUP, &m_bFullScreen, 0,
            &CGameMgrOptions::SavedFullScreen },
        { "Display", "DisableSysMemToVid", OPTION_BOOL, 0, OPTION_LOAD, &g_bDisableSysMemToVid, 0, nullptr },
        { "Display", "FullScreen32Bit", OPTION_BOOL, 0, OPTION_LOAD | OPTION_KEEP | OPTION_STARTUP,
            &g_bFullScreen32Bit, 0, nullptr },
        { "Internal", "PreLoadAllImages", OPTION_BOOL, 0, OPTION_LOAD, &g_bPreLoadAllImages, 0, nullptr },
        { "Display", "DisableOptiBlits", OPTION_BOOL, 0, OPTION_LOAD | OPTION_KEEP | OPTION_STARTUP,
            &g_bDisableOptmizedBlits, 0, nullptr },
        { "Internal", "EnableLogging", OPTION_BOOL, 0, OPTION_LOAD | OPTION_STARTUP, &m_bEnableLogging, 0,
            nullptr },
        { "Net", "AlwaysConnected", OPTION_BOOL, 0, OPTION_BOTH, &g_bAlwaysNetConnected, 0, nullptr },
        { "Misc", "NumRuns", OPTION_INT, 0, OPTION_BOTH, &m_nNumRuns, 0, nullptr },
        { "Misc", "NumModeRuns0", OPTION_INT, 0, OPTION_BOTH, &m_nNumModeRuns[0], 0, nullptr },
        { "Misc", "NumModeRuns1", OPTION_INT, 0, OPTION_BOTH, &m_nNumModeRuns[1], 0, nullptr },
        { "Misc", "NumModeRuns2", OPTION_INT, 0, OPTION_BOTH, &m_nNumModeRuns[2], 0, nullptr },
        { "Misc", "NumScoreSubmits", OPTION_INT, 0, OPTION_BOTH, &m_nNumScoreSubmits, 0, nullptr },
        { "Misc", "DisableWorldRecords", OPTION_BOOL, 0, OPTION_BOTH, &g_bDisableRecordsServerCommunications,
            0, nullptr },
        { "Misc", "EmailPosted", OPTION_BOOL, 0, OPTION_BOTH | OPTION_EMAIL, &g_bEmailPosted, 0, nullptr },
        { "Misc", "DidEmailDlg", OPTION_BOOL, 0, OPTION_BOTH | OPTION_EMAIL, &g_bDidEmailDlg, 0, nullptr },
        { "Misc", "Email", OPTION_TEXT, 0, OPTION_BOTH | OPTION_EMAIL, g_sEmail, 255, nullptr },
        { "Misc", "AppGuid", OPTION_TEXT, 0, OPTION_BOTH, g_sAppGuid, 63, nullptr },
        { "Misc", "LastGetContentTime", OPTION_INT64, 0, OPTION_BOTH, &g_nLastGetContentTime, 0, nullptr },
        { "Misc", "BadWordListVersion", OPTION_INT, 0, OPTION_BOTH, &g_nBadWordListVersion, 0, nullptr },
        { "Misc", "AddWordListVersion", OPTION_INT, 0, OPTION_BOTH, &g_nAddWordListVersion, 0, nullptr },
        { "Misc", "RemoveWordListVersion", OPTION_INT, 0, OPTION_BOTH, &g_nRemoveWordListVersion, 0,
            nullptr },
    };
    const int count = (int)(sizeof table / sizeof table[0]);
    // Callers here size their arrays with NUM_OPTION_ROWS. Without this check, rows beyond that
    // count would be dropped silently by the copy below and be neither loaded nor saved.
    static_assert(sizeof table / sizeof table[0] <= NUM_OPTION_ROWS, "the option rows outgrew their count");
    for (int i = 0; i < count && i < max; i++)
        rows[i] = table[i];
    return count < max ? count : max;
}

namespace {

// Without e-mail capture the three OPTION_EMAIL rows are neither read nor written, so whatever the
// store holds for them stays untouched.
bool RowApplies(const OptionRow_struct& row)
{
    return !(row.nFlags & OPTION_EMAIL) || g_bDoEmailCapture;
}

// Fills the row's field from the store. Callers check OPTION_LOAD and RowApplies first; this
// function does not.
void LoadRow(const OptionRow_struct& row)
{
    switch (row.nType) {
    case OPTION_BOOL: {
        bool& field = *static_cast<bool*>(row.pField);
        // An OPTION_KEEP row offers the field's present value as the default, so a missing key
        // changes nothing; other rows fall back to nDefault.
        field = ReadBool(row.sSection, row.sKey, (row.nFlags & OPTION_KEEP) ? field : row.nDefault != 0);
        break;
    }
    case OPTION_INT: {
        int& field = *static_cast<int*>(row.pField);
        field = ReadInt(row.sSection, row.sKey, (row.nFlags & OPTION_KEEP) ? field : row.nDefault);
        break;
    }
    case OPTION_TEXT:
        // A missing key empties the field, which is how LoadOptions notices that no AppGuid has
        // been stored. The sizes in the table are one less than the arrays, 255 for 256 and 63 for
        // 64.
        GetPrivateProfileString(
            row.sSection, row.sKey, "", static_cast<char*>(row.pField), row.nSize, g_sIniFile);
        break;
    case OPTION_INT64: {
        // Kept as text, since the store's numbers are 32 bits; a missing key leaves the value as it is.
        char text[32];
        GetPrivateProfileString(row.sSection, row.sKey, "", text, sizeof(text), g_sIniFile);
        if (text[0]) {
            // strtoll reports overflow through errno but does not clear it on success, so an old
            // error would otherwise turn a good value into 0. Text with no leading number, or one
            // out of range, gives 0; "12abc" gives 12.
            errno = 0;
            char* end = nullptr;
            long long v = strtoll(text, &end, 10);
            *static_cast<int64_t*>(row.pField) = (end != text && errno == 0) ? v : 0;
        }
        break;
    }
    }
}

// The value argument serves the bool and int rows, so that a row can store something other than
// its field. Text and 64-bit rows ignore it and write straight from pField.
void SaveRow(const OptionRow_struct& row, int value)
{
    switch (row.nType) {
    case OPTION_BOOL:
    case OPTION_INT:
        WriteInt(row.sSection, row.sKey, value);
        break;
    case OPTION_TEXT:
        WriteText(row.sSection, row.sKey, static_cast<const char*>(row.pField));
        break;
    case OPTION_INT64: {
        char text[32];
        snprintf(text, sizeof(text), "%lld", (long long)*static_cast<const int64_t*>(row.pField));
        WriteText(row.sSection, row.sKey, text);
        break;
    }
    }
}

// Returns 0 for text and 64-bit rows, which is harmless in SaveOptions because SaveRow takes those
// from the field.
int RowValue(const OptionRow_struct& row)
{
    if (row.nType == OPTION_BOOL)
        return *static_cast<const bool*>(row.pField) ? 1 : 0;
    if (row.nType == OPTION_INT)
        return *static_cast<const int*>(row.pField);
    return 0;
}

} // namespace

// Reads the store without changing the row's field, using the same default rule as LoadRow. It is
// meant for number and flag rows, as it reads the key as an integer.
int CGameMgrOptions::ReadStoredValue(const OptionRow_struct& row)
{
    int def = row.nDefault;
    if ((row.nFlags & OPTION_KEEP) && row.pField)
        def = RowValue(row);
    return ReadInt(row.sSection, row.sKey, def);
}

// Writes the store only: the field keeps its value until the row is loaded again. OPTION_SAVE is
// not checked, so this can also write the load-only switches that SaveOptions passes over.
void CGameMgrOptions::WriteStoredValue(const OptionRow_struct& row, int value)
{
    WriteInt(row.sSection, row.sKey, value);
}

// Reloads one option, found by the address of its variable; an address that no row uses does
// nothing. The follow-up steps of LoadOptions are not run, so reloading m_bFullScreen, for
// instance, leaves m_nStoredFullScreen as it was.
void CGameMgrOptions::LoadOptionFor(const void* field)
{
    OptionRow_struct rows[NUM_OPTION_ROWS];
    int count = GetOptionRows(rows, NUM_OPTION_ROWS);
    for (int i = 0; i < count; i++)
        if (rows[i].pField == field && (rows[i].nFlags & OPTION_LOAD) && RowApplies(rows[i]))
            LoadRow(rows[i]);
}

// Meant to run once per start, after LoadBuildKeys, since each call adds one to the run count. The
// steps after the loop depend on loaded values and must stay below it, or the rows would overwrite
// their results.
void CGameMgrOptions::LoadOptions()
{
    OptionRow_struct rows[NUM_OPTION_ROWS];
    int count = GetOptionRows(rows, NUM_OPTION_ROWS);
    for (int i = 0; i < count; i++)
        if ((rows[i].nFlags & OPTION_LOAD) && RowApplies(rows[i]))
            LoadRow(rows[i]);

    // The stored track has no effect: the music always starts from track 1 (choosing a random track
    // here would be overwritten at once).
    g_nMusicTrack = 1;
    if (g_bForceAudioDS)
        g_bConvertSoundsTo8Bit = true;
    Utils_LogTrace("g_bConvertSounds44to22 = %s\n", TrueFalse(g_bConvertSounds44to22));
    Utils_LogTrace("g_bConvertSoundsTo8Bit = %s\n", TrueFalse(g_bConvertSoundsTo8Bit));
    Utils_LogTrace("g_bDisableFreqControl = %s\n", TrueFalse(g_bDisableFreqControl));
    // Remembers the stored choice before a one-run window can change anything; SavedFullScreen
    // writes this copy back.
    m_nStoredFullScreen = m_bFullScreen;
    // The blitter is told here, once; changing the flag later has no effect on it by itself.
    if (g_bDisableOptmizedBlits) {
        Utils_LogTrace("Disabling optimized blits\n");
        CDirectSurf::SetLowFuncs(0);
    }
    // The increased count reaches the store with the next SaveOptions: an empty store gives 0,
    // becomes 1 here, and the following run makes it 2.
    m_nNumRuns++; // this run counts
    // Comes after the rows so that the build key beats the player's stored setting. The flag
    // belongs to a saved row, so the forced true is also what SaveOptions writes.
    if (g_bForceDisableInternetHighScores)
        g_bDisableRecordsServerCommunications = true;
    // Made only when the store had none. SaveOptions then writes it, and later runs load the same
    // one.
    if (!g_sAppGuid[0])
        Utils_CreateGuid(g_sAppGuid, true);
    if (s_pfnLoadScoreTables)
        s_pfnLoadScoreTables(g_sIniFile);
}

// Can be called with or without a running engine; without one, the engine rows keep what the store
// already has. The result is 1 in every case and says nothing about whether the writes succeeded.
int CGameMgrOptions::SaveOptions()
{
    // Has to stay alive to the end of the function, so that the score tables written last fall
    // into the same group as the options.
    CProfileWriteGroup group; // the options and the local score tables, one rewrite
    // The stamps of the version that wrote the store, never read back as options.
    Utils_SetRegString("Version", g_sRegistryFolder, g_sVersionString);
    int major = 0, minor = 0;
    Utils_GetVersionNumbersFromString(g_sVersionString, &major, &minor);
    Utils_SetRegInt("VersionMajor", g_sRegistryFolder, major);
    Utils_SetRegInt("VersionMinor", g_sRegistryFolder, minor);
    Utils_SetRegString("ExePath", g_sRegistryFolder, g_sExePath);
    WriteText("Info", "Game", "Lexitrope 2");
    WriteText("Info", "Version", g_sVersionString);

    // Guards the mute, effects volume and full-screen rows, whose save functions call into the
    // engine. IsValid is tested first, before the sound manager is asked for. A new row with such
    // a function needs OPTION_ENGINE too.
    const bool engine = g_Kez.IsValid() && g_Kez.GetSoundMgr();
    OptionRow_struct rows[NUM_OPTION_ROWS];
    int count = GetOptionRows(rows, NUM_OPTION_ROWS);
    for (int i = 0; i < count; i++) {
        const OptionRow_struct& row = rows[i];
        if (!(row.nFlags & OPTION_SAVE) || !RowApplies(row) || ((row.nFlags & OPTION_ENGINE) && !engine))
            continue;
        // A row with a save function stores that function's answer and its field is ignored; the
        // others store the field itself.
        SaveRow(row, row.pfnSavedValue ? (this->*row.pfnSavedValue)() : RowValue(row));
    }
    if (s_pfnSaveScoreTables)
        s_pfnSaveScoreTables(g_sIniFile);
    return 1;
}

// A mode out of range counts as never played; the setters below ignore such a mode, so callers
// need not check it.
int CGameMgrOptions::GetNumModePlays(int mode) const
{
    return mode >= 0 && mode < NUM_PLAY_MODES ? m_nNumModeRuns[mode] : 0;
}

void CGameMgrOptions::IncModePlay(int mode)
{
    if (mode >= 0 && mode < NUM_PLAY_MODES)
        m_nNumModeRuns[mode]++;
}

// Follows the player both up and down, unlike SetMaxLevel.
void CGameMgrOptions::SetLastLevel(int level, int mode)
{
    if (mode >= 0 && mode < NUM_PLAY_MODES)
        m_nLastLevel[mode] = level;
}

// Only ever raises the mark: with 20 stored, level 12 changes nothing and level 23 makes it 23. As
// a missing key loads as 20, levels up to 20 leave a new player's mark alone.
void CGameMgrOptions::SetMaxLevel(int level, int mode)
{
    if (mode >= 0 && mode < NUM_PLAY_MODES && level > m_nMaxLevel[mode])
        m_nMaxLevel[mode] = level;
}

// The default user is updated first, here and in the getter, so that both work on g_User as that
// call leaves it. Keep the order the same in the two.
void CGameMgrOptions::SetHighScoreDefaultName(const char* name)
{
    g_UserMgr.UpdateDefaultUser();
    g_User.SetScoreName(name);
}

// Returns the pointer g_User gives out, so treat it as borrowed: do not free it, and copy the text
// if it must outlast a change of user or name.
const char* CGameMgrOptions::GetHighScoreDefaultName()
{
    g_UserMgr.UpdateDefaultUser();
    return g_User.GetScoreName();
}
