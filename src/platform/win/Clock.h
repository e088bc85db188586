// The millisecond clock and waiting as the game calls them: frame timing, timeouts of the network
// workers and the short pauses of polling loops.
#pragma once
#include "platform/win/WinTypes.h"

// Milliseconds since the clock started, wrapping at 2^32 (the injectable host clock).
DWORD GetTickCount();
DWORD timeGetTime();

// Waits ms milliseconds. On the thread that runs the main event loop the loop keeps turning while it
// waits, so queued messages and timer ticks are handled inside the wait (even Sleep(0) handles what
// is pending); a timer tick that falls due while a tick is still running is refused. Other threads
// simply sleep.
void Sleep(DWORD ms);
