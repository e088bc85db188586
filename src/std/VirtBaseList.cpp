// CVirtBaseList: linking and unlinking members; the list never allocates.
#include "std/VirtBaseList.h"

#include "std/ListLinks.h"

// Hands the head's end pointers to the shared link functions, which work on this item type because
// its link fields have the same names. Each insert returns item, so a caller can link and use it
// in one expression.
CVirtBaseListItem* CVirtBaseList::InsertFirst(CVirtBaseListItem* item)
{
    qorlist::LinkFirst(m_pFirst, m_pLast, item);
    return item;
}

CVirtBaseListItem* CVirtBaseList::InsertLast(CVirtBaseListItem* item)
{
    qorlist::LinkLast(m_pFirst, m_pLast, item);
    return item;
}

CVirtBaseListItem* CVirtBaseList::InsertAfter(CVirtBaseListItem* pos, CVirtBaseListItem* item)
{
    qorlist::LinkAfter(m_pFirst, m_pLast, pos, item);
    return item;
}

CVirtBaseListItem* CVirtBaseList::InsertBefore(CVirtBaseListItem* pos, CVirtBaseListItem* item)
{
    // A null pos puts item last, whereas in InsertAfter it puts it first.
    qorlist::LinkBefore(m_pFirst, m_pLast, pos, item);
    return item;
}

void CVirtBaseList::Delete(CVirtBaseListItem* item)
{
    qorlist::Unlink(m_pFirst, m_pLast, item);
}
