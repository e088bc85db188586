// Rectangle arithmetic for the engine's dirty areas and the blits.
#include "platform/win/Rect.h"

void SetRect(tagRECT* r, int left, int top, int right, int bottom)
{
    r->left = left;
    r->top = top;
    r->right = right;
    r->bottom = bottom;
}

bool PtInRect(const tagRECT* r, POINT pt)
{
    // With edges 0 and 10, both x = 0 and x = 10 are inside, one column more than Width() counts.
    return pt.x >= r->left && pt.x <= r->right && pt.y >= r->top && pt.y <= r->bottom;
}

bool CRect::IntersectRect(const tagRECT* a, const tagRECT* b)
{
    // Read both before writing: either may be this rectangle.
    int l = a->left > b->left ? a->left : b->left;
    int t = a->top > b->top ? a->top : b->top;
    int r = a->right < b->right ? a->right : b->right;
    int btm = a->bottom < b->bottom ? a->bottom : b->bottom;
    SetRect(this, l, t, r, btm);
    // (0,0,10,10) and (10,0,20,10) give (10,0,10,10) and true. Rectangles that lie apart leave
    // right < left or bottom < top.
    return right >= left && bottom >= top;
}

void CRect::UnionRect(CRect a, CRect b)
{
    // An all-zero rectangle pulls the result to the origin: joined with (50,50,60,60) it gives
    // (0,0,60,60).
    SetRect(this, a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
        a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom);
}

CRect CPoint::operator+(const tagRECT* r) const
{
    return CRect(r->left + x, r->top + y, r->right + x, r->bottom + y);
}

CRect CPoint::operator-(const tagRECT* r) const
{
    return CRect(r->left - x, r->top - y, r->right - x, r->bottom - y);
}
