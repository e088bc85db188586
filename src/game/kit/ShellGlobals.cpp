// The run-wide objects and values of the game shell; see ShellGlobals.h.
#include "game/kit/ShellGlobals.h"

#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "lib/framework/QorGameStateMgr.h"
#include "lib/info/QorInfo.h"
#include "core/word/QorWordMgr.h"

// Defines the shell's shared state with its starting values, and the small functions that read it.
// The screen id and command functions try their hook first and otherwise use the state manager or
// the window's message queue.
CKez g_Kez;
CQorGameStateMgr* g_pGameStateMgr = nullptr;
CQorInfo g_QorInfo;
void* g_hInst = reinterpret_cast<void*>(0xDEADBEEF);
HWND g_hWnd = nullptr;

DWORD g_dwGameTime = 0;
DWORD g_dwDeltaTime = 0;

char g_sUserDataPath[1024] = "";
char g_sIniFile[1024] = "";
char g_sExePath[1024] = "";
// LEX_VERSION is the project's version, which the build gives this file (and the few others that
// print it).
char g_sVersionString[1024] = "v" LEX_VERSION;

bool g_bUseAppLog = false;
bool g_bLanguageIsEnglish = true;
bool g_bGameActive = false;
int g_nMusicTrack = 1;
bool g_bDevMode = false;

CQorWordMgr g_WordMgr;
CQorWordMgr g_BadWords;
CQorWordMgr g_AddWords;
CQorWordMgr g_RemoveWords;
int g_xCursor = 0;
int g_yCursor = 0;
bool g_bLeftButtonDown = false;
unsigned g_nLeftPresses = 0;
bool g_bPhrasePack = false;

UINT (*g_tapCurStateID)() = nullptr;
void (*g_tapPostCommand)(WORD id, LPARAM param) = nullptr;
UINT (*g_pfnShellGetFps)() = nullptr;

UINT Shell_GetCurStateID()
{
    if (g_tapCurStateID)
        return g_tapCurStateID();
    return g_pGameStateMgr ? g_pGameStateMgr->GetCurStateID() : 0;
}

void Shell_PostCommand(WORD id, LPARAM param)
{
    if (g_tapPostCommand)
        g_tapPostCommand(id, param);
    else
        PostMessage(g_hWnd, WM_COMMAND, id, param);
}

bool Shell_IsKezValid()
{
    // The manager is tested first, so IsValidFast is asked only once it exists.
    return g_Kez.GetDynamicMgr() && g_Kez.IsValidFast();
}

UINT Shell_GetFps()
{
    UINT fps = g_pfnShellGetFps ? g_pfnShellGetFps() : 0;
    // A hook that returns 0 is treated like no hook, so callers never get 0.
    return fps ? fps : 60;
}

bool Utils_UpdateCountdownTimer(DWORD& timer, DWORD reload)
{
    // Subtracting only when the step is smaller keeps the unsigned timer from wrapping. With steps
    // of 16, a timer of 40 goes to 24, then 8, then reloads; the 8 ms overshoot is not carried
    // over.
    if (g_dwDeltaTime < timer) {
        timer -= g_dwDeltaTime;
        return false;
    }
    timer = reload;
    return true;
}
