// The image-script commands that write text onto the canvas with the game's text renderer, and the
// picture that an information file may put in a text's place.
#include <climits>
#include <cstring>
#include <strings.h>

#include "lib/font/QorFont.h"
#include "lib/font/QorText.h"
#include "lib/image/JuxProcessor.h"
#include "lib/info/QorInfo.h"
#include "std/LogHook.h"

namespace {

// The layout of one text line, as the script gives it and the information file overrides it.
struct JuxTextLayout {
    // Canvas pixels from the top left, x2 and y2 inclusive: the whole canvas is 0, 0, w - 1, h -
    // 1.
    int x1, y1, x2, y2;
    char font[CJuxProcessor::kWordSize];
    int sizeX, sizeY;
    unsigned char red, green, blue, opacity;
    int shadowX, shadowY;
    unsigned char shadowRed, shadowGreen, shadowBlue, shadowOpacity;
    int lineSpacing, spacingAdj;
    char horiz[CJuxProcessor::kWordSize], vert[CJuxProcessor::kWordSize];
    char wrap[CJuxProcessor::kWordSize], noAntiAlias[CJuxProcessor::kWordSize];
    int imageAdjX, imageAdjY;
    const char* image; // the information file's picture in the text's place, or null
};

// Scaling the font down until the text fits its rectangle less the borders; 1/64 pixel throughout.
struct JuxTextFit {
    bool enabled = false;
    int increment = 64;
    int minSize = 64;
    int top = 0, bottom = 0, left = 0, right = 0;
};

void CopyWord(char* to, const char* from)
{
    strncpy(to, from, CJuxProcessor::kWordSize - 1);
    to[CJuxProcessor::kWordSize - 1] = '\0';
}

// The current value doubles as the default, so a parameter that is present but holds no number
// leaves the script's value standing.
void OverrideInt(const CQorInfoElem* e, const char* name, int& value)
{
    if (e->GetParam(name))
        value = e->GetValInt(name, value);
}

void OverrideByte(const CQorInfoElem* e, const char* name, unsigned char& value)
{
    if (e->GetParam(name))
        value = (unsigned char)e->GetValInt(name, value);
}

// The empty default keeps a null pointer away from CopyWord. An empty word also undoes the
// script's choice, since Flags sets no bit for it.
void OverrideWord(const CQorInfoElem* e, const char* name, char* word)
{
    if (e->GetParam(name))
        CopyWord(word, e->GetVal(name, ""));
}

void ApplyOverrides(const CQorInfoElem* e, JuxTextLayout& t)
{
    OverrideInt(e, "xmin_abs", t.x1);
    OverrideInt(e, "ymin_abs", t.y1);
    OverrideInt(e, "xmax_abs", t.x2);
    OverrideInt(e, "ymax_abs", t.y2);
    // The relative values are added after the absolute ones, so both may be given: xmin_abs=100
    // with xmin_rel=-5 puts the left edge at 95, and xmin_rel=-5 alone shifts the script's edge.
    t.x1 += e->GetValInt("xmin_rel", 0);
    t.y1 += e->GetValInt("ymin_rel", 0);
    t.x2 += e->GetValInt("xmax_rel", 0);
    t.y2 += e->GetValInt("ymax_rel", 0);
    OverrideWord(e, "font_name", t.font);
    OverrideInt(e, "font_size_x", t.sizeX);
    OverrideInt(e, "font_size_y", t.sizeY);
    OverrideByte(e, "font_color_red", t.red);
    OverrideByte(e, "font_color_green", t.green);
    OverrideByte(e, "font_color_blue", t.blue);
    OverrideByte(e, "font_opacity", t.opacity);
    OverrideInt(e, "font_shadow_x", t.shadowX);
    OverrideInt(e, "font_shadow_y", t.shadowY);
    OverrideByte(e, "font_shadow_color_red", t.shadowRed);
    OverrideByte(e, "font_shadow_color_green", t.shadowGreen);
    OverrideByte(e, "font_shadow_color_blue", t.shadowBlue);
    OverrideByte(e, "font_shadow_opacity", t.shadowOpacity);
    OverrideInt(e, "line_spacing", t.lineSpacing);
    OverrideInt(e, "spacing_adj", t.spacingAdj);
    OverrideWord(e, "horiz_center", t.horiz);
    OverrideWord(e, "vert_center", t.vert);
    OverrideWord(e, "word_wrap", t.wrap);
    OverrideWord(e, "disable_anti_aliasing", t.noAntiAlias);
    t.imageAdjX = e->GetValInt("image_adj_x", 0);
    t.imageAdjY = e->GetValInt("image_adj_y", 0);
    t.image = e->GetParam("image") ? e->GetVal("image", nullptr) : nullptr;
}

// Called first for the shared defaults and then for the text's own element: what an element leaves
// out keeps the value from the call before.
void ReadFit(const CQorInfoElem* e, JuxTextFit& fit)
{
    if (!e)
        return;
    fit.enabled = e->GetValBool("scale_font_to_fit_rect_enabled", fit.enabled);
    OverrideInt(e, "scale_font_to_fit_rect_increment", fit.increment);
    OverrideInt(e, "scale_font_to_fit_rect_min_font_size", fit.minSize);
    OverrideInt(e, "scale_font_to_fit_rect_top_border", fit.top);
    OverrideInt(e, "scale_font_to_fit_rect_bottom_border", fit.bottom);
    OverrideInt(e, "scale_font_to_fit_rect_left_border", fit.left);
    OverrideInt(e, "scale_font_to_fit_rect_right_border", fit.right);
}

// Centring has no bit: a word that names neither side, the empty one included, leaves both bits
// clear, and DrawImageInsteadOfText reads that as centred. Likewise the bits against wrapping and
// anti-aliasing stay clear unless the words are FALSE and TRUE.
unsigned int Flags(const JuxTextLayout& t)
{
    unsigned int flags = 0;
    if (strcasecmp(t.horiz, "LEFT") == 0)
        flags |= QORTEXT_LEFT;
    else if (strcasecmp(t.horiz, "RIGHT") == 0)
        flags |= QORTEXT_RIGHT;
    if (strcasecmp(t.vert, "TOP") == 0)
        flags |= QORTEXT_TOP;
    else if (strcasecmp(t.vert, "BOTTOM") == 0)
        flags |= QORTEXT_BOTTOM;
    if (strcasecmp(t.wrap, "FALSE") == 0)
        flags |= QORTEXT_NO_WRAP;
    if (strcasecmp(t.noAntiAlias, "TRUE") == 0)
        flags |= QORTEXT_NO_ANTIALIAS;
    return flags;
}

// Red goes in the lowest byte: 1, 2, 3 becomes 1 + 512 + 196608 = 197121.
unsigned long Rgb(unsigned char r, unsigned char g, unsigned char b)
{
    return r + 256ul * g + 65536ul * b;
}

// Lowers the font sizes until a measurement fits the rectangle less the borders, both sizes reach the
// minimum, or measuring fails.
void FitText(CQorText* text, const char* id, JuxTextLayout& t, const JuxTextFit& fit, unsigned int flags)
{
    // An increment of 0 or less would never get smaller.
    if (fit.increment <= 0)
        return;
    // Each step measures the whole text; a tiny increment from a huge size stops after this many.
    for (int step = 0; step < 4096; step++) {
        // Measuring writes the text's extent back into these four, so each round starts from fresh
        // copies and the layout's own rectangle stays intact for the comparison and the drawing.
        int l = t.x1, tp = t.y1, r = t.x2, b = t.y2;
        if (!text->DrawByID((CxImage*)nullptr, id, l, tp, r, b, t.font, t.sizeX, t.sizeY,
                Rgb(t.red, t.green, t.blue), t.opacity, t.shadowX, t.shadowY,
                Rgb(t.shadowRed, t.shadowGreen, t.shadowBlue), t.shadowOpacity, t.lineSpacing,
                flags | QORTEXT_REPORT, t.spacingAdj))
            return;
        // Borders become whole pixels, rounded towards zero: a left border of 640 asks for 10 free
        // pixels, one of 100 for 1.
        if (l >= t.x1 + fit.left / 64 && tp >= t.y1 + fit.top / 64 && r <= t.x2 - fit.right / 64
            && b <= t.y2 - fit.bottom / 64)
            return;
        // A size of 0 or less is left alone. Otherwise it stops at the minimum: 100 less 64 is 36,
        // which becomes 64 with the default settings.
        if (t.sizeX > 0 && (t.sizeX -= fit.increment) < fit.minSize)
            t.sizeX = fit.minSize;
        if (t.sizeY > 0 && (t.sizeY -= fit.increment) < fit.minSize)
            t.sizeY = fit.minSize;
        // At the minimum no further measurement is made; the caller draws at that size whether or
        // not the text fits.
        if (t.sizeX <= fit.minSize && t.sizeY <= fit.minSize)
            return;
    }
}

} // namespace

