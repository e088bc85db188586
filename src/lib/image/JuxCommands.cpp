// The image-script commands that make the canvas, draw pictures onto it and change its pixels and
// alpha one by one through the kit's accessors.
#include <new>

#include "lib/image/JuxProcessor.h"
#include "std/LogHook.h"

namespace {

// The kit's size is unsigned; as an int it can be compared with negative script positions and have
// 1 subtracted on an empty canvas without wrapping round.
int Width(const CxImage& image)
{
    return (int)image.GetWidth();
}

int Height(const CxImage& image)
{
    return (int)image.GetHeight();
}

// The kit row of script row y.
long KitRow(const CxImage& image, int y)
{
    // Scripts count rows from the top and the kit from the bottom: with a height of 10, script row
    // 0 is kit row 9. The same sum turns a kit row back into a script row.
    return Height(image) - 1 - y;
}

// Commands that write alpha need both the canvas's alpha layer and the global switch; with either
// missing, the mask-writing commands fail.
bool AlphaReady(const CxImage& image)
{
    return image.AlphaIsValid() && g_bUsePNGAlphaMasksInJuxs;
}

RGBQUAD Colour(int r, int g, int b)
{
    // Each cast keeps only the low eight bits, so 256 would become 0. The reserved byte is set so
    // that no colour built here carries a stray value.
    RGBQUAD c;
    c.rgbRed = (BYTE)r;
    c.rgbGreen = (BYTE)g;
    c.rgbBlue = (BYTE)b;
    c.rgbReserved = 0;
    return c;
}

// Both bounds are inclusive and every channel must fit. Equal bounds match one exact colour, and a
// low bound above its high bound matches nothing.
bool Within(const RGBQUAD& c, const int lo[3], const int hi[3])
{
    return c.rgbRed >= lo[0] && c.rgbRed <= hi[0] && c.rgbGreen >= lo[1] && c.rgbGreen <= hi[1]
        && c.rgbBlue >= lo[2] && c.rgbBlue <= hi[2];
}

BYTE Blend(BYTE src, BYTE dst, int a)
{
    // Alpha 255 gives the source and 0 the canvas. The two parts truncate separately, so the
    // result can fall one short: 100 over 100 at alpha 128 gives 50 + 49 = 99.
    return (BYTE)(src * a / 255 + (255 - a) * dst / 255);
}

// Script positions may be anything atoi reads, so sums with them are taken in 64 bits.
long long Smallest(long long a, long long b, long long c)
{
    long long m = a < b ? a : b;
    return m < c ? m : c;
}

} // namespace

bool CJuxProcessor::CmdStartSize(
    const char* line, int pos, CxImage& image, unsigned long imageType, unsigned long bpp)
{
    int w, h;
    if (!GetInt(line, pos, w) || !GetInt(line, pos, h) || w < 0 || h < 0)
        return false;
    // A zero size is a valid request for an empty canvas; only a negative or unreadable size
    // fails.
    if (w == 0 || h == 0) {
        image.Destroy();
        return true;
    }
    if (!image.Create((unsigned long)w, (unsigned long)h, bpp, imageType)) {
        QorLog_Trace("CJuxProcessor::CmdStartSize - no canvas of %d x %d at %lu bits: %s\n", w, h, bpp,
            image.GetLastError());
        return false;
    }
    return true;
}

bool CJuxProcessor::CmdStartImage(
    const char* line, int pos, CxImage& image, CQorRez* rez, unsigned long imageType, unsigned long bpp)
{
    char name[kWordSize];
    if (!rez || !GetWord(line, pos, name))
        return false;
    CxImage picture;
    if (!LoadImage(rez, name, picture))
        return false;
    // A base picture that does not decode leaves nothing to build on.
    if (!picture.IsValid())
        return false;
    // The canvas takes the picture's size, but its depth and type come from the caller, so the
    // pixels are copied one by one as colours.
    int w = Width(picture), h = Height(picture);
    if (!image.Create((unsigned long)w, (unsigned long)h, bpp, imageType)) {
        QorLog_Trace("CJuxProcessor::CmdStartImage - no canvas of %d x %d for %s: %s\n", w, h, name,
            image.GetLastError());
        return false;
    }
    // The canvas gets an alpha layer only if the picture has one and the switch is on. If the
    // layer cannot be made, the colours are still copied.
    bool alpha = picture.AlphaIsValid() && g_bUsePNGAlphaMasksInJuxs && image.AlphaCreate();
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            // Both images use kit rows, so no row is turned over. The last argument of the colour
            // calls keeps alpha out of them; it is copied separately.
            image.SetPixelColor(x, y, picture.GetPixelColor(x, y, false), false);
            if (alpha)
                image.AlphaSet(x, y, picture.AlphaGet(x, y));
        }
    // Recorded only once the copy is done, so a command that fails adds no dependency.
    AddImageDependancy(name);
    return true;
}

