// The archive manager: opening the main archive, merging optional archives, theme archives and
// folders into the one tree, the item pool, type codes and the folder walk.
#include "engine/rez/RezMgr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "engine/rez/RezDir.h"
#include "engine/rez/RezFileDirectoryEmulation.h"
#include "engine/rez/RezFormat.h"
#include "platform/host/HostMemory.h"
#include "std/LogHook.h"
#include "std/QorSystem.h"
#include "platform/win/FileFind.h"
#include "platform/win/Path.h"

// Merges archives and disk folders into one tree of directories and typed items, and passes path
// lookups to the root of that tree. A main open creates the root directory; additional opens then
// read their directories into the same root, so they are refused until a main open has succeeded.
// Archive files and memory images go through a header read and ReadAllDirs, while a folder is
// walked recursively and gives one item for each file accepted. Sources and images are kept in
// lists that Close empties. Items come from a pool whose chunks outlive Close and are freed in the
// destructor.
CRezMgr g_RezMgr;

// A node in the list of archive images that ReadWholeFile hands out. Close looks at nMapped to
// choose between unmapping and free, so the two fields must be set together.
struct CRezMgr::Image_struct {
    BYTE* pData;
    size_t nMapped; // the length of the mapping pData starts, 0 when pData was allocated
    Image_struct* pNext;
};

CRezMgr::CRezMgr()
    : m_FreeItems(1)
{
    InitFields();
}

// The result of Open is dropped here, so a caller learns from IsOpen whether the archive was
// opened. With readOnly 0, Open returns at once and the manager stays closed.
CRezMgr::CRezMgr(const char* path, int readOnly, int create)
    : m_FreeItems(1)
{
    InitFields();
    Open(path, readOnly, create);
}

// Meant for a manager under construction: pointers are set to null without freeing what they held,
// so calling this on one in use would lose its sources, tree and strings.
void CRezMgr::InitFields()
{
    m_sSeparators = nullptr;
    m_bContiguous = 1;
    m_bIsOpen = 0;
    m_nNumSources = 0;
    m_pMainFile = nullptr;
    m_nLooseFileLimit = 3;
    m_dwRootPos = m_dwRootSize = m_dwRootTime = m_dwNextWritePos = 0;
    m_bReadOnly = 1;
    m_pRootDir = nullptr;
    m_dwReserved = 0;
    m_dwVersion = 0;
    for (DWORD& v : m_dwLargest)
        v = 0;
    m_sPathCopy = nullptr;
    m_nItemBins = 19;
    m_nDirBins = 5;
    m_nTypeBins = 9;
    m_nItemsPerChunk = 100;
    m_szTitle[0] = '\0';
    m_pImages = nullptr;
}

CRezMgr::~CRezMgr()
{
    // Close also releases what a failed open left behind (sources, images read whole).
    Close();
    free(m_sSeparators);
    // The free items live in the chunks; the pool only links them.
    while (CRezItmChunk* chunk = m_lstChunks.GetFirst()) {
        // The chunk is unlinked before it is deleted, because the loop asks the list for its first
        // entry again. Close has already deleted the directory tree, so no directory outlives the
        // items freed here.
        m_lstChunks.Delete(chunk);
        delete chunk;
    }
}

// ---- opening and closing

void CRezMgr::AddSource(CBaseRezFile* file)
{
    // The list owns the source from here on: Close deletes whatever it finds in it. A source that
    // has been added must therefore not be deleted by an error path as well.
    m_lstSources.Insert(file);
    m_nNumSources++;
}

// Keeps a private copy, with null stored as an empty string. The old copy is freed first, so path
// must not point into m_sPathCopy.
void CRezMgr::SetPathCopy(const char* path)
{
    free(m_sPathCopy);
    m_sPathCopy = strdup(path ? path : "");
}

int CRezMgr::ReadHeader(CBaseRezFile* file, RezHeader_struct* hdr)
{
    BYTE raw[REZ_HEADER_SIZE];
    // A short read is the one failure reported here. Whether the markers and version are those of
    // a main archive is a separate question that the main opens put to RezHeaderIsMain.
    if (file->Read(0, 0, REZ_HEADER_SIZE, raw) != REZ_HEADER_SIZE)
        return 0;
    RezParseHeader(raw, hdr);
    return 1;
}

