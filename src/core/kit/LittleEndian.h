// Fields as the saved games, the resource files and the party wire hold them: little-endian, written
// and read byte by byte, so the bytes are the same on any host and a field may sit at any offset.
// The Get/Put functions work on bytes the caller has already bounded; CLittleEndianReader reads a run
// of fields from bytes that came from outside and never reads past their end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

inline unsigned char* PutInt16(unsigned char* out, int value)
{
    uint16_t v = (uint16_t)value;
    out[0] = (unsigned char)v;
    out[1] = (unsigned char)(v >> 8);
    return out + 2;
}

inline unsigned char* PutInt32(unsigned char* out, int32_t value)
{
    uint32_t v = (uint32_t)value;
    out[0] = (unsigned char)v;
    out[1] = (unsigned char)(v >> 8);
    out[2] = (unsigned char)(v >> 16);
    out[3] = (unsigned char)(v >> 24);
    return out + 4;
}

inline unsigned char* PutInt64(unsigned char* out, int64_t value)
{
    uint64_t v = (uint64_t)value;
    for (int i = 0; i < 8; ++i)
        out[i] = (unsigned char)(v >> (8 * i));
    return out + 8;
}

inline uint16_t GetUInt16(const unsigned char* in)
{
    return (uint16_t)((unsigned)in[0] | (unsigned)in[1] << 8);
}

inline int16_t GetInt16(const unsigned char* in)
{
    return (int16_t)GetUInt16(in);
}

inline uint32_t GetUInt32(const unsigned char* in)
{
    return (uint32_t)in[0] | (uint32_t)in[1] << 8 | (uint32_t)in[2] << 16 | (uint32_t)in[3] << 24;
}

inline int32_t GetInt32(const unsigned char* in)
{
    return (int32_t)GetUInt32(in);
}

inline uint64_t GetUInt64(const unsigned char* in)
{
    return (uint64_t)GetUInt32(in) | (uint64_t)GetUInt32(in + 4) << 32;
}

inline int64_t GetInt64(const unsigned char* in)
{
    return (int64_t)GetUInt64(in);
}

// Reads fields in order from length bytes at data. A read that would run past the end reads nothing,
// gives 0 (or an empty text) and fails the reader; every read after a failure fails too, so a caller
// reads a whole record and asks Failed() once. Null data reads as no bytes.
class CLittleEndianReader {
public:
    CLittleEndianReader(const void* data, size_t length)
        : m_pCursor(data ? (const unsigned char*)data : NoBytes())
        , m_pEnd(data ? (const unsigned char*)data + length : NoBytes())
    {
    }
    // Over the bytes from data up to end (an end before data reads as no bytes).
    CLittleEndianReader(const unsigned char* data, const unsigned char* end)
        : m_pCursor(data ? data : NoBytes())
        , m_pEnd(data && end > data ? end : m_pCursor)
    {
    }

    uint8_t GetUInt8()
    {
        const unsigned char* p = Take(1);
        return p ? p[0] : 0;
    }
    uint16_t GetUInt16()
    {
        const unsigned char* p = Take(2);
        return p ? ::GetUInt16(p) : 0;
    }
    int16_t GetInt16() { return (int16_t)GetUInt16(); }
    uint32_t GetUInt32()
    {
        const unsigned char* p = Take(4);
        return p ? ::GetUInt32(p) : 0;
    }
    int32_t GetInt32() { return (int32_t)GetUInt32(); }
    uint64_t GetUInt64()
    {
        const unsigned char* p = Take(8);
        return p ? ::GetUInt64(p) : 0;
    }
    int64_t GetInt64() { return (int64_t)GetUInt64(); }
    // Copies the next size bytes to out; false (out left as it was) when fewer are left.
    bool GetBytes(void* out, size_t size)
    {
        const unsigned char* p = Take(size);
        if (!p)
            return false;
        if (size)
            memcpy(out, p, size);
        return true;
    }
    // The next size bytes where they lie, or nullptr when fewer are left.
    const unsigned char* GetSpan(size_t size) { return Take(size); }
    // A text ended by a zero byte, where it lies (the zero passed); "" and a failure when no zero
    // comes before the end.
    const char* GetText()
    {
        const unsigned char* nul = nullptr;
        if (!m_bFailed && m_pEnd > m_pCursor)
            nul = (const unsigned char*)memchr(m_pCursor, 0, (size_t)(m_pEnd - m_pCursor));
        if (!nul) {
            m_bFailed = true;
            return "";
        }
        const char* text = (const char*)m_pCursor;
        m_pCursor = nul + 1;
        return text;
    }
    bool Skip(size_t size) { return Take(size) != nullptr; }

    size_t Left() const { return m_bFailed ? 0 : (size_t)(m_pEnd - m_pCursor); }
    const unsigned char* Cursor() const { return m_pCursor; }
    bool Failed() const { return m_bFailed; }

private:
    static const unsigned char* NoBytes()
    {
        static const unsigned char s_none = 0;
        return &s_none;
    }
    const unsigned char* Take(size_t size)
    {
        if (m_bFailed || Left() < size) {
            m_bFailed = true;
            return nullptr;
        }
        const unsigned char* p = m_pCursor;
        m_pCursor += size;
        return p;
    }

    const unsigned char* m_pCursor;
    const unsigned char* m_pEnd;
    bool m_bFailed = false;
};
