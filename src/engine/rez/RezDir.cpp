// Path lookups in the archive tree, enumeration, tree building, and reading and merging the
// directory blocks of each archive opened into the tree.
#include "engine/rez/RezDir.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/rez/RezFile.h"
#include "engine/rez/RezFormat.h"
#include "engine/rez/RezItm.h"
#include "std/LogHook.h"
#include "engine/rez/RezMgr.h"

// ---- CRezTyp

CRezTyp::CRezTyp(CRezDir* dir, DWORD type, unsigned int itemBins)
    : m_dwType(type)
    , m_HashByName(itemBins)
    , m_pRezDir(dir)
{
    m_HashEntry.SetRezTyp(this);
}

CRezTyp::~CRezTyp()
{
    CRezMgr* mgr = m_pRezDir->GetParentMgr();
    // Unlinks each entry before its item is terminated, because the entry belongs to the item;
    // taking the first entry anew each time avoids stepping through released ones. The directory
    // and its manager must still be alive here.
    while (CRezItmHashByName* e = m_HashByName.GetFirst()) {
        m_HashByName.Delete(e);
        CRezItm* item = e->GetRezItm();
        item->TermRezItm();
        mgr->DeAllocateRezItm(item);
    }
}

// ---- CRezDir

CRezDir::CRezDir(CRezMgr* mgr, CRezDir* parent, const char* name, DWORD pos, DWORD size, DWORD time)
    : m_sName(strdup(name ? name : ""))
    , m_dwBlockPos(pos)
    , m_dwBlockSize(size)
    , m_dwLowestPos(0xFFFFFFFF)
    , m_dwTotalSize(0)
    , m_dwTime(time)
    , m_pRezMgr(mgr)
    , m_pParent(parent)
    , m_HashDirs(mgr->GetDirBins())
    , m_HashTypes(mgr->GetTypeBins())
    , m_pLoadedBlock(nullptr)
    , m_dwLoadedPos(0)
    , m_dwLoadedSize(0)
{
    m_HashEntry.SetRezDir(this);
}

CRezDir::~CRezDir()
{
    // Children go first, each unlinked before it is deleted because the hash entry is a member of
    // the child. The loaded block is freed after the types, as GetBlockData hands out pointers
    // into it that items may hold.
    while (CRezDirHash* e = m_HashDirs.GetFirst()) {
        m_HashDirs.Delete(e);
        delete e->GetRezDir();
    }
    while (CRezTypeHash* e = m_HashTypes.GetFirst()) {
        m_HashTypes.Delete(e);
        delete e->GetRezTyp();
    }
    free(m_pLoadedBlock);
    free(m_sName);
}

bool CRezDir::IsDefaultGoodChar(char c)
{
    // Accepts codes 32 to 46, digits and letters. A slash (47), colon (58), backslash (92) and
    // underscore (95) therefore separate, and so do bytes above 127, which turn negative as signed
    // char.
    signed char v = (signed char)c;
    return (v >= 32 && v <= 46) || (v >= 48 && v <= 57) || (v >= 65 && v <= 90) || (v >= 97 && v <= 122);
}

bool CRezDir::IsGoodChar(char c) const
{
    const char* separators = m_pRezMgr->GetDirSeparators();
    if (!separators)
        return IsDefaultGoodChar(c);
    return c != '\0' && !strchr(separators, c);
}

CRezDir* CRezDir::GetDir(const char* name)
{
    return name ? m_HashDirs.Find(name, 1) : nullptr;
}

CRezDir* CRezDir::GetDirFromPath(const char* path)
{
    if (!path)
        return nullptr;
    CRezDir* dir = this;
    const char* p = path;
    for (;;) {
        // One leading separator is skipped when something follows it. A lone "/" falls through to
        // an empty part and returns null.
        if (p[0] && p[1] && !IsGoodChar(p[0]))
            p++;
        char part[REZ_MAX_PART + 1];
        int n = 0;
        while (*p && IsGoodChar(*p) && n < REZ_MAX_PART)
            part[n++] = *p++;
        part[n] = '\0';
        if (n == 0)
            return nullptr;
        dir = dir->GetDir(part);
        if (!dir)
            return nullptr;
        // Swallows a run of separators, so "A//B/" finds the same directory as "A/B".
        while (*p && !IsGoodChar(*p))
            p++;
        if (!*p)
            return dir;
    }
}

