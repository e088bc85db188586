// The resource interface over an archive made from a disk folder: size queries, partial and whole
// reads, caller buffers, wildcard lookups and the found name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/rez/RezBytes.h"
#include "engine/rez/RezDir.h"
#include "engine/rez/RezItm.h"
#include "engine/rez/RezMgr.h"
#include "lib/rez/QorRezWrapRezMgr.h"
#include "support/TestEnv.h"

namespace {

class QorRezTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sDir = lextest::MakeTempDir("qorrez");
        mkdir((m_sDir + "/images").c_str(), 0755);
        mkdir((m_sDir + "/data").c_str(), 0755);
        for (int i = 0; i < 1000; ++i)
            m_sBig.push_back((char)(i * 7 + 3));
        ASSERT_TRUE(lextest::WriteFile(m_sDir + "/data/big.bin", m_sBig));
        ASSERT_TRUE(lextest::WriteFile(m_sDir + "/data/empty.txt", std::string()));
        ASSERT_TRUE(lextest::WriteFile(m_sDir + "/images/logo.png", std::string("png bytes")));
        ASSERT_TRUE(lextest::WriteFile(m_sDir + "/images/logo.jpg", std::string("jpg bytes")));
        ASSERT_TRUE(lextest::WriteFile(m_sDir + "/big.bin", m_sBig));
        ASSERT_NE(m_RezMgr.Open(m_sDir.c_str(), 1, 0), 0) << m_sDir;
        m_Rez.Init(&m_RezMgr);
    }
    void TearDown() override
    {
        m_RezMgr.Close();
        lextest::RemoveTree(m_sDir);
    }

    std::string m_sDir, m_sBig;
    CRezMgr m_RezMgr;
    CQorRezWrapRezMgr m_Rez;
};

} // namespace

TEST_F(QorRezTest, SizeQueryAndReadsOfEverySize)
{
    long size = 0;
    ASSERT_TRUE(m_Rez.Get("Data\\big.bin", nullptr, &size, nullptr, nullptr));
    EXPECT_EQ(size, 1000);

    struct Case {
        long request, delivered;
    } cases[]
        = { { 10, 10 }, { 0, 0 }, { 999, 999 }, { 1000, 1000 }, { 5000, 1000 }, { -1, 1000 }, { -7, 1000 } };
    for (const Case& c : cases) {
        void* data = nullptr;
        long n = c.request;
        ASSERT_TRUE(m_Rez.Get("DATA/BIG.BIN", &data, &n, nullptr, nullptr)) << c.request;
        EXPECT_EQ(n, c.delivered) << c.request;
        if (c.delivered == 0) {
            EXPECT_EQ(data, nullptr); // nothing to read, nothing allocated
            continue;
        }
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(memcmp(data, m_sBig.data(), n), 0) << c.request;
        delete[](char*) data;
    }

    // A caller's buffer is filled up to the size it gives.
    char buffer[16] = {};
    void* data = buffer;
    long n = 10;
    ASSERT_TRUE(m_Rez.Get("data\\BIG.bin", &data, &n, nullptr, nullptr));
    EXPECT_EQ(data, (void*)buffer);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(memcmp(buffer, m_sBig.data(), 10), 0);
    EXPECT_EQ(buffer[10], 0);
    // ... and refused without one, even though the item exists.
    EXPECT_FALSE(m_Rez.Get("data\\big.bin", &data, nullptr, nullptr, nullptr));
}

TEST_F(QorRezTest, EmptyItemSucceedsWithoutAllocating)
{
    void* data = nullptr;
    long n = -1;
    ASSERT_TRUE(m_Rez.Get("data\\empty.txt", &data, &n, nullptr, nullptr));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(data, nullptr);
}

TEST_F(QorRezTest, MissingItemsAndBadRequestsFail)
{
    void* data = nullptr;
    long n = 123;
    const char* paths[] = {
        "data\\missing.bin",
        "nofolder\\big.bin",
        "big.*", // a wildcard needs a folder part, even when the root holds a match
        "\\big.*", // its only separator in front is no folder part either
        "DATA*\\", // an empty pattern
        "nofolder\\*",
        "images\\*.wav",
    };
    for (const char* path : paths) {
        EXPECT_FALSE(m_Rez.Get(path, &data, &n, nullptr, nullptr)) << path;
        EXPECT_EQ(data, nullptr) << path;
        EXPECT_EQ(n, 123) << path; // left as it was
    }
    EXPECT_FALSE(m_Rez.Get(nullptr, &data, &n, nullptr, nullptr));
    CQorRezWrapRezMgr unbound;
    EXPECT_FALSE(unbound.Get("data\\big.bin", nullptr, &n, nullptr, nullptr));
    // The plain path is found in the root.
    EXPECT_TRUE(m_Rez.Get("big.bin", nullptr, &n, nullptr, nullptr));
}

