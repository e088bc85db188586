// The wait of a worker thread that must stop promptly when told to: it sleeps on a condition variable
// for up to ms of the game's clock and wakes early when its stop condition comes true. Under a fake
// clock the wait moves that clock on at once instead, as ClockSleep does, so the timed rules of a worker
// run exactly and fast in tests.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "std/HostClock.h"

namespace host {

// The lock is held on entry and on return; it is released while waiting. Returns pred().
template <class Pred>
bool ClockWaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint32_t ms, Pred pred)
{
    if (ClockIsFake()) {
        lock.unlock();
        ClockSleep(ms);
        std::this_thread::yield();
        lock.lock();
        return pred();
    }
    return cv.wait_for(lock, std::chrono::milliseconds(ms), pred);
}

} // namespace host
