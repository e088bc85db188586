// The name comparison and bin choice the archive tree's hash tables share; each table's lookup
// lives beside the object it indexes (RezItm.cpp, RezDir.cpp).
#include "engine/rez/RezHash.h"

#include <strings.h>
#include <cstring>

bool RezSameName(const char* a, const char* b, int ignoreCase)
{
    return ignoreCase ? strcasecmp(a, b) == 0 : strcmp(a, b) == 0;
}

unsigned int CRezItmHashTableByName::HashName(const char* name) const
{
    return name ? (unsigned int)strlen(name) % GetNumBins() : 0;
}
