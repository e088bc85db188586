// The image-script commands that hand the whole canvas to the image kit: quarter turns, flips,
// resampling, free rotation, brightness, contrast and gamma.
#include "lib/image/JuxProcessor.h"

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
