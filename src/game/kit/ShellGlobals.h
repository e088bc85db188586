// The run-wide objects and values that the game manager sets up and every screen reads: the engine, the
// merged information file, the game clock, the user folder and its store name, the version text, the
// logging switch and the play model's game-active flag. They are built before main and live for the
// whole run; start-up fills them in order.
#pragma once
#include "platform/win/Messages.h"
#include "platform/win/WinTypes.h"

class CKez;
class CQorGameStateMgr;
class CQorInfo;

extern CKez g_Kez;
// The game's screen table (the shell's g_StateMgr, which sets this while it exists), so that the
// layers below the screens can ask which screen is current; null in a program without screens.
extern CQorGameStateMgr* g_pGameStateMgr;
// game.qnf, build.qnf, config.qnf, language.qnf and the language's own file, merged.
extern CQorInfo g_QorInfo;
// The instance handle the Windows-shaped calls take (resources, dialogs); a fixed non-null value.
extern void* g_hInst;
// The game window every command is posted to; null until the game manager starts.
extern HWND g_hWnd;

// The game clock in ms and the last frame's step.
extern DWORD g_dwGameTime;
extern DWORD g_dwDeltaTime;

// The user folder, ending in "/", and the options store's name inside it. The preference calls accept
// the name and ignore it.
extern char g_sUserDataPath[1024];
extern char g_sIniFile[1024];
// The program's folder, ending in "/".
extern char g_sExePath[1024];
// "v1.1" and the build's version suffix.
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
