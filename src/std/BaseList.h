// CBaseList: the plain intrusive list of the sound-buffer manager (buffers, play instances,
// effects), the archive's hash bins and the tile world's sector lists. The members carry the links
// and belong to their callers; the list only points at its first and last member.
#pragma once

class CBaseListItem {
public:
    CBaseListItem()
        : m_pNext(nullptr)
        , m_pPrev(nullptr)
    {
    }

    CBaseListItem* Next() const { return m_pNext; }
    CBaseListItem* Prev() const { return m_pPrev; }

    CBaseListItem* m_pNext;
    CBaseListItem* m_pPrev;
};

class CBaseList {
public:
    CBaseList()
        : m_pFirst(nullptr)
        , m_pLast(nullptr)
    {
    }
    // Members are not freed: they belong to their callers.
    ~CBaseList() { }

    // The inserts return the item, so a caller can link and keep it in one step.
    CBaseListItem* Insert(CBaseListItem* item) { return InsertFirst(item); }
    CBaseListItem* InsertFirst(CBaseListItem* item);
    CBaseListItem* InsertLast(CBaseListItem* item);
    CBaseListItem* InsertAfter(CBaseListItem* pos, CBaseListItem* item);
    CBaseListItem* InsertBefore(CBaseListItem* pos, CBaseListItem* item);
    void Delete(CBaseListItem* item);

    CBaseListItem* GetFirst() const { return m_pFirst; }
    CBaseListItem* GetLast() const { return m_pLast; }

    CBaseListItem* m_pFirst;
    CBaseListItem* m_pLast;
};
