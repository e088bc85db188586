// Pictures: loading by type, the hotspot, the drawing variants and their clipping.
#include "engine/Image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "core/kit/LittleEndian.h"
#include "engine/Dynamic.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/ViewPage.h"
#include "engine/VirtPage.h"
#include "engine/PageMgr.h"
#include "engine/Visual.h"
#include "engine/world/WorldView.h"
#include "engine/rez/RezItm.h"
#include "engine/rez/RezMgr.h"
#include "engine/rle/RLESprite.h"
#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/ddraw/DirectSurfCustomImageDecoderBase.h"
#include "platform/ddraw/PictureAhead.h"
#include "platform/ddraw/SurfaceKinds.h"


// The loop looks at three characters at once and ends when fewer are left, so it does not read
// past the terminator. The marker may stand anywhere and begin a longer word: "hero_small" matches
// "sm", while "hero-Sm" does not.
bool CImage::HasMarker(const char* name, const char* lower)
{
    if (!name || !lower || !lower[0] || !lower[1])
        return false;
    // Clearing bit 0x20 turns a lower-case ASCII letter into its capital ('s' 0x73 becomes 'S'
    // 0x53), which holds only for letters.
    char up0 = (char)(lower[0] & ~0x20), up1 = (char)(lower[1] & ~0x20);
    for (const char* p = name; p[0] && p[1] && p[2]; p++)
        if ((p[0] == '-' || p[0] == '_')
            && ((p[1] == lower[0] && p[2] == lower[1]) || (p[1] == up0 && p[2] == up1)))
            return true;
    return false;
}

// The number and pointer fields have no initialisers, so Clear must run here before Ready or Term
// reads them.
CImage::CImage(CKez* kez, DWORD id, DWORD flags)
    : CKezObj(kez, id, flags)
{
    Clear();
}

CImage::~CImage()
{
    Term();
}

// It frees nothing, so a picture that holds a surface or sprite goes through Term instead.
void CImage::Clear()
{
    m_nWidth = m_nHeight = 0;
    m_nHalfWidth = m_nHalfHeight = 0;
    m_nAdjX = m_nAdjY = 0;
    m_dwBltFastTrans = DDBLTFAST_WAIT;
    m_pSurface = nullptr;
    m_pRle = nullptr;
    m_pItem = nullptr;
    m_pPending = nullptr;
    m_nItemColourKey = 0;
    m_dwItemKey = 0;
    m_bDecodeFailed = false;
    m_bHandedOut = false;
}

// Pointers are nulled as they are released, so a second call, such as the destructor's after an
// explicit Term, finds nothing left to release. The hotspot and the blit flags keep their values
// until the next load sets them.
void CImage::Term()
{
    m_bDecodeFailed = false;
    m_bHandedOut = false;
    m_pItem = nullptr;
    m_pPending = nullptr;
    m_nWidth = m_nHeight = 0;
    m_nHalfWidth = m_nHalfHeight = 0;
    // The surface is registered with the display manager, so it is removed there rather than
    // deleted here; without a manager the pointer is just dropped.
    if (m_pSurface) {
        CDirectDrawMgr* mgr = m_pKez ? m_pKez->GetDirectDrawMgr() : nullptr;
        if (mgr)
            mgr->RemoveSurface(m_pSurface);
        m_pSurface = nullptr;
    }
    delete m_pRle;
    m_pRle = nullptr;
    CKezObj::Term();
}

// The halves round down: a width of 31 gives 15, the same half that Compute takes off when it
// centres the picture.
void CImage::SetSize(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
    m_nHalfWidth = width >> 1;
    m_nHalfHeight = height >> 1;
}

// The type names are converted with the archive's own StrToType, so both sides of the comparison
// are encoded alike.
int CImage::TypeCodeOf(DWORD rezType)
{
    static const struct {
        const char* name;
        int code;
    } kTypes[] = {
        { "BMP", IMAGETYPE_BMP },
        { "PCX", IMAGETYPE_PCX },
        { "RID", IMAGETYPE_RID },
        { "PID", IMAGETYPE_PID },
        { "JPG", IMAGETYPE_JPG },
        { "PNG", IMAGETYPE_PNG },
        { "JP2", IMAGETYPE_JP2 },
        { "TGA", IMAGETYPE_TGA },
    };
    for (auto& t : kTypes)
        if (rezType == CRezMgr::StrToType(t.name))
            return t.code;
    // The custom type is tried after the table, so a built-in name wins. A type of 0 counts as
    // none registered.
    if (g_pCustomImageDecoder && g_nCustomImageType != 0 && rezType == g_nCustomImageType)
        return IMAGETYPE_CUSTOM;
    return 0;
}

