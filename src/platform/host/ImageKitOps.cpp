// The image kit's editing operations, which the image scripts apply to their canvas: flips, exact
// quarter turns, free rotation and resampling through the named filters, and brightness, contrast
// and gamma tables. Rows stay bottom row first throughout, so "up" is towards higher row numbers.
#include "platform/host/ImageKit.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Edits a picture either directly in its own bytes (flips, mirroring, tables) or by filling a
// second CxImage that TakeOver swaps in once it is complete, because turns and scaling read source
// pixels until the end. Rotate2 and Resample2 walk the new picture and ask CSampler for the source
// at each position: Sample weighs neighbours with Kernel inside Radius, Fetch applies the overflow
// rule, and Store rounds the result to bytes. MakeFilterable has to run before a CSampler is
// built, since the sampler copies the size and depth in its constructor.
const double kPi = 3.14159265358979323846;

double Sinc(double x)
{
    // The limit at 0 is 1, but the formula would compute 0 / 0.
    if (x == 0.0)
        return 1.0;
    x *= kPi;
    return sin(x) / x;
}

// Keys' cubic convolution with parameter a (-0.5 is Catmull-Rom).
double Cubic(double x, double a)
{
    // The two pieces give 1 at 0 and 0 at 1 and 2, so a sample exactly on a pixel returns that
    // pixel. Between 1 and 2 a negative a makes the weight negative, which sharpens edges: with a
    // = -1, x = 1.5 weighs -0.125.
    x = fabs(x);
    if (x < 1.0)
        return (a + 2.0) * x * x * x - (a + 3.0) * x * x + 1.0;
    if (x < 2.0)
        return a * x * x * x - 5.0 * a * x * x + 8.0 * a * x - 4.0 * a;
    return 0.0;
}

// The Mitchell-Netravali family with parameters b and c.
double Bc(double x, double b, double c)
{
    // With b = 1, c = 0 the weight is 4/6 at 0 and 1/6 at 1, so the B-spline blurs even a sample
    // that lies exactly on a pixel.
    x = fabs(x);
    if (x < 1.0)
        return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x + (6 - 2 * b)) / 6.0;
    if (x < 2.0)
        return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x
                   + (8 * b + 24 * c))
            / 6.0;
    return 0.0;
}

// How far a filter reaches, in source pixels.
double Radius(int method)
{
    // Sample and FilterTaps both size their neighbourhood from this, and Kernel cuts off at it, so
    // a changed radius alters cost as well as appearance.
    switch (method) {
    case IM_BOX:
        return 0.5;
    case IM_HERMITE:
        return 1.0;
    case IM_GAUSSIAN:
    case IM_QUADRATIC:
        return 1.5;
    case IM_LANCZOS:
    case IM_HAMMING:
    case IM_BLACKMAN:
        return 3.0;
    case IM_BESSEL:
        return 3.2383;
    case IM_SINC:
        return 4.0;
    default:
        return 2.0; // the cubic family
    }
}

// The weight of a source pixel at distance x along one axis; Sample multiplies the two axes'
// weights. The weights need not add up to 1, because Sample divides by their sum.
double Kernel(int method, double x)
{
    double ax = fabs(x);
    double r = Radius(method);
    if (ax >= r)
        return 0.0;
    switch (method) {
    case IM_BSPLINE:
        return Bc(x, 1.0, 0.0);
    case IM_BICUBIC:
        return Cubic(x, -0.75);
    case IM_BICUBIC2:
        return Cubic(x, -1.0);
    case IM_CATROM:
        return Cubic(x, -0.5);
    case IM_MITCHELL:
        return Bc(x, 1.0 / 3.0, 1.0 / 3.0);
    case IM_LANCZOS:
        return Sinc(x) * Sinc(x / r);
    case IM_BOX:
        return 1.0;
    case IM_HERMITE:
        return (2.0 * ax - 3.0) * ax * ax + 1.0;
    case IM_HAMMING:
        return Sinc(x) * (0.54 + 0.46 * cos(kPi * x / r));
    case IM_SINC:
        return Sinc(x);
    case IM_BLACKMAN:
        return Sinc(x) * (0.42 + 0.5 * cos(kPi * x / r) + 0.08 * cos(2.0 * kPi * x / r));
    case IM_BESSEL:
        // The jinc, J1(pi x) / (2 x) scaled to 1 at 0, windowed by its own main lobe.
        return ax < 1e-8 ? 1.0 : (std::cyl_bessel_j(1.0, kPi * ax) / (kPi * ax / 2.0)) * Sinc(x / r);
    case IM_GAUSSIAN:
        return exp(-2.0 * x * x);
    case IM_QUADRATIC:
        if (ax < 0.5)
            return 0.75 - ax * ax;
        return 0.5 * (ax - 1.5) * (ax - 1.5);
    // Bilinear and unknown methods end here. The resulting 0 at the centre is what sends them to
    // the bilinear branch in Sample and to 4 taps in FilterTaps.
    default:
        return 0.0;
    }
}

