// The shell-side pieces the puzzle model needs before the shell itself exists; see the header.
#include "game/kit/PuzzleShellSeam.h"

#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "engine/Logic.h"
#include "game/kit/ShellGlobals.h"
#include "lib/word/QorWordMgr.h"

// Defines the word lists and pointer state as shared globals, and routes commands and frame-rate
// queries through replaceable hooks, each with a built-in fallback while its hook is null.
CQorWordMgr g_WordMgr;
CQorWordMgr g_BadWords;
CQorWordMgr g_AddWords;
CQorWordMgr g_RemoveWords;
int g_xCursor = 0;
int g_yCursor = 0;
bool g_bLeftButtonDown = false;
void (*g_pfnShellPostCommandHook)(WORD id, LPARAM param) = nullptr;

void Shell_PostCommand(WORD id, LPARAM param)
{
    if (g_pfnShellPostCommandHook)
        g_pfnShellPostCommandHook(id, param);
    else
        PostMessage(g_hWnd, WM_COMMAND, id, param);
}

bool Shell_IsKezValid()
{
    // The manager is tested first, so IsValidFast is asked only once a dynamic manager exists.
    return g_Kez.GetDynamicMgr() && g_Kez.IsValidFast();
}

UINT (*g_pfnShellGetFps)() = nullptr;

UINT Shell_GetFps()
{
    return g_pfnShellGetFps ? g_pfnShellGetFps() : 60;
}
