// Builders for the event records, so that every field a kind does not use is zero.
#include "platform/host/HostEvent.h"

#include <cstring>

#include "std/HostClock.h"

namespace host {

HostEvent MakeEvent(int kind)
{
    HostEvent ev;
    memset(&ev, 0, sizeof(ev));
    ev.nKind = kind;
    ev.dwTime = ClockMs();
    return ev;
}

HostEvent MakeCommand(DWORD id, LPARAM param)
{
    HostEvent ev = MakeEvent(kEventCommand);
    ev.dwCommand = id;
    ev.lParam = param;
    return ev;
}

HostEvent MakeMessage(DWORD msg, WPARAM wParam, LPARAM lParam)
{
    HostEvent ev = MakeEvent(kEventMessage);
    ev.dwMessage = msg;
    ev.wParam = wParam;
    ev.lParam = lParam;
    return ev;
}

HostEvent MakeKey(int kind, BYTE macKey, BYTE ch, DWORD modifiers)
{
    HostEvent ev = MakeEvent(kind);
    ev.byMacKey = macKey;
    ev.byChar = ch;
    ev.dwModifiers = modifiers;
    return ev;
}

HostEvent MakeMouse(int kind, int button, int x, int y, DWORD modifiers)
{
    HostEvent ev = MakeEvent(kind);
    ev.nButton = button;
    ev.nClicks = kind == kEventMouseDown ? 1 : 0;
    ev.nX = x;
    ev.nY = y;
    ev.dwModifiers = modifiers;
    return ev;
}

} // namespace host
