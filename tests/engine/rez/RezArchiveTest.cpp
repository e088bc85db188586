// Reading archive layouts: a fixture written byte by byte, empty trees, the main-archive markers and
// damaged files (truncated, cyclic, entries that run past their block).
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/rez/RezDir.h"
#include "engine/rez/RezMgr.h"
#include "engine/rez/RezBytes.h"
#include "std/LogHook.h"

using namespace reztest;

namespace {

std::vector<std::string> g_log;

bool CollectLog(CQorLog*, const char* format, va_list args)
{
    char line[512];
    vsnprintf(line, sizeof(line), format, args);
    g_log.push_back(line);
    return true;
}

// Stands in for the game's log while a test looks at what the archive reports.
struct LogCapture {
    LogCapture()
    {
        g_log.clear();
        QorLog_SetWriter(CollectLog);
        QorLog_SetAppLog(reinterpret_cast<CQorLog*>(&g_log));
    }
    ~LogCapture()
    {
        QorLog_SetAppLog(nullptr);
        QorLog_SetWriter(nullptr);
    }
};

// The hand-made archive: every position below is counted by hand and checked as it is written.
Bytes HandFixture()
{
    Bytes b = Header("HAND FIXTURE", 294, 81, 375, 1);
    EXPECT_EQ(b.Size(), 168u);
    b.Raw("HELLO"); // 168: GAME\GREETING (TXT)
    b.Raw("RIFFDATA"); // 173: GAME\DESCKEYS (WAV)
    b.Raw("K2"); // 181: KIND2 (PCX), an entry of kind 2
    EXPECT_EQ(b.Size(), 183u);
    // GAME's block at 183, 111 bytes.
    ItemEntry(&b, 168, 5, 0x00545854, "GREETING"); // 28 + 8 + 2 = 38 bytes
    EXPECT_EQ(b.Size(), 183u + 38);
    ItemEntry(&b, 173, 8, 0x00574156, "DESCKEYS", 0, "a sound", { 0xAABBCCDD, 0x11223344 }); // 53 bytes
    DirEntry(&b, 0, 0, "SUB"); // 20 bytes
    EXPECT_EQ(b.Size(), 294u);
    // The root block at 294, 81 bytes.
    DirEntry(&b, 183, 111, "GAME"); // 21 bytes
    DirEntry(&b, 999, 0, "EMPTYDIR"); // block size 0 although a position is given: 25 bytes
    ItemEntry(&b, 181, 2, 0x00504358, "KIND2", 2); // 35 bytes
    EXPECT_EQ(b.Size(), 375u);
    return b;
}

int CountTypes(CRezDir* dir)
{
    int n = 0;
    for (CRezTyp* t = dir->GetFirstType(); t; t = dir->GetNextType(t))
        n++;
    return n;
}

int CountSubDirs(CRezDir* dir)
{
    int n = 0;
    for (CRezDir* d = dir->GetFirstSubDir(); d; d = dir->GetNextSubDir(d))
        n++;
    return n;
}

std::string Bytes2Str(const BYTE* p, size_t n)
{
    return std::string((const char*)p, n);
}

} // namespace

TEST(RezArchive, HandFixtureParsesToTheExpectedTree)
{
    Bytes b = HandFixture();
    CRezMgr mgr;
    ASSERT_EQ(mgr.OpenFromMemory(b.Data(), b.Length()), 1);
    EXPECT_TRUE(mgr.IsOpen());
    EXPECT_STREQ(mgr.GetUserTitle(), "HAND FIXTURE");
    EXPECT_EQ(mgr.GetContiguous(), 1);
    CRezDir* root = mgr.GetRootDir();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetDirName(), "");
    EXPECT_EQ(root->GetTime(), 0x12345678u);
    EXPECT_EQ(CountSubDirs(root), 2);

    CRezItm* kind2 = root->GetRez("KIND2", 0x00504358);
    ASSERT_NE(kind2, nullptr);
    EXPECT_EQ(kind2->GetSize(), 2u);
    EXPECT_EQ(Bytes2Str(kind2->Load(), 2), "K2");

    CRezDir* game = mgr.GetDirFromPath("GAME");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(CountTypes(game), 2);
    CRezItm* greeting = game->GetRez("greeting", 0x00545854);
    ASSERT_NE(greeting, nullptr);
    EXPECT_STREQ(greeting->GetDir(), "GAME");
    EXPECT_EQ(Bytes2Str(greeting->Load(), 5), "HELLO");
    CRezItm* desc = game->GetRez("DESCKEYS", 0x00574156);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(Bytes2Str(desc->Load(), 8), "RIFFDATA");

    CRezDir* sub = game->GetDir("SUB");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(CountTypes(sub), 0);
    EXPECT_EQ(CountSubDirs(sub), 0);
    CRezDir* empty = root->GetDir("EMPTYDIR");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(CountTypes(empty), 0);

    char path[64];
    greeting->GetPath(path, sizeof(path));
    EXPECT_STREQ(path, "\\GAME");
    kind2->GetPath(path, sizeof(path));
    EXPECT_STREQ(path, "\\");
    EXPECT_EQ(mgr.GetLargest(1), 9u); // "EMPTYDIR" + NUL
    EXPECT_EQ(mgr.GetLargest(2), 9u); // "GREETING" / "DESCKEYS" + NUL
}