// Folds a coordinate into 0..n-1 with a period of 2n, repeating the edge pixel. For n = 4, -1
// becomes 7 and then 0, while 4 becomes 3. The remainder of a negative number is negative in C++,
// hence the added period.
long Reflect(long v, long n)
{
    long period = 2 * n;
    v %= period;
    if (v < 0)
        v += period;
    return v < n ? v : period - 1 - v;
}

// Reads pixels of a 24- or 32-bit image as four floats (blue, green, red, alpha), with pixels
// outside the picture supplied by the overflow rule.
class CSampler {
public:
    // Holds a reference to the image, which must keep its pixels, size and depth while the sampler
    // is in use.
    CSampler(CxImage& image, int method, int overflow, RGBQUAD colour)
        : m_image(image)
        , m_nMethod(method)
        , m_nOverflow(overflow)
        , m_colour(colour)
        , m_nWidth((long)image.GetWidth())
        , m_nHeight((long)image.GetHeight())
        , m_nBytes((long)image.GetBpp() / 8)
        , m_bAlpha(image.AlphaIsValid())
    {
    }

    void Fetch(long x, long y, double out[4]) const
    {
        if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) {
            switch (m_nOverflow) {
            case OM_WRAP:
                // Adding the width after the first remainder handles negatives: at width 10, -1
                // becomes 9.
                x = ((x % m_nWidth) + m_nWidth) % m_nWidth;
                y = ((y % m_nHeight) + m_nHeight) % m_nHeight;
                break;
            case OM_REPEAT:
                x = x < 0 ? 0 : (x >= m_nWidth ? m_nWidth - 1 : x);
                y = y < 0 ? 0 : (y >= m_nHeight ? m_nHeight - 1 : y);
                break;
            case OM_MIRROR:
                x = Reflect(x, m_nWidth);
                y = Reflect(y, m_nHeight);
                break;
            // Both colour rules and the transparent one return here without touching the picture;
            // they differ only in alpha, 0 for transparent and 255 otherwise.
            default:
                out[0] = m_colour.rgbBlue;
                out[1] = m_colour.rgbGreen;
                out[2] = m_colour.rgbRed;
                out[3] = m_nOverflow == OM_TRANSPARENT ? 0.0 : 255.0;
                return;
            }
        }
        const unsigned char* p = m_image.GetBits((unsigned long)y) + x * m_nBytes;
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        // Without an alpha channel every source pixel counts as opaque, so callers can treat the
        // fourth value alike in both cases.
        out[3] = m_bAlpha ? m_image.AlphaGet(x, y) : 255.0;
    }

    // The value at (fx, fy), pixel centres lying on whole numbers.
    void Sample(double fx, double fy, double out[4]) const
    {
        if (m_nMethod == IM_NEAREST_NEIGHBOUR) {
            Fetch((long)floor(fx + 0.5), (long)floor(fy + 0.5), out);
            return;
        }
        if (m_nMethod == IM_BILINEAR || Radius(m_nMethod) <= 0.0 || Kernel(m_nMethod, 0.0) == 0.0) {
            // tx and ty are the distances past the lower-left neighbour: fx = 2.25 gives x0 = 2
            // and weights of 0.75 and 0.25. floor rather than a plain cast keeps this right for
            // negative positions, where a cast would round towards zero.
            long x0 = (long)floor(fx), y0 = (long)floor(fy);
            double tx = fx - x0, ty = fy - y0;
            double a[4], b[4], c[4], d[4];
            Fetch(x0, y0, a);
            Fetch(x0 + 1, y0, b);
            Fetch(x0, y0 + 1, c);
            Fetch(x0 + 1, y0 + 1, d);
            for (int k = 0; k < 4; k++)
                out[k] = (a[k] * (1 - tx) + b[k] * tx) * (1 - ty) + (c[k] * (1 - tx) + d[k] * tx) * ty;
            return;
        }
        double r = Radius(m_nMethod);
        // Takes the whole numbers within r of the position: fx = 5.3 with r = 2 covers 4 to 7.
        // Pixels beyond the picture are included, and Fetch supplies them.
        long xa = (long)ceil(fx - r), xb = (long)floor(fx + r);
        long ya = (long)ceil(fy - r), yb = (long)floor(fy + r);
        double sum[4] = { 0, 0, 0, 0 }, total = 0.0;
        for (long y = ya; y <= yb; y++) {
            double wy = Kernel(m_nMethod, fy - y);
            // Skipping zero weights saves the Fetch, which is the costly part for the wide
            // filters.
            if (wy == 0.0)
                continue;
            for (long x = xa; x <= xb; x++) {
                double w = wy * Kernel(m_nMethod, fx - x);
                if (w == 0.0)
                    continue;
                double v[4];
                Fetch(x, y, v);
                for (int k = 0; k < 4; k++)
                    sum[k] += w * v[k];
                total += w;
            }
        }
        // The box filter gets here when a position lies midway between pixels: at fx = 2.5 both
        // neighbours are 0.5 away, where Kernel already returns 0. The nearest pixel is used
        // instead of dividing by zero.
        if (total == 0.0) {
            Fetch((long)floor(fx + 0.5), (long)floor(fy + 0.5), out);
            return;
        }
        // Dividing by the sum keeps a flat area at its own value. Filters with negative weights
        // can still leave 0..255 near edges, which Clamp8 deals with.
        for (int k = 0; k < 4; k++)
            out[k] = sum[k] / total;
    }

