// Polygon clipping, edge tables and span loops of the software rasteriser. Positions along an edge
// and along a span are fixed point with 14 fraction bits.
#include "platform/ddraw/Raster.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// These two must change together, as FIX_ONE is 1 << FIX_SHIFT: 1.5 is held as 24576.
const int FIX_SHIFT = 14;
const float FIX_ONE = 16384.0f;

// The clip passes write to these two in turn. They are shared by every call, so a clipped polygon
// lasts only until the next clip.
CRasterVect s_verts1[RASTER_MAX_VERTS];
CRasterVect s_verts2[RASTER_MAX_VERTS];

// One edge's x, u and v at each destination row.
struct EdgeRow {
    int32_t x;
    int32_t u;
    int32_t v;
};
// Only the rows that the latest BuildEdges call filled are meaningful; others still hold values
// from earlier polygons.
EdgeRow s_edgeLeft[RASTER_MAX_ROWS];
EdgeRow s_edgeRight[RASTER_MAX_ROWS];

enum Boundary { LEFT, RIGHT, TOP, BOTTOM };

// Left and top count as inside, right and bottom do not, so a clip to 0..640 keeps x = 0 and drops
// x = 640.
bool Inside(const CRasterVect& p, Boundary b, float edge)
{
    switch (b) {
    case LEFT:
        return p.x >= edge;
    case RIGHT:
        return p.x < edge;
    case TOP:
        return p.y >= edge;
    default:
        return p.y < edge;
    }
}

// The point where prev -> cur crosses the boundary; texture coordinates follow when asked.
CRasterVect Crossing(const CRasterVect& prev, const CRasterVect& cur, Boundary b, float edge, bool textured)
{
    CRasterVect out;
    memset(&out, 0, sizeof(out));
    bool vertical = b == LEFT || b == RIGHT;
    // The divisor cannot be zero: ClipPass asks for a crossing only when the two points lie on
    // different sides, so they differ along this axis.
    float t = vertical ? (edge - prev.x) / (cur.x - prev.x) : (edge - prev.y) / (cur.y - prev.y);
    if (vertical) {
        // The edge value is stored directly rather than interpolated, so rounding cannot put the
        // point beyond the boundary.
        out.x = edge;
        out.y = prev.y + (cur.y - prev.y) * t;
    } else {
        out.x = prev.x + (cur.x - prev.x) * t;
        out.y = edge;
    }
    if (textured) {
        out.u = prev.u + (cur.u - prev.u) * t;
        out.v = prev.v + (cur.v - prev.v) * t;
    }
    return out;
}

// One pass against one boundary; the number of vertices written, 0 when none is left and -1 when
// the result would not fit.
int ClipPass(const CRasterVect* in, int count, CRasterVect* out, Boundary b, float edge, bool textured)
{
    int n = 0;
    // Starting from the last vertex handles the closing edge first. It also means count must be at
    // least 1, which ClipAll checks before every pass.
    const CRasterVect* prev = &in[count - 1];
    for (int i = 0; i < count; ++i) {
        const CRasterVect* cur = &in[i];
        bool prevIn = Inside(*prev, b, edge);
        // Each step emits the edge's start point if it is inside, then the crossing if there is
        // one, which keeps the winding. A triangle with one corner outside comes out with 4
        // vertices: two kept and two crossings.
        if (prevIn) {
            if (n >= RASTER_MAX_VERTS)
                return -1;
            out[n++] = *prev;
        }
        if (prevIn != Inside(*cur, b, edge)) {
            if (n >= RASTER_MAX_VERTS)
                return -1;
            out[n++] = Crossing(*prev, *cur, b, edge, textured);
        }
        prev = cur;
    }
    return n;
}

int ClipAll(const CRasterVect* v, int count, float left, float right, float top, float bottom, bool textured)
{
    // Cleared first, so that a rejected or fully clipped polygon leaves a count of 0 behind.
    g_nVerts = 0;
    if (!v || count < 3 || count > RASTER_MAX_VERTS)
        return 0;
    // The four passes alternate between the buffers and must stay even in number, since the result
    // has to end in s_verts2, where g_pVerts2 points. A pass that returns 0 or -1 stops those
    // after it.
    int n = ClipPass(v, count, s_verts1, LEFT, left, textured);
    if (n > 0)
        n = ClipPass(s_verts1, n, s_verts2, RIGHT, right, textured);
    if (n > 0)
        n = ClipPass(s_verts2, n, s_verts1, TOP, top, textured);
    if (n > 0)
        n = ClipPass(s_verts1, n, s_verts2, BOTTOM, bottom, textured);
    if (n < 0)
        fprintf(
            stderr, "Clip: a polygon of %d vertices grew past %d when clipped\n", count, RASTER_MAX_VERTS);
    if (n <= 0)
        return 0;
    g_nVerts = n;
    return 1;
}

