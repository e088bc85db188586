// The sources the archive tree reads its bytes through: an archive file on disk, an archive image
// held in memory (the main and optional archives, read whole at start-up), and a disk folder whose
// loose files stand in for items (a theme under development, or a test's data).
#pragma once
#include <cstdio>

#include "std/VirtBaseList.h"
#include "platform/win/WinTypes.h"

// What a source asks of the manager that opened it (CRezMgr): whether a failed file operation is
// worth trying again. The sources know their manager through this alone.
class CRezSourceOwner {
public:
    virtual ~CRezSourceOwner() = default;
    // Non-zero makes the source try the failed operation again.
    virtual int DiskError() { return 0; }
};

class CBaseRezFile : public CVirtBaseListItem {
public:
    explicit CBaseRezFile(CRezSourceOwner* owner)
        : m_pOwner(owner)
    {
    }
    void VirtualFoo() override { }
    virtual ~CBaseRezFile() { m_pOwner = nullptr; }
    CBaseRezFile(const CBaseRezFile&) = delete;
    CBaseRezFile& operator=(const CBaseRezFile&) = delete;

    // Copies length bytes found at archive position pos + offset; returns length, or 0 on failure.
    virtual DWORD Read(DWORD pos, DWORD offset, DWORD length, void* buffer) = 0;
    virtual DWORD Write(DWORD pos, DWORD offset, DWORD length, const void* data) = 0;
    virtual int Open(const char* path, int readOnly, int create) = 0;
    virtual int Close() = 0;
    virtual int Flush() = 0;
    virtual int VerifyFileOpen() = 0;
    // True when length bytes at pos + offset lie inside the source, so a buffer for them is worth
    // allocating: a size read from a damaged archive is checked before it is used.
    virtual int HasBytes(DWORD pos, DWORD offset, DWORD length) = 0;
    // Where the source holds length bytes at pos + offset in memory of its own, valid until it is
    // closed; null when they can only be copied out (a file read on demand) or lie outside it.
    virtual const BYTE* View(DWORD /*pos*/, DWORD /*offset*/, DWORD /*length*/) { return nullptr; }

    CBaseRezFile* Next() { return static_cast<CBaseRezFile*>(CVirtBaseListItem::Next()); }

protected:
    // Asks the manager whether a failed file operation should be tried again.
    bool RetryAfterError() const;

    CRezSourceOwner* m_pOwner;
};

class CBaseRezFileList : public CVirtBaseList {
public:
    void VirtualFoo() override { }
    CBaseRezFile* GetFirst() { return static_cast<CBaseRezFile*>(CVirtBaseList::GetFirst()); }
};

// An archive file read from disk on demand (theme archives).
class CRezFile : public CBaseRezFile {
public:
    explicit CRezFile(CRezSourceOwner* owner);
    ~CRezFile() override;

    DWORD Read(DWORD pos, DWORD offset, DWORD length, void* buffer) override;
    DWORD Write(DWORD pos, DWORD offset, DWORD length, const void* data) override;
    int Open(const char* path, int readOnly, int create) override;
    int Close() override;
    int Flush() override;
    int VerifyFileOpen() override;
    int HasBytes(DWORD pos, DWORD offset, DWORD length) override;

private:
    FILE* m_pFile;
    char* m_sPath;
    int m_bReadOnly;
    DWORD m_dwCurPos; // where the last read left the stream; 0xFFFFFFFF: not known
};

// A whole archive image in memory. The image is borrowed; its length bounds every read.
class CRezFileMemory : public CBaseRezFile {
public:
    explicit CRezFileMemory(CRezSourceOwner* owner)
        : CBaseRezFile(owner)
        , m_pImage(nullptr)
        , m_dwLength(0)
    {
    }

    int Open(const BYTE* image, DWORD length);
    DWORD Read(DWORD pos, DWORD offset, DWORD length, void* buffer) override;
    DWORD Write(DWORD, DWORD, DWORD, const void*) override { return 0; }
    int Open(const char*, int, int) override { return 0; }
    int Close() override;
    int Flush() override { return 1; }
    int VerifyFileOpen() override { return m_pImage != nullptr; }
    int HasBytes(DWORD pos, DWORD offset, DWORD length) override;
    const BYTE* View(DWORD pos, DWORD offset, DWORD length) override
    {
        return length && HasBytes(pos, offset, length) ? m_pImage + pos + offset : nullptr;
    }

private:
    const BYTE* m_pImage;
    DWORD m_dwLength;
};
