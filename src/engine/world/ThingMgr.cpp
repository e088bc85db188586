// The world's sector grids and their rectangle walks.
#include "engine/world/ThingMgr.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// The power of two at or below a positive size, as a shift.
int ShiftOf(int size)
{
    // Halving discards the low bits, so 100 goes 50, 25, 12, 6, 3, 1 and gives shift 6, a 64-pixel
    // side; size 1 gives shift 0.
    int shift = 0;
    while (size > 1) {
        size >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

CThingMgr::CThingMgr()
    : m_bInitialised(0)
    , m_nCount(0)
    , m_nSectorsAcross(0)
    , m_nSectorRows(0)
    , m_nXShift(0)
    , m_nYShift(0)
    , m_nSectorTotal(0)
    , m_nWidth(0)
    , m_nHeight(0)
    , m_nLeft(0)
    , m_nTop(0)
    , m_nRight(0)
    , m_nBottom(0)
    , m_nSectorWidth(0)
    , m_nSectorHeight(0)
    , m_pSectors(nullptr)
{
}

CThingMgr::~CThingMgr()
{
    Term();
}

int CThingMgr::Init(tagRECT rect, tagSIZE sectorSize)
{
    // Init may be called again: Term first unlinks the records still held and frees the old
    // sectors. It also clears m_bInitialised, so after a failure below Insert and GetThings simply
    // return 0.
    Term();
    if (sectorSize.cx < 1 || sectorSize.cy < 1) {
        fprintf(stderr, "CThingMgr::Init: sector size %d x %d is below 1\n", sectorSize.cx, sectorSize.cy);
        return 0;
    }
    m_nCount = 0;
    m_nLeft = rect.left;
    m_nTop = rect.top;
    m_nRight = rect.right;
    m_nBottom = rect.bottom;
    m_nWidth = abs(rect.right - rect.left);
    m_nHeight = abs(rect.bottom - rect.top);
    m_nXShift = ShiftOf(sectorSize.cx);
    m_nYShift = ShiftOf(sectorSize.cy);
    // The side is rebuilt from the shift, so dividing by it here and shifting in GetXSector and
    // GetYSector agree.
    m_nSectorWidth = 1 << m_nXShift;
    m_nSectorHeight = 1 << m_nYShift;
    // The extra column holds the inclusive far edge: a width of 640 with 64-pixel sectors gives 11
    // columns, because x - left = 640 falls in column 10.
    m_nSectorsAcross = m_nWidth / m_nSectorWidth + 1;
    m_nSectorRows = m_nHeight / m_nSectorHeight + 1;
    m_nSectorTotal = m_nSectorsAcross * m_nSectorRows;
    m_pSectors = new (std::nothrow) CThingSector[m_nSectorTotal];
    if (!m_pSectors) {
        fprintf(stderr, "CThingMgr::Init: no memory for %d sectors\n", m_nSectorTotal);
        return 0;
    }
    m_bInitialised = 1;
    return 1;
}

int CThingMgr::Init(tagRECT rect)
{
    // The division truncates, so a rectangle less than 10 wide or high yields a sector side of 0,
    // which the other Init refuses.
    return Init(rect, tagSIZE { abs(rect.right - rect.left) / 10, abs(rect.bottom - rect.top) / 10 });
}

void CThingMgr::Term()
{
    // Records must be unlinked before the sectors are freed, or their owner pointers would be left
    // pointing into released memory. The records themselves are not deleted.
    if (m_bInitialised)
        RemoveAll();
    delete[] m_pSectors;
    m_pSectors = nullptr;
    m_bInitialised = 0;
}

int CThingMgr::Insert(CThingPoint* p)
{
    if (!m_bInitialised || !p)
        return 0;
    // The shift turns a position into a sector index: with left 0 and shift 6, x = 130 lands in
    // column 2.
    int column = GetXSector(p->GetX());
    int row = GetYSector(p->GetY());
    // A point outside the rectangle has no sector, or one where no query looks for it.
    if (!InGrid(p) || column < 0 || column >= m_nSectorsAcross || row < 0 || row >= m_nSectorRows) {
        fprintf(stderr, "CThingMgr::Insert: point (%d, %d) lies outside the grid\n", p->GetX(), p->GetY());
        return 0;
    }
    CThingSector* sector = GetSector(column, row);
    sector->Insert(p);
    // The owner is what Delete later uses to find the list, without computing the sector again
    // from the position.
    p->SetOwner(sector);
    ++m_nCount;
    return 1;
}

void CThingMgr::Delete(CThingBase* p)
{
    // Clearing the owner makes a second Delete of the same record do nothing. The record must
    // belong to this grid, since it is this grid's count that drops.
    if (!p || !p->GetOwner())
        return;
    p->GetOwner()->Delete(p);
    p->SetOwner(nullptr);
    --m_nCount;
}

int CThingMgr::RemoveAll()
{
    int removed = 0;
    // The null test matters after Term, which frees the sectors but leaves m_nSectorTotal at its
    // old value.
    for (int i = 0; m_pSectors && i < m_nSectorTotal; ++i) {
        CThingSector& sector = m_pSectors[i];
        // Taking the head each time avoids following a link from a record that has just been
        // unlinked.
        while (CThingPoint* p = sector.GetFirstThing()) {
            sector.Delete(p);
            p->SetOwner(nullptr);
            ++removed;
        }
    }
    m_nCount = 0;
    return removed;
}

bool CThingMgr::ThingInRect(const CThingPoint* p, const tagRECT* r)
{
    return r->left <= p->GetX() && p->GetX() <= r->right && r->top <= p->GetY() && p->GetY() <= r->bottom;
}

bool CThingMgr::InGrid(const CThingPoint* p) const
{
    int x = p->GetX(), y = p->GetY();
    bool inX = m_nLeft <= m_nRight ? (m_nLeft <= x && x <= m_nRight) : (m_nRight <= x && x <= m_nLeft);
    bool inY = m_nTop <= m_nBottom ? (m_nTop <= y && y <= m_nBottom) : (m_nBottom <= y && y <= m_nTop);
    return inX && inY;
}

bool CThingMgr::ClipToGrid(tagRECT* rect) const
{
    // Rectangles that only touch an edge still count as overlapping, to match ThingInRect. In a
    // grid spanning 0 to 640, a rectangle from -50 to 100 becomes 0 to 100, while one from 700 to
    // 800 is rejected unchanged. The clamping keeps the sector indexes of later walks within the
    // array.
    if (rect->left > m_nRight || rect->right < m_nLeft || rect->top > m_nBottom || rect->bottom < m_nTop)
        return true;
    if (rect->left < m_nLeft)
        rect->left = m_nLeft;
    if (rect->right > m_nRight)
        rect->right = m_nRight;
    if (rect->top < m_nTop)
        rect->top = m_nTop;
    if (rect->bottom > m_nBottom)
        rect->bottom = m_nBottom;
    return false;
}

int CThingMgr::GetThings(tagRECT rect, int remove)
{
    if (!m_bInitialised || ClipToGrid(&rect))
        return 0;
    int taken = 0;
    int lastRow = GetYSector(rect.bottom);
    int lastColumn = GetXSector(rect.right);
    for (int row = GetYSector(rect.top); row <= lastRow; ++row) {
        for (int column = GetXSector(rect.left); column <= lastColumn; ++column) {
            CThingPoint* next = nullptr;
            for (CThingPoint* p = GetSector(column, row)->GetFirstThing(); p; p = next) {
                // The link is read before TakeThing gets the record, because unlinking it, or
                // whatever the override does with it, may change or destroy that link.
                next = p->NextThing();
                // Sectors on the rim of the query reach beyond it, so each record still needs its
                // own test.
                if (!ThingInRect(p, &rect))
                    continue;
                if (remove)
                    Delete(p);
                TakeThing(p);
                ++taken;
            }
        }
    }
    return taken;
}

CThingIterator::CThingIterator()
    : m_pGrid(nullptr)
    , m_pCurrent(nullptr)
    , m_pNext(nullptr)
    , m_rect { 0, 0, 0, 0 }
    , m_nFirstColumn(0)
    , m_nFirstRow(0)
    , m_nLastColumn(0)
    , m_nLastRow(0)
    , m_nColumn(0)
    , m_nRow(0)
    , m_bRemove(0)
{
}

CThingPoint* CThingIterator::First(CThingMgr* grid, tagRECT rect, int remove)
{
    m_pGrid = grid;
    m_rect = rect;
    m_bRemove = remove;
    m_pCurrent = m_pNext = nullptr;
    // An exhausted walk: Next keeps answering null.
    m_nColumn = m_nLastColumn = m_nRow = m_nLastRow = 0;
    if (!grid || !grid->IsInitialised() || grid->ClipToGrid(&m_rect))
        return nullptr;
    m_nFirstColumn = grid->GetXSector(m_rect.left);
    m_nFirstRow = grid->GetYSector(m_rect.top);
    m_nLastColumn = grid->GetXSector(m_rect.right);
    m_nLastRow = grid->GetYSector(m_rect.bottom);
    m_nColumn = m_nFirstColumn;
    m_nRow = m_nFirstRow;
    // Only the start is noted here; Next does the filtering and moves past empty sectors, so the
    // first record takes the same path as the later ones.
    m_pNext = grid->GetSector(m_nColumn, m_nRow)->GetFirstThing();
    return Next();
}

CThingPoint* CThingIterator::First(CThingMgr* grid, int remove)
{
    if (!grid)
        return nullptr;
    return First(grid, grid->GetRect(), remove);
}

CThingPoint* CThingIterator::Next()
{
    if (!m_pGrid)
        return nullptr;
    for (;;) {
        m_pCurrent = m_pNext;
        while (!m_pCurrent) {
            // Columns advance before rows: columns 2 to 3 over rows 0 to 1 are visited as (2,0),
            // (3,0), (2,1), (3,1).
            if (m_nColumn < m_nLastColumn) {
                ++m_nColumn;
            } else if (m_nRow < m_nLastRow) {
                ++m_nRow;
                m_nColumn = m_nFirstColumn;
            } else {
                return nullptr;
            }
            m_pCurrent = m_pGrid->GetSector(m_nColumn, m_nRow)->GetFirstThing();
        }
        // The successor is noted before any removal. It must stay alive and linked until the
        // following call, which starts from it.
        m_pNext = m_pCurrent->NextThing();
        if (CThingMgr::ThingInRect(m_pCurrent, &m_rect)) {
            if (m_bRemove)
                m_pGrid->Delete(m_pCurrent);
            return m_pCurrent;
        }
    }
}
