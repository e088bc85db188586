// CVirtBaseList: the intrusive list with a virtual table on head and item, which the archive's
// lists of sources derive from. Each derived class answers VirtualFoo, whose only role is to make
// the classes polymorphic, with an empty body.
#pragma once

class CVirtBaseListItem {
public:
    CVirtBaseListItem()
        : m_pNext(nullptr)
        , m_pPrev(nullptr)
    {
    }
    virtual ~CVirtBaseListItem() { }
    virtual void VirtualFoo() = 0;

    CVirtBaseListItem* Next() const { return m_pNext; }
    CVirtBaseListItem* Prev() const { return m_pPrev; }

    CVirtBaseListItem* m_pNext;
    CVirtBaseListItem* m_pPrev;
};

class CVirtBaseList {
public:
    CVirtBaseList()
        : m_pFirst(nullptr)
        , m_pLast(nullptr)
    {
    }
    // Members are not freed: they belong to their callers.
    virtual ~CVirtBaseList() { }
    virtual void VirtualFoo() = 0;

    CVirtBaseListItem* Insert(CVirtBaseListItem* item) { return InsertFirst(item); }
    CVirtBaseListItem* InsertFirst(CVirtBaseListItem* item);
    CVirtBaseListItem* InsertLast(CVirtBaseListItem* item);
    CVirtBaseListItem* InsertAfter(CVirtBaseListItem* pos, CVirtBaseListItem* item);
    CVirtBaseListItem* InsertBefore(CVirtBaseListItem* pos, CVirtBaseListItem* item);
    void Delete(CVirtBaseListItem* item);

    CVirtBaseListItem* GetFirst() const { return m_pFirst; }
    CVirtBaseListItem* GetLast() const { return m_pLast; }

    CVirtBaseListItem* m_pFirst;
    CVirtBaseListItem* m_pLast;
};
