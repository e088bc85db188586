// Test pictures written with libpng, libjpeg and OpenJPEG.
#include "ImageFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>

namespace imgtest {

// Each cast keeps only the low 8 bits, so channels wrap instead of clamping, even where blue goes
// negative. Pixel (2, 3) gives red 74 + 33 = 107, green 10 + 213 + 3 = 226, blue 255 - 26 - 87 =
// 142 and alpha 370 - 256 = 114.
Rgba PatternPixel(int x, int y)
{
    return Rgba { (uint8_t)(x * 37 + y * 11), (uint8_t)(x * 5 + y * 71 + 3), (uint8_t)(255 - x * 13 - y * 29),
        (uint8_t)(x * 50 + y * 90) };
}

Bytes EncodePng(int width, int height, unsigned format, const void* pixels, const void* colormap, int entries)
{
    png_image img;
    memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    img.width = width;
    img.height = height;
    img.format = format;
    img.colormap_entries = entries;
    png_alloc_size_t size = 0;
    // This is a libpng macro that takes the addresses of img and size itself, hence no ampersands.
    // It does a trial write to learn the size; the trailing 0 before the colormap asks for tightly
    // packed rows.
    if (!png_image_write_get_memory_size(img, size, 0, pixels, 0, colormap))
        return Bytes();
    Bytes out(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, pixels, 0, colormap))
        return Bytes();
    // The write sets size to the bytes it really produced, so the buffer is cut to that.
    out.resize(size);
    return out;
}

Bytes PatternPng(int width, int height, bool alpha)
{
    int n = alpha ? 4 : 3;
    Bytes px((size_t)width * height * n);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            Rgba c = PatternPixel(x, y);
            uint8_t* p = &px[((size_t)y * width + x) * n];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            if (alpha)
                p[3] = c.a;
        }
    return EncodePng(width, height, alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB, px.data());
}

Bytes EncodeJpeg(int width, int height, int components, const uint8_t* pixels)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // Starting from null and 0 makes libjpeg allocate and grow the buffer itself; it stays the
    // caller's to free.
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also reset the quality, so
    // 100 is set after them. For RGB they store colour at reduced resolution, so even at 100
    // decoded pixels only come near the input.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = (JSAMPROW)(pixels + (size_t)cinfo.next_scanline * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // mem and size are final only after jpeg_finish_compress, so the copy waits for it.
    Bytes out(mem, mem + size);
    jpeg_destroy_compress(&cinfo);
    free(mem);
    return out;
}

namespace {

    struct MemOut {
        Bytes bytes;
        size_t pos = 0;
    };

    // Writes at pos, overwriting what is there and growing only past the end: 10 bytes held, pos 8
    // and n 4 give 12. The JP2 writer relies on this when it seeks back to fill in a box length.
    OPJ_SIZE_T WriteFn(void* buf, OPJ_SIZE_T n, void* user)
    {
        MemOut* m = (MemOut*)user;
        if (m->bytes.size() < m->pos + n)
            m->bytes.resize(m->pos + n);
        memcpy(m->bytes.data() + m->pos, buf, n);
        m->pos += n;
        return n;
    }

    // Skipped bytes past the end become zeros, so a later write can land beyond them.
    OPJ_OFF_T SkipFn(OPJ_OFF_T n, void* user)
    {
        MemOut* m = (MemOut*)user;
        m->pos += n;
        if (m->bytes.size() < m->pos)
            m->bytes.resize(m->pos);
        return n;
    }

    OPJ_BOOL SeekFn(OPJ_OFF_T to, void* user)
    {
        MemOut* m = (MemOut*)user;
        m->pos = (size_t)to;
        if (m->bytes.size() < m->pos)
            m->bytes.resize(m->pos);
        return OPJ_TRUE;
    }

} // namespace

Bytes EncodeJp2(int width, int height, int components, const uint8_t* planes, bool codestream)
{
    // Room for four components at most.
    opj_image_cmptparm_t parms[4];
    memset(parms, 0, sizeof(parms));
    for (int i = 0; i < components; i++) {
        parms[i].dx = parms[i].dy = 1;
        parms[i].w = width;
        parms[i].h = height;
        parms[i].prec = 8;
        parms[i].sgnd = 0;
    }
    opj_image_t* image
        = opj_image_create(components, parms, components >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    image->x0 = image->y0 = 0;
    image->x1 = width;
    image->y1 = height;
    for (int i = 0; i < components; i++) {
        // Planes lie one after another: at 4 x 2, sample 3 of component 1 is planes[8 + 3].
        for (int k = 0; k < width * height; k++)
            image->comps[i].data[k] = planes[(size_t)i * width * height + k];
        if (i == components - 1 && (components == 2 || components == 4))
            image->comps[i].alpha = 1;
    }
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    params.tcp_rates[0] = 0; // lossless
    params.cp_disto_alloc = 1;
    // Two resolutions mean a single wavelet split; small pictures can be too small for the
    // library's default of six.
    params.numresolution = 2;
    opj_codec_t* codec = opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    opj_setup_encoder(codec, &params, image);
    MemOut out;
    opj_stream_t* stream = opj_stream_create(64 * 1024, OPJ_FALSE);
    // No free function is given, because out lives on this stack frame and must outlast the
    // stream.
    opj_stream_set_user_data(stream, &out, nullptr);
    opj_stream_set_write_function(stream, WriteFn);
    opj_stream_set_skip_function(stream, SkipFn);
    opj_stream_set_seek_function(stream, SeekFn);
    // The steps must run in this order, and the first failure stops the rest; cleanup below runs
    // either way.
    bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream)
        && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok)
        return Bytes();
    return out.bytes;
}

} // namespace imgtest
