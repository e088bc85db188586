// What the puzzle model takes from the game shell that the shell does not hold yet: the game
// window, the dictionaries, the pointer and button state, the sprite counters of the toolbox and
// the sound cues. The shell takes these definitions over as it grows; the names are its own.
#pragma once
// The sound cues are the shell's own now; tests hear them through its g_pfnShellSoundCue.
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h" // the sprite counters the puzzle uses
#include "platform/win/Messages.h"
#include "platform/win/WinTypes.h"

class CQorWordMgr;

// The game window every command is posted to.
extern HWND g_hWnd;
// The play dictionary and the offensive words.
extern CQorWordMgr g_WordMgr;
extern CQorWordMgr g_BadWords;
// The player's extra and removed words, edited by phrase downloads.
extern CQorWordMgr g_AddWords;
extern CQorWordMgr g_RemoveWords;
// The pointer in window coordinates, set every frame by the shell.
extern int g_xCursor;
extern int g_yCursor;
// Whether the left mouse button is held, set by the game window as it sees the button.
extern bool g_bLeftButtonDown;

// Posts a command to the game window (message 273). While a hook is set it takes the command
// instead, which is how tests see what was posted.
void Shell_PostCommand(WORD id, LPARAM param);
extern void (*g_pfnShellPostCommandHook)(WORD id, LPARAM param);

// True when the engine g_Kez has its object managers and runs; every sprite step is skipped otherwise.
bool Shell_IsKezValid();

// The frames of the last full second (the game manager's count); answered by the hook while it is
// set, 60 otherwise.
UINT Shell_GetFps();
extern UINT (*g_pfnShellGetFps)();
