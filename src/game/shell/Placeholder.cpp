// Stand-in pictures; see Placeholder.h.
#include "game/shell/Placeholder.h"

#include <cstring>

#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsDraw.h"
#include "lib/font/QorText.h"
#include "platform/ddraw/DirectSurf.h"

namespace {

// A colour from the name, bright enough for dark text; shade darkens it for the later frames.
void NameColour(const char* name, int shade, BYTE* r, BYTE* g, BYTE* b)
{
    DWORD h = 2166136261u;
    for (const char* p = name; *p; p++)
        h = (h ^ (BYTE)*p) * 16777619u;
    int base[3] = { 90 + (int)(h & 0x7F), 90 + (int)((h >> 8) & 0x7F), 90 + (int)((h >> 16) & 0x7F) };
    int scale = 100 - 12 * shade;
    *r = (BYTE)(base[0] * scale / 100);
    *g = (BYTE)(base[1] * scale / 100);
    *b = (BYTE)(base[2] * scale / 100);
}

DWORD Pixel(BYTE r, BYTE g, BYTE b)
{
    return (DWORD)r | (DWORD)g << 8 | (DWORD)b << 16 | 0xFF000000u;
}

} // namespace

CImage* Placeholder_Image(const char* setName, int frame, int w, int h, bool* made)
{
    CImageMgr* images = g_Kez.GetImageMgr();
    if (!images || !setName || w <= 0 || h <= 0)
        return nullptr;
    if (CImage* existing = images->GetImage(setName, frame))
        return existing;
    CImage* image = images->AddImage(w, h, setName, frame, 0);
    if (!image || !image->GetSurface())
        return image;
    if (made)
        *made = true;
    BYTE r, g, b;
    NameColour(setName, frame > 1 ? frame - 1 : 0, &r, &g, &b);
    CDirectSurf* surface = image->GetSurface();
    surface->Fill(Pixel((BYTE)(r / 2), (BYTE)(g / 2), (BYTE)(b / 2)));
    int border = w > 8 && h > 8 ? 2 : 0;
    tagRECT inner = { border, border, w - border, h - border };
    surface->FillRect(&inner, Pixel(r, g, b));
    if (w >= 40 && h >= 14) {
        // The name without the screen prefix says what the picture stands for.
        const char* label = strchr(setName, '_') ? strchr(setName, '_') + 1 : setName;
        tagRECT text = { 2, 1, w - 2, h - 1 };
        int size = h >= 40 ? 1024 : 640;
        Utils_DrawQorTextToImage(image, label, &text, "Primary", 0, size, 0x202020, 255, 0, 0, 0, 0, 0,
            QORTEXT_WRAP_ON_CHARS | QORTEXT_CLIP, 0);
    }
    return image;
}

void Placeholder_Label(CImage* image, const char* text, int left, int top, int right, int bottom)
{
    tagRECT rect = { left, top, right, bottom };
    Utils_DrawQorTextToImage(image, text, &rect, "Primary", 0, 896, 0xF0F0F0, 255, 1, 1, 0, 128, 0,
        QORTEXT_LEFT | QORTEXT_NO_WRAP | QORTEXT_CLIP, 0);
}

void Placeholder_Frames(const char* setName, int first, int last, int w, int h)
{
    for (int frame = first; frame <= last; frame++)
        Placeholder_Image(setName, frame, w, h);
}
