// The one atomic file writer every saved file goes through, under the faults a player's disk can
// give it: the disk filling mid-write, a folder that cannot be written, and the program dying between
// the write and the rename. In every case the old file is exactly as it was and no temporary file is
// left, or one is left that nothing reads and the next save clears away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/host/AtomicFile.h"
#include "support/TestEnv.h"

namespace {

std::vector<std::string> FolderEntries(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Read(const std::string& path)
{
    std::vector<uint8_t> bytes;
    return lextest::ReadFile(path, &bytes) ? std::string(bytes.begin(), bytes.end()) : "<missing>";
}

ssize_t WriteHalfThenFail(int fd, const void* p, size_t n)
{
    static bool s_bWrote = false;
    if (!s_bWrote && n > 1) {
        s_bWrote = true;
        return write(fd, p, n / 2);
    }
    s_bWrote = false;
    errno = ENOSPC;
    return -1;
}

int RenameRefused(const char*, const char*)
{
    errno = EXDEV;
    return -1;
}

// Dies where a crash or a kill would hurt most: the new contents flushed, the rename not yet done.
int DieBeforeRename(const char*, const char*)
{
    _exit(7);
}

struct AtomicFile : ::testing::Test {
    void SetUp() override
    {
        dir = lextest::MakeTempDir("atomic");
        path = dir + "/saved.dat";
        ASSERT_TRUE(host::WriteFileAtomic(path, std::string("the old game"), "test"));
    }
    void TearDown() override
    {
        chmod(dir.c_str(), 0755);
        lextest::RemoveTree(dir);
    }
    // Runs a save in a child process, so a limit or a death it meets stays there; its exit status.
    template <typename F> int InChild(F save)
    {
        pid_t pid = fork();
        if (pid == 0)
            _exit(save() ? 0 : 1);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string dir, path;
};

TEST_F(AtomicFile, ReplacesTheFileWholeAndLeavesNothingElse)
{
    std::string big(300000, 'x');
    big[12345] = 0; // bytes, not text
    EXPECT_TRUE(host::WriteFileAtomic(path, big, "test"));
    EXPECT_EQ(Read(path), big);
    EXPECT_TRUE(host::WriteFileAtomic(path, std::string(), "test"));
    EXPECT_EQ(Read(path), "");
    EXPECT_EQ(FolderEntries(dir), std::vector<std::string> { "saved.dat" });

    // A new file takes the mode asked for; a file saved again keeps the one it has.
    std::string other = dir + "/private";
    host::AtomicFileOptions options;
    options.nNewFileMode = 0600;
    ASSERT_TRUE(host::WriteFileAtomic(other, std::string("a"), "test", &options));
    struct stat st;
    ASSERT_EQ(stat(other.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(host::WriteFileAtomic(path, std::string("b"), "test"));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    EXPECT_FALSE(host::WriteFileAtomic(nullptr, "a", 1, "test"));
    EXPECT_FALSE(host::WriteFileAtomic("", "a", 1, "test"));
    EXPECT_FALSE(host::WriteFileAtomic(path.c_str(), nullptr, 1, "test"));
    EXPECT_EQ(Read(path), "b");
}

// A full disk: a write the kernel cuts short (a file-size limit, as a full disk would), and a write
// that fails outright after half the bytes; a rename the system refuses.
TEST_F(AtomicFile, AFullDiskOrARefusedRenameLeavesTheOldFile)
{
    int code = InChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = { 4096, 4096 };
        setrlimit(RLIMIT_FSIZE, &limit);
        return host::WriteFileAtomic(path, std::string(100000, 'n'), "test");
    });
    EXPECT_EQ(code, 1) << "a save past the disk's end must report failure";

    struct {
        ssize_t (*write)(int, const void*, size_t);
        int (*rename)(const char*, const char*);
    } faults[] = { { &WriteHalfThenFail, nullptr }, { nullptr, &RenameRefused } };
    for (auto& f : faults) {
        host::AtomicFileOptions options;
        options.pfnWrite = f.write;
        options.pfnRename = f.rename;
        EXPECT_FALSE(host::WriteFileAtomic(path, std::string(5000, 'n'), "test", &options));
    }
    EXPECT_EQ(Read(path), "the old game");
    EXPECT_EQ(FolderEntries(dir), std::vector<std::string> { "saved.dat" });
}

// A copy (the shipped phrase database into the user folder) meets a full disk: no part of a copy is
// left where the next start would read it as a smaller file, and an old copy stays whole.
TEST_F(AtomicFile, ACopyIsWholeOrNotThere)
{
    std::string from = dir + "/shipped.dat", to = dir + "/copy.dat";
    std::string bytes(100000, 'p');
    bytes[777] = 0;
    ASSERT_TRUE(lextest::WriteFile(from, bytes));
    for (bool old : { false, true }) {
        SCOPED_TRACE(old ? "over an old copy" : "a first copy");
        if (old) {
            ASSERT_TRUE(host::WriteFileAtomic(to, std::string("the old copy"), "test"));
        }
        int code = InChild([&] {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = { 4096, 4096 };
            setrlimit(RLIMIT_FSIZE, &limit);
            return host::CopyFileAtomic(from.c_str(), to.c_str(), "test");
        });
        EXPECT_EQ(code, 1) << "a copy past the disk's end must report failure";
        EXPECT_EQ(Read(to), old ? "the old copy" : "<missing>");
    }
    EXPECT_TRUE(host::CopyFileAtomic(from.c_str(), to.c_str(), "test"));
    EXPECT_EQ(Read(to), bytes);
    EXPECT_FALSE(host::CopyFileAtomic((dir + "/none").c_str(), to.c_str(), "test"));
    EXPECT_EQ(Read(to), bytes);
    EXPECT_EQ(FolderEntries(dir), (std::vector<std::string> { "copy.dat", "saved.dat", "shipped.dat" }));
}

TEST_F(AtomicFile, AFolderThatCannotBeWrittenLeavesTheOldFile)
{
    // The superuser writes through permissions; /proc refuses new files to everyone.
    bool root = geteuid() == 0;
    std::string target = root ? std::string("/proc/lexitrope2-atomic-test") : path;
    if (!root) {
        ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    }
    EXPECT_FALSE(host::WriteFileAtomic(target, std::string("new"), "test"));
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(Read(path), "the old game");
    EXPECT_EQ(FolderEntries(dir), std::vector<std::string> { "saved.dat" });
    EXPECT_FALSE(host::WriteFileAtomic(dir + "/no such folder/file", std::string("new"), "test"));
}

TEST_F(AtomicFile, ACrashBetweenWriteAndRenameKeepsTheOldFileAndTheNextSaveClearsTheRest)
{
    host::AtomicFileOptions options;
    options.pfnRename = &DieBeforeRename;
    ASSERT_EQ(InChild([&] { return host::WriteFileAtomic(path, std::string("half way"), "test", &options); }), 7);
    EXPECT_EQ(Read(path), "the old game");
    std::vector<std::string> left = FolderEntries(dir);
    ASSERT_EQ(left.size(), 2u);
    std::string temp = left[0] == "saved.dat" ? left[1] : left[0];
    EXPECT_EQ(temp.rfind(std::string("saved.dat") + host::kAtomicTempInfix, 0), 0u) << temp;

    // A temporary file as young as another running copy's save is left alone; an old one is cleared.
    ASSERT_TRUE(host::WriteFileAtomic(path, std::string("next"), "test"));
    EXPECT_EQ(FolderEntries(dir).size(), 2u);
    struct timeval old[2] = { { time(nullptr) - 3600, 0 }, { time(nullptr) - 3600, 0 } };
    ASSERT_EQ(utimes((dir + "/" + temp).c_str(), old), 0);
    ASSERT_TRUE(host::WriteFileAtomic(path, std::string("after"), "test"));
    EXPECT_EQ(Read(path), "after");
    EXPECT_EQ(FolderEntries(dir), std::vector<std::string> { "saved.dat" });
}

} // namespace