// The type is checked before Load, so an item that is no picture is not loaded at all. Once Load
// succeeds, UnLoad follows whether or not the picture could be made.
int CImage::Init(CRezItm* item, int colourKey)
{
    if (!item)
        return 0;
    int code = TypeCodeOf(item->GetType());
    if (code == 0)
        return 0;
    BYTE* bytes = item->Load();
    if (!bytes)
        return 0;
    // An item name with "-sm" or "_sm" asks for the surface in system memory.
    int systemMemory = HasMarker(item->GetName(), "sm") ? 1 : 0;
    int ok = Init(bytes, code, (int)item->GetSize(), colourKey, systemMemory);
    item->UnLoad();
    return ok;
}

// Nothing is read here beyond the item's type and size. Setting m_pPending is what makes the next
// Ready run Decode.
int CImage::InitDeferred(CRezItm* item, int colourKey)
{
    if (!item || item->GetSize() == 0)
        return 0;
    int code = TypeCodeOf(item->GetType());
    // No surface reader takes RID pictures, so a RID item never becomes an image.
    if (code == 0 || code == IMAGETYPE_RID)
        return 0;
    m_pItem = item;
    m_pPending = item;
    m_nItemColourKey = colourKey;
    // The source colour key is a global setting that may change before the first use, so its
    // present value is kept for Decode.
    m_dwItemKey = CImageMgr::GetSourceColorKey();
    return 1;
}

bool CImage::DecodeAhead(CRezItm* item)
{
    if (!item || item->GetSize() == 0 || TypeCodeOf(item->GetType()) != IMAGETYPE_PNG)
        return false;
    std::vector<BYTE> bytes;
    // A view is copied without loading the item. Otherwise the item is loaded only when nobody
    // holds it, so that the UnLoad below cannot release another user's bytes.
    if (const BYTE* view = item->View())
        bytes.assign(view, view + item->GetSize());
    else if (!item->IsLoaded()) {
        // Read for the copy and let go again, as a decode on the loop would.
        const BYTE* read = item->Load();
        if (!read)
            return false;
        bytes.assign(read, read + item->GetSize());
        item->UnLoad();
    } else
        return false; // someone else holds it loaded: it is theirs to let go
    picahead::Queue(std::move(bytes));
    return true;
}

bool CImage::Decode()
{
    CRezItm* item = m_pPending;
    // Cleared before loading, so a getter called during the load does not start a second decode,
    // and a failed picture is not tried again at each question.
    m_pPending = nullptr;
    if (!item)
        return m_nWidth > 0;
    // The key of the moment of registration, so that the picture looks the same whenever it is made.
    DWORD key = CImageMgr::GetSourceColorKey();
    // The registered key is put in place just for this load; the one found here is put back below,
    // on failure too.
    if (key != m_dwItemKey)
        CImageMgr::SetSourceColorKey(m_dwItemKey);
    // The new picture's surface is no part of the screen yet: making it is no change there, or
    // every picture's first use would have the next frame drawn whole.
    DWORD writes = DDraw_GetWriteCount();
    int ok = Init(item, m_nItemColourKey);
    DDraw_ForgetWritesSince(writes);
    if (key != m_dwItemKey)
        CImageMgr::SetSourceColorKey(key);
    if (!ok) {
        fprintf(stderr, "CImage: the picture %s cannot be decoded\n", item->GetName());
        // With nothing pending any more, the flag makes later Ready calls answer false at once,
        // and the zero size makes IsValid false.
        m_nWidth = m_nHeight = m_nHalfWidth = m_nHalfHeight = 0;
        m_bDecodeFailed = true;
        return false;
    }
    return true;
}

// Refuses a picture that was not deferred, one still waiting, and one whose surface was handed
// out, since a caller may still hold that pointer. The size fields stay, but the getters call
// Ready first and so decode again from the item, hotspot included.
int CImage::ReleaseDecoded()
{
    if (!m_pItem || m_pPending || m_bHandedOut)
        return 0;
    if (m_pSurface) {
        CDirectDrawMgr* mgr = m_pKez ? m_pKez->GetDirectDrawMgr() : nullptr;
        if (mgr)
            mgr->RemoveSurface(m_pSurface);
        m_pSurface = nullptr;
    }
    delete m_pRle;
    m_pRle = nullptr;
    m_pPending = m_pItem;
    return 1;
}

