// The one millisecond clock behind every time function of the game (tick counts, frame times, timers).
// It lives at the lowest layer so that the library's own time helpers can use it, and it can be
// replaced by a test so that timed rules run exactly and fast.
#pragma once
#include <cstdint>

namespace host {

// Milliseconds since the clock started, wrapping at 2^32 like the tick count it stands behind.
uint32_t ClockMs();

// Source of the clock: returns milliseconds. nullptr restores the real monotonic clock. A source
// that a test drives by hand (platform/host/fake/FakeClock.h) also gives advance, which ClockSleep
// calls instead of sleeping.
typedef uint32_t (*ClockFn)(void* ctx);
typedef void (*ClockAdvanceFn)(void* ctx, uint32_t ms);
void SetClockTap(ClockFn fn, void* ctx, ClockAdvanceFn advance = nullptr);

// Blocks the calling thread for ms milliseconds of the current clock. Under a hand-driven clock it
// only advances that clock, so tests that wait do not take real time.
void ClockSleep(uint32_t ms);

// True while a hand-driven clock drives the clock (see ClockWait.h).
bool ClockIsFake();

} // namespace host
