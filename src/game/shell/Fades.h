// Screen transitions: a screen that has composed its first picture on the work page reveals it on
// the screen piece by piece (bands, edges or random cells) instead of with one page swap, while the
// old picture stays around it. A stepped transition runs to its end inside the call, holding the frame loop
// (only the sound effects keep moving between its steps); a started one runs over the next frames.
#pragma once
#include "platform/win/Rect.h"
#include "platform/win/WinTypes.h"

// One of the seven at random; the only entry point the screens use.
void Fades_DoRandomTransition(DWORD duration);

// The same reveal run as frames: the call returns at once and each frame the game presents shows
// the part of its picture revealed by then, with everything on it moving as usual; then the whole
// picture shows. It keeps the pace of the stepped transition whose drawing keeps up with its step
// time (see Fades_TransitionLength). kind 1 to 6 are all out, all in, side out, side in, into the
// middle and middle out; 7 is the checker. Starting another transition or a stepped one ends it.
void Fades_StartRandomTransition(DWORD duration);
void Fades_StartTransition(int kind, DWORD duration);
// How long the transition of the kind runs as frames: the bands and edges take their steps at the
// duration over half the screen's height (into the middle, middle out) or half its width (the rest)
// in whole milliseconds each, so 650 or 750 ms make steps of 1 ms and the length is the steps'
// count; the checker takes its 100 ms lead and then the duration. A duration too short for a step
// of a millisecond spreads the steps over it. 0 for a duration of 0 or an unknown kind.
DWORD Fades_TransitionLength(int kind, DWORD duration);
void Fades_StopTransition();
bool Fades_IsTransitionRunning();

// Each does nothing for a duration of 0.
void Fades_DoAllOutTransition(DWORD duration);
void Fades_DoAllInTransition(DWORD duration);
void Fades_DoSideOutTransition(DWORD duration);
void Fades_DoSideInTransition(DWORD duration);
void Fades_DoIntoMiddleTransition(DWORD duration);
void Fades_DoMiddleOutTransition(DWORD duration);
void Fades_DoCheckerTransition(int cellWidth, int cellHeight, DWORD duration);

// Copies that rectangle of the work page to the same place on the screen, clipped to the screen.
void Fades_DrawWorkToView(int x, int y, int width, int height);
// The same with inclusive corners; nothing when left > right or top > bottom.
void Fades_DrawWorkToView2(int left, int top, int right, int bottom);
// Copies a rectangle of the back page into the work page.
void Fades_DrawBackToWork(int x, int y, int width, int height);
// Paces one step: waits out what is left of the step time since the previous step (a gap of more
// than 60 ms counts as 60), then advances the sound effects.
void Fades_UpdateSyncTime(DWORD stepMs);

// While set, takes every rectangle that would be copied to the screen (after clipping, right and
// bottom exclusive) in place of the copy; null to copy again. Tests watch the transitions through
// it without presenting hundreds of frames.
void Fades_SetCopyTap(void (*observer)(const tagRECT& rect));