// Shared by the three draw commands. The arguments are read strictly in script order: picture,
// mask name (altMask only), x, y, key colour (trans only), then an optional alpha-copy flag and an
// optional source rectangle.
bool CJuxProcessor::DrawCommon(
    const char* line, int pos, CxImage& image, CQorRez* rez, bool trans, bool altMask)
{
    char name[kWordSize], maskName[kWordSize];
    int x, y;
    unsigned char kr = 0, kg = 0, kb = 0;
    if (!rez || !GetWord(line, pos, name) || (altMask && !GetWord(line, pos, maskName))
        || !GetInt(line, pos, x) || !GetInt(line, pos, y) || (trans && !GetRGB(line, pos, kr, kg, kb)))
        return false;
    int w = Width(image), h = Height(image);
    // A start beyond the right or bottom edge is an error. A negative start is allowed, and the
    // loops skip the part that lies off the canvas.
    if (x >= w || y >= h)
        return false;
    bool copyAlpha = false;
    GetBool(line, pos, copyAlpha);

    CxImage picture, mask;
    if (!LoadImage(rez, name, picture))
        return false;
    if (altMask) {
        if (!LoadImage(rez, maskName, mask))
            return false;
        // The mask is read at the picture's own coordinates, so any difference in size would pair
        // pixels wrongly or read outside the mask.
        if (mask.GetWidth() != picture.GetWidth() || mask.GetHeight() != picture.GetHeight()) {
            QorLog_Trace("CJuxProcessor::CmdDrawAltMask - %s is %lu x %lu but its mask %s is %lu x %lu\n",
                name, picture.GetWidth(), picture.GetHeight(), maskName, mask.GetWidth(), mask.GetHeight());
            return false;
        }
    }
    int pw = Width(picture), ph = Height(picture);
    int sx1 = 0, sy1 = 0, sx2 = pw - 1, sy2 = ph - 1;
    GetXYMinMax(line, pos, sx1, sy1, sx2, sy2, 0, 0, pw - 1, ph - 1);
    // The width is limited by the picture, the room to the right of x and the source rectangle. A
    // 40-wide picture at x 80 on a 100-wide canvas draws 20 columns; at x -10 the count stays 40
    // and the loop skips the first 10.
    int drawnW = (int)Smallest(pw, (long long)w - x, sx2 - sx1 + 1);
    int drawnH = (int)Smallest(ph, (long long)h - y, sy2 - sy1 + 1);

    CxImage& alphaPicture = altMask ? mask : picture;
    // At most one of the two modes is on. Copying replaces the canvas's alpha; blending uses alpha
    // only to mix colours. If a copy is asked for but the canvas has no usable alpha layer, a
    // picture with alpha is blended instead, provided the switch is on.
    bool alphaCopy = copyAlpha && AlphaReady(image) && alphaPicture.AlphaIsValid();
    bool blend = !alphaCopy && alphaPicture.AlphaIsValid() && g_bUsePNGAlphaMasksInJuxs;
    RGBQUAD key = Colour(kr, kg, kb);
    // The drawn area's bottom row takes the source rectangle's bottom row (kit row sy1), and so up.
    for (int j = 0; j < drawnH; ++j) {
        // With y 10 and four rows drawn, j 0 lands on script row 13 and j 3 on row 10, while the
        // source row climbs from sy1.
        long long cy = (long long)y + drawnH - 1 - j;
        if (cy < 0)
            continue;
        long ky = KitRow(image, (int)cy);
        long sy = sy1 + j;
        for (int k = 0; k < drawnW; ++k) {
            long long cx = (long long)x + k;
            if (cx < 0)
                continue;
            long sx = sx1 + k;
            RGBQUAD src = picture.GetPixelColor(sx, sy, false);
            bool keyed = trans && RGBQUADEqual(src, key);
            if (alphaCopy) {
                // In copy mode a pixel of the key colour leaves the canvas colour as it was, yet
                // its alpha is still copied below.
                if (!keyed)
                    image.SetPixelColor(cx, ky, src, false);
                image.AlphaSet(cx, ky, alphaPicture.AlphaGet(sx, sy));
            } else if (keyed) {
                continue;
            } else if (blend) {
                int a = alphaPicture.AlphaGet(sx, sy);
                // Blending reads the canvas as it stands, so the order of draw commands matters.
                // The canvas's own alpha layer is not changed.
                RGBQUAD dst = image.GetPixelColor(cx, ky, false);
                dst.rgbRed = Blend(src.rgbRed, dst.rgbRed, a);
                dst.rgbGreen = Blend(src.rgbGreen, dst.rgbGreen, a);
                dst.rgbBlue = Blend(src.rgbBlue, dst.rgbBlue, a);
                image.SetPixelColor(cx, ky, dst, false);
            } else {
                image.SetPixelColor(cx, ky, src, false);
            }
        }
    }
    AddImageDependancy(name);
    if (altMask)
        AddImageDependancy(maskName);
    return true;
}