// Fixed point holds coordinates up to 2^17 either way; anything further is no polygon to draw.
bool InFixedRange(const CRasterVect* v, int count)
{
    // 2^17 times the 2^14 scale is 2^31, the first value a signed 32-bit number cannot hold.
    const float limit = 131072.0f;
    for (int i = 0; i < count; ++i) {
        const float values[4] = { v[i].x, v[i].y, v[i].u, v[i].v };
        for (float f : values) {
            // Written as a negated range test so that NaN, which fails every comparison, is
            // refused too.
            if (!(f > -limit && f < limit)) {
                fprintf(stderr, "Raster: vertex %d has a coordinate %g beyond the fixed-point range\n", i, f);
                return false;
            }
        }
    }
    return true;
}

// The shift rounds down below zero as well: -0.5 becomes -8192 and then row -1, while 2.75 gives
// row 2.
int RowOf(float y)
{
    return (int)(y * FIX_ONE) >> FIX_SHIFT;
}

// Fills the edge tables from the polygon's edges; the rows it covers, end excluded, clamped to the
// tables and to the destination's height.
void BuildEdges(const CRasterVect* v, int count, int height, int* firstRow, int* endRow)
{
    int limit = height < RASTER_MAX_ROWS ? height : RASTER_MAX_ROWS;
    int minRow = RowOf(v[0].y), maxRow = minRow;
    const CRasterVect* prev = &v[count - 1];
    for (int i = 0; i < count; ++i) {
        const CRasterVect* cur = &v[i];
        int row = RowOf(cur->y);
        if (row < minRow)
            minRow = row;
        if (row > maxRow)
            maxRow = row;
        int prevRow = RowOf(prev->y);
        // An edge that stays within one row adds nothing to the tables, and skipping it keeps rows
        // from being 0 in the divisions below.
        if (prevRow != row) {
            bool down = row > prevRow;
            const CRasterVect* top = down ? prev : cur;
            const CRasterVect* bottom = down ? cur : prev;
            // The direction of travel picks the side: edges running down the screen go to the
            // right table, those running up to the left. The polygon's winding therefore decides
            // which side is which.
            EdgeRow* table = down ? s_edgeRight : s_edgeLeft;
            int r0 = RowOf(top->y), r1 = RowOf(bottom->y);
            int rows = r1 - r0;
            int32_t x = (int32_t)(top->x * FIX_ONE), u = (int32_t)(top->u * FIX_ONE),
                    vv = (int32_t)(top->v * FIX_ONE);
            // The change per row: from x = 10 to 20 over 4 rows the step is 40960, or 2.5 pixels,
            // and the rows get 10, 12.5, 15 and 17.5.
            int32_t dx = ((int32_t)(bottom->x * FIX_ONE) - x) / rows;
            int32_t du = ((int32_t)(bottom->u * FIX_ONE) - u) / rows;
            int32_t dv = ((int32_t)(bottom->v * FIX_ONE) - vv) / rows;
            // Rows above the table are still stepped through, so x, u and v are right when row 0
            // is reached. The bottom row is left out, as the next edge starts there.
            for (int r = r0; r < r1; ++r, x += dx, u += du, vv += dv) {
                if (r >= 0 && r < limit)
                    table[r] = EdgeRow { x, u, vv };
            }
        }
        prev = cur;
    }
    *firstRow = minRow < 0 ? 0 : minRow;
    *endRow = maxRow > limit ? limit : maxRow;
}

WORD* DestRow(RasterSurface_struct* dest, int row)
{
    // The pitch is in bytes, hence the byte pointer; the row is widened before the product.
    return (WORD*)((BYTE*)dest->pPixels + (intptr_t)row * dest->nPitch);
}

// Rounds up to the next power, so the result is exact only for a width that IsPowerOfTwo accepts.
int Log2(int w)
{
    int s = 0;
    while ((1 << s) < w)
        ++s;
    return s;
}

} // namespace

CRasterVect* g_pVerts2 = s_verts2;
int g_nVerts = 0;

int IsPowerOfTwo(int n)
{
    // Clearing the lowest set bit leaves nothing when there was just one: 8 & 7 is 0, but 6 & 5 is
    // 4. Zero is refused separately.
    uint32_t bits = (uint32_t)n;
    return bits != 0 && (bits & (bits - 1)) == 0;
}

