// Copying a text into a field of fixed size: at most size - 1 bytes, then the end mark; what does
// not fit is cut off. For a text whose source holds more than its destination keeps (an edit box's
// buffer into the shorter setting it edits), where the cut is the field's rule, not an accident.
#pragma once
#include <cstddef>
#include <cstring>

// The bytes copied; dst is empty when src is null. Nothing happens when size is 0.
inline size_t Qor_CopyText(char* dst, size_t size, const char* src)
{
    if (!dst || size == 0)
        return 0;
    size_t n = src ? strnlen(src, size - 1) : 0;
    if (n)
        memcpy(dst, src, n);
    dst[n] = 0;
    return n;
}

// The same into a character array, whose size is known.
template <size_t N> size_t Qor_CopyText(char (&dst)[N], const char* src) { return Qor_CopyText(dst, N, src); }
