// The double follows the real window's rules (viewport fitting, picture coordinates) so that what
// a test learns through it holds on the screen.
#include "platform/host/fake/FakeWindow.h"

#include <cstring>

namespace host {

CFakeWindow::CFakeWindow()
    : m_bFailOpen(false)
    , m_bOpen(false)
    , m_bFullScreen(false)
    , m_bShown(false)
    , m_bMinimised(false)
    , m_bCursor(true)
    , m_nOpens(0)
    , m_nSwaps(0)
    , m_nPictureWidth(0)
    , m_nPictureHeight(0)
    , m_nScreenWidth(1920)
    , m_nScreenHeight(1080)
    , m_nWarpX(0)
    , m_nWarpY(0)
    , m_nContentX(0)
    , m_nContentY(0)
    , m_nContentWidth(0)
    , m_nContentHeight(0)
    , m_nAskedX(0)
    , m_nAskedY(0)
    , m_nAskedWidth(0)
    , m_nAskedHeight(0)
    , m_nBoundsChanges(0)
    , m_nCentrings(0)
    , m_nFullScreenSwitches(0)
{
    // This list is independent of the screen size: SetScreenSize leaves it alone, and
    // GetDisplayModes returns it as it stands.
    m_modes = { { 1920, 1080, 60 }, { 1280, 1024, 60 }, { 1024, 768, 60 } };
}

void CFakeWindow::SetScreenSize(int w, int h)
{
    m_nScreenWidth = w;
    m_nScreenHeight = h;
    // In full screen the drawable follows the screen. In a window its size is unchanged, but the
    // back buffer is still cleared; when closed it stays empty.
    ResizeBack();
}

void CFakeWindow::GetWarp(int* x, int* y) const
{
    *x = m_nWarpX;
    *y = m_nWarpY;
}

bool CFakeWindow::Open(const WindowDesc& desc)
{
    // Counts attempts, including those refused below. A refusal changes nothing else, so a window
    // that was already open stays as it was.
    m_nOpens++;
    if (m_bFailOpen || desc.nWidth <= 0 || desc.nHeight <= 0)
        return false;
    m_bOpen = true;
    m_bFullScreen = desc.bFullScreen;
    m_bShown = !desc.bHidden;
    m_bMinimised = false;
    m_nPictureWidth = desc.nWidth;
    m_nPictureHeight = desc.nHeight;
    m_nContentWidth = desc.nWidth;
    m_nContentHeight = desc.nHeight;
    // A 1024 x 768 window centred on the default 1920 x 1080 screen lands at (448, 156).
    m_nContentX = desc.bCentred ? (m_nScreenWidth - desc.nWidth) / 2 : 0;
    m_nContentY = desc.bCentred ? (m_nScreenHeight - desc.nHeight) / 2 : 0;
    m_sTitle = desc.szTitle ? desc.szTitle : "";
    // Has to follow the open flag, the full screen flag and the content size, since
    // GetDrawableSize works from all three.
    ResizeBack();
    return true;
}

// The title, sizes and counters survive, so a test can still read them after the close.
void CFakeWindow::Close()
{
    m_bOpen = false;
    m_bFullScreen = false;
    m_back.clear();
}

void CFakeWindow::Swap()
{
    if (m_bOpen)
        m_nSwaps++;
}

// Discards whatever a test wrote to the back buffer, even when the size comes out the same; a
// picture must be written after the last size change.
void CFakeWindow::ResizeBack()
{
    int w, h;
    GetDrawableSize(&w, &h);
    m_back.assign((size_t)w * h * 4, 0);
}

bool CFakeWindow::ReadPixels(int x, int y, int w, int h, BYTE* rgba)
{
    int dw, dh;
    GetDrawableSize(&dw, &dh);
    // The rectangle must lie wholly inside the drawable; one that sticks out is refused, not
    // clipped, and rgba is left untouched.
    if (!m_bOpen || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > dw || y + h > dh)
        return false;
    // Rows are packed without gaps in the output, so rgba needs room for w * h * 4 bytes.
    for (int r = 0; r < h; r++)
        memcpy(rgba + (size_t)r * w * 4, &m_back[((size_t)(y + r) * dw + x) * 4], (size_t)w * 4);
    return true;
}

void CFakeWindow::GetDrawableSize(int* w, int* h) const
{
    if (!m_bOpen) {
        *w = *h = 0;
        return;
    }
    *w = m_bFullScreen ? m_nScreenWidth : m_nContentWidth;
    *h = m_bFullScreen ? m_nScreenHeight : m_nContentHeight;
}

void CFakeWindow::GetPictureSize(int* w, int* h) const
{
    *w = m_nPictureWidth;
    *h = m_nPictureHeight;
}

void CFakeWindow::GetViewport(int* x, int* y, int* w, int* h) const
{
    int dw, dh;
    GetDrawableSize(&dw, &dh);
    FitPicture(dw, dh, m_nPictureWidth, m_nPictureHeight, x, y, w, h);
}

// Takes off the viewport's origin, then scales to the picture. With vx 240, vw 1440 and a picture
// 1024 wide, wx 960 gives 720 * 1024 / 1440 = 512. Points outside the viewport are not clamped and
// may come out negative or past the picture.
void CFakeWindow::WindowToPicture(int wx, int wy, int* x, int* y) const
{
    int vx, vy, vw, vh;
    GetViewport(&vx, &vy, &vw, &vh);
    // An empty viewport would mean a division by zero, so the coordinates pass through unchanged.
    if (vw <= 0 || vh <= 0) {
        *x = wx;
        *y = wy;
        return;
    }
    *x = (int)((long long)(wx - vx) * m_nPictureWidth / vw);
    *y = (int)((long long)(wy - vy) * m_nPictureHeight / vh);
}

bool CFakeWindow::SetFullScreen(bool on)
{
    if (!m_bOpen)
        return false;
    // Counts each call on an open window, even one that asks for the state it is already in.
    m_nFullScreenSwitches++;
    m_bFullScreen = on;
    if (!on) {
        m_nContentWidth = m_nPictureWidth;
        m_nContentHeight = m_nPictureHeight;
    }
    ResizeBack();
    return true;
}

void CFakeWindow::GetContentBounds(int* x, int* y, int* w, int* h) const
{
    if (m_bFullScreen) {
        *x = *y = 0;
        *w = m_nScreenWidth;
        *h = m_nScreenHeight;
        return;
    }
    *x = m_nContentX;
    *y = m_nContentY;
    *w = m_nContentWidth;
    *h = m_nContentHeight;
}

void CFakeWindow::SetContentBounds(int x, int y, int w, int h)
{
    // The request is counted and recorded before it is judged, so a test also sees the ones
    // ignored below.
    m_nBoundsChanges++;
    m_nAskedX = x;
    m_nAskedY = y;
    m_nAskedWidth = w;
    m_nAskedHeight = h;
    // In full screen the windowed bounds stay as they were, ready for the return to a window.
    if (!m_bOpen || m_bFullScreen || w <= 0 || h <= 0)
        return;
    m_nContentX = x;
    m_nContentY = y;
    m_nContentWidth = w;
    m_nContentHeight = h;
    ResizeBack();
}

void CFakeWindow::GetAskedBounds(int* x, int* y, int* w, int* h) const
{
    *x = m_nAskedX;
    *y = m_nAskedY;
    *w = m_nAskedWidth;
    *h = m_nAskedHeight;
}

void CFakeWindow::CentreOnScreen()
{
    m_nCentrings++;
    if (!m_bOpen || m_bFullScreen)
        return;
    // A window larger than the screen gets a negative origin: 2000 wide on 1920 gives -40.
    m_nContentX = (m_nScreenWidth - m_nContentWidth) / 2;
    m_nContentY = (m_nScreenHeight - m_nContentHeight) / 2;
}

void CFakeWindow::WarpMouse(int x, int y)
{
    m_nWarpX = x;
    m_nWarpY = y;
}

// The desktop mode follows SetScreenSize, not the mode list, and its refresh rate is fixed.
bool CFakeWindow::GetDesktopMode(DisplayMode* mode)
{
    mode->nWidth = m_nScreenWidth;
    mode->nHeight = m_nScreenHeight;
    mode->nRefresh = 60;
    return true;
}

bool CFakeWindow::GetDisplayModes(std::vector<DisplayMode>* modes)
{
    *modes = m_modes;
    return true;
}

} // namespace host