private:
    CxImage& m_image;
    int m_nMethod;
    int m_nOverflow;
    RGBQUAD m_colour;
    long m_nWidth;
    long m_nHeight;
    long m_nBytes;
    bool m_bAlpha;
};

} // namespace

// Has to follow the same branches as CSampler::Sample, or callers will weigh the wrong cost. It
// gives an upper bound: a radius of 2 makes 5 x 5 = 25, though a position between pixels reaches
// just 4 per axis. A radius of 3 makes 49.
unsigned long host::FilterTaps(int method)
{
    if (method == IM_NEAREST_NEIGHBOUR)
        return 1;
    if (method == IM_BILINEAR || Radius(method) <= 0.0 || Kernel(method, 0.0) == 0.0)
        return 4;
    // The sampler visits the whole numbers within the radius on each axis.
    unsigned long side = (unsigned long)floor(2.0 * Radius(method)) + 1;
    return side * side;
}

namespace {

// Rounds to the nearest byte (127.5 becomes 128) and limits first, since converting an
// out-of-range double to a byte is undefined.
unsigned char Clamp8(double v)
{
    if (v <= 0.0)
        return 0;
    if (v >= 255.0)
        return 255;
    return (unsigned char)(v + 0.5);
}

// Writes into the new picture, whose alpha channel must already exist when alpha is true.
void Store(CxImage& image, long x, long y, const double v[4], bool alpha)
{
    unsigned char* p = image.GetBits((unsigned long)y) + x * (long)(image.GetBpp() / 8);
    p[0] = Clamp8(v[0]);
    p[1] = Clamp8(v[1]);
    p[2] = Clamp8(v[2]);
    if (alpha)
        image.AlphaSet(x, y, Clamp8(v[3]));
}

} // namespace

// Moves the buffers instead of copying them. The type is saved and restored because the operations
// create their working image without one.
void CxImage::TakeOver(CxImage& other)
{
    unsigned long type = m_dwType;
    Destroy();
    m_dwWidth = other.m_dwWidth;
    m_dwHeight = other.m_dwHeight;
    m_dwBpp = other.m_dwBpp;
    m_dwEffWidth = other.m_dwEffWidth;
    m_pBits = other.m_pBits;
    m_pAlpha = other.m_pAlpha;
    memcpy(m_palette, other.m_palette, sizeof(m_palette));
    m_dwType = type;
    // The buffers belong to this image now; clearing other's pointers first stops its Destroy from
    // freeing them.
    other.m_pBits = nullptr;
    other.m_pAlpha = nullptr;
    other.Destroy();
}

