// The rule every window shares for placing the game's picture in its drawable.
#include "platform/host/HostWindow.h"

#include <algorithm>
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

ScreenRect FitWindow(const ScreenRect& area, int frameLeft, int frameTop, int frameRight, int frameBottom,
    int wantW, int wantH)
{
    ScreenRect r = { area.x, area.y, wantW, wantH };
    if (area.w <= 0 || area.h <= 0 || wantW <= 0 || wantH <= 0)
        return r;
    // A frame the window system reports wrongly (negative) counts as none.
    int fw = std::max(frameLeft, 0) + std::max(frameRight, 0);
    int fh = std::max(frameTop, 0) + std::max(frameBottom, 0);
    int roomW = std::max(area.w - fw, 1), roomH = std::max(area.h - fh, 1);
    if (wantW > roomW || wantH > roomH) {
        int x, y;
        FitPicture(roomW, roomH, wantW, wantH, &x, &y, &r.w, &r.h);
        r.w = std::max(r.w, 1);
        r.h = std::max(r.h, 1);
    }
    // Centred with its frame; a framed window wider than the area keeps its frame's left edge on it.
    r.x = area.x + std::max((area.w - fw - r.w) / 2, 0) + std::max(frameLeft, 0);
    r.y = area.y + std::max((area.h - fh - r.h) / 2, 0) + std::max(frameTop, 0);
    return r;
}

} // namespace host
