// The game-over sign of the play screen's end: it slides up from below the screen, lets the hidden
// phrase reveal itself, then waits for a click or the space bar under a pulsing prompt and hands
// over to the play screen's final game-over state (command 42021 with parameter 18).
#pragma once

class CDynamic;

// Sprite 701 at Z 3000 runs it; its prompt is sprite 901.
int GameOverSignLogic(CDynamic* object);

// States other code may set on the sign: slide it out, fade it out.
enum { GAMEOVERSIGN_SLIDEOUT = 18005, GAMEOVERSIGN_FADEOUT = 18013 };

// The mode manager's game-over panel, drawn when the sign appears; null while there is none.
extern void (*g_pfnModeDrawGameOver)();
