// JPEG 2000 pictures for the image kit, over OpenJPEG reading from the caller's bytes: JP2 files and
// bare codestreams. One component becomes an 8-bit grey image, three a 24-bit image; a second or
// fourth component is the alpha channel. Samples of other precisions are scaled to 8 bits;
// subsampled components are refused.
#include <cstdio>
#include <cstring>
#include <openjpeg.h>

#include "platform/host/ImageKit.h"

namespace {

// Turns a buffer of JPEG 2000 bytes into a CxImage. DecodeJp2 picks the codec from the leading
// bytes, DecodeStream makes the OpenJPEG calls, and a final loop interleaves the component planes
// into the image's rows. The library pulls its input through the read, skip and seek callbacks,
// which share one Jp2Read on DecodeJp2's stack, so that struct has to outlive the stream. Jp2Error
// writes into the same struct, which is how a reason travels from the library to CxImage::Fail.
struct Jp2Read {
    const unsigned char* data;
    OPJ_UINT64 size;
    // Never exceeds size: each callback checks or clamps before moving it, so size - pos cannot
    // wrap below zero.
    OPJ_UINT64 pos;
    char error[96];
};

OPJ_SIZE_T Jp2ReadBytes(void* out, OPJ_SIZE_T n, void* user)
{
    Jp2Read* r = (Jp2Read*)user;
    OPJ_UINT64 left = r->size - r->pos;
    // OpenJPEG takes -1, not 0, as the end of the stream.
    if (left == 0)
        return (OPJ_SIZE_T)-1;
    if (n > left)
        n = (OPJ_SIZE_T)left;
    memcpy(out, r->data + r->pos, n);
    r->pos += n;
    return n;
}

// A forward skip stops at the end of the data: at pos 90 of 100, skipping 20 moves 10 and returns
// 10. A backward skip past the start returns -1 and leaves pos alone.
OPJ_OFF_T Jp2Skip(OPJ_OFF_T n, void* user)
{
    Jp2Read* r = (Jp2Read*)user;
    if (n < 0) {
        if ((OPJ_UINT64)-n > r->pos)
            return -1;
    } else if ((OPJ_UINT64)n > r->size - r->pos) {
        n = (OPJ_OFF_T)(r->size - r->pos);
    }
    r->pos += n;
    return n;
}

OPJ_BOOL Jp2Seek(OPJ_OFF_T to, void* user)
{
    Jp2Read* r = (Jp2Read*)user;
    if (to < 0 || (OPJ_UINT64)to > r->size)
        return OPJ_FALSE;
    r->pos = (OPJ_UINT64)to;
    return OPJ_TRUE;
}

// Keeps only the first message and cuts its trailing newline, because the text is later embedded
// in the line that Fail formats.
void Jp2Error(const char* msg, void* user)
{
    Jp2Read* r = (Jp2Read*)user;
    if (!r->error[0]) {
        snprintf(r->error, sizeof(r->error), "%s", msg);
        size_t n = strlen(r->error);
        if (n && r->error[n - 1] == '\n')
            r->error[n - 1] = 0;
    }
}

void Jp2Quiet(const char*, void*) { }

// One sample scaled to 0..255.
inline unsigned char Sample8(const opj_image_comp_t& c, size_t i)
{
    long v = c.data[i];
    // Signed samples are centred on zero; the shift moves 8-bit -128..127 to 0..255.
    if (c.sgnd)
        v += 1L << (c.prec - 1);
    // Deep samples drop their low bits (12-bit 4095 >> 4 is 255); shallow ones are stretched so
    // that full scale reaches 255 (4-bit 8 gives 8 * 255 / 15 = 136).
    if (c.prec > 8)
        v >>= (c.prec - 8);
    else if (c.prec < 8)
        v = v * 255 / ((1L << c.prec) - 1);
    return (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
}

const unsigned char kJp2Signature[12] = { 0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10 };
const unsigned char kCodestreamStart[4] = { 0xFF, 0x4F, 0xFF, 0x51 };

// The decoded picture, or null with the reason in r.error.
opj_image_t* DecodeStream(Jp2Read& r, OPJ_CODEC_FORMAT format)
{
    opj_codec_t* codec = opj_create_decompress(format);
    opj_stream_t* stream = opj_stream_create(64 * 1024, OPJ_TRUE);
    opj_image_t* img = nullptr;
    bool ok = false;
    if (codec && stream) {
        opj_set_error_handler(codec, Jp2Error, &r);
        opj_set_warning_handler(codec, Jp2Quiet, &r);
        opj_set_info_handler(codec, Jp2Quiet, &r);
        opj_stream_set_user_data(stream, &r, nullptr);
        opj_stream_set_user_data_length(stream, r.size);
        opj_stream_set_read_function(stream, Jp2ReadBytes);
        opj_stream_set_skip_function(stream, Jp2Skip);
        opj_stream_set_seek_function(stream, Jp2Seek);
        opj_dparameters_t params;
        opj_set_default_decoder_parameters(&params);
        if (opj_setup_decoder(codec, &params) && opj_read_header(stream, codec, &img)) {
            // The header alone tells the size; refuse before the decoder allocates for it.
            unsigned long w = img->x1 - img->x0, h = img->y1 - img->y0;
            // The order test comes first because w and h are unsigned differences, which wrap to
            // huge values when x1 is below x0.
            if (img->x1 <= img->x0 || img->y1 <= img->y0 || !host::ImageSizeAllowed(w, h))
                snprintf(r.error, sizeof(r.error), "picture of %lu x %lu is out of range", w, h);
            else if (img->numcomps < 1 || img->numcomps > 4)
                snprintf(r.error, sizeof(r.error), "%u components", img->numcomps);
            else
                ok = opj_decode(codec, stream, img) && opj_end_decompress(codec, stream);
        }
    }
    if (!ok && !r.error[0])
        snprintf(r.error, sizeof(r.error), "the decoder refused the stream");
    // A failed decode can still leave an image from the header, so it is freed here; on success
    // the caller must destroy it.
    if (!ok && img) {
        opj_image_destroy(img);
        img = nullptr;
    }
    if (stream)
        opj_stream_destroy(stream);
    if (codec)
        opj_destroy_codec(codec);
    return img;
}

} // namespace

namespace host {

bool DecodeJp2(CxImage& image, const unsigned char* data, unsigned long size)
{
    OPJ_CODEC_FORMAT format;
    if (size >= 12 && memcmp(data, kJp2Signature, 12) == 0)
        format = OPJ_CODEC_JP2;
    else if (size >= 4 && memcmp(data, kCodestreamStart, 4) == 0)
        format = OPJ_CODEC_J2K;
    else
        return image.Fail("not a JPEG 2000 file (%lu bytes)", size);

    Jp2Read r;
    memset(&r, 0, sizeof(r));
    r.data = data;
    r.size = size;
    opj_image_t* img = DecodeStream(r, format);
    if (!img)
        return image.Fail("JPEG 2000: %s", r.error);

    unsigned long width = img->x1 - img->x0, height = img->y1 - img->y0;
    unsigned int n = img->numcomps;
    // The copy loop uses one index for all components, so each must be exactly width x height. The
    // 1..16 precision limit keeps Sample8's shifts valid and its divisor above zero.
    for (unsigned int i = 0; i < n; i++) {
        const opj_image_comp_t& c = img->comps[i];
        if (c.dx != 1 || c.dy != 1 || c.w != width || c.h != height || !c.data || c.prec < 1 || c.prec > 16) {
            opj_image_destroy(img);
            return image.Fail("JPEG 2000 component %u is subsampled or malformed", i);
        }
    }
    bool grey = n <= 2;
    bool alpha = n == 2 || n == 4;
    if (!image.Create(width, height, grey ? 8 : 24, CXIMAGE_FORMAT_JP2) || (alpha && !image.AlphaCreate())) {
        opj_image_destroy(img);
        return image.Fail("no memory for a %lu x %lu picture", width, height);
    }
    // OpenJPEG's rows run from the top.
    for (unsigned long y = 0; y < height; y++) {
        unsigned char* dst = image.GetBits(height - 1 - y);
        unsigned char* a = alpha ? image.AlphaGetPointer(0, height - 1 - y) : nullptr;
        size_t base = y * width;
        for (unsigned long x = 0; x < width; x++) {
            if (grey) {
                dst[x] = Sample8(img->comps[0], base + x);
            } else {
                dst[3 * x] = Sample8(img->comps[2], base + x);
                dst[3 * x + 1] = Sample8(img->comps[1], base + x);
                dst[3 * x + 2] = Sample8(img->comps[0], base + x);
            }
            // Alpha is the last component: index 1 of 2 or index 3 of 4.
            if (a)
                a[x] = Sample8(img->comps[n - 1], base + x);
        }
    }
    opj_image_destroy(img);
    return true;
}

} // namespace host
