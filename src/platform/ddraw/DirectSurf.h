// The engine's drawing surface. Every page, picture, glyph run and screen of the game draws into a
// CDirectSurf: it wraps one surface of the DirectDraw emulation and, where the display keeps
// surfaces in video memory, a mirror in system memory. It creates, re-creates and releases the
// surface, locks it, keeps its colour key, loads pictures into it, blits, fills and blends it,
// and imports decoded pixel rows into it. The kinds the display manager makes (primary,
// off-screen, overlay, depth buffer) derive from it.
#pragma once
#include "platform/ddraw/DDrawTypes.h"
#include "platform/ddraw/DirectDrawSurface.h"
#include "platform/win/Array.h"
#include "platform/win/List.h"
#include "platform/win/Rect.h"

// Codes of the surface core that the emulation itself never returns.
#ifndef DDERR_NOTFOUND
#define DDERR_NOTFOUND (-255)
#endif
#ifndef DDERR_WASSTILLDRAWING
#define DDERR_WASSTILLDRAWING (-540)
#endif
#ifndef DDERR_WRONGMODE
#define DDERR_WRONGMODE (-587)
#endif

class CDirectDrawMgr;
class CDirectPal;
class CDirectSurf;
class CDirectSurfLowFuncs;
class CxImage;

// The calls of the emulation that can report a lost surface. CDirectSurf makes them through one
// gate so that a test can have them fail; the default gate passes them straight on.
class CSurfaceCalls {
public:
    virtual ~CSurfaceCalls() { }
    virtual HRESULT Blt(DIRECTDRAWSURFACE3* s, tagRECT* dst, DIRECTDRAWSURFACE3* src, tagRECT* srcRect,
        DWORD flags, DDBLTFX* fx);
    virtual HRESULT BltFast(
        DIRECTDRAWSURFACE3* s, DWORD x, DWORD y, DIRECTDRAWSURFACE3* src, tagRECT* srcRect, DWORD flags);
    virtual HRESULT Flip(DIRECTDRAWSURFACE3* s, DIRECTDRAWSURFACE3* target, DWORD flags);
    virtual HRESULT Lock(DIRECTDRAWSURFACE3* s, tagRECT* rect, DDSURFACEDESC* desc, DWORD flags);
    virtual HRESULT Restore(DIRECTDRAWSURFACE3* s);
    virtual HRESULT IsLost(DIRECTDRAWSURFACE3* s);
};

class CDirectSurf {
public:
    CDirectSurf();
    virtual ~CDirectSurf();
    CDirectSurf(const CDirectSurf&) = delete;
    CDirectSurf& operator=(const CDirectSurf&) = delete;

    // Lifecycle. Depth 0 means the display's depth.
    virtual int Init(CDirectDrawMgr* mgr, int width, int height, int depth, DWORD caps);
    virtual int Init(CDirectDrawMgr* mgr, DDSURFACEDESC* desc);
    // Wraps a surface of the emulation without owning it (the primary's back buffer).
    virtual int Init(DIRECTDRAWSURFACE3* surface);
    virtual void Term();
    virtual bool IsValid();
    virtual int GetType() { return 0; }
    virtual int OnRestore();
    virtual int Create(CDirectDrawMgr* mgr);
    virtual int ReCreate();

    HRESULT Restore();
    bool IsLost();
    // The surface that decoded kit image makes: no caller in the game.
    int Init(CDirectDrawMgr* mgr, CxImage* image);

    bool IsSystemMemory();
    bool IsVideoMemory();