bool CRezDir::SplitPath(const char* path, CRezDir** dir, const char** last)
{
    size_t len = path ? strlen(path) : 0;
    if (!path || len >= (size_t)REZ_MAX_PART)
        return false;
    const char* p = path;
    if (len > 1 && !IsGoodChar(p[0])) {
        p++;
        len--;
    }
    // Scans back to the last separator. For "/A/B.TXT" the leading slash is dropped, leaving seven
    // characters; sep stops at 1, last points at "B.TXT" and dirPath becomes "A". With no
    // separator sep ends at -1 and this directory is used, which is why it is signed.
    long sep = (long)len - 1;
    while (sep >= 0 && IsGoodChar(p[sep]))
        sep--;
    *last = p + sep + 1;
    *dir = this;
    if (sep > 0) {
        char dirPath[REZ_MAX_PART + 1];
        memcpy(dirPath, p, sep);
        dirPath[sep] = '\0';
        *dir = GetDirFromPath(dirPath);
    }
    return *dir != nullptr;
}

CRezItm* CRezDir::GetRezFromPath(const char* path, DWORD type)
{
    CRezDir* dir;
    const char* name;
    return SplitPath(path, &dir, &name) ? dir->GetRez(name, type) : nullptr;
}

CRezItm* CRezDir::GetRezFromDosPath(const char* path)
{
    CRezDir* dir;
    const char* name;
    return SplitPath(path, &dir, &name) ? dir->GetRezFromDosName(name) : nullptr;
}

CRezItm* CRezDir::GetRezFromDosName(const char* fileName)
{
    if (!fileName || strlen(fileName) > (size_t)REZ_MAX_PART)
        return nullptr;
    char base[REZ_MAX_PART + 1];
    strcpy(base, fileName);
    DWORD type = 0;
    // The last dot splits the name, so "A.B.TXT" is looked up as "A.B" with the type letters TXT;
    // a name without a dot is looked up with type 0.
    if (char* dot = strrchr(base, '.')) {
        *dot = '\0';
        char ext[REZ_TYPE_MAX_CHARS + 1];
        size_t n = strlen(dot + 1);
        if (n > REZ_TYPE_MAX_CHARS)
            return nullptr; // no type code has that many letters
        for (size_t i = 0; i <= n; i++)
            ext[i] = (char)toupper((unsigned char)dot[1 + i]);
        type = CRezMgr::StrToType(ext);
    }
    return GetRez(base, type);
}

CRezItm* CRezDir::GetRez(const char* name, DWORD type)
{
    CRezTyp* typ = m_HashTypes.Find(type);
    return typ ? typ->GetItems()->Find(name, 1) : nullptr;
}

CRezTyp* CRezDir::GetRezTyp(DWORD type)
{
    return m_HashTypes.Find(type);
}

CRezTyp* CRezDir::GetFirstType()
{
    CRezTypeHash* e = m_HashTypes.GetFirst();
    return e ? e->GetRezTyp() : nullptr;
}

CRezTyp* CRezDir::GetNextType(CRezTyp* typ)
{
    CRezTypeHash* e = typ ? typ->GetHashEntry()->Next() : nullptr;
    return e ? e->GetRezTyp() : nullptr;
}

CRezItm* CRezDir::GetFirstItem(CRezTyp* typ)
{
    CRezItmHashByName* e = typ ? typ->GetItems()->GetFirst() : nullptr;
    return e ? e->GetRezItm() : nullptr;
}

CRezItm* CRezDir::GetNextItem(CRezItm* item)
{
    CRezItmHashByName* e = item ? item->GetHashByName()->Next() : nullptr;
    return e ? e->GetRezItm() : nullptr;
}

CRezDir* CRezDir::GetFirstSubDir()
{
    CRezDirHash* e = m_HashDirs.GetFirst();
    return e ? e->GetRezDir() : nullptr;
}

CRezDir* CRezDir::GetNextSubDir(CRezDir* dir)
{
    CRezDirHash* e = dir ? dir->GetHashEntry()->Next() : nullptr;
    return e ? e->GetRezDir() : nullptr;
}

