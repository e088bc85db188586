// Path lookups, type codes and the merge of several archives into one tree.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/rez/RezDir.h"
#include "engine/rez/RezFormat.h"
#include "engine/rez/RezMgr.h"
#include "engine/rez/RezBytes.h"

using namespace reztest;

namespace {

// TITLE\IMAGES\BACK (PCX), GAME\IMAGES\OK (PCX), Data\wordtree (QWT) and a root item README (TXT).
Bytes LookupArchive()
{
    // Lays the image out as header, item bytes, directory blocks and finally the root block.
    // Positions stored in the entries count from the start of the image, so they are worked out in
    // `at` before the blocks are appended.
    Bytes b = Header("LOOKUP", 0, 0, 0);
    Bytes titleImages, title, gameImages, game, data, root;
    uint32_t at = 168;
    b.Raw("back").Raw("ok").Raw("words").Raw("readme");
    // The item positions follow the order of the Raw calls: 168 for "back", 172 for "ok", 174 for
    // "words" and 179 for "readme". Adding or resizing a piece of data means shifting these
    // offsets and the total of 17 below.
    ItemEntry(&titleImages, at, 4, Type("PCX"), "BACK");
    ItemEntry(&gameImages, at + 4, 2, Type("PCX"), "OK");
    ItemEntry(&data, at + 6, 5, Type("QWT"), "wordtree");
    ItemEntry(&root, at + 11, 6, Type("TXT"), "README");
    at += 17;
    // A directory entry holds the position and length of its child's block, so a child block must
    // be complete and placed before its parent's entry is written. The first block lands at 168 +
    // 17 = 185.
    uint32_t tiPos = at;
    at += titleImages.Length();
    DirEntry(&title, tiPos, titleImages.Length(), "IMAGES");
    uint32_t tPos = at;
    at += title.Length();
    uint32_t giPos = at;
    at += gameImages.Length();
    DirEntry(&game, giPos, gameImages.Length(), "IMAGES");
    uint32_t gPos = at;
    at += game.Length();
    uint32_t dPos = at;
    at += data.Length();
    DirEntry(&root, tPos, title.Length(), "TITLE");
    DirEntry(&root, gPos, game.Length(), "GAME");
    DirEntry(&root, dPos, data.Length(), "Data");
    // This must append the blocks in the same order in which `at` was advanced above, or the
    // recorded positions point into the wrong block.
    b.Append(titleImages).Append(title).Append(gameImages).Append(game).Append(data);
    // The root block comes last, so `at` is now its position, and its length is final because its
    // three directory entries have been added. The total length can only be stored after the root
    // is appended.
    b.PutU32(131, at);
    b.PutU32(135, root.Length());
    b.Append(root);
    b.PutU32(143, b.Length());
    return b;
}

} // namespace

