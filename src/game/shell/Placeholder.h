// Stand-in pictures for art that is not in the archives yet: a frame that is missing is made in
// memory at the size the layout expects, in a flat colour taken from its set's name (so two pictures
// never look alike), with a darker border and the set's name written on it. A picture that exists is
// never touched, so the real art takes over the moment it is packed.
#pragma once
#include "platform/win/WinTypes.h"

class CImage;

// The frame of the set, made as a placeholder of w x h when missing (then *made is set when given);
// null without an engine.
CImage* Placeholder_Image(const char* setName, int frame, int w, int h, bool* made = nullptr);
// Writes a label onto a placeholder, left-aligned in the rectangle, for art whose words are part of
// the picture.
void Placeholder_Label(CImage* image, const char* text, int left, int top, int right, int bottom);
// Frames first..last of a control's set (1 normal, 2 pressed, 3 disabled, 4 highlighted), each a
// shade of the same colour.
void Placeholder_Frames(const char* setName, int first, int last, int w, int h);
