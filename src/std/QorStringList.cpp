// CQorStringList: owned copies of strings in an intrusive list.
#include "std/QorStringList.h"

#include <cstring>
#include <new>

namespace {

// ASCII only, whatever the locale: the ids compared here are plain ASCII names.
bool EqualIgnoreCase(const char* a, const char* b)
{
    for (;; a++, b++) {
        unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
        if (x >= 'A' && x <= 'Z')
            x = (unsigned char)(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = (unsigned char)(y - 'A' + 'a');
        // Also stops at the end of the shorter string, whose 0 differs from the other's byte, so
        // neither is read past its end.
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}

} // namespace

CQorStringList::CQorStringList()
    : m_bDeleteElements(true)
    , m_bDeleteStrings(true)
{
}

CQorStringList::CQorStringList(bool deleteElements)
    : m_bDeleteElements(deleteElements)
    , m_bDeleteStrings(true)
{
}

CQorStringList::~CQorStringList()
{
    if (!m_bDeleteElements)
        return;
    // Delete unlinks the front element before freeing it, so GetFirst gives the next one on each
    // pass and null at the end.
    while (CQorStringListElem* e = GetFirst())
        Delete(e);
}

bool CQorStringList::AllocAndInsert(const char* s)
{
    if (!s)
        return false;
    size_t n = strlen(s);
    char* copy = new (std::nothrow) char[n + 1];
    if (!copy)
        return false;
    CQorStringListElem* e = new (std::nothrow) CQorStringListElem;
    if (!e) {
        // No element holds the copy yet, so it must be freed here.
        delete[] copy;
        return false;
    }
    memcpy(copy, s, n + 1);
    e->m_pString = copy;
    // The newest string stands first: adding "a" then "b" gives b, a, and a search meets the
    // latest of two equal strings first.
    InsertFirst(e);
    return true;
}

CQorStringListElem* CQorStringList::Find(const char* s) const
{
    if (!s)
        return nullptr;
    for (CQorStringListElem* e = GetFirst(); e; e = e->Next()) {
        if (e->m_pString && strcmp(e->m_pString, s) == 0)
            return e;
    }
    return nullptr;
}

CQorStringListElem* CQorStringList::FindIgnoreCase(const char* s) const
{
    if (!s)
        return nullptr;
    for (CQorStringListElem* e = GetFirst(); e; e = e->Next()) {
        if (e->m_pString && EqualIgnoreCase(e->m_pString, s))
            return e;
    }
    return nullptr;
}

void CQorStringList::Delete(CQorStringListElem* e)
{
    if (!e)
        return;
    // Unlinking comes first because it reads the links inside e, which may be freed below.
    CQorBaseList::Delete(e);
    if (m_bDeleteStrings) {
        delete[] e->m_pString;
        // Matters when the element outlives this call: its owner then finds null instead of a
        // pointer to freed memory.
        e->m_pString = nullptr;
    }
    if (m_bDeleteElements)
        delete e;
}
