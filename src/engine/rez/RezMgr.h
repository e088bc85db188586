// The resource archive manager: opens the main REZ archive and merges optional archives, theme
// archives and disk folders into one tree of directories and typed items, through which every asset
// of the game is found by path, name and type.
#pragma once
#include "engine/rez/RezFile.h"
#include "engine/rez/RezHash.h"
#include "engine/rez/RezItm.h"
#include "platform/win/WinTypes.h"

class CRezDir;
class CRezFileDirectoryEmulation;
struct RezHeader_struct;
struct FolderChain_struct;

class CRezMgr : public CRezSourceOwner {
public:
    CRezMgr();
    CRezMgr(const char* path, int readOnly, int create);
    virtual ~CRezMgr();
    CRezMgr(const CRezMgr&) = delete;
    CRezMgr& operator=(const CRezMgr&) = delete;

    // Maps <resources>/<name>.REZ whole (else reads it into memory) and opens or merges it. The type
    // is not used.
    int OpenFromResource(void* module, const char* name, const char* type = nullptr);
    int OpenAdditionalFromResource(void* module, const char* name, int override, const char* type = nullptr);
    // The image is borrowed and must stay valid while the manager is open.
    int OpenFromMemory(const BYTE* image, DWORD length);
    int OpenAdditionalFromMemory(const BYTE* image, DWORD length, int override);
    // Merges an archive file or a disk folder. A path without "/" or ":" names a resource.
    int OpenAdditional(const char* path, int override);
    int Open(const char* path, int readOnly, int create);
    int Reset();
    int Close(int unused = 0);
    // Gives the system back the pages of the mapped archives that loading touched; an item used
    // again is read from the file anew, so nothing a caller holds changes.
    void ReleaseMappedPages();
    int IsOpen() const { return m_bIsOpen; }

    CRezDir* GetRootDir() const { return m_pRootDir; }
    CRezDir* GetDirFromPath(const char* path);
    CRezItm* GetRezFromPath(const char* path, DWORD type);
    CRezItm* GetRezFromDosPath(const char* path);

    static int IsDirectory(const char* path);
    // "BMP" -> 0x00424D50; null, empty or longer than four characters -> 0.
    static DWORD StrToType(const char* text);
    // Writes the letters of a type code and a NUL; buffer holds at least 5 bytes.
    static void TypeToStr(DWORD type, char* buffer);
    static DWORD GetCurTime();

    CRezItm* AllocateRezItm();
    void DeAllocateRezItm(CRezItm* item);
    int GetNumChunks();

    void SetDirSeparators(const char* separators);
    const char* GetDirSeparators() const { return m_sSeparators; }
    void SetHashTableBins(int byName, int dirs, int types);
    void SetUserTitle(const char* title);
    const char* GetUserTitle() const { return m_szTitle; }
    int VerifyFileOpen();

    int GetContiguous() const { return m_bContiguous; }
    void ClearContiguous() { m_bContiguous = 0; }
    int GetNumSources() const { return m_nNumSources; }
    CBaseRezFile* GetMainSource() const { return m_pMainFile; }
    DWORD GetLargest(int index) const { return m_dwLargest[index]; }
    void RaiseLargest(int index, DWORD value);
    int GetItemBins() const { return m_nItemBins; }
    int GetDirBins() const { return m_nDirBins; }
    int GetTypeBins() const { return m_nTypeBins; }
    int GetLooseFileLimit() const { return m_nLooseFileLimit; }

    // Fills dir from a disk folder: subfolders become directories, files become items.
    int ReadEmulationDirectory(
        CRezFileDirectoryEmulation* folder, CRezDir* dir, const char* folderPath, int override);

private:
    void InitFields();
    void AddSource(CBaseRezFile* file);
    void SetPathCopy(const char* path);
    // Resolves a bare resource name to a path in the resources folder; false when there is none.
    bool ResolvePath(const char* path, char* out, int capacity);
    // The whole file, mapped (else read into a buffer), held until Close.
    BYTE* ReadWholeFile(const char* path, DWORD* length);
    int ReadHeader(CBaseRezFile* file, RezHeader_struct* hdr);
    void KeepMainHeader(const RezHeader_struct& hdr);
    int OpenFolder(const char* path, int override, bool asMain);
    int ReadFolderBelow(CRezFileDirectoryEmulation* folder, CRezDir* dir, const char* folderPath,
        int override, const FolderChain_struct* above, int depth);

    char* m_sSeparators; // null: the default name-character rule
    int m_bContiguous;
    int m_bIsOpen;
    CBaseRezFileList m_lstSources; // newest first
    int m_nNumSources;
    CBaseRezFile* m_pMainFile;
    int m_nLooseFileLimit;
    DWORD m_dwRootPos, m_dwRootSize, m_dwRootTime, m_dwNextWritePos;
    int m_bReadOnly;
    CRezDir* m_pRootDir;
    DWORD m_dwReserved;
    DWORD m_dwVersion;
    DWORD m_dwLargest[4];
    char* m_sPathCopy;
    int m_nItemBins, m_nDirBins, m_nTypeBins;
    CRezItmHashTableByName m_FreeItems; // one bin, used as a list
    CRezItmChunkList m_lstChunks;
    int m_nItemsPerChunk;
    char m_szTitle[61];
    // Archive images the resource opens read whole; the manager frees them at Close.
    struct Image_struct;
    Image_struct* m_pImages;
};

// The one archive of the game.
extern CRezMgr g_RezMgr;
