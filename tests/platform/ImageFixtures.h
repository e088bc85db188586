// Pictures the image tests make for themselves: PNG, JPEG and JPEG 2000 files written by the libraries
// the kit reads them with, from pixels the test chooses.
#pragma once
#include <cstdint>
#include <vector>

namespace imgtest {

typedef std::vector<uint8_t> Bytes;

// A test pattern: pixel (x, y), y from the top, as red, green, blue, alpha.
struct Rgba {
    uint8_t r, g, b, a;
};
Rgba PatternPixel(int x, int y);

// PNG through libpng's simplified writer. `format` is a PNG_FORMAT_* value; `pixels` holds rows top
// first in that format, `colormap` the map of a PNG_FORMAT_FLAG_COLORMAP format (RGBA entries).
Bytes EncodePng(int width, int height, unsigned format, const void* pixels, const void* colormap = nullptr,
    int colormapEntries = 0);
// The pattern as an RGB or RGBA PNG.
Bytes PatternPng(int width, int height, bool alpha);

// JPEG through libjpeg at quality 100: 3 components (rgb rows, top first) or 1 (grey rows).
Bytes EncodeJpeg(int width, int height, int components, const uint8_t* pixels);

// Lossless JPEG 2000 through OpenJPEG: `components` planes of width x height 8-bit samples, rows top
// first, plane after plane. A JP2 file, or a bare codestream when codestream is true.
Bytes EncodeJp2(int width, int height, int components, const uint8_t* planes, bool codestream = false);

} // namespace imgtest
