// CBaseHash: a table of a fixed number of bins, each an intrusive CBaseList, whose items choose
// their own bin. The archive's name, type and folder tables derive from it. The table owns its
// bins, never its items.
#pragma once
#include "std/BaseList.h"

class CBaseHash;

class CBaseHashItem : public CBaseListItem {
public:
    CBaseHashItem()
        : m_pParentHash(nullptr)
        , m_nCurBin(0)
    {
    }
    virtual ~CBaseHashItem() { }

    // The item's bin: each item class reduces its own hash to the table's bin count.
    virtual unsigned int HashFunc() = 0;

    // Walking the whole table: bins in ascending order, newest item first within a bin.
    CBaseHashItem* Next() const;
    CBaseHashItem* Prev() const;
    CBaseHashItem* NextInBin() const { return static_cast<CBaseHashItem*>(m_pNext); }

    CBaseHash* m_pParentHash;
    unsigned int m_nCurBin;

protected:
    CBaseHash* GetParentHash() const { return m_pParentHash; }
};

class CBaseHash {
public:
    CBaseHash();
    explicit CBaseHash(unsigned int numBins);
    // Frees the bins; the items belong to their callers.
    ~CBaseHash();
    CBaseHash(const CBaseHash&) = delete;
    CBaseHash& operator=(const CBaseHash&) = delete;

    // Links the item first in the bin its HashFunc names and returns its link.
    CBaseListItem* Insert(CBaseHashItem* item);
    void Delete(CBaseHashItem* item);

    CBaseHashItem* GetFirst() const;
    CBaseHashItem* GetLast() const;
    CBaseHashItem* GetFirstInBin(unsigned int bin) const;
    CBaseHashItem* GetLastInBin(unsigned int bin) const;
    unsigned int GetNumBins() const { return m_nNumBins; }

    // A bin is its list alone: the archive's tree makes a table for every folder and type, some
    // 17,000 bins, so links a bin never used would double their memory.
    class CHashBin {
    public:
        CBaseList m_lstItems;
    };

    unsigned int m_nNumBins;
    CHashBin* m_pBinAry;
};
