// CString: buffers are sized exactly (no growth margin), shared until written, and every empty
// string points at one static buffer that is never counted, written or freed.
#include "platform/win/String.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// The shared empty string: a header {-1, 0, 0} followed by one NUL.
struct EmptyStringBlock {
    // The NUL must stay directly behind the header, because that is where data() points.
    CStringData m_header;
    char m_chNul;
};
// The count of -1 keeps copies from sharing and counting this block, and the zero capacity sends
// every write of one or more characters to a new buffer.
EmptyStringBlock s_emptyBlock = { { -1, 0, 0 }, 0 };

char* EmptyChars()
{
    return s_emptyBlock.m_header.data();
}

int SafeLength(const char* s)
{
    return s ? (int)strlen(s) : 0;
}

} // namespace

const CString& AfxGetEmptyString()
{
    static const CString s_empty;
    return s_empty;
}

bool CString::IsSharedEmpty() const
{
    // Compares the address, not the length: a private buffer can also hold an empty text, for
    // instance after trimming a string of blanks.
    return m_pchData == EmptyChars();
}

void CString::Init()
{
    m_pchData = EmptyChars();
}

// Points the string at a new private buffer of exactly n characters (the shared empty one for 0).
// The caller has already let go of the old buffer or still holds it to copy from.
void CString::AllocBuffer(int n)
{
    if (n <= 0) {
        Init();
        return;
    }
    // The block holds the header, n characters and the terminator. The length is set to n at once,
    // so the caller must fill all n characters or correct the length.
    char* block = new char[sizeof(CStringData) + (size_t)n + 1];
    CStringData* data = reinterpret_cast<CStringData*>(block);
    data->m_nRefs = 1;
    data->m_nDataLength = n;
    data->m_nAllocLength = n;
    data->data()[n] = 0;
    m_pchData = data->data();
}

void CString::Release()
{
    if (IsSharedEmpty())
        return;
    CStringData* data = GetData();
    // A locked buffer counts -1 and so also falls to zero or below here: it has a single owner and
    // is freed with it.
    if (--data->m_nRefs <= 0)
        delete[] reinterpret_cast<char*>(data);
    Init();
}

void CString::SetDataLength(int n)
{
    if (IsSharedEmpty())
        return;
    // The buffer must be private and n within its capacity; neither is checked here. The shared
    // empty string is turned away above, so its block stays unwritten.
    GetData()->m_nDataLength = n;
    m_pchData[n] = 0;
}

// Moves the text into a new private buffer of exactly n characters (n >= the data length).
void CString::Reallocate(int n)
{
    char* old = m_pchData;
    CStringData* oldData = GetData();
    int len = oldData->m_nDataLength;
    AllocBuffer(n);
    if (len > 0)
        memcpy(m_pchData, old, (size_t)len);
    // AllocBuffer recorded n as the length, so the true text length is put back: growing "abc" to
    // 10 leaves length 3 and capacity 10.
    SetDataLength(len);
    CString holder;
    // The holder takes over this string's one reference to the old buffer. Other strings sharing
    // that buffer keep it alive.
    holder.m_pchData = old; // releases the old buffer on leaving
}

void CString::CopyBeforeWrite()
{
    // Counts of 1 and -1 are both written in place. The shared empty string passes through as
    // well, so callers must not store characters on the strength of this call alone.
    if (GetData()->m_nRefs > 1)
        Reallocate(GetData()->m_nDataLength);
}

void CString::AssignCopy(int n, const char* s)
{
    CStringData* data = GetData();
    if (data->m_nRefs > 1 || n > data->m_nAllocLength) {
        // The source may lie inside the old buffer, so it is let go of only after the copy.
        CString holder;
        holder.m_pchData = m_pchData;
        AllocBuffer(n);
        if (n > 0)
            memcpy(m_pchData, s, (size_t)n);
        SetDataLength(n);
        return;
    }
    // The buffer is reused when the text fits, and keeps its capacity: "abc" assigned over
    // "abcdef" leaves length 3 and capacity 6. The source may overlap the target, hence memmove.
    if (n > 0)
        memmove(m_pchData, s, (size_t)n);
    SetDataLength(n);
}

