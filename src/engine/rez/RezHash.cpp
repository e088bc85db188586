// Bin choice and lookup of the archive tree's hash tables.
#include "engine/rez/RezHash.h"

#include <strings.h>
#include <cstring>

#include "engine/rez/RezDir.h"
#include "engine/rez/RezItm.h"

static bool SameName(const char* a, const char* b, int ignoreCase)
{
    return ignoreCase ? strcasecmp(a, b) == 0 : strcmp(a, b) == 0;
}

unsigned int CRezItmHashTableByName::HashName(const char* name) const
{
    return name ? (unsigned int)strlen(name) % GetNumBins() : 0;
}

unsigned int CRezItmHashByName::HashFunc()
{
    const char* name = m_pRezItm ? m_pRezItm->GetName() : nullptr;
    return static_cast<CRezItmHashTableByName*>(GetParentHash())->HashName(name);
}

CRezItm* CRezItmHashTableByName::Find(const char* name, int ignoreCase)
{
    if (!name)
        return nullptr;
    for (CBaseHashItem* e = GetFirstInBin(HashName(name)); e; e = e->NextInBin()) {
        CRezItm* item = static_cast<CRezItmHashByName*>(e)->GetRezItm();
        if (item && item->GetName() && SameName(item->GetName(), name, ignoreCase))
            return item;
    }
    return nullptr;
}

unsigned int CRezTypeHash::HashFunc()
{
    return m_pRezTyp->GetType() % GetParentHash()->GetNumBins();
}

CRezTyp* CRezTypeHashTable::Find(DWORD type)
{
    for (CBaseHashItem* e = GetFirstInBin(type % GetNumBins()); e; e = e->NextInBin()) {
        CRezTyp* typ = static_cast<CRezTypeHash*>(e)->GetRezTyp();
        if (typ->GetType() == type)
            return typ;
    }
    return nullptr;
}

unsigned int CRezDirHash::HashFunc()
{
    const char* name = m_pRezDir ? m_pRezDir->GetDirName() : nullptr;
    return name ? (unsigned int)strlen(name) % GetParentHash()->GetNumBins() : 0;
}

CRezDir* CRezDirHashTable::Find(const char* name, int ignoreCase)
{
    if (!name)
        return nullptr;
    for (CBaseHashItem* e = GetFirstInBin((unsigned int)strlen(name) % GetNumBins()); e; e = e->NextInBin()) {
        CRezDir* dir = static_cast<CRezDirHash*>(e)->GetRezDir();
        if (SameName(dir->GetDirName(), name, ignoreCase))
            return dir;
    }
    return nullptr;
}
