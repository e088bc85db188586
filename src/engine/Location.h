// Where an object was drawn on a page: the dirty-rectangle path erases and shows exactly that area,
// and an object counts as visible while its last draw put something on the page.
#pragma once
#include "platform/win/Rect.h"
#include "platform/win/WinTypes.h"

// A rectangle left edge that means "no rectangle".
const LONG KEZ_NO_RECT = (LONG)0x80000000;

class CLocation {
public:
    CLocation()
        : m_rc(KEZ_NO_RECT, 0, 0, 0)
        , m_dwValid(0xFFFFFFFF)
    {
    }
    void Init() { }
    bool IsValid() const { return m_dwValid != 0xFFFFFFFF; }
    void Term()
    {
        m_rc.left = KEZ_NO_RECT;
        m_dwValid = 0xFFFFFFFF;
    }
    // A drawn area at pt of the given size, and the rectangle of its edges.
    void Set(int x, int y, int cx, int cy)
    {
        m_pt = CPoint(x, y);
        m_size = CSize(cx, cy);
        m_rc = CRect(x, y, x + cx - 1, y + cy - 1);
        m_dwValid = 0;
    }

    CPoint m_pt;
    CRect m_rc; // inclusive edges
    CSize m_size;
    DWORD m_dwValid;
};
