// System services the game's toolbox and its server reach directly: random identity bytes for player
// and game GUIDs (and the server's secrets), and the system user's name for the first profile. Plain
// POSIX, no display: the server's core library holds it (the clipboard is Clipboard.h).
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

} // namespace host
