// The engine's display manager: it owns the display object, sets the cooperative level and the
// display mode, derives the channel shifts of CDirectSurf from the display's pixel format, keeps
// the sorted list of display modes, and makes and registers every surface and palette. It also
// keeps the optional 256-colour table that 8-bit pictures are converted with, and the handler
// that restores lost surfaces.
#pragma once
#include "platform/ddraw/DDrawTypes.h"
#include "platform/win/Array.h"
#include "platform/win/DDrawErrorReport.h"
#include "platform/win/List.h"

class CDirectPal;
class CDirectSurf;
class COffscreenSurf;
class COverlaySurf;
class CPrimarySurf;
class CZBufferSurf;
class DIRECTDRAW2;
class DIRECTDRAWSURFACE3;

// Initialisation errors (GetInitError); only the first one is kept.
#define DDMGR_ERR_CREATE 1001
#define DDMGR_ERR_COOPERATIVE 1002
#define DDMGR_ERR_DISPLAYMODE 1004
#define DDMGR_ERR_RGBFORMAT 1005
#define DDMGR_ERR_SHARED 1007

// The reporter of failed DirectDraw calls is the base: CDirectDrawMgr::ReportError.
class CDirectDrawMgr : public CDirectDrawErrorReport {
public:
    CDirectDrawMgr();
    ~CDirectDrawMgr();
    CDirectDrawMgr(const CDirectDrawMgr&) = delete;
    CDirectDrawMgr& operator=(const CDirectDrawMgr&) = delete;

    // The window is the game's host::CHostWindow; flags are the cooperative flags (8 windowed,
    // 17 full screen). The device id is not used.
    int Init(void* window, const void** device, int width, int height, int depth, DWORD flags);
    void Term(int restore);

