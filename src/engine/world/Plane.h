// One scrolling tile layer of a world: a grid of 32-bit tile values drawn from image sets, a
// parallax speed, a fill colour, a Z and its window onto the page. The main plane also holds the
// world's placed objects in the object grids, which let only those near the view take part in the
// frame.
#pragma once
#include "engine/KezObj.h"
#include "engine/world/WorldFile.h"
#include "platform/ddraw/DDrawTypes.h"
#include "platform/win/Array.h"
#include "platform/win/Rect.h"
#include "platform/win/String.h"

class CArchiver;
class CImage;
class CImageSet;
class CSuperObjMgr;
class CVirtPage;

// Plane flags.
enum {
    PLANEFLAG_MAIN = 0x1,
    PLANEFLAG_HIDDEN = 0x2,
    PLANEFLAG_WRAPX = 0x4,
    PLANEFLAG_WRAPY = 0x8,
    PLANEFLAG_TILESIZEFROMSET = 0x10, // the tile size is that of slot 0's first image
};

// Tile values: an empty cell, a cell of the fill colour, and otherwise the image-set slot in the
// high 16 bits and both the image index and the attribute map's index in the low 16.
const DWORD KEZ_TILE_EMPTY = 0xFFFFFFFF;
const DWORD KEZ_TILE_FILL = 0xEEEEEEEE;
inline DWORD KezTileValue(int slot, int index)
{
    return (DWORD)slot << 16 | (DWORD)(index & 0xFFFF);
}
inline int KezTileSlot(DWORD value)
{
    return (int)(value >> 16);
}
inline int KezTileIndex(DWORD value)
{
    return (int)(value & 0xFFFF);
}

// The most image-set slots a plane has.
const int KEZ_PLANE_SLOTS = 128;

// One piece of a tile the plane paints: where on the page, which part of the tile, and its value.
struct KezPlaneCell_struct {
    int nPageX;
    int nPageY;
    tagRECT rcSource; // right and bottom exclusive
    int nColumn;
    int nRow;
    DWORD dwValue;
};

class CPlane : public CKezObj {
public:
    CPlane(CKez* kez, DWORD id, DWORD flags);
    ~CPlane() override;

    bool IsValid() override { return m_pMap != nullptr && m_pRows != nullptr; }
    using CKezObj::Init;
    void Term() override;
    int GetType() override { return KEZTYPE_PLANE; }
    // From a plane header of the world file in data (length bytes): the tile map, image-set names
    // and object records are read only where they lie inside the data.
    virtual int Init(
        const KEZ_PLANE_FILE_HDR_struct* header, const BYTE* data, unsigned long length, const tagRECT* view);
    // An empty plane of the given size; every cell starts empty.
    virtual int Init(int tilesWide, int tilesHigh, int tileWidth, int tileHeight, int speedXPercent,
        int speedYPercent, const tagRECT* view, const char* name);

    void SetTileSize(int width, int height);
    // The size of an image, or of the first image a set has (nothing without one).
    void SetTileSize(CImage* image);
    void SetTileSize(CImageSet* set);
    void SetViewRect(const tagRECT* view);
    // The main plane scrolls to (x, y); the others follow at their parallax factors.
    void SetPosition(int x, int y);

    // The tile value of a cell; a cell outside the map is empty.
    DWORD GetValue(int column, int row) const;
    void SetValue(int column, int row, DWORD value);
    int XToCol(int x) const { return x >> m_nColShift; }
    int YToRow(int y) const { return y >> m_nRowShift; }
    int ColToX(int column) const { return column << m_nColShift; }
    int RowToY(int row) const { return row << m_nRowShift; }
    int GetColShift() const { return m_nColShift; }
    int GetRowShift() const { return m_nRowShift; }

    // World pixels to page pixels.
    void WorldToLocal(int* x, int* y) const;
    void WorldToLocal(const tagRECT& world, tagRECT* local) const;

    // Paints the visible tiles onto the page: fill cells in the fill colour, the others from their
    // image; a cell whose image set or image does not exist is left unpainted.
    void Draw(CVirtPage* page);

    // Calls fn(const KezPlaneCell_struct&) for every piece of a tile the view shows, row by row
    // from the top and left to right, as the plane paints them. Cells outside the map are left out.
    template <typename F> void ForEachVisibleCell(F fn) const;

    // The placed objects: records at offset in data, checked against length; a record whose
    // position lies outside the plane or whose logic is unknown is skipped.
    int LoadObjects(const BYTE* data, unsigned long length, unsigned long offset, int count);
    // One record: the bytes it took, or 0 when it cannot be read or its object cannot be made.
    unsigned long AddObject(const BYTE* data, unsigned long length, unsigned long offset);
    int ActivateObjects();
    int DeactivateObjects();
    int ActivateAlwaysObjects();
    int ActivateAllObjects();
    int RemoveObjects();
    CSuperObjMgr* GetObjMgr() const { return m_pObjMgr; }
    void UpdateSizes();
    // At 16 bits with an active palette a fill colour of 0 to 255 is a palette index, and becomes
    // that entry's 16-bit colour; at other depths it is already a pixel.
    void UpdateFillColor();

