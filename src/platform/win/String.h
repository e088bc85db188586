// CString, the byte string the platform layer and the engine name everything with: images, sounds,
// animations, logics, palettes, file names and the keys of the name maps. Copies share one
// reference-counted buffer until one of them is written (copy on write), so passing names around
// costs a count increment. Main thread only: the counts are not atomic.
#pragma once
#include <cstdarg>
#include <cstdint>

// The header in front of every string buffer; the characters follow it directly.
struct CStringData {
    int32_t m_nRefs; // sharing strings; -1 for a locked buffer and for the shared empty string
    int32_t m_nDataLength; // characters in use, terminator excluded
    int32_t m_nAllocLength; // characters the block holds, terminator excluded

    char* data() { return reinterpret_cast<char*>(this + 1); }
};

class CString {
public:
    CString();
    CString(const char* s);
    CString(const unsigned char* s);
    CString(const char* s, int n);
    CString(char ch, int n);
    CString(const CString& s);
    ~CString();

    CString& operator=(const CString& s);
    CString& operator=(const char* s);
    CString& operator=(const unsigned char* s);
    CString& operator=(char ch);

    CString& operator+=(const char* s);
    CString& operator+=(char ch);
    CString& operator+=(const CString& s);

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, const char* b);
    friend CString operator+(const char* a, const CString& b);
    friend CString operator+(const CString& a, char b);
    friend CString operator+(char a, const CString& b);

    int GetLength() const { return GetData()->m_nDataLength; }
    int GetAllocLength() const { return GetData()->m_nAllocLength; }
    bool IsEmpty() const { return GetData()->m_nDataLength == 0; }
    operator const char*() const { return m_pchData; }
    char GetAt(int i) const { return m_pchData[i]; }
    char operator[](int i) const { return m_pchData[i]; }
    void SetAt(int i, char ch);
    void Empty();

    char* GetBuffer(int n);
    void ReleaseBuffer(int n = -1);
    char* GetBufferSetLength(int n);
    void FreeExtra();
    char* LockBuffer();
    void UnlockBuffer();

    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* set) const;

    void MakeUpper();
    void MakeLower();
    void MakeReverse();

    int Delete(int i, int n = 1);
    int Insert(int i, char ch);
    int Insert(int i, const char* s);
    int Replace(char chOld, char chNew);
    int Replace(const char* sOld, const char* sNew);
    int Remove(char ch);

    void TrimRight();
    void TrimRight(char ch);
    void TrimRight(const char* set);
    void TrimLeft();
    void TrimLeft(char ch);
    void TrimLeft(const char* set);

    CString Left(int n) const;
    CString Right(int n) const;
    CString Mid(int first, int count) const;
    CString Mid(int first) const;
    CString SpanIncluding(const char* set) const;
    CString SpanExcluding(const char* set) const;

    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;
    int Collate(const char* s) const;

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);
    // There is no string table, so a format given by id is always empty.
    void Format(unsigned long id, ...);
    // Kept for the interface's sake; nothing in the game formats messages.
    void FormatMessage(const char* format, ...);
    void FormatMessage(unsigned long id, ...);

private:
    CStringData* GetData() const { return reinterpret_cast<CStringData*>(m_pchData) - 1; }
    bool IsSharedEmpty() const;
    void Init();
    void AllocBuffer(int n);
    void Release();
    void SetDataLength(int n);
    void AssignCopy(int n, const char* s);
    void ConcatInPlace(int n, const char* s);
    void CopyBeforeWrite();
    void Reallocate(int n);
    int InsertChars(int i, const char* s, int n);

    char* m_pchData; // the characters; the header sits just in front of them
};

// The one empty string every empty CString points at.
const CString& AfxGetEmptyString();

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const char* b);
bool operator==(const char* a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const char* b);
bool operator!=(const char* a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator<(const CString& a, const char* b);
bool operator<(const char* a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator>(const CString& a, const char* b);
bool operator>(const char* a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator<=(const CString& a, const char* b);
bool operator<=(const char* a, const CString& b);
bool operator>=(const CString& a, const CString& b);
bool operator>=(const CString& a, const char* b);
bool operator>=(const char* a, const CString& b);

static_assert(sizeof(CString) == sizeof(char*), "a CString is one pointer: arrays move it as raw bytes");
static_assert(sizeof(CStringData) == 12, "the buffer header is three 32-bit fields");
