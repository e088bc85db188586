// Posting puts a host record on the main loop's queue; the record keeps exactly the fields the
// posted event carries, so the receiving end rebuilds the same event whatever thread posted it.
#include "platform/win/Messages.h"

#include "platform/host/EventHost.h"
#include "platform/host/HostEvent.h"
#include "platform/win/MessageReceiver.h"

int PostMessage(OpaqueWindowPtr* wnd, int msg, WPARAM wParam, LPARAM lParam)
{
    host::HostEvent ev;
    if (msg == WM_COMMAND) {
        ev = host::MakeCommand((DWORD)wParam, lParam);
        ev.pWindow = wnd;
    } else if (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR) {
        ev = host::MakeMessage((DWORD)msg, wParam & 0xFF, 0);
    } else {
        ev = host::MakeMessage((DWORD)msg, (DWORD)wParam, lParam);
    }
    host::MainEventHost().Post(ev);
    return 0;
}

int SendMessage(OpaqueWindowPtr* wnd, int msg, WPARAM wParam, LPARAM lParam)
{
    return DeliverMessageEvent(MakeSentEvent(wnd, msg, wParam, lParam), wnd != nullptr);
}
