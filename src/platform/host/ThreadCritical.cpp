// The process-wide critical section over one recursive mutex.
#include "platform/host/ThreadCritical.h"

#include <mutex>

namespace {
std::recursive_mutex& CriticalMutex()
{
    // Made on first use so that code running before main (global constructors) can take it too.
    static std::recursive_mutex s_mutex;
    return s_mutex;
}
} // namespace

void ThreadBeginCritical()
{
    CriticalMutex().lock();
}

void ThreadEndCritical()
{
    CriticalMutex().unlock();
}