void CString::ConcatInPlace(int n, const char* s)
{
    if (n <= 0)
        return;
    CStringData* data = GetData();
    int len = data->m_nDataLength;
    if (data->m_nRefs > 1 || len + n > data->m_nAllocLength) {
        CString holder;
        holder.m_pchData = m_pchData;
        // The new buffer fits exactly, so a further append usually allocates again. The holder
        // keeps the old text alive through both copies, since s may point into it, as in s += s.
        AllocBuffer(len + n);
        memcpy(m_pchData, holder.m_pchData, (size_t)len);
        memcpy(m_pchData + len, s, (size_t)n);
        return;
    }
    memmove(m_pchData + len, s, (size_t)n);
    SetDataLength(len + n);
}

CString::CString()
{
    Init();
}

CString::CString(const char* s)
{
    Init();
    int n = SafeLength(s);
    AllocBuffer(n);
    if (n > 0)
        memcpy(m_pchData, s, (size_t)n);
}

CString::CString(const unsigned char* s)
    : CString(reinterpret_cast<const char*>(s))
{
}

CString::CString(const char* s, int n)
{
    Init();
    if (n <= 0 || !s)
        return;
    // Exactly n bytes are read from s, so it must have that many. NULs among them become part of
    // the text.
    AllocBuffer(n);
    memcpy(m_pchData, s, (size_t)n);
}

CString::CString(char ch, int n)
{
    Init();
    if (n <= 0)
        return;
    AllocBuffer(n);
    memset(m_pchData, ch, (size_t)n);
}

CString::CString(const CString& s)
{
    // Sharing only raises the count; the characters are copied later, when one of the owners
    // writes.
    if (s.GetData()->m_nRefs >= 0) {
        m_pchData = s.m_pchData;
        GetData()->m_nRefs++;
        return;
    }
    // A locked buffer (or the shared empty string) is never shared: take a copy.
    Init();
    int n = s.GetLength();
    AllocBuffer(n);
    if (n > 0)
        memcpy(m_pchData, s.m_pchData, (size_t)n);
}

CString::~CString()
{
    Release();
}

CString& CString::operator=(const CString& s)
{
    // Needed for self-assignment: Release below would otherwise drop the text before it could be
    // taken over.
    if (m_pchData == s.m_pchData)
        return *this;
    // A locked target has its characters replaced so that its buffer stays in place while the text
    // fits. A locked or shared empty source can't be counted, so it is copied too.
    if ((GetData()->m_nRefs < 0 && !IsSharedEmpty()) || s.GetData()->m_nRefs < 0) {
        AssignCopy(s.GetLength(), s.m_pchData);
        return *this;
    }
    Release();
    m_pchData = s.m_pchData;
    GetData()->m_nRefs++;
    return *this;
}

CString& CString::operator=(const char* s)
{
    AssignCopy(SafeLength(s), s ? s : "");
    return *this;
}

CString& CString::operator=(const unsigned char* s)
{
    return *this = reinterpret_cast<const char*>(s);
}

CString& CString::operator=(char ch)
{
    AssignCopy(1, &ch);
    return *this;
}

CString& CString::operator+=(const char* s)
{
    // A null s has length 0, and ConcatInPlace returns before touching the pointer.
    ConcatInPlace(SafeLength(s), s);
    return *this;
}

CString& CString::operator+=(char ch)
{
    ConcatInPlace(1, &ch);
    return *this;
}

CString& CString::operator+=(const CString& s)
{
    ConcatInPlace(s.GetLength(), s.m_pchData);
    return *this;
}

namespace {

CString Concat(const char* a, int na, const char* b, int nb)
{
    CString r;
    if (na + nb == 0)
        return r;
    // Sets the final length first, then fills the characters in. Working with lengths instead of
    // terminators carries inner NULs of a CString operand into the result.
    char* p = r.GetBufferSetLength(na + nb);
    if (na > 0)
        memcpy(p, a, (size_t)na);
    if (nb > 0)
        memcpy(p + na, b, (size_t)nb);
    return r;
}

} // namespace