bool CJuxProcessor::CmdDraw(const char* line, int pos, CxImage& image, CQorRez* rez)
{
    return DrawCommon(line, pos, image, rez, false, false);
}

bool CJuxProcessor::CmdDrawTrans(const char* line, int pos, CxImage& image, CQorRez* rez)
{
    return DrawCommon(line, pos, image, rez, true, false);
}

bool CJuxProcessor::CmdDrawAltMask(const char* line, int pos, CxImage& image, CQorRez* rez)
{
    return DrawCommon(line, pos, image, rez, false, true);
}

bool CJuxProcessor::CmdFill(const char* line, int pos, CxImage& image)
{
    int r, g, b;
    if (!GetRGB(line, pos, r, g, b))
        return false;
    int w = Width(image), h = Height(image);
    int x1 = 0, y1 = 0, x2 = w - 1, y2 = h - 1;
    // The rectangle is optional: x1 to y2 already hold the whole canvas, and the result of the
    // call is not checked. On an empty canvas the upper bounds are -1, so the loops do not run.
    GetXYMinMax(line, pos, x1, y1, x2, y2, 0, 0, w - 1, h - 1);
    RGBQUAD c = Colour(r, g, b);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            image.SetPixelColor(x, KitRow(image, y), c, false);
    return true;
}

bool CJuxProcessor::CmdSetIfColor(const char* line, int pos, CxImage& image)
{
    int r1, g1, b1, r2, g2, b2;
    if (!GetRGB(line, pos, r1, g1, b1) || !GetRGB(line, pos, r2, g2, b2))
        return false;
    RGBQUAD from = Colour(r1, g1, b1), to = Colour(r2, g2, b2);
    // Every pixel is visited and judged by its colour alone, so kit rows serve without conversion.
    for (long y = 0; y < Height(image); ++y)
        for (long x = 0; x < Width(image); ++x)
            if (RGBQUADEqual(image.GetPixelColor(x, y, false), from))
                image.SetPixelColor(x, y, to, false);
    return true;
}

bool CJuxProcessor::CmdSetIfNotColor(const char* line, int pos, CxImage& image)
{
    int r1, g1, b1, r2, g2, b2;
    if (!GetRGB(line, pos, r1, g1, b1) || !GetRGB(line, pos, r2, g2, b2))
        return false;
    RGBQUAD keep = Colour(r1, g1, b1), to = Colour(r2, g2, b2);
    for (long y = 0; y < Height(image); ++y)
        for (long x = 0; x < Width(image); ++x)
            if (!RGBQUADEqual(image.GetPixelColor(x, y, false), keep))
                image.SetPixelColor(x, y, to, false);
    return true;
}

