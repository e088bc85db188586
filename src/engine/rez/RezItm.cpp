// Loading and reading an archive item's bytes, from a loaded directory block, from the item's own
// loaded copy, or from its source.
#include "engine/rez/RezItm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/rez/RezDir.h"
#include "engine/rez/RezFile.h"
#include "std/LogHook.h"

// Serves an item's bytes from the first place that has them: the directory's loaded block, the
// item's own copy in m_pData, or the source. Load makes the own copy when no block covers the
// item, and UnLoad drops it. Read and GetChar advance the cursor in m_dwCurPos, while Get leaves
// it alone. InitRezItm fills an item and TermRezItm empties it, so one object can be used again.
// The functions at the end find items by name in their hash table.
CRezItm::CRezItm()
    : m_sName(nullptr)
    , m_pRezTyp(nullptr)
    , m_dwTime(0)
    , m_dwSize(0)
    , m_pRezDir(nullptr)
    , m_dwPos(0)
    , m_dwCurPos(0)
    , m_pRezFile(nullptr)
    , m_pData(nullptr)
{
    m_HashByName.SetRezItm(this);
}

CRezItm::~CRezItm()
{
    free(m_sName);
    free(m_pData);
}

DWORD CRezItm::GetType() const
{
    return m_pRezTyp ? m_pRezTyp->GetType() : 0;
}

const char* CRezItm::GetDir() const
{
    return m_pRezDir ? m_pRezDir->GetDirName() : nullptr;
}

bool CRezItm::InitRezItm(CRezDir* dir, const char* name, DWORD /*id*/, CRezTyp* typ, const char* /*desc*/,
    DWORD size, DWORD pos, DWORD time, DWORD /*numKeys*/, const DWORD* /*keys*/, CBaseRezFile* file)
{
    free(m_sName);
    m_sName = strdup(name ? name : "");
    if (!m_sName)
        return false;
    m_pRezTyp = typ;
    m_dwSize = size;
    m_dwPos = pos;
    m_dwTime = time;
    m_pRezDir = dir;
    m_pRezFile = file;
    // The old pointer is overwritten, not freed, so the item must be new or have been through
    // TermRezItm.
    m_pData = nullptr;
    m_dwCurPos = 0;
    m_HashByName.SetRezItm(this);
    return true;
}

void CRezItm::TermRezItm()
{
    free(m_sName);
    free(m_pData);
    m_sName = nullptr;
    m_pData = nullptr;
    m_pRezTyp = nullptr;
    m_dwTime = m_dwSize = m_dwPos = m_dwCurPos = 0;
    m_pRezDir = nullptr;
    m_pRezFile = nullptr;
}

const BYTE* CRezItm::BlockData() const
{
    // The source is passed along with the range, because the same position in another archive
    // holds other bytes.
    return m_pRezDir ? m_pRezDir->GetBlockData(m_pRezFile, m_dwPos, m_dwSize) : nullptr;
}

BYTE* CRezItm::Load()
{
    // This pointer leads into the directory's block: the caller must not free it, and the item's
    // own UnLoad does not release it.
    if (const BYTE* block = BlockData())
        return const_cast<BYTE*>(block);
    if (m_pData)
        return m_pData;
    // An empty item gives null just as a failure does.
    if (m_dwSize == 0 || !m_pRezFile)
        return nullptr;
    // Checking the range before malloc keeps a damaged size from causing a huge allocation.
    if (!m_pRezFile->HasBytes(m_dwPos, 0, m_dwSize)) {
        QorLog_Trace("CRezItm::Load - %s (%u bytes at %u) runs past the end of its source\n", m_sName,
            m_dwSize, m_dwPos);
        return nullptr;
    }
    BYTE* data = static_cast<BYTE*>(malloc(m_dwSize));
    if (!data) {
        QorLog_Trace("CRezItm::Load - out of memory for %s (%u bytes)\n", m_sName, m_dwSize);
        return nullptr;
    }
    if (m_pRezFile->Read(m_dwPos, 0, m_dwSize, data) != m_dwSize) {
        free(data);
        return nullptr;
    }
    // Stored only after a full read, so IsLoaded never reports a partial copy.
    m_pData = data;
    return m_pData;
}

const BYTE* CRezItm::View() const
{
    // Neither the directory block nor the own copy is consulted, so the pointer depends on the
    // source alone.
    return m_pRezFile ? m_pRezFile->View(m_dwPos, 0, m_dwSize) : nullptr;
}

