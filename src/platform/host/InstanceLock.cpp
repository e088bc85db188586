// The one-copy lock: an flock(2) on an empty file, made through the atomic writer when missing and
// checked after locking to be the file still at the path (a copy starting at the same moment may
// have put a new one there).
#include "platform/host/InstanceLock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/host/AtomicFile.h"
#include "std/HostClock.h"

namespace host {

std::string InstanceLock::PathBeside(const std::string& preferencesPath)
{
    size_t slash = preferencesPath.rfind('/');
    return (slash == std::string::npos ? std::string() : preferencesPath.substr(0, slash + 1)) + "lock";
}

InstanceLock::Result InstanceLock::Init(const std::string& path, uint32_t waitMs)
{
    Term();
    uint32_t start = ClockMs();
    for (;;) {
        // Never blocks (a FIFO's open would wait for a writer) and never follows a symlink, which
        // could lead the lock anywhere or to nothing another copy would ever lock.
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0 && errno == ENOENT) {
            AtomicFileOptions options;
            options.nNewFileMode = 0600;
            options.bFlush = false; // an empty file, made again whenever it is missing
            if (!WriteFileAtomic(path.c_str(), "", 0, "the one-copy lock", &options))
                return kUnavailable;
            continue;
        }
        if (fd < 0 && errno == ELOOP) {
            fprintf(stderr, "lexitrope2: the lock %s is a symbolic link, not a plain file\n", path.c_str());
            return kRefused;
        }
        if (fd < 0) {
            fprintf(stderr, "lexitrope2: cannot open the lock %s (%s); running without it\n", path.c_str(),
                strerror(errno));
            return kUnavailable;
        }
        struct stat kind = {};
        if (fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode)) {
            const char* what = S_ISFIFO(kind.st_mode) ? "a FIFO"
                : S_ISDIR(kind.st_mode)               ? "a folder"
                : S_ISSOCK(kind.st_mode)              ? "a socket"
                                                      : "a device or special file";
            fprintf(stderr, "lexitrope2: the lock %s is %s, not a plain file\n", path.c_str(), what);
            close(fd);
            return kRefused;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat held, now;
            if (fstat(fd, &held) == 0 && stat(path.c_str(), &now) == 0 && held.st_dev == now.st_dev
                && held.st_ino == now.st_ino) {
                m_fd = fd;
                return kHeld;
            }
            close(fd); // replaced meanwhile: lock the one at the path now
            continue;
        }
        int err = errno;
        close(fd);
        if (err != EWOULDBLOCK && err != EINTR) {
            fprintf(
                stderr, "lexitrope2: cannot lock %s (%s); running without it\n", path.c_str(), strerror(err));
            return kUnavailable;
        }
        if (ClockMs() - start >= waitMs)
            return kBusy;
        ClockSleep(50);
    }
}

void InstanceLock::Term()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

} // namespace host
