// A world's tile layer: its map, scrolling, page mapping and placed objects.
#include "engine/world/Plane.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/Archiver.h"
#include "engine/DynamicMgr.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/LogicMgr.h"
#include "engine/PageMgr.h"
#include "engine/Pal.h"
#include "engine/PalMgr.h"
#include "engine/Sprite.h"
#include "engine/ViewPage.h"
#include "engine/VirtPage.h"
#include "engine/world/SuperObjMgr.h"
#include "engine/world/WorldMgr.h"
#include "platform/ddraw/DirectPal.h"
#include "platform/ddraw/DirectSurf.h"

namespace {

// The number of halvings while the size is above 1.
int ShiftOf(int size)
{
    // 64 gives 6. A size that is no power of two is rounded down, so 100 also gives 6.
    int shift = 0;
    while (size > 1) {
        size >>= 1;
        ++shift;
    }
    return shift;
}

// Planes are at most this many pixels each way, so that every pixel sum stays inside an int.
const long long KEZ_PLANE_MAX_PIXELS = 1 << 28;

// Covers digits, letters and the underscore, but not space, comma, dot or hyphen; those separate
// names in ReadImageSetNames.
bool IsNameByte(BYTE b)
{
    return b >= 0x30 && b <= 0x7F;
}

// A box or clip rectangle stored with left and right both 0 is absent.
tagRECT BoxOrNone(const tagRECT& rc)
{
    if (rc.left == 0 && rc.right == 0)
        return tagRECT { KEZ_NO_RECT, rc.top, rc.right, rc.bottom };
    return rc;
}

} // namespace

CPlane::CPlane(CKez* kez, DWORD id, DWORD flags)
    : CKezObj(kez, id, flags)
    , m_fExactX(0)
    , m_fExactY(0)
    , m_fParallaxX(1.0f)
    , m_fParallaxY(1.0f)
    , m_pMap(nullptr)
    , m_pRows(nullptr)
    , m_nTilesWide(0)
    , m_nTilesHigh(0)
    , m_nWidth(0)
    , m_nHeight(0)
    , m_nTileWidth(0)
    , m_nTileHeight(0)
    , m_rcView { -1, 0, 0, 0 }
    , m_rcTile { 0, 0, 0, 0 }
    , m_nViewWidth(0)
    , m_nViewHeight(0)
    , m_nHalfViewWidth(0)
    , m_nHalfViewHeight(0)
    , m_nZ(0)
    , m_nPositionX(0)
    , m_nPositionY(0)
    , m_nColShift(0)
    , m_nRowShift(0)
    , m_nSpeedX(100)
    , m_nSpeedY(100)
    , m_pObjMgr(nullptr)
    , m_szName {}
    , m_fxFill {}
{
    // DirectDraw checks this size before it accepts the structure in a Blt call.
    m_fxFill.dwSize = sizeof(m_fxFill);
}

// The qualified call names this class's Term, since parts of a derived class are already gone
// here.
CPlane::~CPlane()
{
    CPlane::Term();
}

// Objects are removed while their manager still exists, and only then is it deleted. Both Init
// methods begin with this, so it must also work on a plane that was never set up; null pointers
// make each step harmless.
void CPlane::Term()
{
    RemoveObjects();
    delete m_pObjMgr;
    m_pObjMgr = nullptr;
    FreeMap();
    m_arrImageSets.RemoveAll();
    for (CString& name : m_sImageSetNames)
        name.Empty();
}

void CPlane::FreeMap()
{
    delete[] m_pMap;
    delete[] m_pRows;
    m_pMap = nullptr;
    m_pRows = nullptr;
}

// Needs the tile counts set and drops any earlier map. The product is taken in 64 bits, because
// two large counts could overflow an int before the limit is tested. If either array cannot be
// had, both are released, so the map and its row table exist together or not at all.
int CPlane::AllocMap()
{
    FreeMap();
    long long cells = (long long)m_nTilesWide * m_nTilesHigh;
    if (m_nTilesWide < 1 || m_nTilesHigh < 1 || cells > KEZ_PLANE_MAX_PIXELS) {
        fprintf(stderr, "CPlane::AllocMap: %d x %d tiles is no map\n", m_nTilesWide, m_nTilesHigh);
        return 0;
    }
    m_pMap = new (std::nothrow) DWORD[cells];
    m_pRows = new (std::nothrow) int[m_nTilesHigh];
    if (!m_pMap || !m_pRows) {
        fprintf(stderr, "CPlane::AllocMap: no memory for %lld cells\n", cells);
        FreeMap();
        return 0;
    }
    for (long long i = 0; i < cells; ++i)
        m_pMap[i] = KEZ_TILE_EMPTY;
    // Each entry is the index of a row's first cell: on a map 100 tiles wide, row 3 starts at 300.
    // GetValue and SetValue add the column to it.
    for (int row = 0; row < m_nTilesHigh; ++row)
        m_pRows[row] = row * m_nTilesWide;
    return 1;
}