    // Appends a line to report (when given, within reportSize bytes) for each cell whose image set
    // or image is missing; 1 when none is.
    int ValidateMapTiles(char* report, size_t reportSize);

    // The plane's part of saved engine state: phases 3 and 8 only need an archiver, 4 saves and 7
    // loads; a loaded map must have this plane's size.
    int Archive(CArchiver* archiver, int phase, DWORD a, LONG b);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetTileWidth() const { return m_nTileWidth; }
    int GetTileHeight() const { return m_nTileHeight; }
    int GetPositionX() const { return m_nPositionX; }
    int GetPositionY() const { return m_nPositionY; }
    float GetExactPositionX() const { return m_fExactX; }
    float GetExactPositionY() const { return m_fExactY; }
    const char* GetName() const { return m_szName; }
    void SetName(const char* name);
    int GetZ() const { return m_nZ; }
    bool IsMain() const { return IsFlagSet(PLANEFLAG_MAIN) != 0; }
    int GetNumTilesWide() const { return m_nTilesWide; }
    int GetNumTilesHigh() const { return m_nTilesHigh; }
    DWORD GetFillColor() const { return m_fxFill.dwFillColor; }
    void SetFillColor(DWORD colour) { m_fxFill.dwFillColor = colour; }
    const CRect& GetMapRect() const { return m_rcMap; }
    const tagRECT& GetViewRect() const { return m_rcView; }
    // The image-set name the world file gives a slot; empty for a slot it leaves out.
    const char* GetImageSetName(int slot) const;
    CImageSet* GetImageSet(int slot) const;
    void SetImageSet(int slot, CImageSet* set);
    // The image manager's set of that name (null when it has none) goes into the slot.
    void SetImageSet(int slot, const char* name);

private:
    int Save(CArchiver* archiver);
    int Load(CArchiver* archiver);
    void UpdatePositionInfo();
    int ReadImageSetNames(const BYTE* data, unsigned long length, unsigned long offset, int count);
    int AllocMap();
    void FreeMap();

    float m_fExactX;
    float m_fExactY;
    float m_fParallaxX;
    float m_fParallaxY;
    DWORD* m_pMap; // row by row, owned
    int* m_pRows; // row * tiles wide, owned
    int m_nTilesWide;
    int m_nTilesHigh;
    int m_nWidth;
    int m_nHeight;
    int m_nTileWidth;
    int m_nTileHeight;
    CRect m_rcMap; // inclusive, plane pixels
    tagRECT m_rcView; // inclusive, page pixels; left -1 until set
    tagRECT m_rcTile;
    int m_nViewWidth;
    int m_nViewHeight;
    int m_nHalfViewWidth;
    int m_nHalfViewHeight;
    int m_nZ;
    int m_nPositionX;
    int m_nPositionY;
    int m_nColShift;
    int m_nRowShift;
    int m_nSpeedX;
    int m_nSpeedY;
    CPtrArray m_arrImageSets; // CImageSet* by slot; the image manager owns the sets
    CString m_sImageSetNames[KEZ_PLANE_SLOTS];
    CSuperObjMgr* m_pObjMgr; // owned; null until objects are loaded
    char m_szName[KEZ_NAME_MAX + 1];
    DDBLTFX m_fxFill; // its fill colour is the plane's
};

template <typename F> void CPlane::ForEachVisibleCell(F fn) const
{
    if (!m_pMap || m_nTileWidth <= 0 || m_nTileHeight <= 0 || m_nViewWidth <= 0 || m_nViewHeight <= 0)
        return;
    // The first and last column and row are the partly visible ones; a view inside one tile shows
    // a single piece of it.
    const int c0 = m_rcMap.left >> m_nColShift, c1 = m_rcMap.right >> m_nColShift;
    const int r0 = m_rcMap.top >> m_nRowShift, r1 = m_rcMap.bottom >> m_nRowShift;
    const int tw = 1 << m_nColShift, th = 1 << m_nRowShift;
    int pageY = m_rcView.top;
    int row = r0;
    for (int r = r0; r <= r1; ++r) {
        int srcTop = r == r0 ? m_rcMap.top - (r0 << m_nRowShift) : 0;
        int srcBottom = r == r1 ? m_rcMap.bottom - (r1 << m_nRowShift) + 1 : th;
        int pageX = m_rcView.left;
        int column = c0;
        for (int c = c0; c <= c1; ++c) {
            int srcLeft = c == c0 ? m_rcMap.left - (c0 << m_nColShift) : 0;
            int srcRight = c == c1 ? m_rcMap.right - (c1 << m_nColShift) + 1 : tw;
            if (column >= 0 && row >= 0 && column < m_nTilesWide && row < m_nTilesHigh) {
                KezPlaneCell_struct cell { pageX, pageY, { srcLeft, srcTop, srcRight, srcBottom }, column,
                    row, m_pMap[m_pRows[row] + column] };
                if (cell.dwValue != KEZ_TILE_EMPTY)
                    fn(cell);
            }
            pageX += srcRight - srcLeft;
            if (++column == m_nTilesWide)
                column = 0;
        }
        pageY += srcBottom - srcTop;
        if (++row == m_nTilesHigh)
            row = 0;
    }
}
