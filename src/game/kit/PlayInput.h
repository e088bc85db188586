// This frame's input as the play screen hands it to the puzzle model (a click, a right click, a key,
// a GUI button), the window after some animations during which clicks are ignored, the flag that
// holds new phrase cells for their saved state while a game is loaded, and the hook through which
// the model asks for a pop-up tip. They are defined in PlayInput.cpp; the play screen sets them
// every frame, and they are 0 and false elsewhere. The round's figures (mode, level, score, turns,
// counts) are the puzzle's: game/puzzle/PlayRound.h.
#pragma once
#include "platform/win/WinTypes.h"

extern bool g_bLeftClick; // a click happened this frame
extern bool g_bRightClick;
extern bool g_bKeyDown;
extern bool g_bGuiButtonClick;

// Tick count (GetTickCount) up to which clicks are ignored.
extern DWORD g_dwIgnoreClickTime;

// Set by the play screen around loading a saved game, so new cells wait for their saved state.
extern bool g_bInitSpriteForLoadGame;

// Asks the play screen for a pop-up tip after delay ms. The play screen sets the hook while it
// exists; without it the request is dropped.
void Play_RequestPopupTip(int tip, DWORD delay);
extern void (*g_pfnRequestPopupTip)(int tip, DWORD delay);