// Plane size is derived from the tile counts, so those have to be set first. The position and
// visible rectangle are not refreshed here; SetViewRect or SetPosition must follow.
void CPlane::SetTileSize(int width, int height)
{
    m_nTileWidth = width;
    m_nTileHeight = height;
    m_rcTile = tagRECT { 0, 0, width, height };
    m_nWidth = m_nTilesWide * width;
    m_nHeight = m_nTilesHigh * height;
    m_nColShift = ShiftOf(width);
    m_nRowShift = ShiftOf(height);
}

// An image that is missing or has no area leaves the tile size alone, so the size set earlier
// stays in force.
void CPlane::SetTileSize(CImage* image)
{
    if (image && image->GetWidth() > 0 && image->GetHeight() > 0)
        SetTileSize(image->GetWidth(), image->GetHeight());
}

void CPlane::SetTileSize(CImageSet* set)
{
    if (set)
        SetTileSize(set->GetFirstImage());
}

void CPlane::SetName(const char* name)
{
    WorldFile_CopyName(m_szName, KEZ_NAME_MAX, (const BYTE*)(name ? name : ""), name ? strlen(name) : 0);
}

// Later steps lean on earlier ones: image sets before a tile size taken from them, flags before
// wrapping is tested, tile size before the view, parallax before the position, and objects last
// because they need the plane's size. The old contents go first, so a failure does not bring them
// back.
int CPlane::Init(
    const KEZ_PLANE_FILE_HDR_struct* header, const BYTE* data, unsigned long length, const tagRECT* view)
{
    Term();
    if (!header || !data || !view || header->dwHeaderSize != KEZ_PLANE_HDR_SIZE)
        return 0;
    // Products are formed in 64 bits: 70000 tiles of 70000 pixels would overflow an int and could
    // slip under the limit.
    if (header->nTilesWide < 1 || header->nTilesHigh < 1 || header->nTileWidth < 1 || header->nTileHeight < 1
        || (long long)header->nTilesWide * header->nTileWidth > KEZ_PLANE_MAX_PIXELS
        || (long long)header->nTilesHigh * header->nTileHeight > KEZ_PLANE_MAX_PIXELS) {
        fprintf(stderr, "CPlane::Init: plane %s has %d x %d tiles of %d x %d pixels\n", header->szName,
            header->nTilesWide, header->nTilesHigh, header->nTileWidth, header->nTileHeight);
        return 0;
    }
    // Each cell takes 4 bytes, so 100 x 50 tiles need 20000 bytes from the map offset on. Checking
    // this up front lets the copy loop below read without tests.
    unsigned long long mapBytes = (unsigned long long)header->nTilesWide * header->nTilesHigh * 4;
    if (!WorldFile_Fits(length, header->dwMapOffset, mapBytes)) {
        fprintf(stderr, "CPlane::Init: tile map of plane %s at %u runs past the end (%lu bytes)\n",
            header->szName, header->dwMapOffset, length);
        return 0;
    }
    if (!ReadImageSetNames(data, length, header->dwImageSetOffset, (int)header->dwNumImageSets))
        return 0;
    SetFlags(header->dwFlags);
    m_nSpeedX = header->nSpeedX;
    m_nSpeedY = header->nSpeedY;
    m_fExactX = m_fExactY = 0;
    m_nTilesWide = header->nTilesWide;
    m_nTilesHigh = header->nTilesHigh;
    m_nZ = header->nZ;
    SetTileSize(header->nTileWidth, header->nTileHeight);
    // The first image of set 0 then overrides the header's tile size, and with it the plane's
    // width and height. Without such an image the header's values stay.
    if (IsFlagSet(PLANEFLAG_TILESIZEFROMSET))
        SetTileSize(GetImageSet(0));
    SetName(header->szName);
    SetFillColor(header->dwFillColor);
    SetViewRect(view);
    // Speeds are percentages: 50 gives a factor of 0.5, at which the plane scrolls half as far as
    // the position it is given.
    m_fParallaxX = (float)m_nSpeedX / 100.0f;
    m_fParallaxY = (float)m_nSpeedY / 100.0f;
    if (!AllocMap())
        return 0;
    const BYTE* map = data + header->dwMapOffset;
    for (int i = 0; i < m_nTilesWide * m_nTilesHigh; ++i)
        m_pMap[i] = WorldFile_Dword(map + 4 * i);
    SetPosition(header->nStartX, header->nStartY);
    // An offset of 0 means the plane has no objects, in which case no object manager is made.
    if (header->dwObjectOffset != 0
        && !LoadObjects(data, length, header->dwObjectOffset, (int)header->dwNumObjects))
        return 0;
    return 1;
}

