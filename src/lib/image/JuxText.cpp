// The image-script commands that write text onto the canvas, and the picture that an information
// file may put in a text's place.
#include "lib/image/JuxProcessor.h"
#include "lib/std/LogHook.h"

namespace {

// Alignment flags of the text renderer that place a picture drawn instead of a text.
constexpr unsigned int kAlignTop = 1;
constexpr unsigned int kAlignBottom = 2;
constexpr unsigned int kAlignLeft = 4;
constexpr unsigned int kAlignRight = 8;

} // namespace

bool CJuxProcessor::CmdText(const char*, int, CxImage&, CQorText*, CQorRez*, int*, int*, int*, int*)
{
    // The text renderer is not part of the library yet; a text line draws nothing.
    QorLog_Trace("CJuxProcessor::CmdText - no text renderer to draw with\n");
    return false;
}

bool CJuxProcessor::CmdTextAllImg(const char* line, int pos, CxImage& image, CQorText* text, CQorRez* rez)
{
    int x1 = 0, y1 = 0, x2 = (int)image.GetWidth() - 1, y2 = (int)image.GetHeight() - 1;
    return CmdText(line, pos, image, text, rez, &x1, &y1, &x2, &y2);
}

void CJuxProcessor::CopyColoursBottomAligned(
    CxImage& image, CxImage& picture, long long x, long long y, int x2, int y2)
{
    long long w = image.GetWidth(), h = image.GetHeight();
    long long pw = picture.GetWidth(), ph = picture.GetHeight();
    for (long long j = 0; j <= y2 - y && j < ph; ++j) {
        long long cy = y2 - j;
        if (cy < 0 || cy >= h)
            continue;
        for (long long k = 0; k <= x2 - x && k < pw; ++k) {
            long long cx = x + k;
            if (cx < 0 || cx >= w)
                continue;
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
    long long x = flags & kAlignLeft ? x1 : flags & kAlignRight ? x2 - pw : x1 + (x2 - x1) / 2 - pw / 2;
    long long y = flags & kAlignTop ? y1 : flags & kAlignBottom ? y2 - ph : y1 + (y2 - y1) / 2 - ph / 2;
    x += adjX;
    y += adjY;
    long long right = x + pw - 1, bottom = y + ph - 1;
    if (right > (long long)image.GetWidth() - 1)
        right = (long long)image.GetWidth() - 1;
    if (bottom > (long long)image.GetHeight() - 1)
        bottom = (long long)image.GetHeight() - 1;
    if (right < 0 || bottom < 0 || x > right || y > bottom) {
        AddImageDependancy(name);
        return true;
    }
    CopyColoursBottomAligned(image, picture, x, y, (int)right, (int)bottom);
    AddImageDependancy(name);
    return true;
}
