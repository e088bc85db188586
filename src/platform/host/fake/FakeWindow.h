// The test double of the game window: no screen and no OpenGL, but the same answers about size,
// full screen, title, cursor and display modes, and a record of what was asked of it, so that the
// layers above test their window handling without a display.
#pragma once
#include <string>
#include <vector>

#include "platform/host/HostWindow.h"

namespace host {

class CFakeWindow : public CHostWindow {
public:
    CFakeWindow();

    // Script: make the next Open fail; the screen's size (the drawable in full screen); the modes.
    void SetFailOpen(bool fail) { m_bFailOpen = fail; }
    void SetScreenSize(int w, int h);
    void SetDisplayModes(const std::vector<DisplayMode>& modes) { m_modes = modes; }

    // What happened.
    // Calls of SetContentBounds and CentreOnScreen, and the bounds last asked for.
    int GetBoundsChanges() const { return m_nBoundsChanges; }
    int GetCentrings() const { return m_nCentrings; }
    void GetAskedBounds(int* x, int* y, int* w, int* h) const;
    int GetFullScreenSwitches() const { return m_nFullScreenSwitches; }
    int GetOpenCount() const { return m_nOpens; }
    int GetSwapCount() const { return m_nSwaps; }
    const std::string& GetTitle() const { return m_sTitle; }
    bool IsShown() const { return m_bShown; }
    bool IsMinimised() const { return m_bMinimised; }
    bool IsCursorShown() const { return m_bCursor; }
    bool IsBusyCursor() const { return m_bBusyCursor; }
    void GetWarp(int* x, int* y) const;
    // The stand-in for the back buffer, drawable-sized RGBA rows top first: tests write a picture
    // here and ReadPixels returns it.
    std::vector<BYTE>& BackBuffer() { return m_back; }

    bool Open(const WindowDesc& desc) override;
    void Close() override;
    bool IsOpen() const override { return m_bOpen; }
    bool MakeCurrent() override { return m_bOpen; }
    void Swap() override;
    bool ReadPixels(int x, int y, int w, int h, BYTE* rgba) override;
    void* GetGLProc(const char*) override { return nullptr; }
    void GetDrawableSize(int* w, int* h) const override;
    void GetPictureSize(int* w, int* h) const override;
    void GetViewport(int* x, int* y, int* w, int* h) const override;
    void WindowToPicture(int wx, int wy, int* x, int* y) const override;
    bool SetFullScreen(bool on) override;
    bool IsFullScreen() const override { return m_bFullScreen; }
    // Leaving full screen puts the window back at its windowed place with the picture's size, as
    // the real window does.
    void GetContentBounds(int* x, int* y, int* w, int* h) const override;
    void SetContentBounds(int x, int y, int w, int h) override;
    void CentreOnScreen() override;
    void SetTitle(const char* title) override { m_sTitle = title ? title : ""; }
    void Show(bool show) override { m_bShown = show; }
    void Minimise() override { m_bMinimised = true; }
    void ShowCursor(bool show) override { m_bCursor = show; }
    void SetBusyCursor(bool busy) override { m_bBusyCursor = busy; }
    void WarpMouse(int x, int y) override;
    bool GetDesktopMode(DisplayMode* mode) override;
    bool GetDisplayModes(std::vector<DisplayMode>* modes) override;

private:
    void ResizeBack();

    bool m_bFailOpen;
    bool m_bOpen;
    bool m_bFullScreen;
    bool m_bShown;
    bool m_bMinimised;
    bool m_bCursor;
    bool m_bBusyCursor = false;
    int m_nOpens;
    int m_nSwaps;
    int m_nPictureWidth, m_nPictureHeight;
    int m_nScreenWidth, m_nScreenHeight;
    int m_nWarpX, m_nWarpY;
    int m_nContentX, m_nContentY, m_nContentWidth, m_nContentHeight; // windowed
    int m_nAskedX, m_nAskedY, m_nAskedWidth, m_nAskedHeight;
    int m_nBoundsChanges;
    int m_nCentrings;
    int m_nFullScreenSwitches;
    std::string m_sTitle;
    std::vector<DisplayMode> m_modes;
    std::vector<BYTE> m_back;
};

} // namespace host
