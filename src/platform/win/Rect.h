// Rectangles, points and sizes in window pixels (origin top left, y growing down), in the Win32
// record shapes and the class shapes over them. Rectangles are right- and bottom-exclusive in
// their users' arithmetic; nothing here normalises one.
#pragma once
#include <cstdint>

struct tagRECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct POINT {
    int32_t x;
    int32_t y;
};

struct tagSIZE {
    int32_t cx;
    int32_t cy;
};

typedef tagRECT RECT;
typedef tagSIZE SIZE;

// Stores the four values as given.
void SetRect(tagRECT* r, int left, int top, int right, int bottom);
// True when the point lies in the rectangle, all four edges included.
bool PtInRect(const tagRECT* r, POINT pt);

class CRect : public tagRECT {
public:
    CRect()
        : tagRECT { 0, 0, 0, 0 }
    {
    }
    CRect(int l, int t, int r, int b)
        : tagRECT { l, t, r, b }
    {
    }
    CRect(const tagRECT& r)
        : tagRECT(r)
    {
    }
    CRect(const tagRECT* r)
        : tagRECT(*r)
    {
    }
    CRect(const CRect& r) = default;
    CRect& operator=(const CRect& r) = default;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    operator tagRECT*() { return this; }
    operator const tagRECT*() const { return this; }

    // The overlap of a and b. Rectangles that only touch count as intersecting, with zero width;
    // the computed values are kept even when the result is false.
    bool IntersectRect(const tagRECT* a, const tagRECT* b);
    bool IntersectRect(CRect a, CRect b) { return IntersectRect(&a, &b); }
    // The smallest rectangle holding both; empty rectangles are not skipped.
    void UnionRect(CRect a, CRect b);
};

class CPoint : public POINT {
public:
    CPoint()
        : POINT { 0, 0 }
    {
    }
    CPoint(int px, int py)
        : POINT { px, py }
    {
    }

    // The rectangle moved by this point, or by its negation.
    CRect operator+(const tagRECT* r) const;
    CRect operator-(const tagRECT* r) const;
};

class CSize : public tagSIZE {
public:
    CSize()
        : tagSIZE { 0, 0 }
    {
    }
    CSize(int x, int y)
        : tagSIZE { x, y }
    {
    }
};
