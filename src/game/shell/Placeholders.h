// Plain stand-in pictures for art the game's data does not hold yet: a screen's background painted
// on the back page with its name, and button image sets drawn as labelled plates. Each is made only
// when the real picture is missing, so shipped art always wins, and a screen is never blank.
#pragma once
#include "platform/win/WinTypes.h"

// Colours as the pages take them: red in the low byte.
constexpr DWORD PlaceholderRgb(DWORD r, DWORD g, DWORD b)
{
    return r | g << 8 | b << 16 | 0xFF000000u;
}

// Fills the back page with a top-to-bottom blend of the two colours and writes the title (large) and
// the line under it (smaller) centred at the given height. False without an engine.
bool Placeholder_PaintBackPage(const char* title, const char* subtitle, int titleY, DWORD top, DWORD bottom);
// Draws text centred in the rectangle on the back page, in the renderer's font "Primary".
void Placeholder_Text(const char* text, int left, int top, int right, int bottom, int pixels, DWORD colour);
// The image set's frames 1 (normal), 2 (pressed), 3 (disabled) and 4 (highlighted), each w x h with
// the label, when the set does not exist yet. True when the set exists afterwards.
bool Placeholder_MakeButtonSet(const char* set, int w, int h, const char* label);
// One frame of w x h in a colour, with an optional label, when the set has no such frame.
bool Placeholder_MakeImage(const char* set, int frame, int w, int h, DWORD colour, const char* label);
// A disc of the colour on a clear (fully transparent) square frame of the given size, when missing.
bool Placeholder_MakeDisc(const char* set, int frame, int size, DWORD colour);
