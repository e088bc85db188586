// Writing archive bytes by hand in the archive tests: little-endian words, NUL-terminated strings
// and the 168-byte header, so each fixture spells out its layout field by field.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace reztest {

struct Bytes {
    std::vector<uint8_t> v;

    size_t Size() const { return v.size(); }
    Bytes& U8(uint8_t b)
    {
        v.push_back(b);
        return *this;
    }
    Bytes& U32(uint32_t x)
    {
        for (int i = 0; i < 4; i++)
            v.push_back((uint8_t)(x >> (8 * i)));
        return *this;
    }
    Bytes& Str(const std::string& s)
    {
        v.insert(v.end(), s.begin(), s.end());
        v.push_back(0);
        return *this;
    }
    Bytes& Raw(const std::string& s)
    {
        v.insert(v.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& Append(const Bytes& b)
    {
        v.insert(v.end(), b.v.begin(), b.v.end());
        return *this;
    }
    void PutU32(size_t at, uint32_t x)
    {
        for (int i = 0; i < 4; i++)
            v[at + i] = (uint8_t)(x >> (8 * i));
    }
    const uint8_t* Data() const { return v.data(); }
    uint32_t Length() const { return (uint32_t)v.size(); }
};

// A header: markers, version 1, the given title padded with spaces, root block, contiguous flag.
inline Bytes Header(
    const std::string& title, uint32_t rootPos, uint32_t rootSize, uint32_t nextWrite, uint8_t contiguous = 0)
{
    Bytes h;
    h.U8(0x0D);
    std::string text(62, ' ');
    h.Raw(text);
    h.U8(0x0A);
    std::string t = title;
    t.resize(60, ' ');
    h.Raw(t);
    h.U8(0).U8(0); // reserved
    h.U8(0x1A);
    h.U32(1); // version, at 127
    h.U32(rootPos).U32(rootSize).U32(0x12345678); // root block and time, at 131
    h.U32(nextWrite); // at 143
    h.U32(0); // reserved, at 147
    h.U32(0).U32(0).U32(0).U32(0); // largest-size values, at 151
    h.U8(contiguous); // at 167
    return h;
}

inline void DirEntry(Bytes* b, uint32_t pos, uint32_t size, const std::string& name)
{
    b->U32(1).U32(pos).U32(size).U32(0).Str(name);
}

inline void ItemEntry(Bytes* b, uint32_t pos, uint32_t size, uint32_t type, const std::string& name,
    uint32_t kind = 0, const std::string& desc = "", const std::vector<uint32_t>& keys = {})
{
    b->U32(kind).U32(pos).U32(size).U32(0).U32(7).U32(type).U32((uint32_t)keys.size()).Str(name).Str(desc);
    for (uint32_t k : keys)
        b->U32(k);
}

// A one-directory archive image: data blobs at the front, the root block after them.
struct Item {
    std::string name;
    uint32_t type;
    std::string data;
};

inline Bytes SimpleArchive(const std::vector<Item>& items, const std::string& dir = "")
{
    Bytes data;
    std::vector<uint32_t> pos;
    for (const Item& it : items) {
        pos.push_back(168 + data.Length());
        data.Raw(it.data);
    }
    Bytes dirBlock;
    for (size_t i = 0; i < items.size(); i++)
        ItemEntry(&dirBlock, pos[i], (uint32_t)items[i].data.size(), items[i].type, items[i].name);
    uint32_t dirPos = 168 + data.Length();
    Bytes root;
    uint32_t rootPos = dirPos;
    if (!dir.empty()) {
        rootPos = dirPos + dirBlock.Length();
        DirEntry(&root, dirPos, dirBlock.Length(), dir);
    } else {
        root = dirBlock;
        dirBlock = Bytes();
    }
    Bytes out = Header("TEST", rootPos, root.Length(), rootPos + root.Length());
    out.Append(data).Append(dirBlock).Append(root);
    return out;
}

inline uint32_t Type(const char* s)
{
    uint32_t t = 0;
    for (; *s; s++)
        t = (t << 8) | (uint8_t)*s;
    return t;
}

} // namespace reztest
