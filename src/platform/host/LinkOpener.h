// Opening a web link, an e-mail address or a folder in the user's own programs (the browser, the
// mail program, the file manager): the desktop's xdg-open, started with the address as its one
// argument and never through a shell. Tests install a recording opener so nothing is opened.
#pragma once

namespace host {

class LinkOpener {
public:
    // True when the opener was started (whether or not a program then shows the address). False for
    // an empty address, one that xdg-open would read as an option, or when xdg-open cannot start;
    // the reason goes to stderr.
    static bool Open(const char* address);

    // Where Open goes instead of xdg-open; null restores xdg-open.
    typedef bool (*OpenerFn)(void* ctx, const char* address);
    static void SetOpenerTap(OpenerFn fn, void* ctx);

    // Starts the program (looked up in PATH) with the address as its one argument and reaps it in
    // the background; the spawn's result.
    static bool Spawn(const char* program, const char* address);
};

} // namespace host
