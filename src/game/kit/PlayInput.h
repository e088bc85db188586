// The play screen's shared state that the puzzle model reads and raises: the current mode, level,
// score and turns, the word and click counts, the play sub-state and this frame's input, the window
// after some animations during which clicks are ignored, and the flag that holds new phrase cells
// for their saved state while a game is loaded. The play screen defines them (PlayState.cpp) and
// sets them every frame; they are 0 and false elsewhere.
#pragma once
#include "platform/win/WinTypes.h"

enum { PLAYMODE_CLASSIC = 0, PLAYMODE_STRATEGY = 1, PLAYMODE_PARTY = 2 };

extern int g_nPlayMode;
extern int g_nLevel;
extern int g_nNumWordsMade; // words made in the current level
extern int g_nNumLettersClicked; // grid tiles the player pressed or dragged onto
extern int g_nPlaySubState; // 2 while the player may play
extern bool g_bMorePowerups; // raises the power-up cap of every mode to 12
extern bool g_bLeftClick; // a click happened this frame
extern bool g_bRightClick;
extern bool g_bKeyDown;
extern bool g_bGuiButtonClick;
extern int g_nScore; // the game's score
extern int g_nTurns; // turns left in the level (Classic); counts down in every mode while above 0

enum { PLAYSUBSTATE_PLAY = 2 };

// Tick count (GetTickCount) up to which clicks are ignored.
extern DWORD g_dwIgnoreClickTime;

// Set by the play screen around loading a saved game, so new cells wait for their saved state.
extern bool g_bInitSpriteForLoadGame;

// Asks the play screen for a pop-up tip after delay ms. The play screen sets the hook while it
// exists; without it the request is dropped.
void Play_RequestPopupTip(int tip, DWORD delay);
extern void (*g_pfnRequestPopupTip)(int tip, DWORD delay);
