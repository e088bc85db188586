// The play screen's per-frame input flags that pop-up hints and signs watch, besides the clicks and
// the sub-state of the play globals, and the window after some animations during which the play
// screen ignores clicks. The play screen sets them every frame; they are false and 0 elsewhere.
#pragma once
#include "game/kit/PlayGlobals.h"
#include "platform/win/WinTypes.h"

extern bool g_bKeyDown;
extern bool g_bGuiButtonClick;

// Tick count (GetTickCount) up to which clicks are ignored.
extern DWORD g_dwIgnoreClickTime;