// Builds a blank plane: all cells empty and no image sets or objects. Flags and depth are not
// touched, so they keep what the object had. Tile counts below 1 pass the first test and are
// refused by AllocMap.
int CPlane::Init(int tilesWide, int tilesHigh, int tileWidth, int tileHeight, int speedXPercent,
    int speedYPercent, const tagRECT* view, const char* name)
{
    Term();
    if (!view || tileWidth < 1 || tileHeight < 1 || (long long)tilesWide * tileWidth > KEZ_PLANE_MAX_PIXELS
        || (long long)tilesHigh * tileHeight > KEZ_PLANE_MAX_PIXELS)
        return 0;
    m_nTilesWide = tilesWide;
    m_nTilesHigh = tilesHigh;
    m_nSpeedX = speedXPercent;
    m_nSpeedY = speedYPercent;
    SetTileSize(tileWidth, tileHeight);
    if (name)
        SetName(name);
    SetViewRect(view);
    m_fParallaxX = (float)m_nSpeedX / 100.0f;
    m_fParallaxY = (float)m_nSpeedY / 100.0f;
    if (!AllocMap())
        return 0;
    SetPosition(0, 0);
    return 1;
}

// Names get slots in the order they appear, and several separators in a row make no empty slot:
// "BACK, ACTION" fills slot 0 with BACK and slot 1 with ACTION. Fewer names than count is no
// error, and names beyond the available slots are ignored.
int CPlane::ReadImageSetNames(const BYTE* data, unsigned long length, unsigned long offset, int count)
{
    m_arrImageSets.RemoveAll();
    for (CString& name : m_sImageSetNames)
        name.Empty();
    if (count <= 0)
        return 1;
    if (count > KEZ_PLANE_SLOTS)
        count = KEZ_PLANE_SLOTS;
    if (offset >= length) {
        fprintf(stderr, "CPlane: image-set names at %lu lie past the end (%lu bytes)\n", offset, length);
        return 0;
    }
    // Separators run between names; the terminator, or the end of the data, ends the list.
    unsigned long at = offset;
    for (int slot = 0; slot < count; ++slot) {
        while (at < length && data[at] != 0 && !IsNameByte(data[at]))
            ++at;
        if (at >= length || data[at] == 0)
            break;
        unsigned long start = at;
        while (at < length && IsNameByte(data[at]))
            ++at;
        // An overlong name fails the whole list rather than being cut, since a shortened name
        // could find a different image set.
        if (at - start > 127) {
            fprintf(stderr, "CPlane: image-set name %d at %lu is %lu bytes long\n", slot, start, at - start);
            return 0;
        }
        // Names in the data have no terminator of their own, so the length is passed along.
        m_sImageSetNames[slot] = CString((const char*)data + start, (int)(at - start));
        SetImageSet(slot, m_sImageSetNames[slot]);
    }
    return 1;
}

const char* CPlane::GetImageSetName(int slot) const
{
    return slot >= 0 && slot < KEZ_PLANE_SLOTS ? (const char*)m_sImageSetNames[slot] : "";
}

// Null stands for both a slot out of range and a slot whose set was not stored; Draw and
// ValidateMapTiles test for it.
CImageSet* CPlane::GetImageSet(int slot) const
{
    if (slot < 0 || slot >= m_arrImageSets.GetSize())
        return nullptr;
    return static_cast<CImageSet*>(m_arrImageSets.GetAt(slot));
}

void CPlane::SetImageSet(int slot, CImageSet* set)
{
    if (slot >= 0 && slot < KEZ_PLANE_SLOTS)
        m_arrImageSets.SetAtGrow(slot, set);
}

// Without an engine, an image manager or a name the slot is set to null, which clears whatever it
// held.
void CPlane::SetImageSet(int slot, const char* name)
{
    CImageMgr* images = m_pKez ? m_pKez->GetImageMgr() : nullptr;
    SetImageSet(slot, images && name ? images->GetImageSet(name) : nullptr);
}

