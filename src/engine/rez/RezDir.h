// A directory of the merged archive tree and the items of one type inside it. Directories answer
// the path lookups every loader uses ("GAME_IMAGES", "Data\wordtree.qwt") and read and merge the
// directory blocks of each archive opened into the tree.
#pragma once
#include "engine/rez/RezHash.h"
#include "platform/win/WinTypes.h"

class CBaseRezFile;
class CRezMgr;

// The deepest directory the tree holds. A path lookup is limited to 1023 characters, so no path
// reaches deeper; reading stops here, which keeps a damaged archive from exhausting the stack.
static const int REZ_MAX_DEPTH = 512;
// The longest path part a lookup copies.
static const int REZ_MAX_PART = 1023;
class CRezItm;

// All items of one type code in one directory.
class CRezTyp {
public:
    CRezTyp(CRezDir* dir, DWORD type, unsigned int itemBins);
    // Hands every item back to the manager's pool.
    ~CRezTyp();
    CRezTyp(const CRezTyp&) = delete;
    CRezTyp& operator=(const CRezTyp&) = delete;

    DWORD GetType() const { return m_dwType; }
    CRezDir* GetDir() const { return m_pRezDir; }
    CRezTypeHash* GetHashEntry() { return &m_HashEntry; }
    CRezItmHashTableByName* GetItems() { return &m_HashByName; }

private:
    DWORD m_dwType;
    CRezTypeHash m_HashEntry;
    CRezItmHashTableByName m_HashByName;
    CRezDir* m_pRezDir;
};

class CRezDir {
public:
    CRezDir(CRezMgr* mgr, CRezDir* parent, const char* name, DWORD pos, DWORD size, DWORD time);
    // Deletes the subdirectories and types below; their items go back to the pool.
    ~CRezDir();
    CRezDir(const CRezDir&) = delete;
    CRezDir& operator=(const CRezDir&) = delete;

    const char* GetDirName() const { return m_sName; }
    CRezMgr* GetParentMgr() const { return m_pRezMgr; }
    CRezDir* GetParentDir() const { return m_pParent; }
    DWORD GetTime() const { return m_dwTime; }

    // Name characters make up path parts; every other character separates them.
    bool IsGoodChar(char c) const;
    static bool IsDefaultGoodChar(char c);

    CRezDir* GetDir(const char* name);
    CRezDir* GetDirFromPath(const char* path);
    CRezItm* GetRezFromPath(const char* path, DWORD type);
    CRezItm* GetRezFromDosPath(const char* path);
    CRezItm* GetRezFromDosName(const char* fileName);
    CRezItm* GetRez(const char* name, DWORD type);
    CRezTyp* GetRezTyp(DWORD type);

    // Enumeration in hash order; each returns null at the end.
    CRezTyp* GetFirstType();
    CRezTyp* GetNextType(CRezTyp* typ);
    CRezItm* GetFirstItem(CRezTyp* typ);
    CRezItm* GetNextItem(CRezItm* item);
    CRezDir* GetFirstSubDir();
    CRezDir* GetNextSubDir(CRezDir* dir);

    // Tree building.
    CRezDir* CreateDir(const char* name);
    CRezItm* CreateRez(DWORD id, const char* name, DWORD type);
    CRezItm* CreateRezInternal(DWORD id, const char* name, CRezTyp* typ, CBaseRezFile* file);
    void RemoveRezInternal(CRezTyp* typ, CRezItm* item);
    CRezTyp* GetOrMakeTyp(DWORD type);

    // Reads the block at pos (size bytes) and every block below it, merging into this directory.
    // Returns 1 when every block was read in full.
    int ReadAllDirs(CBaseRezFile* file, DWORD pos, DWORD size, int override);
    int ReadDirBlock(CBaseRezFile* file, DWORD pos, DWORD size, int override);

    // Whole-directory loading: all item data of the directory in one read.
    int Load(int recursive);
    int UnLoad(int recursive);
    // The bytes of a whole-directory load that hold the given range of the main source, or null.
    const BYTE* GetBlockData(CBaseRezFile* file, DWORD pos, DWORD size) const;
    DWORD GetLowestPos() const { return m_dwLowestPos; }
    DWORD GetTotalSize() const { return m_dwTotalSize; }

    CRezDirHash* GetHashEntry() { return &m_HashEntry; }

private:
    struct BlockChain_struct; // the blocks being read above this one, to stop at a loop
    int ReadAllDirsBelow(
        CBaseRezFile* file, DWORD pos, DWORD size, int override, const BlockChain_struct* above, int depth);
    CRezDir* NewSubDir(const char* name, DWORD pos, DWORD size, DWORD time);
    // Splits a path into the directory it names and its last part; false when the directory is missing.
    bool SplitPath(const char* path, CRezDir** dir, const char** last);

    char* m_sName;
    DWORD m_dwBlockPos; // of the block last merged into this directory; 0: nothing to read
    DWORD m_dwBlockSize;
    DWORD m_dwLowestPos; // smallest data position among the items of the last block read
    DWORD m_dwTotalSize; // sum of the data sizes of the items of the last block read
    DWORD m_dwTime;
    CRezMgr* m_pRezMgr;
    CRezDir* m_pParent;
    CRezDirHash m_HashEntry;
    CRezDirHashTable m_HashDirs;
    CRezTypeHashTable m_HashTypes;
    BYTE* m_pLoadedBlock;
    DWORD m_dwLoadedPos, m_dwLoadedSize; // the stretch of the main source the block holds
};