bool CJuxProcessor::CmdSetIfColorAndOnEdge(const char* line, int pos, CxImage& image)
{
    int r1, g1, b1, r2, g2, b2;
    if (!GetRGB(line, pos, r1, g1, b1) || !GetRGB(line, pos, r2, g2, b2))
        return false;
    RGBQUAD from = Colour(r1, g1, b1), to = Colour(r2, g2, b2);
    long w = Width(image), h = Height(image);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
            if ((x == 0 || y == 0 || x == w - 1 || y == h - 1)
                && RGBQUADEqual(image.GetPixelColor(x, y, false), from))
                image.SetPixelColor(x, y, to, false);
    return true;
}

bool CJuxProcessor::CmdSetIfColorAndNearColor(const char* line, int pos, CxImage& image)
{
    long w = Width(image), h = Height(image);
    int r1, g1, b1, r2, g2, b2, r3, g3, b3;
    // A canvas needs at least three pixels each way to have an inner pixel with all eight
    // neighbours.
    if (w <= 2 || h <= 2 || !GetRGB(line, pos, r1, g1, b1) || !GetRGB(line, pos, r2, g2, b2)
        || !GetRGB(line, pos, r3, g3, b3))
        return false;
    // The first colour is looked for in the neighbours, the second in the centre, and it is the
    // neighbours that take the third.
    RGBQUAD near = Colour(r1, g1, b1), centre = Colour(r2, g2, b2), to = Colour(r3, g3, b3);
    // Changes show at once: a neighbour recoloured by an earlier centre is seen as changed.
    for (long y = 1; y < h - 1; ++y)
        for (long x = 1; x < w - 1; ++x) {
            if (!RGBQUADEqual(image.GetPixelColor(x, y, false), centre))
                continue;
            for (long dy = -1; dy <= 1; ++dy)
                for (long dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && RGBQUADEqual(image.GetPixelColor(x + dx, y + dy, false), near))
                        image.SetPixelColor(x + dx, y + dy, to, false);
        }
    return true;
}

bool CJuxProcessor::CmdFlipInRegion(const char* line, int pos, CxImage& image)
{
    int w = Width(image), h = Height(image);
    int x1, y1, x2, y2;
    // Unlike the fill, this command fails when the region cannot be read, and the corners have no
    // defaults.
    if (!GetXYMinMax(line, pos, x1, y1, x2, y2, 0, 0, w - 1, h - 1))
        return false;
    // Rows are swapped from the outside in: for rows 2 to 6, 2 trades with 6 and 3 with 5, while 4
    // stays. Running past the middle would swap them back. Only colours move, not alpha.
    for (int top = y1, bottom = y2; top < bottom; ++top, --bottom)
        for (int x = x1; x <= x2; ++x) {
            long a = KitRow(image, top), b = KitRow(image, bottom);
            RGBQUAD ca = image.GetPixelColor(x, a, false);
            image.SetPixelColor(x, a, image.GetPixelColor(x, b, false), false);
            image.SetPixelColor(x, b, ca, false);
        }
    return true;
}

bool CJuxProcessor::CmdMirrorInRegion(const char* line, int pos, CxImage& image)
{
    int w = Width(image), h = Height(image);
    int x1, y1, x2, y2;
    if (!GetXYMinMax(line, pos, x1, y1, x2, y2, 0, 0, w - 1, h - 1))
        return false;
    // Columns are exchanged in pairs until they meet, so the middle one of an odd width is left
    // alone.
    for (int left = x1, right = x2; left < right; ++left, --right)
        for (int y = y1; y <= y2; ++y) {
            long ky = KitRow(image, y);
            RGBQUAD cl = image.GetPixelColor(left, ky, false);
            image.SetPixelColor(left, ky, image.GetPixelColor(right, ky, false), false);
            image.SetPixelColor(right, ky, cl, false);
        }
    return true;
}