// Used for the main archive; an additional archive contributes its largest values through
// RaiseLargest and leaves the other header fields alone. The title copy takes all 61 bytes of
// m_szTitle, so the header's title field must be at least that long.
void CRezMgr::KeepMainHeader(const RezHeader_struct& hdr)
{
    m_dwRootPos = hdr.dwRootPos;
    m_dwRootSize = hdr.dwRootSize;
    m_dwRootTime = hdr.dwRootTime;
    m_dwNextWritePos = hdr.dwNextWritePos;
    m_dwReserved = hdr.dwReserved;
    m_dwVersion = hdr.dwVersion;
    for (int i = 0; i < 4; i++)
        m_dwLargest[i] = hdr.dwLargest[i];
    m_bContiguous = hdr.byContiguous != 0;
    memcpy(m_szTitle, hdr.szTitle, sizeof(m_szTitle));
}

int CRezMgr::OpenFromMemory(const BYTE* image, DWORD length)
{
    if (m_bIsOpen) {
        QorLog_Trace("CRezMgr::OpenFromMemory - an archive is already open\n");
        return 0;
    }
    SetPathCopy("");
    CRezFileMemory* mem = new (std::nothrow) CRezFileMemory(this);
    if (!mem)
        return 0;
    mem->Open(image, length);
    // The source is registered before its header is checked, so each later failure can simply call
    // Close, which deletes the source, clears the open flag and frees any image read for it.
    m_pMainFile = mem;
    AddSource(mem);
    m_bIsOpen = 1;
    RezHeader_struct hdr;
    if (!ReadHeader(mem, &hdr)) {
        QorLog_Trace(
            "CRezMgr::OpenFromMemory - image of %u bytes is shorter than the archive header\n", length);
        Close();
        return 0;
    }
    KeepMainHeader(hdr);
    if (!RezHeaderIsMain(hdr)) {
        QorLog_Trace("CRezMgr::OpenFromMemory - not a main archive (markers %02X %02X %02X, version %u)\n",
            hdr.byCR, hdr.byLF, hdr.byEOF, hdr.dwVersion);
        Close();
        return 0;
    }
    m_pRootDir = new (std::nothrow) CRezDir(this, nullptr, "", m_dwRootPos, m_dwRootSize, m_dwRootTime);
    if (!m_pRootDir) {
        Close();
        return 0;
    }
    // Unreadable directories do not fail the open: what could be read stays in the tree and the
    // result is still 1.
    if (!m_pRootDir->ReadAllDirs(mem, m_dwRootPos, m_dwRootSize, 0))
        QorLog_Trace("CRezMgr::OpenFromMemory - some directories of the main archive could not be read\n");
    return 1;
}

// Merges an additional archive whose header has been read. Blocks that cannot be read leave the rest
// of the merge standing and are only written to the log, so the open still succeeds.
static int MergeArchive(
    CRezMgr* mgr, CBaseRezFile* file, const RezHeader_struct& hdr, int override, const char* what)
{
    for (int i = 0; i < 4; i++)
        mgr->RaiseLargest(i, hdr.dwLargest[i]);
    if (!mgr->GetRootDir()->ReadAllDirs(file, hdr.dwRootPos, hdr.dwRootSize, override))
        QorLog_Trace("CRezMgr - some directories of %s could not be read\n", what);
    return 1;
}

int CRezMgr::OpenAdditionalFromMemory(const BYTE* image, DWORD length, int override)
{
    if (!m_bIsOpen || !m_pRootDir)
        return 0;
    // Cleared before the image is looked at, so the flag stays 0 even when the merge then fails.
    m_bContiguous = 0;
    SetPathCopy("");
    CRezFileMemory* mem = new (std::nothrow) CRezFileMemory(this);
    if (!mem)
        return 0;
    mem->Open(image, length);
    RezHeader_struct hdr;
    if (!ReadHeader(mem, &hdr)) {
        QorLog_Trace(
            "CRezMgr::OpenAdditionalFromMemory - image of %u bytes is shorter than the archive header\n",
            length);
        delete mem;
        return 0;
    }
    // Added once the header has been read, unlike in OpenFromMemory. Until this point the source
    // is in no list, which is why the failure above deletes it directly and leaves the open main
    // archive untouched.
    AddSource(mem);
    return MergeArchive(this, mem, hdr, override, "an additional archive");
}

