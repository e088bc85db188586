// Desktop services the game's toolbox reaches directly: random identity bytes for player and game
// GUIDs, the system user's name for the first profile, and the clipboard's plain text for the text
// fields.
#pragma once
#include <cstddef>
#include <string>

namespace host {

// n bytes from the kernel's random source (getrandom), read on where a signal or a long read cut it
// short: 0, or the errno of the read that failed (nothing is printed; the caller says it its way).
int KernelRandomBytes(void* buf, size_t n);
// The same for the game's identities, with a line on stderr when it fails; false then.
bool RandomIdentityBytes(void* buf, size_t n);

// The user's full name from the account database (the first field of its comment), else the login
// name; false when neither is known.
bool SystemUserName(std::string* out);

// The clipboard: the desktop's through SDL while SDL's video runs, else one kept in this process (the
// game always runs with video; tests and tools without a window share the in-process one).
bool SetClipboardText(const char* text);
// False when the clipboard holds no text.
bool GetClipboardText(std::string* out);

} // namespace host