// Maps each channel in a straight line so that the low bound becomes the first colour and the high
// bound the second. Pixels with any channel outside the bounds are left alone.
bool CJuxProcessor::CmdRecolorRange(const char* line, int pos, CxImage& image)
{
    int from[3], to[3], lo[3] = { 0, 0, 0 }, hi[3] = { 255, 255, 255 };
    if (!GetRGB(line, pos, from[0], from[1], from[2]) || !GetRGB(line, pos, to[0], to[1], to[2]))
        return false;
    // The bounds are optional; without them the full 0 to 255 range applies. The upper bound is
    // looked for only after a lower one was read.
    if (GetRGB(line, pos, lo[0], lo[1], lo[2]))
        GetRGB(line, pos, hi[0], hi[1], hi[2]);
    int w = Width(image), h = Height(image);
    int x1 = 0, y1 = 0, x2 = w - 1, y2 = h - 1;
    GetXYMinMax(line, pos, x1, y1, x2, y2, 0, 0, w - 1, h - 1);
    double slope[3], offset[3];
    for (int c = 0; c < 3; ++c)
        if (hi[c] != lo[c]) {
            // With bounds 50 to 150 and colours 0 to 200 the slope is 2 and the offset -100, so a
            // channel of 100 becomes 100 and one of 150 becomes 200.
            slope[c] = (double)(to[c] - from[c]) / (hi[c] - lo[c]);
            offset[c] = from[c] - slope[c] * lo[c];
        }
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            long ky = KitRow(image, y);
            RGBQUAD p = image.GetPixelColor(x, ky, false);
            if (!Within(p, lo, hi))
                continue;
            BYTE* channel[3] = { &p.rgbRed, &p.rgbGreen, &p.rgbBlue };
            for (int c = 0; c < 3; ++c) {
                // Equal bounds have no slope, and the entries above were left unset; the channel
                // then takes the first colour's value. Otherwise the fraction is cut off.
                int v = hi[c] == lo[c] ? from[c] : (int)(*channel[c] * slope[c] + offset[c]);
                *channel[c] = (BYTE)(v < 0 ? 0 : v > 255 ? 255 : v);
            }
            image.SetPixelColor(x, ky, p, false);
        }
    return true;
}

bool CJuxProcessor::CmdTranslate(const char* line, int pos, CxImage& image)
{
    int dx, dy;
    if (!GetInt(line, pos, dx) || !GetInt(line, pos, dy))
        return false;
    int w = Width(image), h = Height(image);
    int x1 = 0, y1 = 0, x2 = w - 1, y2 = h - 1;
    GetXYMinMax(line, pos, x1, y1, x2, y2, 0, 0, w - 1, h - 1);
    int r, g, b;
    // The fill colour and the alpha value are separate options: what was not given is not written
    // to the uncovered places.
    bool hasFill = GetRGB(line, pos, r, g, b);
    unsigned char alphaValue = 0;
    bool hasAlpha = GetUnsignedChar(line, pos, alphaValue);
    // An empty canvas has nothing to move and counts as success, but only after the two offsets
    // were read.
    if (w <= 0 || h <= 0)
        return true;

    // The pixels move from a snapshot, so no moved pixel is moved twice.
    bool alphaMode = AlphaReady(image);
    // The size is widened before multiplying. Both snapshots are held in kit rows, so reads from
    // them must convert the script row first.
    RGBQUAD* colours = new (std::nothrow) RGBQUAD[(size_t)w * h];
    unsigned char* alphas = alphaMode ? new (std::nothrow) unsigned char[(size_t)w * h] : nullptr;
    if (!colours || (alphaMode && !alphas)) {
        QorLog_Trace("CJuxProcessor::CmdTranslate - out of memory for a %d x %d snapshot\n", w, h);
        // Either pointer may be null here, which delete[] accepts, so one path covers both
        // failures.
        delete[] colours;
        delete[] alphas;
        return false;
    }
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            colours[y * w + x] = image.GetPixelColor(x, y, false);
            if (alphaMode)
                alphas[y * w + x] = image.AlphaGet(x, y);
        }
    // r, g and b are not set when no fill was read, so they are used only behind hasFill.
    RGBQUAD fill = Colour(hasFill ? r : 0, hasFill ? g : 0, hasFill ? b : 0);
    for (int y = y2; y >= y1; --y)
        for (int x = x1; x <= x2; ++x) {
            long long tx = (long long)x + dx, ty = (long long)y + dy;
            if (tx >= 0 && tx < w && ty >= 0 && ty < h) {
                long from = KitRow(image, y) * w + x;
                image.SetPixelColor((long)tx, KitRow(image, (int)ty), colours[from], false);
                if (alphaMode)
                    image.AlphaSet((long)tx, KitRow(image, (int)ty), alphas[from]);
                continue;
            }
            // What leaves one side uncovers the other: the wrapped place takes the fill.
            if (tx < 0)
                tx += w;
            else if (tx >= w)
                tx -= w;
            if (ty < 0)
                ty += h;
            else if (ty >= h)
                ty -= h;
            // Only one canvas width or height is added or taken off, so a larger offset can still
            // point outside and is dropped.
            if (tx < 0 || tx >= w || ty < 0 || ty >= h)
                continue;
            if (hasFill)
                image.SetPixelColor((long)tx, KitRow(image, (int)ty), fill, false);
            if (hasAlpha)
                image.AlphaSet((long)tx, KitRow(image, (int)ty), alphaValue);
        }
    delete[] colours;
    delete[] alphas;
    return true;
}

