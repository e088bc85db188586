// CQorBaseList: the game library's own intrusive list (information-file types, elements and
// parameters, text lines and fonts, the server-post queue, the dictionary's chunk lists), and
// CQorBaseListWithCount, which also counts its members (the party client's message queues).
// Members belong to their callers; the lists never allocate or free.
#pragma once

class CQorBaseListElem {
public:
    CQorBaseListElem()
        : m_pNext(nullptr)
        , m_pPrev(nullptr)
    {
    }

    CQorBaseListElem* Next() const { return m_pNext; }
    CQorBaseListElem* Prev() const { return m_pPrev; }

    CQorBaseListElem* m_pNext;
    CQorBaseListElem* m_pPrev;
};

class CQorBaseList {
public:
    CQorBaseList()
        : m_pFirst(nullptr)
        , m_pLast(nullptr)
    {
    }
    ~CQorBaseList() { }

    void Insert(CQorBaseListElem* item) { InsertFirst(item); }
    void InsertFirst(CQorBaseListElem* item);
    void InsertLast(CQorBaseListElem* item);
    void InsertAfter(CQorBaseListElem* pos, CQorBaseListElem* item);
    void InsertBefore(CQorBaseListElem* pos, CQorBaseListElem* item);
    void Delete(CQorBaseListElem* item);
    // Forgets every member at once without touching them.
    void FastDeleteAll();

    CQorBaseListElem* GetFirst() const { return m_pFirst; }
    CQorBaseListElem* GetLast() const { return m_pLast; }

    CQorBaseListElem* m_pFirst;
    CQorBaseListElem* m_pLast;
};

class CQorBaseListWithCount : public CQorBaseList {
public:
    CQorBaseListWithCount()
        : m_nCount(0)
    {
    }

    void Insert(CQorBaseListElem* item) { InsertFirst(item); }
    void InsertFirst(CQorBaseListElem* item);
    void InsertLast(CQorBaseListElem* item);
    void InsertAfter(CQorBaseListElem* pos, CQorBaseListElem* item);
    void InsertBefore(CQorBaseListElem* pos, CQorBaseListElem* item);
    void Delete(CQorBaseListElem* item);
    void FastDeleteAll();

    int GetCount() const { return m_nCount; }

    int m_nCount;
};
