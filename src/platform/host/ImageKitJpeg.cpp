// JPEG pictures for the image kit, over libjpeg reading from the caller's bytes. Colour pictures become
// 24-bit images, greyscale ones 8-bit images with a grey palette. A picture libjpeg has to patch up
// (data ending early, a damaged segment) is refused rather than shown half grey; CMYK is not read.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

#include "platform/host/ImageKit.h"

namespace {

struct JpegError {
    jpeg_error_mgr mgr; // first, so libjpeg's pointer to it is a pointer to this
    jmp_buf jump;
    bool damaged;
    char text[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo)
{
    JpegError* e = (JpegError*)cinfo->err;
    (*cinfo->err->format_message)(cinfo, e->text);
    longjmp(e->jump, 1);
}

void JpegMessage(j_common_ptr cinfo, int level)
{
    // Level -1 is a warning about damaged data; positive levels are trace output.
    JpegError* e = (JpegError*)cinfo->err;
    if (level < 0 && !e->damaged) {
        e->damaged = true;
        (*cinfo->err->format_message)(cinfo, e->text);
    }
}

} // namespace

namespace host {

bool DecodeJpeg(CxImage& image, const unsigned char* data, unsigned long size)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return image.Fail("not a JPEG file (%lu bytes)", size);

    jpeg_decompress_struct cinfo;
    JpegError err;
    memset(&cinfo, 0, sizeof(cinfo));
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegMessage;
    err.damaged = false;
    err.text[0] = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return image.Fail("JPEG: %s", err.text);
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);

    unsigned long bpp;
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
        cinfo.out_color_space = JCS_GRAYSCALE;
        bpp = 8;
    } else if (cinfo.jpeg_color_space == JCS_YCbCr || cinfo.jpeg_color_space == JCS_RGB) {
        cinfo.out_color_space = JCS_EXT_BGR;
        bpp = 24;
    } else {
        jpeg_destroy_decompress(&cinfo);
        return image.Fail("JPEG colour space %d is not read", (int)cinfo.jpeg_color_space);
    }
    if (!ImageSizeAllowed(cinfo.image_width, cinfo.image_height)) {
        unsigned long w = cinfo.image_width, h = cinfo.image_height;
        jpeg_destroy_decompress(&cinfo);
        return image.Fail("JPEG picture of %lu x %lu is too large", w, h);
    }
    jpeg_start_decompress(&cinfo);
    if (!image.Create(cinfo.output_width, cinfo.output_height, bpp, CXIMAGE_FORMAT_JPG)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.GetBits(cinfo.output_height - 1 - cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (err.damaged)
        return image.Fail("JPEG: %s", err.text);
    return true;
}

} // namespace host
