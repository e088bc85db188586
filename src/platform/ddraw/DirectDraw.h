// The display object of the DirectDraw emulation: the one game window and its GL context, the
// display's modes, full screen, and the factory of every surface. The engine's display manager
// makes exactly one and reaches it through g_DDraw.
#pragma once
#include <vector>

#include "platform/ddraw/DDrawTypes.h"
#include "platform/win/Rect.h"
#include "platform/host/HostGL.h"

namespace host {
class CHostWindow;
}
class CRenderTarget;

// Palettes do not exist on a 32-bit display; the object is there so that callers link.
class DIRECTDRAWPALETTE {
public:
    HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* entries);
    HRESULT GetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* entries);
};

class DIRECTDRAW2 {
public:
    // The window may also be given later, by SetCooperativeLevel.
    explicit DIRECTDRAW2(host::CHostWindow* window = nullptr);
    ~DIRECTDRAW2();
    DIRECTDRAW2(const DIRECTDRAW2&) = delete;
    DIRECTDRAW2& operator=(const DIRECTDRAW2&) = delete;

    // Exclusive full screen (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE) makes the window cover the
    // screen; any other flags change nothing.
    HRESULT SetCooperativeLevel(host::CHostWindow* window, DWORD flags);
    // The screen keeps its own mode: full screen scales the picture instead of switching the
    // resolution, so depth, refresh and flags are not used.
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refresh, DWORD flags);
    HRESULT RestoreDisplayMode();
    HRESULT GetDisplayMode(DDSURFACEDESC* desc);
    HRESULT GetMonitorFrequency(DWORD* hz);
    HRESULT EnumDisplayModes(
        DWORD flags, DDSURFACEDESC* filter, LPVOID context, LPDDENUMMODESCALLBACK callback);
    HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps);
    HRESULT CreateSurface(DDSURFACEDESC* desc, DIRECTDRAWSURFACE3** out, void* outer);
    HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, DIRECTDRAWPALETTE** out, void* outer);
    HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event);
    HRESULT FlipToGDISurface();
    HRESULT GetAvailableVidMem(DDSCAPS* caps, DWORD* total, DWORD* free);
    HRESULT GetGDISurface(DIRECTDRAWSURFACE3** out);

    bool IsFullScreen() const { return m_bFullScreen; }
    host::CHostWindow* GetWindow() const { return m_pWindow; }

    // The GL side, for the surfaces. The main context is the primary surface's render target
    // (the window's framebuffer before there is one).
    const host::CGLFuncs* GetGL() const { return &m_gl; }
    CRenderTarget* GetCurrentTarget() const { return m_pCurrent; }
    // A small white texture (sides that are not powers of two, as nearly every picture's are): a
    // fill drawn as a quad of it in its colour is the same drawing as a blit of a picture, so the
    // software renderer needs no program of its own for fills. 0 when GL cannot make it.
    GLuint GetWhiteTexture();
    // Sets the rectangle (left, top, right, bottom; top row first) of the bound target into,
    // inside its clip, to the opaque colour of word (red in the low byte) by a framebuffer copy of
    // one pixel of it, which draws nothing: the pixels an opaque fill gives. False, with nothing
    // done, where the driver cannot.
    bool FillOpaque(CRenderTarget* into, const LONG rect[4], DWORD word);
    void MakeCurrent(CRenderTarget* target);
    void MakeMainCurrent();
    // Draws the primary surface's picture into the window and shows it. With changed (picture
    // coordinates), only that part of the picture differs from what the window shows, so only it
    // is drawn and shown where the window can present a part; the parts of held presents add up.
    void Present(const tagRECT* changed = nullptr);
    // While presents are held, drawing into the primary surface only marks the window out of date;
    // the last release shows it once. A transition that copies its picture strip by strip holds
    // them, so the window is drawn once a display frame rather than once a strip. Holds nest.
    void HoldPresents() { m_nPresentHolds++; }
    void ReleasePresents();
    // Whether the primary surface's picture was drawn on since the last present other than by a
    // blit that named its area; such a drawing makes the next present a whole one. A blit that
    // presents its own area keeps the flag as it was before it drew.
    bool IsPrimaryDrawnOn() const { return m_bPrimaryDrawnOn; }
    void SetPrimaryDrawnOn(bool drawn) { m_bPrimaryDrawnOn = drawn; }
    // Whether the primary surface's picture (width x height) can be drawn straight into the
    // window's back buffer, with no texture of its own: windowed, unscaled, and in a window that
    // keeps its back buffer from present to present (see CHostWindow::KeepsBackBuffer).
    bool CanDrawIntoWindow(int width, int height) const;
    // The surface list keeps the record of which surfaces exist, so that a released render
    // target is never made current again.
    void ForgetSurface(DIRECTDRAWSURFACE3* surface);
    // Every picture whose pixels are also in memory (read back for a memory blit or a lock, or not
    // yet drawn) is brought up to date in its texture and its memory given back; a later read fetches
    // the pixels from the texture again. Called when a screen has been set up. The number given back.
    int GivePixelsBackToTextures();

private:
    bool SetUpContext();
    DIRECTDRAWSURFACE3* NewSurface(const DDSURFACEDESC& desc, int width, int height, DWORD caps);

    bool m_bFullScreen;
    host::CHostWindow* m_pWindow;
    host::CGLFuncs m_gl;
    bool m_bContextReady;
    DIRECTDRAWSURFACE3* m_pPrimary;
    // What the last operation drew into: a render target, or null for the window.
    CRenderTarget* m_pCurrent;
    std::vector<DIRECTDRAWSURFACE3*> m_surfaces;
    int m_nPresentHolds;
    bool m_bPresentWanted;
    // What changed since the window was last shown: everything, or the bounds of the parts.
    bool m_bChangedAll;
    bool m_bPrimaryDrawnOn;
    std::vector<tagRECT> m_changedParts; // none when nothing is known to have changed
    // The drawable size of the last whole present; a part is shown only over a whole picture.
    int m_nWholeWidth;
    int m_nWholeHeight;
    GLuint m_nWhiteTexture;
    CRenderTarget* m_pSwatch; // one pixel, the colour of an opaque fill; made on first use

    // Draws and shows what changed since the window was last shown.
    void Show();
    // Draws the whole picture into the window's back buffer and swaps it.
    void PresentWhole(int dw, int dh, int vx, int vy, int vw, int vh);
    bool PresentPart(const tagRECT& part, int dw, int dh, int vx, int vy, int vw, int vh);
    std::vector<tagRECT> m_shownParts; // the parts of the present being shown (kept for its room)
    std::vector<int> m_windowParts; // and where they are in the window: x, y, w, h each
};

extern DIRECTDRAW2* g_DDraw;

// Counts every drawing into any surface (a GL draw into a picture's target, a write to a surface's
// memory), so that a frame can tell whether anything was drawn since the last one it showed. It
// wraps; only equality means anything.
extern DWORD g_dwDDrawWrites;
inline void DDraw_NoteWrite()
{
    ++g_dwDDrawWrites;
}
inline DWORD DDraw_GetWriteCount()
{
    return g_dwDDrawWrites;
}
// Takes back the writes counted since the count stood at writes: for a surface made and filled
// that nothing has been drawn from yet (a picture decoded on first use), which changes nothing the
// screen shows; the frame that draws it redraws only where it lands.
inline void DDraw_ForgetWritesSince(DWORD writes)
{
    g_dwDDrawWrites = writes;
}
// The window the primary surface was made on; never closed by the emulation.
extern host::CHostWindow* g_ourWindow;

// Moves the pointer to a point of the game's picture.
BOOL SetCursorPos(int x, int y);