// Palette indices cannot be blended: the average of entries 10 and 20 would be entry 15, whose
// colour may have nothing to do with either.
bool CxImage::MakeFilterable()
{
    if (!m_pBits)
        return false;
    return m_dwBpp == 8 ? IncreaseBpp(24) : true;
}

bool CxImage::Flip()
{
    if (!m_pBits)
        return false;
    // The one buffer serves colour rows and alpha rows, which differ in length, so it takes the
    // longer. It is allocated before any row moves, so a failure leaves the picture untouched.
    unsigned char* tmp = (unsigned char*)malloc(m_dwEffWidth > m_dwWidth ? m_dwEffWidth : m_dwWidth);
    if (!tmp)
        return false;
    // Swaps rows from both ends inwards; with an odd height the middle row stays put. Going beyond
    // half would swap the rows back.
    for (unsigned long y = 0; y < m_dwHeight / 2; y++) {
        unsigned long z = m_dwHeight - 1 - y;
        memcpy(tmp, m_pBits + y * m_dwEffWidth, m_dwEffWidth);
        memcpy(m_pBits + y * m_dwEffWidth, m_pBits + z * m_dwEffWidth, m_dwEffWidth);
        memcpy(m_pBits + z * m_dwEffWidth, tmp, m_dwEffWidth);
        if (m_pAlpha) {
            memcpy(tmp, m_pAlpha + y * m_dwWidth, m_dwWidth);
            memcpy(m_pAlpha + y * m_dwWidth, m_pAlpha + z * m_dwWidth, m_dwWidth);
            memcpy(m_pAlpha + z * m_dwWidth, tmp, m_dwWidth);
        }
    }
    free(tmp);
    return true;
}

bool CxImage::Mirror()
{
    if (!m_pBits)
        return false;
    unsigned long n = m_dwBpp / 8;
    for (unsigned long y = 0; y < m_dwHeight; y++) {
        unsigned char* row = m_pBits + y * m_dwEffWidth;
        unsigned char* arow = m_pAlpha ? m_pAlpha + y * m_dwWidth : nullptr;
        for (unsigned long x = 0; x < m_dwWidth / 2; x++) {
            unsigned long z = m_dwWidth - 1 - x;
            // Swaps whole pixels byte by byte, so the channel order within a pixel is kept and row
            // padding is never touched.
            for (unsigned long k = 0; k < n; k++) {
                unsigned char t = row[x * n + k];
                row[x * n + k] = row[z * n + k];
                row[z * n + k] = t;
            }
            if (arow) {
                unsigned char t = arow[x];
                arow[x] = arow[z];
                arow[z] = t;
            }
        }
    }
    return true;
}

bool CxImage::Rotate180()
{
    // Reversing the rows and then the columns sends (x, y) to (w - 1 - x, h - 1 - y), a half turn.
    // Flip makes the only allocation and runs first, so a failure there changes nothing.
    return Flip() && Mirror();
}

// A quarter turn into a new picture: anticlockwise maps (x, y) to (h - 1 - y, x), clockwise to
// (y, w - 1 - x), in bottom-up coordinates.
bool CxImage::QuarterTurn(bool anticlockwise)
{
    CxImage& image = *this;
    if (!image.IsValid())
        return false;
    unsigned long w = image.GetWidth(), h = image.GetHeight(), n = image.GetBpp() / 8;
    CxImage out;
    if (!out.Create(h, w, image.GetBpp()))
        return false;
    if (image.AlphaIsValid() && !out.AlphaCreate())
        return false;
    // Pixels are copied as indices, and Create has given the new image a grey palette, so the
    // colours have to be carried over.
    if (image.GetBpp() == 8)
        for (int i = 0; i < 256; i++)
            out.SetPaletteColor((unsigned char)i, image.GetPaletteColor((unsigned char)i));
    for (unsigned long y = 0; y < h; y++) {
        const unsigned char* src = image.GetBits(y);
        for (unsigned long x = 0; x < w; x++) {
            // In a picture 3 wide and 2 high, an anticlockwise turn takes (2, 0) to (1, 2), in a
            // result 2 wide and 3 high.
            unsigned long nx = anticlockwise ? h - 1 - y : y;
            unsigned long ny = anticlockwise ? x : w - 1 - x;
            memcpy(out.GetBits(ny) + nx * n, src + x * n, n);
            if (image.AlphaIsValid())
                out.AlphaSet((long)nx, (long)ny, image.AlphaGet((long)x, (long)y));
        }
    }
    TakeOver(out);
    return true;
}

