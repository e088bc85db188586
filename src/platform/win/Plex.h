// CPlex: the block allocator the lists and maps draw their nodes from. A container keeps a chain
// of blocks, recycles nodes through its own free list and frees the whole chain at once.
#pragma once

struct CPlex {
    CPlex* m_pNext;

    // The element room behind the link.
    void* data() { return this + 1; }

    // Allocates a block for count elements of elementSize bytes and links it in front of head.
    static CPlex* Create(CPlex*& head, unsigned int count, unsigned int elementSize);
    // Frees this block and every block after it.
    void FreeDataChain();
};
