// rezpack: the exact bytes it writes for a small folder, the names it refuses, and a round trip of
// a larger folder through the game's archive reader.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/rez/RezDir.h"
#include "engine/rez/RezMgr.h"
#include "rezpack/RezPack.h"
#include "support/TestEnv.h"

namespace {

struct TempDir {
    std::string path = lextest::MakeTempDir("rezpack");
    ~TempDir() { lextest::RemoveTree(path); }
    void File(const std::string& rel, const std::string& data) const
    {
        ASSERT_TRUE(lextest::WriteFile(path + "/" + rel, data));
    }
    void Dir(const std::string& rel) const { ASSERT_EQ(mkdir((path + "/" + rel).c_str(), 0755), 0); }
};

// Little-endian words and NUL-terminated strings, for spelling out expected archive bytes.
struct Expect {
    std::vector<uint8_t> v;
    Expect& U8(uint8_t b)
    {
        v.push_back(b);
        return *this;
    }
    Expect& U32(uint32_t x)
    {
        for (int i = 0; i < 4; i++)
            v.push_back((uint8_t)(x >> (8 * i)));
        return *this;
    }
    Expect& Raw(const std::string& s)
    {
        v.insert(v.end(), s.begin(), s.end());
        return *this;
    }
    Expect& Str(const std::string& s) { return Raw(s).U8(0); }
    Expect& Padded(const std::string& s, size_t width) { return Raw(s + std::string(width - s.size(), ' ')); }
};

} // namespace

TEST(RezPack, SmallFolderGivesTheseExactBytes)
{
    // sample/
    //   b            "xyz"   (no extension: type 0)
    //   Note.txt     "hi"
    //   empty/
    //   sub/wave.wav "1234"
    TempDir t;
    t.File("b", "xyz");
    t.File("Note.txt", "hi");
    t.Dir("empty");
    t.Dir("sub");
    t.File("sub/wave.wav", "1234");
    std::vector<uint8_t> got;
    std::string error;
    ASSERT_TRUE(RezPackFolder(t.path, "MAIN", &got, &error)) << error;

    // Root's item data first (sorted by stored name: B, NOTE), then each subdirectory in name order
    // (EMPTY has no block; SUB's data, then SUB's block), then the root block.
    Expect e;
    e.U8(0x0D).Padded("Lexitrope 2 resource archive", 62).U8(0x0A).Padded("MAIN", 60).U8(0).U8(0).U8(0x1A);
    e.U32(1); // version
    e.U32(211).U32(107).U32(0); // root block at 211, 107 bytes, time 0
    e.U32(318); // next write position: the file's size
    e.U32(0); // reserved
    e.U32(0).U32(6).U32(5).U32(0); // largest values: -, "EMPTY" + NUL, "NOTE" + NUL, -
    e.U8(1); // each directory's data in one stretch
    ASSERT_EQ(e.v.size(), 168u);
    e.Raw("xyz"); // 168: B
    e.Raw("hi"); // 171: NOTE
    e.Raw("1234"); // 173: SUB\WAVE
    // 177: SUB's block, one item entry (28 + 5 + 1 bytes).
    e.U32(0).U32(173).U32(4).U32(0).U32(0).U32(0x00574156).U32(0).Str("WAVE").Str("");
    ASSERT_EQ(e.v.size(), 211u);
    // 211: the root block: directories, then items.
    e.U32(1).U32(0).U32(0).U32(0).Str("EMPTY"); // 22 bytes, no block
    e.U32(1).U32(177).U32(34).U32(0).Str("SUB"); // 20 bytes
    e.U32(0).U32(168).U32(3).U32(0).U32(0).U32(0).U32(0).Str("B").Str(""); // 31 bytes, type 0
    e.U32(0).U32(171).U32(2).U32(0).U32(0).U32(0x00545854).U32(0).Str("NOTE").Str(""); // 34 bytes
    ASSERT_EQ(e.v.size(), 318u);
    EXPECT_EQ(got, e.v);

    // Packing again gives the same bytes.
    std::vector<uint8_t> again;
    ASSERT_TRUE(RezPackFolder(t.path, "MAIN", &again, &error));
    EXPECT_EQ(again, got);
}

TEST(RezPack, EmptyFolderGivesAnEmptyRoot)
{
    TempDir t;
    std::vector<uint8_t> got;
    std::string error;
    ASSERT_TRUE(RezPackFolder(t.path, "X", &got, &error)) << error;
    ASSERT_EQ(got.size(), 168u);
    CRezMgr mgr;
    ASSERT_EQ(mgr.OpenFromMemory(got.data(), (DWORD)got.size()), 1);
    EXPECT_EQ(mgr.GetRootDir()->GetFirstSubDir(), nullptr);
    EXPECT_EQ(mgr.GetRootDir()->GetFirstType(), nullptr);
}