int CImage::SetAdjustments(const BYTE* data, int type, int size)
{
    m_nAdjX = m_nAdjY = 0;
    // The two words take bytes 16 to 23, hence the minimum of 24. The cast to int allows negative
    // offsets: 0xFFFFFFFB reads as -5.
    if ((type == IMAGETYPE_PID || type == IMAGETYPE_RID) && data && size >= 24) {
        m_nAdjX = (int)GetUInt32(data + 16);
        m_nAdjY = (int)GetUInt32(data + 20);
    }
    return 1;
}

int CImage::InitRle(const BYTE* data, int size)
{
    // The earlier sprite goes first, so loading twice into one image does not leak it.
    delete m_pRle;
    m_pRle = new CRLESprite;
    int depth = 0;
    CPageMgr* pages = m_pKez ? m_pKez->GetPageMgr() : nullptr;
    // The sprite is loaded for the view page's depth, or with 0 while there is no such page.
    if (pages && pages->GetViewPage())
        depth = pages->GetViewPage()->GetDepth();
    if (!m_pRle->Load(data, (DWORD)size, depth))
        return 0;
    SetSize(m_pRle->GetWidth(), m_pRle->GetHeight());
    m_dwBltFastTrans = DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY;
    SetAdjustments(data, IMAGETYPE_PID, size);
    return 1;
}

// The source is chosen in order: bytes, then a path, then a blank surface of the given size. A key
// of 0xFFFFFFFF stands for no colour key.
int CImage::CreateSurface(
    const BYTE* data, int type, int size, const char* path, int width, int height, DWORD caps, DWORD key)
{
    CDirectDrawMgr* mgr = m_pKez ? m_pKez->GetDirectDrawMgr() : nullptr;
    if (!mgr)
        return 0;
    // Pictures imported onto 32-bit surfaces turn pixels of the import key into transparency; a
    // picture loaded without a key must keep them.
    DWORD importKey = CDirectSurf::GetImportColorKey();
    // "No key" has two forms here: the import setting takes 0, while the surface itself is still
    // given 0xFFFFFFFF.
    CDirectSurf::SetImportColorKey(key == 0xFFFFFFFF ? 0 : key);
    CDirectSurf* s;
    if (data)
        s = mgr->AddOffscreenSurface(const_cast<BYTE*>(data), type, (DWORD)size, caps, key);
    else if (path)
        s = mgr->AddOffscreenSurface(path, caps, key);
    else
        s = mgr->AddOffscreenSurface(width, height, 0, caps, key);
    // Put back before the result is tested, so a failed load does not leave its key behind for
    // later imports.
    CDirectSurf::SetImportColorKey(importKey);
    if (!s)
        return 0;
    // The old pointer is overwritten without being removed, so an image that already holds a
    // surface needs Term first.
    m_pSurface = s;
    SetSize(s->GetWidth(), s->GetHeight());
    // The surface itself decides: without transparency the plain draw skips the source key test.
    m_dwBltFastTrans = s->IsTransparent() ? (DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY) : DDBLTFAST_WAIT;
    return 1;
}

int CImage::Init(const BYTE* data, int type, int size, int colourKey, int systemMemory)
{
    if (type < IMAGETYPE_BMP || type > IMAGETYPE_CUSTOM || !data || size <= 0)
        return 0;
    // The flags word is bytes 4 to 7, hence the size test. A PID without the run-length flag goes
    // on to become a surface like the other types.
    if (type == IMAGETYPE_PID && size >= 8 && (GetUInt32(data + 4) & RLE_PID_FLAG_RLE)) {
        if (!InitRle(data, size))
            return 0;
        if (GetUInt32(data + 4) & RLE_PID_FLAG_INDEXED)
            m_pRle->SetBlitType(RLE_BLT_COMPOSITE, nullptr);
        return 1;
    }
    // Lossy compression shifts colours, so an exact key colour would not survive it; these
    // pictures get no key, and their surfaces go to system memory.
    bool lossy = type == IMAGETYPE_JPG || type == IMAGETYPE_JP2;
    DWORD key = (colourKey && !lossy) ? CImageMgr::GetSourceColorKey() : 0xFFFFFFFF;
    // Must come before the RID return below, which would otherwise leave the hotspot unread.
    SetAdjustments(data, type, size);
    // No surface reader takes RID pictures: only their hotspot is read.
    if (type == IMAGETYPE_RID)
        return 0;
    DWORD caps = (systemMemory || CImageMgr::IsSysMemWanted() || lossy) ? DDSCAPS_SYSTEMMEMORY : 0;
    return CreateSurface(data, type, size, nullptr, 0, 0, caps, key);
}