// Adds the directory without looking for one of the same name, so callers check first, as
// CreateDir and ReadDirBlock do.
CRezDir* CRezDir::NewSubDir(const char* name, DWORD pos, DWORD size, DWORD time)
{
    CRezDir* dir = new (std::nothrow) CRezDir(m_pRezMgr, this, name, pos, size, time);
    if (!dir || !dir->m_sName) {
        QorLog_Trace("CRezDir::NewSubDir - out of memory for directory %s\n", name);
        delete dir;
        return nullptr;
    }
    m_HashDirs.Insert(dir->GetHashEntry());
    m_pRezMgr->RaiseLargest(1, (DWORD)strlen(name) + 1);
    return dir;
}

CRezDir* CRezDir::CreateDir(const char* name)
{
    if (!name || GetDir(name))
        return nullptr;
    // Position and size 0 stand for a directory with no block in an archive; ReadAllDirsBelow
    // passes over position 0.
    return NewSubDir(name, 0, 0, CRezMgr::GetCurTime());
}

CRezTyp* CRezDir::GetOrMakeTyp(DWORD type)
{
    if (CRezTyp* typ = m_HashTypes.Find(type))
        return typ;
    CRezTyp* typ = new (std::nothrow) CRezTyp(this, type, m_pRezMgr->GetItemBins());
    if (!typ) {
        QorLog_Trace("CRezDir::GetOrMakeTyp - out of memory for type 0x%08X\n", type);
        return nullptr;
    }
    m_HashTypes.Insert(typ->GetHashEntry());
    return typ;
}

CRezItm* CRezDir::CreateRezInternal(DWORD id, const char* name, CRezTyp* typ, CBaseRezFile* file)
{
    if (!typ || !name)
        return nullptr;
    CRezItm* item = m_pRezMgr->AllocateRezItm();
    if (!item)
        return nullptr;
    if (!item->InitRezItm(this, name, id, typ, "", 0, 0, CRezMgr::GetCurTime(), 0, nullptr, file)) {
        item->TermRezItm();
        m_pRezMgr->DeAllocateRezItm(item);
        return nullptr;
    }
    typ->GetItems()->Insert(item->GetHashByName());
    m_pRezMgr->RaiseLargest(2, (DWORD)strlen(name) + 1);
    return item;
}

CRezItm* CRezDir::CreateRez(DWORD id, const char* name, DWORD type)
{
    CRezTyp* typ = GetOrMakeTyp(type);
    if (!typ || !name || typ->GetItems()->Find(name, 1))
        return nullptr;
    return CreateRezInternal(id, name, typ, m_pRezMgr->GetMainSource());
}

void CRezDir::RemoveRezInternal(CRezTyp* typ, CRezItm* item)
{
    // The size has to be read before the item is terminated. The total is clamped rather than
    // allowed to wrap: 100 less an item of 120 gives 0.
    m_dwTotalSize = item->GetSize() <= m_dwTotalSize ? m_dwTotalSize - item->GetSize() : 0;
    typ->GetItems()->Delete(item->GetHashByName());
    item->TermRezItm();
    m_pRezMgr->DeAllocateRezItm(item);
    // Load asks the manager for the contiguous state and refuses without it, so a removal ends the
    // loading of whole blocks.
    m_pRezMgr->ClearContiguous();
}

struct CRezDir::BlockChain_struct {
    // One link per directory level, kept on the caller's stack and valid while the levels below it
    // are being read.
    DWORD dwPos;
    const BlockChain_struct* pAbove;
};

int CRezDir::ReadAllDirs(CBaseRezFile* file, DWORD pos, DWORD size, int override)
{
    return ReadAllDirsBelow(file, pos, size, override, nullptr, 0);
}

