// CQorStringList: a list of strings that copies and owns what it is given; the image-script
// processor collects the text ids and picture names a script depends on in two of them.
#pragma once
#include "std/QorBaseList.h"

class CQorStringListElem : public CQorBaseListElem {
public:
    CQorStringListElem()
        : m_pString(nullptr)
    {
    }

    CQorStringListElem* Next() const { return static_cast<CQorStringListElem*>(m_pNext); }
    CQorStringListElem* Prev() const { return static_cast<CQorStringListElem*>(m_pPrev); }
    char* GetString() const { return m_pString; }

    char* m_pString;
};

class CQorStringList : public CQorBaseList {
public:
    // Frees both the elements and their strings.
    CQorStringList();
    // Frees the elements when asked. The strings are always the list's own copies, so they go
    // with the list's elements either way.
    explicit CQorStringList(bool deleteElements);
    ~CQorStringList();
    CQorStringList(const CQorStringList&) = delete;
    CQorStringList& operator=(const CQorStringList&) = delete;

    // Links a copy of s at the front; false for a null string or when memory runs out.
    bool AllocAndInsert(const char* s);
    // The first element from the front holding s (bytes compared exactly, or ignoring ASCII case).
    CQorStringListElem* Find(const char* s) const;
    CQorStringListElem* FindIgnoreCase(const char* s) const;
    CQorStringListElem* GetFirst() const { return static_cast<CQorStringListElem*>(m_pFirst); }
    void Delete(CQorStringListElem* e);

    bool m_bDeleteElements;
    bool m_bDeleteStrings;
};