TEST(RezArchive, EmptyRootOpensAsAnEmptyTree)
{
    Bytes b = Header("", 0, 0, 168);
    CRezMgr mgr;
    ASSERT_EQ(mgr.OpenFromMemory(b.Data(), b.Length()), 1);
    ASSERT_NE(mgr.GetRootDir(), nullptr);
    EXPECT_EQ(CountTypes(mgr.GetRootDir()), 0);
    EXPECT_EQ(CountSubDirs(mgr.GetRootDir()), 0);
    EXPECT_EQ(mgr.GetDirFromPath("GAME"), nullptr);
}

TEST(RezArchive, MainArchiveMarkersAreCheckedButAdditionalArchivesAreMerged)
{
    struct Case {
        size_t at;
        uint8_t value;
    } cases[] = { { 0, 0x0E }, { 63, 0x0B }, { 126, 0x1B }, { 127, 2 } };
    Bytes good = SimpleArchive({ { "A", Type("TXT"), "alpha" } });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        Bytes bad = SimpleArchive({ { "B", Type("TXT"), "beta" } });
        bad.v[c.at] = c.value;
        CRezMgr mgr;
        EXPECT_EQ(mgr.OpenFromMemory(bad.Data(), bad.Length()), 0);
        EXPECT_FALSE(mgr.IsOpen());
        EXPECT_EQ(mgr.GetRootDir(), nullptr);
        EXPECT_EQ(mgr.GetRezFromPath("B", Type("TXT")), nullptr);
        EXPECT_EQ(mgr.OpenAdditionalFromMemory(good.Data(), good.Length(), 0), 0); // nothing to merge into

        ASSERT_EQ(mgr.OpenFromMemory(good.Data(), good.Length()), 1);
        EXPECT_EQ(mgr.OpenAdditionalFromMemory(bad.Data(), bad.Length(), 0), 1);
        EXPECT_NE(mgr.GetRezFromPath("B", Type("TXT")), nullptr);
        EXPECT_NE(mgr.GetRezFromPath("A", Type("TXT")), nullptr);
    }
}