TEST(RezLookup, PathsFindTheSameDirectoryWhateverTheSeparators)
{
    Bytes b = LookupArchive();
    CRezMgr mgr;
    ASSERT_EQ(mgr.OpenFromMemory(b.Data(), b.Length()), 1);
    // Walking down one level at a time gives a reference that does not depend on path parsing.
    // TITLE also has an IMAGES directory, so comparing pointers shows that the right one was
    // found, which a comparison of names would not.
    CRezDir* gameImages = mgr.GetRootDir()->GetDir("GAME")->GetDir("IMAGES");
    ASSERT_NE(gameImages, nullptr);
    struct Case {
        const char* path;
        bool found;
    } cases[] = {
        { "GAME_IMAGES", true },
        { "game\\images", true },
        { "\\game\\images", true },
        { "/GAME/IMAGES", true },
        { "GAME__IMAGES", true },
        { "GAME\\/IMAGES\\", true },
        { "GAME:IMAGES", true },
        { "\\\\GAME\\IMAGES", false }, // only one leading separator is skipped
        { "", false },
        { "\\", false },
        { "GAME_IMAGE", false },
        { "GAME_IMAGES_X", false },
        { nullptr, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        EXPECT_EQ(mgr.GetDirFromPath(c.path), c.found ? gameImages : nullptr);
    }
    // From a directory rather than the root, as the screens do.
    CRezDir* game = mgr.GetDirFromPath("GAME");
    // The path is resolved below GAME, so a bare IMAGES gives GAME's directory and not TITLE's.
    EXPECT_EQ(game->GetDirFromPath("IMAGES"), gameImages);
}

// The text after the last separator is the item name and the rest is a directory path:
// "title_images_back" looks for "back" in "title_images". GAME_IMAGES_BACK names a real directory
// but fails, because BACK is only in TITLE's IMAGES.
TEST(RezLookup, ItemPathsSplitAtTheLastSeparator)
{
    Bytes b = LookupArchive();
    CRezMgr mgr;
    ASSERT_EQ(mgr.OpenFromMemory(b.Data(), b.Length()), 1);
    struct Case {
        const char* path;
        const char* type;
        const char* name; // expected item name, or null
    } cases[] = {
        { "TITLE\\IMAGES\\BACK", "PCX", "BACK" },
        { "title_images_back", "PCX", "BACK" },
        { "\\TITLE\\IMAGES\\BACK", "PCX", "BACK" },
        { "TITLE\\\\IMAGES__BACK", "PCX", "BACK" },
        { "TITLE\\IMAGES\\BACK", "WAV", nullptr },
        { "GAME_IMAGES_BACK", "PCX", nullptr },
        { "README", "TXT", "README" },
        { "\\README", "TXT", "README" },
        { "NOPE_README", "TXT", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CRezItm* item = mgr.GetRezFromPath(c.path, Type(c.type));
        // A case without a name expects no item, and must skip the checks below, which dereference
        // it.
        if (!c.name) {
            EXPECT_EQ(item, nullptr);
            continue;
        }
        ASSERT_NE(item, nullptr);
        // The name is compared with case, so a lower-case path must still give the spelling stored
        // in the archive.
        EXPECT_STREQ(item->GetName(), c.name);
    }
    // The starting directory counts: a lone name looks there.
    CRezDir* title = mgr.GetDirFromPath("TITLE");
    EXPECT_NE(title->GetRezFromPath("IMAGES_BACK", Type("PCX")), nullptr);
    // README exists in the root only, so this shows that a failed lookup does not fall back from
    // the starting directory to the root.
    EXPECT_EQ(title->GetRezFromPath("README", Type("TXT")), nullptr);
    // A one-character directory part is resolved like any other.
    EXPECT_EQ(mgr.GetRezFromPath("X_README", Type("TXT")), nullptr);

    // With no separator in it, the whole 1023-character text is one item name, looked for in the
    // root.
    std::string longPath(1023, 'A');
    EXPECT_EQ(mgr.GetRezFromPath(longPath.c_str(), Type("TXT")), nullptr);
}

TEST(RezLookup, DosPathsTakeTheTypeFromTheExtension)
{
    Bytes b = LookupArchive();
    CRezMgr mgr;
    ASSERT_EQ(mgr.OpenFromMemory(b.Data(), b.Length()), 1);
    const char* found[]
        = { "Data\\wordtree.qwt", "DATA\\WORDTREE.QWT", "data/WordTree.Qwt", "\\Data\\wordtree.qwt" };
    for (const char* p : found) {
        SCOPED_TRACE(p);
        CRezItm* item = mgr.GetRezFromDosPath(p);
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item->GetName(), "wordtree");
        // The extension is matched without regard to case: ".qwt" and ".Qwt" both lead to the type
        // stored as "QWT".
        EXPECT_EQ(item->GetType(), Type("QWT"));
    }
    // These fail for different reasons: no extension, one letter too few, five letters where a
    // type has at most four, and a missing directory part, which makes the search start and end in
    // the root.
    const char* missing[] = { "Data\\wordtree", "Data\\wordtree.qw", "Data\\wordtree.qwtx1", "wordtree.qwt" };
    for (const char* p : missing) {
        SCOPED_TRACE(p);
        EXPECT_EQ(mgr.GetRezFromDosPath(p), nullptr);
    }
    EXPECT_NE(mgr.GetRezFromDosPath("readme.txt"), nullptr);
}

// The last letter sits in the lowest byte and earlier ones above it, so "AB" is 0x41 * 256 + 0x42
// = 0x4142, and shorter texts leave the high bytes 0.
TEST(RezLookup, TypeCodesConvertBothWays)
{
    struct Case {
        const char* text;
        DWORD code;
    } cases[] = {
        { "BMP", 0x00424D50 },
        { "WAV", 0x00574156 },
        { "OGG", 0x004F4747 },
        { "PCX", 0x00504358 },
        { "JP2", 0x004A5032 },
        { "ANI", 0x00414E49 },
        { "JUX", 0x004A5558 },
        { "QNF", 0x00514E46 },
        { "A", 0x00000041 },
        { "AB", 0x00004142 },
        { "TIFF", 0x54494646 },
        { "", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CRezMgr::StrToType(c.text), c.code);
        // Four letters and the terminator need five bytes. The filler exposes a missing
        // terminator: "A" would otherwise read back as "Axxx".
        char buf[5] = "xxxx";
        CRezMgr::TypeToStr(c.code, buf);
        EXPECT_STREQ(buf, c.text);
    }
    // The file stores the code little-endian: "BMP" is the bytes 50 4D 42 00.
    const BYTE bmp[4] = { 0x50, 0x4D, 0x42, 0x00 };
    EXPECT_EQ(RezGetU32(bmp), CRezMgr::StrToType("BMP"));
    // Null gives the same code as the empty text. Files without an extension also have type 0, so
    // 0 alone does not tell a refused text from an absent one.
    EXPECT_EQ(CRezMgr::StrToType(nullptr), 0u);
    // No type has more than four letters; a longer text is refused rather than packed into four.
    EXPECT_EQ(CRezMgr::StrToType("MARKDOWN"), 0u);
    EXPECT_EQ(CRezMgr::StrToType("TIFFS"), 0u);
    CRezMgr::TypeToStr(0x41, nullptr); // no buffer: nothing happens
}

TEST(RezLookup, OverrideReplacesAndMergeAddsAcrossArchives)
{
    // Both archives hold the directory GAME. The second spells it "game" and holds "Ok" (same item
    // as "OK" but other bytes), "OK" as a WAV (another item), and "NEW".
    Bytes first
        = SimpleArchive({ { "OK", Type("PCX"), "first-ok" }, { "KEEP", Type("PCX"), "keep" } }, "GAME");
    Bytes second = SimpleArchive(
        { { "Ok", Type("PCX"), "second-ok" }, { "OK", Type("WAV"), "sound" }, { "NEW", Type("PCX"), "new" } },
        "game");
    for (int override = 0; override <= 1; override++) {
        SCOPED_TRACE(override);
        CRezMgr mgr;
        ASSERT_EQ(mgr.OpenFromMemory(first.Data(), first.Length()), 1);
        CRezItm* oldOk = mgr.GetRezFromPath("GAME_OK", Type("PCX"));
        // Loading before the merge means that an override has to replace an item already holding
        // bytes, while a plain merge has to leave it usable.
        ASSERT_NE(oldOk->Load(), nullptr);
        ASSERT_EQ(mgr.OpenAdditionalFromMemory(second.Data(), second.Length(), override), 1);
        // GAME now has items from two archives, so its data can no longer be one stretch of a
        // single image.
        EXPECT_EQ(mgr.GetContiguous(), 0);

        CRezDir* game = mgr.GetDirFromPath("GAME");
        int dirs = 0;
        for (CRezDir* d = mgr.GetRootDir()->GetFirstSubDir(); d; d = mgr.GetRootDir()->GetNextSubDir(d))
            dirs++;
        // "game" must join the existing GAME; a comparison with case would give two directories
        // here.
        EXPECT_EQ(dirs, 1);
        std::set<std::string> names;
        for (CRezTyp* t = game->GetFirstType(); t; t = game->GetNextType(t))
            for (CRezItm* i = game->GetFirstItem(t); i; i = game->GetNextItem(i)) {
                char type[5];
                CRezMgr::TypeToStr(i->GetType(), type);
                // The insert reports false for a repeated name and type. Without this check the
                // set would silently hide an item listed twice.
                EXPECT_TRUE(names.insert(std::string(i->GetName()) + "." + type).second);
            }
        // An override brings the new item's spelling along with its bytes.
        std::string okName = override ? "Ok.PCX" : "OK.PCX";
        EXPECT_EQ(names, (std::set<std::string> { okName, "KEEP.PCX", "OK.WAV", "NEW.PCX" }));

        CRezItm* ok = mgr.GetRezFromPath("GAME_OK", Type("PCX"));
        ASSERT_NE(ok, nullptr);
        const char* want = override ? "second-ok" : "first-ok";
        ASSERT_NE(ok->Load(), nullptr);
        // The two contents differ in length, 8 and 9 bytes, so a size left over from the other
        // item would show up as well.
        EXPECT_EQ(std::string((const char*)ok->Load(), ok->GetSize()), want);
        EXPECT_EQ(std::string((const char*)mgr.GetRezFromPath("GAME_KEEP", Type("PCX"))->Load(), 4), "keep");
        EXPECT_EQ(std::string((const char*)mgr.GetRezFromPath("GAME_OK", Type("WAV"))->Load(), 5), "sound");
    }
}

TEST(RezLookup, EnumerationFollowsHashOrder)
{
    // Names of lengths 1, 20 and 2 fall into bins 1, 1 and 2 of 19: within a bin the newest comes
    // first, and the bins come in ascending order.
    std::string twenty(20, 'T');
    // The order of this list matters: the twenty-letter name is added after "A", and so comes
    // before it in their shared bin.
    Bytes b = SimpleArchive({ { "A", Type("PCX"), "a" }, { twenty, Type("PCX"), "t" },
        { "BB", Type("PCX"), "b" }, { "W", Type("WAV"), "w" } });
    CRezMgr mgr;
    ASSERT_EQ(mgr.OpenFromMemory(b.Data(), b.Length()), 1);
    CRezDir* root = mgr.GetRootDir();
    std::vector<std::string> order;
    int types = 0;
    for (CRezTyp* t = root->GetFirstType(); t; t = root->GetNextType(t)) {
        types++;
        for (CRezItm* i = root->GetFirstItem(t); i; i = root->GetNextItem(i))
            order.push_back(i->GetName());
    }
    EXPECT_EQ(types, 2);
    // "WAV" (0x574156 % 9 = 1) comes before "PCX" (0x504358 % 9 = 7).
    EXPECT_EQ(order, (std::vector<std::string> { "W", twenty, "A", "BB" }));
}