bool CxImage::RotateLeft()
{
    return QuarterTurn(true);
}

bool CxImage::RotateRight()
{
    return QuarterTurn(false);
}

bool CxImage::Rotate2(float angle, CxImage* dst, InterpolationMethod method, OverflowMethod overflow,
    RGBQUAD* replColour, bool optimizeRightAngles, bool keepSize)
{
    if (dst || !m_pBits)
        return false;
    // Whole turns are dropped and negative angles made positive: 450 becomes 90, and -90 becomes
    // 270, which is the clockwise quarter turn below.
    double turns = fmod((double)angle, 360.0);
    if (turns < 0)
        turns += 360.0;
    if (optimizeRightAngles && fmod(turns, 90.0) == 0.0) {
        int quarter = (int)(turns / 90.0);
        if (quarter == 0)
            return true;
        if (quarter == 2)
            return Rotate180();
        // A quarter turn that must keep a non-square size goes through the general path.
        if (!keepSize || m_dwWidth == m_dwHeight)
            return quarter == 1 ? RotateLeft() : RotateRight();
    }
    // Done after the exact turns, so those keep an 8-bit picture and its palette.
    if (!MakeFilterable())
        return false;
    double rad = turns * kPi / 180.0, c = cos(rad), s = sin(rad);
    long w = (long)m_dwWidth, h = (long)m_dwHeight;
    long nw = w, nh = h;
    if (!keepSize) {
        // The bounding box of the turned picture. The small subtraction absorbs rounding: at 90
        // degrees the cosine is not quite 0, and without it ceil could add an extra column or row.
        nw = (long)ceil(fabs(w * c) + fabs(h * s) - 1e-6);
        nh = (long)ceil(fabs(w * s) + fabs(h * c) - 1e-6);
        if (nw < 1)
            nw = 1;
        if (nh < 1)
            nh = 1;
    }
    CxImage out;
    if (!out.Create((unsigned long)nw, (unsigned long)nh, m_dwBpp))
        return false;
    // Transparent corners need an alpha channel to be recorded in, even when the source has none.
    bool alpha = m_pAlpha || overflow == OM_TRANSPARENT;
    if (alpha && !out.AlphaCreate())
        return false;
    RGBQUAD colour = replColour ? *replColour : RGBQUAD { 0, 0, 0, 0 };
    CSampler sampler(*this, method, overflow, colour);
    // Centres are in pixel-centre coordinates: a width of 4 has its centre at 1.5, between pixels
    // 1 and 2. Using w / 2 would shift the picture by half a pixel.
    double cxs = (w - 1) / 2.0, cys = (h - 1) / 2.0, cxd = (nw - 1) / 2.0, cyd = (nh - 1) / 2.0;
    for (long y = 0; y < nh; y++)
        for (long x = 0; x < nw; x++) {
            // The source point that the anticlockwise turn carries onto (x, y).
            double dx = x - cxd, dy = y - cyd;
            double sx = cxs + c * dx + s * dy, sy = cys - s * dx + c * dy;
            double v[4];
            sampler.Sample(sx, sy, v);
            Store(out, x, y, v, alpha);
        }
    TakeOver(out);
    return true;
}

