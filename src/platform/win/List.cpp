// The pointer lists: node blocks, the free list and the link surgery at a position. An emptied
// list gives back all of its blocks, so a list that fills and drains does not hold memory.
#include "platform/win/List.h"

// Keeps pointers in a doubly linked list whose nodes are cut from blocks and recycled through a
// singly linked free list. Adding takes a node from NewNode, which sets only that node's own links
// and the count; the caller then patches the neighbours or the head and tail. Removal runs through
// RemoveAt, which unlinks, and FreeNode, which recycles. A POSITION is a node's address, so it
// survives changes to other elements and ends with its own.
template <typename TYPE>
CPointerList<TYPE>::CPointerList(int blockSize)
    : m_pNodeHead(nullptr)
    , m_pNodeTail(nullptr)
    , m_nCount(0)
    , m_pNodeFree(nullptr)
    , m_pBlocks(nullptr)
    , m_nBlockSize(blockSize > 0 ? blockSize : 10)
{
}

template <typename TYPE> CPointerList<TYPE>::~CPointerList()
{
    RemoveAll();
}

// Drops the nodes without visiting them, as they hold only plain pointers. The free list must be
// cleared too, because its nodes lie in the same blocks.
template <typename TYPE> void CPointerList<TYPE>::RemoveAll()
{
    m_pNodeHead = nullptr;
    m_pNodeTail = nullptr;
    m_nCount = 0;
    m_pNodeFree = nullptr;
    if (m_pBlocks)
        m_pBlocks->FreeDataChain();
    m_pBlocks = nullptr;
}

template <typename TYPE>
typename CPointerList<TYPE>::CNode* CPointerList<TYPE>::NewNode(CNode* prev, CNode* next)
{
    if (!m_pNodeFree) {
        CPlex* block = CPlex::Create(m_pBlocks, (unsigned int)m_nBlockSize, sizeof(CNode));
        // Pushed last to first, so nodes are handed out in the block's address order.
        CNode* node = static_cast<CNode*>(block->data()) + m_nBlockSize - 1;
        for (int i = m_nBlockSize - 1; i >= 0; i--, node--) {
            node->pNext = m_pNodeFree;
            m_pNodeFree = node;
        }
    }
    CNode* node = m_pNodeFree;
    m_pNodeFree = node->pNext;
    node->pPrev = prev;
    node->pNext = next;
    node->data = nullptr;
    m_nCount++;
    return node;
}

template <typename TYPE> void CPointerList<TYPE>::FreeNode(CNode* node)
{
    node->pNext = m_pNodeFree;
    m_pNodeFree = node;
    m_nCount--;
    // Frees the blocks, this node's included, so the node must be unlinked and its data copied out
    // before it gets here.
    if (m_nCount == 0)
        RemoveAll();
}

// Moves pos on before returning, so the element just returned may be removed without breaking the
// walk. pos must not be null on entry and becomes null after the tail.
template <typename TYPE> TYPE& CPointerList<TYPE>::GetNext(POSITION& pos) const
{
    CNode* node = (CNode*)pos;
    pos = (POSITION)node->pNext;
    return node->data;
}

template <typename TYPE> TYPE& CPointerList<TYPE>::GetPrev(POSITION& pos) const
{
    CNode* node = (CNode*)pos;
    pos = (POSITION)node->pPrev;
    return node->data;
}

template <typename TYPE> POSITION CPointerList<TYPE>::AddHead(TYPE element)
{
    CNode* node = NewNode(nullptr, m_pNodeHead);
    node->data = element;
    if (m_pNodeHead)
        m_pNodeHead->pPrev = node;
    else
        m_pNodeTail = node;
    m_pNodeHead = node;
    return (POSITION)node;
}

template <typename TYPE> POSITION CPointerList<TYPE>::AddTail(TYPE element)
{
    CNode* node = NewNode(m_pNodeTail, nullptr);
    node->data = element;
    if (m_pNodeTail)
        m_pNodeTail->pNext = node;
    else
        m_pNodeHead = node;
    m_pNodeTail = node;
    return (POSITION)node;
}

template <typename TYPE> void CPointerList<TYPE>::AddHead(CPointerList* other)
{
    // Read every element before linking any: the other list may be this one.
    int n = other->m_nCount;
    // Starting at the tail keeps the other list's order: to put 3, 4 in front of 1, 2, first 4 and
    // then 3 goes in, giving 3, 4, 1, 2.
    CNode* node = other->m_pNodeTail;
    for (int i = 0; i < n; i++, node = node->pPrev)
        AddHead(node->data);
}

template <typename TYPE> void CPointerList<TYPE>::AddTail(CPointerList* other)
{
    // Taken once, before anything is added: when a list is appended to itself, a walk to the null
    // end would keep meeting the nodes it adds.
    int n = other->m_nCount;
    CNode* node = other->m_pNodeHead;
    for (int i = 0; i < n; i++, node = node->pNext)
        AddTail(node->data);
}

template <typename TYPE> TYPE CPointerList<TYPE>::RemoveHead()
{
    CNode* node = m_pNodeHead;
    // Copied first because RemoveAt gives back the node's block when this is the last element. The
    // list must not be empty.
    TYPE element = node->data;
    RemoveAt((POSITION)node);
    return element;
}

template <typename TYPE> TYPE CPointerList<TYPE>::RemoveTail()
{
    CNode* node = m_pNodeTail;
    TYPE element = node->data;
    RemoveAt((POSITION)node);
    return element;
}

template <typename TYPE> POSITION CPointerList<TYPE>::InsertBefore(POSITION pos, TYPE element)
{
    if (!pos)
        return AddHead(element);
    CNode* old = (CNode*)pos;
    CNode* node = NewNode(old->pPrev, old);
    node->data = element;
    // old->pPrev still names the former neighbour here; it may be redirected to the new node only
    // after this.
    if (old->pPrev)
        old->pPrev->pNext = node;
    else
        m_pNodeHead = node;
    old->pPrev = node;
    return (POSITION)node;
}

template <typename TYPE> POSITION CPointerList<TYPE>::InsertAfter(POSITION pos, TYPE element)
{
    if (!pos)
        return AddTail(element);
    CNode* old = (CNode*)pos;
    CNode* node = NewNode(old, old->pNext);
    node->data = element;
    if (old->pNext)
        old->pNext->pPrev = node;
    else
        m_pNodeTail = node;
    old->pNext = node;
    return (POSITION)node;
}

template <typename TYPE> void CPointerList<TYPE>::RemoveAt(POSITION pos)
{
    CNode* node = (CNode*)pos;
    if (node == m_pNodeHead)
        m_pNodeHead = node->pNext;
    else
        node->pPrev->pNext = node->pNext;
    if (node == m_pNodeTail)
        m_pNodeTail = node->pPrev;
    else
        node->pNext->pPrev = node->pPrev;
    FreeNode(node);
}

template <typename TYPE> POSITION CPointerList<TYPE>::FindIndex(int i) const
{
    if (i < 0 || i >= m_nCount)
        return nullptr;
    CNode* node = m_pNodeHead;
    while (i-- > 0)
        node = node->pNext;
    return (POSITION)node;
}

template <typename TYPE> POSITION CPointerList<TYPE>::Find(TYPE element, POSITION after) const
{
    CNode* node = after ? ((CNode*)after)->pNext : m_pNodeHead;
    for (; node; node = node->pNext) {
        if (node->data == element)
            return (POSITION)node;
    }
    return nullptr;
}

template class CPointerList<CObject*>;
template class CPointerList<void*>;
