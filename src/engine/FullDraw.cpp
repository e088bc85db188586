// The window state kept across screen-mode switches; see FullDraw.h.
#include "engine/FullDraw.h"

#include "platform/host/HostWindow.h"

int CFullDraw::Init(host::CHostWindow* window, int, int)
{
    Clear();
    if (!window)
        return 0;
    m_pWindow = window;
    // A window made full screen already covers the screen; its windowed content is the picture's
    // size it was opened with, and that is what the first switch to a window must give back.
    if (window->IsFullScreen()) {
        int width = 0, height = 0;
        window->GetPictureSize(&width, &height);
        m_rcContent = tagRECT { 0, 0, width, height };
    } else
        UpdateWindowPosition();
    m_bValid = 1;
    return 1;
}

void CFullDraw::UpdateWindowPosition()
{
    if (!m_pWindow)
        return;
    int x = 0, y = 0, width = 0, height = 0;
    m_pWindow->GetContentBounds(&x, &y, &width, &height);
    m_rcContent = tagRECT { 0, 0, width, height };
}

int CFullDraw::SetFullScreenWindowAttribs()
{
    host::DisplayMode screen = { 0, 0, 0 };
    if (m_pWindow->GetDesktopMode(&screen))
        m_pWindow->SetContentBounds(0, 0, screen.nWidth, screen.nHeight);
    return 1;
}

int CFullDraw::SetWindowedWindowAttribs()
{
    m_pWindow->SetContentBounds(
        0, 0, m_rcContent.right - m_rcContent.left, m_rcContent.bottom - m_rcContent.top);
    m_pWindow->CentreOnScreen();
    return 1;
}

int CFullDraw::SetFullScreen()
{
    if (!m_bValid)
        return 0;
    return SetFullScreenWindowAttribs();
}

int CFullDraw::SetWindowed()
{
    if (!m_bValid)
        return 0;
    return SetWindowedWindowAttribs();
}