bool CRezMgr::ResolvePath(const char* path, char* out, int capacity)
{
    if (!path || !*path)
        return false;
    // A path with a separator is taken as it stands, without a test that it exists; a bare name
    // must exist in the resources folder. snprintf returns the length the full text needs without
    // its NUL, so a result equal to capacity already means the path was cut.
    if (strchr(path, '/') || strchr(path, ':'))
        return snprintf(out, capacity, "%s", path) < capacity;
    // A bare name is an entry of the resources folder; the same full path serves the folder test
    // and the file open.
    char res[PATH_MAX];
    if (!GetResourcePath(nullptr, res, sizeof(res)))
        return false;
    if (snprintf(out, capacity, "%s%s", res, path) >= capacity)
        return false;
    struct stat st;
    return stat(out, &st) == 0;
}

// Serves both kinds of open. As main, it makes the root before the walk that fills it; otherwise
// the root must already exist, which OpenAdditional checks. The walk returns 1 even if it adds
// nothing, so an empty folder counts as opened.
int CRezMgr::OpenFolder(const char* path, int override, bool asMain)
{
    CRezFileDirectoryEmulation* folder
        = new (std::nothrow) CRezFileDirectoryEmulation(this, m_nLooseFileLimit);
    if (!folder)
        return 0;
    AddSource(folder);
    folder->Open(path, 1, 0);
    if (asMain) {
        m_pMainFile = folder;
        // Position and size are 0 because a folder has no directory block to read; the walk below
        // supplies the contents.
        m_pRootDir = new (std::nothrow) CRezDir(this, nullptr, "", 0, 0, GetCurTime());
        if (!m_pRootDir) {
            Close();
            return 0;
        }
        m_bIsOpen = 1;
    }
    return ReadEmulationDirectory(folder, m_pRootDir, path, override);
}

int CRezMgr::OpenAdditional(const char* path, int override)
{
    if (!m_bIsOpen || !m_pRootDir || !m_bReadOnly)
        return 0;
    m_bContiguous = 0;
    char resolved[PATH_MAX];
    if (!ResolvePath(path, resolved, sizeof(resolved))) {
        QorLog_Trace("CRezMgr::OpenAdditional - %s names no file or folder\n", path ? path : "(null)");
        return 0;
    }
    SetPathCopy(resolved);
    if (IsDirectory(resolved))
        return OpenFolder(resolved, override, false);
    CRezFile* file = new (std::nothrow) CRezFile(this);
    if (!file)
        return 0;
    RezHeader_struct hdr;
    // The file is not yet in the source list, so a failed open or header read deletes it here and
    // the existing tree stays as it was.
    if (!file->Open(resolved, 1, 0) || !ReadHeader(file, &hdr)) {
        QorLog_Trace("CRezMgr::OpenAdditional - cannot read the archive %s\n", resolved);
        delete file;
        return 0;
    }
    AddSource(file);
    return MergeArchive(this, file, hdr, override, resolved);
}

int CRezMgr::Open(const char* path, int readOnly, int create)
{
    // Only read-only opens are accepted, and an open manager has to be closed first.
    if (!readOnly || m_bIsOpen)
        return 0;
    m_bReadOnly = readOnly;
    char resolved[PATH_MAX];
    if (!ResolvePath(path, resolved, sizeof(resolved)))
        return 0;
    SetPathCopy(resolved);
    if (IsDirectory(resolved))
        return OpenFolder(resolved, 0, true);
    CRezFile* file = new (std::nothrow) CRezFile(this);
    if (!file)
        return 0;
    if (!file->Open(resolved, readOnly, create)) {
        delete file;
        return 0;
    }
    // Ownership passes to the manager before the header check, so the failures below go through
    // Close instead of deleting the file themselves.
    m_pMainFile = file;
    AddSource(file);
    m_bIsOpen = 1;
    RezHeader_struct hdr;
    if (!ReadHeader(file, &hdr) || !RezHeaderIsMain(hdr)) {
        QorLog_Trace("CRezMgr::Open - %s is not a main archive\n", resolved);
        Close();
        return 0;
    }
    KeepMainHeader(hdr);
    m_pRootDir = new (std::nothrow) CRezDir(this, nullptr, "", m_dwRootPos, m_dwRootSize, m_dwRootTime);
    if (!m_pRootDir) {
        Close();
        return 0;
    }
    if (!m_pRootDir->ReadAllDirs(file, m_dwRootPos, m_dwRootSize, 0))
        QorLog_Trace("CRezMgr::Open - some directories of %s could not be read\n", resolved);
    return 1;
}

