// The engine state archiver over a disk file.
#include "engine/Archiver.h"

#include <cstdio>
#include <cstring>

#include "core/kit/LittleEndian.h"

// Moves object state between memory and a disk file as raw bytes and little-endian 32-bit words.
// Init records path and direction, Open picks the file mode from that direction, and the typed
// helpers end in the virtual Read and Write, which advance the position. Init must therefore come
// before Open, and after Clear the empty name makes Open fail until the next Init.
CArchiver::CArchiver()
    : m_dwFlags(0)
    , m_bReading(0)
{
}

CArchiver::~CArchiver()
{
    // Term is virtual, but here only the base part is left; its Clear is the one wanted.
    CArchiver::Term();
}

int CArchiver::Init(const char* name, int reading, unsigned long flags)
{
    m_sName = name;
    m_bReading = reading ? 1 : 0;
    m_dwFlags = flags;
    return 1;
}

void CArchiver::Term()
{
    Clear();
}

void CArchiver::Clear()
{
    m_dwFlags = 0;
    m_bReading = 0;
    m_sName.Empty();
}

CString CArchiver::GetName()
{
    return m_sName;
}

int CArchiver::IsReading()
{
    return m_bReading;
}

int CArchiver::IsWriting()
{
    return !m_bReading;
}

// The bytes are laid out by hand so the file does not depend on the host: 0x12345678 goes out as
// 78 56 34 12.
int CArchiver::WriteDword(DWORD value)
{
    BYTE bytes[4];
    PutInt32(bytes, (int32_t)value);
    return Write(bytes, 4);
}

// The caller's variable is set only after all four bytes arrive, so a failed read leaves it as it
// was.
int CArchiver::ReadDword(DWORD* value)
{
    BYTE b[4];
    if (!value || !Read(b, 4))
        return 0;
    *value = GetUInt32(b);
    return 1;
}

int CArchiver::ReadLong(LONG* value)
{
    DWORD d = 0;
    if (!value || !ReadDword(&d))
        return 0;
    *value = (LONG)d;
    return 1;
}

int CArchiver::WriteFloat(float value)
{
    DWORD bits;
    static_assert(sizeof(bits) == sizeof(value), "a float is 32 bits");
    // Copies the bit pattern instead of converting the number: 1.0f is stored as 0x3F800000, not
    // as 1.
    memcpy(&bits, &value, sizeof(bits));
    return WriteDword(bits);
}

int CArchiver::ReadFloat(float* value)
{
    DWORD bits = 0;
    if (!value || !ReadDword(&bits))
        return 0;
    memcpy(value, &bits, sizeof(bits));
    return 1;
}

CFileArchiver::CFileArchiver()
    : m_dwSize(0)
    , m_dwPosition(0)
{
}

CFileArchiver::~CFileArchiver()
{
    CFileArchiver::Term();
}

void CFileArchiver::Term()
{
    Clear();
}

void CFileArchiver::Clear()
{
    CArchiver::Clear();
    m_dwSize = 0;
    m_dwPosition = 0;
}

unsigned long CFileArchiver::GetSize()
{
    return m_dwSize;
}

unsigned long CFileArchiver::GetPosition()
{
    return m_dwPosition;
}

int CFileArchiver::Open()
{
    if (m_sName.IsEmpty())
        return 0;
    if (m_bReading) {
        if (!m_File.Open(m_sName, CFile::modeRead))
            return 0;
        m_dwSize = m_File.GetLength();
    } else {
        if (!m_File.Open(m_sName, CFile::modeCreate | CFile::modeWrite))
            return 0;
        m_dwSize = 0;
    }
    m_dwPosition = 0;
    return 1;
}

// Name and counters stay, so GetSize still answers after closing.
int CFileArchiver::Close()
{
    m_File.Close();
    return 1;
}

int CFileArchiver::Read(void* buffer, unsigned long bytes)
{
    if (!buffer || bytes == 0)
        return 0;
    unsigned long got = m_File.Read(buffer, bytes);
    if (got != bytes) {
        // The counter has not moved yet and marks where the read began: if 2 of 4 bytes come at
        // position 100, the file goes from 102 back to 100. With nothing read there is nothing to
        // undo.
        if (got > 0)
            m_File.Seek((long)m_dwPosition, CFile::begin);
        fprintf(stderr, "CFileArchiver::Read: %lu of %lu bytes at %lu in %s\n", got, bytes, m_dwPosition,
            (const char*)m_sName);
        return 0;
    }
    m_dwPosition += bytes;
    return 1;
}

int CFileArchiver::Write(const void* data, unsigned long bytes)
{
    if (!data || bytes == 0)
        return 0;
    long put = m_File.Write(data, bytes);
    // The result is signed, so a negative one must not reach the unsigned counters.
    if (put > 0) {
        m_dwSize += (unsigned long)put;
        m_dwPosition += (unsigned long)put;
    }
    if (put != (long)bytes) {
        fprintf(stderr, "CFileArchiver::Write: %ld of %lu bytes at %lu in %s\n", put, bytes, m_dwPosition,
            (const char*)m_sName);
        return 0;
    }
    return 1;
}
