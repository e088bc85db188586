// The routing of the application's and the game window's event handlers, with the handlers
// themselves left to the game library, which registers them.
#include "platform/win/MessageReceiver.h"

#include <cstring>

#include "platform/host/HostEvent.h"

namespace {

// Turns posted, sent and queued host messages into event records and offers them to registered
// receivers. Commands go through the receiver slots in order until one takes them; minimise and
// close requests go to the window receiver. The receivers are held as plain pointers and not
// owned, so each must be unregistered before it is destroyed. Slots start out null and are skipped
// while empty.
CCommandReceiver* s_pCommandReceivers[kCommandReceivers];
CWindowReceiver* s_pWindowReceiver = nullptr;

// Zeroes the whole record, so fields that a message does not use read as 0 or null.
MessageEvent EmptyEvent(DWORD dwClass, DWORD dwKind)
{
    MessageEvent ev;
    memset(&ev, 0, sizeof(ev));
    ev.dwClass = dwClass;
    ev.dwKind = dwKind;
    return ev;
}

MessageEvent CommandEvent(OpaqueWindowPtr* wnd, WPARAM wParam, LPARAM lParam)
{
    MessageEvent ev = EmptyEvent(kMsgClassCommand, kMsgKindCommandProcess);
    ev.dwCommandID = (DWORD)wParam;
    ev.lAttributes = lParam;
    ev.pWindow = wnd;
    return ev;
}

bool IsKeyMessage(int msg)
{
    return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR;
}

} // namespace

MessageEvent MakePostedEvent(OpaqueWindowPtr* wnd, int msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND)
        return CommandEvent(wnd, wParam, lParam);
    MessageEvent ev = EmptyEvent(kMsgClassPosted, (DWORD)msg);
    if (IsKeyMessage(msg)) {
        // Only the low byte survives: a wParam of 0x0141 arrives as 0x41.
        ev.byKeyChar = (BYTE)(wParam & 0xFF);
    } else {
        ev.dwDirect = (DWORD)wParam;
        ev.lWindowParam = lParam;
    }
    return ev;
}

MessageEvent MakeSentEvent(OpaqueWindowPtr* wnd, int msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND)
        return CommandEvent(wnd, wParam, lParam);
    MessageEvent ev = EmptyEvent(kMsgClassSent, (DWORD)msg);
    ev.dwDirect = (DWORD)wParam;
    ev.lSentParam = lParam;
    return ev;
}

bool MessageEventFromHost(const host::HostEvent& ev, MessageEvent* out)
{
    if (ev.nKind == host::kEventCommand) {
        *out = CommandEvent(static_cast<OpaqueWindowPtr*>(ev.pWindow), ev.dwCommand, ev.lParam);
        return true;
    }
    // The record is built with a null window, and a WM_COMMAND that comes this way still becomes a
    // command record.
    if (ev.nKind == host::kEventMessage) {
        *out = MakePostedEvent(nullptr, (int)ev.dwMessage, ev.wParam, ev.lParam);
        return true;
    }
    return false;
}

void SetCommandReceiver(int slot, CCommandReceiver* receiver)
{
    if (slot >= 0 && slot < kCommandReceivers)
        s_pCommandReceivers[slot] = receiver;
}

void SetWindowReceiver(CWindowReceiver* receiver)
{
    s_pWindowReceiver = receiver;
}

bool DispatchPostedCommand(unsigned long id, long param)
{
    // An id of 0x00010064 splits into notify 1 and command 100.
    unsigned short notify = (unsigned short)((id >> 16) & 0xFFFF);
    unsigned long command = id & 0xFFFF;
    for (CCommandReceiver* receiver : s_pCommandReceivers) {
        if (receiver && receiver->OnCommand(notify, command, param))
            return true;
    }
    return false;
}

int DeliverMessageEvent(const MessageEvent& ev, bool toWindow)
{
    // A window that declines to collapse does not end the routing; the record falls through to the
    // checks below, none of which takes it.
    if (toWindow && ev.dwClass == kMsgClassPosted && ev.dwKind == WM_SYSCOMMAND && ev.dwDirect == SC_MINIMIZE
        && s_pWindowReceiver && s_pWindowReceiver->OnCollapse())
        return 0;
    // What the window leaves goes on to the application.
    if (ev.dwClass == kMsgClassCommand && ev.dwKind == kMsgKindCommandProcess)
        return DispatchPostedCommand(ev.dwCommandID, (long)ev.lAttributes) ? 0 : eventNotHandledErr;
    if (ev.dwClass == kMsgClassPosted && ev.dwKind == WM_CLOSE && s_pWindowReceiver
        && s_pWindowReceiver->OnCloseRequest())
        return 0;
    // Sent records that are not commands also end here, since no check above accepts their class.
    return eventNotHandledErr;
}

bool DeliverHostMessage(const host::HostEvent& ev)
{
    MessageEvent msg;
    // Posted records go to the event loop's target, the game window, which passes on what it leaves.
    return MessageEventFromHost(ev, &msg) && DeliverMessageEvent(msg, true) == 0;
}
