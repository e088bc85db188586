// The words a program ends with when the system refuses what the libraries underneath ask for:
// checked in child processes (death tests), since each of these ends the process.
#include <gtest/gtest.h>

#include <csignal>
#include <new>
#include <sys/resource.h>
#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/host/FailureReport.h"

namespace {

// Thrown by the standard library's own throwers (the code is built without exceptions): the ones
// behind std::thread when no thread can be made, behind new when memory runs out, and another.
[[noreturn]] void Refuse(int what)
{
    if (what == 0)
        std::__throw_bad_alloc();
    if (what == 1)
        std::__throw_system_error(EAGAIN);
    std::__throw_out_of_range("no such place");
}

} // namespace

TEST(FailureReportDeathTest, AnUnhandledRefusalSaysWhatTheSystemRefused)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct {
        int what;
        const char* words;
    } cases[] = {
        { 0, "stopped by std::bad_alloc: the system refused memory" },
        { 1, "stopped by std::system_error: the system refused a resource, a thread most likely" },
        { 2, "stopped by std::out_of_range\n" },
    };
    for (auto& c : cases)
        EXPECT_DEATH(
            {
                host::InstallFailureReports();
                // On a thread of its own, as nothing catches there: the test's runner would catch
                // it on this one.
                int what = c.what;
                std::thread([what] { Refuse(what); }).join();
            },
            c.words);
}

TEST(FailureReportDeathTest, AFaultNamesItsSignalAndTheAddressSpaceLimit)
{
    struct sigaction before;
    ASSERT_EQ(sigaction(SIGSEGV, nullptr, &before), 0);
    if ((before.sa_flags & SA_SIGINFO) || before.sa_handler != SIG_DFL)
        GTEST_SKIP() << "a fault handler of its own (a sanitizer's) is in place and is kept";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            struct rlimit limit;
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = (rlim_t)64 << 30;
            setrlimit(RLIMIT_AS, &limit);
            host::InstallFailureReports();
            raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV),
        "stopped by a fault \\(signal 11\\); the address space is limited to 65536 MiB");
}
