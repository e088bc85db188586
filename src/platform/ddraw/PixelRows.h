// The pixel work of the surfaces as plain functions over buffers: the constant-level blends of
// one row at 32, 24 and 16 bits, the import of decoded picture rows at every pair of depths with
// the colour key turned into alpha, and the PCX-style run decoders. CDirectSurf locks its
// surfaces and hands the pixels to these, so each can be checked on a few bytes.
#pragma once
#include "platform/ddraw/DDrawTypes.h"

namespace pixrows {

// The blend of BltAlpha: each byte becomes (d x A + s x B) >> 8 with A = level + 1 for the
// destination and B = 255 - level for the source. out may be the destination row itself; the
// destination and source are read from their line copies. A keyed source skips the pixels that
// match the key; at 32 bits a destination pixel of alpha 0 counts as all zero.
void BlendRow32(BYTE* out, const BYTE* dstLine, const BYTE* srcLine, int count, unsigned a, unsigned b,
    bool keyed, DWORD key);
void BlendRow24(BYTE* out, const BYTE* dstLine, const BYTE* srcLine, int count, unsigned a, unsigned b,
    bool keyed, DWORD key);
// The 16-bit blend through the blend tables at table level L = (level + 1) >> 3; dst and src at
// the first pixel, their skips in pixels after each row; dstLine holds one row.
void BlendRows16(WORD* dst, const WORD* src, WORD* dstLine, int width, int height, long dstSkip, long srcSkip,
    unsigned level, bool is565, bool keyed, DWORD key, const WORD* red, const WORD* green, const WORD* blue);

// Where the i-th of height source rows lands: the last row first when order is 2.
inline int TargetRow(int i, int height, int order)
{
    return order == 2 ? height - 1 - i : i;
}

// The import of decoded rows. dst is the first surface row, pitch its row distance; every
// converter writes width pixels into each of height rows and reads the source rows srcStep
// bytes apart.
void CopyRows(BYTE* dst, long pitch, const BYTE* src, long srcStep, int rowBytes, int height, int order);
void Convert16To8(
    BYTE* dst, long pitch, const BYTE* src, int width, int height, const PALETTEENTRY* palette, int order);
void Convert24To8(BYTE* dst, long pitch, const BYTE* src, long srcStep, int width, int height,
    const PALETTEENTRY* palette, int order);
void Convert8To16(
    BYTE* dst, long pitch, const BYTE* src, int width, int height, const PALETTEENTRY* palette, int order);
// order 2 reads the bytes as blue, green, red.
void Convert24To16(BYTE* dst, long pitch, const BYTE* src, long srcStep, int width, int height, int order);
void Convert8To24(
    BYTE* dst, long pitch, const BYTE* src, int width, int height, const PALETTEENTRY* palette, int order);
void Convert16To24(BYTE* dst, long pitch, const BYTE* src, int width, int height, int order);
// Red, green, blue, then alpha 0 where the colour matches the key (red << 24 | green << 16 |
// blue << 8; 0 means none), else 255.
void Convert8To32(BYTE* dst, long pitch, const BYTE* src, long srcStep, int width, int height,
    const PALETTEENTRY* palette, int order, DWORD key);
// A non-zero stride with order 2 reads blue, green, red; a stride of 0 means rows 3 x width apart.
void Convert24To32(
    BYTE* dst, long pitch, const BYTE* src, long stride, int width, int height, int order, DWORD key);
int NearestColor(const PALETTEENTRY* palette, BYTE r, BYTE g, BYTE b);

// The run decoders into a surface's rows: a byte of 192 or more is a run of (byte & 63) copies of
// the next byte, any other byte itself; a run longer than its row carries on into the next. At 24
// bits each row holds three planes, written to bytes 2, 1 and 0 of each 3-byte pixel. They read at
// most size bytes and return false when those end before the rows are full.
bool UnpackRuns8(BYTE* dst, long pitch, int width, int height, const BYTE* data, size_t size);
bool UnpackRuns24(BYTE* dst, long pitch, int width, int height, const BYTE* data, size_t size);

} // namespace pixrows