// Takes the turn at each three neighbouring vertices and accepts only when all that turn at all
// are negative, as for (0,0), (0,1), (1,1), whose cross product is -1. Straight triples are
// ignored, and a polygon with no turn anywhere returns 0.
int ConvexAndClockwise(const CRasterVect* v, int count)
{
    int sign = 0;
    for (int i = 0; i < count; ++i) {
        const CRasterVect& a = v[i];
        const CRasterVect& b = v[(i + 1) % count];
        const CRasterVect& c = v[(i + 2) % count];
        float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        int s = cross < 0 ? -1 : (cross > 0 ? 1 : 0);
        if (s == 0)
            continue;
        if (sign != 0 && s != sign)
            return 0;
        sign = s;
    }
    return sign < 0;
}

// The order of the limits here is left, top, right, bottom, unlike in ClipAffineMap. Crossings get
// u and v of 0, so the result suits flat shading and not texture mapping.
int Clip(const CRasterVect* v, int count, int left, int top, int right, int bottom)
{
    return ClipAll(v, count, (float)left, (float)right, (float)top, (float)bottom, false);
}

int ClipAffineMap(const CRasterVect* v, int count, RasterSurface_struct* dest,
    const RasterSurface_struct* src, int keyed, WORD colourKey, int left, int right, int top, int bottom)
{
    if (!dest)
        return 0;
    // Only left is tested: a value of -1 there selects the whole destination and the other three
    // limits are ignored.
    if (left == -1) {
        left = 0;
        right = dest->nWidth;
        top = 0;
        bottom = dest->nHeight;
    }
    if (!ClipAll(v, count, (float)left, (float)right, (float)top, (float)bottom, true))
        return 0;
    return AffineMap(g_pVerts2, g_nVerts, dest, src, keyed, colourKey);
}

int AffineMap(const CRasterVect* v, int count, RasterSurface_struct* dest, const RasterSurface_struct* src,
    int keyed, WORD colourKey)
{
    if (!v || count < 3 || !dest || !src || !dest->pPixels || !src->pPixels || !InFixedRange(v, count))
        return 0;
    int w = src->nWidth;
    // The lookup below uses masks and shifts in place of a remainder and a division, which works
    // only for such widths.
    if (!IsPowerOfTwo(w)) {
        fprintf(stderr, "AffineMap: source width %d is not a power of two\n", w);
        return 0;
    }
    int s = Log2(w);
    int firstRow, endRow;
    BuildEdges(v, count, dest->nHeight, &firstRow, &endRow);
    // Keeps the row part of v modulo w, already multiplied by the width.
    const int64_t mask = ((int64_t)w * 16384 - 16384) << s;
    const int64_t texels = (int64_t)w * src->nHeight;
    for (int row = firstRow; row < endRow; ++row) {
        const EdgeRow& l = s_edgeLeft[row];
        const EdgeRow& r = s_edgeRight[row];
        int xl = l.x >> FIX_SHIFT, xr = r.x >> FIX_SHIFT;
        // This also drops spans whose sides are reversed by the winding, and keeps the divisor
        // below above zero.
        if (xr <= xl)
            continue;
        int64_t u = l.u, du = (r.u - l.u) / (xr - xl);
        const int64_t rowScale = (int64_t)1 << s;
        // v is scaled by the width so that its whole part becomes the offset of a texel row. A
        // product is used because v may be negative.
        int64_t vv = (int64_t)l.v * rowScale, dv = (int64_t)((r.v - l.v) / (xr - xl)) * rowScale;
        WORD* out = DestRow(dest, row);
        for (int x = xl; x < xr; ++x, u += du, vv += dv) {
            // Pixels off the destination are passed over inside the loop, not cut from its start,
            // so that u and v keep in step with x.
            if (x < 0 || x >= dest->nWidth || u < 0)
                continue;
            // The mask removes v's fraction, leaving room for u below the row offset. With w = 64,
            // v = 3.5 and u = 10.25 the index is 3 x 64 + 10 = 202, which splits again into row 3
            // and column 10.
            int64_t index = ((vv & mask) | u) >> FIX_SHIFT;
            // v wraps at the width, not the height, so a source less tall than wide can yield rows
            // past its end.
            if (index < 0 || index >= texels)
                continue;
            const WORD* srcRow = (const WORD*)((const BYTE*)src->pPixels + (index >> s) * src->nPitch);
            WORD texel = srcRow[index & (w - 1)];
            if (keyed) {
                // With a key of 0, zero texels are skipped. Any other key matches only while the
                // texel's top bit is clear, so a key with that bit set skips nothing.
                if (colourKey != 0 ? (texel == colourKey && !(texel & 0x8000)) : texel == 0)
                    continue;
            }
            out[x] = texel;
        }
    }
    return 1;
}

