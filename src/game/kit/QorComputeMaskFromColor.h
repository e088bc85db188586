// Turns the colours of a kit image into its alpha channel, so that text drawn in white and grey on
// black becomes a picture whose opacity follows the text's coverage.
#pragma once

class CxImage;

// For every pixel of the rectangle (top-down, inclusive, clamped to the image) whose red, green and
// blue lie within their min..max ranges, alpha = ((addR + mulR * red) / divR + (addG + mulG * green) /
// divG + (addB + mulB * blue) / divB) / 3, clamped to 0..255; the colours stay. False, and nothing
// changed, when the image has no alpha channel or a divisor is 0.
bool QorComputeMaskFromColor(CxImage& image, int mulR, int mulG, int mulB, int addR, int addG, int addB,
    int divR, int divG, int divB, int minR, int minG, int minB, int maxR, int maxG, int maxB, int left,
    int top, int right, int bottom);
