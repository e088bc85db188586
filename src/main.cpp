// The program entry: reads the command line and the start-up file, offers the start-up options
// dialog while Shift is held, and hands over to the game's application object, which opens the
// window, starts the game manager and runs the game frame by frame until the player quits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "game/shell/GameApp.h"
#include "game/shell/GameMgr.h"
#include "game/kit/ShellGlobals.h"
#include "game/shell/StartupDialog.h"
#include "lib/info/QorInfo.h"
#include "platform/host/AlertHost.h"
#include "platform/host/FailureReport.h"
#include "platform/host/HostMemory.h"
#include "platform/host/HostPaths.h"
#include "platform/host/HostWindow.h"
#include "platform/host/InstanceLock.h"
#include "platform/host/LaunchKeys.h"
#include "platform/host/Preferences.h"
#include "platform/host/QuitSignals.h"
#include "platform/win/Clock.h"
#include "platform/win/Messages.h"

CQorInfo g_StartupQorInfo;
bool g_bNoWindowMenu = false;
int g_nMenuHeight = 0;

namespace {

const char kUsage[] = "usage: lexitrope2 [--windowed] [--data DIR] [--phrases FILE] [--seed N] [-theme:FILE.tez]\n"
                      "                  [-ignorethemes] [--help] [--version]\n"
                      "  --windowed      play in a 1024 x 768 window instead of full screen\n"
                      "  --data DIR      read the game's resources from DIR (default: $LEXITROPE2_DATA,\n"
                      "                  else the installed resources or the folder 'data' beside the program)\n"
                      "  --phrases FILE  play the phrase database FILE (and keep its use counts there) instead\n"
                      "                  of the one in the user folder\n"
                      "  --seed N        start every game's random draws from N, so a game can be played again\n"
                      "  -theme:FILE.tez add a theme archive (a name without '/' is looked for in the user folder)\n"
                      "  -ignorethemes   skip the theme archives of the user folder\n"
                      "  --help          show this text\n"
                      "  --version       show the version\n"
                      "Hold Shift while the game starts for the start-up options.\n"
                      "keys: Ctrl+Q quit, Alt+Enter or F11 full screen, F1 help\n";

// How long a start waits for a copy that is still ending (saving its game and preferences) to let go
// of the one-copy lock.
const uint32_t kLockWaitMs = 10000;

// One copy per player's folders: a second copy would overwrite what the first saves. Keeps the lock
// for the rest of the process; false when another copy runs or something other than a plain file
// stands at the lock's path, where no copy could lock (the player has been told).
bool HoldTheOnlyCopy()
{
    static host::InstanceLock s_lock;
    std::string prefs = host::Preferences::DefaultPath();
    if (prefs.empty())
        return true;
    std::string path = host::InstanceLock::PathBeside(prefs);
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        host::MakeDirs(path.substr(0, slash));
    host::InstanceLock::Result result = s_lock.Init(path, kLockWaitMs);
    if (result == host::InstanceLock::kRefused) {
        host::AlertRequest req;
        req.m_nKind = host::kAlertCaution;
        req.m_nButtons = host::kAlertOk;
        req.m_sCaption = "Lexitrope 2 cannot make sure it runs only once.";
        req.m_sText = "Something other than a plain file stands where the game keeps its one-copy lock:\n" + path
            + "\nRemove it and start the game again.";
        host::AlertHost::Show(req);
        return false;
    }
    if (result != host::InstanceLock::kBusy)
        return true;
    fprintf(stderr, "lexitrope2: another copy of the game is running for this player (it holds %s)\n", path.c_str());
    host::AlertRequest req;
    req.m_nKind = host::kAlertCaution;
    req.m_nButtons = host::kAlertOk;
    req.m_sCaption = "Lexitrope 2 is already running.";
    req.m_sText = "Only one copy of the game can run at a time, so that neither undoes what the other saves.\n"
                  "Switch to the game that is open, or close it and start again.";
    host::AlertHost::Show(req);
    return false;
}

// A settings folder that cannot be written (a read-only home, another user's) would lose every option,
// player and score changed in this run without a word: the player is told once, at the start, and
// the game goes on.
void WarnWhenSettingsCannotBeSaved()
{
    std::string prefs = host::Preferences::DefaultPath();
    size_t slash = prefs.rfind('/');
    if (prefs.empty() || slash == std::string::npos || slash == 0)
        return;
    std::string dir = prefs.substr(0, slash);
    bool writable = access(dir.c_str(), W_OK) == 0
        && (access(prefs.c_str(), F_OK) != 0 || access(prefs.c_str(), W_OK) == 0);
    if (writable)
        return;
    fprintf(stderr, "lexitrope2: the settings folder %s cannot be written; changes last for this run only\n",
        dir.c_str());
    host::AlertRequest req;
    req.m_nKind = host::kAlertCaution;
    req.m_nButtons = host::kAlertOk;
    req.m_sCaption = "Lexitrope 2 cannot save your settings.";
    req.m_sText = "Its settings folder cannot be written:\n" + dir
        + "\nThe options, players and scores changed in this game last until it ends;\n"
          "what was saved before is kept as it was.";
    host::AlertHost::Show(req);
}

// Start-up flags: windowed and centred (0x01 | 0x04) and two the framework carries.
const DWORD kStartFlags = 0x115;
const DWORD kNoMenuBar = 0x20;

bool StartsWith(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, strlen(prefix)) == 0;
}

