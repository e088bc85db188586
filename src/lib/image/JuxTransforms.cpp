// The image-script commands that hand the whole canvas to the image kit: quarter turns, flips,
// resampling, free rotation, brightness, contrast and gamma.
#include "lib/image/JuxProcessor.h"

#include <cmath>

namespace {

// What the kit would do for a resample, charged before it is asked: nothing when the size stays,
// the source once when it averages a smaller picture, else the new pixels times the filter's taps.
bool SpendResample(CJuxProcessor& jux, const CxImage& image, long w, long h, int method, bool noAveraging)
{
    if ((unsigned long)w == image.GetWidth() && (unsigned long)h == image.GetHeight())
        return true;
    bool averaging = !noAveraging && ((unsigned long)w < image.GetWidth() || (unsigned long)h < image.GetHeight());
    return jux.SpendFilter(image, w, h, method, averaging, true);
}

// A free rotation is filtered over the kept size or the turned picture's bounding box; quarter
// turns the kit does by moving pixels cost only what every command costs.
bool SpendRotation(
    CJuxProcessor& jux, const CxImage& image, float angle, int method, bool optimizeRightAngles, bool keepSize)
{
    double turns = fmod((double)angle, 360.0);
    if (turns < 0)
        turns += 360.0;
    bool square = image.GetWidth() == image.GetHeight();
    if (optimizeRightAngles && fmod(turns, 90.0) == 0.0 && (!keepSize || square || fmod(turns, 180.0) == 0.0))
        return true;
    long w = (long)image.GetWidth(), h = (long)image.GetHeight();
    if (!keepSize) {
        double rad = turns * 3.14159265358979323846 / 180.0;
        double c = fabs(cos(rad)), s = fabs(sin(rad));
        w = (long)ceil(image.GetWidth() * c + image.GetHeight() * s);
        h = (long)ceil(image.GetWidth() * s + image.GetHeight() * c);
    }
    return jux.SpendFilter(image, w, h, method, false, false);
}

} // namespace

bool CJuxProcessor::CmdRotateLeft(const char*, int, CxImage& image)
{
    return image.RotateLeft();
}

bool CJuxProcessor::CmdRotateRight(const char*, int, CxImage& image)
{
    return image.RotateRight();
}

bool CJuxProcessor::CmdRotate180(const char*, int, CxImage& image)
{
    return image.Rotate180();
}

bool CJuxProcessor::CmdFlip(const char*, int, CxImage& image)
{
    return image.Flip();
}

bool CJuxProcessor::CmdMirror(const char*, int, CxImage& image)
{
    return image.Mirror();
}

bool CJuxProcessor::CmdResample(const char* line, int pos, CxImage& image)
{
    int w, h;
    if (!GetInt(line, pos, w) || !GetInt(line, pos, h))
        return false;
    int interpolation = IM_BILINEAR, overflow = OM_TRANSPARENT;
    bool noAveraging = true;
    GetCxImageInterpolationMethod(line, pos, interpolation);
    GetCxImageOverflowMethod(line, pos, overflow);
    GetBool(line, pos, noAveraging);
    if (!SpendResample(*this, image, w, h, interpolation, noAveraging))
        return false;
    return image.Resample2(
        w, h, (InterpolationMethod)interpolation, (OverflowMethod)overflow, nullptr, noAveraging);
}

bool CJuxProcessor::CmdResamplePercent(const char* line, int pos, CxImage& image)
{
    int px, py;
    if (!GetInt(line, pos, px) || !GetInt(line, pos, py))
        return false;
    int interpolation = IM_BILINEAR, overflow = OM_TRANSPARENT;
    bool noAveraging = true;
    GetCxImageInterpolationMethod(line, pos, interpolation);
    GetCxImageOverflowMethod(line, pos, overflow);
    GetBool(line, pos, noAveraging);
    long w = (long)((long long)image.GetWidth() * px / 1000);
    long h = (long)((long long)image.GetHeight() * py / 1000);
    if (!SpendResample(*this, image, w, h, interpolation, noAveraging))
        return false;
    return image.Resample2(
        w, h, (InterpolationMethod)interpolation, (OverflowMethod)overflow, nullptr, noAveraging);
}

bool CJuxProcessor::CmdRotate(const char* line, int pos, CxImage& image)
{
    int angle;
    if (!GetInt(line, pos, angle))
        return false;
    int interpolation = IM_BILINEAR, overflow = OM_TRANSPARENT;
    unsigned char r = 0, g = 0, b = 0;
    bool optimizeRightAngles = true, keepSize = true;
    GetCxImageInterpolationMethod(line, pos, interpolation);
    GetCxImageOverflowMethod(line, pos, overflow);
    GetRGB(line, pos, r, g, b);
    GetBool(line, pos, optimizeRightAngles);
    GetBool(line, pos, keepSize);
    RGBQUAD colour = { b, g, r, 0 };
    if (!SpendRotation(*this, image, angle / 1000.0f, interpolation, optimizeRightAngles, keepSize))
        return false;
    return image.Rotate2(angle / 1000.0f, nullptr, (InterpolationMethod)interpolation,
        (OverflowMethod)overflow, &colour, optimizeRightAngles, keepSize);
}

bool CJuxProcessor::CmdLight(const char* line, int pos, CxImage& image)
{
    int brightness, contrast = 0;
    if (!GetInt(line, pos, brightness))
        return false;
    GetInt(line, pos, contrast);
    if (brightness < -255 || brightness > 255 || contrast < -100 || contrast > 100)
        return false;
    return image.Light(brightness, contrast);
}

bool CJuxProcessor::CmdGamma(const char* line, int pos, CxImage& image)
{
    // Thousandths, so the range 0.1 .. 5.0 is checked exactly.
    int gamma;
    if (!GetInt(line, pos, gamma) || gamma < 100 || gamma > 5000)
        return false;
    return image.Gamma(gamma / 1000.0f);
}