bool CRezItm::HasBytes(DWORD offset, DWORD length) const
{
    // The first test keeps the subtraction from wrapping. With size 100, offset 90 and length 20,
    // 20 exceeds the 10 bytes left and the range is refused.
    if (offset > m_dwSize || length > m_dwSize - offset)
        return false;
    if (length == 0 || BlockData() || m_pData)
        return true;
    return m_pRezFile && m_pRezFile->HasBytes(m_dwPos, offset, length);
}

int CRezItm::UnLoad()
{
    free(m_pData);
    m_pData = nullptr;
    return 1;
}

int CRezItm::IsLoaded() const
{
    return m_pData != nullptr || BlockData() != nullptr;
}

int CRezItm::Seek(DWORD offset)
{
    m_dwCurPos = offset;
    return 1;
}

DWORD CRezItm::Read(BYTE* buffer, DWORD length, DWORD offset)
{
    // An explicit offset moves the cursor even when the read then returns 0.
    if (offset != REZ_READ_CURRENT)
        m_dwCurPos = offset;
    if (m_dwCurPos >= m_dwSize)
        return 0;
    // A request past the end is shortened: with size 100 and the cursor at 90, asking for 20 bytes
    // returns 10.
    if (length > m_dwSize - m_dwCurPos)
        length = m_dwSize - m_dwCurPos;
    if (length == 0 || !buffer)
        return 0;
    if (const BYTE* block = BlockData())
        memcpy(buffer, block + m_dwCurPos, length);
    else if (m_pData)
        memcpy(buffer, m_pData + m_dwCurPos, length);
    else if (!m_pRezFile || m_pRezFile->Read(m_dwPos, m_dwCurPos, length, buffer) != length)
        return 0;
    m_dwCurPos += length;
    return length;
}

char CRezItm::GetChar()
{
    // At the end of the item, or on a failed read, the result is 0, which looks the same as a real
    // zero byte.
    BYTE c = 0;
    Read(&c, 1, REZ_READ_CURRENT);
    return (char)c;
}

int CRezItm::Get(BYTE* buffer, DWORD offset, DWORD length)
{
    // Unlike Read, this is all or nothing: 20 bytes at offset 90 of a 100-byte item fail.
    if (offset > m_dwSize || length > m_dwSize - offset || !buffer)
        return 0;
    if (length == 0)
        return 1;
    if (const BYTE* block = BlockData())
        memcpy(buffer, block + offset, length);
    else if (m_pData)
        memcpy(buffer, m_pData + offset, length);
    else
        return m_pRezFile && m_pRezFile->Read(m_dwPos, offset, length, buffer) == length;
    return 1;
}

void CRezItm::GetPath(char* buffer, int capacity) const
{
    if (!buffer || capacity <= 0)
        return;
    buffer[0] = '\0';
    // Collect the directories from the item's up to (not including) the root, then write them
    // from the root down.
    const CRezDir* chain[REZ_MAX_DEPTH];
    int n = 0;
    for (const CRezDir* d = m_pRezDir; d && d->GetParentDir() && n < REZ_MAX_DEPTH; d = d->GetParentDir())
        chain[n++] = d;
    if (n == 0) {
        snprintf(buffer, capacity, "\\");
        return;
    }
    int used = 0;
    // snprintf returns the length it wanted, so used can pass capacity, and the loop test then
    // stops before the remaining size turns negative. With capacity 8, "\GAME" and "\IMAGES" bring
    // used to 12 and leave "\GAME\I".
    for (int i = n - 1; i >= 0 && used < capacity; i--)
        used += snprintf(buffer + used, capacity - used, "\\%s", chain[i]->GetDirName());
}

// ---- the items' index by name

unsigned int CRezItmHashByName::HashFunc()
{
    // An item without a name hashes to bin 0.
    const char* name = m_pRezItm ? m_pRezItm->GetName() : nullptr;
    return static_cast<CRezItmHashTableByName*>(GetParentHash())->HashName(name);
}

CRezItm* CRezItmHashTableByName::Find(const char* name, int ignoreCase)
{
    if (!name)
        return nullptr;
    // The bin depends on length alone, so spellings that differ in case share one, which a lookup
    // ignoring case relies on. "GAME_IMAGES" has 11 characters and with 8 bins falls in bin 3.
    for (CBaseHashItem* e = GetFirstInBin(HashName(name)); e; e = e->NextInBin()) {
        CRezItm* item = static_cast<CRezItmHashByName*>(e)->GetRezItm();
        if (item && item->GetName() && RezSameName(item->GetName(), name, ignoreCase))
            return item;
    }
    return nullptr;
}
