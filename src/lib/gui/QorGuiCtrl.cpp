// The base control: flag bits, rectangle and centre, flashing on the tick count, and the command
// messages to the game window.
#include "lib/gui/QorGuiCtrl.h"

#include "platform/win/Clock.h"

namespace {

// A flash never jumps further than this, however long the frame loop stood still.
const unsigned long kMaxFlashStepMs = 100;

// Halving the difference avoids overflow in a + b for large coordinates. Odd widths round towards
// a: 10 and 15 give 12.
int Midpoint(int a, int b)
{
    return a + (b - a) / 2;
}

} // namespace

CQorGuiCtrl::CQorGuiCtrl()
{
    CQorGuiCtrl::Clear();
}

CQorGuiCtrl::~CQorGuiCtrl()
{
    CQorGuiCtrl::Term();
}

// Leaves the window handle alone: one set earlier survives Init, but not Clear or Term.
bool CQorGuiCtrl::Init(int id, tagRECT rect, int sound, int flags)
{
    m_nID = id;
    m_rcCtrl = rect;
    m_nSound = sound;
    m_nFlags = flags;
    m_dwLastFlashTick = GetTickCount();
    m_dwFlashTimeLeft = 0;
    m_dwFlashPeriod = 0;
    m_dwFlashPhaseTimeLeft = 0;
    m_nCenterX = Midpoint(rect.left, rect.right);
    m_nCenterY = Midpoint(rect.top, rect.bottom);
    SetDirty();
    return true;
}

void CQorGuiCtrl::Term()
{
    Clear();
}

void CQorGuiCtrl::Clear()
{
    m_nID = -1;
    m_nFlags = 0;
    m_rcCtrl = { -1, 0, 0, 0 };
    m_nCenterX = -1;
    m_nCenterY = -1;
    m_hWnd = nullptr;
    m_nSound = 0;
    m_dwFlashTimeLeft = 0;
    m_dwFlashPeriod = 0;
    m_dwFlashPhaseTimeLeft = 0;
    m_dwLastFlashTick = 0;
}

bool CQorGuiCtrl::OnMouseMove(unsigned short, int, int)
{
    if (!IsFlagSet(QORGUI_HILITEONHOVER))
        return false;
    SetHilited();
    return true;
}

// The base control takes no mouse button event: these handlers return false until a derived
// control overrides them.
bool CQorGuiCtrl::OnLButtonDown(unsigned short, int, int)
{
    return false;
}
bool CQorGuiCtrl::OnRButtonDown(unsigned short, int, int)
{
    return false;
}
bool CQorGuiCtrl::OnLButtonUp(unsigned short, int, int)
{
    return false;
}
bool CQorGuiCtrl::OnRButtonUp(unsigned short, int, int)
{
    return false;
}
bool CQorGuiCtrl::OnLButtonDblClick(unsigned short, int, int)
{
    return false;
}
bool CQorGuiCtrl::OnRButtonDblClick(unsigned short, int, int)
{
    return false;
}

void CQorGuiCtrl::ChangeFocus(bool)
{
    SetDirty();
}

// Flashing advances only through this call, so it must run regularly while a control flashes.
bool CQorGuiCtrl::Update()
{
    UpdateFlashing();
    return true;
}

bool CQorGuiCtrl::Draw()
{
    return true;
}

bool CQorGuiCtrl::PlayGuiSound()
{
    return false;
}

void CQorGuiCtrl::SetDisabled()
{
    SetFlag(QORGUI_DISABLED);
    SetDirty();
}

void CQorGuiCtrl::ClearDisabled()
{
    ClearFlag(QORGUI_DISABLED);
    SetDirty();
}

void CQorGuiCtrl::SetHilited()
{
    SetFlag(QORGUI_HILITED);
    SetDirty();
}

void CQorGuiCtrl::ClearHilited()
{
    ClearFlag(QORGUI_HILITED);
    SetDirty();
}

// The highlight does not change here; it first toggles after one full period. The last tick is not
// refreshed either, so after a long idle time the first step counts as the maximum of 100 ms.
void CQorGuiCtrl::SetFlashing(unsigned long totalMs, unsigned long periodMs)
{
    m_dwFlashTimeLeft = totalMs;
    m_dwFlashPeriod = periodMs;
    m_dwFlashPhaseTimeLeft = periodMs;
}

void CQorGuiCtrl::ClearFlashing()
{
    m_dwFlashTimeLeft = 0;
    // A flash can run out in its lit phase, and without this the control would stay lit.
    ClearFlag(QORGUI_FLASHHILITE);
    SetDirty();
}

void CQorGuiCtrl::UpdateFlashing()
{
    if (!IsFlashing())
        return;
    DWORD now = GetTickCount();
    // Subtracting as DWORD stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    unsigned long dt = (DWORD)(now - (DWORD)m_dwLastFlashTick);
    if (dt > kMaxFlashStepMs)
        dt = kMaxFlashStepMs;
    m_dwLastFlashTick = now;
    // Compared before subtracting, because the unsigned remainder would otherwise wrap to a huge
    // time. The phase below follows the same rule.
    if (m_dwFlashTimeLeft <= dt) {
        ClearFlashing();
        return;
    }
    m_dwFlashTimeLeft -= dt;
    if (m_dwFlashPhaseTimeLeft <= dt) {
        ToggleFlag(QORGUI_FLASHHILITE);
        SetDirty();
        m_dwFlashPhaseTimeLeft = m_dwFlashPeriod;
    } else
        m_dwFlashPhaseTimeLeft -= dt;
}

bool CQorGuiCtrl::PostMessage(unsigned long msg, unsigned long wParam, long lParam)
{
    if (!m_hWnd)
        return false;
    // Zero from the message layer means success, so it becomes true here.
    return ::PostMessage(m_hWnd, (int)msg, (WPARAM)wParam, (LPARAM)lParam) == 0;
}

bool CQorGuiCtrl::SendMessage(unsigned long msg, unsigned long wParam, long lParam)
{
    if (!m_hWnd)
        return false;
    return ::SendMessage(m_hWnd, (int)msg, (WPARAM)wParam, (LPARAM)lParam) == 0;
}

// Without recentre the old centre stays, and a later SetCenter with moveRect shifts the rectangle
// by the distance from that old centre. It does not mark the control dirty.
void CQorGuiCtrl::SetRect(tagRECT rect, bool recentre)
{
    m_rcCtrl = rect;
    if (recentre) {
        m_nCenterX = Midpoint(rect.left, rect.right);
        m_nCenterY = Midpoint(rect.top, rect.bottom);
    }
}

void CQorGuiCtrl::SetCenter(int x, int y, bool moveRect)
{
    if (moveRect) {
        // The shift must be taken before the centre is overwritten. Moving the centre from (50,
        // 50) to (70, 40) shifts the edges by 20 and -10, keeping the size.
        int dx = x - m_nCenterX, dy = y - m_nCenterY;
        m_rcCtrl.left += dx;
        m_rcCtrl.right += dx;
        m_rcCtrl.top += dy;
        m_rcCtrl.bottom += dy;
    }
    m_nCenterX = x;
    m_nCenterY = y;
}

// All four edges count as inside, so left 10 and right 20 accept 11 columns, and two controls
// sharing an edge both contain its points.
bool CQorGuiCtrl::IsPointInRect(int x, int y) const
{
    return m_rcCtrl.left <= x && x <= m_rcCtrl.right && m_rcCtrl.top <= y && y <= m_rcCtrl.bottom;
}
