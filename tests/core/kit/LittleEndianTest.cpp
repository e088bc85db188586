// The core's little-endian fields: the bytes each writer lays down, and the bounded reader, which
// reads a run of fields from outside bytes and never past their end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/kit/LittleEndian.h"

TEST(LittleEndian, FieldsAreLowByteFirstAndReadBackWhole)
{
    unsigned char b[8];
    EXPECT_EQ(PutInt16(b, -2), b + 2);
    EXPECT_EQ(0, memcmp(b, "\xFE\xFF", 2));
    EXPECT_EQ(GetUInt16(b), 0xFFFEu);
    EXPECT_EQ(GetInt16(b), -2);
    EXPECT_EQ(PutInt32(b, (int32_t)0x80010203), b + 4);
    EXPECT_EQ(0, memcmp(b, "\x03\x02\x01\x80", 4));
    EXPECT_EQ(GetUInt32(b), 0x80010203u);
    EXPECT_EQ(GetInt32(b), (int32_t)0x80010203);
    EXPECT_EQ(PutInt64(b, (int64_t)0x8001020304050607LL), b + 8);
    EXPECT_EQ(0, memcmp(b, "\x07\x06\x05\x04\x03\x02\x01\x80", 8));
    EXPECT_EQ(GetUInt64(b), 0x8001020304050607ULL);
    EXPECT_EQ(GetInt64(b), (int64_t)0x8001020304050607LL);
}

TEST(LittleEndianReader, ReadsFieldsInOrderToTheEnd)
{
    const unsigned char bytes[] = { 0x7F, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0x80, 'h', 'i',
        0, 0xAA, 0xBB };
    CLittleEndianReader r(bytes, sizeof(bytes));
    EXPECT_EQ(r.GetUInt8(), 0x7F);
    EXPECT_EQ(r.GetUInt16(), 0x1234);
    EXPECT_EQ(r.GetInt32(), -1);
    EXPECT_EQ(r.GetUInt64(), 0x8000000000000001ULL);
    EXPECT_STREQ(r.GetText(), "hi");
    EXPECT_EQ(r.Left(), 2u);
    unsigned char tail[2] = {};
    EXPECT_TRUE(r.GetBytes(tail, 2));
    EXPECT_EQ(tail[1], 0xBB);
    EXPECT_EQ(r.Left(), 0u);
    EXPECT_FALSE(r.Failed());
    // Reading nothing at the very end is no fault.
    EXPECT_TRUE(r.Skip(0));
    EXPECT_FALSE(r.Failed());
}

TEST(LittleEndianReader, AReadPastTheEndReadsNothingAndEveryLaterReadFails)
{
    // More bytes lie beyond each reader's length: it must not read them.
    const unsigned char bytes[16] = { 1, 2, 3, 4, 5, 6, 7 };
    // Each read asks for more than is left.
    struct Case {
        size_t length;
        int field; // 1, 2, 4 or 8 bytes, or 0 for a text with no zero byte
    } cases[] = { { 0, 1 }, { 1, 2 }, { 3, 4 }, { 7, 8 }, { 7, 0 } };
    for (const Case& c : cases) {
        CLittleEndianReader r(bytes, c.length);
        uint64_t got = 1;
        switch (c.field) {
        case 1: got = r.GetUInt8(); break;
        case 2: got = r.GetUInt16(); break;
        case 4: got = r.GetUInt32(); break;
        case 8: got = r.GetUInt64(); break;
        default: got = strlen(r.GetText()); break;
        }
        EXPECT_EQ(got, 0u) << c.length << " " << c.field;
        EXPECT_TRUE(r.Failed()) << c.length << " " << c.field;
        EXPECT_EQ(r.Left(), 0u);
        // The cursor stayed where the failed read began, and nothing after it reads.
        EXPECT_EQ(r.Cursor(), bytes);
        EXPECT_EQ(r.GetUInt8(), 0);
        EXPECT_EQ(r.GetSpan(0), nullptr);
    }
    // A copy that does not fit leaves its target as it was.
    CLittleEndianReader r(bytes, 7);
    unsigned char out[8];
    memset(out, 0x55, sizeof(out));
    EXPECT_FALSE(r.GetBytes(out, sizeof(out)));
    EXPECT_EQ(out[0], 0x55);
    // A length beyond any buffer does not wrap around.
    CLittleEndianReader far(bytes, 7);
    EXPECT_FALSE(far.Skip((size_t)-1));
    EXPECT_TRUE(far.Failed());
}

TEST(LittleEndianReader, NoBytesOrAnEndBeforeTheStartReadNothing)
{
    const unsigned char bytes[] = { 9, 9, 9, 9 };
    CLittleEndianReader none(nullptr, 100);
    EXPECT_EQ(none.Left(), 0u);
    EXPECT_EQ(none.GetInt32(), 0);
    EXPECT_TRUE(none.Failed());
    CLittleEndianReader backwards(bytes + 4, bytes);
    EXPECT_EQ(backwards.Left(), 0u);
    EXPECT_EQ(backwards.GetUInt8(), 0);
    EXPECT_TRUE(backwards.Failed());
    CLittleEndianReader span(bytes, bytes + 4);
    EXPECT_EQ(span.GetInt32(), 0x09090909);
    EXPECT_FALSE(span.Failed());
}
