// CBaseHash: bin bookkeeping and the table-wide walk.
#include "std/BaseHash.h"

#include <cstdio>
#include <cstdlib>

// Spreads caller-owned items over a fixed array of lists. Insert records the table and the bin in
// the item, and Delete, Next and Prev work from that record, so an item must be inserted before
// they are used on it. A table without bins walks as empty, and Insert aborts on it.
CBaseHash::CBaseHash()
    : m_nNumBins(0)
    , m_pBinAry(nullptr)
{
}

CBaseHash::CBaseHash(unsigned int numBins)
    : m_nNumBins(numBins)
    , m_pBinAry(new CHashBin[numBins])
{
}

CBaseHash::~CBaseHash()
{
    delete[] m_pBinAry;
}

CBaseListItem* CBaseHash::Insert(CBaseHashItem* item)
{
    // Set before HashFunc runs, because an item may need its table's bin count to choose a bin.
    item->m_pParentHash = this;
    unsigned int bin = item->HashFunc();
    // A bin outside the table would corrupt the heap: stop here with the culprit named.
    if (bin >= m_nNumBins) {
        fprintf(stderr, "CBaseHash::Insert: bin %u outside a table of %u bins\n", bin, m_nNumBins);
        abort();
    }
    item->m_nCurBin = bin;
    return m_pBinAry[bin].m_lstItems.InsertFirst(item);
}

void CBaseHash::Delete(CBaseHashItem* item)
{
    // Uses the stored bin rather than hashing again, so the item leaves the list it was linked
    // into even if its hash has changed since.
    m_pBinAry[item->m_nCurBin].m_lstItems.Delete(item);
}

CBaseHashItem* CBaseHash::GetFirstInBin(unsigned int bin) const
{
    return static_cast<CBaseHashItem*>(m_pBinAry[bin].m_lstItems.GetFirst());
}

CBaseHashItem* CBaseHash::GetLastInBin(unsigned int bin) const
{
    return static_cast<CBaseHashItem*>(m_pBinAry[bin].m_lstItems.GetLast());
}

CBaseHashItem* CBaseHash::GetFirst() const
{
    for (unsigned int bin = 0; bin < m_nNumBins; bin++) {
        if (CBaseHashItem* item = GetFirstInBin(bin))
            return item;
    }
    return nullptr;
}

CBaseHashItem* CBaseHash::GetLast() const
{
    // The test precedes the decrement, so the unsigned counter never wraps inside the body: 3 bins
    // give 2, 1, 0.
    for (unsigned int bin = m_nNumBins; bin-- > 0;) {
        if (CBaseHashItem* item = GetLastInBin(bin))
            return item;
    }
    return nullptr;
}

CBaseHashItem* CBaseHashItem::Next() const
{
    if (m_pNext)
        return static_cast<CBaseHashItem*>(m_pNext);
    const CBaseHash* hash = m_pParentHash;
    for (unsigned int bin = m_nCurBin + 1; bin < hash->GetNumBins(); bin++) {
        if (CBaseHashItem* item = hash->GetFirstInBin(bin))
            return item;
    }
    return nullptr;
}

CBaseHashItem* CBaseHashItem::Prev() const
{
    if (m_pPrev)
        return static_cast<CBaseHashItem*>(m_pPrev);
    const CBaseHash* hash = m_pParentHash;
    for (unsigned int bin = m_nCurBin; bin-- > 0;) {
        if (CBaseHashItem* item = hash->GetLastInBin(bin))
            return item;
    }
    return nullptr;
}
