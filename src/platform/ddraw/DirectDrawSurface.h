// A surface of the DirectDraw emulation: a block of 32-bit pixels in memory (red, green, blue,
// alpha bytes) with a rectangle texture over it, and for the primary surface, the back buffer and
// the engine's pages a render target that GL draws into. Every picture, page and the screen of
// the game is one of these, wrapped by the engine's CDirectSurf.
#pragma once
#include <GL/gl.h>

#include "platform/ddraw/DDrawTypes.h"
#include "platform/win/Rect.h"

class CRenderTarget;
class DIRECTDRAW2;
class DIRECTDRAWPALETTE;

// The drawing port that GetDC hands out: a view of the surface's pixels, which stay in alpha,
// red, green, blue byte order until ReleaseDC.
struct OpaqueGrafPtr {
    BYTE* pBits;
    LONG nWidth;
    LONG nHeight;
    LONG nRowBytes;
};

class DIRECTDRAWSURFACE3 {
public:
    HRESULT GetSurfaceDesc(DDSURFACEDESC* desc);
    // A render target's buffer is only scratch space: Lock hands it out cleared, and Unlock lays
    // what was written over the target's picture.
    HRESULT Lock(tagRECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event);
    HRESULT Unlock(void* rect);

    HRESULT Blt(tagRECT* dst, DIRECTDRAWSURFACE3* src, tagRECT* srcRect, DWORD flags, DDBLTFX* fx);
    HRESULT NewBlt(tagRECT* dst, DIRECTDRAWSURFACE3* src, tagRECT* srcRect, DWORD flags, DDBLTFX* fx);
    HRESULT BltFast(DWORD x, DWORD y, DIRECTDRAWSURFACE3* src, tagRECT* srcRect, DWORD trans);
    HRESULT Flip(DIRECTDRAWSURFACE3* target, DWORD flags);
    // Black laid over the rectangle at the given alpha, whatever the target's blending switch:
    // each colour keeps (256 - alpha) / 256 of itself and the alpha byte is left as it was.
    HRESULT Darken(const tagRECT& rect, BYTE alpha);
    // On a render target, what a lock, value written into the first byte (red) of pixel (x, y)
    // and the unlock draw: value added to that pixel's red, at the cost of one pixel rather than
    // of the whole scratch buffer. False on a plain surface or outside the target.
    bool AddToRed(int x, int y, BYTE value);

    HRESULT GetDC(OpaqueGrafPtr** port);
    HRESULT ReleaseDC(OpaqueGrafPtr* port);
    HRESULT GetCaps(DDSCAPS* caps);
    HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key);
    HRESULT GetAttachedSurface(DDSCAPS* caps, DIRECTDRAWSURFACE3** out);
    HRESULT AddAttachedSurface(DIRECTDRAWSURFACE3* backBuffer);
    HRESULT DeleteAttachedSurface(DWORD flags, DIRECTDRAWSURFACE3* backBuffer);
    HRESULT EnumAttachedSurfaces(LPVOID context, LPDDENUMSURFACESCALLBACK callback);
    // Frees the surface, its GL objects and its attached back buffer.
    ULONG Release();

    // Surfaces are never lost here and have no palette, overlay or pending blit.
    HRESULT IsLost() { return DD_OK; }
    HRESULT Restore() { return DD_OK; }
    HRESULT SetPalette(DIRECTDRAWPALETTE*) { return DD_OK; }
    HRESULT UpdateOverlay(tagRECT*, DIRECTDRAWSURFACE3*, tagRECT*, DWORD, void*) { return DD_OK; }
    HRESULT GetBltStatus(DWORD) { return DD_OK; }
    HRESULT GetFlipStatus(DWORD) { return DD_OK; }

    // Direct GL drawing into the surface (the text renderer's): SetPBuffer makes the render
    // target current and remembers what was current; 0 when there is no render target.
    int SetPBuffer();
    void DonePBuffer();

    // Every drawing into the surface's render target keeps to the rectangle (left, top, right,
    // bottom) until the clip is taken away with null. False, with nothing set, for a surface
    // without a render target, whose drawing is not clipped.
    bool SetDrawClip(const tagRECT* rect);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    bool HasRenderTarget() const { return m_pTarget != nullptr; }

private:
    friend class DIRECTDRAW2;
    DIRECTDRAWSURFACE3();
    ~DIRECTDRAWSURFACE3();
    DIRECTDRAWSURFACE3(const DIRECTDRAWSURFACE3&) = delete;
    DIRECTDRAWSURFACE3& operator=(const DIRECTDRAWSURFACE3&) = delete;

    bool IsPrimary() const { return (m_dwCaps & DDSCAPS_PRIMARYSURFACE) != 0; }
    bool IsBackBuffer() const { return (m_dwCaps & DDSCAPS_BACKBUFFER) != 0; }
    // Makes the texture, and the render target when the caps ask for one.
    HRESULT CreateFrame();
    // Brings the texture up to date with the pixels when they changed since the last upload.
    void UploadIfDirty();
    void Fill(const tagRECT& rect, DWORD word);
    // After a fill of this surface's target: on the window's picture, shows the rectangle.
    // drawnOnBefore is whether the picture had been drawn on before the fill.
    void PresentArea(const tagRECT& rect, bool drawnOnBefore);
    void MemoryBlt(const tagRECT& dst, DIRECTDRAWSURFACE3* src, const tagRECT& srcRect, DWORD flags,
        bool mirrorX, bool mirrorY);
    void GLBlt(const tagRECT& dst, DIRECTDRAWSURFACE3* src, const tagRECT& srcRect, DWORD flags, DDBLTFX* fx,
        bool mirrorX, bool mirrorY);
    // The read-back: a render target's drawing copied into this surface's pixels.
    void ReadPixels(
        DIRECTDRAWSURFACE3* src, const tagRECT& srcRect, const tagRECT& dst, bool mirrorX, bool mirrorY);
    void ReleaseOwned();
    // A plain surface's pixels live in its texture once uploaded, and its memory is given back
    // until something reads or writes them there: then they are read back from the texture once
    // and kept from then on (a surface used both ways would otherwise go back and forth).
    // EnsurePixels is false only when no memory can be had.
    bool EnsurePixels();
    void ReleasePixelsIfUnused();
    // A plain surface's memory copy goes, its texture first brought up to date; false when it has
    // none to give or it is in use (locked, or its port out). The context must be current.
    bool GivePixelsBack();

    CRenderTarget* m_pSavedContext; // what was current before SetPBuffer
    CRenderTarget* m_pTarget; // owned; the primary surface, the back buffer and the pages have one
    tagRECT m_rcLocked; // left -1: the whole surface
    BYTE* m_pPixels; // width x height x 4 bytes, owned; null while a plain surface's are in its texture
    bool m_bKeepPixels; // read back from the texture once: memory stays
    int m_nLocks; // locks not yet unlocked
    OpaqueGrafPtr* m_pPort; // GetDC's port while the pixels are in port order, owned
    int m_nWidth;
    int m_nHeight;
    GLuint m_nTexture;
    DDSURFACEDESC m_desc;
    bool m_bDirty;
    bool m_bScratchClear; // a target's pixels are all 0, as Lock hands them out
    bool m_bHasColorKey;
    DWORD m_dwColorKey; // a whole pixel word
    DIRECTDRAWSURFACE3* m_pBackBuffer; // owned; only the primary surface has one
    DWORD m_dwCaps;
};