    // Display.
    HRESULT SetCooperativeLevel(void* window, DWORD flags);
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refresh, DWORD flags);
    HRESULT RestoreDisplayMode();
    HRESULT GetDisplayMode(DDSURFACEDESC* desc);
    int GetDisplayMode(int* width, int* height, int* depth);
    int SetRgbFormat();
    void EnumDisplayModes();
    // Orders the mode records ascending by width, then height, then bit count.
    void SortDisplayModes();
    static int IsSurfaceGreater(DDSURFACEDESC* a, DDSURFACEDESC* b);
    // The sorted mode records (owned).
    CPtrArray& GetDisplayModes() { return m_DisplayModes; }
    int FindMode(int width, int height, int bitCount);
    int FindClosestMode(int width, int height, int bitCount);
    void GetClosestDisplayModeSize(int width, int height, int bitCount, int* outWidth, int* outHeight);
    void GetNextBiggerDisplayModeSize(int width, int height, int bitCount, int* outWidth, int* outHeight);
    void GetNextSmallerDisplayModeSize(int width, int height, int bitCount, int* outWidth, int* outHeight);
    HRESULT WaitForVerticalBlank(DWORD flags, char** event);
    int FlipToGDISurface();
    CDirectSurf* GetGDISurface();
    int GetAvailableVidMem(DWORD caps, DWORD* total, DWORD* free);
    DWORD GetFreeTextureMemory();

    DIRECTDRAW2* GetDirectDraw() const { return m_pDD; }
    int GetDepth() const { return m_nDepth; }
    void SetDepth(int depth) { m_nDepth = depth; }
    static DIRECTDRAW2* GetStaticDirectDrawObject() { return s_pDD; }
    static int DepthToBd(int n) { return n; }
    static int BdToDepth(int n) { return n; }
    DDSURFACEDESC* GetTempSurfaceDesc();
    DWORD GetInitError() const { return m_dwInitError; }
    DWORD SetInitError(DWORD code);
    void SetKeepVidMemCopyInSysMem(int keep) { m_bKeepVidMemCopyInSysMem = keep; }
    int GetKeepVidMemCopyInSysMem() const { return m_bKeepVidMemCopyInSysMem; }
    void TraceSurfaceInfo() { }
    int IsWindowed() const { return m_bWindowed; }
    void* GetWindow() const { return m_pWindow; }
    int IsBankSwitched() const { return m_bBankSwitched; }

    // Surfaces: the creating family returns the new surface, listed, or null leaving nothing.
    void AddSurface(CDirectSurf* s);
    void RemoveSurface(CDirectSurf* s);
    void RemoveAllSurfaces();
    int GetSurfaceCount() const { return m_Surfaces.GetCount(); }
    CDirectSurf* GetAttachedSurface(CDirectSurf* s, DWORD caps);
    CDirectSurf* AddCustomSurface(DDSURFACEDESC* desc);
    COffscreenSurf* AddOffscreenSurface(int width, int height, int depth, DWORD caps, DWORD colourKey);
    COffscreenSurf* AddOffscreenSurface(BYTE* data, int type, DWORD size, DWORD caps, DWORD colourKey);
    COffscreenSurf* AddOffscreenSurface(const char* path, DWORD caps, DWORD colourKey);
    COffscreenSurf* AddOffscreenSurface(DDSURFACEDESC* desc);
    int AddOffscreenSurfaces(COffscreenSurf** out, int first, int count, const char* prefix,
        const char* extension, DWORD caps, DWORD colourKey);
    COffscreenSurf* AddSystemMemorySurface(int width, int height, int depth, DWORD caps, DWORD colourKey);
    COffscreenSurf* AddSystemMemorySurface(const char* path, DWORD caps, DWORD colourKey);
    COverlaySurf* AddOverlaySurface(int width, int height, DWORD caps);
    COverlaySurf* AddOverlaySurface(DDSURFACEDESC* desc);
    CPrimarySurf* AddPrimarySurface(DWORD caps, DWORD flags, DWORD backBuffers);
    CPrimarySurf* AddPrimarySurface(DDSURFACEDESC* desc);
    CPrimarySurf* AddPrimaryFlippingSurface(DWORD backBuffers);
    CZBufferSurf* AddZBufferSurface(int width, int height, int a, DWORD b, DWORD flags, DWORD zDepth);
    CZBufferSurf* AddZBufferSurface(DDSURFACEDESC* desc);

    // Palettes: the made ones are listed (each keeps its position as its id) and deleted by Term.
    // This display makes no palette object, so every creating call returns null.
    void AddPalette(CDirectPal* p);
    void RemovePalette(CDirectPal* p);
    void RemoveAllPalettes();
    int GetPaletteCount() const { return m_Palettes.GetCount(); }
    CDirectPal* AddPalette(const char* path, DWORD flags);
    CDirectPal* AddPalette(BYTE* rgb, DWORD flags);
    CDirectPal* AddPalette(PALETTEENTRY* entries, DWORD flags);
    CDirectPal* AddPaletteFromPcx(BYTE* data, DWORD size, DWORD flags);
    CDirectPal* AddPaletteFromPcx(const char* path, DWORD flags);

    // Conversion colours for 8-bit pictures.
    int SetConversionColors(CDirectPal* p, DWORD flags);
    int SetConversionColors(BYTE* rgb, DWORD flags);
    int SetConversionColors(PALETTEENTRY* entries, DWORD flags);
    int SetConversionColorsFromPcx(BYTE* data, DWORD size, DWORD flags);
    int SetConversionColorsFromPcx(const char* path, DWORD flags);
    int HaveConversionColors() const { return m_bHaveConversionColors; }
    PALETTEENTRY* GetConversionColors() { return m_bHaveConversionColors ? m_ConversionColors : nullptr; }
    DWORD GetConversionFlags() const { return m_dwConversionFlags; }

    // Restoring lost surfaces.
    static void RegisterRestoreSurfacesHandler(int (*handler)());
    static int OnRestoreSurfaces();

    static DIRECTDRAW2* s_pDD;
    static int (*s_pRestoreSurfacesFunc)();

private:
    // Appends a made surface, or deletes it when its Init failed.
    template <typename T> T* Keep(T* s, int ok);
    // Lists a made palette, or deletes it when its Init failed.
    CDirectPal* KeepPalette(CDirectPal* p, int ok);
    void ClearModes();

    DIRECTDRAW2* m_pDD; // in use
    DIRECTDRAW2* m_pOwnDD; // made by this manager
    DDCAPS m_DriverCaps;
    DDCAPS m_HELCaps;
    CPtrList m_Surfaces;
    CPtrList m_Palettes;
    CPtrArray m_DisplayModes;
    DDSURFACEDESC m_TempDesc;
    int m_bBankSwitched;
    int m_nDepth;
    PALETTEENTRY m_ConversionColors[256];
    int m_bHaveConversionColors;
    DWORD m_dwConversionFlags;
    DWORD m_dwInitError;
    int m_bWindowed;
    void* m_pWindow;
    int m_bKeepVidMemCopyInSysMem;
};
