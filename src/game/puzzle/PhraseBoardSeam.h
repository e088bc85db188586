// What the phrase board takes from the game shell and the play screen while those do not hold it
// yet: the load-game flag and the phrase-pack flag, under their own names; and the current screen's
// id and the text painter, passed on to the shell with hooks for tests.
#pragma once
// The board's sound cues are the shell's.
#include "game/kit/Sounds.h"
#include "lib/font/QorText.h"
#include "platform/win/Rect.h"
#include "platform/win/WinTypes.h"

class CImage;

// The create-phrase screen, where the board previews the phrase being typed.
enum { STATEID_CREATEPHRASE = 20 };

// The id of the current screen (g_StateMgr's), 0 without one; answered by this hook while it is set.
UINT Shell_GetCurStateID();
extern UINT (*g_pfnShellGetCurStateID)();

// Set by the play screen around loading a saved game, so new cells wait for their saved state.
extern bool g_bInitSpriteForLoadGame;
// A phrase pack is being played: saved phrases are looked up in the pack's library.
extern bool g_bPhrasePack;
// Draws one line of the board's text on the work and back pages through the shell's text painter;
// while the hook is set it gets the call instead, which is how tests read what was drawn.
void Board_DrawTextToPages(
    const char* text, const tagRECT& rect, const QorFontInfo_struct& font, int lineSpacing, int extra);
extern void (*g_pfnDrawQorTextToPages)(
    const char* text, const tagRECT& rect, const QorFontInfo_struct& font, int lineSpacing, int extra);
