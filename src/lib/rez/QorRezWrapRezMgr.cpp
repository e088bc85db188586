// Fetching archive items whole, in part or by wildcard for the game library.
#include "lib/rez/QorRezWrapRezMgr.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "engine/rez/RezDir.h"
#include "engine/rez/RezItm.h"
#include "engine/rez/RezMgr.h"
#include "std/QorStrings.h"

CQorRezWrapRezMgr g_QorRezWrapRezMgr(&g_RezMgr);
CQorRez* g_pQorRez = &g_QorRezWrapRezMgr;

namespace {

void UpperCase(std::string& s)
{
    for (char& c : s)
        c = (char)toupper((unsigned char)c);
}

char* CopyName(const std::string& s)
{
    char* copy = new (std::nothrow) char[s.size() + 1];
    if (copy)
        memcpy(copy, s.c_str(), s.size() + 1);
    return copy;
}

} // namespace

CRezItm* CQorRezWrapRezMgr::FindWild(const char* path, const char* separator, char** found) const
{
    // The pattern must follow a folder part: an item in the root is never matched this way.
    if (!separator || separator == path || !separator[1])
        return nullptr;
    std::string folder(path, separator - path);
    std::string pattern(separator + 1);
    UpperCase(pattern);
    CRezDir* dir = m_pRezMgr->GetDirFromPath(folder.c_str());
    if (!dir)
        return nullptr;
    char type[8];
    for (CRezTyp* typ = dir->GetFirstType(); typ; typ = dir->GetNextType(typ)) {
        CRezMgr::TypeToStr(typ->GetType(), type);
        for (CRezItm* item = dir->GetFirstItem(typ); item; item = dir->GetNextItem(item)) {
            std::string candidate = std::string(item->GetName() ? item->GetName() : "") + "." + type;
            UpperCase(candidate);
            if (Qor_WildCompare(&pattern[0], &candidate[0])) {
                *found = CopyName(folder + "/" + candidate);
                return *found ? item : nullptr;
            }
        }
    }
    return nullptr;
}

const void* CQorRezWrapRezMgr::View(const char* path, long* size)
{
    if (!path || !size || !m_pRezMgr || strpbrk(path, "*?"))
        return nullptr;
    CRezItm* item = m_pRezMgr->GetRezFromDosPath(path);
    const BYTE* bytes = item ? item->View() : nullptr;
    if (bytes)
        *size = (long)item->GetSize();
    return bytes;
}

bool CQorRezWrapRezMgr::Get(const char* path, void** data, long* size, char** foundName, int* foundNameSize)
{
    if (!path || !m_pRezMgr)
        return false;

    CRezItm* item = nullptr;
    char* found = nullptr;
    if (strpbrk(path, "*?")) {
        const char* separator = nullptr;
        for (const char* p = path; *p; ++p)
            if (*p == '/' || *p == '\\' || *p == ':')
                separator = p;
        item = FindWild(path, separator, &found);
    } else {
        item = m_pRezMgr->GetRezFromDosPath(path);
        if (item && foundName)
            found = CopyName(path);
    }
    if (!item || (foundName && !found)) {
        delete[] found;
        return false;
    }

    // The found name goes into the caller's buffer, cut to fit, or into one made for the caller.
    bool ownName = false;
    if (foundName) {
        if (!*foundName) {
            *foundName = found;
            found = nullptr;
            ownName = true;
            if (foundNameSize)
                *foundNameSize = (int)strlen(*foundName) + 1;
        } else if (foundNameSize && *foundNameSize > 0) {
            size_t n = strlen(found);
            if (n > (size_t)*foundNameSize - 1)
                n = (size_t)*foundNameSize - 1;
            memcpy(*foundName, found, n);
            (*foundName)[n] = 0;
        }
    }
    delete[] found;

    auto fail = [&]() {
        if (ownName) {
            delete[] * foundName;
            *foundName = nullptr;
            if (foundNameSize)
                *foundNameSize = 0;
        }
        return false;
    };

    unsigned long itemSize = item->GetSize();
    if (!data || itemSize == 0) {
        if (size)
            *size = (long)itemSize;
        return true;
    }
    unsigned long count = itemSize;
    if (size && *size >= 0 && (unsigned long)*size < itemSize)
        count = (unsigned long)*size;
    if (count == 0)
        return true;
    // The size is only the directory's claim: a buffer is made for what the source really holds.
    if (!item->HasBytes(0, (DWORD)count))
        return fail();

    char* buffer = (char*)*data;
    bool ownBuffer = false;
    if (!buffer) {
        buffer = new (std::nothrow) char[count];
        if (!buffer)
            return fail();
        ownBuffer = true;
    } else if (!size) {
        // A caller's buffer without a size has no known capacity.
        return fail();
    }
    // A damaged archive may deliver less than the item claims; half a buffer is no success.
    if (item->Read(buffer, (DWORD)count, 0) != count) {
        if (ownBuffer)
            delete[] buffer;
        return fail();
    }
    *data = buffer;
    if (size)
        *size = (long)count;
    return true;
}
