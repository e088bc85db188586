// Stand-in pictures; see Placeholder.h.
#include "game/shell/Placeholder.h"

#include <cstring>

#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/VirtPage.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsDraw.h"
#include "game/kit/UtilsSystem.h"
#include "lib/font/QorText.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/win/Rect.h"

namespace {

DWORD Blend(DWORD a, DWORD b, int num, int den)
{
    DWORD out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= (DWORD)(ca + (cb - ca) * num / den) << shift;
    }
    return out;
}

// A colour from the name, bright enough for dark text; shade darkens it for the later frames.
DWORD NameColour(const char* name, int shade)
{
    DWORD h = 2166136261u;
    for (const char* p = name; *p; p++)
        h = (h ^ (BYTE)*p) * 16777619u;
    int scale = 100 - 12 * shade;
    return PlaceholderRgb((90 + (h & 0x7F)) * scale / 100, (90 + ((h >> 8) & 0x7F)) * scale / 100,
        (90 + ((h >> 16) & 0x7F)) * scale / 100);
}

// The frame, made w x h as a plate of the colour inside a border of its darker half when the set
// lacks it; *made says whether it was made here. Null without an engine or when it cannot be made.
CImage* Plate(const char* set, int frame, int w, int h, DWORD colour, int border, bool* made)
{
    *made = false;
    CImageMgr* images = g_Kez.GetImageMgr();
    if (!images || !set || w <= 0 || h <= 0)
        return nullptr;
    if (CImage* existing = images->GetImage(set, frame))
        return existing;
    CImage* image = images->AddImage(w, h, set, frame, 0);
    if (!image || !image->GetSurface())
        return image;
    *made = true;
    // With the game's data complete no stand-in is ever needed; the log says which picture was missing.
    Utils_LogTrace("Stand-in picture for %s frame %d (%d x %d)\n", set, frame, w, h);
    CDirectSurf* surface = image->GetSurface();
    surface->Fill(Blend(colour, PlaceholderRgb(0, 0, 0), 1, 2));
    if (w <= 2 * border || h <= 2 * border)
        border = 0;
    tagRECT inner = { border, border, w - border, h - border };
    surface->FillRect(&inner, colour);
    return image;
}

// Draws text centred in the rectangle on the back page, in the renderer's font "Primary".
void PageText(const char* text, int left, int top, int right, int bottom, int pixels, DWORD colour)
{
    tagRECT r = { left, top, right, bottom };
    Utils_DrawQorTextToPages(text, &r, "Primary", 0, pixels * 64, colour & 0x00FFFFFF, 255, 2, 2, 0x202020, 160, 0,
        QORTEXT_NO_WRAP, 0);
}

} // namespace

CImage* Placeholder_Image(const char* setName, int frame, int w, int h, bool* made)
{
    bool fresh = false;
    CImage* image = Plate(setName, frame, w, h, NameColour(setName ? setName : "", frame > 1 ? frame - 1 : 0),
        w > 8 && h > 8 ? 2 : 0, &fresh);
    if (!fresh)
        return image;
    if (made)
        *made = true;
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

void Placeholder_Frames(const char* setName, int first, int last, int w, int h)
{
    for (int frame = first; frame <= last; frame++)
        Placeholder_Image(setName, frame, w, h);
}

void Placeholder_Label(CImage* image, const char* text, int left, int top, int right, int bottom)
{
    tagRECT rect = { left, top, right, bottom };
    Utils_DrawQorTextToImage(image, text, &rect, "Primary", 0, 896, 0xF0F0F0, 255, 1, 1, 0, 128, 0,
        QORTEXT_LEFT | QORTEXT_NO_WRAP | QORTEXT_CLIP, 0);
}

bool Placeholder_MakeButtonSet(const char* set, int w, int h, const char* label)
{
    CImageMgr* images = g_Kez.GetImageMgr();
    if (!images)
        return false;
    if (images->GetImageSet(set))
        return true;
    const DWORD looks[4] = { PlaceholderRgb(48, 112, 200), PlaceholderRgb(24, 64, 140), PlaceholderRgb(110, 110, 120),
        PlaceholderRgb(80, 150, 235) };
    bool ok = true;
    for (int f = 1; f <= 4; f++) {
        bool made = false;
        CImage* image = Plate(set, f, w, h, looks[f - 1], 3, &made);
        ok = ok && image;
        if (!made || !label || !*label)
            continue;
        // As large as the plate allows, the label kept on one line.
        tagRECT r = { 0, 0, w, h };
        int len = (int)strlen(label);
        int pixels = h > 60 ? 34 : h * 45 / 100;
        if (len * pixels * 62 / 100 > w - 12)
            pixels = (w - 12) * 100 / (62 * len);
        Utils_DrawQorTextToImage(image, label, &r, "Primary", 0, pixels * 64, 0xFFFFFF, 255, 1, 1, 0x202020, 200,
            0, QORTEXT_NO_WRAP, 0);
    }
    return ok;
}

bool Placeholder_MakeDisc(const char* set, int frame, int size, DWORD colour)
{
    CImageMgr* images = g_Kez.GetImageMgr();
    if (!images)
        return false;
    if (images->GetImage(set, frame))
        return true;
    CImage* image = images->AddImage(size, size, set, frame, 0);
    if (!image || !image->GetSurface())
        return false;
    CDirectSurf* s = image->GetSurface();
    s->Fill(0);
    int r = size / 2;
    for (int y = 0; y < size; y++) {
        int dy = y - r;
        int half = 0;
        while ((half + 1) * (half + 1) + dy * dy <= r * r)
            half++;
        if (!half)
            continue;
        // A lighter core gives the disc some depth.
        DWORD c = dy * dy + half * half < r * r / 3 ? Blend(colour, PlaceholderRgb(255, 255, 255), 1, 3) : colour;
        tagRECT row = { r - half, y, r + half, y + 1 };
        s->FillRect(&row, c);
    }
    return true;
}

bool Placeholder_PaintBackPage(const char* title, const char* subtitle, int titleY, DWORD top, DWORD bottom)
{
    if (!g_Kez.GetPageMgr() || !g_Kez.GetPageMgr()->GetBackPage())
        return false;
    CDirectSurf* back = g_Kez.GetPageMgr()->GetBackPage()->GetSurface();
    if (!back)
        return false;
    const int bands = 48, height = 768;
    for (int i = 0; i < bands; i++) {
        tagRECT r = { 0, i * height / bands, 1024, (i + 1) * height / bands };
        back->FillRect(&r, Blend(top, bottom, i, bands - 1));
    }
    if (title)
        PageText(title, 0, titleY - 50, 1024, titleY + 50, 72, PlaceholderRgb(255, 236, 160));
    if (subtitle)
        PageText(subtitle, 0, titleY + 55, 1024, titleY + 95, 24, PlaceholderRgb(230, 230, 240));
    return true;
}
