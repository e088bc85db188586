// Plain stand-in pictures; see Placeholders.h.
#include "game/shell/Placeholders.h"

#include <cstring>

#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/VirtPage.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsDraw.h"
#include "lib/font/QorText.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/win/Rect.h"

namespace {

// The renderer takes 0x00BBGGRR.
unsigned long TextColour(DWORD c)
{
    return c & 0x00FFFFFF;
}

// Mixes a towards b by num/den, one colour byte at a time, and forces the top byte to 0xFF
// whatever the inputs hold. The bytes are taken as int so that a falling channel works: 200
// towards 100 at 1/2 gives 200 + (-100) * 1 / 2 = 150. den must not be zero.
DWORD Blend(DWORD a, DWORD b, int num, int den)
{
    DWORD out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= (DWORD)(ca + (cb - ca) * num / den) << shift;
    }
    return out;
}

} // namespace

void Placeholder_Text(const char* text, int left, int top, int right, int bottom, int pixels, DWORD colour)
{
    tagRECT r = { left, top, right, bottom };
    Utils_DrawQorTextToPages(text, &r, "Primary", 0, pixels * 64, TextColour(colour), 255, 2, 2, 0x202020, 160, 0,
        QORTEXT_NO_WRAP, 0);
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
        // Both edges come from the same formula, so each band starts where the one before ended:
        // 768 / 48 gives 16 rows, band 1 covering 16 to 32.
        tagRECT r = { 0, i * height / bands, 1024, (i + 1) * height / bands };
        // Dividing by bands - 1 makes band 0 exactly top and band 47 exactly bottom.
        back->FillRect(&r, Blend(top, bottom, i, bands - 1));
    }
    if (title)
        Placeholder_Text(title, 0, titleY - 50, 1024, titleY + 50, 72, PlaceholderRgb(255, 236, 160));
    if (subtitle)
        Placeholder_Text(subtitle, 0, titleY + 55, 1024, titleY + 95, 24, PlaceholderRgb(230, 230, 240));
    return true;
}

// A frame already in the set counts as success and keeps its own size, colour and label. A null or
// empty label leaves the plate plain.
bool Placeholder_MakeImage(const char* set, int frame, int w, int h, DWORD colour, const char* label)
{
    CImageMgr* images = g_Kez.GetImageMgr();
    if (!images)
        return false;
    if (images->GetImage(set, frame))
        return true;
    CImage* image = images->AddImage(w, h, set, frame, 0);
    if (!image || !image->GetSurface())
        return false;
    CDirectSurf* s = image->GetSurface();
    // The half-dark fill goes first; the inner rectangle then covers all but a 3-pixel border.
    s->Fill(Blend(colour, PlaceholderRgb(0, 0, 0), 1, 2));
    tagRECT inner = { 3, 3, w - 3, h - 3 };
    s->FillRect(&inner, colour);
    if (label && *label) {
        tagRECT r = { 0, 0, w, h };
        // As large as the plate allows, the label kept on one line.
        int len = (int)strlen(label);
        int pixels = h > 60 ? 34 : h * 45 / 100;
        // Takes a letter as 62% of the text size wide and leaves 12 pixels spare. On a 120 x 36
        // plate the size starts at 16; 12 letters need 119, over 108, so it drops to 10800 / 744 =
        // 14.
        if (len * pixels * 62 / 100 > w - 12)
            pixels = (w - 12) * 100 / (62 * len);
        Utils_DrawQorTextToImage(image, label, &r, "Primary", 0, pixels * 64, 0xFFFFFF, 255, 1, 1, 0x202020, 200,
            0, QORTEXT_NO_WRAP, 0);
    }
    return true;
}

bool Placeholder_MakeButtonSet(const char* set, int w, int h, const char* label)
{
    CImageMgr* images = g_Kez.GetImageMgr();
    if (!images)
        return false;
    // Only the set's presence is tested, so a set lacking some of the four frames is left as it
    // is.
    if (images->GetImageSet(set))
        return true;
    const DWORD looks[4] = { PlaceholderRgb(48, 112, 200), PlaceholderRgb(24, 64, 140), PlaceholderRgb(110, 110, 120),
        PlaceholderRgb(80, 150, 235) };
    bool ok = true;
    // The call stands before && so that one failed frame does not stop the later ones from being
    // made.
    for (int f = 1; f <= 4; f++)
        ok = Placeholder_MakeImage(set, f, w, h, looks[f - 1], label) && ok;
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
        // Finds the widest half-row within the radius: with r = 10 and dy = 6, half stops at 8,
        // since 64 + 36 = 100.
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