// When the four pointers are given, they hold a rectangle and the line carries two offsets to move
// it by; otherwise the line carries the rectangle itself. Id, position, font and sizes are
// required, and the rest is optional. The caller's rectangle is read but not changed.
bool CJuxProcessor::CmdText(const char* line, int pos, CxImage& image, CQorText* text, CQorRez* rez, int* x1,
    int* y1, int* x2, int* y2)
{
    int w = (int)image.GetWidth(), h = (int)image.GetHeight();
    if (!text || w <= 0 || h <= 0)
        return false;
    char id[kWordSize];
    JuxTextLayout t;
    if (!GetWord(line, pos, id))
        return false;
    if (x1 && y1 && x2 && y2) {
        int dx, dy;
        if (!GetInt(line, pos, dx) || !GetInt(line, pos, dy))
            return false;
        // The offsets are the script's own numbers: a rectangle they would push past the range of an
        // int is refused rather than wrapped round onto the canvas.
        long long sums[4] = { (long long)*x1 + dx, (long long)*y1 + dy, (long long)*x2 + dx, (long long)*y2 + dy };
        // With x2 at 99, an offset of 2147483647 gives 2147483746, which fits the 64-bit sum but
        // not an int, so the command fails.
        for (long long v : sums)
            if (v < INT_MIN || v > INT_MAX) {
                QorLog_Trace("CJuxProcessor::CmdText - text %s offset %d %d leaves the coordinate range\n", id, dx, dy);
                return false;
            }
        t.x1 = (int)sums[0];
        t.y1 = (int)sums[1];
        t.x2 = (int)sums[2];
        t.y2 = (int)sums[3];
    } else if (!GetXYMinMax(line, pos, t.x1, t.y1, t.x2, t.y2, 0, 0, w - 1, h - 1)) {
        return false;
    }
    if (!GetWord(line, pos, t.font) || !GetInt(line, pos, t.sizeX) || !GetInt(line, pos, t.sizeY))
        return false;
    // Defaults come first because the results of the reads below are ignored: a line that ends
    // after the sizes would otherwise leave these fields unset.
    t.red = t.green = t.blue = 255;
    t.opacity = 85;
    t.shadowX = t.shadowY = 0;
    t.shadowRed = t.shadowGreen = t.shadowBlue = 0;
    t.shadowOpacity = 127;
    t.lineSpacing = t.spacingAdj = 0;
    t.horiz[0] = t.vert[0] = t.wrap[0] = t.noAntiAlias[0] = '\0';
    t.imageAdjX = t.imageAdjY = 0;
    t.image = nullptr;
    GetRGB(line, pos, t.red, t.green, t.blue);
    GetUnsignedChar(line, pos, t.opacity);
    GetInt(line, pos, t.shadowX);
    GetInt(line, pos, t.shadowY);
    GetRGB(line, pos, t.shadowRed, t.shadowGreen, t.shadowBlue);
    GetUnsignedChar(line, pos, t.shadowOpacity);
    GetInt(line, pos, t.lineSpacing);
    GetWord(line, pos, t.horiz);
    GetWord(line, pos, t.vert);
    GetWord(line, pos, t.wrap);
    GetInt(line, pos, t.spacingAdj);
    GetWord(line, pos, t.noAntiAlias);

    JuxTextFit fit;
    if (CQorInfo* info = text->GetQorInfo()) {
        // A null key selects the first text_defaults element. Just its fitting settings are used;
        // layout parameters in it have no effect.
        ReadFit(info->GetElem("text_defaults", nullptr, nullptr, true), fit);
        if (const CQorInfoElem* e = info->GetElem("text", "id", id, true)) {
            ApplyOverrides(e, t);
            ReadFit(e, fit);
        }
    }
    // The script's numbers as the text renderer takes them, so that fitting starts from the size drawn.
    auto bound = [](int v, int limit) { return v > limit ? limit : v < -limit ? -limit : v; };
    // This follows the overrides so that numbers from the information file are bounded as well.
    t.sizeX = CQorFont::BoundSize(t.sizeX);
    t.sizeY = CQorFont::BoundSize(t.sizeY);
    t.shadowX = bound(t.shadowX, QORTEXT_MAX_OFFSET);
    t.shadowY = bound(t.shadowY, QORTEXT_MAX_OFFSET);
    t.lineSpacing = bound(t.lineSpacing, QORTEXT_MAX_OFFSET);
    t.spacingAdj = bound(t.spacingAdj, QORTEXT_MAX_OFFSET * 64);
    unsigned int flags = Flags(t);
    // A replacement picture skips the fitting and is itself recorded as the dependency, instead of
    // the text id.
    if (t.image)
        return DrawImageInsteadOfText(
            image, t.image, t.x1, t.y1, t.x2, t.y2, flags, rez, t.imageAdjX, t.imageAdjY);
    if (fit.enabled)
        FitText(text, id, t, fit, flags);
    bool drawn = text->DrawByID(&image, id, t.x1, t.y1, t.x2, t.y2, t.font, t.sizeX, t.sizeY,
        Rgb(t.red, t.green, t.blue), t.opacity, t.shadowX, t.shadowY,
        Rgb(t.shadowRed, t.shadowGreen, t.shadowBlue), t.shadowOpacity, t.lineSpacing, flags, t.spacingAdj);
    AddTextIDDependancy(id);
    return drawn;
}