int CRezMgr::Reset()
{
    if (!m_bIsOpen)
        return 0;
    // Close frees m_sPathCopy, so the path is duplicated first. If the new open fails, the manager
    // is left closed.
    char* path = m_sPathCopy ? strdup(m_sPathCopy) : nullptr;
    Close();
    int result = path ? Open(path, 1, 0) : 0;
    free(path);
    return result;
}

// Works on a half-opened manager too, and a second call finds nothing left to release. The result
// is that of closing the main source, or 0 when there is none. Pointers to items, directories or
// viewed bytes must not be used afterwards.
int CRezMgr::Close(int /*unused*/)
{
    int result = 0;
    if (m_pMainFile) {
        result = m_pMainFile->Close();
        // Taken out of the list before the delete, or the loop below would close and delete the
        // main source a second time.
        m_lstSources.Delete(m_pMainFile);
        delete m_pMainFile;
        m_pMainFile = nullptr;
    }
    while (CBaseRezFile* file = m_lstSources.GetFirst()) {
        file->Close();
        m_lstSources.Delete(file);
        delete file;
    }
    m_nNumSources = 0;
    delete m_pRootDir;
    m_pRootDir = nullptr;
    free(m_sPathCopy);
    m_sPathCopy = nullptr;
    // The images go last, after the sources and the tree that can point into their bytes.
    while (Image_struct* img = m_pImages) {
        m_pImages = img->pNext;
        if (img->nMapped)
            host::UnmapFile(img->pData, img->nMapped);
        else
            free(img->pData);
        delete img;
    }
    m_bIsOpen = 0;
    return result;
}

BYTE* CRezMgr::ReadWholeFile(const char* path, DWORD* length)
{
    // The archive is mapped rather than read: only the items the game uses come into memory, as
    // pages of the file the system may take back. A file that cannot be mapped (an empty one, say)
    // is read into a buffer.
    const void* map = nullptr;
    size_t mapped = 0;
    // Lengths and positions are 32-bit DWORDs, so a mapping longer than 0xFFFFFFFF bytes is given
    // back and refused rather than cut. The buffer path below applies the same limit.
    if (host::MapFileReadOnly(path, &map, &mapped) && (uint64_t)mapped > 0xFFFFFFFFu) {
        host::UnmapFile(map, mapped);
        return nullptr;
    }
    BYTE* data = static_cast<BYTE*>(const_cast<void*>(map));
    off_t size = (off_t)mapped;
    if (!data) {
        FILE* f = fopen(path, "rb");
        if (!f)
            return nullptr;
        // The -1 stands until the size is known. If the file is not a regular one or the seek
        // fails, the range test below rejects it and data stays null.
        size = -1;
        if (Qor_IsRegularFile(f) && fseeko(f, 0, SEEK_END) == 0)
            size = ftello(f);
        if (size >= 0 && (uint64_t)size <= 0xFFFFFFFFu && fseeko(f, 0, SEEK_SET) == 0) {
            // An empty file still gets one byte, since malloc(0) may return null and would look
            // like a failed read. The length reported remains 0.
            data = static_cast<BYTE*>(malloc(size ? (size_t)size : 1));
            if (data && fread(data, 1, (size_t)size, f) != (size_t)size) {
                free(data);
                data = nullptr;
            }
        }
        fclose(f);
    }
    // The image has to be listed for Close to release it, so failing to get a list node counts as
    // failing to read the file, and the bytes are given back at once.
    Image_struct* img = data ? new (std::nothrow) Image_struct : nullptr;
    if (!img) {
        QorLog_Trace("CRezMgr - cannot read %s whole\n", path);
        if (mapped)
            host::UnmapFile(data, mapped);
        else
            free(data);
        return nullptr;
    }
    img->pData = data;
    img->nMapped = mapped;
    img->pNext = m_pImages;
    m_pImages = img;
    *length = (DWORD)size;
    return data;
}

