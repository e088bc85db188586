// The hash maps the engine finds its named resources through: image sets, logics and palettes
// (CMapStringToOb), sounds and animations (CMapStringToPtr), and the dynamic-object manager's
// pointer tables (CMapPtrToPtr). Keys are case-sensitive; a map never owns what its values point
// to. The table has 17 buckets unless InitHashTable says otherwise, and is made on first insertion.
#pragma once
#include "platform/win/Object.h"
#include "platform/win/Plex.h"
#include "platform/win/String.h"

// The key hashes: h * 33 + byte over the text (bytes taken as signed), and the address >> 4.
unsigned int HashStringKey(const char* key);
unsigned int HashPtrKey(void* key);

// The one implementation behind the three string-keyed maps; VALUE is CObject*, void* or CString.
template <typename VALUE> class CMapStringTo : public CObject {
public:
    struct CAssoc {
        CAssoc* pNext;
        unsigned int nHashValue; // the bucket index, the hash already reduced by the table size
        CString key;
        VALUE value;
    };

    explicit CMapStringTo(int blockSize = 10);
    ~CMapStringTo();
    CMapStringTo(const CMapStringTo&) = delete;
    CMapStringTo& operator=(const CMapStringTo&) = delete;

    int GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    bool Lookup(const char* key, VALUE& value) const;
    // The map's own copy of the key text.
    bool LookupKey(const char* key, const char*& stored) const;
    // The key's value, added first (zero or empty) when missing.
    VALUE& operator[](const char* key);
    void SetAt(const char* key, VALUE value) { (*this)[key] = value; }
    bool RemoveKey(const char* key);
    void RemoveAll();
    POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }
    // Buckets in ascending order, the newest key first within a bucket.
    void GetNextAssoc(POSITION& pos, CString& key, VALUE& value) const;
    void InitHashTable(unsigned int n, bool allocNow = true);
    unsigned int GetHashTableSize() const { return m_nHashTableSize; }

private:
    CAssoc* NewAssoc();
    void FreeAssoc(CAssoc* assoc);
    CAssoc* GetAssocAt(const char* key, unsigned int& bucket) const;

    CAssoc** m_pHashTable;
    unsigned int m_nHashTableSize;
    int m_nCount;
    CAssoc* m_pFreeList;
    CPlex* m_pBlocks;
    int m_nBlockSize;
};

class CMapStringToOb : public CMapStringTo<CObject*> {
public:
    explicit CMapStringToOb(int blockSize = 10)
        : CMapStringTo<CObject*>(blockSize)
    {
    }
};

class CMapStringToPtr : public CMapStringTo<void*> {
public:
    explicit CMapStringToPtr(int blockSize = 10)
        : CMapStringTo<void*>(blockSize)
    {
    }
};

class CMapStringToString : public CMapStringTo<CString> {
public:
    explicit CMapStringToString(int blockSize = 10)
        : CMapStringTo<CString>(blockSize)
    {
    }
};

class CMapPtrToPtr : public CObject {
public:
    struct CAssoc {
        CAssoc* pNext;
        void* key;
        void* value;
    };

    explicit CMapPtrToPtr(int blockSize = 10);
    ~CMapPtrToPtr();
    CMapPtrToPtr(const CMapPtrToPtr&) = delete;
    CMapPtrToPtr& operator=(const CMapPtrToPtr&) = delete;

    int GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    bool Lookup(void* key, void*& value) const;
    // The value, or null when the key is absent.
    void* GetValueAt(void* key) const;
    void*& operator[](void* key);
    void SetAt(void* key, void* value) { (*this)[key] = value; }
    bool RemoveKey(void* key);
    void RemoveAll();
    POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }
    void GetNextAssoc(POSITION& pos, void*& key, void*& value) const;
    void InitHashTable(unsigned int n, bool allocNow = true);
    unsigned int GetHashTableSize() const { return m_nHashTableSize; }

private:
    CAssoc* NewAssoc();
    void FreeAssoc(CAssoc* assoc);
    CAssoc* GetAssocAt(void* key, unsigned int& bucket) const;

    CAssoc** m_pHashTable;
    unsigned int m_nHashTableSize;
    int m_nCount;
    CAssoc* m_pFreeList;
    CPlex* m_pBlocks;
    int m_nBlockSize;
};