// Hands CmdText the whole canvas as the rectangle, so the line starts with an id and two offsets.
// On a canvas of 100 by 50, offsets 5 and -3 give 5, -3, 104, 46.
bool CJuxProcessor::CmdTextAllImg(const char* line, int pos, CxImage& image, CQorText* text, CQorRez* rez)
{
    int x1 = 0, y1 = 0, x2 = (int)image.GetWidth() - 1, y2 = (int)image.GetHeight() - 1;
    return CmdText(line, pos, image, text, rez, &x1, &y1, &x2, &y2);
}

// Here y counts from the top of the canvas, while CxImage counts rows from the bottom. The
// picture's lowest row goes to y2 and the copy works upwards, so a clipped bottom costs the
// picture its top rows: 20 rows placed at y = 90 on a canvas 100 high arrive with y2 = 99, and the
// lowest ten fill rows 99 to 90.
void CJuxProcessor::CopyColoursBottomAligned(
    CxImage& image, CxImage& picture, long long x, long long y, int x2, int y2)
{
    long long w = image.GetWidth(), h = image.GetHeight();
    long long pw = picture.GetWidth(), ph = picture.GetHeight();
    for (long long j = 0; j <= y2 - y && j < ph; ++j) {
        long long cy = y2 - j;
        // The caller cuts just the right and bottom edges, so whatever lies above or left of the
        // canvas is skipped here.
        if (cy < 0 || cy >= h)
            continue;
        for (long long k = 0; k <= x2 - x && k < pw; ++k) {
            long long cx = x + k;
            if (cx < 0 || cx >= w)
                continue;
            // The false arguments leave alpha out of the copy, so the canvas keeps its own.
            image.SetPixelColor(
                (long)cx, (long)(h - 1 - cy), picture.GetPixelColor((long)k, (long)j, false), false);
        }
    }
}

