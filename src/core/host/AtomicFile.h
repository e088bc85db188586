// The one way the game saves a file: the new contents go to a temporary file in the same folder,
// are written whole and flushed to the disk, and only then renamed over the old file, whose folder is
// flushed too so the rename itself survives a power cut. A failure at any step (a full disk, a
// read-only folder, a write cut short) leaves the old file exactly as it was and removes the
// temporary file; a crash between the write and the rename leaves a temporary file that nothing
// reads and the next save of that file clears away.
#pragma once
#include <cstddef>
#include <string>
#include <sys/types.h>

namespace host {

// How a file is saved: the permissions of a file saved for the first time (a file saved again keeps
// its own), and the two steps a test can make fail (null keeps the system's own).
struct AtomicFileOptions {
    mode_t nNewFileMode = 0644;
    ssize_t (*pfnWrite)(int fd, const void* p, size_t n) = nullptr;
    int (*pfnRename)(const char* from, const char* to) = nullptr;
    // False skips the two flushes to the disk: for what a build makes, which it makes again after a
    // power cut, and in thousands of files, where the flushes would cost more than the drawing.
    bool bFlush = true;
};
// The build tools' outputs: replaced whole as every saved file is, without the flushes.
extern const AtomicFileOptions kBuildOutput;

// Replaces path's contents with the size bytes at data (size 0 makes an empty file). True only
// when the new contents are in place and flushed. who names the writer in the message on stderr
// that a failure prints; errno then holds the failed step's cause (ENOSPC for a write cut short, the
// folder's refusal, what stands in the file's place at the rename).
bool WriteFileAtomic(const char* path, const void* data, size_t size, const char* who,
    const AtomicFileOptions* options = nullptr);
inline bool WriteFileAtomic(const std::string& path, const std::string& bytes, const char* who,
    const AtomicFileOptions* options = nullptr)
{
    return WriteFileAtomic(path.c_str(), bytes.data(), bytes.size(), who, options);
}

// Replaces to's contents with a copy of the file from, read whole first, as WriteFileAtomic does:
// a full disk or a kill mid-copy leaves no part of a copy where the next start would read it. False
// when from cannot be read or the copy not saved.
bool CopyFileAtomic(const char* from, const char* to, const char* who, const AtomicFileOptions* options = nullptr);

// Moves a file that could not be read out of the way, to path + suffix (or path + suffix + ".2", ".3",
// ... when that is taken), so the next save starts afresh and the old bytes stay for a look. False
// when it stays where it is; *aside (when given) is where it went.
bool SetFileAside(const char* path, const char* suffix, std::string* aside);

// The temporary files' names start with the target's name and this.
extern const char kAtomicTempInfix[];

} // namespace host