CString operator+(const CString& a, const CString& b)
{
    return Concat(a, a.GetLength(), b, b.GetLength());
}
CString operator+(const CString& a, const char* b)
{
    return Concat(a, a.GetLength(), b, SafeLength(b));
}
CString operator+(const char* a, const CString& b)
{
    return Concat(a, SafeLength(a), b, b.GetLength());
}
CString operator+(const CString& a, char b)
{
    // The character parameter serves as a text of length 1; it needs no terminator because Concat
    // copies by count.
    return Concat(a, a.GetLength(), &b, 1);
}
CString operator+(char a, const CString& b)
{
    return Concat(&a, 1, b, b.GetLength());
}

void CString::SetAt(int i, char ch)
{
    // Gives this string its own buffer first, or every string sharing the text would change. The
    // index must lie inside the text.
    CopyBeforeWrite();
    m_pchData[i] = ch;
}

void CString::Empty()
{
    if (GetLength() == 0)
        return;
    if (GetData()->m_nRefs < 0) {
        SetDataLength(0); // a locked buffer stays, and stays locked
        return;
    }
    // Gives up the buffer and its capacity, unlike SetDataLength(0), which keeps both.
    Release();
}

char* CString::GetBuffer(int n)
{
    CStringData* data = GetData();
    if (data->m_nRefs > 1 || n > data->m_nAllocLength) {
        int len = data->m_nDataLength;
        // Never makes room for less than the current text, so GetBuffer(0) just yields a private
        // copy of a shared string. The recorded length doesn't follow what the caller writes until
        // ReleaseBuffer is called.
        Reallocate(n > len ? n : len);
    }
    return m_pchData;
}

void CString::ReleaseBuffer(int n)
{
    CopyBeforeWrite();
    int alloc = GetAllocLength();
    // The caller may have filled the buffer to the brim without a terminator; never read past it.
    if (n < 0)
        n = (int)strnlen(m_pchData, (size_t)alloc);
    // A caller's count beyond the capacity is cut, since the terminator would otherwise land
    // outside the block.
    if (n > alloc)
        n = alloc;
    SetDataLength(n);
}

char* CString::GetBufferSetLength(int n)
{
    if (n < 0)
        n = 0;
    GetBuffer(n);
    // Characters between the old length and a larger n are not set here; the caller has to fill
    // them.
    SetDataLength(n);
    return m_pchData;
}

void CString::FreeExtra()
{
    // With length 0 and spare room, this frees the buffer and goes back to the shared empty
    // string.
    if (GetLength() != GetAllocLength())
        Reallocate(GetLength());
}

char* CString::LockBuffer()
{
    // Must come before the count is set: it splits off a private copy, so that -1 doesn't
    // overwrite a count other strings rely on.
    char* p = GetBuffer(0);
    if (!IsSharedEmpty())
        GetData()->m_nRefs = -1;
    return p;
}

void CString::UnlockBuffer()
{
    // A locked buffer has one owner, so the count returns to 1. Call it only after LockBuffer: on
    // a shared buffer it would lose the other owners.
    if (!IsSharedEmpty())
        GetData()->m_nRefs = 1;
}

int CString::Find(char ch, int start) const
{
    if (start >= GetLength())
        return -1;
    const char* p = strchr(m_pchData + start, ch);
    return p ? (int)(p - m_pchData) : -1;
}

int CString::Find(const char* sub, int start) const
{
    // Unlike the character search, a start equal to the length is allowed, so an empty text is
    // found at the end: Find("", 3) in "abc" gives 3.
    if (start > GetLength())
        return -1;
    const char* p = strstr(m_pchData + start, sub ? sub : "");
    return p ? (int)(p - m_pchData) : -1;
}

int CString::ReverseFind(char ch) const
{
    const char* p = strrchr(m_pchData, ch);
    return p ? (int)(p - m_pchData) : -1;
}

int CString::FindOneOf(const char* set) const
{
    const char* p = strpbrk(m_pchData, set ? set : "");
    return p ? (int)(p - m_pchData) : -1;
}

