// The engine state archiver over a disk file: directions, counters and the failures that stop a
// save or a load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Archiver.h"
#include "support/TestEnv.h"

namespace {

// Gives each test its own temporary folder and removes it afterwards, so no test sees a file left
// by another.
class ArchiverTest : public ::testing::Test {
protected:
    void SetUp() override { m_dir = lextest::MakeTempDir("lexarch"); }
    void TearDown() override { lextest::RemoveTree(m_dir); }
    std::string Path(const char* name) const { return m_dir + "/" + name; }

    std::string m_dir;
};

TEST_F(ArchiverTest, WritesThenReadsBackWithCounters)
{
    std::string path = Path("state.kez");
    {
        CFileArchiver ar;
        // The second argument of Init is the direction: 0 writes, 1 reads. Init only stores the
        // settings; the file is opened by Open.
        ASSERT_EQ(1, ar.Init(path.c_str(), 0, 0x55));
        EXPECT_TRUE(ar.IsWriting());
        EXPECT_EQ(0x55u, ar.GetFlags());
        ASSERT_EQ(1, ar.Open());
        EXPECT_EQ(1, ar.Write("abcd", 4));
        EXPECT_EQ(1, ar.Write("efghij", 6));
        EXPECT_EQ(10u, ar.GetSize());
        EXPECT_EQ(10u, ar.GetPosition());
        // An empty length and a null buffer are both refused, and neither may move the counters,
        // which stay at 10.
        EXPECT_EQ(0, ar.Write("x", 0));
        EXPECT_EQ(0, ar.Write(nullptr, 3));
        EXPECT_EQ(10u, ar.GetSize());
        EXPECT_EQ(1, ar.Close());
    }
    CFileArchiver ar;
    ar.Init(path.c_str(), 1, 0);
    ASSERT_EQ(1, ar.Open());
    EXPECT_TRUE(ar.IsReading());
    // When reading, the size is that of the file from the start; when writing, it grew with each
    // Write.
    EXPECT_EQ(10u, ar.GetSize());
    char buf[16] = {};
    // Six bytes span both writes, "abcd" and the start of "efghij": the file keeps no boundaries
    // between them.
    ASSERT_EQ(1, ar.Read(buf, 6));
    EXPECT_EQ(std::string("abcdef"), std::string(buf, 6));
    EXPECT_EQ(6u, ar.GetPosition());
    EXPECT_EQ(0, ar.Read(buf, 0));
    EXPECT_EQ(0, ar.Read(nullptr, 2));
    ar.Close();
}

TEST_F(ArchiverTest, ShortReadReturnsZeroAndLeavesThePosition)
{
    std::string path = Path("short.kez");
    ASSERT_TRUE(lextest::WriteFile(path, std::string("0123456789")));
    CFileArchiver ar;
    ar.Init(path.c_str(), 1, 0);
    ASSERT_EQ(1, ar.Open());
    char buf[16] = {};
    ASSERT_EQ(1, ar.Read(buf, 6));
    EXPECT_EQ(0, ar.Read(buf, 10)); // 4 bytes left
    EXPECT_EQ(6u, ar.GetPosition());
    // The file was put back too, so the four bytes that are there still read in order.
    ASSERT_EQ(1, ar.Read(buf, 4));
    EXPECT_EQ(std::string("6789"), std::string(buf, 4));
    EXPECT_EQ(10u, ar.GetPosition());
    ar.Close();
}

TEST_F(ArchiverTest, OpeningForWritingTruncates)
{
    std::string path = Path("old.kez");
    ASSERT_TRUE(lextest::WriteFile(path, std::string(100, 'z')));
    {
        CFileArchiver ar;
        ar.Init(path.c_str(), 0, 0);
        ASSERT_EQ(1, ar.Open());
        // Zero right after Open shows the 100 old bytes are gone before anything is written.
        EXPECT_EQ(0u, ar.GetSize());
        ASSERT_EQ(1, ar.Write("new", 3));
        ar.Close();
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(lextest::ReadFile(path, &bytes));
    EXPECT_EQ(std::string("new"), std::string(bytes.begin(), bytes.end()));
}

TEST_F(ArchiverTest, OpenFailsWithoutNameOrFile)
{
    // Never given a name through Init, so there is nothing to open.
    CFileArchiver noName;
    EXPECT_EQ(0, noName.Open());
    CFileArchiver missing;
    std::string path = Path("absent.kez");
    missing.Init(path.c_str(), 1, 0);
    EXPECT_EQ(0, missing.Open());
    // Writing creates a missing file but not the folders above it.
    CFileArchiver noFolder;
    path = Path("no/such/folder.kez");
    noFolder.Init(path.c_str(), 0, 0);
    EXPECT_EQ(0, noFolder.Open());
}

TEST_F(ArchiverTest, TermReturnsToTheConstructedState)
{
    std::string path = Path("t.kez");
    CFileArchiver ar;
    // Set to reading with non-zero flags, so that each value checked after Term differs from what
    // was set here or is back at its default. Writing is the default direction.
    ar.Init(path.c_str(), 1, 7);
    ar.Term();
    EXPECT_TRUE(ar.IsWriting());
    EXPECT_TRUE(ar.GetName().IsEmpty());
    EXPECT_EQ(0u, ar.GetFlags());
    EXPECT_EQ(0u, ar.GetSize());
    EXPECT_EQ(0u, ar.GetPosition());
}

} // namespace
