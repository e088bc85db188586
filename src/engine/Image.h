// One picture of the engine: a display surface, or an RLE sprite for PID pictures whose body is
// run-length coded. It is loaded from an archive item, a file, bytes of a known type, or made blank,
// and draws itself for a visual object onto a page: centred on the object's position and shifted
// by its hotspot, clipped, mirrored, inverted, flashing, alpha-blended or through a custom blit.
#pragma once
#include "engine/KezObj.h"
#include "platform/win/Rect.h"

class CColorLookup;
class CDirectSurf;
class CRezItm;
class CRLESprite;
class CVirtPage;
class CVisual;

// Loader type codes, shared with the surfaces' readers.
enum {
    IMAGETYPE_BMP = 1,
    IMAGETYPE_PCX = 2,
    IMAGETYPE_RID = 3,
    IMAGETYPE_PID = 4,
    IMAGETYPE_JPG = 5,
    IMAGETYPE_PNG = 6,
    IMAGETYPE_JP2 = 7,
    IMAGETYPE_TGA = 8,
    IMAGETYPE_CUSTOM = 9,
};

class CImage : public CKezObj {
public:
    CImage(CKez* kez, DWORD id, DWORD flags);
    ~CImage() override;

    bool IsValid() override
    {
        Ready();
        return m_nWidth > 0;
    }
    using CKezObj::Init;
    void Term() override;
    int GetType() override { return KEZTYPE_IMAGE; }
    // colourKey non-zero asks for the image manager's source colour key.
    virtual int Init(const char* path, int colourKey);
    virtual int Init(CRezItm* item, int colourKey);
    virtual int Init(const BYTE* data, int type, int size, int colourKey, int systemMemory);
    virtual int Init(int width, int height, int colourKey, int systemMemory);
    // Registers a picture of an archive item without decoding it: it is decoded the first time
    // anything about it is asked (its size, its surface, a draw), with the colour key that held at
    // registration. 0 for an item that is no surface picture. The item must outlive the image.
    int InitDeferred(CRezItm* item, int colourKey);
    // A picture registered that way gives its surface back and is decoded again when next needed;
    // 1 when it had one to give. One whose surface was handed out keeps it.
    int ReleaseDecoded();
    bool IsDecodePending() const { return m_pPending != nullptr; }
    // A PNG picture's archive item goes (its bytes copied) to the worker that decodes pictures ahead
    // of need (platform/ddraw/PictureAhead.h), so that decoding it later on the loop finds it done;
    // false for an item of another kind or whose bytes cannot be read.
    static bool DecodeAhead(CRezItm* item);
    // This picture, when it still waits to be decoded, or when it is decoded and will give its
    // surface back when asked (ReleaseDecoded), to be decoded again.
    bool DecodeAhead() const { return m_pItem && !m_bHandedOut && DecodeAhead(m_pItem); }
    // Decodes a picture still waiting; false when it cannot be decoded (it then stays empty).
    bool Ready() const
    {
        return m_pPending ? const_cast<CImage*>(this)->Decode() : !m_bDecodeFailed;
    }
    // Forgets everything without releasing it.
    virtual void Clear();
    virtual int Restore(CRezItm* item, int colourKey);
    virtual int ReCreate(CRezItm* item, int colourKey);
    virtual void Draw(CVisual* visual, CVirtPage* page);
    // Where Draw would draw the visual on the page as things stand, without drawing: the drawn
    // area's rectangle (right and bottom exclusive, cut to the page as a frame counts it), or
    // *none when it would draw nothing. False when that cannot be told beforehand: a flashing
    // visual (drawing turns its flash), a picture that cannot be decoded, a kind of picture that
    // draws in a way of its own.
    bool PlannedArea(CVisual* visual, CVirtPage* page, tagRECT* area, bool* none);
    virtual int Invert(int);
    virtual int Mirror(int) { return 0; }
    virtual int Mirvert(int);

    // Forgets a surface the display manager has already deleted (after a display switch).
    void SpecialClearSurface() { m_pSurface = nullptr; }
    int InitRle(const BYTE* data, int size);
    // The hotspot from words 4 and 5 of a PID or RID header, else 0, 0.
    int SetAdjustments(const BYTE* data, int type, int size);