void CString::MakeUpper()
{
    CopyBeforeWrite();
    // Stops at the first NUL. The cast matters because toupper is undefined for negative values
    // other than EOF, which bytes above 127 can be where char is signed.
    for (char* p = m_pchData; *p; p++)
        *p = (char)toupper((unsigned char)*p);
}

void CString::MakeLower()
{
    CopyBeforeWrite();
    for (char* p = m_pchData; *p; p++)
        *p = (char)tolower((unsigned char)*p);
}

void CString::MakeReverse()
{
    CopyBeforeWrite();
    int len = GetLength();
    // Works by length, so inner NULs are swapped too and the terminator stays at the end.
    for (int i = 0, j = len - 1; i < j; i++, j--) {
        char t = m_pchData[i];
        m_pchData[i] = m_pchData[j];
        m_pchData[j] = t;
    }
}

int CString::Delete(int i, int n)
{
    int len = GetLength();
    if (i < 0)
        i = 0;
    if (n <= 0 || i >= len)
        return len;
    // A count running past the end would move bytes from beyond the buffer: stop at the end.
    if (n > len - i)
        n = len - i;
    CopyBeforeWrite();
    // The extra byte moves the terminator along: deleting 2 at index 1 of "abcdef" moves "def" and
    // its NUL, 4 bytes, and leaves "adef".
    memmove(m_pchData + i, m_pchData + i + n, (size_t)(len - i - n) + 1);
    GetData()->m_nDataLength = len - n;
    return len;
}

int CString::Insert(int i, char ch)
{
    return InsertChars(i, &ch, 1);
}

int CString::Insert(int i, const char* s)
{
    int n = SafeLength(s);
    if (n == 0)
        return GetLength();
    return InsertChars(i, s, n);
}

int CString::InsertChars(int i, const char* s, int n)
{
    if (i < 0)
        i = 0;
    // The inserted text may lie inside this string's own buffer: keep a copy of it.
    CString text(s, n);
    CopyBeforeWrite();
    int len = GetLength();
    if (i > len)
        i = len;
    if (len + n > GetAllocLength())
        Reallocate(len + n);
    // Opens the gap from the tail, terminator included: for "XY" at index 1 of "abc", 3 bytes move
    // from 1 to 3, giving "aXYbc". An empty string has been given a real buffer by now.
    memmove(m_pchData + i + n, m_pchData + i, (size_t)(len - i) + 1);
    memcpy(m_pchData + i, text.m_pchData, (size_t)n);
    GetData()->m_nDataLength = len + n;
    return len + n;
}

int CString::Replace(char chOld, char chNew)
{
    // Returns before CopyBeforeWrite, so a replacement without effect doesn't split a shared
    // buffer.
    if (chOld == chNew)
        return 0;
    CopyBeforeWrite();
    int count = 0;
    int len = GetLength();
    for (int i = 0; i < len; i++) {
        if (m_pchData[i] == chOld) {
            m_pchData[i] = chNew;
            count++;
        }
    }
    return count;
}

int CString::Replace(const char* sOld, const char* sNew)
{
    int nOld = SafeLength(sOld);
    if (nOld == 0)
        return 0;
    if (!sNew)
        sNew = "";
    int nNew = (int)strlen(sNew);

    // The text is scanned as NUL-separated pieces, so an occurrence never spans an inner NUL.
    int len = GetLength();
    // The result is built aside, so sOld and sNew may point into this string; its buffer isn't
    // touched until the scan is over.
    std::string out;
    int count = 0;
    for (int start = 0; start < len;) {
        const char* piece = m_pchData + start;
        int pieceLen = (int)strnlen(piece, (size_t)(len - start));
        const char* p = piece;
        const char* end = piece + pieceLen;
        while (const char* hit = strstr(p, sOld)) {
            out.append(p, hit);
            out.append(sNew, (size_t)nNew);
            // Goes on behind the match and never rescans inserted text: replacing "aa" with "b" in
            // "aaa" gives "ba" and a count of 1.
            p = hit + nOld;
            count++;
        }
        out.append(p, end);
        start += pieceLen;
        if (start < len) {
            out.push_back('\0');
            start++;
        }
    }
    if (count == 0)
        return 0;

    int newLen = (int)out.size();
    if (GetData()->m_nRefs > 1 || newLen > GetAllocLength()) {
        Release();
        AllocBuffer(newLen);
    }
    if (newLen > 0)
        memcpy(m_pchData, out.data(), (size_t)newLen);
    SetDataLength(newLen);
    return count;
}

