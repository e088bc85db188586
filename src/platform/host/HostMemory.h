// Memory the game holds in bulk: archives mapped from their files instead of read into buffers,
// scratch buffers given back to the system between uses, and the allocator's free pages returned
// once start-up has loaded what it needs.
#pragma once
#include <cstddef>

namespace host {

// Maps a whole regular file read-only. False (nothing mapped) for a missing, empty or irregular
// file or one the system will not map; the caller then reads it instead. The mapping stays valid
// until UnmapFile, whatever happens to the file's name meanwhile.
bool MapFileReadOnly(const char* path, const void** data, size_t* size);
void UnmapFile(const void* data, size_t size);
// Lets the system take back the resident pages of a mapped file: they are read again from the file
// (normally still in the system's cache) when next touched, so the contents never change.
void ReleaseFilePages(const void* data, size_t size);

// Sets size bytes of private memory to zero, handing the whole pages among them back to the system
// (they come back as zero pages when next written).
void ZeroAndRelease(void* data, size_t size);

// Returns the allocator's free memory to the system.
void TrimHeap();
// The same, once more than bound bytes have been freed since the last return. Frames that draw
// much (a screen redrawn whole after a box closes, a grid spinning) leave the renderer's scratch
// blocks free in the middle of the heap, where the allocator keeps them resident. Cheap when
// nothing is due: it counts the free blocks.
void TrimHeapWhenFreed(size_t bound);

// Has every block of 128 KiB or more made as its own mapping and given back whole when freed. The
// allocator would otherwise raise that bound each time such a block is freed, so the pictures,
// textures and scratch buffers that come and go would stay in its heap: resident when reused,
// zeroed there by every calloc, and kept by the program after they are freed. Called first thing,
// before any library allocates.
void KeepLargeBlocksApart();

} // namespace host
