// The hash maps: associations come from CPlex blocks through a free list; the bucket table is made
// on the first insertion and, with the blocks, given back when the last key goes.
#include "platform/win/Map.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Implements chained hash maps, one template for string keys and a separate class for pointer
// keys. A key's hash modulo the table size picks a bucket, and GetAssocAt searches that bucket's
// chain for both lookups and insertions. operator[] adds a missing key at the front of its chain,
// while RemoveKey unlinks an association before FreeAssoc recycles it. The table never grows by
// itself, so chains lengthen with the count unless InitHashTable sets a larger size, which empties
// the map.
const unsigned int kDefaultTableSize = 17;

} // namespace

// The arithmetic is unsigned and wraps on long keys. "AB" gives 65 * 33 + 66 = 2211, which is
// bucket 1 of 17. A byte of 128 or more counts as negative, so 0xE9 adds -23. Null hashes to 0
// like the empty string, in step with the maps treating the two as one key.
unsigned int HashStringKey(const char* key)
{
    unsigned int h = 0;
    if (!key)
        return 0;
    for (const char* p = key; *p; p++)
        h = h * 33u + (unsigned int)(int)(signed char)*p;
    return h;
}

// Drops the low four bits, so 0x1230 gives 0x123 = 291, bucket 2 of 17. Addresses within the same
// 16 bytes share a hash, and the chain search tells them apart by the full pointer.
unsigned int HashPtrKey(void* key)
{
    return (unsigned int)((uintptr_t)key >> 4);
}

// ---- string-keyed maps

template <typename VALUE>
CMapStringTo<VALUE>::CMapStringTo(int blockSize)
    : m_pHashTable(nullptr)
    , m_nHashTableSize(kDefaultTableSize)
    , m_nCount(0)
    , m_pFreeList(nullptr)
    , m_pBlocks(nullptr)
    , m_nBlockSize(blockSize > 0 ? blockSize : 10)
{
}

template <typename VALUE> CMapStringTo<VALUE>::~CMapStringTo()
{
    RemoveAll();
}

template <typename VALUE> void CMapStringTo<VALUE>::RemoveAll()
{
    if (m_pHashTable) {
        // Only associations linked in a bucket hold constructed keys and values; slots on the free
        // list were already destroyed or never built. This walk must therefore come before the
        // blocks are freed, and with the table size the chains were built for.
        for (unsigned int b = 0; b < m_nHashTableSize; b++) {
            for (CAssoc* a = m_pHashTable[b]; a; a = a->pNext)
                a->~CAssoc();
        }
        delete[] m_pHashTable;
    }
    m_pHashTable = nullptr;
    m_nCount = 0;
    m_pFreeList = nullptr;
    if (m_pBlocks)
        m_pBlocks->FreeDataChain();
    m_pBlocks = nullptr;
}

template <typename VALUE> void CMapStringTo<VALUE>::InitHashTable(unsigned int n, bool allocNow)
{
    // A size of 0 would make every later bucket calculation divide by zero. The map keeps its
    // contents and its old table.
    if (n == 0) {
        fprintf(stderr, "CMapStringTo::InitHashTable: a table of 0 buckets refused\n");
        return;
    }
    // Associations still held would be unreachable from the new table: release them properly.
    if (m_nCount > 0)
        RemoveAll();
    delete[] m_pHashTable;
    m_pHashTable = nullptr;
    // Without allocNow only the size is recorded, and the first insertion makes the table with it.
    if (allocNow)
        m_pHashTable = new CAssoc*[n]();
    m_nHashTableSize = n;
}

template <typename VALUE> typename CMapStringTo<VALUE>::CAssoc* CMapStringTo<VALUE>::NewAssoc()
{
    if (!m_pFreeList) {
        CPlex* block = CPlex::Create(m_pBlocks, (unsigned int)m_nBlockSize, sizeof(CAssoc));
        CAssoc* slot = static_cast<CAssoc*>(block->data()) + m_nBlockSize - 1;
        for (int i = m_nBlockSize - 1; i >= 0; i--, slot--) {
            slot->pNext = m_pFreeList;
            m_pFreeList = slot;
        }
    }
    CAssoc* assoc = m_pFreeList;
    m_pFreeList = assoc->pNext;
    m_nCount++;
    // Raw block memory becomes an association with an empty key and a zero or empty value.
    CAssoc* fresh = ::new ((void*)assoc) CAssoc();
    return fresh;
}

