// CArray and CPtrArray: the growable arrays of the engine (image-set frames, animation commands,
// planes, RLE rows) and of the display manager (modes, attached surfaces). Elements are moved as
// raw bytes when the block is replaced, so a CString element moves without touching its count.
#pragma once
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/win/Object.h"

// New elements are cleared to zero bytes and then constructed in place.
template <typename TYPE> void ConstructElements(TYPE* elements, int count)
{
    memset((void*)elements, 0, (size_t)count * sizeof(TYPE));
    for (int i = 0; i < count; i++)
        ::new ((void*)(elements + i)) TYPE;
}

template <typename TYPE> void DestructElements(TYPE* elements, int count)
{
    for (int i = 0; i < count; i++)
        elements[i].~TYPE();
}

// Pointer elements own nothing: destroying them does nothing.
template <> inline void DestructElements<void*>(void**, int) { }

template <typename TYPE, typename ARG_TYPE> class CArray : public CObject {
public:
    CArray()
        : m_pData(nullptr)
        , m_nSize(0)
        , m_nMaxSize(0)
        , m_nGrowBy(0)
    {
    }
    ~CArray();
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;

    int GetSize() const { return m_nSize; }
    TYPE GetAt(int i) const { return m_pData[i]; }
    void SetAt(int i, ARG_TYPE value) { m_pData[i] = value; }
    TYPE& ElementAt(int i) { return m_pData[i]; }
    TYPE& operator[](int i) { return m_pData[i]; }
    const TYPE& operator[](int i) const { return m_pData[i]; }
    TYPE* GetData() { return m_pData; }

    // growBy -1 keeps the current step; 0 selects the automatic one.
    void SetSize(int n, int growBy = -1);
    void SetAtGrow(int i, ARG_TYPE value);
    int Add(ARG_TYPE value);
    void InsertAt(int i, ARG_TYPE value, int count = 1);
    void RemoveAt(int i, int count = 1);
    void RemoveAll() { SetSize(0); }

protected:
    TYPE* m_pData;
    int m_nSize;
    int m_nMaxSize;
    int m_nGrowBy;
};

template <typename TYPE, typename ARG_TYPE> CArray<TYPE, ARG_TYPE>::~CArray()
{
    if (m_pData) {
        DestructElements<TYPE>(m_pData, m_nSize);
        delete[] reinterpret_cast<char*>(m_pData);
    }
}

template <typename TYPE, typename ARG_TYPE> void CArray<TYPE, ARG_TYPE>::SetSize(int n, int growBy)
{
    if (n < 0) {
        fprintf(stderr, "CArray::SetSize: negative size %d ignored\n", n);
        return;
    }
    if (growBy != -1)
        m_nGrowBy = growBy;

    if (n == 0) {
        if (m_pData) {
            DestructElements<TYPE>(m_pData, m_nSize);
            delete[] reinterpret_cast<char*>(m_pData);
        }
        m_pData = nullptr;
        m_nSize = m_nMaxSize = 0;
    } else if (!m_pData) {
        // A first block holds exactly what was asked for.
        m_pData = reinterpret_cast<TYPE*>(new char[(size_t)n * sizeof(TYPE)]);
        ConstructElements<TYPE>(m_pData, n);
        m_nSize = m_nMaxSize = n;
    } else if (n <= m_nMaxSize) {
        if (n > m_nSize)
            ConstructElements<TYPE>(m_pData + m_nSize, n - m_nSize);
        else if (n < m_nSize)
            DestructElements<TYPE>(m_pData + n, m_nSize - n);
        m_nSize = n;
    } else {
        int step = m_nGrowBy;
        if (step == 0) {
            step = m_nSize / 8;
            step = step < 4 ? 4 : (step > 1024 ? 1024 : step);
        }
        int newMax = m_nMaxSize + step;
        if (n > newMax)
            newMax = n;
        TYPE* data = reinterpret_cast<TYPE*>(new char[(size_t)newMax * sizeof(TYPE)]);
        memcpy((void*)data, (const void*)m_pData, (size_t)m_nSize * sizeof(TYPE));
        ConstructElements<TYPE>(data + m_nSize, n - m_nSize);
        delete[] reinterpret_cast<char*>(m_pData);
        m_pData = data;
        m_nSize = n;
        m_nMaxSize = newMax;
    }
}

template <typename TYPE, typename ARG_TYPE> void CArray<TYPE, ARG_TYPE>::SetAtGrow(int i, ARG_TYPE value)
{
    if (i >= m_nSize)
        SetSize(i + 1);
    m_pData[i] = value;
}

template <typename TYPE, typename ARG_TYPE> int CArray<TYPE, ARG_TYPE>::Add(ARG_TYPE value)
{
    int i = m_nSize;
    SetAtGrow(i, value);
    return i;
}

template <typename TYPE, typename ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(int i, ARG_TYPE value, int count)
{
    if (count <= 0 || i < 0)
        return;
    if (i >= m_nSize) {
        SetSize(i + count);
    } else {
        int oldSize = m_nSize;
        SetSize(m_nSize + count);
        DestructElements<TYPE>(m_pData + oldSize, count);
        memmove(
            (void*)(m_pData + i + count), (const void*)(m_pData + i), (size_t)(oldSize - i) * sizeof(TYPE));
        ConstructElements<TYPE>(m_pData + i, count);
    }
    for (int k = 0; k < count; k++)
        m_pData[i + k] = value;
}

template <typename TYPE, typename ARG_TYPE> void CArray<TYPE, ARG_TYPE>::RemoveAt(int i, int count)
{
    // A range running past the end would destroy elements that are not there: keep to the array.
    if (i < 0 || i >= m_nSize || count <= 0)
        return;
    if (count > m_nSize - i)
        count = m_nSize - i;
    DestructElements<TYPE>(m_pData + i, count);
    int moved = m_nSize - (i + count);
    if (moved > 0)
        memmove((void*)(m_pData + i), (const void*)(m_pData + i + count), (size_t)moved * sizeof(TYPE));
    m_nSize -= count;
}

// The untyped pointer array, with the bulk operations the display manager uses.
class CPtrArray : public CArray<void*, void*> {
public:
    using CArray<void*, void*>::InsertAt;
    // Inserts every element of other at i, in order.
    void InsertAt(int i, CPtrArray* other);
    // Appends other's elements; returns the old size.
    int Append(const CPtrArray& other);
    void Copy(const CPtrArray& other);
    // Moves the elements into a block of exactly their number (none when empty).
    void FreeExtra();
};
