// Loading and reading items: the same bytes whole or in pieces, the read position, the item pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/rez/RezDir.h"
#include "engine/rez/RezMgr.h"
#include "engine/rez/RezBytes.h"

using namespace reztest;

namespace {

std::string Pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; i++)
        s[i] = (char)(i * 7 + i / 251);
    return s;
}

} // namespace

TEST(RezItm, LoadKeepsOneCopyUntilUnLoad)
{
    Bytes b = SimpleArchive({ { "DATA", Type("BIN"), "payload" }, { "EMPTY", Type("BIN"), "" } });
    CRezMgr mgr;
    ASSERT_EQ(mgr.OpenFromMemory(b.Data(), b.Length()), 1);
    CRezItm* item = mgr.GetRezFromPath("DATA", Type("BIN"));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->IsLoaded());
    BYTE* first = item->Load();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(item->Load(), first);
    EXPECT_TRUE(item->IsLoaded());
    EXPECT_EQ(std::string((const char*)first, 7), "payload");
    EXPECT_EQ(item->UnLoad(), 1);
    EXPECT_FALSE(item->IsLoaded());
    BYTE* again = item->Load();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::string((const char*)again, 7), "payload");

    CRezItm* empty = mgr.GetRezFromPath("EMPTY", Type("BIN"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Load(), nullptr);
    BYTE c;
    EXPECT_EQ(empty->Read(&c, 1, 0), 0u);
    EXPECT_TRUE(empty->EndOfRes());
}

TEST(RezItm, ReadContinuesStopsAtTheEndAndKeepsItsPosition)
{
    Bytes b = SimpleArchive({ { "TEN", Type("BIN"), "0123456789" } });
    CRezMgr mgr;
    ASSERT_EQ(mgr.OpenFromMemory(b.Data(), b.Length()), 1);
    CRezItm* item = mgr.GetRezFromPath("TEN", Type("BIN"));
    ASSERT_NE(item, nullptr);
    char buf[16] = {};
    EXPECT_EQ(item->Read(buf, 4, 0), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(item->Read(buf, 3, REZ_READ_CURRENT), 3u); // continues from the last read
    EXPECT_EQ(std::string(buf, 3), "456");
    EXPECT_EQ(item->GetSeekPos(), 7u);
    EXPECT_EQ(item->Read(buf, 16, REZ_READ_CURRENT), 3u); // near the end: only the rest
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_EQ(item->GetSeekPos(), 10u);
    EXPECT_TRUE(item->EndOfRes());
    EXPECT_EQ(item->Read(buf, 1, REZ_READ_CURRENT), 0u); // at the end
    EXPECT_EQ(item->Read(buf, 1, 10), 0u); // starting at the end
    EXPECT_EQ(item->Read(buf, 1, 50), 0u); // past the end
    EXPECT_EQ(item->Seek(8), 1);
    EXPECT_EQ(item->GetChar(), '8');
    EXPECT_EQ(item->GetChar(), '9');
    EXPECT_TRUE(item->EndOfRes());
    EXPECT_EQ(item->Read(buf, 0, 2), 0u);

    // Get copies without moving the read position and refuses a range past the end.
    item->Seek(3);
    BYTE got[4];
    EXPECT_EQ(item->Get(got, 6, 4), 1);
    EXPECT_EQ(std::string((const char*)got, 4), "6789");
    EXPECT_EQ(item->Get(got, 7, 4), 0);
    EXPECT_EQ(item->GetSeekPos(), 3u);
    // The same reads answer from the loaded copy.
    ASSERT_NE(item->Load(), nullptr);
    EXPECT_EQ(item->Read(buf, 4, 2), 4u);
    EXPECT_EQ(std::string(buf, 4), "2345");
}

TEST(RezItm, PiecesOf4096BytesAddUpToTheWholeItem)
{
    std::string data = Pattern(3 * 4096 + 123);
    Bytes b = SimpleArchive({ { "BIG", Type("WAV"), data } });
    CRezMgr mgr;
    ASSERT_EQ(mgr.OpenFromMemory(b.Data(), b.Length()), 1);
    CRezItm* item = mgr.GetRezFromPath("BIG", Type("WAV"));
    ASSERT_NE(item, nullptr);
    std::string pieces;
    char buf[4096];
    item->Seek(0);
    while (DWORD n = item->Read(buf, sizeof(buf), REZ_READ_CURRENT))
        pieces.append(buf, n);
    EXPECT_EQ(pieces, data);
    EXPECT_EQ(std::string((const char*)item->Load(), item->GetSize()), data);
}

TEST(RezItm, OverrideReleasesTheReplacedItem)
{
    Bytes first = SimpleArchive({ { "PIC", Type("PCX"), "old" } });
    Bytes second = SimpleArchive({ { "pic", Type("PCX"), "newer" } });
    CRezMgr mgr;
    ASSERT_EQ(mgr.OpenFromMemory(first.Data(), first.Length()), 1);
    CRezItm* old = mgr.GetRezFromPath("PIC", Type("PCX"));
    ASSERT_NE(old->Load(), nullptr);
    ASSERT_EQ(mgr.OpenAdditionalFromMemory(second.Data(), second.Length(), 1), 1);
    // The replaced item went back to the pool (its bytes freed, which AddressSanitizer would
    // report as a leak otherwise) and was reused for the new one.
    CRezItm* now = mgr.GetRezFromPath("PIC", Type("PCX"));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now, old);
    EXPECT_FALSE(now->IsLoaded());
    EXPECT_STREQ(now->GetName(), "pic");
    EXPECT_EQ(std::string((const char*)now->Load(), now->GetSize()), "newer");
}