// The rectangle includes its last column and row, hence the + 1: 0 to 639 is 640 wide, with a half
// of 320. A new size moves the visible part of the map, so that is worked out again at once.
void CPlane::SetViewRect(const tagRECT* view)
{
    if (!view || view->left == KEZ_NO_RECT)
        return;
    m_rcView = *view;
    m_nViewWidth = view->right - view->left + 1;
    m_nViewHeight = view->bottom - view->top + 1;
    m_nHalfViewWidth = m_nViewWidth / 2;
    m_nHalfViewHeight = m_nViewHeight / 2;
    UpdatePositionInfo();
}

// The main plane takes the position as given, the others scale it by their parallax: x = 400 at a
// factor of 0.5 puts the plane at 200.
void CPlane::SetPosition(int x, int y)
{
    if (IsMain()) {
        m_fExactX = (float)x;
        m_fExactY = (float)y;
    } else {
        m_fExactX = (float)x * m_fParallaxX;
        m_fExactY = (float)y * m_fParallaxY;
    }
    UpdatePositionInfo();
}

// Turns the exact position into whole pixels and m_rcMap, the visible part of the plane with the
// position at its centre. It does nothing until the plane has a size, which also spares fmodf a
// zero divisor.
void CPlane::UpdatePositionInfo()
{
    if (m_nWidth <= 0 || m_nHeight <= 0)
        return;
    // A wrapping plane takes its position modulo its size, a fixed one keeps it on the plane.
    if (IsFlagSet(PLANEFLAG_WRAPX)) {
        // fmodf keeps the sign of its first argument, so a negative remainder is raised by one
        // width: -10 on a plane 640 wide becomes 630.
        m_fExactX = fmodf(m_fExactX, (float)m_nWidth);
        if (m_fExactX < 0)
            m_fExactX += (float)m_nWidth;
    } else if (m_fExactX < 0) {
        m_fExactX = 0;
    } else if (m_fExactX > (float)(m_nWidth - 1)) {
        m_fExactX = (float)(m_nWidth - 1);
    }
    if (IsFlagSet(PLANEFLAG_WRAPY)) {
        m_fExactY = fmodf(m_fExactY, (float)m_nHeight);
        if (m_fExactY < 0)
            m_fExactY += (float)m_nHeight;
    } else if (m_fExactY < 0) {
        m_fExactY = 0;
    } else if (m_fExactY > (float)(m_nHeight - 1)) {
        m_fExactY = (float)(m_nHeight - 1);
    }
    m_nPositionX = (int)m_fExactX;
    m_nPositionY = (int)m_fExactY;

    // On a plane 1000 wide that wraps, with a view of 640 and position 100, left is -220 and
    // becomes 780. right is then 1419, past the plane's edge; WorldToLocal counts on this to
    // recognise a view that crosses the seam.
    int left = m_nPositionX - m_nHalfViewWidth;
    if (left < 0)
        left = IsFlagSet(PLANEFLAG_WRAPX) ? left + m_nWidth : 0;
    int top = m_nPositionY - m_nHalfViewHeight;
    if (top < 0)
        top = IsFlagSet(PLANEFLAG_WRAPY) ? top + m_nHeight : 0;
    int right = left + m_nViewWidth - 1;
    int bottom = top + m_nViewHeight - 1;
    // A fixed plane shifts the view back instead of cutting it. At width 1000, view 640 and
    // position 900 the view would be 580 to 1219; moved by 220 it is 360 to 999, and the position
    // is no longer its centre.
    if (right >= m_nWidth && !IsFlagSet(PLANEFLAG_WRAPX)) {
        left -= right - (m_nWidth - 1);
        right = m_nWidth - 1;
    }
    if (bottom >= m_nHeight && !IsFlagSet(PLANEFLAG_WRAPY)) {
        top -= bottom - (m_nHeight - 1);
        bottom = m_nHeight - 1;
    }
    m_rcMap = CRect(left, top, right, bottom);
}

// Cells off the map read as empty, so callers may probe past the edges. SetValue ignores the same
// cells.
DWORD CPlane::GetValue(int column, int row) const
{
    if (!m_pMap || column < 0 || row < 0 || column >= m_nTilesWide || row >= m_nTilesHigh)
        return KEZ_TILE_EMPTY;
    return m_pMap[m_pRows[row] + column];
}

void CPlane::SetValue(int column, int row, DWORD value)
{
    if (m_pMap && column >= 0 && row >= 0 && column < m_nTilesWide && row < m_nTilesHigh)
        m_pMap[m_pRows[row] + column] = value;
}

