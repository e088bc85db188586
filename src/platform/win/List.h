// CObList and CPtrList: the doubly linked lists of object and untyped pointers that the engine's
// object managers and the display manager keep. Nodes come from CPlex blocks and are recycled
// through a free list; the lists never own what their elements point to.
#pragma once
#include "platform/win/Object.h"
#include "platform/win/Plex.h"

// The one implementation behind both lists; TYPE is CObject* or void*.
template <typename TYPE> class CPointerList : public CObject {
public:
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };

    explicit CPointerList(int blockSize = 10);
    ~CPointerList();
    CPointerList(const CPointerList&) = delete;
    CPointerList& operator=(const CPointerList&) = delete;

    int GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    TYPE& GetHead() { return m_pNodeHead->data; }
    TYPE& GetTail() { return m_pNodeTail->data; }

    POSITION GetHeadPosition() const { return (POSITION)m_pNodeHead; }
    POSITION GetTailPosition() const { return (POSITION)m_pNodeTail; }
    TYPE& GetNext(POSITION& pos) const;
    TYPE& GetPrev(POSITION& pos) const;
    TYPE& GetAt(POSITION pos) const { return ((CNode*)pos)->data; }

    POSITION AddHead(TYPE element);
    POSITION AddTail(TYPE element);
    // Every element of the other list, in its order, in front of or behind this list's.
    void AddHead(CPointerList* other);
    void AddTail(CPointerList* other);
    TYPE RemoveHead();
    TYPE RemoveTail();
    POSITION InsertBefore(POSITION pos, TYPE element);
    POSITION InsertAfter(POSITION pos, TYPE element);
    void RemoveAt(POSITION pos);
    POSITION FindIndex(int i) const;
    // The first match behind after (from the head when after is null); never after itself.
    POSITION Find(TYPE element, POSITION after = nullptr) const;
    void RemoveAll();

private:
    CNode* NewNode(CNode* prev, CNode* next);
    void FreeNode(CNode* node);

    CNode* m_pNodeHead;
    CNode* m_pNodeTail;
    int m_nCount;
    CNode* m_pNodeFree;
    CPlex* m_pBlocks;
    int m_nBlockSize;
};

class CObList : public CPointerList<CObject*> {
public:
    explicit CObList(int blockSize = 10)
        : CPointerList<CObject*>(blockSize)
    {
    }
};

class CPtrList : public CPointerList<void*> {
public:
    explicit CPtrList(int blockSize = 10)
        : CPointerList<void*>(blockSize)
    {
    }
};
