// The control manager: slots in the order of adding, focus and hover, press and release routing,
// the idle-focus rule and drawing of dirty controls.
#include "lib/gui/QorGuiMgr.h"

#include "platform/win/KeyMap.h"

int CQorGuiMgr::s_nVkLeftButton = 1;
int CQorGuiMgr::s_nVkRightButton = 2;
CQorGuiMgr* CQorGuiMgr::s_aLive[CQorGuiMgr::kMaxLive] = {};
int CQorGuiMgr::s_nNumLive = 0;

namespace {

// Updates in a row with a focused control and the mouse button up. One count for every manager:
// a press ends the same way whichever screen's manager sees the frames.
int s_nIdleFocusUpdates = 0;

// After this many idle updates in a row the focus is dropped; a click's own release comes well
// before, so only a press whose release never reached the control is cancelled.
const int kIdleFocusLimit = 3;

} // namespace

CQorGuiMgr::CQorGuiMgr()
{
    Clear();
}

CQorGuiMgr::~CQorGuiMgr()
{
    Term();
}

bool CQorGuiMgr::Init(HWND wnd, CSoundMgr* soundMgr)
{
    Term();
    m_hWnd = wnd;
    m_pSoundMgr = soundMgr;
    if (s_nNumLive < kMaxLive)
        s_aLive[s_nNumLive++] = this;
    s_nVkLeftButton = 1;
    s_nVkRightButton = 2;
    return true;
}

void CQorGuiMgr::Term()
{
    for (int i = 0; i < m_nNumControls; i++) {
        CQorGuiCtrl* ctrl = m_aCtrls[i];
        if (!ctrl || !ctrl->IsFlagSet(QORGUI_OWNED))
            continue;
        // A control added twice sits in two slots; delete it once.
        for (int j = i + 1; j < m_nNumControls; j++) {
            if (m_aCtrls[j] == ctrl)
                m_aCtrls[j] = nullptr;
        }
        delete ctrl;
    }
    for (int i = 0; i < s_nNumLive; i++)
        if (s_aLive[i] == this) {
            for (int j = i; j + 1 < s_nNumLive; j++)
                s_aLive[j] = s_aLive[j + 1];
            s_aLive[--s_nNumLive] = nullptr;
            break;
        }
    Clear();
}

void CQorGuiMgr::Clear()
{
    m_hWnd = nullptr;
    m_nNumControls = 0;
    for (CQorGuiCtrl*& slot : m_aCtrls)
        slot = nullptr;
    m_pFocus = nullptr;
    m_pHover = nullptr;
    m_nIterPos = 0;
    m_pSoundMgr = nullptr;
}

bool CQorGuiMgr::AddControl(CQorGuiCtrl* ctrl, bool owned)
{
    if (!ctrl || m_nNumControls >= kMaxControls || !ctrl->IsValid())
        return false;
    if (owned)
        ctrl->SetFlag(QORGUI_OWNED);
    if (!ctrl->GetWnd())
        ctrl->SetWnd(m_hWnd);
    m_aCtrls[m_nNumControls++] = ctrl;
    return true;
}

int CQorGuiMgr::IndexOf(CQorGuiCtrl* ctrl) const
{
    for (int i = 0; i < m_nNumControls; i++) {
        if (m_aCtrls[i] == ctrl)
            return i;
    }
    return -1;
}

bool CQorGuiMgr::RemoveControl(CQorGuiCtrl* ctrl)
{
    if (!ctrl || m_nNumControls == 0)
        return false;
    int i = IndexOf(ctrl);
    if (i < 0)
        return false;
    if (m_pFocus == ctrl)
        m_pFocus = nullptr;
    if (m_pHover == ctrl)
        m_pHover = nullptr;
    for (int j = i; j < m_nNumControls - 1; j++)
        m_aCtrls[j] = m_aCtrls[j + 1];
    m_aCtrls[--m_nNumControls] = nullptr;
    // A control added twice is deleted only when its last slot goes.
    if (ctrl->IsFlagSet(QORGUI_OWNED) && IndexOf(ctrl) < 0)
        delete ctrl;
    return true;
}

bool CQorGuiMgr::RemoveControl(int id)
{
    return RemoveControl(GetControlFromID(id));
}

CQorGuiCtrl* CQorGuiMgr::GetControlFromID(int id) const
{
    for (int i = 0; i < m_nNumControls; i++) {
        if (m_aCtrls[i]->GetID() == id)
            return m_aCtrls[i];
    }
    return nullptr;
}

CQorGuiCtrl* CQorGuiMgr::GetControlFromPoint(int x, int y) const
{
    for (int i = 0; i < m_nNumControls; i++) {
        if (m_aCtrls[i]->IsPointInRect(x, y))
            return m_aCtrls[i];
    }
    return nullptr;
}

CQorGuiCtrl* CQorGuiMgr::GetFirstControl()
{
    m_nIterPos = 0;
    return GetNextControl();
}

CQorGuiCtrl* CQorGuiMgr::GetNextControl()
{
    if (m_nIterPos < 0 || m_nIterPos >= m_nNumControls)
        return nullptr;
    return m_aCtrls[m_nIterPos++];
}