// Coordinates are brought back by one plane size at most, so on a wrapping plane they should lie
// within one size of it.
void CPlane::WorldToLocal(int* x, int* y) const
{
    if (IsFlagSet(PLANEFLAG_WRAPX)) {
        if (*x < 0)
            *x += m_nWidth;
        else if (*x >= m_nWidth)
            *x -= m_nWidth;
        // The view crosses the seam and the point lies in the part beyond it. With the view at 780
        // to 1419 on a plane 1000 wide, x = 100 becomes 1100 and lands 320 pixels from the view's
        // left edge instead of far off to the left.
        if (m_rcMap.right >= m_nWidth && *x < m_rcMap.left && *x <= m_rcMap.right - m_nWidth)
            *x += m_nWidth;
    }
    if (IsFlagSet(PLANEFLAG_WRAPY)) {
        if (*y < 0)
            *y += m_nHeight;
        else if (*y >= m_nHeight)
            *y -= m_nHeight;
        if (m_rcMap.bottom >= m_nHeight && *y < m_rcMap.top && *y <= m_rcMap.bottom - m_nHeight)
            *y += m_nHeight;
    }
    *x = *x - m_rcMap.left + m_rcView.left;
    *y = *y - m_rcMap.top + m_rcView.top;
}

void CPlane::WorldToLocal(const tagRECT& world, tagRECT* local) const
{
    int l = world.left, t = world.top, r = world.right, b = world.bottom;
    WorldToLocal(&l, &t);
    WorldToLocal(&r, &b);
    *local = tagRECT { l, t, r, b };
}

void CPlane::Draw(CVirtPage* page)
{
    CDirectSurf* surface = page ? page->GetSurface() : nullptr;
    if (IsFlagSet(PLANEFLAG_HIDDEN) || !surface)
        return;
    // Returning from the lambda skips just that cell; the walk goes on with the next.
    ForEachVisibleCell([&](const KezPlaneCell_struct& cell) {
        const tagRECT& src = cell.rcSource;
        if (cell.dwValue == KEZ_TILE_FILL) {
            // The source rectangle's right and bottom lie one past the last pixel, as DirectDraw
            // expects, so the width is right - left with no + 1.
            tagRECT dst { cell.nPageX, cell.nPageY, cell.nPageX + (src.right - src.left),
                cell.nPageY + (src.bottom - src.top) };
            surface->Blt(&dst, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &m_fxFill);
            return;
        }
        CImageSet* set = GetImageSet(KezTileSlot(cell.dwValue));
        CImage* image = set ? set->GetImage(KezTileIndex(cell.dwValue)) : nullptr;
        if (!image || !image->GetSurface())
            return;
        // A picture smaller than the tile shows what it has.
        tagRECT part { src.left, src.top, src.right < image->GetWidth() ? src.right : image->GetWidth(),
            src.bottom < image->GetHeight() ? src.bottom : image->GetHeight() };
        // BltFast takes unsigned coordinates and does no clipping, so a negative position would
        // become a huge one.
        if (part.right <= part.left || part.bottom <= part.top || cell.nPageX < 0 || cell.nPageY < 0)
            return;
        surface->BltFast(
            (DWORD)cell.nPageX, (DWORD)cell.nPageY, image->GetSurface(), &part, image->GetBltFastTrans());
    });
}

// Makes new grids over the whole plane and then reads the records one after another. Sector and
// activation sizes come from the world manager, so they must be set there beforehand. If a record
// fails, the objects added before it stay with the manager until Term.
int CPlane::LoadObjects(const BYTE* data, unsigned long length, unsigned long offset, int count)
{
    if (!data)
        return 0;
    delete m_pObjMgr;
    m_pObjMgr = nullptr;
    CDynamicMgr* dynamics = m_pKez ? m_pKez->GetDynamicMgr() : nullptr;
    CWorldMgr* world = m_pKez ? m_pKez->GetWorldMgr() : nullptr;
    if (!dynamics || !world)
        return 0;
    m_pObjMgr = new (std::nothrow) CSuperObjMgr;
    tagRECT rect { 0, 0, m_nWidth - 1, m_nHeight - 1 };
    // Sector sizes come first, then activation sizes, each as normal, big, small; Init takes them
    // in this order.
    tagSIZE sizes[6] = { world->GetNormalSectorSize(), world->GetBigSectorSize(), world->GetSmallSectorSize(),
        world->GetNormalActivationSize(), world->GetBigActivationSize(), world->GetSmallActivationSize() };
    if (!m_pObjMgr
        || !m_pObjMgr->Init(
            dynamics, &rect, &sizes[0], &sizes[1], &sizes[2], &sizes[3], &sizes[4], &sizes[5])) {
        fprintf(stderr, "CPlane::LoadObjects: the object grids of plane %s cannot be made\n", m_szName);
        delete m_pObjMgr;
        m_pObjMgr = nullptr;
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        unsigned long used = AddObject(data, length, offset);
        if (used == 0)
            return 0;
        // Records vary in length, so the next one is found only through the size the last one
        // reported.
        offset += used;
    }
    return 1;
}