// The caller must have unlinked the association already: if it was the last one, RemoveAll walks
// the buckets and would destroy it a second time. The free-list link is written after the
// destructor, when the slot is raw memory again.
template <typename VALUE> void CMapStringTo<VALUE>::FreeAssoc(CAssoc* assoc)
{
    assoc->~CAssoc();
    assoc->pNext = m_pFreeList;
    m_pFreeList = assoc;
    m_nCount--;
    if (m_nCount == 0)
        RemoveAll();
}

template <typename VALUE>
typename CMapStringTo<VALUE>::CAssoc* CMapStringTo<VALUE>::GetAssocAt(
    const char* key, unsigned int& bucket) const
{
    if (!key)
        key = "";
    // Set even when there is no table or no match, because operator[] files the new association
    // under this bucket.
    bucket = HashStringKey(key) % m_nHashTableSize;
    if (!m_pHashTable)
        return nullptr;
    for (CAssoc* a = m_pHashTable[bucket]; a; a = a->pNext) {
        if (strcmp(a->key, key) == 0)
            return a;
    }
    return nullptr;
}

template <typename VALUE> bool CMapStringTo<VALUE>::Lookup(const char* key, VALUE& value) const
{
    unsigned int bucket;
    CAssoc* a = GetAssocAt(key, bucket);
    if (!a)
        return false;
    value = a->value;
    return true;
}

template <typename VALUE> bool CMapStringTo<VALUE>::LookupKey(const char* key, const char*& stored) const
{
    unsigned int bucket;
    CAssoc* a = GetAssocAt(key, bucket);
    if (!a)
        return false;
    stored = a->key;
    return true;
}

// The returned reference stays good while the key is in the map, since later insertions do not
// move associations. Merely reading a missing key through it adds that key.
template <typename VALUE> VALUE& CMapStringTo<VALUE>::operator[](const char* key)
{
    unsigned int bucket;
    CAssoc* a = GetAssocAt(key, bucket);
    if (a)
        return a->value;
    if (!m_pHashTable)
        m_pHashTable = new CAssoc*[m_nHashTableSize]();
    a = NewAssoc();
    a->nHashValue = bucket;
    a->key = key ? key : "";
    a->pNext = m_pHashTable[bucket];
    m_pHashTable[bucket] = a;
    return a->value;
}

template <typename VALUE> bool CMapStringTo<VALUE>::RemoveKey(const char* key)
{
    if (!m_pHashTable)
        return false;
    if (!key)
        key = "";
    // prev points at the link that leads to a, be it the bucket head or a predecessor's pNext, so
    // both cases unlink with the same assignment.
    CAssoc** prev = &m_pHashTable[HashStringKey(key) % m_nHashTableSize];
    for (CAssoc* a = *prev; a; prev = &a->pNext, a = a->pNext) {
        if (strcmp(a->key, key) == 0) {
            *prev = a->pNext;
            FreeAssoc(a);
            return true;
        }
    }
    return false;
}

// Hands out the association at pos and moves pos to the next one, or to null at the end. With keys
// only in buckets 3 and 9, the first call returns the one in 3 and leaves pos on the one in 9. The
// key just returned may be removed before the next call. pos must not be null, which is what
// GetStartPosition gives for an empty map.
template <typename VALUE>
void CMapStringTo<VALUE>::GetNextAssoc(POSITION& pos, CString& key, VALUE& value) const
{
    CAssoc* a = (CAssoc*)pos;
    if (pos == BEFORE_START_POSITION) {
        a = nullptr;
        for (unsigned int b = 0; b < m_nHashTableSize && !a; b++)
            a = m_pHashTable[b];
    }
    key = a->key;
    value = a->value;
    CAssoc* next = a->pNext;
    for (unsigned int b = a->nHashValue + 1; !next && b < m_nHashTableSize; b++)
        next = m_pHashTable[b];
    pos = (POSITION)next;
}

template class CMapStringTo<CObject*>;
template class CMapStringTo<void*>;
template class CMapStringTo<CString>;

// ---- pointer-keyed map

CMapPtrToPtr::CMapPtrToPtr(int blockSize)
    : m_pHashTable(nullptr)
    , m_nHashTableSize(kDefaultTableSize)
    , m_nCount(0)
    , m_pFreeList(nullptr)
    , m_pBlocks(nullptr)
    , m_nBlockSize(blockSize > 0 ? blockSize : 10)
{
}

CMapPtrToPtr::~CMapPtrToPtr()
{
    RemoveAll();
}

