// The memory services: mapped files read as the file, pages given back keep or clear what they
// must, whatever the alignment of the buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/HostMemory.h"
#include "support/TestEnv.h"

TEST(HostMemoryTest, AMappedFileReadsAsTheFileBeforeAndAfterItsPagesAreGivenBack)
{
    std::string dir = lextest::MakeTempDir("hostmemory");
    std::string path = dir + "/archive.bin";
    std::vector<unsigned char> bytes(3 * 4096 + 123);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = (unsigned char)(i * 7 + 3);
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(bytes.size(), fwrite(bytes.data(), 1, bytes.size(), f));
    fclose(f);

    const void* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(host::MapFileReadOnly(path.c_str(), &data, &size));
    ASSERT_EQ(bytes.size(), size);
    EXPECT_EQ(0, memcmp(data, bytes.data(), size));
    host::ReleaseFilePages(data, size);
    EXPECT_EQ(0, memcmp(data, bytes.data(), size));
    // The mapping outlives the file's name.
    remove(path.c_str());
    EXPECT_EQ(0, memcmp(data, bytes.data(), size));
    host::UnmapFile(data, size);

    // What cannot be mapped is refused, so the caller reads it instead.
    std::string empty = dir + "/empty.bin";
    fclose(fopen(empty.c_str(), "wb"));
    for (const std::string& p : { empty, dir + "/missing.bin", dir }) {
        data = nullptr;
        EXPECT_FALSE(host::MapFileReadOnly(p.c_str(), &data, &size)) << p;
        EXPECT_EQ(nullptr, data) << p;
    }
    lextest::RemoveTree(dir);
}

TEST(HostMemoryTest, ZeroAndReleaseClearsExactlyTheBytesItIsGiven)
{
    const size_t page = 4096;
    // Starts and lengths inside one page, across one boundary and over several whole pages.
    const struct {
        size_t offset, length;
    } cases[] = { { 0, 0 }, { 1, 1 }, { 5, page - 10 }, { page - 3, 6 }, { 17, 3 * page + 100 }, { 0, 4 * page },
        { page, 2 * page } };
    for (const auto& c : cases) {
        std::vector<unsigned char> block(6 * page, 0xAB);
        host::ZeroAndRelease(block.data() + c.offset, c.length);
        for (size_t i = 0; i < block.size(); i++) {
            bool inside = i >= c.offset && i < c.offset + c.length;
            ASSERT_EQ(inside ? 0 : 0xAB, block[i]) << "offset " << c.offset << ", length " << c.length << ", byte " << i;
        }
        // The memory stays the caller's to write.
        block[c.offset] = 1;
        EXPECT_EQ(1, block[c.offset]);
    }
}
