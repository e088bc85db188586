// The game's window on SDL2 with its OpenGL context: on X11 or Wayland for play, on SDL's offscreen
// driver (EGL, no display server) for the tests that draw.
#pragma once
#include "platform/host/HostWindow.h"

struct SDL_Window;

namespace host {

class CSdlWindow : public CHostWindow {
public:
    CSdlWindow();
    ~CSdlWindow() override;
    CSdlWindow(const CSdlWindow&) = delete;
    CSdlWindow& operator=(const CSdlWindow&) = delete;

    bool Open(const WindowDesc& desc) override;
    void Close() override;
    bool IsOpen() const override { return m_pWindow != nullptr; }

    bool MakeCurrent() override;
    void Swap() override;
    bool SwapParts(const int* xywh, int count) override;
    bool KeepsBackBuffer() override;
    bool ReadPixels(int x, int y, int w, int h, BYTE* rgba) override;
    void* GetGLProc(const char* name) override;

    void GetDrawableSize(int* w, int* h) const override;
    void GetPictureSize(int* w, int* h) const override;
    void GetViewport(int* x, int* y, int* w, int* h) const override;
    void WindowToPicture(int wx, int wy, int* x, int* y) const override;

    bool SetFullScreen(bool on) override;
    bool IsFullScreen() const override { return m_bFullScreen; }
    void GetContentBounds(int* x, int* y, int* w, int* h) const override;
    void SetContentBounds(int x, int y, int w, int h) override;
    void CentreOnScreen() override;
    void SetTitle(const char* title) override;
    void Show(bool show) override;
    void Minimise() override;
    void ShowCursor(bool show) override;
    void SetBusyCursor(bool busy) override;
    void WarpMouse(int x, int y) override;

    bool GetDesktopMode(DisplayMode* mode) override;
    bool GetDisplayModes(std::vector<DisplayMode>* modes) override;

    // SDL's id of the window, for matching its events.
    DWORD GetWindowId() const;

private:
    // Windowed: gives the content wantW x wantH, or less with the same proportions where the
    // desktop's free area has no room for it and the window system's frame; places the window
    // centred in that area when asked or when it had to shrink.
    void FitOnDesktop(int wantW, int wantH, bool centre);
    // Full screen where no window manager grants it: the window itself covers the display.
    void CoverDisplay();

    SDL_Window* m_pWindow;
    void* m_pContext; // SDL_GLContext
    bool m_bVideoInit;
    bool m_bFullScreen;
    bool m_bCoverByHand; // full screen as a window covering the display, without SDL's full screen
    bool m_bCentred; // opened centred: a window that had to shrink is centred anyway
    void* m_pBusyCursor; // SDL_Cursor, made on first use
    int m_nPictureWidth;
    int m_nPictureHeight;
    void* m_pCopySubBuffer; // the driver's partial present, once looked for
    int m_nPartialPresent; // 0 not looked for yet, 1 there, -1 not there
    bool m_bResized; // sized again, or switched to or from full screen, since it opened
};

} // namespace host
