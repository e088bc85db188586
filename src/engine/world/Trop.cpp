// The two-attribute tile map and its border queries.
#include "engine/world/Trop.h"

// Answers attribute and border queries for a tile described by one inclusive rectangle, using
// comparisons instead of a pixel map. Init must load the size, rectangle and two attributes first;
// until then they are all zero. The border queries share that state, and the Target forms filter
// their answers by attribute.
CDoubleTrop::CDoubleTrop()
    : m_nOutside(0)
    , m_nInside(0)
    , m_nLeft(0)
    , m_nTop(0)
    , m_nRight(0)
    , m_nBottom(0)
{
}

int CDoubleTrop::Init(const KEZ_TROP_RECORD_struct* record)
{
    if (!record)
        return 0;
    m_nWidth = record->nWidth;
    m_nHeight = record->nHeight;
    m_nOutside = record->nOutside;
    m_nInside = record->nInside;
    m_nLeft = record->rcInside.left;
    m_nTop = record->rcInside.top;
    m_nRight = record->rcInside.right;
    m_nBottom = record->rcInside.bottom;
    return 1;
}

int CDoubleTrop::GetAttrib(int x, int y)
{
    if (m_nLeft <= x && x <= m_nRight && m_nTop <= y && y <= m_nBottom)
        return m_nInside;
    return m_nOutside;
}

// The border is the first pixel to the left with the other attribute. With the rectangle spanning
// x 16 to 47, x = 50 gives 47 and the inside value, x = 20 gives 15 and the outside value, and x =
// 5 gives 0 with the outputs untouched.
int CDoubleTrop::GetLeftBorder(int x, int y, int* borderX, int* attribute)
{
    if (y < m_nTop || y > m_nBottom || x < m_nLeft)
        return 0;
    if (x > m_nRight) {
        *borderX = m_nRight;
        *attribute = m_nInside;
        return 1;
    }
    // A rectangle starting at column 0 has no outside pixel to its left within the tile.
    if (m_nLeft <= 0)
        return 0;
    *borderX = m_nLeft - 1;
    *attribute = m_nOutside;
    return 1;
}

int CDoubleTrop::GetRightBorder(int x, int y, int* borderX, int* attribute)
{
    if (y < m_nTop || y > m_nBottom || x > m_nRight)
        return 0;
    if (x < m_nLeft) {
        *borderX = m_nLeft;
        *attribute = m_nInside;
        return 1;
    }
    // In a tile 64 wide, a right edge of 63 leaves no column beyond it, while 47 gives border 48.
    if (m_nRight >= m_nWidth - 1)
        return 0;
    *borderX = m_nRight + 1;
    *attribute = m_nOutside;
    return 1;
}

int CDoubleTrop::GetTopBorder(int x, int y, int* borderY, int* attribute)
{
    if (x < m_nLeft || x > m_nRight || y < m_nTop)
        return 0;
    if (y > m_nBottom) {
        *borderY = m_nBottom;
        *attribute = m_nInside;
        return 1;
    }
    if (m_nTop <= 0)
        return 0;
    *borderY = m_nTop - 1;
    *attribute = m_nOutside;
    return 1;
}

int CDoubleTrop::GetBottomBorder(int x, int y, int* borderY, int* attribute)
{
    if (x < m_nLeft || x > m_nRight || y > m_nBottom)
        return 0;
    if (y < m_nTop) {
        *borderY = m_nTop;
        *attribute = m_nInside;
        return 1;
    }
    if (m_nBottom >= m_nHeight - 1)
        return 0;
    *borderY = m_nBottom + 1;
    *attribute = m_nOutside;
    return 1;
}

// The && keeps found from being read when no border set it. On a mismatch borderX has already been
// written, so use it only after a nonzero return.
int CDoubleTrop::GetLeftTargetBorder(int x, int y, int attribute, int* borderX)
{
    int found;
    return GetLeftBorder(x, y, borderX, &found) && found == attribute;
}

int CDoubleTrop::GetTopTargetBorder(int x, int y, int attribute, int* borderY)
{
    int found;
    return GetTopBorder(x, y, borderY, &found) && found == attribute;
}

int CDoubleTrop::GetRightTargetBorder(int x, int y, int attribute, int* borderX)
{
    int found;
    return GetRightBorder(x, y, borderX, &found) && found == attribute;
}

int CDoubleTrop::GetBottomTargetBorder(int x, int y, int attribute, int* borderY)
{
    int found;
    return GetBottomBorder(x, y, borderY, &found) && found == attribute;
}
