// The one-copy lock: a second copy is told another runs, a copy killed outright (SIGKILL) never
// leaves a lock that blocks the next start, and a start waits for a copy that is still ending.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/host/InstanceLock.h"
#include "support/TestEnv.h"

namespace {

// A child process that takes the lock at path and tells the parent through a pipe, then sleeps for
// lifeMs (or until killed). Its pid; *ready is false when it never took the lock.
pid_t HoldInChild(const std::string& path, int lifeMs, bool* ready)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        host::InstanceLock lock;
        char held = lock.Init(path, 0) == host::InstanceLock::kHeld ? 'y' : 'n';
        if (write(fds[1], &held, 1) != 1)
            _exit(2);
        usleep((useconds_t)lifeMs * 1000);
        _exit(0);
    }
    close(fds[1]);
    char held = 0;
    *ready = read(fds[0], &held, 1) == 1 && held == 'y';
    close(fds[0]);
    return pid;
}

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sDir = lextest::MakeTempDir("lexlock");
        m_sPath = m_sDir + "/lock";
    }
    void TearDown() override { lextest::RemoveTree(m_sDir); }
    std::string m_sDir, m_sPath;
};

TEST_F(InstanceLockTest, ASecondCopyIsBusyUntilTheFirstLetsGo)
{
    host::InstanceLock first, second;
    ASSERT_EQ(first.Init(m_sPath, 0), host::InstanceLock::kHeld);
    EXPECT_EQ(second.Init(m_sPath, 200), host::InstanceLock::kBusy);
    EXPECT_FALSE(second.IsHeld());
    first.Term();
    EXPECT_EQ(second.Init(m_sPath, 0), host::InstanceLock::kHeld);
    EXPECT_EQ(host::InstanceLock::PathBeside("/home/p/.config/lexitrope2/preferences"),
        "/home/p/.config/lexitrope2/lock");
}

TEST_F(InstanceLockTest, ACopyKilledOutrightLeavesNothingThatBlocksTheNextStart)
{
    bool ready = false;
    pid_t pid = HoldInChild(m_sPath, 60000, &ready);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(ready);
    host::InstanceLock lock;
    EXPECT_EQ(lock.Init(m_sPath, 0), host::InstanceLock::kBusy) << "a running copy's lock was not seen";
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(lock.Init(m_sPath, 0), host::InstanceLock::kHeld) << "the killed copy's lock still blocks";
}

TEST_F(InstanceLockTest, AStartWaitsForACopyThatIsEnding)
{
    bool ready = false;
    pid_t pid = HoldInChild(m_sPath, 300, &ready);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(ready);
    host::InstanceLock lock;
    // The patience is a guard only: the copy ends long before it.
    EXPECT_EQ(lock.Init(m_sPath, 120000), host::InstanceLock::kHeld);
    waitpid(pid, nullptr, 0);
}

TEST_F(InstanceLockTest, NoFolderForTheLockRunsWithoutOne)
{
    host::InstanceLock lock;
    EXPECT_EQ(lock.Init(m_sDir + "/missing/lock", 0), host::InstanceLock::kUnavailable);
    EXPECT_FALSE(lock.IsHeld());
}

} // namespace
