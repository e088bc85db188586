// A disk folder read as an archive: its subfolders become directories and its files items, each
// item read from its own loose file. At most a few loose files are kept open at once, so a folder
// of thousands of sounds does not run out of file handles.
#pragma once
#include <cstdio>

#include "engine/rez/RezFile.h"

class CRezFileDirectoryEmulation;

// One loose file of a folder source; the source of exactly one item.
class CRezFileSingleFile : public CBaseRezFile {
public:
    CRezFileSingleFile(CRezSourceOwner* owner, const char* path, CRezFileDirectoryEmulation* folder);
    ~CRezFileSingleFile() override;

    int ReallyOpen();
    int ReallyClose();
    bool IsOpen() const { return m_pFile != nullptr; }
    const char* GetPath() const { return m_sPath; }
    CRezFileDirectoryEmulation* GetFolder() const { return m_pFolder; }

    // The archive position is ignored: the item's bytes start at offset 0 of its file.
    DWORD Read(DWORD pos, DWORD offset, DWORD length, void* buffer) override;
    DWORD Write(DWORD pos, DWORD offset, DWORD length, const void* data) override;
    int Open(const char*, int, int) override { return 0; }
    int Close() override { return 0; }
    int Flush() override;
    int VerifyFileOpen() override { return 0; }
    int HasBytes(DWORD pos, DWORD offset, DWORD length) override;

private:
    char* m_sPath;
    FILE* m_pFile;
    CRezFileDirectoryEmulation* m_pFolder;
};

class CRezFileSingleFileList : public CVirtBaseList {
public:
    void VirtualFoo() override { }
    CRezFileSingleFile* GetFirst() { return static_cast<CRezFileSingleFile*>(CVirtBaseList::GetFirst()); }
    CRezFileSingleFile* GetLast() { return static_cast<CRezFileSingleFile*>(CVirtBaseList::GetLast()); }
};

class CRezFileDirectoryEmulation : public CBaseRezFile {
public:
    CRezFileDirectoryEmulation(CRezSourceOwner* owner, int openLimit);
    // Deletes every loose file, open or closed.
    ~CRezFileDirectoryEmulation() override;

    DWORD Read(DWORD, DWORD, DWORD, void*) override { return 0; }
    DWORD Write(DWORD, DWORD, DWORD, const void*) override { return 0; }
    int Open(const char* path, int readOnly, int create) override;
    int Close() override;
    int Flush() override { return 1; }
    int VerifyFileOpen() override { return 1; }
    int HasBytes(DWORD, DWORD, DWORD) override { return 0; }

    int GetNumOpen() const { return m_nNumOpen; }
    int GetReadOnly() const { return m_bReadOnly; }
    int GetCreate() const { return m_bCreate; }

private:
    friend class CRezFileSingleFile;

    CRezFileSingleFileList m_lstOpen; // most recently opened first
    CRezFileSingleFileList m_lstClosed;
    int m_nNumOpen;
    int m_nOpenLimit; // a further file may open while this many or fewer are open
    int m_bReadOnly;
    int m_bCreate;
};
