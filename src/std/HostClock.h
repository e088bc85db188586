// The one millisecond clock behind every time function of the game (tick counts, frame times, timers).
// It lives at the lowest layer so that the library's own time helpers can use it, and it can be
// replaced by a test so that timed rules run exactly and fast.
#pragma once
#include <atomic>
#include <cstdint>

namespace host {

// Milliseconds since the clock started, wrapping at 2^32 like the tick count it stands behind.
uint32_t ClockMs();

// Source of the clock: returns milliseconds. nullptr restores the real monotonic clock.
typedef uint32_t (*ClockFn)(void* ctx);
void SetClockSource(ClockFn fn, void* ctx);

// Blocks the calling thread for ms milliseconds of the current clock. Under a fake clock it only
// advances that clock, so tests that wait do not take real time.
void ClockSleep(uint32_t ms);

// True while a FakeClock drives the clock (see ClockWait.h).
bool ClockIsFake();

// A clock a test drives by hand. Installs itself on construction and restores the real clock when
// destroyed.
class FakeClock {
public:
    explicit FakeClock(uint32_t start = 0);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Advance(uint32_t ms) { m_dwNow += ms; }
    void Set(uint32_t ms) { m_dwNow = ms; }
    uint32_t Now() const { return m_dwNow.load(); }

    // The clock function it installs (public so that ClockSleep can recognise a fake clock).
    static uint32_t Read(void* ctx);

private:
    // Atomic because worker threads read the clock, and their sleeps move it, while the test runs.
    std::atomic<uint32_t> m_dwNow;
};

} // namespace host
