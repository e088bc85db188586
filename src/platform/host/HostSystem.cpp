// Random identity bytes, opening web addresses and the clipboard; see HostSystem.h.
#include "platform/host/HostSystem.h"

#include <SDL.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <sys/random.h>
#include <unistd.h>

namespace host {

namespace {

    // Guards the text and flag below, an in-process clipboard used while SDL's video is not
    // running. The flag tells an empty text that was set from none set at all.
    std::mutex s_clipMutex;
    std::string s_sClipText;
    bool s_bClipHasText = false;

    bool VideoRuns()
    {
        return SDL_WasInit(SDL_INIT_VIDEO) != 0;
    }

} // namespace

// Returns 0 or the errno value. A short read moves got forward and the loop asks for the rest: if
// 600 bytes yield 256, the next call asks for 344 at offset 256. A signal before any byte arrives
// just repeats the call.
int KernelRandomBytes(void* buf, size_t n)
{
    unsigned char* p = (unsigned char*)buf;
    size_t got = 0;
    while (got < n) {
        // Reads of up to 256 bytes are never cut short once the pool is ready; longer ones may be.
        ssize_t r = getrandom(p + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        got += (size_t)r;
    }
    return 0;
}

// On failure buf may be partly filled, so its contents must not be used as an identity.
bool RandomIdentityBytes(void* buf, size_t n)
{
    int err = KernelRandomBytes(buf, n);
    if (err != 0) {
        fprintf(stderr, "getrandom of %zu bytes failed: %s\n", n, strerror(err));
        return false;
    }
    return true;
}

bool SystemUserName(std::string* out)
{
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof(buf), &found) != 0 || !found)
        return false;
    std::string name = pw.pw_gecos ? pw.pw_gecos : "";
    // The field can hold several comma-separated parts with the full name first: "Player One,Room
    // 4" gives "Player One". Without a comma find returns npos and the whole text is kept. An
    // empty result falls back to the login name.
    name = name.substr(0, name.find(','));
    if (name.empty() && pw.pw_name)
        name = pw.pw_name;
    if (name.empty())
        return false;
    *out = name;
    return true;
}

bool SetClipboardText(const char* text)
{
    if (!text)
        return false;
    // The choice is made on each call, so text stored before video starts is not seen by
    // GetClipboardText while video runs.
    if (VideoRuns()) {
        if (SDL_SetClipboardText(text) != 0) {
            fprintf(stderr, "clipboard: SDL_SetClipboardText failed: %s\n", SDL_GetError());
            return false;
        }
        return true;
    }
    std::lock_guard<std::mutex> lock(s_clipMutex);
    s_sClipText = text;
    s_bClipHasText = true;
    return true;
}

bool GetClipboardText(std::string* out)
{
    if (VideoRuns()) {
        if (!SDL_HasClipboardText())
            return false;
        // SDL hands over an allocated copy, which must go back through SDL_free once its text has
        // been taken.
        char* text = SDL_GetClipboardText();
        if (!text)
            return false;
        *out = text;
        SDL_free(text);
        return true;
    }
    std::lock_guard<std::mutex> lock(s_clipMutex);
    if (!s_bClipHasText)
        return false;
    *out = s_sClipText;
    return true;
}

} // namespace host
