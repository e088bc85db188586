// Builders for the event records, so that every field a kind does not use is zero.
#include "platform/host/HostEvent.h"

#include <cstring>

#include "std/HostClock.h"

namespace host {

// The other builders start from this one and then fill in their own kind's fields. The time is
// read when the record is built, so a record kept before posting carries the earlier time.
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
    // A press made here counts as a single click; a caller that wants a double click has to raise
    // nClicks itself afterwards.
    ev.nClicks = kind == kEventMouseDown ? 1 : 0;
    ev.nX = x;
    ev.nY = y;
    ev.dwModifiers = modifiers;
    return ev;
}

HostEvent MakeText(const char* utf8)
{
    HostEvent ev = MakeEvent(kEventText);
    size_t n = utf8 ? strlen(utf8) : 0;
    // Cutting between the bytes of a character would leave broken UTF-8. With 30 ASCII bytes and
    // then a two-byte character, n starts at 31, utf8[31] is a continuation byte, so n drops to 30
    // and the whole character is left out.
    if (n >= sizeof(ev.szText)) {
        n = sizeof(ev.szText) - 1;
        while (n > 0 && ((unsigned char)utf8[n] & 0xC0) == 0x80)
            n--;
    }
    // At most 31 bytes are copied, so the zero left by MakeEvent ends the string. Null gives an
    // empty text.
    if (n)
        memcpy(ev.szText, utf8, n);
    return ev;
}

} // namespace host