void CQorGuiMgr::SetFocus(CQorGuiCtrl* ctrl)
{
    if (ctrl == m_pFocus)
        return;
    if (ctrl && ctrl->IsDisabled())
        return;
    if (m_pFocus) {
        m_pFocus->ChangeFocus(false);
        m_pFocus->ClearFlag(QORGUI_FOCUS);
    }
    m_pFocus = ctrl;
    if (ctrl) {
        ctrl->ChangeFocus(true);
        ctrl->SetFlag(QORGUI_FOCUS);
    }
}

bool CQorGuiMgr::EnableControl(int id)
{
    CQorGuiCtrl* ctrl = GetControlFromID(id);
    if (!ctrl)
        return false;
    ctrl->ClearDisabled();
    return true;
}

bool CQorGuiMgr::DisableControl(int id)
{
    CQorGuiCtrl* ctrl = GetControlFromID(id);
    if (!ctrl)
        return false;
    ctrl->SetDisabled();
    return true;
}

int CQorGuiMgr::Update()
{
    int count = 0;
    for (int i = 0; i < m_nNumControls; i++) {
        if (m_aCtrls[i]->Update())
            count++;
    }
    if (m_pFocus && !macIsMouseButtonDown()) {
        if (++s_nIdleFocusUpdates > kIdleFocusLimit)
            ClearFocus();
    } else
        s_nIdleFocusUpdates = 0;
    return count;
}

int CQorGuiMgr::Draw(bool all)
{
    int count = 0;
    for (int i = 0; i < m_nNumControls; i++) {
        CQorGuiCtrl* ctrl = m_aCtrls[i];
        if (all)
            ctrl->SetDirty();
        if (!ctrl->IsDirty())
            continue;
        bool drawn = ctrl->Draw();
        ctrl->ClearDirty();
        if (drawn)
            count++;
    }
    return count;
}

bool CQorGuiMgr::OnPress(PressKind kind, unsigned short keys, int x, int y)
{
    ClearFocus();
    CQorGuiCtrl* ctrl = GetControlFromPoint(x, y);
    if (!ctrl)
        return false;
    if (ctrl->IsDisabled())
        return true;
    SetFocus(ctrl);
    int rx = x - ctrl->GetRectLeft(), ry = y - ctrl->GetRectTop();
    switch (kind) {
    case kLeftDown:
        return ctrl->OnLButtonDown(keys, rx, ry);
    case kRightDown:
        return ctrl->OnRButtonDown(keys, rx, ry);
    case kLeftDblClick:
        return ctrl->OnLButtonDblClick(keys, rx, ry);
    case kRightDblClick:
        return ctrl->OnRButtonDblClick(keys, rx, ry);
    }
    return false;
}

bool CQorGuiMgr::OnRelease(bool left, unsigned short keys, int x, int y)
{
    if (!m_pFocus)
        return false;
    CQorGuiCtrl* ctrl = m_pFocus;
    if (GetControlFromPoint(x, y) != ctrl) {
        // Losing the focus cancels the press, so nothing is posted.
        ClearFocus();
        return false;
    }
    if (ctrl->IsDisabled())
        return true;
    int rx = x - ctrl->GetRectLeft(), ry = y - ctrl->GetRectTop();
    bool handled = left ? ctrl->OnLButtonUp(keys, rx, ry) : ctrl->OnRButtonUp(keys, rx, ry);
    // A click ends the hover highlight until the pointer moves again.
    if (left && m_pHover == ctrl) {
        if (ctrl->IsHilited())
            ctrl->ClearHilited();
        m_pHover = nullptr;
    }
    return handled;
}

bool CQorGuiMgr::OnMouseMove(unsigned short keys, int x, int y)
{
    // A thumb being dragged goes on following a pointer that has left its strip (or the window, the
    // button still held), so a fast drag past the track's end reaches the end.
    if (m_pFocus && m_pFocus->HoldsPointer() && !m_pFocus->IsDisabled()) {
        m_pFocus->OnMouseMove(keys, x - m_pFocus->GetRectLeft(), y - m_pFocus->GetRectTop());
        return true;
    }
    CQorGuiCtrl* ctrl = GetControlFromPoint(x, y);
    if (m_pHover && m_pHover->IsFlagSet(QORGUI_HILITEONHOVER) && m_pHover != ctrl) {
        m_pHover->ClearHilited();
        m_pHover = nullptr;
    }
    if (!ctrl)
        return false;
    if (ctrl->IsDisabled())
        return true;
    if (ctrl->OnMouseMove(keys, x - ctrl->GetRectLeft(), y - ctrl->GetRectTop()) && ctrl->IsHilited())
        m_pHover = ctrl;
    return true;
}

bool CQorGuiMgr::OnLButtonDown(unsigned short keys, int x, int y)
{
    return OnPress(kLeftDown, keys, x, y);
}

bool CQorGuiMgr::OnRButtonDown(unsigned short keys, int x, int y)
{
    return OnPress(kRightDown, keys, x, y);
}

bool CQorGuiMgr::OnLButtonDblClick(unsigned short keys, int x, int y)
{
    return OnPress(kLeftDblClick, keys, x, y);
}

bool CQorGuiMgr::OnRButtonDblClick(unsigned short keys, int x, int y)
{
    return OnPress(kRightDblClick, keys, x, y);
}

bool CQorGuiMgr::OnLButtonUp(unsigned short keys, int x, int y)
{
    return OnRelease(true, keys, x, y);
}

bool CQorGuiMgr::OnRButtonUp(unsigned short keys, int x, int y)
{
    return OnRelease(false, keys, x, y);
}
