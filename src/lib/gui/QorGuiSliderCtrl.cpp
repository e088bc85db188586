// The slider's value and thumb arithmetic and its drag handling.
#include "lib/gui/QorGuiSliderCtrl.h"

namespace {

// (n * num) / den truncating toward zero, without the product overflowing 32 bits on a wide range.
int MulDiv(int n, int num, int den)
{
    return (int)((long long)n * num / den);
}

// The thumb place of a value along one axis of the track (a to b).
int ThumbFor(int value, int min, int max, int a, int b)
{
    // A horizontal or vertical track has equal ends on one axis, and the thumb keeps that
    // coordinate for every value.
    if (a == b)
        return a;
    // Each value owns an equal share of the track and the thumb goes to the start of that share:
    // on a track from 100 to 199 with values 0 to 9, value 5 gives 100 + 5 * 100 / 10 = 150.
    if (a < b)
        return a + MulDiv(value - min, b - a + 1, max - min + 1);
    return a - MulDiv(value - min, a - b + 1, max - min + 1);
}

} // namespace

CQorGuiSliderCtrl::CQorGuiSliderCtrl()
{
    CQorGuiSliderCtrl::Clear();
}

CQorGuiSliderCtrl::~CQorGuiSliderCtrl()
{
    CQorGuiSliderCtrl::Term();
}

void CQorGuiSliderCtrl::Term()
{
    Clear();
}

void CQorGuiSliderCtrl::Clear()
{
    CQorGuiCtrl::Clear();
    m_nPressCommand = 0;
    m_nChangeCommand = 0;
    m_nReleaseCommand = 0;
    m_nX1 = m_nY1 = m_nX2 = m_nY2 = 0;
    m_nMin = m_nMax = 0;
    m_nThumbX = m_nThumbY = 0;
    m_nThumbWidth = m_nThumbHeight = 0;
    m_nThumbHalfWidth = m_nThumbHalfHeight = 0;
    m_nDragging = 0;
    m_nGrabDX = m_nGrabDY = 0;
    m_hCursorWnd = nullptr;
    m_nValue = 0;
}

bool CQorGuiSliderCtrl::Init(int id, tagRECT rect, int pressCommand, int changeCommand, int releaseCommand,
    int x1, int y1, int x2, int y2, int min, int max, int value, int thumbWidth, int thumbHeight, HWND wnd,
    int sound, int flags)
{
    if (!CQorGuiCtrl::Init(id, rect, sound, flags))
        return false;
    if ((x1 == x2 && y1 == y2) || min >= max || thumbWidth <= 0 || thumbHeight <= 0)
        return false;
    m_nPressCommand = pressCommand;
    m_nChangeCommand = changeCommand;
    m_nReleaseCommand = releaseCommand;
    m_nX1 = x1;
    m_nY1 = y1;
    m_nX2 = x2;
    m_nY2 = y2;
    m_nMin = min;
    m_nMax = max;
    m_nThumbWidth = thumbWidth;
    m_nThumbHeight = thumbHeight;
    m_nThumbHalfWidth = thumbWidth / 2;
    m_nThumbHalfHeight = thumbHeight / 2;
    m_hCursorWnd = wnd;
    m_nDragging = 0;
    // Clamping and thumb placement read the range and the track ends, so those fields must be
    // stored before this call.
    SetVal(value);
    return true;
}

void CQorGuiSliderCtrl::LockMouseCursor() { }

void CQorGuiSliderCtrl::UnLockMouseCursor() { }

void CQorGuiSliderCtrl::SetVal(int value)
{
    m_nValue = value < m_nMin ? m_nMin : value > m_nMax ? m_nMax : value;
    m_nThumbX = ThumbFor(m_nValue, m_nMin, m_nMax, m_nX1, m_nX2);
    m_nThumbY = ThumbFor(m_nValue, m_nMin, m_nMax, m_nY1, m_nY2);
}