int CRezDir::ReadAllDirsBelow(
    CBaseRezFile* file, DWORD pos, DWORD size, int override, const BlockChain_struct* above, int depth)
{
    if (size == 0)
        return 1;
    // Compares the position with those of the directories above; without this a block naming
    // itself would be read again and again down to the depth limit. Two sibling directories may
    // still share a block.
    for (const BlockChain_struct* c = above; c; c = c->pAbove) {
        if (c->dwPos == pos) {
            QorLog_Trace("CRezDir::ReadAllDirs - directory %s points back at the block at %u; not read\n",
                m_sName, pos);
            return 0;
        }
    }
    if (depth >= REZ_MAX_DEPTH) {
        QorLog_Trace(
            "CRezDir::ReadAllDirs - directory %s lies deeper than %d levels; not read\n", m_sName, depth);
        return 0;
    }
    // Positions left from an earlier archive mean nothing in this file. Zeroing them leaves just
    // the subdirectories named by this block with a position, and the loop below descends into
    // those.
    for (CRezDir* d = GetFirstSubDir(); d; d = GetNextSubDir(d))
        d->m_dwBlockPos = 0;
    if (!ReadDirBlock(file, pos, size, override))
        return 0;
    BlockChain_struct here = { pos, above };
    int result = 1;
    for (CRezDir* d = GetFirstSubDir(); d; d = GetNextSubDir(d)) {
        if (d->m_dwBlockPos != 0
            && !d->ReadAllDirsBelow(file, d->m_dwBlockPos, d->m_dwBlockSize, override, &here, depth + 1))
            result = 0;
    }
    return result;
}

int CRezDir::ReadDirBlock(CBaseRezFile* file, DWORD pos, DWORD size, int override)
{
    // Both figures start afresh with each block, so items kept from an earlier archive are not
    // counted in them.
    m_dwTotalSize = 0;
    m_dwLowestPos = 0xFFFFFFFF;
    // Checked before the allocation, so a size that runs past the archive's end never reaches
    // malloc.
    if (!file->HasBytes(pos, 0, size)) {
        QorLog_Trace(
            "CRezDir::ReadDirBlock - block of %s (%u bytes at %u) runs past the end of the archive\n",
            m_sName, size, pos);
        return 0;
    }
    BYTE* block = static_cast<BYTE*>(malloc(size));
    if (!block || file->Read(pos, 0, size, block) != size) {
        QorLog_Trace(
            "CRezDir::ReadDirBlock - cannot read the block of %s (%u bytes at %u)\n", m_sName, size, pos);
        free(block);
        return 0;
    }
    DWORD at = 0;
    RezEntry_struct e;
    while (RezParseEntry(block, size, &at, &e)) {
        if (e.dwKind == REZ_ENTRY_DIR) {
            // A known directory keeps its contents and just takes the new position, which is how a
            // later archive merges into the tree.
            if (CRezDir* dir = m_HashDirs.Find(e.pName, 1)) {
                dir->m_dwBlockPos = e.dwPos;
                dir->m_dwBlockSize = e.dwSize;
                dir->m_dwTime = e.dwTime;
            } else {
                NewSubDir(e.pName, e.dwPos, e.dwSize, e.dwTime);
            }
            continue;
        }
        CRezTyp* typ = GetOrMakeTyp(e.dwType);
        if (!typ)
            continue;
        // With override 0 the item found first stays; otherwise the newcomer replaces it. The rule
        // applies to repeats within one block too.
        if (CRezItm* old = typ->GetItems()->Find(e.pName, 1)) {
            if (!override)
                continue;
            RemoveRezInternal(typ, old);
        }
        CRezItm* item = m_pRezMgr->AllocateRezItm();
        if (!item)
            continue;
        if (!item->InitRezItm(this, e.pName, e.dwID, typ, e.pDesc, e.dwSize, e.dwPos, e.dwTime, e.dwNumKeys,
                nullptr, file)) {
            item->TermRezItm();
            m_pRezMgr->DeAllocateRezItm(item);
            continue;
        }
        typ->GetItems()->Insert(item->GetHashByName());
        m_pRezMgr->RaiseLargest(2, (DWORD)strlen(e.pName) + 1);
        m_dwTotalSize += e.dwSize;
        // Items at 500 (20 bytes) and 300 (200 bytes) give a lowest position of 300 and a total of
        // 220, the range Load reads in one go.
        if (e.dwPos < m_dwLowestPos)
            m_dwLowestPos = e.dwPos;
    }
    // A broken entry ends the loop early; what was parsed before it stays in the tree and the call
    // still succeeds.
    if (at != size)
        QorLog_Trace(
            "CRezDir::ReadDirBlock - entry at %u of the block of %s runs past its end; rest skipped\n", at,
            m_sName);
    free(block);
    return 1;
}

