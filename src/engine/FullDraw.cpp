// The window state kept across screen-mode switches.
#include "engine/FullDraw.h"

#include "platform/host/HostWindow.h"

int CFullDraw::Init(host::CHostWindow* window, int, int)
{
    Clear();
    if (!window)
        return 0;
    m_pWindow = window;
    UpdateWindowPosition();
    m_bValid = 1;
    return 1;
}

void CFullDraw::UpdateWindowPosition()
{
    int width = 0, height = 0;
    if (m_pWindow)
        m_pWindow->GetPictureSize(&width, &height);
    m_rcContent = tagRECT { 0, 0, width, height };
}