bool CJuxProcessor::DrawImageInsteadOfText(CxImage& image, const char* name, int x1, int y1, int x2, int y2,
    unsigned int flags, CQorRez* rez, int adjX, int adjY)
{
    CxImage picture;
    if (!LoadImage(rez, name, picture))
        return false;
    // The rectangle and adjustments may come from an information file: sums are taken in 64 bits and
    // a placement wholly off the canvas draws nothing.
    long long pw = picture.GetWidth(), ph = picture.GetHeight();
    // Without a side flag the picture is centred: for x1 = 0, x2 = 99 and a width of 20, x is 0 +
    // 49 - 10 = 39.
    long long x = flags & QORTEXT_LEFT ? x1 : flags & QORTEXT_RIGHT ? x2 - pw : x1 + (x2 - x1) / 2 - pw / 2;
    long long y = flags & QORTEXT_TOP ? y1 : flags & QORTEXT_BOTTOM ? y2 - ph : y1 + (y2 - y1) / 2 - ph / 2;
    x += adjX;
    y += adjY;
    long long right = x + pw - 1, bottom = y + ph - 1;
    if (right > (long long)image.GetWidth() - 1)
        right = (long long)image.GetWidth() - 1;
    if (bottom > (long long)image.GetHeight() - 1)
        bottom = (long long)image.GetHeight() - 1;
    // A picture that starts beyond the far edge shows as x > right: at x = 120 on a canvas 100
    // wide, right drops from 139 to 99. This counts as success, and the dependency is still
    // recorded.
    if (right < 0 || bottom < 0 || x > right || y > bottom) {
        AddImageDependancy(name);
        return true;
    }
    CopyColoursBottomAligned(image, picture, x, y, (int)right, (int)bottom);
    AddImageDependancy(name);
    return true;
}