bool CxImage::Resample2(long width, long height, InterpolationMethod method, OverflowMethod overflow,
    CxImage* dst, bool disableAveraging)
{
    if (dst || !m_pBits || width < 1 || height < 1
        || !host::ImageSizeAllowed((unsigned long)width, (unsigned long)height))
        return false;
    // An unchanged size returns before MakeFilterable, so an 8-bit picture stays 8-bit.
    if ((unsigned long)width == m_dwWidth && (unsigned long)height == m_dwHeight)
        return true;
    if (!MakeFilterable())
        return false;
    long w = (long)m_dwWidth, h = (long)m_dwHeight;
    CxImage out;
    if (!out.Create((unsigned long)width, (unsigned long)height, m_dwBpp))
        return false;
    bool alpha = m_pAlpha != nullptr;
    if (alpha && !out.AlphaCreate())
        return false;
    CSampler sampler(*this, method, overflow, RGBQUAD { 0, 0, 0, 0 });
    double scaleX = (double)w / width, scaleY = (double)h / height;
    // One shrinking axis is enough to choose averaging for both; the method is then not used at
    // all, even along an axis that grows.
    bool average = !disableAveraging && (scaleX > 1.0 || scaleY > 1.0);
    for (long y = 0; y < height; y++)
        for (long x = 0; x < width; x++) {
            double v[4] = { 0, 0, 0, 0 };
            if (average) {
                // The box of source pixels whose centres fall inside the new pixel's footprint.
                long xa = (long)floor(x * scaleX), xb = (long)ceil((x + 1) * scaleX) - 1;
                // Every source pixel the footprint touches counts fully, so neighbouring boxes can
                // share one: going from 5 pixels to 2, the scale is 2.5 and the boxes are 0..2 and
                // 2..4.
                long ya = (long)floor(y * scaleY), yb = (long)ceil((y + 1) * scaleY) - 1;
                if (xb < xa)
                    xb = xa;
                if (yb < ya)
                    yb = ya;
                double count = 0;
                for (long sy = ya; sy <= yb; sy++)
                    for (long sx = xa; sx <= xb; sx++) {
                        double p[4];
                        sampler.Fetch(sx, sy, p);
                        for (int k = 0; k < 4; k++)
                            v[k] += p[k];
                        count++;
                    }
                for (int k = 0; k < 4; k++)
                    v[k] /= count;
            } else {
                // The half-pixel shifts line up the pictures' edges rather than their first pixel
                // centres. From 2 pixels to 4, x = 0 samples at -0.25 and x = 3 at 1.25, so the
                // overflow rule matters even for plain scaling.
                sampler.Sample((x + 0.5) * scaleX - 0.5, (y + 0.5) * scaleY - 0.5, v);
            }
            Store(out, x, y, v, alpha);
        }
    TakeOver(out);
    return true;
}

void CxImage::ApplyTable(const unsigned char table[256])
{
    // Changing the palette recolours every pixel that uses it, so the indices stay as they are.
    if (m_dwBpp == 8) {
        for (int i = 0; i < 256; i++) {
            m_palette[i].rgbBlue = table[m_palette[i].rgbBlue];
            m_palette[i].rgbGreen = table[m_palette[i].rgbGreen];
            m_palette[i].rgbRed = table[m_palette[i].rgbRed];
        }
        return;
    }
    unsigned long n = m_dwBpp / 8;
    for (unsigned long y = 0; y < m_dwHeight; y++) {
        unsigned char* p = m_pBits + y * m_dwEffWidth;
        for (unsigned long x = 0; x < m_dwWidth; x++, p += n) {
            // Just the three colour bytes go through the table; a fourth byte and the separate
            // alpha channel are left alone.
            p[0] = table[p[0]];
            p[1] = table[p[1]];
            p[2] = table[p[2]];
        }
    }
}

bool CxImage::Light(long brightness, long contrast)
{
    if (!m_pBits || brightness < -255 || brightness > 255 || contrast < -100 || contrast > 100)
        return false;
    double c = (100.0 + contrast) / 100.0;
    unsigned char table[256];
    // Contrast scales about 128 before brightness is added: contrast 50 turns 200 into 72 * 1.5 +
    // 128 = 236. At -100 every entry becomes 128 + brightness.
    for (int i = 0; i < 256; i++)
        table[i] = Clamp8((i - 128) * c + 128 + brightness);
    ApplyTable(table);
    return true;
}

bool CxImage::Gamma(float gamma)
{
    // Written as a negated range test so that a NaN, which fails every comparison, is rejected
    // too.
    if (!m_pBits || !(gamma >= 0.1f && gamma <= 5.0f))
        return false;
    unsigned char table[256];
    // A gamma above 1 brightens the middle tones: with 2, entry 64 becomes 128. Entries 0 and 255
    // stay fixed for any gamma.
    for (int i = 0; i < 256; i++)
        table[i] = Clamp8(255.0 * pow(i / 255.0, 1.0 / gamma));
    ApplyTable(table);
    return true;
}
