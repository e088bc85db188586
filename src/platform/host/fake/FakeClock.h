// The test double of the game's clock: a millisecond clock a test drives by hand, so timed rules run
// exactly and fast, and sleeps and worker waits move it on at once instead of taking real time.
#pragma once
#include <atomic>
#include <cstdint>

#include "std/HostClock.h"

namespace host {

// Installs itself on construction and restores the real clock when destroyed.
class FakeClock {
public:
    explicit FakeClock(uint32_t start = 0);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Advance(uint32_t ms) { m_dwNow += ms; }
    void Set(uint32_t ms) { m_dwNow = ms; }
    uint32_t Now() const { return m_dwNow.load(); }

private:
    static uint32_t Read(void* ctx);
    static void AdvanceBy(void* ctx, uint32_t ms);

    // Atomic because worker threads read the clock, and their sleeps move it, while the test runs.
    std::atomic<uint32_t> m_dwNow;
};

} // namespace host
