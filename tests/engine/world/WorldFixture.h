// Writes world files for the tests, byte by byte in the layout the reader expects, so each test
// can build a small world, or damage one field of it.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/world/WorldFile.h"

namespace worldtest {

// A byte buffer that grows on demand. Writing past the end extends it with zeros, and writing
// inside it overwrites in place, which lets a test damage one field of a finished file.
class Bytes {
public:
    std::vector<uint8_t> m_b;

    size_t Size() const { return m_b.size(); }
    void Pad(size_t size)
    {
        if (m_b.size() < size)
            m_b.resize(size, 0);
    }
    // Stores the value low byte first whatever the host's byte order: 1524, or 0x5F4, becomes F4
    // 05 00 00.
    void Put32(size_t at, uint32_t v)
    {
        Pad(at + 4);
        for (int i = 0; i < 4; ++i)
            m_b[at + i] = (uint8_t)(v >> (8 * i));
    }
    // Writes no terminator. A name in a header ends at the zeros already there, unless it fills
    // its field.
    void PutText(size_t at, const std::string& s)
    {
        Pad(at + s.size());
        memcpy(&m_b[at], s.data(), s.size());
    }
    size_t Append32(uint32_t v)
    {
        size_t at = m_b.size();
        Put32(at, v);
        return at;
    }
    size_t AppendText(const std::string& s)
    {
        size_t at = m_b.size();
        PutText(at, s);
        return at;
    }
};

// The defaults give a plane of 4 x 32 = 128 by 3 x 16 = 48 pixels, with every tile empty and no
// objects.
struct PlaneSpec {
    std::string name = "MAIN";
    uint32_t flags = 0x1;
    int tileW = 32, tileH = 16, tilesWide = 4, tilesHigh = 3;
    int startX = 0, startY = 0, speedX = 100, speedY = 100;
    uint32_t fill = 0x1234;
    int z = 0;
    std::vector<uint32_t> tiles; // tilesWide x tilesHigh, 0xFFFFFFFF when left empty
    std::string imageSets; // the names text, terminator added
    // Written as given and not counted from the text, so it must be kept in step with imageSets.
    int numImageSets = 0;
    std::vector<std::vector<uint8_t>> objects; // whole records
};

// One object record with its four names.
inline std::vector<uint8_t> ObjectRecord(uint32_t id, int x, int y, const std::string& name,
    const std::string& logic, const std::string& imageSet = "", const std::string& ani = "")
{
    Bytes r;
    // The fixed part is reserved first so that the names land right behind it. Fields not set
    // below stay zero.
    r.Pad(KEZ_OBJECT_RECORD_FIXED);
    r.Put32(0, id);
    // The names are stored back to back with no terminators, so these lengths alone separate them.
    // They must follow the same order as the joined text.
    r.Put32(4, (uint32_t)name.size());
    r.Put32(8, (uint32_t)logic.size());
    r.Put32(12, (uint32_t)imageSet.size());
    r.Put32(16, (uint32_t)ani.size());
    r.Put32(20, (uint32_t)x);
    r.Put32(24, (uint32_t)y);
    r.Put32(28, 7); // z
    r.Put32(32, 0xFFFFFFFF); // the set's default image
    r.AppendText(name + logic + imageSet + ani);
    return r.m_b;
}

// A kind-2 attribute map record.
inline void AppendTrop(Bytes* b, int w, int h, int outside, int inside, tagRECT rc, uint32_t kind = 2)
{
    // Taken once, because each write below moves the end of the buffer. The word at offset 4 is
    // left zero, and the record comes to 40 bytes.
    size_t at = b->Size();
    b->Put32(at, kind);
    b->Put32(at + 8, (uint32_t)w);
    b->Put32(at + 12, (uint32_t)h);
    b->Put32(at + 16, (uint32_t)outside);
    b->Put32(at + 20, (uint32_t)inside);
    b->Put32(at + 24, (uint32_t)rc.left);
    b->Put32(at + 28, (uint32_t)rc.top);
    b->Put32(at + 32, (uint32_t)rc.right);
    b->Put32(at + 36, (uint32_t)rc.bottom);
}

// The outside value comes before the inside one. With values 0 and 1 and rc from (8, 8), the
// manager's tests find a cell open at x 7 and solid at x 8.
struct TropSpec {
    int w, h, outside, inside;
    tagRECT rc;
};

// A whole uncompressed world file: header, plane headers, then each plane's data, then the
// attribute block.
inline Bytes World(const std::string& name, const std::vector<PlaneSpec>& planes,
    const std::vector<TropSpec>& trops = {}, int startX = 0, int startY = 0, uint32_t headerSize = 1524)
{
    Bytes b;
    // Zeroes the header, so the flags word at 8 marks the body as uncompressed until Compressed
    // sets the bit.
    b.Pad(headerSize);
    b.Put32(0, headerSize);
    b.PutText(16, name);
    b.Put32(720, (uint32_t)startX);
    b.Put32(724, (uint32_t)startY);
    b.Put32(732, (uint32_t)planes.size());
    size_t planeOffset = b.Size();
    b.Put32(736, (uint32_t)planeOffset);
    // Room for all plane headers is made before any plane data is appended, as the reader finds
    // header i at planeOffset + 160 * i.
    b.Pad(planeOffset + KEZ_PLANE_HDR_SIZE * planes.size());
    for (size_t i = 0; i < planes.size(); ++i) {
        const PlaneSpec& p = planes[i];
        size_t h = planeOffset + KEZ_PLANE_HDR_SIZE * i;
        b.Put32(h, KEZ_PLANE_HDR_SIZE);
        b.Put32(h + 8, p.flags);
        // Written before the fields from 88 on, which therefore win over a name longer than 72
        // characters.
        b.PutText(h + 16, p.name);
        b.Put32(h + 88, (uint32_t)p.tileW);
        b.Put32(h + 92, (uint32_t)p.tileH);
        b.Put32(h + 96, (uint32_t)p.tilesWide);
        b.Put32(h + 100, (uint32_t)p.tilesHigh);
        b.Put32(h + 104, (uint32_t)p.startX);
        b.Put32(h + 108, (uint32_t)p.startY);
        b.Put32(h + 112, (uint32_t)p.speedX);
        b.Put32(h + 116, (uint32_t)p.speedY);
        b.Put32(h + 120, p.fill);
        b.Put32(h + 124, (uint32_t)p.numImageSets);
        b.Put32(h + 128, (uint32_t)p.objects.size());
        b.Put32(h + 144, (uint32_t)p.z);
        // Offsets count from the start of the file and are noted just before the data they point
        // to is appended.
        b.Put32(h + 132, (uint32_t)b.Size());
        // Always writes width x height values: a short list is filled up with empty tiles and a
        // longer one is cut.
        for (int t = 0; t < p.tilesWide * p.tilesHigh; ++t)
            b.Append32(t < (int)p.tiles.size() ? p.tiles[t] : 0xFFFFFFFF);
        b.Put32(h + 136, (uint32_t)b.Size());
        // Even with no names the terminator is written, so the offset points at an empty text.
        b.AppendText(p.imageSets + std::string(1, '\0'));
        if (!p.objects.empty()) {
            // Stays zero when the plane has no objects, as the attribute block's offset at 740
            // does without records.
            b.Put32(h + 140, (uint32_t)b.Size());
            for (const auto& o : p.objects)
                b.AppendText(std::string(o.begin(), o.end()));
        }
    }
    if (!trops.empty()) {
        size_t at = b.Size();
        b.Put32(740, (uint32_t)at);
        b.Put32(at + 8, (uint32_t)trops.size());
        b.Pad(at + KEZ_TROP_HDR_SIZE);
        for (const TropSpec& t : trops)
            AppendTrop(&b, t.w, t.h, t.outside, t.inside, t.rc);
    }
    return b;
}

// The same world with its body compressed; bodySize overrides the size written at 744.
inline Bytes Compressed(const Bytes& plain, long bodySizeDelta = 0)
{
    // The header size is read from the file itself, since World can be given another one. Only the
    // bytes behind it are compressed.
    uint32_t hs = plain.m_b[0] | plain.m_b[1] << 8 | plain.m_b[2] << 16 | (uint32_t)plain.m_b[3] << 24;
    // Twice the input and a little more, because data that does not compress can come out larger
    // than it went in.
    std::vector<uint8_t> packed(plain.Size() * 2 + 64);
    unsigned long n = WorldFile_Compress(plain.m_b.data() + hs, (unsigned long)(plain.Size() - hs),
        packed.data(), (unsigned long)packed.size());
    Bytes b;
    b.m_b.assign(plain.m_b.begin(), plain.m_b.begin() + hs);
    uint32_t flags = b.m_b[8] | b.m_b[9] << 8 | b.m_b[10] << 16 | (uint32_t)b.m_b[11] << 24;
    b.Put32(8, flags | KEZ_WORLD_COMPRESSED);
    // A delta other than zero states a size the stream does not inflate to, while the stream
    // itself stays intact.
    b.Put32(744, (uint32_t)((long)(plain.Size() - hs) + bodySizeDelta));
    b.m_b.insert(b.m_b.end(), packed.begin(), packed.begin() + n);
    return b;
}

} // namespace worldtest
