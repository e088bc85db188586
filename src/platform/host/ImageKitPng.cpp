// PNG pictures for the image kit, over libpng reading from the caller's bytes. Paletted and grey
// pictures become 8-bit images with their palette, colour pictures 24-bit; transparency (an alpha
// channel or a tRNS chunk) becomes the kit's alpha channel. Sixteen-bit samples keep their high byte.
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <png.h>

#include "platform/host/ImageKit.h"

namespace {

// Everything the decode touches after setjmp lives here, so a longjmp out of libpng finds it intact.
struct PngRead {
    const unsigned char* data;
    unsigned long size;
    unsigned long pos;
    unsigned char* rows; // decoded rows when they cannot go straight into the image
    png_bytep* rowPointers;
    char error[96];
};

void PngError(png_structp png, png_const_charp msg)
{
    PngRead* r = (PngRead*)png_get_error_ptr(png);
    snprintf(r->error, sizeof(r->error), "%s", msg);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) { }

void PngReadBytes(png_structp png, png_bytep out, size_t n)
{
    PngRead* r = (PngRead*)png_get_io_ptr(png);
    if (n > r->size - r->pos)
        png_error(png, "file ends early");
    memcpy(out, r->data + r->pos, n);
    r->pos += n;
}

} // namespace

namespace host {

bool DecodePng(CxImage& image, const unsigned char* data, unsigned long size)
{
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return image.Fail("not a PNG file (%lu bytes)", size);

    PngRead r;
    memset(&r, 0, sizeof(r));
    r.data = data;
    r.size = size;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return image.Fail("no memory for the PNG reader");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        free(r.rows);
        free(r.rowPointers);
        return image.Fail("PNG: %s", r.error);
    }
    png_set_read_fn(png, &r, PngReadBytes);
    png_set_user_limits(png, CxImage::kMaxSide, CxImage::kMaxSide);
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int colourType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    if (!ImageSizeAllowed(width, height))
        png_error(png, "picture too large");

    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8)
        png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    bool paletted = colourType == PNG_COLOR_TYPE_PALETTE;
    bool grey = colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA;
    bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Grey and colour pictures with a tRNS key become grey + alpha or colour + alpha; a paletted
    // picture keeps its indices and takes the alpha of each index from the chunk.
    if (trns && !paletted)
        png_set_tRNS_to_alpha(png);
    if (!grey && !paletted)
        png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    int channels = png_get_channels(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    bool withAlpha = channels == 2 || channels == 4;
    unsigned long bpp = (channels <= 2) ? 8 : 24;
    if ((size_t)channels * width != rowBytes)
        png_error(png, "unexpected row layout");
    if (!image.Create(width, height, bpp, CXIMAGE_FORMAT_PNG))
        png_error(png, "no memory for the picture");
    if (withAlpha || (paletted && trns)) {
        if (!image.AlphaCreate())
            png_error(png, "no memory for the alpha channel");
    }

    r.rowPointers = (png_bytep*)malloc(sizeof(png_bytep) * height);
    if (!r.rowPointers)
        png_error(png, "no memory for the rows");
    if (withAlpha) {
        r.rows = (unsigned char*)malloc(rowBytes * height);
        if (!r.rows)
            png_error(png, "no memory for the rows");
        for (png_uint_32 y = 0; y < height; y++)
            r.rowPointers[y] = r.rows + y * rowBytes;
    } else {
        // Straight into the image, bottom row last.
        for (png_uint_32 y = 0; y < height; y++)
            r.rowPointers[y] = image.GetBits(height - 1 - y);
    }
    png_read_image(png, r.rowPointers);
    png_read_end(png, nullptr);

    if (paletted) {
        png_colorp plte = nullptr;
        int numPalette = 0;
        png_get_PLTE(png, info, &plte, &numPalette);
        for (int i = 0; i < 256; i++) {
            RGBQUAD c = { 0, 0, 0, 0 };
            if (i < numPalette)
                c = RGBQUAD { plte[i].blue, plte[i].green, plte[i].red, 0 };
            image.SetPaletteColor((unsigned char)i, c);
        }
        if (trns) {
            png_bytep alphas = nullptr;
            int numTrans = 0;
            png_get_tRNS(png, info, &alphas, &numTrans, nullptr);
            for (png_uint_32 y = 0; y < height; y++) {
                const unsigned char* idx = image.GetBits(y);
                unsigned char* a = image.AlphaGetPointer(0, y);
                for (png_uint_32 x = 0; x < width; x++)
                    a[x] = idx[x] < numTrans ? alphas[idx[x]] : 255;
            }
        }
    }
    if (withAlpha) {
        for (png_uint_32 y = 0; y < height; y++) {
            const unsigned char* src = r.rows + (size_t)(height - 1 - y) * rowBytes;
            unsigned char* dst = image.GetBits(y);
            unsigned char* a = image.AlphaGetPointer(0, y);
            if (channels == 2) {
                for (png_uint_32 x = 0; x < width; x++) {
                    dst[x] = src[2 * x];
                    a[x] = src[2 * x + 1];
                }
            } else {
                for (png_uint_32 x = 0; x < width; x++) {
                    dst[3 * x] = src[4 * x];
                    dst[3 * x + 1] = src[4 * x + 1];
                    dst[3 * x + 2] = src[4 * x + 2];
                    a[x] = src[4 * x + 3];
                }
            }
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    free(r.rows);
    free(r.rowPointers);
    return true;
}

} // namespace host
