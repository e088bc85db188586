// The receiving end of window messages. A posted or sent message becomes an event record of one of
// three classes (a command, a posted 'QRVN' message, a sent 'OPFX' message) and is offered to the
// receivers the game library registers here at start-up: the application object, the game window and
// the game manager take commands, the game window takes close and minimise requests. The platform
// never calls upward except through these hooks.
#pragma once
#include "platform/win/Messages.h"

namespace host {
struct HostEvent;
}

// Event classes: four characters, the first the most significant byte.
enum : DWORD {
    kMsgClassCommand = 0x636D6473, // 'cmds': a WM_COMMAND
    kMsgClassPosted = 0x5152564E, // 'QRVN': any other posted message, kind = the message number
    kMsgClassSent = 0x4F504658, // 'OPFX': any other sent message, kind = the message number
};

enum { kMsgKindCommandProcess = 1 };

// One message as its receivers see it. Which fields carry something depends on the class and kind:
// - command: dwCommandID = wParam, lAttributes = lParam, pWindow = the window it was posted to;
// - posted WM_KEYDOWN, WM_KEYUP, WM_CHAR: byKeyChar = the low byte of wParam (key code and modifiers
//   0); nothing else travels;
// - other posted messages: dwDirect = wParam, lWindowParam = lParam (the window itself does not
//   travel);
// - sent non-command messages: dwDirect = wParam, lSentParam = lParam.
struct MessageEvent {
    DWORD dwClass;
    DWORD dwKind;
    DWORD dwCommandID;
    LPARAM lAttributes;
    OpaqueWindowPtr* pWindow;
    DWORD dwDirect;
    LPARAM lWindowParam;
    BYTE byKeyChar;
    DWORD dwKeyCode;
    DWORD dwKeyModifiers;
    LPARAM lSentParam;
};

// Records as the two ways of delivering build them.
MessageEvent MakePostedEvent(OpaqueWindowPtr* wnd, int msg, WPARAM wParam, LPARAM lParam);
MessageEvent MakeSentEvent(OpaqueWindowPtr* wnd, int msg, WPARAM wParam, LPARAM lParam);
// The record a queued host record stands for; false for records that are not window messages.
bool MessageEventFromHost(const host::HostEvent& ev, MessageEvent* out);

// One of the three handlers a command is offered to. notify is the high 16 bits of the posted id,
// id the low 16 bits; true when the command was taken.
class CCommandReceiver {
public:
    virtual ~CCommandReceiver() { }
    virtual bool OnCommand(unsigned short notify, unsigned long id, long param) = 0;
};

// The game window's own handlers for the messages that act on the window.
class CWindowReceiver {
public:
    virtual ~CWindowReceiver() { }
    // A posted WM_CLOSE: the request to close the game window. True when taken.
    virtual bool OnCloseRequest() = 0;
    // WM_SYSCOMMAND with SC_MINIMIZE: collapse the window. True when taken.
    virtual bool OnCollapse() = 0;
};

// The order commands are offered in.
enum { kCommandApp, kCommandWindow, kCommandManager, kCommandReceivers };

// Registers (or, with null, removes) a receiver. Main thread, at start-up and shut-down.
void SetCommandReceiver(int slot, CCommandReceiver* receiver);
void SetWindowReceiver(CWindowReceiver* receiver);

// The game window's DispatchCommand: offers OnCommand(id >> 16, id & 0xFFFF, param) to the
// application, the window and the manager in that order, stopping at the first that takes it.
bool DispatchPostedCommand(unsigned long id, long param);

// Offers a record to the window's handler (when toWindow), then to the application's: the window
// takes SC_MINIMIZE, the application commands and WM_CLOSE. 0 when taken, eventNotHandledErr when not.
int DeliverMessageEvent(const MessageEvent& ev, bool toWindow);

// For the game window's event handler: delivers a queued record that is a window message. False
// when it is not one or nobody took it.
bool DeliverHostMessage(const host::HostEvent& ev);