int CString::Remove(char ch)
{
    CopyBeforeWrite();
    int len = GetLength();
    int w = 0;
    for (int r = 0; r < len; r++) {
        // Kept characters move down to w, which never passes r, so nothing unread is overwritten:
        // "banana" without 'a' ends as "bnn" with w = 3.
        if (m_pchData[r] != ch)
            m_pchData[w++] = m_pchData[r];
    }
    int removed = len - w;
    if (removed > 0)
        SetDataLength(w);
    return removed;
}

void CString::TrimRight()
{
    CopyBeforeWrite();
    // Marks where the current run of blanks began and is cleared by any other character, so after
    // the walk it marks the trailing run: "ab  c  " is cut at index 5.
    char* last = nullptr;
    for (char* p = m_pchData; *p; p++) {
        if (isspace((unsigned char)*p)) {
            if (!last)
                last = p;
        } else {
            last = nullptr;
        }
    }
    if (last)
        SetDataLength((int)(last - m_pchData));
}

void CString::TrimRight(char ch)
{
    CopyBeforeWrite();
    char* last = nullptr;
    for (char* p = m_pchData; *p; p++) {
        if (*p == ch) {
            if (!last)
                last = p;
        } else {
            last = nullptr;
        }
    }
    if (last)
        SetDataLength((int)(last - m_pchData));
}

void CString::TrimRight(const char* set)
{
    CopyBeforeWrite();
    if (!set)
        return;
    char* last = nullptr;
    for (char* p = m_pchData; *p; p++) {
        // The loop ends before the NUL, which strchr would otherwise find as the terminator of
        // set.
        if (strchr(set, *p)) {
            if (!last)
                last = p;
        } else {
            last = nullptr;
        }
    }
    if (last)
        SetDataLength((int)(last - m_pchData));
}

namespace {

template <typename Pred> int LeadingRun(const char* s, Pred inRun)
{
    const char* p = s;
    // The NUL test comes first, so the predicate never sees the terminator; the strchr one would
    // accept it and run past the end.
    while (*p && inRun(*p))
        p++;
    return (int)(p - s);
}

} // namespace

void CString::TrimLeft()
{
    CopyBeforeWrite();
    int skip = LeadingRun(m_pchData, [](char c) { return isspace((unsigned char)c) != 0; });
    if (skip > 0)
        Delete(0, skip);
}

void CString::TrimLeft(char ch)
{
    CopyBeforeWrite();
    int skip = LeadingRun(m_pchData, [ch](char c) { return c == ch; });
    if (skip > 0)
        Delete(0, skip);
}

void CString::TrimLeft(const char* set)
{
    if (!set || !*set)
        return;
    CopyBeforeWrite();
    int skip = LeadingRun(m_pchData, [set](char c) { return strchr(set, c) != nullptr; });
    if (skip > 0)
        Delete(0, skip);
}

CString CString::Left(int n) const
{
    if (n < 0)
        n = 0;
    // A request for the whole text returns a copy of this string, which can share the buffer
    // instead of allocating.
    if (n >= GetLength())
        return *this;
    return CString(m_pchData, n);
}

CString CString::Right(int n) const
{
    if (n < 0)
        n = 0;
    int len = GetLength();
    if (n >= len)
        return *this;
    return CString(m_pchData + len - n, n);
}

CString CString::Mid(int first, int count) const
{
    int len = GetLength();
    if (first < 0)
        first = 0;
    if (count < 0)
        count = 0;
    // The wider sum can't overflow for a count such as INT_MAX: from index 2 of a 5-character text
    // it is cut to 3. A start past the end makes count negative, and the next test sets it to 0.
    if ((long long)first + count > len)
        count = len - first;
    if (first > len)
        count = 0;
    if (first == 0 && count == len)
        return *this;
    if (count <= 0)
        return CString();
    return CString(m_pchData + first, count);
}