// Works the other way round from SetVal, but leaves the thumb on the pointer's own pixel, held
// within the track, instead of moving it to the start of the value's share. It does not mark the
// control dirty; the mouse handlers do.
void CQorGuiSliderCtrl::SetValFromPos(int x, int y)
{
    bool vertical = m_nX1 == m_nX2;
    int p = vertical ? y : x;
    int a = vertical ? m_nY1 : m_nX1;
    int b = vertical ? m_nY2 : m_nX2;
    int thumb;
    if (a < b) {
        if (p <= a) {
            m_nValue = m_nMin;
            thumb = a;
        } else if (p >= b) {
            m_nValue = m_nMax;
            thumb = b;
        } else {
            // With a track from 100 to 199 and values 0 to 9, pixel 157 gives 57 * 10 / 100 = 5,
            // while the thumb stays at 157.
            m_nValue = m_nMin + MulDiv(p - a, m_nMax - m_nMin + 1, b - a + 1);
            thumb = p;
        }
    } else {
        // Here the track runs toward smaller coordinates, so its low end b stands for the maximum,
        // as on a vertical slider that grows upward.
        if (p <= b) {
            m_nValue = m_nMax;
            thumb = b;
        } else if (p >= a) {
            m_nValue = m_nMin;
            thumb = a;
        } else {
            m_nValue = m_nMin + MulDiv(a - p, m_nMax - m_nMin + 1, a - b + 1);
            thumb = p;
        }
    }
    if (vertical)
        m_nThumbY = thumb;
    else
        m_nThumbX = thumb;
}

bool CQorGuiSliderCtrl::OnLButtonDown(unsigned short, int x, int y)
{
    // The event position is relative to the control, while the track and thumb are kept in window
    // pixels.
    int px = x + m_rcCtrl.left, py = y + m_rcCtrl.top;
    if (m_nPressCommand != -1)
        PostMessage(WM_COMMAND, (unsigned long)m_nPressCommand, 0);
    m_nDragging = 1;
    SetDirty();
    bool inThumb = px >= m_nThumbX - m_nThumbHalfWidth && px <= m_nThumbX + m_nThumbHalfWidth
        && py >= m_nThumbY - m_nThumbHalfHeight && py <= m_nThumbY + m_nThumbHalfHeight;
    // A press on the thumb leaves the value alone; a press elsewhere brings the thumb to the
    // pointer first.
    if (!inThumb)
        SetValFromPos(px, py);
    // The drag keeps this distance so the thumb does not jump: grabbed at 153 with the thumb at
    // 150, a move to 160 puts it at 157.
    m_nGrabDX = px - m_nThumbX;
    m_nGrabDY = py - m_nThumbY;
    LockMouseCursor();
    return true;
}

bool CQorGuiSliderCtrl::OnMouseMove(unsigned short, int x, int y)
{
    if (!m_nDragging)
        return false;
    int px = x + m_rcCtrl.left, py = y + m_rcCtrl.top;
    int oldX = m_nThumbX, oldY = m_nThumbY;
    SetValFromPos(px - m_nGrabDX, py - m_nGrabDY);
    // The thumb is compared, not the value, so a move within one value's share still redraws and
    // posts the change command.
    if (m_nThumbX != oldX || m_nThumbY != oldY) {
        SetDirty();
        if (m_nChangeCommand != -1)
            PostMessage(WM_COMMAND, (unsigned long)m_nChangeCommand, 0);
    }
    return true;
}

bool CQorGuiSliderCtrl::OnLButtonUp(unsigned short, int, int)
{
    if (!m_nDragging)
        return false;
    if (m_nReleaseCommand != -1)
        PostMessage(WM_COMMAND, (unsigned long)m_nReleaseCommand, 0);
    m_nDragging = 0;
    SetDirty();
    UnLockMouseCursor();
    return true;
}

// A drag cut short by losing the focus ends without the release command and keeps the value it had
// reached.
void CQorGuiSliderCtrl::ChangeFocus(bool gained)
{
    if (gained || !m_nDragging)
        return;
    UnLockMouseCursor();
    m_nDragging = 0;
}