// The path goes to the display manager as it is, with no type code. There are no header bytes to
// read here, so the hotspot is 0, 0.
int CImage::Init(const char* path, int colourKey)
{
    if (!path)
        return 0;
    DWORD key = colourKey ? CImageMgr::GetSourceColorKey() : 0xFFFFFFFF;
    m_nAdjX = m_nAdjY = 0;
    DWORD caps = CImageMgr::IsSysMemWanted() ? DDSCAPS_SYSTEMMEMORY : 0;
    return CreateSurface(nullptr, 0, 0, path, 0, 0, caps, key);
}

int CImage::Init(int width, int height, int colourKey, int systemMemory)
{
    DWORD key = colourKey ? CImageMgr::GetSourceColorKey() : 0xFFFFFFFF;
    m_nAdjX = m_nAdjY = 0;
    DWORD caps = (systemMemory || CImageMgr::IsSysMemWanted()) ? DDSCAPS_SYSTEMMEMORY : 0;
    return CreateSurface(nullptr, 0, 0, nullptr, width, height, caps, key);
}

// Returns 1 with nothing done for a waiting picture, an RLE picture or a surface that is not lost,
// as none of them has lost pixels.
int CImage::Restore(CRezItm* item, int colourKey)
{
    if (m_pPending)
        return 1;
    if (!m_pSurface || !m_pSurface->IsLost())
        return 1;
    // A non-zero result is a failure, so the picture is built anew. Term also forgets m_pItem, so
    // a deferred picture becomes an ordinary one that ReleaseDecoded refuses.
    if (m_pSurface->Restore() != 0) {
        Term();
        return Init(item, colourKey);
    }
    // Restoring a lost DirectDraw surface gives back its memory but not its contents, so the
    // pixels must be loaded again from the item.
    if (!item)
        return 0;
    int code = TypeCodeOf(item->GetType());
    if (code == 0)
        return 0;
    BYTE* bytes = item->Load();
    if (!bytes || item->GetSize() == 0)
        return 0;
    CDirectDrawMgr* mgr = m_pKez ? m_pKez->GetDirectDrawMgr() : nullptr;
    return m_pSurface->Load(mgr, bytes, code, item->GetSize(), CImageMgr::GetSourceColorKey());
}

int CImage::ReCreate(CRezItm* item, int colourKey)
{
    if (!item)
        return 0;
    // A deferred picture is made again only when next needed.
    if (m_pItem == item) {
        if (m_pPending)
            return 1;
        // Term clears m_pItem, so it is saved across the call and the picture goes back to
        // waiting. The colourKey argument has no effect here: the settings of the registration
        // stay in force. Term also resets the handed-out mark.
        CRezItm* keep = m_pItem;
        int keyWanted = m_nItemColourKey;
        DWORD key = m_dwItemKey;
        Term();
        m_pItem = m_pPending = keep;
        m_nItemColourKey = keyWanted;
        m_dwItemKey = key;
        return 1;
    }
    Term();
    return Init(item, colourKey);
}

int CImage::Copy(CImage* source)
{
    // Both pictures are decoded first, since the tests below read the fields directly and a
    // waiting picture has no surface yet.
    Ready();
    if (source)
        source->Ready();
    if (!source || source->IsRle() || IsRle() || !m_pSurface || !source->m_pSurface)
        return 0;
    if (source->m_nWidth != m_nWidth || source->m_nHeight != m_nHeight)
        return 0;
    // The pixels are copied row by row, alpha included: a fill and a blended blit would leave the
    // target as transparent as the fill.
    CDirectSurf* src = source->m_pSurface;
    // Rows are copied as raw bytes without conversion, so both surfaces must use the same number
    // of bytes per pixel.
    if (src->GetMemPixelWidth() != m_pSurface->GetMemPixelWidth())
        return 0;
    BYTE* to = m_pSurface->LockBytes(nullptr);
    if (!to)
        return 0;
    int ok = 0;
    if (BYTE* from = src->LockBytes(nullptr)) {
        // A row counts just the visible pixels, 100 pixels of 4 bytes being 400 bytes, while each
        // surface steps by its own pitch, which may be larger.
        size_t row = (size_t)m_nWidth * m_pSurface->GetMemPixelWidth();
        for (int y = 0; y < m_nHeight; y++)
            memcpy(to + (size_t)y * m_pSurface->GetPitch(), from + (size_t)y * src->GetPitch(), row);
        // The source is unlocked only if its lock succeeded; the target, locked by then in either
        // case, is unlocked below.
        src->Unlock();
        ok = 1;
    }
    m_pSurface->Unlock();
    return ok;
}

