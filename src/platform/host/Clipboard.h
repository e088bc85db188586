// The clipboard's plain text for the game's text fields: the desktop's through SDL while SDL's video
// runs, else one kept in this process (the game always runs with video; tests and tools without a
// window share the in-process one).
#pragma once
#include <string>

namespace host {

bool SetClipboardText(const char* text);
// False when the clipboard holds no text.
bool GetClipboardText(std::string* out);

} // namespace host