// Returns the bytes the record took, or 0 to stop loading. An object off the plane or with an
// unknown logic is skipped but still returns its size, so the records after it are loaded.
unsigned long CPlane::AddObject(const BYTE* data, unsigned long length, unsigned long offset)
{
    if (!data || !m_pObjMgr)
        return 0;
    // The record is large (four 1 KB names), so it lives on the heap.
    KEZ_WORLD_OBJECT_struct* record = new (std::nothrow) KEZ_WORLD_OBJECT_struct;
    unsigned long size = 0;
    if (!record || !WorldFile_ReadObject(data, length, offset, record, &size)) {
        delete record;
        return 0;
    }
    CLogicMgr* logics = m_pKez ? m_pKez->GetLogicMgr() : nullptr;
    CLogic* logic = logics && record->szLogic[0] ? logics->GetLogic(record->szLogic) : nullptr;
    if (record->nX < 0 || record->nX >= m_nWidth || record->nY < 0 || record->nY >= m_nHeight || !logic) {
        fprintf(stderr, "CPlane::AddObject: object %u at (%d, %d) with logic \"%s\" skipped\n", record->dwID,
            record->nX, record->nY, record->szLogic);
        delete record;
        return size;
    }
    CSprite* sprite = new (std::nothrow) CSprite(m_pKez, record->dwID, 0);
    if (!sprite || !sprite->Init(record->nX, record->nY, record->nZ, logic)) {
        fprintf(stderr, "CPlane::AddObject: object %u cannot be made\n", record->dwID);
        delete sprite;
        delete record;
        return 0;
    }
    sprite->SetFlag(DYNFLAG_WORLDCOORDS);
    if (record->szImageSet[0]) {
        // A frame of -1 means the record names none, and the sprite chooses its image from the set
        // alone.
        if (record->nFrame == -1)
            sprite->SetImage(record->szImageSet);
        else
            sprite->SetImage(record->szImageSet, record->nFrame);
    }
    if (record->szAni[0]) {
        sprite->SetAni(record->szAni, 0);
        sprite->SetSound(record->szAni);
    }
    if (record->szName[0])
        sprite->SetName(record->szName);
    sprite->SetFlag(record->dwFlags);
    sprite->SetDrawFlags(record->dwDrawFlags);
    // The fields below go into the logic the sprite now has, not the one looked up by name, which
    // other objects may be made from too.
    CLogic* own = sprite->GetLogic();
    // File order and the order of the user words differ; the table gives the target word for each
    // one in the record.
    for (int i = 0; i < KEZ_OBJECT_LOGIC_WORDS; ++i)
        own->m_nUser[g_nObjectLogicWord[i]] = record->nLogic[i];
    own->m_rcUser[2] = record->rcUser[0];
    own->m_rcUser[3] = record->rcUser[1];
    for (int i = 0; i < 8; ++i)
        sprite->SetValue(i, record->nValue[i]);
    // The file marks an absent box with left and right both 0; BoxOrNone turns that into the
    // engine's own mark, so it is not taken for a box one pixel wide.
    sprite->SetMoveBox(BoxOrNone(record->rcMove));
    sprite->SetHitBox(BoxOrNone(record->rcHit));
    sprite->SetAttackBox(BoxOrNone(record->rcAttack));
    sprite->SetClipRect(BoxOrNone(record->rcClip));
    sprite->SetSpeedX(record->nSpeedX);
    sprite->SetSpeedY(record->nSpeedY);
    own->SetTimeDelay(record->dwTimeDelay);
    own->SetFrameDelay(record->dwFrameDelay);
    sprite->SetHitType(record->dwHitType);
    sprite->SetHitTypeFlags(record->dwHitTypeFlags);
    // Zero in the record leaves the value the sprite already has.
    if (record->nMoveResX != 0)
        sprite->SetMoveResX(record->nMoveResX);
    if (record->nMoveResY != 0)
        sprite->SetMoveResY(record->nMoveResY);
    delete record;
    // The sprite passes to the manager only if it is accepted; otherwise it is still owned here
    // and must be deleted.
    if (!m_pObjMgr->AddObject(sprite)) {
        delete sprite;
        return 0;
    }
    return size;
}

