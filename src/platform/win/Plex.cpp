// CPlex: one array-new block per call; blocks are only ever freed as a whole chain.
#include "platform/win/Plex.h"

#include <cstddef>

CPlex* CPlex::Create(CPlex*& head, unsigned int count, unsigned int elementSize)
{
    char* block = new char[sizeof(CPlex) + (size_t)count * elementSize];
    CPlex* p = reinterpret_cast<CPlex*>(block);
    p->m_pNext = head;
    head = p;
    return p;
}

void CPlex::FreeDataChain()
{
    CPlex* p = this;
    while (p) {
        CPlex* next = p->m_pNext;
        delete[] reinterpret_cast<char*>(p);
        p = next;
    }
}
