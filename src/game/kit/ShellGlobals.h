// The run-wide objects and values that the game manager sets up and every screen reads: the engine, the
// merged information file, the game window and its posted commands, the game clock, the dictionaries,
// the pointer, the user folder and its store name, the version text, the logging switch and the play
// model's game-active flag. They are built before main and live for the whole run; start-up fills them
// in order.
#pragma once
#include "platform/win/Messages.h"
#include "platform/win/WinTypes.h"

class CKez;
class CQorGameStateMgr;
class CQorInfo;
class CQorWordMgr;

extern CKez g_Kez;
// The game's screen table (the shell's g_StateMgr, which sets this while it exists), so that the
// layers below the screens can ask which screen is current; null in a program without screens.
extern CQorGameStateMgr* g_pGameStateMgr;
// The current screen's id (g_pGameStateMgr's), 0 without one; answered by the hook while it is set,
// which is how tests stand in for the screen table.
UINT Shell_GetCurStateID();
extern UINT (*g_tapCurStateID)();
// game.qnf, build.qnf, config.qnf, language.qnf and the language's own file, merged.
extern CQorInfo g_QorInfo;
// The instance handle the Windows-shaped calls take (resources, dialogs); a fixed non-null value.
extern void* g_hInst;
// The game window every command is posted to; null until the game manager starts.
extern HWND g_hWnd;
// Posts a command to the game window (message 273). While the hook is set it takes the command
// instead, which is how tests see what was posted.
void Shell_PostCommand(WORD id, LPARAM param);
extern void (*g_tapPostCommand)(WORD id, LPARAM param);
// True when the engine g_Kez has its object managers and runs; every sprite step is skipped otherwise.
bool Shell_IsKezValid();
// The frames of the last full second, as the game manager counts them. The game manager answers
// through the hook from start-up on; 60 while it is not set or has not counted a second yet.
UINT Shell_GetFps();
extern UINT (*g_pfnShellGetFps)();

// The play dictionary and the offensive words, and the player's extra and removed words (edited by
// phrase downloads); the game manager loads them at start-up and saves them at shut-down.
extern CQorWordMgr g_WordMgr;
extern CQorWordMgr g_BadWords;
extern CQorWordMgr g_AddWords;
extern CQorWordMgr g_RemoveWords;
// The pointer in window coordinates, set every frame by the game manager, and whether the left button
// is held, set by the game window as it sees the button.
extern int g_xCursor;
extern int g_yCursor;
extern bool g_bLeftButtonDown;
// Counts the left button's presses, whichever screen or box took them: a drag across the grid goes
// on only with the press the letter chain itself was handed.
extern unsigned g_nLeftPresses;
// A phrase pack is being played: phrases are picked from, and saved phrases looked up in, the pack's
// library.
extern bool g_bPhrasePack;

// The game clock in ms and the last frame's step.
extern DWORD g_dwGameTime;
extern DWORD g_dwDeltaTime;
// Takes one frame step (g_dwDeltaTime) off the timer; on the frame it runs out the timer is reloaded
// and the result is true.
bool Utils_UpdateCountdownTimer(DWORD& timer, DWORD reload);

// The user folder, ending in "/", and the options store's name inside it. The preference calls accept
// the name and ignore it.
extern char g_sUserDataPath[1024];
extern char g_sIniFile[1024];
// The program's folder, ending in "/".
extern char g_sExePath[1024];
// "v", the project's version and the build's version suffix.
extern char g_sVersionString[1024];

// [Internal] EnableLogging: the trace goes to the log only when set.
extern bool g_bUseAppLog;
extern bool g_bLanguageIsEnglish;
// A game is being played (false on the front-end screens).
extern bool g_bGameActive;
// The current music track index; 1 at program start.
extern int g_nMusicTrack;
// Developer mode: the status line while Shift is held, the total pause.
extern bool g_bDevMode;
