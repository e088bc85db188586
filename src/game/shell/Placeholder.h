// Stand-in pictures for art the game's data does not hold: a frame a screen needs is made in memory
// at the size its layout expects, a screen's background is painted on the back page with its name,
// so no screen is ever blank. Only what is missing is made: real art packed into the archive always
// wins the moment it exists.
#pragma once
#include "platform/win/WinTypes.h"

class CImage;

// Colours as the pages take them: red in the low byte.
constexpr DWORD PlaceholderRgb(DWORD r, DWORD g, DWORD b)
{
    return r | g << 8 | b << 16 | 0xFF000000u;
}

// The frame of the set, made as a plate of w x h when missing (then *made is set when given): a
// flat colour taken from the set's name (so two sets never look alike), darker for the later
// frames, with a darker border and the set's name written on it. Null without an engine.
CImage* Placeholder_Image(const char* setName, int frame, int w, int h, bool* made = nullptr);
// Frames first..last of a set, each made by Placeholder_Image when missing.
void Placeholder_Frames(const char* setName, int first, int last, int w, int h);
// Writes a label onto a placeholder, left-aligned in the rectangle, for art whose words are part of
// the picture.
void Placeholder_Label(CImage* image, const char* text, int left, int top, int right, int bottom);
// A button's set when missing: frames 1 (normal), 2 (pressed), 3 (disabled) and 4 (highlighted),
// each w x h, in the blues of a button with the label on one line. True when the set exists after.
bool Placeholder_MakeButtonSet(const char* set, int w, int h, const char* label);
// A disc of the colour on a clear (fully transparent) square frame of the given size, when missing.
bool Placeholder_MakeDisc(const char* set, int frame, int size, DWORD colour);
// Fills the back page with a top-to-bottom blend of the two colours and writes the title (large) and
// the line under it (smaller) centred at the given height. False without an engine.
bool Placeholder_PaintBackPage(const char* title, const char* subtitle, int titleY, DWORD top, DWORD bottom);
