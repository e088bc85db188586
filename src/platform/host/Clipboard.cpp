// The clipboard's plain text; see Clipboard.h.
#include "platform/host/Clipboard.h"

#include <SDL.h>
#include <cstdio>
#include <mutex>

namespace host {

namespace {

    // Guards the two variables below, which callers on different threads may reach; the paths
    // through SDL never take it.
    std::mutex s_clipMutex;
    std::string s_sClipText;
    // Kept apart from the string, so reading tests whether a store ever happened here, not whether
    // the text has length.
    bool s_bClipHasText = false;

    bool VideoRuns()
    {
        return SDL_WasInit(SDL_INIT_VIDEO) != 0;
    }

} // namespace

bool SetClipboardText(const char* text)
{
    if (!text)
        return false;
    // Decided anew at every call: text stored before video starts stays in this process and is not
    // handed to the desktop.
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
        char* text = SDL_GetClipboardText();
        if (!text)
            return false;
        *out = text;
        // SDL gives the caller its own allocation, so it is freed once copied.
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
