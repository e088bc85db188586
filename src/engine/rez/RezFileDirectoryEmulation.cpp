// Folder sources: each item of a folder read as an archive opens its own loose file on demand, and
// the folder source closes the one opened longest ago once too many are open.
#include "engine/rez/RezFileDirectoryEmulation.h"

#include <sys/stat.h>
#include <cstdlib>
#include <cstring>

// ---- CRezFileSingleFile

CRezFileSingleFile::CRezFileSingleFile(CRezSourceOwner* owner, const char* path, CRezFileDirectoryEmulation* folder)
    : CBaseRezFile(owner)
    , m_sPath(strdup(path ? path : ""))
    , m_pFile(nullptr)
    , m_pFolder(folder)
{
    // A loose file is on exactly one of the folder's two lists, and m_pFile tells which. The
    // destructor, ReallyOpen and ReallyClose all depend on that.
    m_pFolder->m_lstClosed.Insert(this);
}

CRezFileSingleFile::~CRezFileSingleFile()
{
    if (m_pFile) {
        fclose(m_pFile);
        m_pFile = nullptr;
        m_pFolder->m_nNumOpen--;
        m_pFolder->m_lstOpen.Delete(this);
    } else {
        m_pFolder->m_lstClosed.Delete(this);
    }
    free(m_sPath);
}

int CRezFileSingleFile::ReallyOpen()
{
    if (m_pFile)
        return 1;
    if (!m_sPath)
        return 0;
    // The test runs before the new file is counted, so with a limit of 8 a ninth file still opens
    // and a tenth first closes the last in the list. A file that is already open returns above
    // without moving, so the order follows opening, not use.
    if (m_pFolder->m_nNumOpen > m_pFolder->m_nOpenLimit)
        m_pFolder->m_lstOpen.GetLast()->ReallyClose();
    const char* mode;
    if (m_pFolder->m_bCreate) {
        if (m_pFolder->m_bReadOnly)
            return 0;
        mode = "w+b";
    } else {
        mode = m_pFolder->m_bReadOnly ? "rb" : "r+b";
    }
    FILE* f;
    while (!(f = fopen(m_sPath, mode)))
        if (!RetryAfterError())
            return 0;
    // The lists and the count change only after fopen succeeds, so a failed open leaves this file
    // listed as closed.
    m_pFile = f;
    m_pFolder->m_lstClosed.Delete(this);
    m_pFolder->m_lstOpen.Insert(this);
    m_pFolder->m_nNumOpen++;
    return 1;
}

int CRezFileSingleFile::ReallyClose()
{
    if (!m_pFile)
        return 1;
    int r = fclose(m_pFile);
    // The stream is gone even when fclose reports an error, so the bookkeeping goes ahead and the
    // error shows only in the result.
    m_pFile = nullptr;
    m_pFolder->m_nNumOpen--;
    m_pFolder->m_lstOpen.Delete(this);
    m_pFolder->m_lstClosed.Insert(this);
    return r == 0;
}

DWORD CRezFileSingleFile::Read(DWORD /*pos*/, DWORD offset, DWORD length, void* buffer)
{
    if (length == 0 || !buffer || !ReallyOpen())
        return 0;
    for (;;) {
        // Seeking on every call also meets the stdio rule that a seek must separate reads from
        // writes on an update stream.
        if (fseeko(m_pFile, (off_t)offset, SEEK_SET) == 0 && fread(buffer, 1, length, m_pFile) == length)
            return length;
        clearerr(m_pFile);
        if (!RetryAfterError())
            return 0;
    }
}

DWORD CRezFileSingleFile::Write(DWORD /*pos*/, DWORD offset, DWORD length, const void* data)
{
    if (length == 0 || !data || !ReallyOpen())
        return 0;
    for (;;) {
        if (fseeko(m_pFile, (off_t)offset, SEEK_SET) == 0 && fwrite(data, 1, length, m_pFile) == length)
            return length;
        clearerr(m_pFile);
        if (!RetryAfterError())
            return 0;
    }
}

int CRezFileSingleFile::Flush()
{
    if (!m_pFile)
        return 1;
    return fflush(m_pFile) == 0;
}

int CRezFileSingleFile::HasBytes(DWORD /*pos*/, DWORD offset, DWORD length)
{
    struct stat st;
    // Asking for the size opens the file, which may close another one.
    if (!ReallyOpen() || fstat(fileno(m_pFile), &st) != 0)
        return 0;
    return (uint64_t)offset + length <= (uint64_t)st.st_size;
}

// ---- CRezFileDirectoryEmulation

CRezFileDirectoryEmulation::CRezFileDirectoryEmulation(CRezSourceOwner* owner, int openLimit)
    : CBaseRezFile(owner)
    , m_nNumOpen(0)
    , m_nOpenLimit(openLimit)
    , m_bReadOnly(1)
    , m_bCreate(0)
{
}

CRezFileDirectoryEmulation::~CRezFileDirectoryEmulation()
{
    // Each destructor takes its file off the list, so GetFirst moves on until the list is empty.
    // This must happen here, while the lists and the count that those destructors update still
    // exist.
    while (CRezFileSingleFile* f = m_lstOpen.GetFirst())
        delete f;
    while (CRezFileSingleFile* f = m_lstClosed.GetFirst())
        delete f;
}

int CRezFileDirectoryEmulation::Open(const char* /*path*/, int readOnly, int create)
{
    // The mode is only recorded; a loose file picks it up at its next ReallyOpen, and one already
    // open keeps its stream.
    m_bReadOnly = readOnly;
    m_bCreate = create;
    return 1;
}

int CRezFileDirectoryEmulation::Close()
{
    // ReallyClose moves the file to the closed list, which ends the loop. The objects remain, so a
    // later read can open them again.
    while (CRezFileSingleFile* f = m_lstOpen.GetFirst())
        f->ReallyClose();
    return 1;
}
