// The library's system clock in the Windows file-time scale (100-nanosecond units since
// 1601-01-01 UTC), with its millisecond and second forms, a short wait, the Windows version query,
// which has no meaning here, and the check a file reader makes before it sizes a file. The clock
// advances with the injectable millisecond clock, so a test drives it exactly.
#pragma once
#include <cstdint>
#include <cstdio>

uint64_t Qor_GetSystemTime();
int64_t Qor_GetSystemTime_MS();
int64_t Qor_GetSystemTime_Seconds();
// Waits until the millisecond clock has moved more than ms past its value at entry; returns the
// last value read.
unsigned int Qor_Snooze(unsigned int ms);

// The calendar clock the start value is taken from: microseconds since 1970-01-01 UTC. A test
// installs its own; null restores the real one. Either way the start value is taken afresh on the
// next Qor_GetSystemTime.
typedef int64_t (*QorCalendarClockFn)();
void Qor_SetCalendarClockTap(QorCalendarClockFn fn);

// A 64-bit value in two 32-bit halves.
struct UnsignedWide {
    uint32_t hi;
    uint32_t lo;
};
uint64_t UnsignedWideToUInt64(UnsignedWide w);

int QorGetWindowsVersion();

// True when the open stream is a regular file. A reader that sizes a file by seeking to its end asks
// first: a folder opens for reading too, and its end lies near 2^63.
bool Qor_IsRegularFile(FILE* f);
