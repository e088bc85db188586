// The software rasteriser behind the surfaces' scale, rotate and thick-line operations: polygons
// clipped to a rectangle and texture-mapped, or filled, onto 16-bit pixels in locked memory. The
// source of a texture map is treated as a square of its width, a power of two, whose rows wrap.
#pragma once
#include "platform/win/Rect.h"
#include "platform/win/WinTypes.h"

// One polygon vertex: destination pixels, source texels, and three values carried along unread.
struct CRasterVect {
    float x;
    float y;
    float u;
    float v;
    DWORD dwExtra[3];
};

// A locked 16-bit surface: its first pixel, size in pixels and row pitch in bytes.
struct RasterSurface_struct {
    WORD* pPixels;
    int nWidth;
    int nHeight;
    int nPitch;
};

// The most vertices a polygon may have before or after clipping, and the destination rows the edge
// tables hold.
const int RASTER_MAX_VERTS = 100;
const int RASTER_MAX_ROWS = 4096;

// The last clipped polygon. One polygon at a time: the work areas are shared by the whole process.
extern CRasterVect* g_pVerts2;
extern int g_nVerts;

// 1 when exactly one of the 32 bits of n is set.
int IsPowerOfTwo(int n);
// 1 when every turn of the polygon has a negative or zero cross product and one is negative; the
// mapper expects the opposite winding, clockwise on the screen with y pointing down.
int ConvexAndClockwise(const CRasterVect* v, int count);
// Clips against x >= left, x < right, y >= top, y < bottom; 1 with the result in g_pVerts2 and
// g_nVerts, 0 when nothing is left or the polygon has too many vertices.
int Clip(const CRasterVect* v, int count, int left, int top, int right, int bottom);
// Clips with texture coordinates interpolated, then maps; a left of -1 means the whole destination.
// The arguments run left, right, top, bottom.
int ClipAffineMap(const CRasterVect* v, int count, RasterSurface_struct* dest,
    const RasterSurface_struct* src, int keyed, WORD colourKey, int left, int right, int top, int bottom);
// Maps src onto the polygon; 0 when the source width is not a power of two. Pixels outside dest
// and texels outside src are never touched.
int AffineMap(const CRasterVect* v, int count, RasterSurface_struct* dest, const RasterSurface_struct* src,
    int keyed, WORD colourKey);
// Scales by scale and turns by angle degrees (clockwise on the screen) the source rectangle
// (the whole source when null), centred on (x, y).
int RenderBitmap(int x, int y, const tagRECT* srcRect, RasterSurface_struct* dest,
    const RasterSurface_struct* src, float angle, float scale, int keyed, WORD colourKey);
// Fills the polygon with one colour.
int FlatShade(const CRasterVect* v, int count, RasterSurface_struct* dest, WORD colour);
// A line width pixels thick from (x1, y1) to (x2, y2), clipped to clip.
int DrawLine(
    RasterSurface_struct* dest, int x1, int y1, int x2, int y2, int width, WORD colour, tagRECT clip);
