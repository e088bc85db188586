// CPtrArray's bulk operations.
#include "platform/win/Array.h"

#include <vector>

void CPtrArray::InsertAt(int i, CPtrArray* other)
{
    if (!other || other->GetSize() == 0)
        return;
    // Inserting an array into itself reads the elements as they were before the insertion.
    std::vector<void*> items(other->m_pData, other->m_pData + other->m_nSize);
    // Opens the gap filled with copies of the first item; the loop then puts each item in its
    // place.
    InsertAt(i, items[0], (int)items.size());
    for (size_t k = 0; k < items.size(); k++)
        SetAt(i + (int)k, items[k]);
}

int CPtrArray::Append(const CPtrArray& other)
{
    int oldSize = m_nSize;
    // Read before SetSize because other may be this array: appending a two-element array to itself
    // must copy two elements, not four. Its m_pData is read afterwards, when the block may have
    // moved.
    int n = other.m_nSize;
    SetSize(oldSize + n);
    if (n > 0)
        memmove(m_pData + oldSize, other.m_pData, (size_t)n * sizeof(void*));
    return oldSize;
}

void CPtrArray::Copy(const CPtrArray& other)
{
    if (&other == this)
        return;
    SetSize(other.m_nSize);
    if (m_nSize > 0)
        memcpy(m_pData, other.m_pData, (size_t)m_nSize * sizeof(void*));
}

void CPtrArray::FreeExtra()
{
    if (m_nSize == m_nMaxSize)
        return;
    void** data = nullptr;
    if (m_nSize > 0) {
        // Allocated as char to match SetSize and the destructor, which release the block as a char
        // array.
        data = reinterpret_cast<void**>(new char[(size_t)m_nSize * sizeof(void*)]);
        memcpy(data, m_pData, (size_t)m_nSize * sizeof(void*));
    }
    delete[] reinterpret_cast<char*>(m_pData);
    m_pData = data;
    m_nMaxSize = m_nSize;
}
