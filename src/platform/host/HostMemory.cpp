// The memory services; see HostMemory.h.
#include "platform/host/HostMemory.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

size_t PageSize()
{
    static const size_t s_nPage = [] {
        long n = sysconf(_SC_PAGESIZE);
        return n > 0 ? (size_t)n : (size_t)4096;
    }();
    return s_nPage;
}

} // namespace

bool MapFileReadOnly(const char* path, const void** data, size_t* size)
{
    if (!path || !data || !size)
        return false;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    void* map = MAP_FAILED;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && (uint64_t)st.st_size <= SIZE_MAX)
        map = mmap(nullptr, (size_t)st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED)
        return false;
    // Items are read where they lie, not front to back.
    madvise(map, (size_t)st.st_size, MADV_RANDOM);
    *data = map;
    *size = (size_t)st.st_size;
    return true;
}

void UnmapFile(const void* data, size_t size)
{
    if (data && size)
        munmap(const_cast<void*>(data), size);
}

void ReleaseFilePages(const void* data, size_t size)
{
    // A read-only private mapping holds no pages of its own, so dropping them loses nothing.
    if (data && size)
        madvise(const_cast<void*>(data), size, MADV_DONTNEED);
}

void ZeroAndRelease(void* data, size_t size)
{
    if (!data || !size)
        return;
    uintptr_t begin = (uintptr_t)data, end = begin + size;
    size_t page = PageSize();
    uintptr_t first = (begin + page - 1) / page * page, last = end / page * page;
    if (first >= last) {
        memset(data, 0, size);
        return;
    }
    memset(data, 0, first - begin);
    memset((void*)last, 0, end - last);
    // Private anonymous pages read as zero once dropped; should the system refuse, they are
    // cleared by hand.
    if (madvise((void*)first, last - first, MADV_DONTNEED) != 0)
        memset((void*)first, 0, last - first);
}

namespace {

// The allocator's free bytes after the last return: what was free then is no longer resident.
size_t s_nFreeAfterTrim = 0;

size_t FreeBytes()
{
    return mallinfo2().fordblks;
}

} // namespace

void TrimHeap()
{
    malloc_trim(0);
    s_nFreeAfterTrim = FreeBytes();
}

void TrimHeapWhenFreed(size_t bound)
{
    size_t free = FreeBytes();
    // Free blocks taken again became resident again; only what is freed after counts.
    if (free < s_nFreeAfterTrim)
        s_nFreeAfterTrim = free;
    if (free - s_nFreeAfterTrim > bound)
        TrimHeap();
}

void KeepLargeBlocksApart()
{
    // Naming the bound also stops the allocator moving it as blocks are freed. The free top of the
    // heap is kept up to 8 MiB, as the moving bound kept it: the renderer takes and frees its scratch
    // blocks there every frame, and giving them back at each frame's end costs a frame a fifth more.
    // TrimHeapWhenFreed returns them once a frame's drawing is over for a while.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
}

} // namespace host
