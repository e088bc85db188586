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
#include "game/kit/UtilsNumbers.h"
#include "game/kit/UtilsPrefs.h"
#include "game/kit/UtilsSystem.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/win/Profile.h"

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
bool g_bEnableIMEOnlyInTextDialogs = false;
int g_nMinWindowsVersionForIME = 1500;

bool g_bAlwaysDownload = false;
bool g_bNeverDownload = false;
int g_nMusicVolume = 100;
int g_nTempEffectsVol = 100;
bool g_bDisableAllAudio = false;
bool g_bDisableLowMemDS = false;
bool g_bDisableFreqControl = false;
bool g_bForceAudioDS = false;
bool g_bConvertSoundsTo8Bit = false;
bool g_bConvertSounds44to22 = false;
bool g_bDisableSysMemToVid = false;
bool g_bFullScreen32Bit = true;
bool g_bPreLoadAllImages = false;
bool g_bDisableOptmizedBlits = false;
bool g_bAlwaysNetConnected = false;
bool g_bDisableRecordsServerCommunications = false;
bool g_bEmailPosted = false;
bool g_bDidEmailDlg = false;
char g_sEmail[256] = "";
char g_sAppGuid[64] = "";
int64_t g_nLastGetContentTime = 0;
int g_nBadWordListVersion = 0;
int g_nAddWordListVersion = 0;
int g_nRemoveWordListVersion = 0;