    // Accessors.
    DIRECTDRAWSURFACE3* GetSurface() const { return m_pSurface; }
    DDSURFACEDESC* GetDescription() { return &m_Desc; }
    HRESULT UpdateDescription();
    tagRECT* GetRect() { return &m_Rect; }
    int GetWidth() const { return (int)m_Desc.dwWidth; }
    int GetHeight() const { return (int)m_Desc.dwHeight; }
    int GetDepth() const { return m_nDepth; }
    int GetPitch() const { return (int)m_Desc.lPitch; }
    int GetMemWidth() const { return m_nMemWidth; }
    unsigned int GetMemPixelWidth() const { return m_nMemPixelWidth; }
    long GetLineIndex(int row) const { return (long)row * GetPitch(); }
    long GetIndex(int x, int y) const { return (long)y * GetPitch() + (long)x * (long)m_nMemPixelWidth; }
    POSITION GetID() const { return m_pID; }
    void SetID(POSITION id) { m_pID = id; }
    void SetFlag(DWORD bits) { m_dwFlags |= bits; }
    DWORD GetFlags() const { return m_dwFlags; }
    BYTE* GetAlphaMask() const { return m_pAlphaMask; }
    void SetRestoreTap(int (*callback)(CDirectSurf*)) { m_pRestoreFunc = callback; }
    // The byte distance between the rows that the import routines read; 0 means the memory row
    // width (or no gap, for the converters that say so).
    void SetSourceStride(int stride) { m_nSrcStride = stride; }
    int GetSourceStride() const { return m_nSrcStride; }

    // System-memory copy.
    void CreateSysMemCopy();
    DIRECTDRAWSURFACE3* SysMemCopy_GetSurface() const { return m_pSysMemCopy; }
    void SetAndSaveForceSysMemCopyOff(int off);
    void RestoreForceSysMemCopyOff() { m_nForceSysMemCopyOff = m_nSavedForceSysMemCopyOff; }
    HRESULT BltSysMemCopyToVid(tagRECT* rect);

    // Locking and pixel access.
    BYTE* LockBytes(tagRECT* rect);
    WORD* LockBytes16(tagRECT* rect) { return (WORD*)LockBytes(rect); }
    BYTE* SysMemCopy_LockBytes(tagRECT* rect);
    WORD* SysMemCopy_LockBytes16(tagRECT* rect) { return (WORD*)SysMemCopy_LockBytes(rect); }
    BYTE* Internal_LockBytes(DIRECTDRAWSURFACE3* surface, tagRECT* rect);
    HRESULT Unlock();
    HRESULT SysMemCopy_Unlock();
    HRESULT Internal_Unlock(DIRECTDRAWSURFACE3* surface);
    BYTE GetPixel(int x, int y);
    void SetPixel(int x, int y, BYTE value);
    HRESULT GetDC(OpaqueGrafPtr** port);
    HRESULT ReleaseDC(OpaqueGrafPtr* port);

