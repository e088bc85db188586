// The one way the game saves a file (write a temporary file beside it, flush, rename over, flush the
// folder), the clearing of temporary files a crash left behind, and the setting aside of a file that
// could not be read; see the header.
#include "core/host/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

// Saving runs through WriteFileAtomic: it splits the path, clears stale temporaries, makes a new
// one beside the target and takes it through write, flush, close and rename. Once the temporary
// exists, the first step that fails sets the message and the errno, and the temporary is removed.
// CopyFileAtomic reads its source into memory and hands the bytes to the same function, while
// SetFileAside only renames. Nothing is remembered between calls.
const char kAtomicTempInfix[] = ".tmp-";

const AtomicFileOptions kBuildOutput = [] {
    AtomicFileOptions options;
    options.bFlush = false;
    return options;
}();

namespace {

// A temporary file this old was left by a save that never finished (a crash or a kill); a younger
// one may be another running copy's save in progress and is left alone.
const time_t kStaleSeconds = 60;

// "a/b.txt" gives "a" and "b.txt", and "b.txt" gives "." as its folder. "/b.txt" needs its own
// case, since the text before its slash is empty and names no folder. path is read again after
// *dir is set, so the two must not be the same string.
void SplitPath(const std::string& path, std::string* dir, std::string* name)
{
    size_t slash = path.rfind('/');
    *dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes the temporary files earlier saves of this file left behind.
void RemoveStaleTemps(const std::string& dir, const std::string& name)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    std::string prefix = name + kAtomicTempInfix;
    time_t now = time(nullptr);
    while (dirent* e = readdir(d)) {
        // mkstemp puts exactly six characters in place of the X's, so for "a" only names of
        // "a.tmp-" plus six characters match.
        if (strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0 || strlen(e->d_name) != prefix.size() + 6)
            continue;
        std::string full = dir + "/" + e->d_name;
        struct stat st;
        // lstat looks at the entry itself, so a symbolic link is never removed, whatever it points
        // to.
        if (lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= kStaleSeconds)
            unlink(full.c_str());
    }
    closedir(d);
}

bool WriteAll(int fd, const void* data, size_t size, ssize_t (*write_fn)(int, const void*, size_t))
{
    const char* p = (const char*)data;
    while (size > 0) {
        ssize_t n = write_fn(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing sets no errno, so one is supplied for the caller's message.
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        // A short write is no failure: the loop goes on with the bytes that remain.
        p += n;
        size -= (size_t)n;
    }
    return true;
}

} // namespace

bool WriteFileAtomic(const char* path, const void* data, size_t size, const char* who,
    const AtomicFileOptions* options)
{
    if (!who)
        who = "saving";
    if (!path || !*path || (size > 0 && !data)) {
        fprintf(stderr, "%s: no file named to save\n", who);
        errno = EINVAL;
        return false;
    }
    ssize_t (*write_fn)(int, const void*, size_t) = options && options->pfnWrite ? options->pfnWrite : &::write;
    int (*rename_fn)(const char*, const char*) = options && options->pfnRename ? options->pfnRename : &::rename;
    std::string dir, name;
    SplitPath(path, &dir, &name);
    RemoveStaleTemps(dir, name);

    // The temporary must share the target's folder, because rename cannot move a file between file
    // systems.
    std::string temp = std::string(path) + kAtomicTempInfix + "XXXXXX";
    // The name is filled in within the string, so from here on temp names the real file.
    int fd = mkstemp(&temp[0]);
    if (fd < 0) {
        int err = errno;
        fprintf(stderr, "%s: cannot make a temporary file beside %s (%s); it is unchanged\n", who, path,
            strerror(err));
        errno = err;
        return false;
    }
    struct stat old;
    // mkstemp creates the file with mode 0600, which the rename would carry over to the target. An
    // existing regular file passes on its permission bits; otherwise the option or 0644 applies,
    // untouched by the umask.
    fchmod(fd, stat(path, &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 07777)
                                                              : options ? options->nNewFileMode : 0644);
    const char* step = nullptr;
    if (!WriteAll(fd, data, size, write_fn))
        step = "writing";
    else if ((!options || options->bFlush) && fsync(fd) != 0)
        step = "flushing";
    // Kept now because close, unlink and fprintf may change errno. It means something only when
    // step is set.
    int err = errno;
    if (close(fd) != 0 && !step) {
        step = "closing";
        err = errno;
    }
    if (!step && rename_fn(temp.c_str(), path) != 0) {
        step = "renaming";
        err = errno;
    }
    if (step) {
        fprintf(stderr, "%s: %s %s failed (%s); %s is unchanged\n", who, step, temp.c_str(), strerror(err), path);
        unlink(temp.c_str());
        errno = err;
        return false;
    }
    if (options && !options->bFlush)
        return true;
    // The new name is an entry in the folder, which flushing the file does not cover, so the
    // folder is flushed itself.
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return true;
}

bool CopyFileAtomic(const char* from, const char* to, const char* who, const AtomicFileOptions* options)
{
    if (!who)
        who = "copying";
    FILE* f = from ? fopen(from, "rb") : nullptr;
    if (!f) {
        fprintf(stderr, "%s: cannot read %s (%s); %s is unchanged\n", who, from ? from : "(none)", strerror(errno),
            to ? to : "(none)");
        return false;
    }
    std::string bytes;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, n);
    // fread gives 0 both at the end and on an error; only ferror tells them apart, and it must be
    // asked before fclose.
    bool readError = ferror(f) != 0;
    fclose(f);
    if (readError) {
        fprintf(stderr, "%s: reading %s failed; %s is unchanged\n", who, from, to ? to : "(none)");
        return false;
    }
    return WriteFileAtomic(to, bytes.data(), bytes.size(), who, options);
}

bool SetFileAside(const char* path, const char* suffix, std::string* aside)
{
    if (!path || !*path || !suffix)
        return false;
    std::string to = std::string(path) + suffix;
    // With path "a" and suffix ".bad", a taken "a.bad" leads to "a.bad.2", then "a.bad.3".
    for (int n = 2; access(to.c_str(), F_OK) == 0 && n < 1000; n++)
        to = std::string(path) + suffix + "." + std::to_string(n);
    if (rename(path, to.c_str()) != 0)
        return false;
    if (aside)
        *aside = to;
    return true;
}

} // namespace host