    void DrawMirrored(CVisual* v, CVirtPage* page);
    void DrawInverted(CVisual* v, CVirtPage* page);
    void DrawMirverted(CVisual* v, CVirtPage* page);
    void DrawCustom(CVisual* v, CVirtPage* page);
    void DrawRle(CVisual* v, CVirtPage* page);
    void DrawMirroredRle(CVisual* v, CVirtPage* page);
    void DrawInvertedRle(CVisual* v, CVirtPage* page);
    void DrawMirvertedRle(CVisual* v, CVirtPage* page);
    // Draws through one temporary visual of the caller's draw flags.
    void Draw(CVirtPage* page, int x, int y, DWORD drawFlags);
    void Draw(CVirtPage* page, int x, int y, tagRECT* clip, DWORD drawFlags);

    // Copies a surface picture of the same size into this one.
    int Copy(CImage* source);

    int GetWidth() const { return Ready(), m_nWidth; }
    int GetHeight() const { return Ready(), m_nHeight; }
    int GetHalfWidth() const { return Ready(), m_nHalfWidth; }
    int GetHalfHeight() const { return Ready(), m_nHalfHeight; }
    int GetAdjX() const { return Ready(), m_nAdjX; }
    int GetAdjY() const { return Ready(), m_nAdjY; }
    void SetAdjX(int x) { Ready(), m_nAdjX = x; }
    void SetAdjY(int y) { Ready(), m_nAdjY = y; }
    // A surface handed out may be drawn on or kept by the caller, so the picture keeps it from then on.
    CDirectSurf* GetSurface() const
    {
        Ready();
        m_bHandedOut = true;
        return m_pSurface;
    }
    // The surface for a read that is over when the caller returns (a blit from it); the caller keeps
    // no pointer, so a picture registered for deferred decoding may still give it back.
    CDirectSurf* GetSurfaceToRead() const { return Ready(), m_pSurface; }
    CRLESprite* GetRle() const { return Ready(), m_pRle; }
    DWORD GetBltFastTrans() const { return Ready(), m_dwBltFastTrans; }
    bool IsRle() const { return Ready(), m_pRle != nullptr; }
    // (0, 0, width - 1, height - 1), inclusive.
    void GetRect(tagRECT* rect) const;

    int SetRleBlitType(DWORD type);
    DWORD GetRleBlitType() const;
    int SetRleSfxValue(int value);
    int GetRleSfxValue() const;
    int SetRleClut(CColorLookup* lookup);

    // A memory estimate; the object itself counts 52 bytes unless withoutObject.
    DWORD GetImageMemory(int withoutObject) const;

    // The loader code of an archive item type; 0 when it is no picture (or the custom type
    // while no decoder is registered).
    static int TypeCodeOf(DWORD rezType);
    // Whether an item name holds a marker such as "-sm": '-' or '_', then the two letters all in
    // lower or all in upper case.
    static bool HasMarker(const char* name, const char* lower);

private:
    // Where the picture lands on the page for the variant's mirror signs, clipped; false when
    // nothing is visible (the draw location is then invalidated).
    struct Placement {
        int left, top, right, bottom; // unclipped, inclusive
        int cl, ct, cr, cb; // clipped, inclusive
        int vw, vh;
    };
    bool Place(CVisual* v, CVirtPage* page, int sx, int sy, Placement* p);
    // Place without its side effect: false when nothing is visible.
    bool Compute(CVisual* v, CVirtPage* page, int sx, int sy, Placement* p) const;
    void Drawn(CVisual* v, const Placement& p);
    void BltMirror(CVisual* v, CVirtPage* page, const Placement& p, const tagRECT& src, DWORD fx);
    void BltRle(CVisual* v, CVirtPage* page, const Placement& p, const tagRECT& src, int mirror, int invert,
        bool withValue);
    void SetSize(int width, int height);
    bool Decode();
    int CreateSurface(
        const BYTE* data, int type, int size, const char* path, int width, int height, DWORD caps, DWORD key);

    int m_nWidth;
    int m_nHeight;
    int m_nHalfWidth;
    int m_nHalfHeight;
    int m_nAdjX; // the hotspot
    int m_nAdjY;
    DWORD m_dwBltFastTrans; // the fast-blit flags of a plain draw
    CDirectSurf* m_pSurface; // made by and registered with the display manager
    CRLESprite* m_pRle; // owned
    CRezItm* m_pItem; // the archive item of a deferred picture, kept to decode it again
    CRezItm* m_pPending; // m_pItem while the picture waits to be decoded
    int m_nItemColourKey;
    DWORD m_dwItemKey; // the source colour key at registration
    bool m_bDecodeFailed;
    mutable bool m_bHandedOut; // GetSurface gave the surface out: it is never released
};
