// CBaseList: linking and unlinking members; the list never allocates.
#include "std/BaseList.h"

#include "std/ListLinks.h"

// Each operation passes the list's own end pointers to the qorlist helpers along with the caller's
// item. The inserts hand back that same item, which CBaseHash::Insert returns in turn as the link.
CBaseListItem* CBaseList::InsertFirst(CBaseListItem* item)
{
    qorlist::LinkFirst(m_pFirst, m_pLast, item);
    return item;
}

CBaseListItem* CBaseList::InsertLast(CBaseListItem* item)
{
    qorlist::LinkLast(m_pFirst, m_pLast, item);
    return item;
}

CBaseListItem* CBaseList::InsertAfter(CBaseListItem* pos, CBaseListItem* item)
{
    qorlist::LinkAfter(m_pFirst, m_pLast, pos, item);
    return item;
}

CBaseListItem* CBaseList::InsertBefore(CBaseListItem* pos, CBaseListItem* item)
{
    qorlist::LinkBefore(m_pFirst, m_pLast, pos, item);
    return item;
}

void CBaseList::Delete(CBaseListItem* item)
{
    qorlist::Unlink(m_pFirst, m_pLast, item);
}