int CImage::Invert(int)
{
    Ready();
    if (!m_pSurface)
        return 0;
    m_pSurface->Invert();
    return 1;
}

// The answer is Invert's alone; Mirror's result is not used.
int CImage::Mirvert(int n)
{
    Ready();
    int ok = Invert(n);
    Mirror(n);
    return ok;
}

// An empty picture gives right and bottom of -1, which in inclusive terms is a rectangle with
// nothing in it.
void CImage::GetRect(tagRECT* rect) const
{
    Ready();
    if (rect)
        *rect = tagRECT { 0, 0, m_nWidth - 1, m_nHeight - 1 };
}

// The type is kept in the sprite, and a later draw for a visual with RLE info of its own replaces
// it in BltRle.
int CImage::SetRleBlitType(DWORD type)
{
    Ready();
    if (!m_pRle)
        return 0;
    m_pRle->SetBlitType(type, nullptr);
    return 1;
}

// A picture without a sprite answers 1.
DWORD CImage::GetRleBlitType() const
{
    Ready();
    return m_pRle ? m_pRle->GetBlitType() : 1;
}

int CImage::SetRleSfxValue(int value)
{
    Ready();
    if (!m_pRle)
        return 0;
    m_pRle->SetSFXValue(value);
    return 1;
}

int CImage::GetRleSfxValue() const
{
    Ready();
    return m_pRle ? m_pRle->GetSFXValue() : 0;
}

int CImage::SetRleClut(CColorLookup* lookup)
{
    Ready();
    if (!lookup || !m_pRle)
        return 0;
    m_pRle->SetColorLookup(lookup);
    return 1;
}

// Ready is not called, so asking for the size does not decode a waiting picture; it counts no
// pixel bytes. A 100 by 50 surface at 16 bits gives 100 * 50 * 2 = 10000, or 10052 with the
// object.
DWORD CImage::GetImageMemory(int withoutObject) const
{
    DWORD bytes = 0;
    if (m_pRle) {
        bytes = m_pRle->GetMemSize();
    } else if (m_pSurface) {
        int depth = m_pSurface->GetDepth();
        int per = depth == 16 ? 2 : depth == 24 ? 3 : depth == 32 ? 4 : 1;
        bytes = (DWORD)m_nWidth * (DWORD)m_nHeight * (DWORD)per;
    }
    return withoutObject ? bytes : bytes + 52;
}

// Drawing.

