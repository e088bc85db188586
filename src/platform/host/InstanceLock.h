// One running copy of the game per player: two copies over the same preferences and saved games
// would each write back what it holds in memory, and the last to write would silently undo what the
// other saved (a profile made, an option set, a game played on). The lock is an flock(2) on a file
// in the preferences' folder, so it goes with the process however it ends (SIGKILL, a crash, a lost
// display): no file left behind ever blocks the next start.
#pragma once
#include <cstdint>
#include <string>

namespace host {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock() { Term(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    enum Result {
        kHeld, // this copy holds the lock
        kBusy, // another copy held it all the time waited
        kUnavailable, // no lock file can be made or opened (a read-only folder): runs without one
        kRefused, // something other than a plain file stands at the path (a symlink, a FIFO, a folder)
    };
    // Takes the lock on path (made empty when missing), waiting at most waitMs for a copy that is
    // still ending to let go of it.
    Result Init(const std::string& path, uint32_t waitMs);
    // Lets go of the lock (the file stays, empty, for the next start).
    void Term();
    bool IsHeld() const { return m_fd >= 0; }

    // The lock of the preferences named by path: "lock" in the same folder.
    static std::string PathBeside(const std::string& preferencesPath);

private:
    int m_fd = -1;
};

} // namespace host
