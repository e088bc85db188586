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

} // namespace host
