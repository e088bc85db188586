// Both clocks are the host clock, so a test's fake clock moves every timed rule of the game at once.
#include "platform/win/Clock.h"

#include "std/HostClock.h"
#include "platform/host/EventHost.h"

DWORD GetTickCount()
{
    return host::ClockMs();
}

DWORD timeGetTime()
{
    return host::ClockMs();
}

void Sleep(DWORD ms)
{
    host::CEventHost& events = host::MainEventHost();
    if (events.IsLoopThread())
        events.RunFor(ms);
    else
        host::ClockSleep(ms);
}