void CImage::Draw(CVisual* v, CVirtPage* page)
{
    if (!v || !page || !Ready())
        return;
    if (v->IsDrawFlagSet(DRAWFLAG_HIDDEN)) {
        // The draw location is ended whenever nothing is drawn, so that no area of an earlier draw
        // remains on record.
        v->GetDrawLocation().Term();
        return;
    }
    if (v->IsDrawFlagSet(DRAWFLAG_FLASH)) {
        DWORD t = CKez::GetDeltaTime();
        DWORD timer = v->GetFlashTimer();
        // The timer counts down by the frame's time. With 30 left and frames of 20, the first
        // leaves 10 and the second flips the visibility and starts a full period; the overshoot is
        // not carried over.
        if (t >= timer) {
            timer = (DWORD)v->GetFlashPeriod();
            v->ToggleDrawFlag(DRAWFLAG_FLASHVISIBLE);
            // Tested after the toggle, so it is the hidden phase that is halved: a period of 200
            // shows for 200 and hides for 100.
            if (!v->IsDrawFlagSet(DRAWFLAG_FLASHVISIBLE) && v->IsDrawFlagSet(DRAWFLAG_FLASHSHORTOFF))
                timer >>= 1;
        } else {
            timer -= t;
        }
        v->SetFlashTimer(timer);
        if (!v->IsDrawFlagSet(DRAWFLAG_FLASHVISIBLE)) {
            v->GetDrawLocation().Term();
            return;
        }
    }
    // Mirroring and inverting come before the custom blit and alpha, so those two flags have no
    // effect on a turned picture, nor on an RLE one.
    bool mirror = v->IsDrawFlagSet(DRAWFLAG_MIRROR) != 0;
    bool invert = v->IsDrawFlagSet(DRAWFLAG_INVERT) != 0;
    if (mirror && invert)
        m_pRle ? DrawMirvertedRle(v, page) : DrawMirverted(v, page);
    else if (mirror)
        m_pRle ? DrawMirroredRle(v, page) : DrawMirrored(v, page);
    else if (invert)
        m_pRle ? DrawInvertedRle(v, page) : DrawInverted(v, page);
    else if (m_pRle)
        DrawRle(v, page);
    else if (v->IsDrawFlagSet(DRAWFLAG_CUSTOMBLIT))
        DrawCustom(v, page);
    else {
        Placement p;
        if (!m_pSurface || !Place(v, page, 1, 1, &p))
            return;
        CDirectSurf* dst = page->GetSurface();
        // Placements are inclusive but surface rectangles end one past the last pixel, hence the +
        // 1. A picture 10 wide at left -3 on a page clipped at 0 has cl 0 and cr 6, so columns 3
        // to 10 (exclusive) go to 0 to 7.
        tagRECT d = { p.cl, p.ct, p.cr + 1, p.cb + 1 };
        tagRECT s = { p.cl - p.left, p.ct - p.top, p.cr - p.left + 1, p.cb - p.top + 1 };
        bool bypass = v->IsFlagSet(DYNFLAG_BYPASSSYSCOPY) != 0;
        // The setting is saved on the target surface, so the restore after the blit must be
        // reached whenever this ran.
        if (bypass)
            dst->SetAndSaveForceSysMemCopyOff(1);
        // The visual's own alpha value comes first, then a mask held by the picture; BltFast is
        // left for pictures with neither.
        if (v->IsDrawFlagSet(DRAWFLAG_ALPHA))
            dst->BltAlpha(&d, m_pSurface, &s, v->GetAlphaValue());
        else if (m_pSurface->GetAlphaMask())
            dst->BltAlphaMask(&d, m_pSurface, &s, 0);
        else
            dst->BltFast((DWORD)p.cl, (DWORD)p.ct, m_pSurface, &s, m_dwBltFastTrans);
        if (bypass)
            dst->RestoreForceSysMemCopyOff();
        Drawn(v, p);
    }
}

bool CImage::Place(CVisual* v, CVirtPage* page, int sx, int sy, Placement* p)
{
    Ready();
    if (Compute(v, page, sx, sy, p))
        return true;
    v->GetDrawLocation().Term();
    return false;
}

bool CImage::PlannedArea(CVisual* v, CVirtPage* page, tagRECT* area, bool* none)
{
    *none = false;
    // The exact type is compared because a derived class may override Draw, and its area could not
    // be foretold from here.
    if (!v || !page || typeid(*this) != typeid(CImage) || !Ready())
        return false;
    if (v->IsDrawFlagSet(DRAWFLAG_HIDDEN)) {
        *none = true;
        return true;
    }
    // Draw moves the flash timer on, so whether it will show is known only by drawing.
    if (v->IsDrawFlagSet(DRAWFLAG_FLASH))
        return false;
    // As Draw chooses: the mirror signs, and whether the picture has what its way of drawing needs.
    bool mirror = v->IsDrawFlagSet(DRAWFLAG_MIRROR) != 0, invert = v->IsDrawFlagSet(DRAWFLAG_INVERT) != 0;
    if (!m_pRle && !m_pSurface)
        return false;
    Placement p;
    // Compute is used rather than Place, which would end the visual's draw location when nothing
    // is visible.
    if (!Compute(v, page, mirror ? -1 : 1, invert ? -1 : 1, &p)) {
        *none = true;
        return true;
    }
    // The area a frame counts from the draw location: the placement, cut to the page.
    *area = tagRECT { std::max(p.cl, 0), std::max(p.ct, 0), std::min(p.cr + 1, page->GetWidth()),
        std::min(p.cb + 1, page->GetHeight()) };
    *none = area->left >= area->right || area->top >= area->bottom;
    return true;
}