    // Colour keys. A 32-bit key is red << 24 | green << 16 | blue << 8; 0xFFFFFFFF is none.
    HRESULT SetSrcColorKey(DWORD key);
    HRESULT SetDestColorKey(DWORD key);
    HRESULT SetColorKey(DWORD flags, DWORD key);
    HRESULT SetColorKey(DWORD flags, DWORD low, DWORD high);
    HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key);
    DWORD GetSrcColorKey() const { return m_dwSrcColorKey; }
    int IsTransparent() const { return m_bTransparent; }

    // Loading into an existing surface of the picture's size.
    int Load(CDirectDrawMgr* mgr, const char* path, DWORD flags);
    int Load(CDirectDrawMgr* mgr, BYTE* data, int type, DWORD length, DWORD flags);

    // Presentation and attached surfaces.
    HRESULT Flip(CDirectSurf* target);
    HRESULT WaitForFlip();
    void EnumAttachedSurfaces();
    CDirectSurf* GetAttachedSurface(int index);
    // Attaches the palette's palette object; 1/0.
    int SetPalette(CDirectPal* palette, DWORD flags);

    // Other drawing.
    int Save(const char* path, int type, CDirectPal* palette, int flags);
    int Scale(CDirectSurf* src, tagRECT* srcRect, DWORD x, DWORD y, float scale, int flags, WORD key);
    int Rotate(CDirectSurf* src, tagRECT* srcRect, DWORD x, DWORD y, float angle, int flags, WORD key);
    int ScaleAndRotate(
        CDirectSurf* src, tagRECT* srcRect, DWORD x, DWORD y, float angle, float scale, int flags, WORD key);
    int Scale(CDirectSurf* src, tagRECT* srcRect, tagRECT* dstRect, int flags, WORD key);
    void DrawLine(int x1, int y1, int x2, int y2, int width, WORD colour, tagRECT clip);
    void OutputDebugInfo(int verbose);

    // Blits: results are the emulation's codes, 0 on success.
    HRESULT Blt(tagRECT* dst, CDirectSurf* src, tagRECT* srcRect, DWORD flags, DDBLTFX* fx);
    HRESULT Blt(CDirectSurf* src);
    HRESULT BltFast(DWORD x, DWORD y, CDirectSurf* src, tagRECT* srcRect, DWORD flags);
    HRESULT Internal_Blt(tagRECT* dst, CDirectSurf* src, tagRECT* srcRect, DWORD flags, DDBLTFX* fx);
    HRESULT Internal_Blt(CDirectSurf* src);
    HRESULT Internal_BltFast(DWORD x, DWORD y, CDirectSurf* src, tagRECT* srcRect, DWORD flags);
    HRESULT SysMemCopy_Blt(tagRECT* dst, CDirectSurf* src, tagRECT* srcRect, DWORD flags, DDBLTFX* fx);
    HRESULT SysMemCopy_Blt(CDirectSurf* src);
    HRESULT SysMemCopy_BltFast(DWORD x, DWORD y, CDirectSurf* src, tagRECT* srcRect, DWORD flags);
    void TileSurface(CDirectSurf* src, int keyed);

    // Fills: 1 on success, 0 on failure.
    int Fill(DWORD colour);
    int FillRect(tagRECT* rect, DWORD colour);
    int Clear(int white);

    // Blends. The level weighs the destination: 0 draws the source opaque, 255 leaves the
    // destination as it was. 1 when done or when there is nothing to draw.
    int BltAlpha(tagRECT* dst, CDirectSurf* src, tagRECT* srcRect, BYTE level);
    int BltAlphaMask(tagRECT* dst, CDirectSurf* src, tagRECT* srcRect, BYTE level);
    int Internal_BltAlphaMask(tagRECT* dst, DIRECTDRAWSURFACE3* dstSurface, CDirectSurf* src,
        DIRECTDRAWSURFACE3* srcSurface, tagRECT* srcRect, BYTE level);
    int BltCopyAlphaMask(tagRECT* dst, CDirectSurf* src, tagRECT* srcRect);

    // Alpha bytes and brightness.
    void CreateAlphaMask(BYTE value);
    void FillAlphaMask(BYTE value);
    int SetBrightness(int percent, tagRECT* rect);
    void Invert();

    // Import and conversion of decoded pixel rows; order 2 means bottom row first.
    int CopyPixels(BYTE* data, int order);
    int ConvertCopyPixels(BYTE* data, int sourceDepth, PALETTEENTRY* palette, int order);
    int ConvertCopyPixels16To8(BYTE* data, PALETTEENTRY* palette, int order);
    int ConvertCopyPixels24To8(BYTE* data, PALETTEENTRY* palette, int order);
    int ConvertCopyPixels8To16(BYTE* data, PALETTEENTRY* palette, int order);
    int ConvertCopyPixels24To16(BYTE* data, int order);
    int ConvertCopyPixels8To24(BYTE* data, PALETTEENTRY* palette, int order);
    int ConvertCopyPixels16To24(BYTE* data, int order);
    int ConvertCopyPixels8To32(BYTE* data, PALETTEENTRY* palette, int order);
    int ConvertCopyPixels24To32(BYTE* data, int order);
    static int GetNearestColor(PALETTEENTRY* palette, BYTE r, BYTE g, BYTE b);
    static void NormalMemcpy(BYTE* dst, BYTE* src, int count);
    // The run decoders straight into an 8- or 24-bit surface; they read at most size bytes.
    int UnpackPcxData8(BYTE* data, DWORD size);
    int UnpackPcxData24(BYTE* data, DWORD size);

    // The picture readers (BMP, PCX, PID; PNG, JPEG, JPEG 2000, TGA through the image kit; the
    // registered custom decoder; kit images). Init forms create the surface at the picture's
    // size, Load forms refill a surface of exactly that size. They live in the readers' files.
    int InitBmp(CDirectDrawMgr* mgr, BYTE* data, DWORD size, DWORD caps);
    int InitBmp(CDirectDrawMgr* mgr, const char* path, DWORD caps);
    int LoadBmp(CDirectDrawMgr* mgr, BYTE* data, DWORD size);
    int LoadBmp(CDirectDrawMgr* mgr, const char* path);
    int InitPcx(CDirectDrawMgr* mgr, BYTE* data, DWORD size, DWORD caps);
    int InitPcx(CDirectDrawMgr* mgr, const char* path, DWORD caps);
    int LoadPcx(CDirectDrawMgr* mgr, BYTE* data, DWORD size);
    int LoadPcx(CDirectDrawMgr* mgr, const char* path);
    int InitPid(CDirectDrawMgr* mgr, BYTE* data, DWORD size, DWORD caps, DWORD key);
    int InitPid(CDirectDrawMgr* mgr, const char* path, DWORD caps, DWORD key);
    int LoadPid(CDirectDrawMgr* mgr, BYTE* data, DWORD size, DWORD key);
    int LoadPid(CDirectDrawMgr* mgr, const char* path, DWORD key);
    int InitRes(CDirectDrawMgr* mgr, const char* name, DWORD caps);
    int SaveBmp(const char* path, CDirectPal* palette, int append);
    int SaveBmp16(const char* path, CDirectPal* palette, int append);
    int SaveBmp24(const char* path, CDirectPal* palette, int append);
    int InitPng(CDirectDrawMgr* mgr, BYTE* data, DWORD size, DWORD caps, int depth);
    int InitPng(CDirectDrawMgr* mgr, const char* path, DWORD caps, int depth);
    int LoadPng(CDirectDrawMgr* mgr, BYTE* data, DWORD size, int depth);
    int LoadPng(CDirectDrawMgr* mgr, const char* path, int depth);
    int InitJpg(CDirectDrawMgr* mgr, BYTE* data, DWORD size, DWORD caps, int depth);
    int InitJpg(CDirectDrawMgr* mgr, const char* path, DWORD caps, int depth);
    int LoadJpg(CDirectDrawMgr* mgr, BYTE* data, DWORD size, int depth);
    int LoadJpg(CDirectDrawMgr* mgr, const char* path, int depth);
    int InitJp2(CDirectDrawMgr* mgr, BYTE* data, DWORD size, DWORD caps);
    int InitJp2(CDirectDrawMgr* mgr, const char* path, DWORD caps);
    int LoadJp2(CDirectDrawMgr* mgr, BYTE* data, DWORD size);
    int LoadJp2(CDirectDrawMgr* mgr, const char* path);
    int InitTga(CDirectDrawMgr* mgr, BYTE* data, DWORD size, DWORD caps);
    int InitTga(CDirectDrawMgr* mgr, const char* path, DWORD caps);
    int LoadTga(CDirectDrawMgr* mgr, BYTE* data, DWORD size);
    int LoadTga(CDirectDrawMgr* mgr, const char* path);
    int InitCustom(CDirectDrawMgr* mgr, BYTE* data, DWORD size, DWORD caps);
    int InitCustom(CDirectDrawMgr* mgr, const char* path, DWORD caps);
    int LoadCustom(CDirectDrawMgr* mgr, BYTE* data, DWORD size);
    int LoadCustom(CDirectDrawMgr* mgr, const char* path);
    int InitCxImage(CDirectDrawMgr* mgr, CxImage* image, DWORD size, DWORD caps);
    int LoadCxImage(CDirectDrawMgr* mgr, CxImage* image, DWORD size);

    // Static format settings.
    static WORD RgbToWord(BYTE r, BYTE g, BYTE b);
    static void WordToRgb(WORD w, BYTE* r, BYTE* g, BYTE* b);
    static void SetLowFuncs(int code);
    static void CalculateAlphaLookups();
    // The colour key that pictures imported onto 32-bit surfaces turn into alpha 0. The image
    // manager above the platform pushes its source colour key here whenever it changes.
    static void SetImportColorKey(DWORD key) { s_dwImportColorKey = key; }
    static DWORD GetImportColorKey() { return s_dwImportColorKey; }
    // The gate of the emulation calls; null puts the default back.
    static void SetSurfaceCalls(CSurfaceCalls* calls);

    static CDirectDrawMgr* s_pDDrawMgr;
    static int s_dwRedLeftShift, s_dwGreenLeftShift, s_dwBlueLeftShift;
    static int s_dwRedRightShift, s_dwGreenRightShift, s_dwBlueRightShift;
    static CDirectSurfLowFuncs* s_pLowFuncs;
    static int s_nCurForceInstructionSet;
    static int s_nInstructionSet;
    static bool s_bUseMMXToVideoFor32Bit;
    static WORD s_wAlphaRedLookup[33][32][32];
    static WORD s_wAlphaGreenLookup[33][32][32];
    static WORD s_wAlphaBlueLookup[33][32][32];

