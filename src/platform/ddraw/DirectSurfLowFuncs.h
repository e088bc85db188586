// The inner loops of the masked blits: one rectangle of a source blended onto a destination
// through the source's 8-bit alpha mask, for each pixel format, with or without a constant alpha
// on top, and with or without writing through to a video surface. CDirectSurf::BltAlphaMask
// locks the surfaces, checks the rectangles and calls one of these; they are pure loops over the
// buffers they are handed.
#pragma once
#include "platform/win/WinTypes.h"

class CDirectSurfLowFuncs {
public:
    CDirectSurfLowFuncs() { }
    virtual ~CDirectSurfLowFuncs() { }

    // Whether the 32-bit loops should write through to the video surface: never with this set.
    virtual bool UseMMXToVideoForBitDepth(int depth);

    // 32 and 24 bits. Destination row y starts at dstBase + dstPitch * y + dstX, its source row
    // at srcBase + srcPitch * srcRow + srcX; mask is the first mask byte of the source rectangle.
    virtual void BltAlphaMask_DoBlit_32_With_Alpha(int dstX, int srcX, int srcRow, int left, int top,
        int right, int bottom, BYTE* dstBase, BYTE* srcBase, BYTE* dstLine, BYTE* srcLine, BYTE alpha,
        int rowBytes, BYTE* mask, int maskSkip, int dstPitch, int srcPitch);
    virtual void BltAlphaMask_DoBlit_32_No_Alpha(int dstX, int srcX, int srcRow, int left, int top, int right,
        int bottom, BYTE* dstBase, BYTE* srcBase, BYTE* dstLine, BYTE* srcLine, int rowBytes, BYTE* mask,
        int maskSkip, int dstPitch, int srcPitch);
    virtual void BltAlphaMask_DoBlit_24_With_Alpha(int dstX, int srcX, int srcRow, int left, int top,
        int right, int bottom, BYTE* dstBase, BYTE* srcBase, BYTE* dstLine, BYTE* srcLine, BYTE alpha,
        int rowBytes, BYTE* mask, int maskSkip, int dstPitch, int srcPitch);
    virtual void BltAlphaMask_DoBlit_24_No_Alpha(int dstX, int srcX, int srcRow, int left, int top, int right,
        int bottom, BYTE* dstBase, BYTE* srcBase, BYTE* dstLine, BYTE* srcLine, int rowBytes, BYTE* mask,
        int maskSkip, int dstPitch, int srcPitch);

    // 16 bits: dst and src at their rectangle's first pixel, skips in pixels after each row, and
    // the three blend tables of CDirectSurf.
    virtual void BltAlphaMask_DoBlit_16_555_With_Alpha(int left, int top, int right, int bottom, WORD* dst,
        WORD* src, WORD* dstLine, BYTE alpha, BYTE* mask, int maskSkip, DWORD dstSkip, DWORD srcSkip,
        int width, int height, WORD* red, WORD* green, WORD* blue);
    virtual void BltAlphaMask_DoBlit_16_555_No_Alpha(int left, int top, int right, int bottom, WORD* dst,
        WORD* src, WORD* dstLine, BYTE* mask, int maskSkip, DWORD dstSkip, DWORD srcSkip, int width,
        int height, WORD* red, WORD* green, WORD* blue);
    virtual void BltAlphaMask_DoBlit_16_565_With_Alpha(int left, int top, int right, int bottom, WORD* dst,
        WORD* src, WORD* dstLine, BYTE alpha, BYTE* mask, int maskSkip, DWORD dstSkip, DWORD srcSkip,
        int width, int height, WORD* red, WORD* green, WORD* blue);
    virtual void BltAlphaMask_DoBlit_16_565_No_Alpha(int left, int top, int right, int bottom, WORD* dst,
        WORD* src, WORD* dstLine, BYTE* mask, int maskSkip, DWORD dstSkip, DWORD srcSkip, int width,
        int height, WORD* red, WORD* green, WORD* blue);

    // The same, also writing each changed colour byte to the video surface.
    virtual void BltAlphaMask_DoBlit_32_With_Alpha_Video(int dstX, int srcX, int srcRow, int left, int top,
        int right, int bottom, BYTE* dstBase, BYTE* srcBase, BYTE* dstLine, BYTE* srcLine, BYTE alpha,
        int rowBytes, BYTE* mask, int maskSkip, int dstPitch, int srcPitch, BYTE* video, int videoPitch);
    virtual void BltAlphaMask_DoBlit_32_No_Alpha_Video(int dstX, int srcX, int srcRow, int left, int top,
        int right, int bottom, BYTE* dstBase, BYTE* srcBase, BYTE* dstLine, BYTE* srcLine, int rowBytes,
        BYTE* mask, int maskSkip, int dstPitch, int srcPitch, BYTE* video, int videoPitch);
    virtual void BltAlphaMask_DoBlit_24_With_Alpha_Video(int dstX, int srcX, int srcRow, int left, int top,
        int right, int bottom, BYTE* dstBase, BYTE* srcBase, BYTE* dstLine, BYTE* srcLine, BYTE alpha,
        int rowBytes, BYTE* mask, int maskSkip, int dstPitch, int srcPitch, BYTE* video, int videoPitch);
    virtual void BltAlphaMask_DoBlit_24_No_Alpha_Video(int dstX, int srcX, int srcRow, int left, int top,
        int right, int bottom, BYTE* dstBase, BYTE* srcBase, BYTE* dstLine, BYTE* srcLine, int rowBytes,
        BYTE* mask, int maskSkip, int dstPitch, int srcPitch, BYTE* video, int videoPitch);
    virtual void BltAlphaMask_DoBlit_16_555_With_Alpha_Video(int left, int top, int right, int bottom,
        WORD* dst, WORD* src, WORD* dstLine, BYTE alpha, BYTE* mask, int maskSkip, DWORD dstSkip,
        DWORD srcSkip, int width, int height, WORD* red, WORD* green, WORD* blue, BYTE* video,
        int videoPitch);
    virtual void BltAlphaMask_DoBlit_16_555_No_Alpha_Video(int left, int top, int right, int bottom,
        WORD* dst, WORD* src, WORD* dstLine, BYTE* mask, int maskSkip, DWORD dstSkip, DWORD srcSkip,
        int width, int height, WORD* red, WORD* green, WORD* blue, BYTE* video, int videoPitch);
    virtual void BltAlphaMask_DoBlit_16_565_With_Alpha_Video(int left, int top, int right, int bottom,
        WORD* dst, WORD* src, WORD* dstLine, BYTE alpha, BYTE* mask, int maskSkip, DWORD dstSkip,
        DWORD srcSkip, int width, int height, WORD* red, WORD* green, WORD* blue, BYTE* video,
        int videoPitch);
    virtual void BltAlphaMask_DoBlit_16_565_No_Alpha_Video(int left, int top, int right, int bottom,
        WORD* dst, WORD* src, WORD* dstLine, BYTE* mask, int maskSkip, DWORD dstSkip, DWORD srcSkip,
        int width, int height, WORD* red, WORD* green, WORD* blue, BYTE* video, int videoPitch);
};