TEST(RezArchive, EveryTruncationOfTheFixtureIsHandledCleanly)
{
    Bytes full = HandFixture();
    LogCapture log;
    for (uint32_t len = 0; len <= full.Length(); len++) {
        SCOPED_TRACE(len);
        // Each cut gets its own exact-size copy so that AddressSanitizer sees any read past it.
        std::vector<uint8_t> cut(full.v.begin(), full.v.begin() + len);
        CRezMgr mgr;
        int opened = mgr.OpenFromMemory(cut.data(), len);
        EXPECT_EQ(opened, len >= 168 ? 1 : 0);
        if (!opened)
            continue;
        // The root block lies at 294..375: without it in full nothing is read.
        EXPECT_EQ(mgr.GetDirFromPath("GAME") != nullptr, len >= 375);
        if (CRezItm* kind2 = mgr.GetRezFromPath("KIND2", Type("PCX"))) {
            EXPECT_NE(kind2->Load(), nullptr);
        }
    }
    EXPECT_FALSE(g_log.empty());

    // Cut item data: the tree is read, but an item whose data lies past the end does not load.
    Bytes b = SimpleArchive({ { "A", Type("TXT"), "0123456789" } });
    b.PutU32(168 + 10 + 8, 1000); // A's size now runs far past the end
    CRezMgr mgr;
    ASSERT_EQ(mgr.OpenFromMemory(b.Data(), b.Length()), 1);
    CRezItm* a = mgr.GetRezFromPath("A", Type("TXT"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Load(), nullptr);
    BYTE buf[16];
    EXPECT_EQ(a->Read(buf, 16, 0), 16u); // those bytes are there
    EXPECT_EQ(a->Read(buf, 16, 900), 0u); // these are not
    EXPECT_EQ(a->GetSeekPos(), 900u);
}

TEST(RezArchive, CyclicBlocksStopAndTheRestStays)
{
    // Root at 168 lists LOOP (pointing at the root itself) and DEEP, whose block lists BACK, which
    // points at the root again, and SELF, which points at DEEP's own block.
    Bytes b = Header("CYCLE", 168, 0, 0);
    Bytes root, deep;
    DirEntry(&root, 168, 0, "LOOP"); // size patched below
    DirEntry(&root, 0, 0, "DEEP");
    ItemEntry(&root, 0, 0, Type("TXT"), "ROOTITEM");
    uint32_t deepPos = 168 + root.Length();
    DirEntry(&deep, 168, root.Length(), "BACK");
    DirEntry(&deep, deepPos, 0, "SELF");
    ItemEntry(&deep, 0, 0, Type("TXT"), "DEEPITEM");
    deep.PutU32(16 + 5 + 8, deep.Length()); // SELF's size
    root.PutU32(8, root.Length()); // LOOP's size
    root.PutU32(16 + 5 + 4, deepPos); // DEEP's position
    root.PutU32(16 + 5 + 8, deep.Length()); // DEEP's size
    b.PutU32(135, root.Length());
    b.Append(root).Append(deep);

    LogCapture log;
    CRezMgr mgr;
    ASSERT_EQ(mgr.OpenFromMemory(b.Data(), b.Length()), 1);
    EXPECT_NE(mgr.GetRezFromPath("ROOTITEM", Type("TXT")), nullptr);
    EXPECT_NE(mgr.GetRezFromPath("DEEP_DEEPITEM", Type("TXT")), nullptr);
    EXPECT_NE(mgr.GetDirFromPath("LOOP"), nullptr);
    EXPECT_EQ(mgr.GetDirFromPath("LOOP_DEEP"), nullptr);
    EXPECT_NE(mgr.GetDirFromPath("DEEP_BACK"), nullptr);
    EXPECT_EQ(mgr.GetDirFromPath("DEEP_BACK_DEEP"), nullptr);
    EXPECT_EQ(mgr.GetDirFromPath("DEEP_SELF_SELF"), nullptr);
    EXPECT_EQ(g_log.size(), 4u); // three loops and the open's summary

    // The same cycles in an additional archive are written to the log; the merge still succeeds.
    Bytes main = Header("", 0, 0, 168);
    CRezMgr mgr2;
    ASSERT_EQ(mgr2.OpenFromMemory(main.Data(), main.Length()), 1);
    g_log.clear();
    EXPECT_EQ(mgr2.OpenAdditionalFromMemory(b.Data(), b.Length(), 0), 1);
    EXPECT_NE(mgr2.GetRezFromPath("DEEP_DEEPITEM", Type("TXT")), nullptr);
    EXPECT_EQ(g_log.size(), 4u);
}

TEST(RezArchive, EntriesThatRunPastTheirBlockEndTheParse)
{
    struct Case {
        const char* what;
        uint32_t keys; // key count of the second entry
        bool cutName; // block ends inside the second entry's name
    } cases[] = {
        { "key count far too large", 0x40000000, false },
        { "one key too many", 1, false },
        { "name without NUL", 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes block;
        ItemEntry(&block, 0, 0, Type("TXT"), "FIRST");
        size_t second = block.Size();
        ItemEntry(&block, 0, 0, Type("TXT"), "SECOND");
        block.PutU32(second + 24, c.keys);
        if (c.cutName)
            block.v.resize(second + 28 + 3);
        Bytes b = Header("", 168, block.Length(), 168 + block.Length());
        b.Append(block);
        LogCapture log;
        CRezMgr mgr;
        ASSERT_EQ(mgr.OpenFromMemory(b.Data(), b.Length()), 1);
        EXPECT_NE(mgr.GetRezFromPath("FIRST", Type("TXT")), nullptr);
        EXPECT_EQ(mgr.GetRezFromPath("SECOND", Type("TXT")), nullptr);
        EXPECT_EQ(g_log.size(), 1u);
    }
}

TEST(RezArchive, ClosingAndReopeningReusesThePool)
{
    Bytes b = HandFixture();
    CRezMgr mgr;
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(mgr.OpenFromMemory(b.Data(), b.Length()), 1);
        EXPECT_EQ(mgr.OpenFromMemory(b.Data(), b.Length()), 0); // already open
        ASSERT_NE(mgr.GetRezFromPath("GAME\\GREETING", Type("TXT")), nullptr);
        ASSERT_NE(mgr.GetRezFromPath("GAME\\GREETING", Type("TXT"))->Load(), nullptr);
        EXPECT_EQ(mgr.Close(), 1);
        EXPECT_FALSE(mgr.IsOpen());
        EXPECT_EQ(mgr.GetRezFromPath("GAME\\GREETING", Type("TXT")), nullptr);
    }
    EXPECT_EQ(mgr.GetNumChunks(), 1);
}