// On a wrapping axis m_rcMap can reach past the plane, so the position itself is the centre. On a
// fixed axis the view may have been pushed back from an edge, so its middle is used: 360 to 999
// gives 1359 / 2 + 1 = 680 although the position is 900.
int CPlane::ActivateObjects()
{
    if (!m_pObjMgr)
        return 0;
    int x = IsFlagSet(PLANEFLAG_WRAPX) ? (int)m_fExactX : (m_rcMap.left + m_rcMap.right) / 2 + 1;
    int y = IsFlagSet(PLANEFLAG_WRAPY) ? (int)m_fExactY : (m_rcMap.top + m_rcMap.bottom) / 2 + 1;
    return m_pObjMgr->ActivateObjects(x, y);
}

// Uses the same centre as ActivateObjects; if the two differed, objects near the border could be
// switched on and off in turn.
int CPlane::DeactivateObjects()
{
    if (!m_pObjMgr)
        return 0;
    int x = IsFlagSet(PLANEFLAG_WRAPX) ? (int)m_fExactX : (m_rcMap.left + m_rcMap.right) / 2 + 1;
    int y = IsFlagSet(PLANEFLAG_WRAPY) ? (int)m_fExactY : (m_rcMap.top + m_rcMap.bottom) / 2 + 1;
    return m_pObjMgr->DeactivateObjects(x, y);
}

int CPlane::ActivateAlwaysObjects()
{
    return m_pObjMgr ? m_pObjMgr->ActivateAlwaysObjects() : 0;
}

int CPlane::ActivateAllObjects()
{
    return m_pObjMgr ? m_pObjMgr->ActivateAllObjects() : 0;
}

int CPlane::RemoveObjects()
{
    return m_pObjMgr ? m_pObjMgr->RemoveObjects() : 0;
}

// Carries changed activation sizes from the world manager to existing grids. Sector sizes are not
// updated; those are set when LoadObjects builds the grids. Reset comes after all three sizes are
// in place.
void CPlane::UpdateSizes()
{
    CWorldMgr* world = m_pKez ? m_pKez->GetWorldMgr() : nullptr;
    if (!m_pObjMgr || !world)
        return;
    tagSIZE normal = world->GetNormalActivationSize(), big = world->GetBigActivationSize(),
            small = world->GetSmallActivationSize();
    m_pObjMgr->SetNormalActivationDimensions(&normal);
    m_pObjMgr->SetBigActivationDimensions(&big);
    m_pObjMgr->SetSmallActivationDimensions(&small);
    m_pObjMgr->Reset();
}

// Turns a palette index into the display's 16-bit colour, since a 16-bit surface is filled with a
// colour value. Values above 255 cannot be indices and stay as they are, as does the colour when
// no palette is active.
void CPlane::UpdateFillColor()
{
    CPageMgr* pages = m_pKez ? m_pKez->GetPageMgr() : nullptr;
    CPalMgr* palettes = m_pKez ? m_pKez->GetPalMgr() : nullptr;
    CViewPage* view = pages ? pages->GetViewPage() : nullptr;
    CPal* active = palettes ? palettes->GetActivePalette() : nullptr;
    CDirectPal* colours = active ? active->GetPalette() : nullptr;
    DWORD fill = GetFillColor();
    if (!view || view->GetDepth() != 16 || fill > 255 || !colours || !colours->GetColors())
        return;
    const PALETTEENTRY& e = colours->GetColors()[fill];
    SetFillColor(CDirectSurf::RgbToWord(e.peRed, e.peGreen, e.peBlue));
}

// Messages are appended, so the report must hold a terminated string on entry, empty or not. When
// it is full, or none is given, the check runs on and only the result tells of further bad cells.
int CPlane::ValidateMapTiles(char* report, size_t reportSize)
{
    if (!IsValid())
        return 0;
    int ok = 1;
    for (int row = 0; row < m_nTilesHigh; ++row) {
        for (int column = 0; column < m_nTilesWide; ++column) {
            DWORD value = m_pMap[m_pRows[row] + column];
            if (value == KEZ_TILE_EMPTY || value == KEZ_TILE_FILL)
                continue;
            CImageSet* set = GetImageSet(KezTileSlot(value));
            if (set && set->GetImage(KezTileIndex(value)))
                continue;
            ok = 0;
            // Without a buffer, used equals reportSize, so the next test skips the message.
            size_t used = report && reportSize > 0 ? strlen(report) : reportSize;
            if (used >= reportSize)
                continue;
            if (!set)
                snprintf(report + used, reportSize - used,
                    "Plane %s: Bad map image set value (%i) at %i,%i\n", m_szName, KezTileSlot(value), column,
                    row);
            else
                snprintf(report + used, reportSize - used, "Plane %s: Bad map tile value (%i) at %i,%i\n",
                    m_szName, KezTileIndex(value), column, row);
        }
    }
    return ok;
}