bool CImage::Compute(CVisual* v, CVirtPage* page, int sx, int sy, Placement* p) const
{
    // The hotspot turns with the picture, so its sign follows the axis. At x 100 with offsets
    // adding up to 10 and a width of 31, left is 100 + 10 - 15 = 95, and mirrored 100 - 10 - 15 =
    // 75.
    p->left = v->GetX() + sx * (v->GetAdjX() + m_nAdjX) - (m_nWidth >> 1);
    p->top = v->GetY() + sy * (v->GetAdjY() + m_nAdjY) - (m_nHeight >> 1);
    // An object placed in the world draws where the world's view shows it, clipped to that view.
    CWorldView* world = v->IsFlagSet(DYNFLAG_WORLDCOORDS) && m_pKez ? m_pKez->GetWorldView() : nullptr;
    // Must come before right and bottom are worked out, as they are derived from the converted
    // corner.
    if (world)
        world->WorldToLocal(&p->left, &p->top);
    p->right = p->left + m_nWidth - 1;
    p->bottom = p->top + m_nHeight - 1;
    tagRECT clip;
    // One clip applies, not a combination: the world's view, else the visual's rectangle, else the
    // page. The first two are not cut to the page here.
    if (world)
        clip = world->GetViewRect();
    else if (v->HasClipRect())
        clip = v->GetClipRect();
    else
        clip = tagRECT { 0, 0, page->GetWidth() - 1, page->GetHeight() - 1 };
    p->cl = p->left > clip.left ? p->left : clip.left;
    p->ct = p->top > clip.top ? p->top : clip.top;
    p->cr = p->right < clip.right ? p->right : clip.right;
    p->cb = p->bottom < clip.bottom ? p->bottom : clip.bottom;
    // Rectangles that do not meet give a width or height of 0 or less, which the return below
    // takes as nothing visible.
    p->vw = p->cr - p->cl + 1;
    p->vh = p->cb - p->ct + 1;
    // The surface test here lets the drawing methods use the page's surface without checking it
    // again.
    return p->vw > 0 && p->vh > 0 && page->GetSurface();
}

// Records the clipped area as a corner and a size, not as two corners.
void CImage::Drawn(CVisual* v, const Placement& p)
{
    CLocation& loc = v->GetDrawLocation();
    loc.Set(p.cl, p.ct, p.vw, p.vh);
}

void CImage::DrawCustom(CVisual* v, CVirtPage* page)
{
    Placement p;
    if (!m_pSurface || !Place(v, page, 1, 1, &p))
        return;
    CDirectSurf* dst = page->GetSurface();
    tagRECT d = { p.cl, p.ct, p.cr + 1, p.cb + 1 };
    tagRECT s = { p.cl - p.left, p.ct - p.top, p.cr - p.left + 1, p.cb - p.top + 1 };
    bool bypass = v->IsFlagSet(DYNFLAG_BYPASSSYSCOPY) != 0;
    if (bypass)
        dst->SetAndSaveForceSysMemCopyOff(1);
    // The geometry is that of the plain draw, but the flags and effects come from the visual; no
    // source key flag is added here.
    dst->Blt(&d, m_pSurface, &s, v->GetCustomBlitFlags() | DDBLT_WAIT, v->GetCustomBlitFx());
    if (bypass)
        dst->RestoreForceSysMemCopyOff();
    Drawn(v, p);
}

void CImage::BltMirror(CVisual* v, CVirtPage* page, const Placement& p, const tagRECT& src, DWORD fx)
{
    CDirectSurf* dst = page->GetSurface();
    tagRECT d = { p.cl, p.ct, p.cr + 1, p.cb + 1 };
    tagRECT s = src;
    bool bypass = v->IsFlagSet(DYNFLAG_BYPASSSYSCOPY) != 0;
    if (bypass)
        dst->SetAndSaveForceSysMemCopyOff(1);
    // This effects structure is shared by all images, so the mirror bits are written anew right
    // before each blit.
    CImageMgr::s_ddBltFx.dwDDFX = fx;
    dst->Blt(&d, m_pSurface, &s, DDBLT_DDFX | DDBLT_KEYSRC, &CImageMgr::s_ddBltFx);
    if (bypass)
        dst->RestoreForceSysMemCopyOff();
    Drawn(v, p);
}

void CImage::DrawMirrored(CVisual* v, CVirtPage* page)
{
    Placement p;
    if (!m_pSurface || !Place(v, page, -1, 1, &p))
        return;
    // Columns are counted from the right edge, as the blit flips what it reads. At left -3 with
    // width 10, right is 6 and columns 0 to 6 are read; columns 7 to 9 are the ones that fall off
    // the left.
    tagRECT s = { p.right - p.cr, p.ct - p.top, p.right - p.cl + 1, p.cb - p.top + 1 };
    BltMirror(v, page, p, s, DDBLTFX_MIRRORLEFTRIGHT);
}

void CImage::DrawInverted(CVisual* v, CVirtPage* page)
{
    Placement p;
    if (!m_pSurface || !Place(v, page, 1, -1, &p))
        return;
    // The same idea for rows: at top -3 with height 10 the last rows are off the page, so rows 0
    // to 6 are read.
    tagRECT s = { p.cl - p.left, p.bottom - p.cb, p.cl - p.left + p.vw, p.bottom - p.cb + p.vh };
    BltMirror(v, page, p, s, DDBLTFX_MIRRORUPDOWN);
}

