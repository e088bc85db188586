// 32-bit fields as the saved games and the party wire hold them: little-endian, written and read
// byte by byte, so the bytes are the same on any host and a field may sit at any offset.
#pragma once
#include <cstdint>

inline unsigned char* PutInt32(unsigned char* out, int32_t value)
{
    uint32_t v = (uint32_t)value;
    out[0] = (unsigned char)v;
    out[1] = (unsigned char)(v >> 8);
    out[2] = (unsigned char)(v >> 16);
    out[3] = (unsigned char)(v >> 24);
    return out + 4;
}

inline int32_t GetInt32(const unsigned char* in)
{
    return (int32_t)((uint32_t)in[0] | (uint32_t)in[1] << 8 | (uint32_t)in[2] << 16 | (uint32_t)in[3] << 24);
}
