// CArchiver: the reader and writer the engine's objects save and load their state through, and
// CFileArchiver, the one over a disk file. Each object defines its own layout and writes its fields
// in order; the archiver only moves bytes and counts them.
#pragma once
#include "platform/win/File.h"
#include "platform/win/String.h"
#include "platform/win/WinTypes.h"

class CArchiver {
public:
    CArchiver();
    virtual ~CArchiver();

    // Stores the path, the direction (non-zero reading) and the flags the participants read; 1.
    virtual int Init(const char* name, int reading, unsigned long flags);
    virtual void Term();
    // Back to the constructed state: writing, no flags, no name.
    virtual void Clear();
    virtual CString GetName();
    virtual unsigned long GetSize() = 0;
    virtual unsigned long GetPosition() = 0;
    virtual int IsReading();
    virtual int IsWriting();
    virtual int Open() = 0;
    virtual int Close() = 0;
    // 1 when every byte asked for moved, else 0.
    virtual int Read(void* buffer, unsigned long bytes) = 0;
    virtual int Write(const void* data, unsigned long bytes) = 0;

    unsigned long GetFlags() const { return m_dwFlags; }

    // Fields of a participant's layout, little-endian whatever the host; floats as their 32 bits.
    int WriteDword(DWORD value);
    int ReadDword(DWORD* value);
    int WriteLong(LONG value) { return WriteDword((DWORD)value); }
    int ReadLong(LONG* value);
    int WriteFloat(float value);
    int ReadFloat(float* value);

protected:
    unsigned long m_dwFlags;
    int m_bReading;
    CString m_sName;
};

class CFileArchiver : public CArchiver {
public:
    CFileArchiver();
    ~CFileArchiver() override;

    void Term() override;
    void Clear() override;
    unsigned long GetSize() override;
    unsigned long GetPosition() override;
    // Reading opens an existing file; writing creates the file or empties an existing one.
    int Open() override;
    int Close() override;
    // A short read returns 0 and puts the file back where it was, so the counters stay true.
    int Read(void* buffer, unsigned long bytes) override;
    // A write the file does not take whole returns 0 and counts only what was written.
    int Write(const void* data, unsigned long bytes) override;

private:
    CFile m_File;
    unsigned long m_dwSize; // the file's length when reading, the bytes written when writing
    unsigned long m_dwPosition;
};