// Saved engine state

int CPlane::Archive(CArchiver* archiver, int phase, DWORD, LONG)
{
    // Only phases 4 and 7 do anything here; the others report success so that the archive run
    // continues.
    if (!archiver)
        return 0;
    if (phase == 4)
        return Save(archiver);
    if (phase == 7)
        return Load(archiver);
    return 1;
}

// Field order and sizes are the format itself: Load reads the same sequence, so a change here
// needs the same change there. Tile size, flags, image sets and objects are not written.
int CPlane::Save(CArchiver* archiver)
{
    if (!IsValid())
        return 0;
    DWORD mapBytes = (DWORD)(m_nTilesWide * m_nTilesHigh * 4);
    int ok = archiver->WriteFloat(m_fExactX) && archiver->WriteFloat(m_fExactY)
        && archiver->WriteFloat(m_fParallaxX) && archiver->WriteFloat(m_fParallaxY)
        && archiver->WriteLong(m_rcMap.left) && archiver->WriteLong(m_rcMap.top)
        && archiver->WriteLong(m_rcMap.right) && archiver->WriteLong(m_rcMap.bottom)
        && archiver->WriteLong(m_nZ) && archiver->WriteLong(m_nPositionX) && archiver->WriteLong(m_nPositionY)
        && archiver->WriteLong(m_nSpeedX) && archiver->WriteLong(m_nSpeedY) && archiver->WriteDword(mapBytes);
    for (int i = 0; ok && i < m_nTilesWide * m_nTilesHigh; ++i)
        ok = archiver->WriteDword(m_pMap[i]);
    // The name always takes 128 bytes, zero-filled behind the text, so Load can read a fixed
    // block.
    char name[128] = {};
    memcpy(name, m_szName, sizeof(m_szName));
    return ok && archiver->Write(name, sizeof(name));
}

// Works on a plane already set up with the same number of cells. Loose fields go through locals
// and are stored at the end, but cells are read straight into the map, so a failure partway leaves
// some of them replaced.
int CPlane::Load(CArchiver* archiver)
{
    if (!IsValid())
        return 0;
    LONG rc[4], z, px, py, sx, sy;
    DWORD mapBytes = 0;
    float ex, ey, fx, fy;
    if (!archiver->ReadFloat(&ex) || !archiver->ReadFloat(&ey) || !archiver->ReadFloat(&fx)
        || !archiver->ReadFloat(&fy) || !archiver->ReadLong(&rc[0]) || !archiver->ReadLong(&rc[1])
        || !archiver->ReadLong(&rc[2]) || !archiver->ReadLong(&rc[3]) || !archiver->ReadLong(&z)
        || !archiver->ReadLong(&px) || !archiver->ReadLong(&py) || !archiver->ReadLong(&sx)
        || !archiver->ReadLong(&sy) || !archiver->ReadDword(&mapBytes))
        return 0;
    // The byte count guards the array bounds in the loop below; it compares the total only, so 10
    // x 20 and 20 x 10 tiles look alike.
    if (mapBytes != (DWORD)(m_nTilesWide * m_nTilesHigh * 4)) {
        fprintf(stderr, "CPlane::Load: plane %s holds %d x %d tiles, the saved map %u bytes\n", m_szName,
            m_nTilesWide, m_nTilesHigh, mapBytes);
        return 0;
    }
    for (int i = 0; i < m_nTilesWide * m_nTilesHigh; ++i) {
        if (!archiver->ReadDword(&m_pMap[i]))
            return 0;
    }
    char name[128];
    if (!archiver->Read(name, sizeof(name)))
        return 0;
    m_fExactX = ex;
    m_fExactY = ey;
    m_fParallaxX = fx;
    m_fParallaxY = fy;
    // The visible rectangle and whole-pixel position are restored as saved, not recomputed, so
    // they match the view size in use when the plane was saved.
    m_rcMap = CRect(rc[0], rc[1], rc[2], rc[3]);
    m_nZ = z;
    m_nPositionX = px;
    m_nPositionY = py;
    m_nSpeedX = sx;
    m_nSpeedY = sy;
    WorldFile_CopyName(m_szName, KEZ_NAME_MAX, (const BYTE*)name, sizeof(name));
    return 1;
}
