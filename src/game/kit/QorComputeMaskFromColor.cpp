// Alpha from colour; see QorComputeMaskFromColor.h.
#include "game/kit/QorComputeMaskFromColor.h"

#include <cstdint>

#include "platform/host/ImageKit.h"

// Sets the alpha of the pixels in a rectangle from their colour: each channel is scaled, offset
// and divided, and the average of the three becomes the alpha. It needs an existing alpha channel
// and non-zero divisors, and otherwise returns false with the image untouched.
bool QorComputeMaskFromColor(CxImage& image, int mulR, int mulG, int mulB, int addR, int addG, int addB,
    int divR, int divG, int divB, int minR, int minG, int minB, int maxR, int maxG, int maxB, int left,
    int top, int right, int bottom)
{
    if (!image.AlphaIsValid() || divR == 0 || divG == 0 || divB == 0)
        return false;
    long width = (long)image.GetWidth(), height = (long)image.GetHeight();
    // Both edges are inclusive and clipped to the image: at width 100, a right of 200 becomes 99.
    // A rectangle wholly outside leaves the loops nothing to do.
    long x0 = left > 0 ? left : 0, x1 = right < width - 1 ? right : width - 1;
    long y0 = top > 0 ? top : 0, y1 = bottom < height - 1 ? bottom : height - 1;
    for (long y = y0; y <= y1; y++) {
        // The kit keeps its rows bottom-up.
        long row = height - 1 - y;
        for (long x = x0; x <= x1; x++) {
            RGBQUAD c = image.GetPixelColor(x, row, false);
            // A pixel with any channel outside its range keeps the alpha it had.
            if (c.rgbRed < minR || c.rgbRed > maxR || c.rgbGreen < minG || c.rgbGreen > maxG
                || c.rgbBlue < minB || c.rgbBlue > maxB)
                continue;
            // Wide arithmetic: the factors are the caller's and may be large.
            int64_t a = ((int64_t)addR + (int64_t)mulR * c.rgbRed) / divR
                + ((int64_t)addG + (int64_t)mulG * c.rgbGreen) / divG
                + ((int64_t)addB + (int64_t)mulB * c.rgbBlue) / divB;
            // With factors and divisors of 1 and no offsets, the colour 30, 60, 90 sums to 180 and
            // gives alpha 60.
            a /= 3;
            image.AlphaSet(x, row, (unsigned char)(a < 0 ? 0 : a > 255 ? 255 : a));
        }
    }
    return true;
}
