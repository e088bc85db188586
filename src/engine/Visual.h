// The base of everything drawn at a position: the position and its drawing adjustment, the draw
// flags (hidden, mirrored, inverted, flashing, alpha, custom blit), the clip rectangle and the
// place where the object was last drawn.
#pragma once
#include "engine/KezObj.h"
#include "engine/Location.h"
#include "platform/ddraw/DDrawTypes.h"

class CWorldView;
class CColorLookup;

// Draw flags.
enum {
    DRAWFLAG_HIDDEN = 0x1,
    DRAWFLAG_MIRROR = 0x2,
    DRAWFLAG_INVERT = 0x4,
    DRAWFLAG_FLASH = 0x8,
    DRAWFLAG_ALPHA = 0x10,
    DRAWFLAG_CUSTOMBLIT = 0x20,
    DRAWFLAG_FLASHVISIBLE = 0x10000000, // the current flash phase is the visible one
    DRAWFLAG_FLASHSHORTOFF = 0x20000000, // the invisible flash phase lasts half the period
};

// A position that has not been set.
const LONG KEZ_NO_POS = (LONG)0x80000000;

class CVisual : public CKezObj {
public:
    CVisual(CKez* kez, DWORD id, DWORD flags);
    ~CVisual() override;

    using CKezObj::Init;
    void Term() override;
    // Places the object and resets the drawing state; the alpha value, the clip rectangle and the
    // custom blit keep what they had.
    virtual int Init(int x, int y);
    // Re-targets a temporary visual: the picture code draws through one.
    int Init(CKez* kez, DWORD id, int x, int y, DWORD drawFlags, DWORD objectFlags);

    int GetX() const { return m_nX; }
    int GetY() const { return m_nY; }
    void SetX(int x) { m_nX = x; }
    void SetY(int y) { m_nY = y; }
    void AddX(int dx) { m_nX += dx; }
    void AddY(int dy) { m_nY += dy; }
    void AddPos(int dx, int dy)
    {
        m_nX += dx;
        m_nY += dy;
    }

    void SetAdj(int ax, int ay)
    {
        m_nAdjX = ax;
        m_nAdjY = ay;
    }
    void ClearAdj() { SetAdj(0, 0); }
    int GetAdjX() const { return m_nAdjX; }
    int GetAdjY() const { return m_nAdjY; }

    DWORD GetDrawFlags() const { return m_dwDrawFlags; }
    void SetDrawFlag(DWORD mask) { m_dwDrawFlags |= mask; }
    void ClearDrawFlag(DWORD mask) { m_dwDrawFlags &= ~mask; }
    void ToggleDrawFlag(DWORD mask) { m_dwDrawFlags ^= mask; }
    void SetDrawFlags(DWORD flags) { m_dwDrawFlags = flags; }
    DWORD IsDrawFlagSet(DWORD mask) const { return m_dwDrawFlags & mask; }

    void SetFlashFrequency(int ms)
    {
        m_nFlashPeriod = ms;
        m_dwFlashTimer = 0;
    }
    // The flash phase the picture code advances each draw.
    DWORD GetFlashTimer() const { return m_dwFlashTimer; }
    void SetFlashTimer(DWORD ms) { m_dwFlashTimer = ms; }
    int GetFlashPeriod() const { return m_nFlashPeriod; }
    // 0 is opaque and 255 invisible; used with draw flag 16.
    void SetAlphaValue(BYTE alpha) { m_byAlpha = alpha; }
    BYTE GetAlphaValue() const { return m_byAlpha; }
    void SetClipRect(int left, int top, int right, int bottom);
    void SetClipRect(const tagRECT& rc) { m_rcClip = rc; }
    bool HasClipRect() const { return m_rcClip.left != KEZ_NO_RECT; }
    const tagRECT& GetClipRect() const { return m_rcClip; }

    // True when the last draw put something on the page.
    bool IsVisible() const { return m_locDraw.IsValid(); }
    // World coordinates to page coordinates, through the world the object was placed in.
    void WorldToLocal(int* x, int* y);
    CLocation& GetDrawLocation() { return m_locDraw; }

    CColorLookup* GetRleClut() const { return m_pRleClut; }
    int GetRleBlitType() const { return m_nRleBlitType; }
    DWORD GetRleSfxValue() const { return m_dwRleSfxValue; }
    DWORD ExistRleInfo() const { return m_dwRleInfo; }
    DDBLTFX* GetCustomBlitFx() { return &m_fxCustom; }
    DWORD GetCustomBlitFlags() const { return m_dwCustomBlitFlags; }

protected:
    void SetRleDefaults();

    int m_nAdjX;
    int m_nAdjY;
    CLocation m_locDraw;
    CWorldView* m_pWorld;
    DWORD m_dwDrawFlags;
    DWORD m_dwFlashTimer;
    int m_nFlashPeriod;
    CColorLookup* m_pRleClut;
    int m_nRleBlitType;
    DWORD m_dwRleSfxValue;
    DWORD m_dwRleInfo;
    DDBLTFX m_fxCustom;
    DWORD m_dwCustomBlitFlags;
    BYTE m_byAlpha;
    LONG m_nX;
    LONG m_nY;
    tagRECT m_rcClip; // inclusive; left KEZ_NO_RECT means the page bounds clip
};
