// CQorBaseList and its counting twin: linking and unlinking members.
#include "std/QorBaseList.h"

#include "std/ListLinks.h"

// Passes the head's two pointers by reference to the shared link functions, which change whichever
// end is affected; the counting class runs the same step and then adjusts m_nCount. An item has
// one pair of links, so it must be in no other list when it is inserted.
void CQorBaseList::InsertFirst(CQorBaseListElem* item)
{
    qorlist::LinkFirst(m_pFirst, m_pLast, item);
}

void CQorBaseList::InsertLast(CQorBaseListElem* item)
{
    qorlist::LinkLast(m_pFirst, m_pLast, item);
}

void CQorBaseList::InsertAfter(CQorBaseListElem* pos, CQorBaseListElem* item)
{
    qorlist::LinkAfter(m_pFirst, m_pLast, pos, item);
}

void CQorBaseList::InsertBefore(CQorBaseListElem* pos, CQorBaseListElem* item)
{
    qorlist::LinkBefore(m_pFirst, m_pLast, pos, item);
}

void CQorBaseList::Delete(CQorBaseListElem* item)
{
    qorlist::Unlink(m_pFirst, m_pLast, item);
}

void CQorBaseList::FastDeleteAll()
{
    m_pFirst = nullptr;
    m_pLast = nullptr;
}

// Hides the base method rather than overriding it: a call through a CQorBaseList pointer would
// change the links but not m_nCount.
void CQorBaseListWithCount::InsertFirst(CQorBaseListElem* item)
{
    CQorBaseList::InsertFirst(item);
    m_nCount++;
}

void CQorBaseListWithCount::InsertLast(CQorBaseListElem* item)
{
    CQorBaseList::InsertLast(item);
    m_nCount++;
}

void CQorBaseListWithCount::InsertAfter(CQorBaseListElem* pos, CQorBaseListElem* item)
{
    CQorBaseList::InsertAfter(pos, item);
    m_nCount++;
}

void CQorBaseListWithCount::InsertBefore(CQorBaseListElem* pos, CQorBaseListElem* item)
{
    CQorBaseList::InsertBefore(pos, item);
    m_nCount++;
}

void CQorBaseListWithCount::Delete(CQorBaseListElem* item)
{
    CQorBaseList::Delete(item);
    // Falls on each call, so item must be a current member.
    m_nCount--;
}

void CQorBaseListWithCount::FastDeleteAll()
{
    CQorBaseList::FastDeleteAll();
    m_nCount = 0;
}