protected:
    // Whether blits and writes go to the system-memory copy as well.
    bool CopyInUse() const { return m_pSysMemCopy && !m_nForceSysMemCopyOff; }
    // The copy in use, else the surface: where the processor writes pixels.
    DIRECTDRAWSURFACE3* WriteTarget() const { return CopyInUse() ? m_pSysMemCopy : m_pSurface; }
    // What a blit from this surface reads when drawn onto the given destination.
    DIRECTDRAWSURFACE3* SourceFor(const CDirectSurf* dst);
    // The description, depth and sizes of the surface in use (Create's steps after creation).
    void TakeSurface();
    // Releases the four emulation surfaces (each object once) unless borrowed.
    void ReleaseSurfaces();
    // The emulation calls under the lost-surface rule.
    HRESULT CallBlt(DIRECTDRAWSURFACE3* s, tagRECT* dst, DIRECTDRAWSURFACE3* src, tagRECT* srcRect,
        DWORD flags, DDBLTFX* fx);
    HRESULT CallBltFast(
        DIRECTDRAWSURFACE3* s, DWORD x, DWORD y, DIRECTDRAWSURFACE3* src, tagRECT* srcRect, DWORD flags);
    HRESULT CallFlip(DIRECTDRAWSURFACE3* s, DIRECTDRAWSURFACE3* target, DWORD flags);
    BYTE* CallLock(DIRECTDRAWSURFACE3* s, tagRECT* rect, DDSURFACEDESC* desc);
    // The lock and unlock around an import into a surface of the given depth.
    BYTE* BeginImport(int targetDepth, const void* data, DIRECTDRAWSURFACE3** target);
    int EndImport(DIRECTDRAWSURFACE3* target);
    // After a write through the copy, brings the surface up to date.
    void FinishWrite(DIRECTDRAWSURFACE3* target, tagRECT* rect);
    // The mask blend drawn by GL onto a render target: the source's colours with the mask as alpha.
    int BltAlphaMaskToTarget(tagRECT* dst, CDirectSurf* src, tagRECT* srcRect, BYTE level);

    POSITION m_pID; // position in the display manager's surface list
    DIRECTDRAWSURFACE3* m_pSurface; // the surface every operation uses
    DIRECTDRAWSURFACE3* m_pCreatedSurface; // the one this object created
    DIRECTDRAWSURFACE3* m_pSysMemCopy; // the mirror in use, or null
    DIRECTDRAWSURFACE3* m_pCreatedSysMemCopy;
    int m_nForceSysMemCopyOff;
    int m_nSavedForceSysMemCopyOff;
    DDSURFACEDESC m_Desc;
    DDSURFACEDESC m_CopyDesc;
    DWORD m_dwFlags; // 0x1: the surface is borrowed
    tagRECT m_Rect;
    CPtrArray m_AttachedSurfaces; // owned wrappers
    int m_nDepth;
    int m_nMemWidth;
    unsigned int m_nMemPixelWidth;
    int (*m_pRestoreFunc)(CDirectSurf*);
    int m_bTransparent;
    int m_nSrcStride;
    DWORD m_dwSrcColorKey;
    BYTE* m_pAlphaMask; // width x height bytes, owned; only JPEG 2000 pictures with alpha

    static DWORD s_dwImportColorKey;
};

// The surface flag of a borrowed emulation surface.
#define DIRECTSURF_BORROWED 0x1