const BYTE* CRezDir::GetBlockData(CBaseRezFile* file, DWORD pos, DWORD size) const
{
    // The comparisons are ordered so that no subtraction wraps. With 220 bytes loaded from 300, a
    // request for 20 bytes at 500 gives offset 200 and fits; 21 bytes there would not, and the
    // result is null.
    if (!m_pLoadedBlock || file != m_pRezMgr->GetMainSource() || pos < m_dwLoadedPos
        || pos - m_dwLoadedPos > m_dwLoadedSize || size > m_dwLoadedSize - (pos - m_dwLoadedPos))
        return nullptr;
    return m_pLoadedBlock + (pos - m_dwLoadedPos);
}

int CRezDir::Load(int recursive)
{
    if (m_pLoadedBlock)
        return 1;
    if (!m_pRezMgr->GetContiguous() || m_pRezMgr->GetNumSources() > 1)
        return 0;
    CBaseRezFile* file = m_pRezMgr->GetMainSource();
    if (m_dwTotalSize != 0 && file) {
        // The archive's contiguous flag is only a claim: the block is used only when every item
        // of the directory really lies inside it.
        for (CRezTyp* typ = GetFirstType(); typ; typ = GetNextType(typ)) {
            for (CRezItm* item = GetFirstItem(typ); item; item = GetNextItem(item)) {
                // May wrap when the item lies below m_dwLowestPos; the position test, made before
                // at is used, rejects that case.
                DWORD at = item->GetPos() - m_dwLowestPos;
                if (item->GetRezFile() != file || item->GetPos() < m_dwLowestPos || at > m_dwTotalSize
                    || item->GetSize() > m_dwTotalSize - at)
                    return 0;
            }
        }
        if (!file->HasBytes(m_dwLowestPos, 0, m_dwTotalSize))
            return 0;
        BYTE* block = static_cast<BYTE*>(malloc(m_dwTotalSize));
        if (!block)
            return 0;
        if (file->Read(m_dwLowestPos, 0, m_dwTotalSize, block) != m_dwTotalSize) {
            free(block);
            return 0;
        }
        m_pLoadedBlock = block;
        m_dwLoadedPos = m_dwLowestPos;
        m_dwLoadedSize = m_dwTotalSize;
    }
    if (recursive) {
        // Results of the subdirectories are ignored: 1 means that this directory is loaded or had
        // nothing to load.
        for (CRezDir* d = GetFirstSubDir(); d; d = GetNextSubDir(d))
            d->Load(1);
    }
    return 1;
}

int CRezDir::UnLoad(int recursive)
{
    if (m_pLoadedBlock) {
        // Pointers obtained from GetBlockData die here. Without a block the items are unloaded one
        // by one instead.
        free(m_pLoadedBlock);
        m_pLoadedBlock = nullptr;
        m_dwLoadedPos = m_dwLoadedSize = 0;
    } else {
        for (CRezTyp* typ = GetFirstType(); typ; typ = GetNextType(typ))
            for (CRezItm* item = GetFirstItem(typ); item; item = GetNextItem(item))
                item->UnLoad();
    }
    if (recursive) {
        for (CRezDir* d = GetFirstSubDir(); d; d = GetNextSubDir(d))
            d->UnLoad(1);
    }
    return 1;
}

// ---- the types' and subdirectories' indexes

unsigned int CRezTypeHash::HashFunc()
{
    // Must agree with the bin that Find computes: type 100 in 7 bins goes to bin 2 in both.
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
    // Hashes the length alone, so names differing in case, such as "Maps" and "MAPS", share a bin
    // and a search that ignores case finds either. A directory's name must not change length while
    // it is in the table.
    const char* name = m_pRezDir ? m_pRezDir->GetDirName() : nullptr;
    return name ? (unsigned int)strlen(name) % GetParentHash()->GetNumBins() : 0;
}

CRezDir* CRezDirHashTable::Find(const char* name, int ignoreCase)
{
    if (!name)
        return nullptr;
    for (CBaseHashItem* e = GetFirstInBin((unsigned int)strlen(name) % GetNumBins()); e; e = e->NextInBin()) {
        CRezDir* dir = static_cast<CRezDirHash*>(e)->GetRezDir();
        if (RezSameName(dir->GetDirName(), name, ignoreCase))
            return dir;
    }
    return nullptr;
}
