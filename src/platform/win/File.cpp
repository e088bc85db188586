// CFile over stdio streams.
#include "platform/win/File.h"

#include <cerrno>
#include <cstring>

#include "std/QorSystem.h"

// Wraps a single stdio stream that the object owns from Open until Close or destruction. A null
// stream pointer is the closed state, which the methods test before they touch the stream.
CFile::CFile()
    : m_hFile(nullptr)
{
}

CFile::~CFile()
{
    if (m_hFile)
        Close();
}

long CFile::GetPosition()
{
    return m_hFile ? ftell(m_hFile) : -1;
}

CString CFile::GetFileName()
{
    return m_strFileName;
}

bool CFile::Open(const char* path, unsigned long flags, void*)
{
    // Opening again would otherwise leave the first stream open for good.
    if (m_hFile)
        Close();
    // Stored before the path is checked, so GetFileName gives the last path asked for even when
    // Open fails.
    m_strFileName = path;
    if (!path || !*path)
        return false;
    const char* mode = "rb";
    // Only modeWrite and modeCreate have an effect; modeCreate without modeWrite still opens for
    // reading.
    if (flags & modeWrite)
        mode = (flags & modeCreate) ? "wb" : "r+b";
    m_hFile = fopen(path, mode);
    return m_hFile != nullptr;
}

long CFile::Seek(long offset, unsigned long from)
{
    if (!m_hFile)
        return -1;
    // Any value other than current or end counts from the start of the file.
    int whence = from == current ? SEEK_CUR : (from == end ? SEEK_END : SEEK_SET);
    if (fseek(m_hFile, offset, whence) != 0) {
        fprintf(stderr, "CFile::Seek: cannot seek to %ld (from %lu) in %s: %s\n", offset, from,
            (const char*)m_strFileName, strerror(errno));
        return -1;
    }
    return ftell(m_hFile);
}

unsigned long CFile::GetLength()
{
    if (!m_hFile)
        return 0;
    // A folder opens as a stream too; its end is no length.
    long pos = ftell(m_hFile);
    if (!Qor_IsRegularFile(m_hFile) || pos < 0 || fseek(m_hFile, 0, SEEK_END) != 0)
        return 0;
    long size = ftell(m_hFile);
    // Measuring moved the stream to its end, so the next Read or Write depends on this step back.
    fseek(m_hFile, pos, SEEK_SET);
    return size < 0 ? 0 : (unsigned long)size;
}

unsigned long CFile::Read(void* buf, unsigned long n)
{
    if (!m_hFile || n == 0)
        return 0;
    return (unsigned long)fread(buf, 1, n, m_hFile);
}

long CFile::Write(const void* buf, unsigned long n)
{
    if (!m_hFile)
        return -1;
    if (n == 0)
        return 0;
    return (long)fwrite(buf, 1, n, m_hFile);
}

int CFile::Close()
{
    if (!m_hFile)
        return -1;
    int rc = fclose(m_hFile);
    // Cleared even when fclose reports an error, because the stream may not be used again either
    // way and the destructor must not close it twice.
    m_hFile = nullptr;
    return rc;
}
