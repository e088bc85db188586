// Files, folder searches and path splitting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/host/HostPaths.h"
#include "platform/win/File.h"
#include "platform/win/FileFind.h"
#include "platform/win/Path.h"
#include "support/TestEnv.h"

namespace {

// Checks the Windows-style file, folder search and path calls against real files on disk. Tests
// that touch the disk first make a private folder, fill it, run the calls and compare results with
// what the small helpers read back. The wildcard and path-splitting rules are checked from tables
// of inputs and expected answers, without files. The resources folder is set through a host call
// rather than held by the test, so the test that sets it also resets it.
class TempDir {
public:
    TempDir()
        : m_path(lextest::MakeTempDir("lexfile"))
    {
    }
    // Runs on an early return from a failed ASSERT too. Tests declare the folder before their file
    // and search objects, so it is destroyed after them.
    ~TempDir() { lextest::RemoveTree(m_path); }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// The marker keeps a file that cannot be read apart from an empty one, which gives "".
std::string ReadAll(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!lextest::ReadFile(path, &bytes))
        return "<missing>";
    return std::string(bytes.begin(), bytes.end());
}

// FindFile only starts the search; the first name comes from the first FindNextFile. A refused
// search gives the marker, while one that matches nothing gives an empty list.
std::vector<std::string> Search(const std::string& path)
{
    std::vector<std::string> names;
    CFileFind find;
    if (!find.FindFile(path.c_str()))
        return { "<no search>" };
    char name[_MAX_FNAME];
    while (find.FindNextFile())
        names.push_back(std::string(find.GetFileName(name)) + (find.IsDirectory() ? "/" : ""));
    return names;
}

} // namespace

TEST(CFile, OpenModesAndResults)
{
    TempDir dir;
    CFile missing;
    EXPECT_FALSE(missing.Open((dir / "nothing").c_str(), 0));
    // With no open stream the count is 0 and the null buffer does no harm; the signed calls below
    // answer -1 instead.
    EXPECT_EQ(missing.Read(nullptr, 10), 0u);
    EXPECT_EQ(missing.GetLength(), 0u);
    EXPECT_EQ(missing.Write("x", 1), -1);
    EXPECT_EQ(missing.Close(), -1);
    EXPECT_EQ(missing.Seek(0, CFile::begin), -1);
    // The name is kept even though the open failed.
    EXPECT_STREQ(missing.GetFileName(), (dir / "nothing").c_str());

    std::string path = dir / "data.bin";
    {
        CFile out;
        // The folder is new, so this mode has to create the file.
        ASSERT_TRUE(out.Open(path.c_str(), 0x9001));
        EXPECT_EQ(out.Write("hello", 5), 5);
        EXPECT_EQ(out.GetPosition(), 5);
        EXPECT_EQ(out.Close(), 0);
    } // the destructor does not close a second time
    EXPECT_EQ(ReadAll(path), "hello");

    {
        CFile more;
        ASSERT_TRUE(more.Open(path.c_str(), 0x2001)); // existing file, kept
        // Seek answers the new position, here the length of "hello", so the next write appends and
        // the file grows to 11 bytes.
        EXPECT_EQ(more.Seek(0, CFile::end), 5);
        EXPECT_EQ(more.Write(" world", 6), 6);
    } // closed by the destructor
    EXPECT_EQ(ReadAll(path), "hello world");

    CFile in;
    ASSERT_TRUE(in.Open(path.c_str(), 0x8000));
    EXPECT_EQ(in.Seek(6, CFile::begin), 6);
    EXPECT_EQ(in.GetLength(), 11u);
    EXPECT_EQ(in.GetPosition(), 6); // measuring leaves the position alone
    // Zero filled because Read adds no terminator: 16 bytes are asked for, but only 11 - 6 = 5
    // remain.
    char buf[16] = { 0 };
    EXPECT_EQ(in.Read(buf, sizeof(buf)), 5u);
    EXPECT_STREQ(buf, "world");
    // The read ended at 11, so two back is 9.
    EXPECT_EQ(in.Seek(-2, CFile::current), 9);
    // Opening again closes the first stream (ASan's leak check would see it otherwise).
    ASSERT_TRUE(in.Open(path.c_str(), 0));
    EXPECT_EQ(in.GetPosition(), 0);

    CFile create;
    ASSERT_TRUE(create.Open(path.c_str(), 0x1001)); // emptied
    create.Close();
    EXPECT_EQ(ReadAll(path), "");
    CFile noFile;
    EXPECT_FALSE(noFile.Open((dir / "absent").c_str(), 0x2001)); // writing needs an existing file
}

