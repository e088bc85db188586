// The puzzle model's saved-game blocks hold 32-bit fields; they are written little-endian byte by
// byte so that a save file reads back the same on any host.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/kit/LittleEndian.h"

// The 1024 x 768 page the puzzle draws on, and how far beyond it a position read from a saved block
// may lie (tiles and letters fly in from off the page). A saved game is a file anyone can edit: a
// position further out would overflow the sums that place and draw its sprite.
const int kSavedPageWidth = 1024;
const int kSavedPageHeight = 768;
const int kSavedPageMargin = 1024;

inline bool SavedXOnPage(int x)
{
    return x >= -kSavedPageMargin && x <= kSavedPageWidth + kSavedPageMargin;
}

inline bool SavedYOnPage(int y)
{
    return y >= -kSavedPageMargin && y <= kSavedPageHeight + kSavedPageMargin;
}

// v held to lo..hi.
inline int SavedClamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

inline unsigned char* PutFloat(unsigned char* out, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return PutInt32(out, (int32_t)bits);
}

inline float GetFloat(const unsigned char* in)
{
    uint32_t bits = (uint32_t)GetInt32(in);
    float value;
    memcpy(&value, &bits, 4);
    return value;
}

// A boolean field: 0 or 1 written, any non-zero read as true.
inline unsigned char* PutBool(unsigned char* out, bool value)
{
    return PutInt32(out, value ? 1 : 0);
}

inline bool GetBool(const unsigned char* in)
{
    return GetInt32(in) != 0;
}

// A fixed text field of size bytes, NUL-padded; read back always terminated.
inline unsigned char* PutText(unsigned char* out, const char* text, size_t size)
{
    memset(out, 0, size);
    size_t len = strnlen(text, size - 1);
    memcpy(out, text, len);
    return out + size;
}

inline const unsigned char* GetText(const unsigned char* in, char* text, size_t size)
{
    memcpy(text, in, size);
    text[size - 1] = 0;
    return in + size;
}
