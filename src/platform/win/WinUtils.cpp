// Movable memory is a handle that points at a block; the live handles are remembered so that
// GlobalLock can tell a handle from a plain pointer.
#include "platform/win/WinUtils.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <unistd.h>

namespace {

bool s_bCursorShown = true;
HCURSOR s_hCursor = nullptr; // null: the standard arrow

struct MemHandle {
    void* pMemory;
};

std::mutex s_handleLock;
std::set<void*>& Handles()
{
    static std::set<void*> s_handles;
    return s_handles;
}

bool HostIsLittleEndian()
{
    DWORD probe = 0x02000001;
    BYTE first;
    memcpy(&first, &probe, 1);
    return first == 1;
}

} // namespace

char* qor_strncpy(char* dst, const char* src, unsigned long n)
{
    strncpy(dst, src, n);
    dst[n - 1] = 0;
    return dst;
}

WORD swap2bytes(WORD v)
{
    if (HostIsLittleEndian())
        return v;
    return (WORD)((v >> 8) | (v << 8));
}

DWORD swap4bytes(DWORD v)
{
    if (HostIsLittleEndian())
        return v;
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

void ShowCursor(bool show)
{
    s_bCursorShown = show;
}

bool IsCursorShown()
{
    return s_bCursorShown;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old = s_hCursor;
    s_hCursor = cursor;
    return old;
}

HCURSOR GetCursor()
{
    return s_hCursor;
}

HANDLE GlobalAlloc(DWORD flags, DWORD size)
{
    if (!(flags & GMEM_MOVEABLE))
        return nullptr;
    MemHandle* h = static_cast<MemHandle*>(malloc(sizeof(MemHandle)));
    if (!h)
        return nullptr;
    // A zero-sized block still gets memory of its own, so the handle always has something to lock.
    h->pMemory = (flags & GMEM_ZEROINIT) ? calloc(size ? size : 1, 1) : malloc(size ? size : 1);
    if (!h->pMemory) {
        free(h);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(s_handleLock);
    Handles().insert(h);
    return h;
}

void* GlobalLock(HANDLE h)
{
    std::lock_guard<std::mutex> lock(s_handleLock);
    if (h && Handles().count(h))
        return static_cast<MemHandle*>(h)->pMemory;
    return h;
}

HANDLE GlobalFree(HANDLE h)
{
    std::lock_guard<std::mutex> lock(s_handleLock);
    if (h && Handles().erase(h)) {
        free(static_cast<MemHandle*>(h)->pMemory);
        free(h);
    }
    return nullptr;
}

void ZeroMemory(void* p, DWORD n)
{
    memset(p, 0, n);
}

DWORD GetCurrentThreadId()
{
    return (DWORD)gettid();
}

void COLORREFToRGB(COLORREF c, RGBColor* out)
{
    out->red = (WORD)((c & 0xFF) * 256);
    out->green = (WORD)(c & 0xFF00);
    out->blue = (WORD)(((c >> 16) & 0xFF) * 256);
}
