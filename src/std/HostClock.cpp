// The real clock is CLOCK_MONOTONIC, so the game's time never jumps when the wall clock is set.
#include "std/HostClock.h"

#include <atomic>
#include <time.h>

namespace host {
namespace {

std::atomic<ClockFn> s_fn{nullptr};
std::atomic<void*> s_ctx{nullptr};
std::atomic<ClockAdvanceFn> s_advance{nullptr};

uint32_t RealMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
    // The cast keeps the low 32 bits, so the count wraps about every 49.7 days and differences
    // must be taken in uint32_t.
    return (uint32_t)ms;
}

} // namespace

uint32_t ClockMs()
{
    ClockFn fn = s_fn.load();
    if (fn)
        return fn(s_ctx.load());
    return RealMs();
}

void SetClockTap(ClockFn fn, void* ctx, ClockAdvanceFn advance)
{
    s_ctx.store(ctx);
    s_advance.store(fn ? advance : nullptr);
    // Stored last, so a thread that finds a source where there was none also finds its ctx and
    // advance in place.
    s_fn.store(fn);
}

void ClockSleep(uint32_t ms)
{
    if (s_fn.load()) {
        if (ClockAdvanceFn advance = s_advance.load())
            advance(s_ctx.load(), ms);
        return;
    }
    timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = (long)(ms % 1000) * 1000000L;
    // A signal ends nanosleep early with the time left written to ts, so the loop sleeps just the
    // remainder.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

bool ClockIsFake() { return s_fn.load() && s_advance.load(); }

} // namespace host
