// The system clock is fixed once, at its first reading, as calendar time minus the uptime in whole
// seconds; from then on it grows with the uptime clock alone, so later changes of the wall clock
// do not move it. (Dropping the uptime's fraction puts it up to a second ahead of the calendar.)
#include "std/QorSystem.h"

#include <mutex>
#include <sys/stat.h>
#include <time.h>

#include "std/HostClock.h"

namespace {

const int64_t kSeconds1601To1970 = 11644473600LL;

int64_t RealCalendarUs()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (int64_t)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

std::mutex s_lock;
QorCalendarClockFn s_calendar = nullptr;
bool s_bStarted = false;
uint64_t s_qwStart = 0; // 100-ns units since 1601 at uptime zero
// The millisecond clock wraps at 2^32: its readings are widened to 64 bits here.
uint32_t s_dwLastMs = 0;
uint64_t s_qwWraps = 0;

uint64_t UptimeMs()
{
    uint32_t now = host::ClockMs();
    // A reading far below the last one is the counter wrapping, not time running back.
    if (s_bStarted && now < s_dwLastMs && s_dwLastMs - now > 0x80000000u)
        s_qwWraps += 1ull << 32;
    s_dwLastMs = now;
    return s_qwWraps + now;
}

} // namespace

void Qor_SetCalendarClockTap(QorCalendarClockFn fn)
{
    std::lock_guard<std::mutex> g(s_lock);
    s_calendar = fn;
    s_bStarted = false;
}

uint64_t Qor_GetSystemTime()
{
    std::lock_guard<std::mutex> g(s_lock);
    if (!s_bStarted) {
        s_qwWraps = 0;
        s_dwLastMs = host::ClockMs();
        int64_t calendarUs = s_calendar ? s_calendar() : RealCalendarUs();
        int64_t uptimeWholeS = (int64_t)(s_dwLastMs / 1000);
        int64_t startUs = (kSeconds1601To1970 - uptimeWholeS) * 1000000 + calendarUs;
        s_qwStart = (uint64_t)startUs * 10;
        s_bStarted = true;
    }
    return s_qwStart + UptimeMs() * 10000;
}

int64_t Qor_GetSystemTime_MS()
{
    return (int64_t)Qor_GetSystemTime() / 10000;
}

int64_t Qor_GetSystemTime_Seconds()
{
    return (int64_t)Qor_GetSystemTime() / 10000000;
}

unsigned int Qor_Snooze(unsigned int ms)
{
    uint32_t start = host::ClockMs();
    uint32_t now = start;
    // Sleeping a millisecond at a time rather than spinning: the wait ends at the same tick, the
    // processor is left to others, and under a test clock each sleep moves the clock on.
    while ((now = host::ClockMs()) - start <= ms)
        host::ClockSleep(1);
    return now;
}

uint64_t UnsignedWideToUInt64(UnsignedWide w)
{
    return (uint64_t)w.hi << 32 | w.lo;
}

int QorGetWindowsVersion()
{
    return 0;
}

bool Qor_IsRegularFile(FILE* f)
{
    struct stat st;
    return f && fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
}