int RenderBitmap(int x, int y, const tagRECT* srcRect, RasterSurface_struct* dest,
    const RasterSurface_struct* src, float angle, float scale, int keyed, WORD colourKey)
{
    if (!src)
        return 0;
    // The rectangle picks which texels are spread over the quad; the quad's own size still comes
    // from the whole source.
    tagRECT rc = srcRect ? *srcRect : tagRECT { 0, 0, src->nWidth - 1, src->nHeight - 1 };
    int w = src->nWidth, h = src->nHeight;
    // The halves are split so that odd sizes keep their full extent: a width of 5 runs from -2 to
    // 3 around the centre.
    const float offsets[4][2] = {
        { (float)-(w >> 1), (float)-(h >> 1) },
        { (float)(w - (w >> 1)), (float)-(h >> 1) },
        { (float)(w - (w >> 1)), (float)(h - (h >> 1)) },
        { (float)-(w >> 1), (float)(h - (h >> 1)) },
    };
    const float texels[4][2] = {
        { (float)rc.left, (float)rc.top },
        { (float)rc.right, (float)rc.top },
        { (float)rc.right, (float)rc.bottom },
        { (float)rc.left, (float)rc.bottom },
    };
    // Degrees become radians. With the sign turned, an angle of 90 moves the offset (10, 0) to (0,
    // 10), which is clockwise where y grows downwards.
    float theta = -angle * 0.017453292f;
    float c = cosf(theta), sn = sinf(theta);
    CRasterVect corners[4];
    memset(corners, 0, sizeof(corners));
    for (int i = 0; i < 4; ++i) {
        float ox = offsets[i][0] * scale, oy = offsets[i][1] * scale;
        corners[i].x = ox * c + oy * sn + (float)x;
        corners[i].y = oy * c - ox * sn + (float)y;
        corners[i].u = texels[i][0];
        corners[i].v = texels[i][1];
    }
    return ClipAffineMap(corners, 4, dest, src, keyed, colourKey, -1, -1, -1, -1);
}

int FlatShade(const CRasterVect* v, int count, RasterSurface_struct* dest, WORD colour)
{
    if (!v || count < 3 || !dest || !dest->pPixels || !InFixedRange(v, count))
        return 0;
    int firstRow, endRow;
    BuildEdges(v, count, dest->nHeight, &firstRow, &endRow);
    for (int row = firstRow; row < endRow; ++row) {
        int xl = s_edgeLeft[row].x >> FIX_SHIFT, xr = s_edgeRight[row].x >> FIX_SHIFT;
        // Without texture coordinates the winding does not matter: a line's rectangle runs either way.
        if (xl > xr) {
            int t = xl;
            xl = xr;
            xr = t;
        }
        // BuildEdges bounds the rows but not the columns, so the span is cut here.
        if (xl < 0)
            xl = 0;
        if (xr > dest->nWidth)
            xr = dest->nWidth;
        WORD* out = DestRow(dest, row);
        for (int x = xl; x < xr; ++x)
            out[x] = colour;
    }
    return 1;
}

int DrawLine(RasterSurface_struct* dest, int x1, int y1, int x2, int y2, int width, WORD colour, tagRECT clip)
{
    float h = (float)width * -0.5f;
    float dx = (float)(x2 - x1), dy = (float)(y2 - y1);
    float length = sqrtf(dx * dx + dy * dy);
    // A rectangle along the line, with x across it and y from 0 at the first point to length at
    // the second.
    const float lineSpace[4][2]
        = { { h, length }, { (float)width + h, length }, { (float)width + h, 0 }, { h, 0 } };
    // The half turn makes sp equal -dx / length and cp equal -dy / length, so (0, length) lands on
    // the second point. A line from (10,20) to (30,20) of width 4 becomes a box from y = 18 to 22.
    float phi = atan2f(dx, dy) + 3.1415927f;
    float sp = sinf(phi), cp = cosf(phi);
    CRasterVect corners[4];
    memset(corners, 0, sizeof(corners));
    for (int i = 0; i < 4; ++i) {
        float lx = lineSpace[i][0], ly = lineSpace[i][1];
        corners[i].x = -sp * ly - cp * lx + (float)x1;
        corners[i].y = -cp * ly + sp * lx + (float)y1;
    }
    // A line wholly outside the clip draws nothing and still returns 1.
    if (Clip(corners, 4, clip.left, clip.top, clip.right, clip.bottom))
        FlatShade(g_pVerts2, g_nVerts, dest, colour);
    return 1;
}
