// The pop-up tips against the controls they send the player to, for the headless check of the sign
// (tests/shell/HelpTextsTest.cpp) and the photographs of it in the real window
// (tests/e2e/TipsE2ETest.cpp): a tip's wording must hold the row's piece, and one of its arrows must
// point at the row's place, the middle of the control that piece names.
#pragma once
#include "game/kit/PlayInput.h"
#include "game/puzzle/PlayRound.h"

namespace lextest {

struct PopupTipRow {
    int nMode;
    int nTip;
    const char* sNames; // a piece of wording the tip must hold
    int x, y; // the control an arrow must point at; x < 0 for a tip without an arrow
};

// Tips 11 to 13 point at a badge tile when the grid has one, wherever it lies.
inline constexpr PopupTipRow kPopupTipRows[] = {
    { PLAYMODE_CLASSIC, 3, "Submit", 319, 448 },
    { PLAYMODE_CLASSIC, 6, "turns", 330, 600 }, // the turns counter
    { PLAYMODE_CLASSIC, 6, "Guess!", 938, 91 },
    { PLAYMODE_CLASSIC, 8, "Shuffle", 953, 647 },
    { PLAYMODE_CLASSIC, 9, "tracker", 387, 150 },
    { PLAYMODE_CLASSIC, 10, "tracker", 387, 150 },
    { PLAYMODE_CLASSIC, 11, "free vowel", -1, 0 },
    { PLAYMODE_CLASSIC, 12, "doubles or triples", -1, 0 },
    { PLAYMODE_CLASSIC, 19, "guess meter", 959, 230 },
    { PLAYMODE_CLASSIC, 20, "Guess!", 938, 91 },
    { PLAYMODE_CLASSIC, 21, "guess it", -1, 0 },
    { PLAYMODE_CLASSIC, 22, "theme", 713, 749 }, // the next-theme arrow
    { PLAYMODE_STRATEGY, 3, "Submit", 319, 439 },
    { PLAYMODE_STRATEGY, 7, "tokens", 330, 600 }, // the token counter
    { PLAYMODE_STRATEGY, 7, "Guess!", 938, 85 },
    { PLAYMODE_STRATEGY, 13, "token tile", -1, 0 },
    { PLAYMODE_STRATEGY, 15, "Buy a vowel", 961, 280 },
    { PLAYMODE_STRATEGY, 16, "Phrase hint", 961, 389 },
    { PLAYMODE_STRATEGY, 17, "Big word", 961, 498 },
    { PLAYMODE_STRATEGY, 18, "Shuffle", 961, 607 },
    { PLAYMODE_STRATEGY, 20, "Guess!", 938, 85 },
    { PLAYMODE_STRATEGY, 21, "guess it", -1, 0 },
    { PLAYMODE_STRATEGY, 22, "theme", 713, 749 },
};

// Strategy's token buttons (tips 15 to 18) stand hard by the grid, whose tray ends at x 898: their
// arrows must stay right of it and reach the button itself, 112 x 58 about the row's place.
inline constexpr int kGridRight = 898;
inline constexpr int kTokenButtonHalfWidth = 56, kTokenButtonHalfHeight = 29;
inline bool IsTokenButtonTip(int mode, int tip)
{
    return mode == PLAYMODE_STRATEGY && tip >= 15 && tip <= 18;
}

} // namespace lextest
