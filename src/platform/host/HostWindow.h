// The game's one window and its OpenGL context: what the display emulation draws into and presents.
// The game draws a picture of a fixed size (1024 x 768); windowed, the window's content is that size
// where the desktop has room for it, else scaled down with its proportions to fit; full screen the
// picture is scaled to the screen with its proportions kept.
#pragma once
#include <vector>

#include "std/FixedTypes.h"

namespace host {

struct WindowDesc {
    const char* szTitle;
    int nWidth; // the picture's size, and the window's content size when windowed and it fits
    int nHeight;
    bool bFullScreen;
    bool bHidden;
    bool bCentred; // windowed: centred on the screen, else where the window system puts it
};

struct DisplayMode {
    int nWidth;
    int nHeight;
    int nRefresh; // Hz, 0 when the display does not say
};

class CHostWindow {
public:
    virtual ~CHostWindow() { }

    // Opens the window with a double-buffered GL 2.1 compatibility context, current on return.
    // False, with the reason on stderr, when either cannot be made.
    virtual bool Open(const WindowDesc& desc) = 0;
    // Destroys the context and the window; safe when not open.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    virtual bool MakeCurrent() = 0;
    // Presents the back buffer.
    virtual void Swap() = 0;
    // Presents only the count rectangles of the back buffer in xywh (x, y, w, h each, origin top
    // left), leaving the rest of the window as it shows; the back buffer stays as it is. False,
    // with nothing done, where the driver has no such present, and false when a copy failed: the
    // caller then draws everything and swaps. A count of 0 only asks whether the driver has it.
    virtual bool SwapParts(const int*, int) { return false; }
    // Whether what is drawn into the back buffer stays there from present to present, so that the
    // window's picture can live in it alone: a window with partial presents (which copy from the
    // back buffer and leave it as it was) whose size has not changed since it opened. The driver
    // makes the back buffer again when the window's size changes, which loses it.
    virtual bool KeepsBackBuffer() { return false; }
    // Reads w x h pixels of the back buffer of the window (not of a bound framebuffer object) at
    // (x, y), origin top left, into rgba as rows top first, 4 bytes a pixel (red first). Read before
    // Swap: the back buffer is undefined afterwards.
    virtual bool ReadPixels(int x, int y, int w, int h, BYTE* rgba) = 0;
    // An OpenGL entry point of the current context, null when the driver lacks it.
    virtual void* GetGLProc(const char* name) = 0;

    // The drawable's size in pixels.
    virtual void GetDrawableSize(int* w, int* h) const = 0;
    // The picture's size, as given to Open.
    virtual void GetPictureSize(int* w, int* h) const = 0;
    // Where in the drawable the picture goes: all of it windowed, centred and scaled full screen.
    virtual void GetViewport(int* x, int* y, int* w, int* h) const = 0;
    // A point in window coordinates (mouse events) as a point of the picture.
    virtual void WindowToPicture(int wx, int wy, int* x, int* y) const = 0;

    virtual bool SetFullScreen(bool on) = 0;
    virtual bool IsFullScreen() const = 0;
    // The content area of the window in screen pixels, its place and size; full screen it is the
    // whole screen.
    virtual void GetContentBounds(int* x, int* y, int* w, int* h) const = 0;
    // Moves and sizes the content area; the picture is fitted into it. A size the desktop has no
    // room for becomes the largest of its proportions that fits, centred. Full screen the window
    // keeps covering the screen, so nothing changes.
    virtual void SetContentBounds(int x, int y, int w, int h) = 0;
    // Puts the window, with its frame, in the middle of the main screen's free area; nothing in
    // full screen.
    virtual void CentreOnScreen() = 0;
    virtual void SetTitle(const char* title) = 0;
    virtual void Show(bool show) = 0;
    virtual void Minimise() = 0;
    virtual void ShowCursor(bool show) = 0;
    // The busy watch in place of the arrow over the window, for a wait that blocks the frame loop.
    virtual void SetBusyCursor(bool busy) = 0;
    // Moves the pointer to a point of the picture.
    virtual void WarpMouse(int x, int y) = 0;

    // The main display's current mode and its available modes, largest first.
    virtual bool GetDesktopMode(DisplayMode* mode) = 0;
    virtual bool GetDisplayModes(std::vector<DisplayMode>* modes) = 0;

    // A value the application keeps on its window; the engine stores 1 here in full screen and 0
    // windowed, for the code that draws the window's frame.
    void SetRefCon(LONG value) { m_nRefCon = value; }
    LONG GetRefCon() const { return m_nRefCon; }

private:
    LONG m_nRefCon = 0;
};

// The viewport rule shared by every window: the largest rectangle of the picture's proportions that
// fits the drawable, centred.
void FitPicture(int drawW, int drawH, int picW, int picH, int* x, int* y, int* w, int* h);

// A rectangle of screen pixels: a desktop's free area, or a window's content.
struct ScreenRect {
    int x, y, w, h;
};

// Where a window of content wantW x wantH goes on a desktop whose free area (without panels) is area,
// the window system's frame adding frameLeft, frameTop, frameRight and frameBottom around the content:
// the wanted size when content and frame fit in the area, else the largest size of the wanted
// proportions that does (never larger than wanted, never below 1 x 1), so that a window that
// does not fit is scaled rather than cut off; its place centres the framed window in the area. An
// area not known (no width or height) keeps the wanted size at the area's corner.
ScreenRect FitWindow(const ScreenRect& area, int frameLeft, int frameTop, int frameRight, int frameBottom,
    int wantW, int wantH);

// Whether a window can be shown: an X or Wayland display is named (DISPLAY, WAYLAND_DISPLAY), or a
// video driver is chosen outright (SDL_VIDEODRIVER, as the headless tests choose "offscreen").
// Without one the game would run where nobody sees it.
bool HasDisplay();

} // namespace host
