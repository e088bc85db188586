// The rule every window shares for placing the game's picture in its drawable.
#include "platform/host/HostWindow.h"

#include <cstdlib>

namespace host {

bool HasDisplay()
{
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER" }) {
        const char* value = getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

void FitPicture(int drawW, int drawH, int picW, int picH, int* x, int* y, int* w, int* h)
{
    if (picW <= 0 || picH <= 0 || drawW <= 0 || drawH <= 0) {
        *x = *y = 0;
        *w = drawW;
        *h = drawH;
        return;
    }
    if ((long long)drawW * picH <= (long long)drawH * picW) {
        *w = drawW;
        *h = (int)((long long)drawW * picH / picW);
    } else {
        *h = drawH;
        *w = (int)((long long)drawH * picW / picH);
    }
    *x = (drawW - *w) / 2;
    *y = (drawH - *h) / 2;
}

} // namespace host
