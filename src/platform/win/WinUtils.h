// Small Windows-shaped helpers the game and its library call: a terminating string copy, byte-order
// conversion of little-endian file data, the cursor flag, movable memory handles, thread ids and
// colour records.
#pragma once
#include "platform/win/WinTypes.h"

// Copies like strncpy (at most n bytes, the rest of n filled with NULs) and then always terminates at
// dst[n - 1]. Returns dst. n must be at least 1.
char* qor_strncpy(char* dst, const char* src, unsigned long n);

// A value read little-endian from a file or buffer, in the host's order.
WORD swap2bytes(WORD v);
DWORD swap4bytes(DWORD v);

// One shown/hidden flag, initially shown; no nesting count.
void ShowCursor(bool show);
bool IsCursorShown();

// A cursor shape a caller hands around; null is the standard arrow. The host draws the desktop's
// own arrow whatever is set; the handle is kept so that the caller's choice can be read back.
struct OpaqueCursor;
typedef OpaqueCursor* HCURSOR;
// Returns the cursor set before.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

enum {
    GMEM_MOVEABLE = 0x0002,
    GMEM_ZEROINIT = 0x0040,
};

// Only movable memory is provided: a handle (zero-filled with GMEM_ZEROINIT); null without
// GMEM_MOVEABLE or when there is no memory.
HANDLE GlobalAlloc(DWORD flags, DWORD size);
// The memory of a handle from GlobalAlloc; any other pointer comes back unchanged; null stays null.
void* GlobalLock(HANDLE h);
// Frees a handle from GlobalAlloc (other pointers were never this layer's and are left alone).
// Returns null.
HANDLE GlobalFree(HANDLE h);
void ZeroMemory(void* p, DWORD n);

// The calling thread's id.
DWORD GetCurrentThreadId();

// A colour with 16-bit channels.
struct RGBColor {
    WORD red;
    WORD green;
    WORD blue;
};

// A Windows colour 0x00BBGGRR as 16-bit channels (each 8-bit value times 256).
void COLORREFToRGB(COLORREF c, RGBColor* out);
