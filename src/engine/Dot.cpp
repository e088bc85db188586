// Drawing, erasing and showing one-pixel objects.
#include "engine/Dot.h"

#include <cstdlib>

#include "engine/ViewPage.h"
#include "engine/VirtPage.h"

// The largest move, per axis, still shown as one area.
static const int kJoinSpan = 32;

bool CDot::DrawsOn(CVirtPage* page) const
{
    // The clip rectangle replaces the page test rather than narrowing it. Its right and bottom
    // edges count as inside, while a page 640 wide ends at column 639.
    if (HasClipRect())
        return m_nX >= m_rcClip.left && m_nX <= m_rcClip.right && m_nY >= m_rcClip.top && m_nY <= m_rcClip.bottom;
    return m_nX >= 0 && m_nX < page->GetWidth() && m_nY >= 0 && m_nY < page->GetHeight();
}

void CDot::Draw(CVirtPage* page)
{
    if (!DrawsOn(page)) {
        // Voids the location, so the next Erase does not restore a pixel that was not drawn.
        m_locDraw.Term();
        return;
    }
    page->SetPixel(m_nX, m_nY, m_byPixel);
    m_locDraw.Set(m_nX, m_nY, 1, 1);
}

void CDot::Erase(CVirtPage* work, CVirtPage* back)
{
    // Copied even when invalid, so that ShowChange does not see an older position again. Erase has
    // to run before Draw, which overwrites m_locDraw with the new position.
    m_locErase = m_locDraw;
    if (!m_locErase.IsValid())
        return;
    int x = m_locErase.m_pt.x, y = m_locErase.m_pt.y;
    work->SetPixel(x, y, back->GetPixel(x, y));
    m_locDraw.Term();
}

template <typename SHOW> void CDot::ShowChange(SHOW show)
{
    const CLocation& now = m_locDraw;
    const CLocation& before = m_locErase;
    if (now.IsValid() && before.IsValid()) {
        int dx = abs(now.m_pt.x - before.m_pt.x);
        int dy = abs(now.m_pt.y - before.m_pt.y);
        // The span counts both end pixels: a move of 31 gives 32 and is joined, a move of 32 is
        // shown as two areas. From (10,20) to (15,18) the joined area starts at (10,18) and is 6
        // by 3.
        if (dx + 1 <= kJoinSpan && dy + 1 <= kJoinSpan) {
            CPoint at(now.m_pt.x < before.m_pt.x ? now.m_pt.x : before.m_pt.x,
                now.m_pt.y < before.m_pt.y ? now.m_pt.y : before.m_pt.y);
            CSize size(dx + 1, dy + 1);
            show(at, size);
        } else {
            CPoint atNow = now.m_pt, atBefore = before.m_pt;
            CSize sizeNow = now.m_size, sizeBefore = before.m_size;
            show(atNow, sizeNow);
            show(atBefore, sizeBefore);
        }
    } else if (now.IsValid() || before.IsValid()) {
        // The dot has just appeared or just vanished, so one pixel is enough; with neither
        // location valid nothing is shown.
        const CLocation& one = now.IsValid() ? now : before;
        CPoint at = one.m_pt;
        CSize size = one.m_size;
        show(at, size);
    }
}

void CDot::Swap(CViewPage* view, CVirtPage* work, CVirtPage*)
{
    ShowChange([&](CPoint& at, CSize& size) { view->Display(work, at, size); });
}

void CDot::SwapSafe(CViewPage* view, CVirtPage* work, CVirtPage*)
{
    ShowChange([&](CPoint& at, CSize& size) { view->DisplaySafe(work, at, size); });
}