void CImage::DrawMirverted(CVisual* v, CVirtPage* page)
{
    Placement p;
    if (!m_pSurface || !Place(v, page, -1, -1, &p))
        return;
    tagRECT s = { p.right - p.cr, p.bottom - p.cb, p.right - p.cr + p.vw, p.bottom - p.cb + p.vh };
    BltMirror(v, page, p, s, DDBLTFX_MIRRORLEFTRIGHT | DDBLTFX_MIRRORUPDOWN);
}

// Source and target rectangles are inclusive here, unlike those of BltMirror.
void CImage::BltRle(CVisual* v, CVirtPage* page, const Placement& p, const tagRECT& src, int mirror,
    int invert, bool withValue)
{
    // The visual's settings are written into the sprite, which other visuals of the picture share.
    // A visual without RLE info therefore draws with whatever was set last.
    if (v->ExistRleInfo()) {
        m_pRle->SetBlitType((DWORD)v->GetRleBlitType(), v->GetRleClut());
        if (withValue)
            m_pRle->SetSFXValue((int)v->GetRleSfxValue());
    }
    CDirectSurf* dst = page->GetSurface();
    tagRECT d = { p.cl, p.ct, p.cr, p.cb };
    tagRECT s = src;
    bool bypass = v->IsFlagSet(DYNFLAG_BYPASSSYSCOPY) != 0;
    if (bypass)
        dst->SetAndSaveForceSysMemCopyOff(1);
    m_pRle->Blt(&d, dst, &s, mirror, invert);
    if (bypass)
        dst->RestoreForceSysMemCopyOff();
    Drawn(v, p);
}

void CImage::DrawRle(CVisual* v, CVirtPage* page)
{
    Placement p;
    if (!Place(v, page, 1, 1, &p))
        return;
    // No + 1 here, as the sprite takes inclusive ends: a picture 10 wide at left -3 gives columns
    // 3 to 9.
    tagRECT s = { p.cl - p.left, p.ct - p.top, p.cr - p.left, p.cb - p.top };
    BltRle(v, page, p, s, 0, 0, true);
}

void CImage::DrawMirroredRle(CVisual* v, CVirtPage* page)
{
    Placement p;
    if (!Place(v, page, -1, 1, &p))
        return;
    // The columns are not counted from the right as in DrawMirrored: the sprite expects them as
    // placed and mirrors them itself.
    tagRECT s = { p.cl - p.left, p.ct - p.top, p.cr - p.left, p.cb - p.top };
    BltRle(v, page, p, s, 1, 0, false);
}

void CImage::DrawInvertedRle(CVisual* v, CVirtPage* page)
{
    Placement p;
    if (!Place(v, page, 1, -1, &p))
        return;
    // Rows count from the bottom, and the - 1 turns a size into an inclusive end: at top -3 with
    // height 10, rows 0 to 6.
    tagRECT s = { p.cl - p.left, p.bottom - p.cb, p.cl - p.left + p.vw - 1, p.bottom - p.cb + p.vh - 1 };
    BltRle(v, page, p, s, 0, 1, false);
}

void CImage::DrawMirvertedRle(CVisual* v, CVirtPage* page)
{
    Placement p;
    if (!Place(v, page, -1, -1, &p))
        return;
    // The sprite reads its columns in the placed rectangle, as for the mirrored draw; the rows
    // count from its bottom, as for the inverted one.
    tagRECT s = { p.cl - p.left, p.bottom - p.cb, p.cr - p.left, p.bottom - p.cb + p.vh - 1 };
    BltRle(v, page, p, s, 1, 1, false);
}

void CImage::Draw(CVirtPage* page, int x, int y, DWORD drawFlags)
{
    Draw(page, x, y, nullptr, drawFlags);
}

void CImage::Draw(CVirtPage* page, int x, int y, tagRECT* clip, DWORD drawFlags)
{
    // One visual serves all calls and all images, so Init must set it up for this call before
    // anything else uses it, and two draws through it must not overlap.
    static CVisual s_visual(nullptr, 0, 0);
    s_visual.Init(m_pKez, 0, x, y, drawFlags, 0);
    if (clip)
        s_visual.SetClipRect(*clip);
    // This goes through the virtual Draw, so a derived picture's own way of drawing applies here
    // too.
    Draw(&s_visual, page);
}