bool CJuxProcessor::CmdCreateMask(const char*, int, CxImage& image)
{
    // An alpha layer that already exists is kept with its contents, so repeating the command does
    // no harm to earlier mask work.
    return image.AlphaIsValid() || image.AlphaCreate();
}

bool CJuxProcessor::CmdFillMask(const char* line, int pos, CxImage& image)
{
    unsigned char a;
    if (!GetUnsignedChar(line, pos, a) || !AlphaReady(image))
        return false;
    int w = Width(image), h = Height(image);
    int x1 = 0, y1 = 0, x2 = w - 1, y2 = h - 1;
    GetXYMinMax(line, pos, x1, y1, x2, y2, 0, 0, w - 1, h - 1);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            image.AlphaSet(x, KitRow(image, y), a);
    return true;
}

bool CJuxProcessor::CmdSetMaskIfColor(const char* line, int pos, CxImage& image)
{
    unsigned char a;
    int lo[3], hi[3];
    if (!GetUnsignedChar(line, pos, a) || !GetRGB(line, pos, lo[0], lo[1], lo[2]) || !AlphaReady(image))
        return false;
    // With no second colour the range shrinks to the first, so only an exact match sets the mask.
    if (!GetRGB(line, pos, hi[0], hi[1], hi[2]))
        hi[0] = lo[0], hi[1] = lo[1], hi[2] = lo[2];
    int w = Width(image), h = Height(image);
    int x1 = 0, y1 = 0, x2 = w - 1, y2 = h - 1;
    GetXYMinMax(line, pos, x1, y1, x2, y2, 0, 0, w - 1, h - 1);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (Within(image.GetPixelColor(x, KitRow(image, y), false), lo, hi))
                image.AlphaSet(x, KitRow(image, y), a);
    return true;
}

bool CJuxProcessor::CmdComputeMaskFromColor(const char* line, int pos, CxImage& image)
{
    // Nine required numbers: three factors, three addends and three divisors, each group in the
    // order red, green, blue.
    int k[9];
    for (int& v : k)
        if (!GetInt(line, pos, v))
            return false;
    const int *mul = k, *add = k + 3, *div = k + 6;
    int lo[3], hi[3];
    // The divisors are checked before any pixel is touched, so a zero fails the command with the
    // mask unchanged.
    if (div[0] == 0 || div[1] == 0 || div[2] == 0 || !GetRGB(line, pos, lo[0], lo[1], lo[2])
        || !AlphaReady(image))
        return false;
    if (!GetRGB(line, pos, hi[0], hi[1], hi[2]))
        hi[0] = lo[0], hi[1] = lo[1], hi[2] = lo[2];
    int w = Width(image), h = Height(image);
    int x1 = 0, y1 = 0, x2 = w - 1, y2 = h - 1;
    GetXYMinMax(line, pos, x1, y1, x2, y2, 0, 0, w - 1, h - 1);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            long ky = KitRow(image, y);
            RGBQUAD p = image.GetPixelColor(x, ky, false);
            if (!Within(p, lo, hi))
                continue;
            // Wide enough that a script's factors cannot overflow.
            long long sum = ((long long)p.rgbRed * mul[0] + add[0]) / div[0]
                + ((long long)p.rgbGreen * mul[1] + add[1]) / div[1]
                + ((long long)p.rgbBlue * mul[2] + add[2]) / div[2];
            // The mask value is the mean of the three channel results, held to 0 to 255. With
            // factors 1, addends 0 and divisors 1, the colour 30, 60, 90 gives 180 / 3 = 60.
            long long a = sum / 3;
            image.AlphaSet(x, ky, (unsigned char)(a < 0 ? 0 : a > 255 ? 255 : a));
        }
    return true;
}