TEST_F(QorRezTest, AnItemLongerThanItsSourceFailsBeforeAnyBuffer)
{
    // The directory's size is a claim: once the file is shorter, a whole fetch fails, and a part
    // the file still holds is read.
    ASSERT_EQ(truncate((m_sDir + "/data/big.bin").c_str(), 10), 0);
    void* data = nullptr;
    long n = -1;
    EXPECT_FALSE(m_Rez.Get("data\\big.bin", &data, &n, nullptr, nullptr));
    EXPECT_EQ(data, nullptr);
    n = 10;
    ASSERT_TRUE(m_Rez.Get("data\\big.bin", &data, &n, nullptr, nullptr));
    EXPECT_EQ(std::string((char*)data, 10), m_sBig.substr(0, 10));
    delete[](char*) data;
}

TEST_F(QorRezTest, WildcardTakesTheFirstMatchInFolderOrder)
{
    // The folder's own order decides between LOGO.PNG and LOGO.JPG.
    CRezDir* dir = m_RezMgr.GetDirFromPath("IMAGES");
    ASSERT_NE(dir, nullptr);
    CRezTyp* firstType = dir->GetFirstType();
    ASSERT_NE(firstType, nullptr);
    char type[8];
    CRezMgr::TypeToStr(firstType->GetType(), type);
    std::string first = std::string("images/LOGO.") + type;

    char* found = nullptr;
    int foundSize = -1;
    void* data = nullptr;
    long n = -1;
    ASSERT_TRUE(m_Rez.Get("images/logo.*", &data, &n, &found, &foundSize));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found), first);
    EXPECT_EQ(foundSize, (int)first.size() + 1);
    std::string expectedBytes = std::string(type) == "PNG" ? "png bytes" : "jpg bytes";
    EXPECT_EQ(std::string((char*)data, n), expectedBytes);
    delete[](char*) data;
    delete[] found;

    // "?" matches one character; the pattern's case does not matter.
    found = nullptr;
    ASSERT_TRUE(m_Rez.Get("\\Images\\L?GO.j*", nullptr, &n, &found, nullptr));
    EXPECT_STREQ(found, "\\Images/LOGO.JPG");
    EXPECT_EQ(n, 9);
    delete[] found;

    // A plain path is reported as passed, into a caller's buffer cut to fit.
    char small[8];
    char* into = small;
    int smallSize = sizeof(small);
    ASSERT_TRUE(m_Rez.Get("images\\logo.png", nullptr, &n, &into, &smallSize));
    EXPECT_STREQ(small, "images\\");
}

TEST_F(QorRezTest, FailureAfterNamingFreesTheName)
{
    char buffer[4];
    void* data = buffer;
    char* found = nullptr;
    int foundSize = -1;
    // The name is found, then the caller's buffer without a size is refused.
    EXPECT_FALSE(m_Rez.Get("images\\logo.*", &data, nullptr, &found, &foundSize));
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(foundSize, 0);
}

TEST(QorRezView, AnArchiveInMemoryIsViewedInPlaceAndAFolderIsNot)
{
    reztest::Bytes image = reztest::SimpleArchive({ { "FACE", reztest::Type("TTF"), "glyph bytes" } }, "FONTS");
    CRezMgr mgr;
    ASSERT_EQ(mgr.OpenFromMemory(image.Data(), image.Length()), 1);
    CQorRezWrapRezMgr rez(&mgr);
    long size = -1;
    const char* view = (const char*)rez.View("fonts\\face.ttf", &size);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(size, 11);
    EXPECT_EQ(std::string(view, 11), "glyph bytes");
    EXPECT_TRUE(view >= (const char*)image.Data() && view + 11 <= (const char*)image.Data() + image.Length());
    // Nothing to view: a missing item, a wildcard, no size to report; size is left as it was.
    size = 5;
    for (const char* path : { "fonts\\none.ttf", "fonts\\*.ttf" })
        EXPECT_EQ(rez.View(path, &size), nullptr) << path;
    EXPECT_EQ(rez.View("fonts\\face.ttf", nullptr), nullptr);
    EXPECT_EQ(size, 5);
    mgr.Close();

    // A folder's files are read on demand, so they are fetched as copies.
    std::string dir = lextest::MakeTempDir("qorrezview");
    ASSERT_TRUE(lextest::WriteFile(dir + "/face.ttf", std::string("glyph bytes")));
    CRezMgr folder;
    ASSERT_NE(folder.Open(dir.c_str(), 1, 0), 0);
    rez.Init(&folder);
    EXPECT_EQ(rez.View("face.ttf", &size), nullptr);
    EXPECT_TRUE(rez.Get("face.ttf", nullptr, &size, nullptr, nullptr));
    folder.Close();
    lextest::RemoveTree(dir);
}
