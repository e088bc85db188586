// The hash tables that index the archive tree: subdirectories by name, item types by code and items
// by name. Each entry lives inside the object it indexes; the tables own nothing. Names hash by
// their length, so a lookup costs one probe into a short bin.
#pragma once
#include "std/BaseHash.h"
#include "platform/win/WinTypes.h"

class CRezItm;
class CRezTyp;
class CRezDir;

// Whether two names are the same, without regard to case when ignoreCase is non-zero.
bool RezSameName(const char* a, const char* b, int ignoreCase);

// Items of one type, by name. The manager's pool of free items is one of these with a single bin.
class CRezItmHashByName : public CBaseHashItem {
public:
    CRezItmHashByName()
        : m_pRezItm(nullptr)
    {
    }
    unsigned int HashFunc() override;
    CRezItm* GetRezItm() const { return m_pRezItm; }
    void SetRezItm(CRezItm* item) { m_pRezItm = item; }
    CRezItmHashByName* Next() { return static_cast<CRezItmHashByName*>(CBaseHashItem::Next()); }

private:
    CRezItm* m_pRezItm;
};

class CRezItmHashTableByName : public CBaseHash {
public:
    explicit CRezItmHashTableByName(unsigned int bins)
        : CBaseHash(bins)
    {
    }
    unsigned int HashName(const char* name) const;
    // The item of that name, compared without regard to case when ignoreCase is non-zero.
    CRezItm* Find(const char* name, int ignoreCase);
    CRezItmHashByName* GetFirst() { return static_cast<CRezItmHashByName*>(CBaseHash::GetFirst()); }
};

// Item types of one directory, by type code.
class CRezTypeHash : public CBaseHashItem {
public:
    CRezTypeHash()
        : m_pRezTyp(nullptr)
    {
    }
    unsigned int HashFunc() override;
    CRezTyp* GetRezTyp() const { return m_pRezTyp; }
    void SetRezTyp(CRezTyp* typ) { m_pRezTyp = typ; }
    CRezTypeHash* Next() { return static_cast<CRezTypeHash*>(CBaseHashItem::Next()); }

private:
    CRezTyp* m_pRezTyp;
};

class CRezTypeHashTable : public CBaseHash {
public:
    explicit CRezTypeHashTable(unsigned int bins)
        : CBaseHash(bins)
    {
    }
    CRezTyp* Find(DWORD type);
    CRezTypeHash* GetFirst() { return static_cast<CRezTypeHash*>(CBaseHash::GetFirst()); }
};

// Subdirectories of one directory, by name.
class CRezDirHash : public CBaseHashItem {
public:
    CRezDirHash()
        : m_pRezDir(nullptr)
    {
    }
    unsigned int HashFunc() override;
    CRezDir* GetRezDir() const { return m_pRezDir; }
    void SetRezDir(CRezDir* dir) { m_pRezDir = dir; }
    CRezDirHash* Next() { return static_cast<CRezDirHash*>(CBaseHashItem::Next()); }

private:
    CRezDir* m_pRezDir;
};

class CRezDirHashTable : public CBaseHash {
public:
    explicit CRezDirHashTable(unsigned int bins)
        : CBaseHash(bins)
    {
    }
    CRezDir* Find(const char* name, int ignoreCase);
    CRezDirHash* GetFirst() { return static_cast<CRezDirHash*>(CBaseHash::GetFirst()); }
};