void CRezMgr::ReleaseMappedPages()
{
    // Allocated buffers are passed over: they have no file behind them from which their bytes
    // could come back.
    for (Image_struct* img = m_pImages; img; img = img->pNext)
        if (img->nMapped)
            host::ReleaseFilePages(img->pData, img->nMapped);
}

// The path of <resources>/<name>.REZ; false when there is no resources folder.
static bool ResourceArchivePath(const char* name, char* out, int capacity)
{
    char res[PATH_MAX];
    if (!GetResourcePath(nullptr, res, sizeof(res)))
        return false;
    return snprintf(out, capacity, "%s%s.REZ", res, name) < capacity;
}

int CRezMgr::OpenFromResource(void* module, const char* name, const char* /*type*/)
{
    char path[PATH_MAX];
    DWORD length = 0;
    // module is tested against null and otherwise unused; the name alone selects the archive.
    if (!module || !name || !ResourceArchivePath(name, path, sizeof(path)))
        return 0;
    BYTE* image = ReadWholeFile(path, &length);
    return image ? OpenFromMemory(image, length) : 0;
}

int CRezMgr::OpenAdditionalFromResource(void* module, const char* name, int override, const char* /*type*/)
{
    char path[PATH_MAX];
    DWORD length = 0;
    // The open flag is tested before the file is read, so a merge that would be refused does not
    // leave an image in memory until Close.
    if (!module || !name || !m_bIsOpen || !ResourceArchivePath(name, path, sizeof(path)))
        return 0;
    BYTE* image = ReadWholeFile(path, &length);
    return image ? OpenAdditionalFromMemory(image, length, override) : 0;
}

// ---- lookups from the root

CRezDir* CRezMgr::GetDirFromPath(const char* path)
{
    return m_pRootDir ? m_pRootDir->GetDirFromPath(path) : nullptr;
}

CRezItm* CRezMgr::GetRezFromPath(const char* path, DWORD type)
{
    return m_pRootDir ? m_pRootDir->GetRezFromPath(path, type) : nullptr;
}

CRezItm* CRezMgr::GetRezFromDosPath(const char* path)
{
    return m_pRootDir ? m_pRootDir->GetRezFromDosPath(path) : nullptr;
}

// ---- type codes and helpers

