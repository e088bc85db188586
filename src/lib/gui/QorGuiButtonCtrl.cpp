// The push button's press, release and focus rules.
#include "lib/gui/QorGuiButtonCtrl.h"

CQorGuiButtonCtrl::CQorGuiButtonCtrl()
{
    CQorGuiButtonCtrl::Clear();
}

CQorGuiButtonCtrl::~CQorGuiButtonCtrl()
{
    CQorGuiButtonCtrl::Term();
}

void CQorGuiButtonCtrl::Term()
{
    Clear();
}

// The base part also drops the window handle, so a cleared button can post nothing until it gets a
// window again.
void CQorGuiButtonCtrl::Clear()
{
    CQorGuiCtrl::Clear();
    m_nCommand = 0;
    m_nPressed = 0;
}

bool CQorGuiButtonCtrl::Init(int id, tagRECT rect, int command, int sound, int flags)
{
    if (!CQorGuiCtrl::Init(id, rect, sound, flags))
        return false;
    m_nCommand = command;
    m_nPressed = 0;
    return true;
}

bool CQorGuiButtonCtrl::OnLButtonDown(unsigned short, int, int)
{
    m_nPressed = 1;
    SetDirty();
    return true;
}

bool CQorGuiButtonCtrl::OnLButtonUp(unsigned short, int, int)
{
    PlayGuiSound();
    // Posted without looking at m_nPressed: the caller decides whether a release counts as a
    // click.
    PostMessage(WM_COMMAND, (unsigned long)m_nCommand, 0);
    m_nPressed = 0;
    SetDirty();
    return true;
}

// Gaining focus shows the button pressed even without a button-down; losing it releases the button
// without posting the command.
void CQorGuiButtonCtrl::ChangeFocus(bool gained)
{
    m_nPressed = gained ? 1 : 0;
    SetDirty();
}
