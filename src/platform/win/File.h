// CFile: the file the engine and the display back end read and write pictures, palettes, sprites,
// worlds and animations through, over the C library's buffered streams, always as raw bytes.
#pragma once
#include <cstdio>

#include "platform/win/String.h"

class CFile {
public:
    enum OpenFlags : unsigned long {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : unsigned long { begin = 0, current = 1, end = 2 };

    CFile();
    // Closes the file when one is still open.
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // The current position, or -1 when no file is open.
    virtual long GetPosition();
    // The path given to the last Open.
    virtual CString GetFileName();
    // Without the write flag an existing file for reading; with write and create, created or
    // emptied; with write alone, an existing file written without emptying it. error is unused.
    virtual bool Open(const char* path, unsigned long flags, void* error = nullptr);
    // Returns the new position, or -1 when no file is open or the seek fails.
    virtual long Seek(long offset, unsigned long from);
    // The size in bytes, the position left where it was; 0 when no file is open.
    virtual unsigned long GetLength();
    // The count read; 0 when no file is open.
    virtual unsigned long Read(void* buf, unsigned long n);
    // The count written; -1 when no file is open.
    virtual long Write(const void* buf, unsigned long n);
    // The stream's close status; -1 when no file was open.
    virtual int Close();

    bool IsOpen() const { return m_hFile != nullptr; }

private:
    FILE* m_hFile; // null while no file is open
    CString m_strFileName;
};
