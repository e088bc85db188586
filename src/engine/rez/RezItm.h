// One item of the resource archive: a named piece of data of one type (a picture, a sound, an
// information file, ...) and the way its bytes are loaded whole or read piece by piece from the
// archive source it lives in. Items come from a pool of chunks so that large trees cost few
// allocations.
#pragma once
#include "engine/rez/RezHash.h"
#include "std/BaseList.h"
#include "platform/win/WinTypes.h"

class CBaseRezFile;
class CRezDir;
class CRezTyp;

// Read at the current read position rather than at an explicit offset.
static const DWORD REZ_READ_CURRENT = 0xFFFFFFFF;

class CRezItm {
public:
    CRezItm();
    ~CRezItm();
    CRezItm(const CRezItm&) = delete;
    CRezItm& operator=(const CRezItm&) = delete;

    const char* GetName() const { return m_sName; }
    DWORD GetType() const;
    DWORD GetSize() const { return m_dwSize; }
    DWORD GetTime() const { return m_dwTime; }
    // The name of the directory that holds the item.
    const char* GetDir() const;
    DWORD GetSeekPos() const { return m_dwCurPos; }
    void SetTime(DWORD time) { m_dwTime = time; }
    void SetSize(DWORD size) { m_dwSize = size; }
    CBaseRezFile* GetRezFile() const { return m_pRezFile; }
    void SetRezFile(CBaseRezFile* file) { m_pRezFile = file; }
    DWORD GetPos() const { return m_dwPos; }

    // The item's bytes, owned by the item until UnLoad; null for an empty item or a failed read.
    BYTE* Load();
    int UnLoad();
    int IsLoaded() const;

    int Seek(DWORD offset);
    // Copies up to length bytes from offset inside the item (REZ_READ_CURRENT: the read position),
    // cut at the item's end; returns the bytes copied, 0 at the end or when the source fails.
    DWORD Read(BYTE* buffer, DWORD length, DWORD offset = REZ_READ_CURRENT);
    DWORD Read(void* buffer, DWORD length, DWORD offset = REZ_READ_CURRENT)
    {
        return Read(static_cast<BYTE*>(buffer), length, offset);
    }
    char GetChar();
    int EndOfRes() const { return m_dwCurPos >= m_dwSize; }

    // Copies without moving the read position; 0 when the range passes the item's end.
    int Get(BYTE* buffer, DWORD offset, DWORD length);
    int Get(BYTE* buffer) { return Get(buffer, 0, m_dwSize); }
    // Whether the source holds the item's bytes from offset on for length bytes, within the item's
    // size: asked before a buffer that large is made, since a damaged directory can claim gigabytes.
    bool HasBytes(DWORD offset, DWORD length) const;
    // The item's bytes where its source holds them in memory (an archive mapped or read whole),
    // valid while the source stays open, without a copy; null for an empty item or one whose
    // source reads from a file on demand.
    const BYTE* View() const;

    // Writes the path of the item's directory ("\" for the root, else "\GAME\IMAGES").
    void GetPath(char* buffer, int capacity) const;

    // Sets up an item taken from the pool; id, description and keys are not kept.
    bool InitRezItm(CRezDir* dir, const char* name, DWORD id, CRezTyp* typ, const char* desc, DWORD size,
        DWORD pos, DWORD time, DWORD numKeys, const DWORD* keys, CBaseRezFile* file);
    void TermRezItm();

    CRezItmHashByName* GetHashByName() { return &m_HashByName; }

private:
    // Where a loaded directory block holds this item's bytes, or null.
    const BYTE* BlockData() const;

    char* m_sName;
    CRezTyp* m_pRezTyp;
    DWORD m_dwTime;
    DWORD m_dwSize;
    CRezDir* m_pRezDir;
    DWORD m_dwPos; // absolute in the source; 0 for a loose file
    DWORD m_dwCurPos; // read position inside the item
    CRezItmHashByName m_HashByName;
    CBaseRezFile* m_pRezFile;
    BYTE* m_pData; // only ever bytes Load allocated
};

// One allocation of items for the pool; the chunks live until the manager is destroyed.
class CRezItmChunk : public CBaseListItem {
public:
    explicit CRezItmChunk(CRezItm* items)
        : m_pItems(items)
    {
    }
    ~CRezItmChunk() { delete[] m_pItems; }
    CRezItm* GetItems() const { return m_pItems; }

private:
    CRezItm* m_pItems;
};

class CRezItmChunkList : public CBaseList {
public:
    CRezItmChunk* GetFirst() { return static_cast<CRezItmChunk*>(CBaseList::GetFirst()); }
};
