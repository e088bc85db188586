// The world file's readers on files written by the test: the header layout, the compressed body,
// and the checks that keep every offset, count and name inside the bytes present.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WorldFixture.h"
#include "engine/world/WorldFile.h"

using worldtest::Bytes;
using worldtest::PlaneSpec;

namespace {

// Builds a world with two identical planes, one attribute record and a negative start y, then
// reads back each header by offset. Two planes are needed so that the second plane header can be
// checked one 160-byte step behind the first.
TEST(WorldFileTest, HeaderLayout)
{
    PlaneSpec p;
    Bytes b = worldtest::World("CAVES", { p, p }, { { 32, 16, 0, 1, { 0, 0, 3, 3 } } }, 40, -12);
    b.Put32(4, 0xDEADBEEF); // fields nobody reads
    b.Put32(12, 0xDEADBEEF);
    // Kept through the read unchanged, so the flags word must come from offset 8 and not from the
    // neighbouring words at 4 and 12, which hold a pattern.
    b.Put32(8, 0x5);
    KEZ_WORLD_FILE_HDR_struct h;
    ASSERT_EQ(1, WorldFile_ReadHeader(b.m_b.data(), (unsigned long)b.Size(), &h));
    EXPECT_EQ(1524u, h.dwHeaderSize);
    EXPECT_EQ(0x5u, h.dwFlags);
    EXPECT_STREQ("CAVES", h.szName);
    EXPECT_EQ(40, h.nStartX);
    EXPECT_EQ(-12, h.nStartY);
    EXPECT_EQ(2u, h.dwNumPlanes);
    EXPECT_EQ(1524u, h.dwPlaneOffset);
    EXPECT_NE(0u, h.dwTropOffset);

    // The second plane header starts at 1524 + 160 = 1684. The fixture's defaults differ in width
    // and height (32 by 16 pixels, 4 by 3 tiles), so swapped fields would show.
    KEZ_PLANE_FILE_HDR_struct ph;
    ASSERT_EQ(
        1, WorldFile_ReadPlaneHeader(b.m_b.data(), (unsigned long)b.Size(), h.dwPlaneOffset + 160, &ph));
    EXPECT_STREQ("MAIN", ph.szName);
    EXPECT_EQ(0x1u, ph.dwFlags);
    EXPECT_EQ(32, ph.nTileWidth);
    EXPECT_EQ(16, ph.nTileHeight);
    EXPECT_EQ(4, ph.nTilesWide);
    EXPECT_EQ(3, ph.nTilesHigh);
    EXPECT_EQ(100, ph.nSpeedX);
    EXPECT_EQ(0x1234u, ph.dwFillColor);

    KEZ_TROP_HDR_struct th;
    ASSERT_EQ(1, WorldFile_ReadTropHeader(b.m_b.data(), (unsigned long)b.Size(), h.dwTropOffset, &th));
    EXPECT_EQ(1u, th.dwNumRecords);
    KEZ_TROP_RECORD_struct tr;
    // Records begin 32 bytes behind the start of the block, directly after its header.
    ASSERT_EQ(1, WorldFile_ReadTropRecord(b.m_b.data(), (unsigned long)b.Size(), h.dwTropOffset + 32, &tr));
    EXPECT_EQ(2u, tr.dwKind);
    EXPECT_EQ(32, tr.nWidth);
    EXPECT_EQ(1, tr.nInside);
    EXPECT_EQ(3, tr.rcInside.bottom);
}

// The file is padded to 1600 bytes so that a header size of 1525 still lies inside it. Its refusal
// therefore comes from the limit of 1524 on the header size, not from the length of the data.
TEST(WorldFileTest, HeaderSizeAndLength)
{
    Bytes b = worldtest::World("W", {});
    b.Pad(1600);
    KEZ_WORLD_FILE_HDR_struct h;
    b.Put32(0, 1524);
    EXPECT_EQ(1, WorldFile_ReadHeader(b.m_b.data(), (unsigned long)b.Size(), &h));
    b.Put32(0, 1525);
    EXPECT_EQ(0, WorldFile_ReadHeader(b.m_b.data(), (unsigned long)b.Size(), &h));
    b.Put32(0, 1524);
    EXPECT_EQ(0, WorldFile_ReadHeader(b.m_b.data(), 1000, &h)); // the body would begin past the end
    EXPECT_EQ(0, WorldFile_ReadHeader(b.m_b.data(), 751, &h)); // too short for the header's fields
    EXPECT_EQ(0, WorldFile_ReadHeader(nullptr, 1600, &h));
}

// Both names are cut to 63 characters plus a terminator, whatever follows them in the file. The
// world name of 200 characters covers offsets 16 to 215, short of the next field the fixture
// writes at 720.
TEST(WorldFileTest, NamesAreCopiedBounded)
{
    Bytes b = worldtest::World(std::string(200, 'N'), {});
    KEZ_WORLD_FILE_HDR_struct h;
    ASSERT_EQ(1, WorldFile_ReadHeader(b.m_b.data(), (unsigned long)b.Size(), &h));
    EXPECT_EQ(std::string(63, 'N'), h.szName);

    PlaneSpec p;
    // The plane's name starts at 16 in its header and the tile width at 88, so 72 characters run
    // right up to the next field.
    p.name = std::string(72, 'P'); // fills the field with no terminator
    b = worldtest::World("W", { p });
    KEZ_PLANE_FILE_HDR_struct ph;
    ASSERT_EQ(1, WorldFile_ReadPlaneHeader(b.m_b.data(), (unsigned long)b.Size(), 1524, &ph));
    EXPECT_EQ(std::string(63, 'P'), ph.szName);
}

// Runs the same world three times with the stated body size exact, one byte too small and one byte
// too large. Only the exact one may yield a buffer, so a stream that gives more or less than
// promised is an error.
TEST(WorldFileTest, CompressedBodyMustInflateToExactlyItsStatedSize)
{
    PlaneSpec p;
    p.tiles = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    Bytes plain = worldtest::World("ZIPPED", { p });
    for (long delta : { 0L, -1L, 1L }) {
        Bytes z = worldtest::Compressed(plain, delta);
        unsigned long n = 0;
        // The result is held as an array because the caller owns the returned buffer and frees it
        // with delete[].
        std::unique_ptr<BYTE[]> out(WorldFile_Inflate(z.m_b.data(), (unsigned long)z.Size(), &n));
        if (delta != 0) {
            EXPECT_EQ(nullptr, out) << "stated body size off by " << delta;
            continue;
        }
        ASSERT_NE(nullptr, out);
        ASSERT_EQ(plain.Size(), n);
        // Behind the compressed file's own header lies the original body.
        EXPECT_EQ(0, memcmp(out.get() + 1524, plain.m_b.data() + 1524, plain.Size() - 1524));
        // The header is carried over as it stood, so the compression flag stays set on the
        // inflated copy. This is also why the comparison above starts at 1524.
        EXPECT_EQ(KEZ_WORLD_COMPRESSED, WorldFile_Dword(out.get() + 8) & KEZ_WORLD_COMPRESSED);
    }
}

// The last argument is the room for header and body together. One default plane makes a body of
// 160 header bytes, 48 tile bytes and 1 terminator, 209 in all, so 1732 bytes of room must fail
// and 1733 must do.
TEST(WorldFileTest, UncompressGetsOnlyTheRoomThatExists)
{
    Bytes plain = worldtest::World("Z", { PlaneSpec() });
    Bytes z = worldtest::Compressed(plain);
    unsigned long body = (unsigned long)(plain.Size() - 1524);
    // Eight spare bytes and the 0xCC filling make any write beyond the stated room visible without
    // leaving the vector.
    std::vector<BYTE> dst(plain.Size() + 8, 0xCC);
    EXPECT_EQ(
        nullptr, WorldFile_Uncompress(z.m_b.data(), (unsigned long)z.Size(), dst.data(), 1524 + body - 1));
    EXPECT_EQ(0xCC, dst[1524 + body - 1]) << "nothing written past the room given";
    EXPECT_EQ(
        dst.data(), WorldFile_Uncompress(z.m_b.data(), (unsigned long)z.Size(), dst.data(), 1524 + body));
    EXPECT_EQ(0xCC, dst[1524 + body]);

    // A damaged stream, a truncated one, no compression flag, no body size.
    Bytes damaged = z;
    damaged.m_b[1524 + 5] ^= 0xFF;
    EXPECT_EQ(nullptr,
        WorldFile_Uncompress(
            damaged.m_b.data(), (unsigned long)damaged.Size(), dst.data(), (unsigned long)dst.size()));
    EXPECT_EQ(nullptr,
        WorldFile_Uncompress(
            z.m_b.data(), (unsigned long)z.Size() - 4, dst.data(), (unsigned long)dst.size()));
    EXPECT_EQ(nullptr,
        WorldFile_Uncompress(
            plain.m_b.data(), (unsigned long)plain.Size(), dst.data(), (unsigned long)dst.size()));
    Bytes empty = z;
    empty.Put32(744, 0);
    unsigned long n = 0;
    EXPECT_EQ(nullptr, WorldFile_Inflate(empty.m_b.data(), (unsigned long)empty.Size(), &n));
    // A body size no deflate stream of these bytes can reach is refused before any buffer is made.
    Bytes bomb = z;
    // A 32-bit sum of this size and the 1524-byte header would wrap round to 1268, which looks
    // harmless, so the size has to be judged before it is added to anything.
    bomb.Put32(744, 0xFFFFFF00u);
    EXPECT_EQ(nullptr, WorldFile_Inflate(bomb.m_b.data(), (unsigned long)bomb.Size(), &n));
}

// The whole 160-byte header must lie within the length given, and its own size field must not be
// 161. A length of 1524 + 159 leaves it one byte short.
TEST(WorldFileTest, PlaneHeaderMustLieInTheFile)
{
    Bytes b = worldtest::World("W", { PlaneSpec() });
    KEZ_PLANE_FILE_HDR_struct ph;
    unsigned long len = (unsigned long)b.Size();
    EXPECT_EQ(1, WorldFile_ReadPlaneHeader(b.m_b.data(), len, 1524, &ph));
    EXPECT_EQ(0, WorldFile_ReadPlaneHeader(b.m_b.data(), 1524 + 159, 1524, &ph));
    // Offset plus 160 would wrap to 144 in 32 bits and seem to lie inside the file.
    EXPECT_EQ(0, WorldFile_ReadPlaneHeader(b.m_b.data(), len, 0xFFFFFFF0u, &ph));
    b.Put32(1524, 161);
    EXPECT_EQ(0, WorldFile_ReadPlaneHeader(b.m_b.data(), len, 1524, &ph));
}

// Two records of 40 bytes behind a 32-byte header end exactly at the end of the file, so dropping
// a single byte cuts the last record and the whole block is refused.
TEST(WorldFileTest, TropBlockCountMustFit)
{
    Bytes b = worldtest::World("W", {}, { { 8, 8, 0, 1, { 0, 0, 3, 3 } }, { 8, 8, 1, 0, { 0, 0, 3, 3 } } });
    KEZ_WORLD_FILE_HDR_struct h;
    ASSERT_EQ(1, WorldFile_ReadHeader(b.m_b.data(), (unsigned long)b.Size(), &h));
    KEZ_TROP_HDR_struct th;
    EXPECT_EQ(1, WorldFile_ReadTropHeader(b.m_b.data(), (unsigned long)b.Size(), h.dwTropOffset, &th));
    EXPECT_EQ(0, WorldFile_ReadTropHeader(b.m_b.data(), (unsigned long)b.Size() - 1, h.dwTropOffset, &th));
    // This count times 40 bytes does not fit in 32 bits, so the check must not rest on a 32-bit
    // product.
    b.Put32(h.dwTropOffset + 8, 0x10000000u);
    EXPECT_EQ(0, WorldFile_ReadTropHeader(b.m_b.data(), (unsigned long)b.Size(), h.dwTropOffset, &th));
}

// Reads one record with all four names, then damaged copies of it. The size returned is the 284
// fixed bytes plus the name lengths, 310 here, which is where a following record would start.
TEST(WorldFileTest, ObjectRecords)
{
    Bytes r;
    r.m_b = worldtest::ObjectRecord(77, 10, 20, "DOOR", "DOORLOGIC", "GAME_DOOR", "OPEN");
    r.Put32(48, 111); // logic word 0
    r.Put32(76, 0xFFFFFFFB); // move box left -5
    r.Put32(204, 21); // logic words 1, 3, 2, 4 in that order
    r.Put32(208, 23);
    r.Put32(252, 9); // value word 7
    r.Put32(276, 4);
    KEZ_WORLD_OBJECT_struct o;
    unsigned long size = 0;
    ASSERT_EQ(1, WorldFile_ReadObject(r.m_b.data(), (unsigned long)r.Size(), 0, &o, &size));
    EXPECT_EQ(284u + 4 + 9 + 9 + 4, size);
    EXPECT_EQ(77u, o.dwID);
    EXPECT_EQ(10, o.nX);
    EXPECT_EQ(20, o.nY);
    EXPECT_EQ(7, o.nZ);
    EXPECT_EQ(-1, o.nFrame);
    EXPECT_STREQ("DOOR", o.szName);
    EXPECT_STREQ("DOORLOGIC", o.szLogic);
    EXPECT_STREQ("GAME_DOOR", o.szImageSet);
    EXPECT_STREQ("OPEN", o.szAni);
    EXPECT_EQ(111, o.nLogic[0]);
    EXPECT_EQ(-5, o.rcMove.left);
    // The table maps a position in nLogic to the logic word it stands for, as the file does not
    // store words 1 to 4 in numeric order.
    EXPECT_EQ(1, g_nObjectLogicWord[9]);
    EXPECT_EQ(21, o.nLogic[9]);
    EXPECT_EQ(3, g_nObjectLogicWord[10]);
    EXPECT_EQ(23, o.nLogic[10]);
    EXPECT_EQ(9, o.nValue[6]);
    EXPECT_EQ(4, o.nMoveResX);

    // One byte short of the last name, then one byte short of the fixed part.
    EXPECT_EQ(0, WorldFile_ReadObject(r.m_b.data(), (unsigned long)r.Size() - 1, 0, &o, &size));
    EXPECT_EQ(0, WorldFile_ReadObject(r.m_b.data(), 283, 0, &o, &size));
    Bytes longName = r;
    longName.Put32(4, 1024);
    // The padding gives 2310 bytes where the record would need 1330, so it is the name's length of
    // 1024 that is refused and not a lack of data.
    longName.Pad(longName.Size() + 2000);
    EXPECT_EQ(0, WorldFile_ReadObject(longName.m_b.data(), (unsigned long)longName.Size(), 0, &o, &size));
    Bytes huge = r;
    // In 32 bits this length acts as -1 and the total would wrap to 300, less than the 310 bytes
    // present. Each length has to be checked without such a wrap.
    huge.Put32(8, 0xFFFFFFFFu);
    EXPECT_EQ(0, WorldFile_ReadObject(huge.m_b.data(), (unsigned long)huge.Size(), 0, &o, &size));
}

} // namespace