CString CString::Mid(int first) const
{
    // The count may be off for an odd start, and the other Mid corrects it: -2 on 5 characters
    // asks for 7 from index 0 and gets the whole text.
    return Mid(first, GetLength() - first);
}

CString CString::SpanIncluding(const char* set) const
{
    return Left((int)strspn(m_pchData, set ? set : ""));
}

CString CString::SpanExcluding(const char* set) const
{
    // A null set stops nothing, so the text up to its first NUL is returned, whereas SpanIncluding
    // returns an empty string for it.
    return Left((int)strcspn(m_pchData, set ? set : ""));
}

int CString::Compare(const char* s) const
{
    // Compares up to the first NUL, so texts that differ only behind an inner NUL count as equal.
    // The comparison operators below inherit this.
    return strcmp(m_pchData, s ? s : "");
}
int CString::CompareNoCase(const char* s) const
{
    return strcasecmp(m_pchData, s ? s : "");
}
int CString::Collate(const char* s) const
{
    return strcoll(m_pchData, s ? s : "");
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

// Formats into a scratch buffer sized by a first measuring pass, then takes the text: the
// arguments may point into this very string, which must stay intact until formatting is done.
void CString::FormatV(const char* format, va_list args)
{
    if (!format)
        format = "";
    va_list measure;
    // Measuring uses up an argument list, so it works on a copy and leaves args for the real pass.
    va_copy(measure, args);
    int n = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n < 0) {
        fprintf(stderr, "CString::FormatV: cannot format \"%s\"\n", format);
        AssignCopy(0, "");
        return;
    }
    // vsnprintf reports the length without the terminator but writes one, hence the extra byte.
    std::string text((size_t)n + 1, '\0');
    vsnprintf(&text[0], (size_t)n + 1, format, args);
    AssignCopy(n, text.data());
}

void CString::Format(unsigned long, ...)
{
    AssignCopy(0, "");
}

void CString::FormatMessage(const char*, ...) { }

void CString::FormatMessage(unsigned long, ...) { }

bool operator==(const CString& a, const CString& b)
{
    return a.Compare(b) == 0;
}
bool operator==(const CString& a, const char* b)
{
    return a.Compare(b) == 0;
}
bool operator==(const char* a, const CString& b)
{
    return b.Compare(a) == 0;
}
bool operator!=(const CString& a, const CString& b)
{
    return a.Compare(b) != 0;
}
bool operator!=(const CString& a, const char* b)
{
    return a.Compare(b) != 0;
}
bool operator!=(const char* a, const CString& b)
{
    return b.Compare(a) != 0;
}
bool operator<(const CString& a, const CString& b)
{
    return a.Compare(b) < 0;
}
bool operator<(const CString& a, const char* b)
{
    return a.Compare(b) < 0;
}
bool operator<(const char* a, const CString& b)
{
    // Compare belongs to the right-hand string here, so the test is mirrored: a < b holds when b
    // compares greater than a.
    return b.Compare(a) > 0;
}
bool operator>(const CString& a, const CString& b)
{
    return a.Compare(b) > 0;
}
bool operator>(const CString& a, const char* b)
{
    return a.Compare(b) > 0;
}
bool operator>(const char* a, const CString& b)
{
    return b.Compare(a) < 0;
}
bool operator<=(const CString& a, const CString& b)
{
    return a.Compare(b) <= 0;
}
bool operator<=(const CString& a, const char* b)
{
    return a.Compare(b) <= 0;
}
bool operator<=(const char* a, const CString& b)
{
    return b.Compare(a) >= 0;
}
bool operator>=(const CString& a, const CString& b)
{
    return a.Compare(b) >= 0;
}
bool operator>=(const CString& a, const char* b)
{
    return a.Compare(b) >= 0;
}
bool operator>=(const char* a, const CString& b)
{
    return b.Compare(a) <= 0;
}