int CRezMgr::IsDirectory(const char* path)
{
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as a folder. A null path gives 0.
    return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

DWORD CRezMgr::StrToType(const char* text)
{
    if (!text)
        return 0;
    size_t n = strlen(text);
    if (n == 0 || n > REZ_TYPE_MAX_CHARS)
        return 0;
    DWORD type = 0;
    // The first letter ends up in the highest used byte: "WAV" goes 0x57, 0x5741, 0x574156. The
    // BYTE cast keeps a character above 0x7F from being sign-extended over the letters before it.
    // Case is kept, so "wav" gives a different code.
    for (size_t i = 0; i < n; i++)
        type = (type << 8) | (BYTE)text[i];
    return type;
}

void CRezMgr::TypeToStr(DWORD type, char* buffer)
{
    if (!buffer)
        return;
    // The highest non-zero byte gives the number of letters. For 0x00574156 that is 3, and the
    // loop shifts by 16, 8 and 0 to write "WAV". Type 0 gives an empty string.
    int n = (type & 0xFF000000) ? 4
        : (type & 0x00FF0000)   ? 3
        : (type & 0x0000FF00)   ? 2
        : (type & 0xFF)         ? 1
                                : 0;
    for (int i = 0; i < n; i++)
        buffer[i] = (char)(type >> (8 * (n - 1 - i)));
    buffer[n] = '\0';
}

DWORD CRezMgr::GetCurTime()
{
    return (DWORD)time(nullptr);
}

void CRezMgr::RaiseLargest(int index, DWORD value)
{
    // The value can only grow: after 100, an archive reporting 80 changes nothing and one
    // reporting 120 sets 120. The index must be 0 to 3 and is not checked.
    if (value > m_dwLargest[index])
        m_dwLargest[index] = value;
}

void CRezMgr::SetDirSeparators(const char* separators)
{
    free(m_sSeparators);
    m_sSeparators = separators ? strdup(separators) : nullptr;
}

void CRezMgr::SetHashTableBins(int byName, int dirs, int types)
{
    // A table needs at least one bin: every lookup divides by the count.
    if (byName > 0)
        m_nItemBins = byName;
    if (dirs > 0)
        m_nDirBins = dirs;
    if (types > 0)
        m_nTypeBins = types;
}

void CRezMgr::SetUserTitle(const char* title)
{
    // A title longer than 60 characters is cut to leave room for the NUL.
    snprintf(m_szTitle, sizeof(m_szTitle), "%s", title ? title : "");
}

int CRezMgr::VerifyFileOpen()
{
    // Stops at the first source that fails, so the ones after it are not asked. With no sources
    // the result is 1.
    for (CBaseRezFile* f = m_lstSources.GetFirst(); f; f = f->Next())
        if (!f->VerifyFileOpen())
            return 0;
    return 1;
}

// ---- the item pool

CRezItm* CRezMgr::AllocateRezItm()
{
    // Free items are linked through the hash entry each one carries, so the pool needs no nodes of
    // its own. When it runs dry, a whole chunk of m_nItemsPerChunk items is made and linked at
    // once.
    CRezItmHashByName* e = m_FreeItems.GetFirst();
    if (!e) {
        CRezItm* items = new (std::nothrow) CRezItm[m_nItemsPerChunk];
        CRezItmChunk* chunk = items ? new (std::nothrow) CRezItmChunk(items) : nullptr;
        if (!chunk) {
            // Without a chunk object nothing owns the array, so it is deleted here; when the array
            // itself failed, this deletes null, which does nothing.
            delete[] items;
            QorLog_Trace("CRezMgr::AllocateRezItm - out of memory for %d items\n", m_nItemsPerChunk);
            return nullptr;
        }
        for (int i = 0; i < m_nItemsPerChunk; i++)
            m_FreeItems.Insert(items[i].GetHashByName());
        m_lstChunks.Insert(chunk);
        e = m_FreeItems.GetFirst();
    }
    // The entry must leave the free list before the item is handed out, because the same entry
    // later links the item into a table by name.
    m_FreeItems.Delete(e);
    return e->GetRezItm();
}

// Links the item back for reuse without clearing its fields or freeing memory. It must already be
// out of any name table, since its one hash entry cannot be in two lists. Null is ignored.
void CRezMgr::DeAllocateRezItm(CRezItm* item)
{
    if (item)
        m_FreeItems.Insert(item->GetHashByName());
}

int CRezMgr::GetNumChunks()
{
    int n = 0;
    for (CBaseListItem* c = m_lstChunks.GetFirst(); c; c = c->Next())
        n++;
    return n;
}

// ---- the folder walk

struct FolderChain_struct {
    // Device and inode together identify a folder whatever path led to it. Each node lives on the
    // stack of one ReadFolderBelow call and points to the folder above, with null at the top.
    dev_t dev;
    ino_t ino;
    const FolderChain_struct* pAbove;
};

int CRezMgr::ReadEmulationDirectory(
    CRezFileDirectoryEmulation* folder, CRezDir* dir, const char* folderPath, int override)
{
    ReadFolderBelow(folder, dir, folderPath, override, nullptr, 0);
    return 1;
}

// Upper-cases src into dst (capacity bytes); false when it does not fit.
static bool UpperCopy(char* dst, size_t capacity, const char* src, size_t n)
{
    // Equality is refused because the NUL needs a place: a capacity of 5 takes at most 4
    // characters.
    if (n >= capacity)
        return false;
    for (size_t i = 0; i < n; i++)
        dst[i] = (char)toupper((unsigned char)src[i]);
    dst[n] = '\0';
    return true;
}

// Walks depth first. Whatever cannot be read, named or allocated is skipped and the walk goes on,
// so the result is 1 in every case and says nothing about how much was added.
int CRezMgr::ReadFolderBelow(CRezFileDirectoryEmulation* folder, CRezDir* dir, const char* folderPath,
    int override, const FolderChain_struct* above, int depth)
{
    char base[PATH_MAX];
    size_t len = strlen(folderPath);
    if (snprintf(base, sizeof(base), "%s%s", folderPath, len && folderPath[len - 1] == '/' ? "" : "/")
        >= (int)sizeof(base))
        return 1;
    // A symbolic link back to a folder being walked would make the walk endless.
    struct stat st;
    if (stat(base, &st) != 0)
        return 1;
    // Only the folders above this one are compared. Two links side by side to the same folder are
    // therefore both read, while a link back to a parent is stopped.
    for (const FolderChain_struct* c = above; c; c = c->pAbove) {
        if (c->dev == st.st_dev && c->ino == st.st_ino) {
            QorLog_Trace(
                "CRezMgr::ReadEmulationDirectory - %s leads back into a folder being read; skipped\n", base);
            return 1;
        }
    }
    // Bounds the recursion and its large stack buffers. The caller has already made the directory
    // for this folder, so at the limit it stays in the tree without contents from this walk.
    if (depth >= REZ_MAX_DEPTH)
        return 1;
    FolderChain_struct here = { st.st_dev, st.st_ino, above };

    char pattern[PATH_MAX];
    if (snprintf(pattern, sizeof(pattern), "%s*.*", base) >= (int)sizeof(pattern))
        return 1;
    CFileFind find;
    if (!find.FindFile(pattern))
        return 1;
    while (find.FindNextFile()) {
        char name[PATH_MAX];
        find.GetFileName(name);
        if (!strcmp(name, ".") || !strcmp(name, ".."))
            continue;
        char full[PATH_MAX];
        if (snprintf(full, sizeof(full), "%s%s", base, name) >= (int)sizeof(full))
            continue;
        if (find.IsDirectory()) {
            char upper[PATH_MAX];
            if (!UpperCopy(upper, sizeof(upper), name, strlen(name)))
                continue;
            // A directory that already exists is reused, which is how a folder's files join those
            // merged from an archive. Names are upper-cased first, so "Images" and "IMAGES" lead
            // to one directory.
            CRezDir* sub = dir->GetDir(upper);
            if (!sub)
                sub = dir->CreateDir(upper);
            if (sub)
                ReadFolderBelow(folder, sub, full, override, &here, depth + 1);
            continue;
        }
        // The last dot splits the name: "door.old.wav" becomes item "DOOR.OLD" of type 0x574156. A
        // name without a dot keeps its whole length and gets type 0.
        const char* dot = strrchr(name, '.');
        size_t baseLen = dot ? (size_t)(dot - name) : strlen(name);
        char itemName[PATH_MAX], ext[REZ_TYPE_MAX_CHARS + 1];
        // This copy cannot fail, since name fits in PATH_MAX and itemName is just as large. ext is
        // filled only when there is a dot, and is read below under the same condition.
        UpperCopy(itemName, sizeof(itemName), name, baseLen);
        if (dot && !UpperCopy(ext, sizeof(ext), dot + 1, strlen(dot + 1))) {
            QorLog_Trace("CRezMgr::ReadEmulationDirectory - %s: extension longer than %d letters; skipped\n",
                full, REZ_TYPE_MAX_CHARS);
            continue;
        }
        struct stat fst;
        // Item sizes are DWORDs, so a larger file is left out rather than entered with a cut size.
        if (stat(full, &fst) != 0 || (uint64_t)fst.st_size > 0xFFFFFFFFu) {
            QorLog_Trace("CRezMgr::ReadEmulationDirectory - %s cannot be read as an item; skipped\n", full);
            continue;
        }
        CRezTyp* typ = dir->GetOrMakeTyp(dot ? StrToType(ext) : 0);
        if (!typ)
            continue;
        // Without override the item found first stays. With it, the old item is removed so that
        // the name and type do not occur twice. This also applies within one folder, where "a.wav"
        // and "A.WAV" become the same item.
        if (CRezItm* old = typ->GetItems()->Find(itemName, 1)) {
            if (!override)
                continue;
            dir->RemoveRezInternal(typ, old);
        }
        CRezFileSingleFile* loose = new (std::nothrow) CRezFileSingleFile(this, full, folder);
        if (!loose)
            continue;
        CRezItm* item = dir->CreateRezInternal(0, itemName, typ, loose);
        if (!item) {
            // No item took over the loose file source, so it is deleted here.
            delete loose;
            continue;
        }
        // CreateRezInternal is not given time or size, so both are set from the file's stat
        // result. The size matters for reading: EndOfRes compares the read position with it, and
        // an item left at 0 would be at its end from the start.
        item->SetTime((DWORD)fst.st_mtime);
        item->SetSize((DWORD)fst.st_size);
    }
    return 1;
}
