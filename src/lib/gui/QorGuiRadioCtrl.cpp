// The two-state control's press, release and focus rules.
#include "lib/gui/QorGuiRadioCtrl.h"

// Carries a two-state control through a press, a release and a possible loss of focus. The press
// saves the current state and shows the control as on; the release decides from the saved state,
// not the shown one, whether to switch and which command to post. Losing the focus in between puts
// the saved state back, so an abandoned press posts nothing.
CQorGuiRadioCtrl::CQorGuiRadioCtrl()
{
    CQorGuiRadioCtrl::Clear();
}

CQorGuiRadioCtrl::~CQorGuiRadioCtrl()
{
    CQorGuiRadioCtrl::Term();
}

void CQorGuiRadioCtrl::Term()
{
    Clear();
}

void CQorGuiRadioCtrl::Clear()
{
    CQorGuiCtrl::Clear();
    m_nOffCommand = 0;
    m_nOnCommand = 0;
    m_nState = 0;
    m_nStateAtPress = 0;
    m_bPressed = false;
}

bool CQorGuiRadioCtrl::Init(int id, tagRECT rect, int offCommand, int onCommand, int sound, int flags)
{
    if (!CQorGuiCtrl::Init(id, rect, sound, flags))
        return false;
    m_nOffCommand = offCommand;
    m_nOnCommand = onCommand;
    m_nState = 0;
    m_nStateAtPress = 0;
    m_bPressed = false;
    return true;
}

bool CQorGuiRadioCtrl::OnLButtonDown(unsigned short, int, int)
{
    m_bPressed = true;
    m_nStateAtPress = m_nState;
    m_nState = 1;
    SetDirty();
    return true;
}

bool CQorGuiRadioCtrl::OnLButtonUp(unsigned short, int, int)
{
    // A control that was already on and has QORGUI_NOUP set takes neither branch: it keeps the 1
    // the press gave it and posts nothing.
    if (m_nStateAtPress == 0) {
        m_nState = 1;
        if (m_nOnCommand != 0) {
            PlayGuiSound();
            PostMessage(WM_COMMAND, (unsigned long)m_nOnCommand, 0);
        }
    } else if (!IsFlagSet(QORGUI_NOUP)) {
        m_nState = 0;
        if (m_nOffCommand != 0) {
            PlayGuiSound();
            PostMessage(WM_COMMAND, (unsigned long)m_nOffCommand, 0);
        }
    }
    m_bPressed = false;
    SetDirty();
    return true;
}

void CQorGuiRadioCtrl::ChangeFocus(bool gained)
{
    // The release has already cleared m_bPressed, so losing the focus after a finished click does
    // not undo it.
    if (gained || !m_bPressed)
        return;
    m_bPressed = false;
    m_nState = m_nStateAtPress;
    SetDirty();
}

bool CQorGuiRadioCtrl::SetState(int state)
{
    if (state == m_nState)
        return true;
    if (state != 0 && state != 1)
        return false;
    m_nState = state;
    SetDirty();
    return true;
}

int CQorGuiRadioCtrl::ToggleState()
{
    SetState(!m_nState);
    return m_nState;
}
