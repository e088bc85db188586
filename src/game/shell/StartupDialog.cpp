// The start-up options dialog; see StartupDialog.h.
#include "game/shell/StartupDialog.h"

#include <string>

#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsSystem.h"
#include "platform/host/HostPaths.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Profile.h"

namespace {

bool s_bDisableAudio = false;
bool s_bFullScreen = true;
bool s_bFullScreen32Bit = true;
bool s_bEnableLogging = false;
bool s_bDisableOptmizedBlits = false;
bool s_bDisableLowMemDS = false;
bool s_bDisableFreq = false;
bool s_bForceAudioDS = false;

bool Read(const char* section, const char* key, bool def)
{
    return GetPrivateProfileInt(section, key, def ? 1 : 0, nullptr) != 0;
}

void Write(const char* section, const char* key, bool value)
{
    WritePrivateProfileString(section, key, value ? "1" : "0", nullptr);
}

bool IsOn(OpaqueWindowPtr* window, int id)
{
    return GetDialogControlValue(window, id) != 0;
}

} // namespace

void ReadStartupOptions()
{
    s_bDisableAudio = Read("Audio", "DisableAllAudio", false);
    s_bFullScreen = Read("Display", "FullScreen", true);
    s_bFullScreen32Bit = Read("Display", "FullScreen32Bit", s_bFullScreen32Bit);
    s_bEnableLogging = Read("Internal", "EnableLogging", false);
    s_bDisableOptmizedBlits = Read("Display", "DisableOptiBlits", false);
    s_bDisableLowMemDS = Read("Audio", "DisableLowMemDS", false);
    s_bDisableFreq = Read("Audio", "DisableFreqControl", false);
    s_bForceAudioDS = Read("Audio", "ForceAudioDS", false);
}

void WriteStartupOptions()
{
    Write("Audio", "DisableAllAudio", s_bDisableAudio);
    Write("Display", "FullScreen", s_bFullScreen);
    Write("Display", "FullScreen32Bit", s_bFullScreen32Bit);
    Write("Internal", "EnableLogging", s_bEnableLogging);
    Write("Display", "DisableOptiBlits", s_bDisableOptmizedBlits);
    Write("Audio", "DisableLowMemDS", s_bDisableLowMemDS);
    Write("Audio", "DisableFreqControl", s_bDisableFreq);
    Write("Audio", "ForceAudioDS", s_bForceAudioDS);
}

int StartupDialog(OpaqueWindowPtr* window, int msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        SetCheckBoxValue(window, STARTUP_FULLSCREEN, s_bFullScreen);
        SetCheckBoxValue(window, STARTUP_WINDOWED, !s_bFullScreen);
        SetCheckBoxValue(window, STARTUP_LOGGING, s_bEnableLogging);
        SetCheckBoxValue(window, STARTUP_NOAUDIO, s_bDisableAudio);
        SetCheckBoxValue(window, STARTUP_16BIT, !s_bFullScreen32Bit);
        SetCheckBoxValue(window, STARTUP_DISABLEOPTIBLITS, s_bDisableOptmizedBlits);
        SetCheckBoxValue(window, STARTUP_NOLOWMEMDS, s_bDisableLowMemDS);
        SetCheckBoxValue(window, STARTUP_NOFREQ, s_bDisableFreq);
        SetCheckBoxValue(window, STARTUP_FORCEAUDIODS, s_bForceAudioDS);
        return 1;
    }
    if (msg != WM_COMMAND)
        return 0;
    switch ((int)(wParam & 0xFFFF)) {
    case IDOK:
        if (IsOn(window, STARTUP_FULLSCREEN))
            s_bFullScreen = true;
        else if (IsOn(window, STARTUP_WINDOWED))
            s_bFullScreen = false;
        s_bEnableLogging = IsOn(window, STARTUP_LOGGING);
        s_bDisableAudio = IsOn(window, STARTUP_NOAUDIO);
        s_bFullScreen32Bit = !IsOn(window, STARTUP_16BIT);
        s_bDisableOptmizedBlits = IsOn(window, STARTUP_DISABLEOPTIBLITS);
        s_bDisableLowMemDS = IsOn(window, STARTUP_NOLOWMEMDS);
        s_bDisableFreq = IsOn(window, STARTUP_NOFREQ);
        s_bForceAudioDS = IsOn(window, STARTUP_FORCEAUDIODS);
        WriteStartupOptions();
        EndDialog(window, 1);
        return 1;
    case IDCANCEL:
        EndDialog(window, 2);
        return 1;
    case STARTUP_OPENFOLDER: {
        // The game's own user folder, which holds the log and the saved games.
        std::string folder = host::UserDir();
        if (!folder.empty())
            Utils_BrowseWeb(folder.c_str());
        return 0;
    }
    default:
        return 0;
    }
}

int DoStartupDialog()
{
    ReadStartupOptions();
    int result = DialogBox(g_hInst, "STARTUP_OPTIONS", nullptr, StartupDialog);
    return result == 1 || result == 2 ? result : -1;
}