TEST(RezItm, The101stItemGrowsThePoolByAChunk)
{
    CRezMgr mgr;
    std::vector<CRezItm*> items;
    for (int i = 0; i < 100; i++)
        items.push_back(mgr.AllocateRezItm());
    EXPECT_EQ(mgr.GetNumChunks(), 1);
    items.push_back(mgr.AllocateRezItm());
    EXPECT_EQ(mgr.GetNumChunks(), 2);
    mgr.DeAllocateRezItm(items.back());
    mgr.DeAllocateRezItm(nullptr);
    EXPECT_EQ(mgr.AllocateRezItm(), items.back()); // released items are reused first
    EXPECT_EQ(mgr.GetNumChunks(), 2);
}

TEST(RezItm, WholeDirectoryLoadServesItemsFromOneBlock)
{
    // SimpleArchive writes each directory's data in one stretch; the header claims it.
    Bytes b = SimpleArchive({ { "A", Type("BIN"), "aaaa" }, { "B", Type("BIN"), "bb" } }, "DIR");
    b.v[167] = 1;
    CRezMgr mgr;
    ASSERT_EQ(mgr.OpenFromMemory(b.Data(), b.Length()), 1);
    CRezDir* dir = mgr.GetDirFromPath("DIR");
    ASSERT_EQ(dir->Load(0), 1);
    CRezItm* a = dir->GetRez("A", Type("BIN"));
    CRezItm* bItem = dir->GetRez("B", Type("BIN"));
    EXPECT_TRUE(a->IsLoaded());
    EXPECT_EQ(bItem->Load(), a->Load() + 4);
    char buf[2];
    EXPECT_EQ(bItem->Read(buf, 2, 0), 2u);
    EXPECT_EQ(std::string(buf, 2), "bb");
    EXPECT_EQ(dir->UnLoad(0), 1);
    EXPECT_FALSE(a->IsLoaded());

    // A false claim of contiguity is caught: an item outside the stretch refuses the block.
    Bytes liar = SimpleArchive({ { "A", Type("BIN"), "aaaa" }, { "B", Type("BIN"), "bb" } }, "DIR");
    liar.v[167] = 1;
    liar.PutU32(168 + 6 + 4, 100000); // A's position, in DIR's block right after the 6 data bytes
    CRezMgr mgr2;
    ASSERT_EQ(mgr2.OpenFromMemory(liar.Data(), liar.Length()), 1);
    EXPECT_EQ(mgr2.GetDirFromPath("DIR")->Load(0), 0);

    // With a second archive merged, whole-directory loading is off.
    Bytes other = SimpleArchive({ { "C", Type("BIN"), "c" } });
    ASSERT_EQ(mgr.OpenAdditionalFromMemory(other.Data(), other.Length(), 0), 1);
    EXPECT_EQ(dir->Load(0), 0);
}