// Whether argv[*i] is the option name, given as "name VALUE" (the value is the next argument, and *i
// moves to it) or "name=VALUE"; *value is the value, or null when none follows.
bool IsValueOption(const char* name, int argc, char** argv, int* i, const char** value)
{
    const char* arg = argv[*i];
    size_t n = strlen(name);
    if (strncmp(arg, name, n) != 0 || (arg[n] != 0 && arg[n] != '='))
        return false;
    *value = arg[n] == '=' ? arg + n + 1 : (*i + 1 < argc ? argv[++*i] : nullptr);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    host::KeepLargeBlocksApart();
    if (host::AlertHost::RunChild(argc, argv) >= 0)
        return 0;
    host::InstallFailureReports();
    host::InstallQuitSignals();
    // A lost display ends the run where it stands; it still ends as a clean end, with its saving.
    host::SetDisplayLostHandler([] { g_GameMgr.SaveBeforeAbruptEnd(); }, 0);
    // The software OpenGL renderer wakes a pool of threads for every draw; the game's frames are
    // small and paced, so waking them costs more processor time than it saves (a resting screen used
    // twice as much), while a whole-window transition keeps its frame rate on one thread. Set before
    // any window or context exists, and only when the user has not chosen.
    setenv("LP_NUM_THREADS", "0", 0);
    bool windowed = false;
    std::string gameLine; // the options the game manager reads, in their own case
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (!strcmp(arg, "--version")) {
            printf("lexitrope2 %s\n", LEX_VERSION);
            return 0;
        }
        if (!strcmp(arg, "--help")) {
            printf("%s", kUsage);
            return 0;
        }
        if (!strcmp(arg, "--windowed")) {
            windowed = true;
            continue;
        }
        const char* value = nullptr;
        if (IsValueOption("--data", argc, argv, &i, &value)) {
            const char* dir = value;
            if (!dir || !*dir) {
                fprintf(stderr, "lexitrope2: --data needs a folder (see --help)\n");
                return 2;
            }
            host::SetResourcesDir(dir);
            continue;
        }
        if (IsValueOption("--phrases", argc, argv, &i, &value)) {
            const char* file = value;
            if (!file || !*file || strlen(file) >= 1024) {
                fprintf(stderr, "lexitrope2: --phrases needs a file (see --help)\n");
                return 2;
            }
            CGameMgr::SetPhraseDatabase(file);
            continue;
        }
        if (IsValueOption("--seed", argc, argv, &i, &value)) {
            const char* text = value;
            char* end = nullptr;
            unsigned long seed = text && *text ? strtoul(text, &end, 10) : 0;
            if (!text || !*text || *end || seed > 0xFFFFFFFFul) {
                fprintf(stderr, "lexitrope2: --seed needs a number (see --help)\n");
                return 2;
            }
            CGameMgr::SetFixedSeed((unsigned)seed);
            continue;
        }
        if ((StartsWith(arg, "-theme:") || StartsWith(arg, "-theme/")) && arg[7]) {
            gameLine += std::string(gameLine.empty() ? "" : " ") + arg;
            continue;
        }
        if (!strcasecmp(arg, "-ignorethemes")) {
            gameLine += std::string(gameLine.empty() ? "" : " ") + arg;
            continue;
        }
        fprintf(stderr, "lexitrope2: unknown option '%s' (see --help)\n", arg);
        return 2;
    }
    if (gameLine.size() > 254) {
        fprintf(stderr, "lexitrope2: the theme options are too long (see --help)\n");
        return 2;
    }

    if (!host::HasDisplay()) {
        fprintf(stderr, "lexitrope2: no display to open the game's window on (DISPLAY and WAYLAND_DISPLAY are not set)\n");
        return 1;
    }

    if (!HoldTheOnlyCopy())
        return 1;
    WarnWhenSettingsCannotBeSaved();

    g_hInst = reinterpret_cast<void*>(0xDEADBEEF);
    // The start-up file is optional: without it the defaults apply.
    if (!g_StartupQorInfo.Load("startup.qnf", nullptr))
        g_StartupQorInfo.LoadFromWinResource("STARTUP", "QNFFILE", nullptr);
    g_bNoWindowMenu = g_StartupQorInfo.GetValBool("STARTUP", nullptr, nullptr, "nowindowmenu", g_bNoWindowMenu, true);

    if (host::IsShiftHeldAtLaunch() && DoStartupDialog() == 2)
        return 0;

    // There is no menu bar on this desktop; its height is 0 and the shortcuts are key bindings.
    g_nMenuHeight = 0;
    DWORD flags = kStartFlags;
    int height = 768;
    if (g_bNoWindowMenu) {
        flags |= kNoMenuBar;
        height -= g_nMenuHeight;
    }
    CGameMgr::SetForceWindowed(windowed);
    char mgrText[256];
    snprintf(mgrText, sizeof(mgrText), "%s", gameLine.c_str());
    if (!g_GameApp.Init(nullptr, "Lexitrope 2", "LEXITROPE2", mgrText, flags, 1024, height)) {
        g_GameApp.Term();
        return 1;
    }
    g_hWnd = g_GameApp.GetGameWnd()->GetHandle();
    g_GameApp.Run();
    g_GameApp.Term();
    return 0;
}