TEST(CFileFind, PatternTable)
{
    // A '*' runs to the first occurrence of the character after it and never tries a later one.
    // For "a*c" against "abcbc" it stops at the first 'c', and the left-over "bc" makes the match
    // fail. A '*' at the end takes the rest, and "*.*" also fits a name without a dot.
    struct {
        const char* pattern;
        const char* name;
        bool fits;
    } cases[] = {
        { "*.tez", "a.tez", true },
        { "*.tez", "a.TEZ", false },
        { "*.tez", "a.b.tez", false }, // no backtracking: '*' stops at the first '.'
        { "*.tez", ".tez", true },
        { "*.tez", "theme.tez", true },
        { "*", "anything", true },
        { "*.*", "noext", true },
        { "*.*", "a.b", true },
        { "*.*", "a.b.c", true },
        { "abc*", "abc", true },
        { "abc", "abcd", false },
        { "abc", "ab", false },
        { "*x", "abc", false },
        { "a*c", "abc", true },
        { "a*c", "abcbc", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFileFind::checkWildcardFit(c.pattern, c.name), c.fits) << c.pattern << " / " << c.name;
}

TEST(CFileFind, SearchesOneFolderInNameOrder)
{
    TempDir dir;
    for (const char* name : { "b.tez", "A.tez", "c.TEZ", "x.b.tez", "notes.txt", ".tez" })
        lextest::WriteFile(dir / name, "x");
    mkdir((dir / "sub.tez").c_str(), 0755);
    lextest::WriteFile(dir / "sub.tez/inner.tez", "x");

    // Order is by byte value: '.' before capitals, capitals before small letters. "c.TEZ" drops
    // out by case and "x.b.tez" by the first-dot rule.
    EXPECT_EQ(Search(dir / "*.tez"), (std::vector<std::string> { ".tez", "A.tez", "b.tez", "sub.tez/" }));
    // Six files and one folder; inner.tez is not counted because a search does not go down into
    // subfolders.
    EXPECT_EQ(Search(dir / "*").size(), 7u); // folders too; callers test IsDirectory
    EXPECT_EQ(Search(dir / "none*"), (std::vector<std::string> {}));

    CFileFind find;
    EXPECT_FALSE(find.FindFile("theme.tez")); // no folder part
    EXPECT_FALSE(find.FindFile("/Users")); // '/' only at the start
    EXPECT_FALSE(find.FindFile((dir / "missing/*.tez").c_str()));
    EXPECT_FALSE(find.FindFile((dir / "notes.txt/*").c_str())); // a file, not a folder

    ASSERT_TRUE(find.FindFile((dir / "b*").c_str()));
    ASSERT_TRUE(find.FindNextFile());
    EXPECT_STREQ(find.GetFilePath(), (dir / "b.tez").c_str());
    char small[8];
    find.GetFilePath(small, sizeof(small)); // cut to fit, still terminated
    EXPECT_EQ(strlen(small), 7u);
    EXPECT_EQ(std::string(small), (dir / "b.tez").substr(0, 7));
    EXPECT_FALSE(find.FindNextFile());
}

TEST(Path, SplitPathTable)
{
    // Except in the row without a separator, the four parts joined give back the path. A relative
    // path's first folder lands in the drive part, as "data/" does.
    struct {
        const char* path;
        const char *drive, *dir, *fname, *ext;
    } cases[] = {
        { "/a/b/c.txt", "", "/a/b/", "c", ".txt" },
        { "data/file.txt", "data/", "", "file", ".txt" },
        { "C:\\x\\y.z", "C:\\", "x\\", "y", ".z" },
        { "Vol:dir:name", "Vol:", "dir:", "name", "" },
        { "/a.b/c", "", "/a.b/", "c", "" }, // a dot in a folder is not an extension
        { "name", "<kept>", "", "name", "" }, // no separator: drive left as it was
        { "/x/.hidden", "", "/x/", "", ".hidden" },
    };
    for (const auto& c : cases) {
        // Refilled for each row, so the marker survives only if the call leaves the drive
        // unwritten.
        char drive[_MAX_DRIVE] = "<kept>", dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(fname, c.fname) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
    // Each part is cut at 255 characters, the drive too.
    std::string longDrive = std::string(300, 'd') + "/" + std::string(300, 'f') + "." + std::string(300, 'e');
    char drive[_MAX_DRIVE], fname[_MAX_FNAME], ext[_MAX_EXT];
    // A part that is not wanted may be null. The 255 characters of the extension include its dot.
    _splitpath(longDrive.c_str(), drive, nullptr, fname, ext);
    EXPECT_EQ(strlen(drive), 255u);
    EXPECT_EQ(strlen(fname), 255u);
    EXPECT_EQ(strlen(ext), 255u);
}

TEST(Path, FoldersAndSpecifications)
{
    TempDir dir;
    lextest::WriteFile(dir / "MAIN.REZ", "x");
    char buf[4096];
    host::SetResourcesDir(dir.Path().c_str());
    ASSERT_TRUE(GetResourcePath(nullptr, buf, sizeof(buf)));
    EXPECT_EQ(std::string(buf), dir.Path() + "/");
    ASSERT_TRUE(GetResourcePath("MAIN.REZ", buf, sizeof(buf)));
    // The '/' is added after a plain file's name as well.
    EXPECT_EQ(std::string(buf), dir / "MAIN.REZ/");
    EXPECT_FALSE(GetResourcePath("NONE.REZ", buf, sizeof(buf)));
    EXPECT_FALSE(GetResourcePath(nullptr, buf, (int)dir.Path().size() + 1)); // no room for '/' and NUL
    // Reset so that later code does not look in a folder about to be removed.
    host::SetResourcesDir(nullptr);

    FSSpec spec;
    EXPECT_EQ(PathToFSSpec((dir / "MAIN.REZ").c_str(), &spec), 0);
    ASSERT_TRUE(FSSpecToFullPath(&spec, buf, sizeof(buf)));
    EXPECT_EQ(std::string(buf), dir / "MAIN.REZ");
    EXPECT_FALSE(FSSpecToFullPath(&spec, buf, 4));
    // A missing file in an existing folder answers fnfErr but still fills the spec; a missing
    // folder, below, answers -1.
    EXPECT_EQ(PathToFSSpec((dir / "NEW.DAT").c_str(), &spec), fnfErr);
    EXPECT_EQ(std::string(spec.m_szPath), dir / "NEW.DAT");
    EXPECT_FALSE(FSSpecToFullPath(&spec, buf, sizeof(buf)));
    EXPECT_EQ(PathToFSSpec((dir / "no/such/file").c_str(), &spec), -1);
    EXPECT_EQ(FSpLocationFromFullPath(0, (dir / "MAIN.REZ").c_str(), &spec), 0);

    // The test entry points XDG_DATA_HOME at a private folder that does not exist yet.
    unsigned long n = GetAppSupportPath(buf, sizeof(buf));
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::string(buf), getenv("XDG_DATA_HOME"));
    struct stat st;
    // The call has created the folder, not just named it.
    EXPECT_EQ(stat(buf, &st), 0);
    EXPECT_EQ(GetAppSupportPath(buf, 3), 0u);

    EXPECT_GT(GetTempPath(sizeof(buf), buf), 0u);
    // Unlike the Windows call, no separator ends the path, so callers must add their own.
    EXPECT_NE(buf[strlen(buf) - 1], '/');
    EXPECT_GT(GetWindowsDirectory(buf, sizeof(buf)), 0u);

    unsigned long cwdLen = GetCurrentDirectory(sizeof(buf), buf);
    ASSERT_GT(cwdLen, 0u);
    EXPECT_EQ(GetCurrentDirectory(2, buf), cwdLen + 1); // too small: the size needed
    // Fetched again because the call with two bytes could not deliver the whole path.
    GetCurrentDirectory(sizeof(buf), buf);
    std::string cwd = buf;
    char* filePart = nullptr;
    unsigned long full = GetFullPathName("x.txt", sizeof(buf), buf, &filePart);
    EXPECT_EQ(std::string(buf), cwd + "/x.txt");
    // One '/' and the five characters of "x.txt" make 6; the too-small call below answers one
    // more, for the terminator.
    EXPECT_EQ(full, cwd.size() + 6);
    EXPECT_STREQ(filePart, "x.txt");
    EXPECT_EQ(GetFullPathName("x.txt", 3, buf, nullptr), cwd.size() + 7);
}
