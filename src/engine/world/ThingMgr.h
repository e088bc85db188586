// The sector grids a scrolling world parks its placed objects in: a rectangle of the world cut into
// power-of-two sectors, each an intrusive list of point records, so that the objects near the view
// are found by visiting only the sectors a rectangle overlaps.
#pragma once
#include "std/BaseList.h"
#include "platform/win/Object.h"
#include "platform/win/Rect.h"

class CThingList;

// The link part of a record in a sector list and the list that holds it (null while in no grid).
class CThingBase : public CBaseListItem {
public:
    CThingBase()
        : m_pOwner(nullptr)
    {
    }
    CThingList* GetOwner() const { return m_pOwner; }
    void SetOwner(CThingList* owner) { m_pOwner = owner; }

private:
    CThingList* m_pOwner;
};

// A record at a point of the world.
class CThingPoint : public CThingBase {
public:
    CThingPoint()
        : m_nX(0)
        , m_nY(0)
    {
    }
    int GetX() const { return m_nX; }
    int GetY() const { return m_nY; }
    void SetPoint(int x, int y)
    {
        m_nX = x;
        m_nY = y;
    }
    CThingPoint* NextThing() const { return static_cast<CThingPoint*>(Next()); }

private:
    int m_nX;
    int m_nY;
};

// A sector's list; it owns none of the records it holds.
class CThingList : public CBaseList {
public:
    CThingPoint* GetFirstThing() const { return static_cast<CThingPoint*>(GetFirst()); }
};

class CThingSector : public CThingList { };

class CThingMgr : public CObject {
public:
    CThingMgr();
    virtual ~CThingMgr();
    CThingMgr(const CThingMgr&) = delete;
    CThingMgr& operator=(const CThingMgr&) = delete;

    // Cuts rect into sectors of the given size, each side rounded down to a power of two; 0 for a
    // size below 1 or when the sectors cannot be allocated.
    int Init(tagRECT rect, tagSIZE sectorSize);
    // Sectors of a tenth of the rectangle each way.
    int Init(tagRECT rect);
    void Term();

    // Links p at the front of its sector; 0 (and nothing linked) for a point outside the grid.
    int Insert(CThingPoint* p);
    // Unlinks p from the sector holding it; nothing for a record in no grid.
    void Delete(CThingBase* p);
    // Empties every sector; the number of records unlinked.
    int RemoveAll();
    // Hands each record inside rect (edges included) to TakeThing, unlinking it first when remove
    // is set; the number handed over.
    int GetThings(tagRECT rect, int remove);
    virtual void TakeThing(CThingPoint* p) = 0;

    static bool ThingInRect(const CThingPoint* p, const tagRECT* r);

    int IsInitialised() const { return m_bInitialised; }
    int GetCount() const { return m_nCount; }
    int GetSectorsAcross() const { return m_nSectorsAcross; }
    int GetSectorRows() const { return m_nSectorRows; }
    int GetSectorTotal() const { return m_nSectorTotal; }
    int GetXShift() const { return m_nXShift; }
    int GetYShift() const { return m_nYShift; }
    int GetSectorWidth() const { return m_nSectorWidth; }
    int GetSectorHeight() const { return m_nSectorHeight; }
    tagRECT GetRect() const { return tagRECT { m_nLeft, m_nTop, m_nRight, m_nBottom }; }
    int GetXSector(int x) const { return (x - m_nLeft) >> m_nXShift; }
    int GetYSector(int y) const { return (y - m_nTop) >> m_nYShift; }
    CThingSector* GetSector(int column, int row) const
    {
        return &m_pSectors[row * m_nSectorsAcross + column];
    }

    // True when rect lies wholly outside the grid; otherwise clamps it into the grid.
    bool ClipToGrid(tagRECT* rect) const;

private:
    bool InGrid(const CThingPoint* p) const;

    int m_bInitialised;
    int m_nCount;
    int m_nSectorsAcross;
    int m_nSectorRows;
    int m_nXShift;
    int m_nYShift;
    int m_nSectorTotal;
    int m_nWidth;
    int m_nHeight;
    int m_nLeft;
    int m_nTop;
    int m_nRight;
    int m_nBottom;
    int m_nSectorWidth;
    int m_nSectorHeight;
    CThingSector* m_pSectors; // row by row, owned
};

// Walks the records of a grid inside a rectangle in the order GetThings visits them.
class CThingIterator : public CObject {
public:
    CThingIterator();

    CThingPoint* First(CThingMgr* grid, tagRECT rect, int remove);
    CThingPoint* First(CThingMgr* grid, int remove);
    // The next record, null at the end and after it. The record returned may be deleted by the
    // caller: the one after it is already noted.
    CThingPoint* Next();

private:
    CThingMgr* m_pGrid;
    CThingPoint* m_pCurrent;
    CThingPoint* m_pNext;
    tagRECT m_rect;
    int m_nFirstColumn;
    int m_nFirstRow;
    int m_nLastColumn;
    int m_nLastRow;
    int m_nColumn;
    int m_nRow;
    int m_bRemove;
};