namespace {

LocalScoreTablesFn s_pfnLoadScoreTables = nullptr;
LocalScoreTablesFn s_pfnSaveScoreTables = nullptr;

// Build texts keep at most 1022 characters.
void ReadBuildText(const char* key, char* global)
{
    CopyQorInfoString(global, 1023, "BUILD", key, global);
}
void ReadBuildBool(const char* key, bool& global)
{
    global = GetQorInfoBool("BUILD", key, global);
}
void ReadBuildInt(const char* key, int& global)
{
    global = GetQorInfoInt("BUILD", key, global);
}

int ReadInt(const char* section, const char* key, int def)
{
    return GetPrivateProfileInt(section, key, def, g_sIniFile);
}
bool ReadBool(const char* section, const char* key, bool def)
{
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

void LoadBuildKeys()
{
    ReadBuildText("MORE_GAMES_URL", g_sMoreGamesUrl);
    ReadBuildBool("MORE_GAMES_BUTTON", g_bMoreGamesButton);
    ReadBuildBool("QORVANE_BUTTON", g_bQorvaneButton);
    ReadBuildBool("DO_EMAIL_CAPTURE", g_bDoEmailCapture);
    ReadBuildBool("REDUNDANT_EMAIL_POST", g_bRedundantEmailPost);
    ReadBuildText("EMAIL_SERVER", g_sEmailServer);
    ReadBuildText("EMAIL_FILE", g_sEmailFile);
    ReadBuildText("EMAIL_POST_STRING", g_sEmailPostString);
    ReadBuildBool("SKIP_LOGO_1", g_bSkipLogo1);
    ReadBuildBool("DO_LOGO_2", g_bDoLogo2);
    ReadBuildBool("DO_QORVANE_LOGO_URL", g_bDoQorvaneLogoUrl);
    ReadBuildInt("MORE_GAMES_BUTTON_X", g_nMoreGamesButtonX);
    ReadBuildInt("MORE_GAMES_BUTTON_Y", g_nMoreGamesButtonY);
    ReadBuildText("REGISTRY_FOLDER", g_sRegistryFolder);
    ReadBuildText("VERSION_SUFFIX", g_sVersionSuffix);
    ReadBuildText("CHANNEL_ID", g_sChannelID);
    ReadBuildBool("DISABLE_TITLE_SCREEN_VERSION_DISPLAY", g_bDisableTitleScreenVersionDisplay);
    ReadBuildBool("FORCE_DISABLE_INTERNET_HIGH_SCORES", g_bForceDisableInternetHighScores);
    ReadBuildBool("REMOVE_ALL_HIGH_SCORES", g_bRemoveAllHighScores);
    ReadBuildBool("REMOVE_INTERNET_HIGH_SCORE_TABS", g_bRemoveInternetHighScoreTabs);
    ReadBuildBool("DISABLE_PARTY_MODE", g_bDisablePartyMode);
    ReadBuildBool("DISABLE_PARTY_CHAT", g_bDisablePartyChat);
    ReadBuildBool("DISABLE_PARTY_EMAIL", g_bDisablePartyEmail);
    ReadBuildBool("TELL_FRIEND_BUTTON", g_bTellFriendButton);
    ReadBuildBool("SKIP_INTERNAL_THEMES", g_bSkipInternalThemes);
    ReadBuildText("LOCK_THEME", g_sLockTheme);
    ReadBuildText("DEFAULT_THEME", g_sDefaultTheme);
    ReadBuildText("EXTERNAL_LOADING_SCREEN", g_sExternalLoadingScreen);
    ReadBuildText("EXTERNAL_TITLE_SCREEN", g_sExternalTitleScreen);
    ReadBuildBool("DO_SERVER_MESSAGES", g_bDoServerMessages);
    ReadBuildBool("DO_TITLE_LOGO2", g_bDoTitleLogo2);
    ReadBuildInt("TITLE_LOGO2_X", g_xTitleLogo2);
    ReadBuildInt("TITLE_LOGO2_Y", g_yTitleLogo2);
    // Input methods matter for the languages that need them, so the default follows the language.
    g_bEnableIMEOnlyInTextDialogs
        = GetQorInfoBool("BUILD", "ENABLE_IME_ONLY_IN_TEXT_DIALOGS", !g_bLanguageIsEnglish);
    ReadBuildInt("ENABLE_IME_MIN_VERSION", g_nMinWindowsVersionForIME);
}

bool CC_LookForCustomChannelID()
{
    return false;
}

void Options_SetLocalScoreTables(LocalScoreTablesFn loadAll, LocalScoreTablesFn saveAndTermAll)
{
    s_pfnLoadScoreTables = loadAll;
    s_pfnSaveScoreTables = saveAndTermAll;
}

void CGameMgrOptions::ClearOptions()
{
    m_bMuteSound = false;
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

void CGameMgrOptions::LoadOptions()
{
    char key[32];
    for (int i = 0; i < NUM_PLAY_MODES; i++) {
        snprintf(key, sizeof(key), "LastLevel%i", i);
        m_nLastLevel[i] = ReadInt("Levels", key, 20);
        snprintf(key, sizeof(key), "MaxLevel%i", i);
        m_nMaxLevel[i] = ReadInt("Levels", key, 20);
    }
    g_bAlwaysDownload = ReadBool("Content", "AlwaysDownload", false);
    g_bNeverDownload = ReadBool("Content", "NeverDownload", false);

    m_bMuteSound = ReadBool("Audio", "MuteSound", false);
    g_nMusicVolume = ReadInt("Audio", "MusicVolume", 100);
    g_nMusicTrack = ReadInt("Audio", "MusicTrack", 1);
    // The stored track has no effect: the music always starts from track 1 (choosing a random track
    // here would be overwritten at once).
    g_nMusicTrack = 1;
    g_nTempEffectsVol = ReadInt("Audio", "EffectsVolume", 100);
    g_bDisableAllAudio = ReadBool("Audio", "DisableAllAudio", false);
    g_bDisableLowMemDS = ReadBool("Audio", "DisableLowMemDS", g_bDisableLowMemDS);
    g_bDisableFreqControl = ReadBool("Audio", "DisableFreqControl", g_bDisableFreqControl);
    g_bForceAudioDS = ReadBool("Audio", "ForceAudioDS", g_bForceAudioDS);
    if (g_bForceAudioDS)
        g_bConvertSoundsTo8Bit = true;
    Utils_LogTrace("g_bConvertSounds44to22 = %s\n", TrueFalse(g_bConvertSounds44to22));
    Utils_LogTrace("g_bConvertSoundsTo8Bit = %s\n", TrueFalse(g_bConvertSoundsTo8Bit));
    Utils_LogTrace("g_bDisableFreqControl = %s\n", TrueFalse(g_bDisableFreqControl));

    m_bFullScreen = ReadInt("Display", "FullScreen", 1);
    m_nStoredFullScreen = m_bFullScreen;
    g_bDisableSysMemToVid = ReadBool("Display", "DisableSysMemToVid", false);
    g_bFullScreen32Bit = ReadBool("Display", "FullScreen32Bit", g_bFullScreen32Bit);
    g_bPreLoadAllImages = ReadBool("Internal", "PreLoadAllImages", false);
    g_bDisableOptmizedBlits = ReadBool("Display", "DisableOptiBlits", g_bDisableOptmizedBlits);
    if (g_bDisableOptmizedBlits) {
        Utils_LogTrace("Disabling optimized blits\n");
        CDirectSurf::SetLowFuncs(0);
    }
    g_bAlwaysNetConnected = ReadBool("Net", "AlwaysConnected", false);

    m_nNumRuns = ReadInt("Misc", "NumRuns", 0) + 1;
    for (int i = 0; i < NUM_PLAY_MODES; i++) {
        snprintf(key, sizeof(key), "NumModeRuns%i", i);
        m_nNumModeRuns[i] = ReadInt("Misc", key, 0);
    }
    m_nNumScoreSubmits = ReadInt("Misc", "NumScoreSubmits", 0);
    if (s_pfnLoadScoreTables)
        s_pfnLoadScoreTables(g_sIniFile);

    if (g_bForceDisableInternetHighScores)
        g_bDisableRecordsServerCommunications = true;
    else
        g_bDisableRecordsServerCommunications = ReadBool("Misc", "DisableWorldRecords", false);
    if (g_bDoEmailCapture) {
        g_bEmailPosted = ReadBool("Misc", "EmailPosted", false);
        g_bDidEmailDlg = ReadBool("Misc", "DidEmailDlg", false);
        GetPrivateProfileString("Misc", "Email", "", g_sEmail, 255, g_sIniFile);
    }
    GetPrivateProfileString("Misc", "AppGuid", "", g_sAppGuid, 63, g_sIniFile);
    if (!g_sAppGuid[0])
        Utils_CreateGuid(g_sAppGuid, true);

    char text[32];
    GetPrivateProfileString("Misc", "LastGetContentTime", "", text, sizeof(text), g_sIniFile);
    if (text[0]) {
        errno = 0;
        char* end = nullptr;
        long long v = strtoll(text, &end, 10);
        g_nLastGetContentTime = (end != text && errno == 0) ? v : 0;
    }
    g_nBadWordListVersion = ReadInt("Misc", "BadWordListVersion", 0);
    g_nAddWordListVersion = ReadInt("Misc", "AddWordListVersion", 0);
    g_nRemoveWordListVersion = ReadInt("Misc", "RemoveWordListVersion", 0);
}

int CGameMgrOptions::SaveOptions()
{
    CProfileWriteGroup group; // the options and the score caches, one rewrite
    Utils_SetRegString("Version", g_sRegistryFolder, g_sVersionString);
    int major = 0, minor = 0;
    Utils_GetVersionNumbersFromString(g_sVersionString, &major, &minor);
    Utils_SetRegInt("VersionMajor", g_sRegistryFolder, major);
    Utils_SetRegInt("VersionMinor", g_sRegistryFolder, minor);
    Utils_SetRegString("ExePath", g_sRegistryFolder, g_sExePath);

    char key[32];
    for (int i = 0; i < NUM_PLAY_MODES; i++) {
        snprintf(key, sizeof(key), "LastLevel%i", i);
        WriteInt("Levels", key, m_nLastLevel[i]);
        snprintf(key, sizeof(key), "MaxLevel%i", i);
        WriteInt("Levels", key, m_nMaxLevel[i]);
    }
    WriteText("Info", "Game", "Lexitrope 2");
    WriteText("Info", "Version", g_sVersionString);
    WriteInt("Content", "AlwaysDownload", g_bAlwaysDownload);
    WriteInt("Content", "NeverDownload", g_bNeverDownload);

    bool engine = g_Kez.IsValid() && g_Kez.GetSoundMgr();
    if (engine) {
        WriteInt("Audio", "MuteSound", g_Kez.GetSoundMgr()->IsSoundOn() ? 0 : 1);
        WriteInt("Audio", "EffectsVolume", g_Kez.GetSoundMgr()->GetMasterVolume());
    }
    WriteInt("Audio", "MusicVolume", g_nMusicVolume);
    WriteInt("Audio", "MusicTrack", g_nMusicTrack);
    if (engine) {
        int full = g_Kez.IsFullScreen() ? 1 : 0;
        if (!full && m_bWindowedThisRunOnly)
            full = m_nStoredFullScreen;
        WriteInt("Display", "FullScreen", full);
    }
    WriteInt("Net", "AlwaysConnected", g_bAlwaysNetConnected);

    WriteInt("Misc", "NumRuns", m_nNumRuns);
    for (int i = 0; i < NUM_PLAY_MODES; i++) {
        snprintf(key, sizeof(key), "NumModeRuns%i", i);
        WriteInt("Misc", key, m_nNumModeRuns[i]);
    }
    WriteInt("Misc", "NumScoreSubmits", m_nNumScoreSubmits);
    if (s_pfnSaveScoreTables)
        s_pfnSaveScoreTables(g_sIniFile);

    WriteInt("Misc", "DisableWorldRecords", g_bDisableRecordsServerCommunications);
    if (g_bDoEmailCapture) {
        WriteInt("Misc", "EmailPosted", g_bEmailPosted);
        WriteInt("Misc", "DidEmailDlg", g_bDidEmailDlg);
        WriteText("Misc", "Email", g_sEmail);
    }
    WriteText("Misc", "AppGuid", g_sAppGuid);
    char text[32];
    snprintf(text, sizeof(text), "%lld", (long long)g_nLastGetContentTime);
    WriteText("Misc", "LastGetContentTime", text);
    WriteInt("Misc", "BadWordListVersion", g_nBadWordListVersion);
    WriteInt("Misc", "AddWordListVersion", g_nAddWordListVersion);
    WriteInt("Misc", "RemoveWordListVersion", g_nRemoveWordListVersion);
    return 1;
}

int CGameMgrOptions::GetNumModePlays(int mode) const
{
    return mode >= 0 && mode < NUM_PLAY_MODES ? m_nNumModeRuns[mode] : 0;
}

void CGameMgrOptions::IncModePlay(int mode)
{
    if (mode >= 0 && mode < NUM_PLAY_MODES)
        m_nNumModeRuns[mode]++;
}

void CGameMgrOptions::SetLastLevel(int level, int mode)
{
    if (mode >= 0 && mode < NUM_PLAY_MODES)
        m_nLastLevel[mode] = level;
}

void CGameMgrOptions::SetMaxLevel(int level, int mode)
{
    if (mode >= 0 && mode < NUM_PLAY_MODES && level > m_nMaxLevel[mode])
        m_nMaxLevel[mode] = level;
}

void CGameMgrOptions::SetHighScoreDefaultName(const char* name)
{
    g_UserMgr.UpdateDefaultUser();
    g_User.SetScoreName(name);
}

const char* CGameMgrOptions::GetHighScoreDefaultName()
{
    g_UserMgr.UpdateDefaultUser();
    return g_User.GetScoreName();
}