void CMapPtrToPtr::RemoveAll()
{
    delete[] m_pHashTable;
    m_pHashTable = nullptr;
    m_nCount = 0;
    m_pFreeList = nullptr;
    if (m_pBlocks)
        m_pBlocks->FreeDataChain();
    m_pBlocks = nullptr;
}

void CMapPtrToPtr::InitHashTable(unsigned int n, bool allocNow)
{
    if (n == 0) {
        fprintf(stderr, "CMapPtrToPtr::InitHashTable: a table of 0 buckets refused\n");
        return;
    }
    if (m_nCount > 0)
        RemoveAll();
    delete[] m_pHashTable;
    m_pHashTable = nullptr;
    if (allocNow)
        m_pHashTable = new CAssoc*[n]();
    m_nHashTableSize = n;
}

CMapPtrToPtr::CAssoc* CMapPtrToPtr::NewAssoc()
{
    if (!m_pFreeList) {
        CPlex* block = CPlex::Create(m_pBlocks, (unsigned int)m_nBlockSize, sizeof(CAssoc));
        CAssoc* slot = static_cast<CAssoc*>(block->data()) + m_nBlockSize - 1;
        for (int i = m_nBlockSize - 1; i >= 0; i--, slot--) {
            slot->pNext = m_pFreeList;
            m_pFreeList = slot;
        }
    }
    CAssoc* assoc = m_pFreeList;
    m_pFreeList = assoc->pNext;
    m_nCount++;
    assoc->key = nullptr;
    assoc->value = nullptr;
    return assoc;
}

// Keys and values are plain pointers, so no destructor runs; the unlink-first rule still holds, as
// the last release frees the blocks.
void CMapPtrToPtr::FreeAssoc(CAssoc* assoc)
{
    assoc->pNext = m_pFreeList;
    m_pFreeList = assoc;
    m_nCount--;
    if (m_nCount == 0)
        RemoveAll();
}

CMapPtrToPtr::CAssoc* CMapPtrToPtr::GetAssocAt(void* key, unsigned int& bucket) const
{
    bucket = HashPtrKey(key) % m_nHashTableSize;
    if (!m_pHashTable)
        return nullptr;
    for (CAssoc* a = m_pHashTable[bucket]; a; a = a->pNext) {
        if (a->key == key)
            return a;
    }
    return nullptr;
}

bool CMapPtrToPtr::Lookup(void* key, void*& value) const
{
    unsigned int bucket;
    CAssoc* a = GetAssocAt(key, bucket);
    if (!a)
        return false;
    value = a->value;
    return true;
}

void* CMapPtrToPtr::GetValueAt(void* key) const
{
    unsigned int bucket;
    CAssoc* a = GetAssocAt(key, bucket);
    return a ? a->value : nullptr;
}

void*& CMapPtrToPtr::operator[](void* key)
{
    unsigned int bucket;
    CAssoc* a = GetAssocAt(key, bucket);
    if (a)
        return a->value;
    if (!m_pHashTable)
        m_pHashTable = new CAssoc*[m_nHashTableSize]();
    a = NewAssoc();
    a->key = key;
    a->pNext = m_pHashTable[bucket];
    m_pHashTable[bucket] = a;
    return a->value;
}

bool CMapPtrToPtr::RemoveKey(void* key)
{
    if (!m_pHashTable)
        return false;
    CAssoc** prev = &m_pHashTable[HashPtrKey(key) % m_nHashTableSize];
    for (CAssoc* a = *prev; a; prev = &a->pNext, a = a->pNext) {
        if (a->key == key) {
            *prev = a->pNext;
            FreeAssoc(a);
            return true;
        }
    }
    return false;
}

void CMapPtrToPtr::GetNextAssoc(POSITION& pos, void*& key, void*& value) const
{
    CAssoc* a = (CAssoc*)pos;
    if (pos == BEFORE_START_POSITION) {
        a = nullptr;
        for (unsigned int b = 0; b < m_nHashTableSize && !a; b++)
            a = m_pHashTable[b];
    }
    key = a->key;
    value = a->value;
    CAssoc* next = a->pNext;
    // These associations do not store their bucket, so it is worked out again from the key before
    // the search goes on to higher buckets.
    for (unsigned int b = HashPtrKey(a->key) % m_nHashTableSize + 1; !next && b < m_nHashTableSize; b++)
        next = m_pHashTable[b];
    pos = (POSITION)next;
}
