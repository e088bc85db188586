// The game-controller interface of the play screen: a cursor moves over the letter grid cell by cell,
// one button presses on the cell under it, another takes back the last chained letter. The Joy_
// functions read no device on this platform: initialisation reports no controller and every query
// answers false, so the play screen's controller mode (g_b360) stays off.
#pragma once
#include <cstdint>

class CDynamic;

enum {
    JOY_UP = 0x1,
    JOY_DOWN = 0x2,
    JOY_LEFT = 0x4,
    JOY_RIGHT = 0x8,
    JOY_BUTTON1 = 0x10, // button n at 0x10 << (n - 1), up to button 10 (0x2000)
    JOY_CURSOR_SPRITE_ID = 3901,
};

// The play screen's controller mode; nothing sets it on this platform.
extern bool g_b360;

int Joy_Init(void* arguments, void* window);
int Joy_ReInit(void* arguments, void* window, int);
int Joy_InitFirstDevice();
int Joy_SetProperties();
void Joy_Term();
int Joy_Update();
uint32_t Joy_GetFlags();
uint32_t Joy_GetDownFlags();
bool Joy_IsUpDown();
bool Joy_IsDownDown();
bool Joy_IsLeftDown();
bool Joy_IsRightDown();
bool Joy_IsButtonDown(int n);
bool Joy_IsButton1Down();
bool Joy_IsButton2Down();
bool Joy_IsButton3Down();
bool Joy_IsButton4Down();
bool Joy_IsButton5Down();
bool Joy_IsButton6Down();
bool Joy_IsButton7Down();
bool Joy_IsButton8Down();
bool Joy_IsButton9Down();
bool Joy_IsButton10Down();
int Joy_LoadLibrary();
int Joy_FreeLibrary();
bool Joy_ExistDirectInput();
// How many times Joy_ExistDirectInput looked for the controller library (tests).
int Joy_GetLibrarySearches();

// The grid cursor's logic; it presses on the play screen through this hook. The shell sets both
// when it registers the logics at start-up.
extern void (*g_pfnJoyPressAt)(int x, int y);
// The play screen's presence: the cursor does nothing without it.
extern bool (*g_pfnJoyHasPlayScreen)();
int JoyCursorLogic(CDynamic* object);
