// The link surgery shared by the game's intrusive list families. Each family keeps its own item
// and head types; the head acts as the predecessor of the first member and the successor of the
// last one, so every operation updates either a neighbour or the head's first or last pointer.
#pragma once

namespace qorlist {

template <typename Item> void LinkFirst(Item*& first, Item*& last, Item* item)
{
    item->m_pPrev = nullptr;
    item->m_pNext = first;
    if (first)
        first->m_pPrev = item;
    else
        last = item;
    first = item;
}

template <typename Item> void LinkLast(Item*& first, Item*& last, Item* item)
{
    item->m_pNext = nullptr;
    item->m_pPrev = last;
    if (last)
        last->m_pNext = item;
    else
        first = item;
    last = item;
}

// After pos; a null pos means at the front.
template <typename Item> void LinkAfter(Item*& first, Item*& last, Item* pos, Item* item)
{
    if (!pos) {
        LinkFirst(first, last, item);
        return;
    }
    item->m_pPrev = pos;
    item->m_pNext = pos->m_pNext;
    if (pos->m_pNext)
        pos->m_pNext->m_pPrev = item;
    else
        last = item;
    pos->m_pNext = item;
}

// Before pos; a null pos means at the end.
template <typename Item> void LinkBefore(Item*& first, Item*& last, Item* pos, Item* item)
{
    if (!pos) {
        LinkLast(first, last, item);
        return;
    }
    item->m_pNext = pos;
    item->m_pPrev = pos->m_pPrev;
    if (pos->m_pPrev)
        pos->m_pPrev->m_pNext = item;
    else
        first = item;
    pos->m_pPrev = item;
}

// The item keeps its stale links; nothing checks that it belongs to this list.
template <typename Item> void Unlink(Item*& first, Item*& last, Item* item)
{
    if (item->m_pPrev)
        item->m_pPrev->m_pNext = item->m_pNext;
    else
        first = item->m_pNext;
    if (item->m_pNext)
        item->m_pNext->m_pPrev = item->m_pPrev;
    else
        last = item->m_pPrev;
}

} // namespace qorlist
