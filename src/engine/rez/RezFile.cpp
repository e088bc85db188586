// The archive file and memory image sources.
#include "engine/rez/RezFile.h"

#include <sys/stat.h>
#include <cstdlib>
#include <cstring>

// Fetches bytes by archive position, either through a stdio stream or as bounds-checked copies out
// of a borrowed memory image. When a stream operation in CRezFile fails, RetryAfterError lets the
// owner choose between another attempt and giving up. CRezFile keeps in m_dwCurPos where its last
// read ended, so that sequential reads can skip the seek. NO_POS marks that position as unknown,
// and Open, Close, Write, Flush and VerifyFileOpen all reset to it.
static const DWORD NO_POS = 0xFFFFFFFF;

// pos + offset + length as a 64-bit sum, so that values from a damaged archive cannot wrap.
static uint64_t EndOf(DWORD pos, DWORD offset, DWORD length)
{
    // The cast on the first operand makes the whole sum 64-bit: 0xFFFFFFF0 + 0x20 gives
    // 0x100000010, which fails a bounds check that a wrapped 0x10 would pass.
    return (uint64_t)pos + offset + length;
}

bool CBaseRezFile::RetryAfterError() const
{
    return m_pOwner && m_pOwner->DiskError() != 0;
}

// ---- CRezFile

CRezFile::CRezFile(CRezSourceOwner* owner)
    : CBaseRezFile(owner)
    , m_pFile(nullptr)
    , m_sPath(nullptr)
    , m_bReadOnly(1)
    , m_dwCurPos(NO_POS)
{
}

CRezFile::~CRezFile()
{
    if (m_pFile)
        fclose(m_pFile);
    free(m_sPath);
}

static const char* StreamMode(int readOnly, int create)
{
    return create ? "w+b" : readOnly ? "rb" : "r+b";
}

int CRezFile::Open(const char* path, int readOnly, int create)
{
    if ((readOnly && create) || !path)
        return 0;
    if (m_pFile)
        Close();
    FILE* f;
    while (!(f = fopen(path, StreamMode(readOnly, create))))
        if (!RetryAfterError())
            return 0;
    // The members change only once both the stream and the path copy exist, so a failure leaves
    // the source closed rather than half set.
    char* copy = strdup(path);
    if (!copy) {
        fclose(f);
        return 0;
    }
    m_pFile = f;
    free(m_sPath);
    m_sPath = copy;
    m_bReadOnly = readOnly;
    m_dwCurPos = NO_POS;
    return 1;
}

int CRezFile::Close()
{
    if (!m_pFile)
        return 0;
    int r = fclose(m_pFile);
    m_pFile = nullptr;
    free(m_sPath);
    m_sPath = nullptr;
    m_dwCurPos = NO_POS;
    return r == 0;
}

DWORD CRezFile::Read(DWORD pos, DWORD offset, DWORD length, void* buffer)
{
    if (length == 0 || !m_pFile || !buffer)
        return 0;
    uint64_t at = (uint64_t)pos + offset;
    for (;;) {
        // After 50 bytes read at 100 the stream stands at 150, and a read at 150 needs no seek.
        // NO_POS is tested separately because the 64-bit position can itself equal 0xFFFFFFFF.
        bool ok = (m_dwCurPos != NO_POS && at == m_dwCurPos) || fseeko(m_pFile, (off_t)at, SEEK_SET) == 0;
        if (ok && fread(buffer, 1, length, m_pFile) == length) {
            uint64_t next = at + length;
            m_dwCurPos = next < NO_POS ? (DWORD)next : NO_POS;
            return length;
        }
        // A short read counts as a failure too. It leaves the stream at an uncertain place, so a
        // retry has to seek again.
        m_dwCurPos = NO_POS;
        clearerr(m_pFile);
        if (!RetryAfterError())
            return 0;
    }
}

DWORD CRezFile::Write(DWORD pos, DWORD offset, DWORD length, const void* data)
{
    // A stream open for update needs a seek between a write and a following read; forgetting the
    // position makes the next Read do one.
    m_dwCurPos = NO_POS;
    if (length == 0 || !m_pFile || !data)
        return 0;
    for (;;) {
        if (fseeko(m_pFile, (off_t)((uint64_t)pos + offset), SEEK_SET) == 0
            && fwrite(data, 1, length, m_pFile) == length)
            return length;
        clearerr(m_pFile);
        if (!RetryAfterError())
            return 0;
    }
}

int CRezFile::Flush()
{
    m_dwCurPos = NO_POS;
    if (!m_pFile)
        return 0;
    return fflush(m_pFile) == 0;
}

int CRezFile::VerifyFileOpen()
{
    m_dwCurPos = NO_POS;
    if (m_pFile && ftello(m_pFile) >= 0)
        return 1;
    if (!m_sPath)
        return 0;
    // Create is passed as 0 even for a file first opened with it, since "w+b" would empty the
    // file.
    FILE* f = fopen(m_sPath, StreamMode(m_bReadOnly, 0));
    if (!f)
        return 0;
    if (m_pFile)
        fclose(m_pFile);
    m_pFile = f;
    return 1;
}

int CRezFile::HasBytes(DWORD pos, DWORD offset, DWORD length)
{
    struct stat st;
    if (!m_pFile || fstat(fileno(m_pFile), &st) != 0)
        return 0;
    return EndOf(pos, offset, length) <= (uint64_t)st.st_size;
}

// ---- CRezFileMemory

int CRezFileMemory::Open(const BYTE* image, DWORD length)
{
    m_pImage = image;
    m_dwLength = image ? length : 0;
    return 1;
}

int CRezFileMemory::Close()
{
    m_pImage = nullptr;
    m_dwLength = 0;
    return 1;
}

int CRezFileMemory::HasBytes(DWORD pos, DWORD offset, DWORD length)
{
    return m_pImage && EndOf(pos, offset, length) <= m_dwLength;
}

DWORD CRezFileMemory::Read(DWORD pos, DWORD offset, DWORD length, void* buffer)
{
    if (length == 0 || !buffer || !HasBytes(pos, offset, length))
        return 0;
    memcpy(buffer, m_pImage + pos + offset, length);
    return length;
}