TEST(RezPack, RefusesNamesTheReaderCouldNotFind)
{
    struct Case {
        const char* dir; // a folder to make first, or null
        const char* file; // then a file, or null
        const char* error; // a piece of the message
    } cases[] = {
        { nullptr, "title_back.pcx", "separator" }, { nullptr, "notes.markdown", "longer than 4" },
        { nullptr, "odd.p-x", "letters and digits" }, { nullptr, ".hidden", "empty" },
        { "sub_dir", nullptr, "separator" }, { "a:b", nullptr, "separator" },
        { nullptr, "Twin.pcx", "differ only in case" }, // beside twin.PCX, made below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir ? c.dir : c.file);
        TempDir t;
        t.File("fine.txt", "ok");
        if (c.dir)
            t.Dir(c.dir);
        if (c.file)
            t.File(c.file, "x");
        if (std::string(c.file ? c.file : "") == "Twin.pcx")
            t.File("twin.PCX", "y");
        std::vector<uint8_t> got;
        std::string error;
        EXPECT_FALSE(RezPackFolder(t.path, "X", &got, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // Names that the reader does find are accepted: spaces, dots, dashes, digits, four letters.
    TempDir ok;
    ok.File("my file-2.v1.TIFF", "x");
    ok.File("README", "y");
    std::vector<uint8_t> got;
    std::string error;
    EXPECT_TRUE(RezPackFolder(ok.path, "X", &got, &error)) << error;
}

TEST(RezPack, RefusesALinkBackIntoTheTree)
{
    TempDir t;
    t.Dir("a");
    ASSERT_EQ(symlink(t.path.c_str(), (t.path + "/a/loop").c_str()), 0);
    std::vector<uint8_t> got;
    std::string error;
    EXPECT_FALSE(RezPackFolder(t.path, "X", &got, &error));
    EXPECT_NE(error.find("link"), std::string::npos) << error;
}

TEST(RezPack, ArchiveOpensThroughTheReaderWithEveryFileIntact)
{
    TempDir t;
    std::vector<std::pair<std::string, std::string>> files;
    const char* dirs[] = { "game", "game/images", "game/images/buttons", "Title", "Data", "sounds" };
    for (const char* d : dirs)
        t.Dir(d);
    unsigned seed = 7;
    for (int i = 0; i < 60; i++) {
        std::string content;
        size_t n = (i * 977) % 9000;
        for (size_t k = 0; k < n; k++) {
            seed = seed * 1103515245 + 12345;
            content.push_back((char)(seed >> 16));
        }
        const char* exts[] = { ".pcx", ".WAV", ".png", ".qnf", "" };
        std::string rel = std::string(dirs[i % 6]) + "/item" + std::to_string(i) + exts[i % 5];
        t.File(rel, content);
        files.emplace_back(rel, content);
    }
    std::string out = t.path + "/../" + "rezpack-roundtrip-" + std::to_string(getpid()) + ".REZ";
    std::string error;
    ASSERT_TRUE(RezPackToFile(t.path, out, &error)) << error;
    std::vector<uint8_t> image;
    ASSERT_TRUE(lextest::ReadFile(out, &image));
    unlink(out.c_str());

    CRezMgr mgr;
    ASSERT_EQ(mgr.OpenFromMemory(image.data(), (DWORD)image.size()), 1);
    EXPECT_STREQ(mgr.GetUserTitle(), ("rezpack-roundtrip-" + std::to_string(getpid())).c_str());
    for (const auto& f : files) {
        SCOPED_TRACE(f.first);
        std::string dosPath = f.first;
        for (char& c : dosPath)
            if (c == '/')
                c = '\\';
        CRezItm* item = mgr.GetRezFromDosPath(dosPath.c_str());
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->GetSize(), f.second.size());
        if (f.second.empty()) {
            EXPECT_EQ(item->Load(), nullptr);
            continue;
        }
        ASSERT_NE(item->Load(), nullptr);
        EXPECT_EQ(std::string((const char*)item->Load(), item->GetSize()), f.second);
        item->UnLoad();
    }
    // The claim of contiguity holds: every directory loads whole.
    EXPECT_EQ(mgr.GetContiguous(), 1);
    EXPECT_EQ(mgr.GetRootDir()->Load(1), 1);
    CRezItm* first = mgr.GetRezFromDosPath("game\\images\\buttons\\item2.png");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsLoaded());
}

TEST(RezPack, CommandLine)
{
    TempDir t;
    t.File("a.txt", "alpha");
    std::string out = t.path + ".REZ";
    std::string cmd = std::string(LEX_REZPACK_EXE) + " '" + t.path + "' '" + out + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
    std::vector<uint8_t> image;
    EXPECT_TRUE(lextest::ReadFile(out, &image));
    unlink(out.c_str());
    EXPECT_GT(image.size(), 168u);
    EXPECT_NE(system((std::string(LEX_REZPACK_EXE) + " 2>/dev/null").c_str()), 0);
    t.File("bad_name.txt", "x");
    EXPECT_NE(system((cmd + " 2>/dev/null").c_str()), 0);
    EXPECT_FALSE(lextest::ReadFile(out, &image)); // nothing left behind
    EXPECT_FALSE(lextest::ReadFile(out + ".tmp", &image));
}
