// Window messages: every command of the game travels as a posted WM_COMMAND to the game window, and a
// few other messages (close, minimise) travel the same road. PostMessage queues a record on the main
// event loop; SendMessage hands it to the receivers at once. The receiving end is MessageReceiver.h.
#pragma once
#include "platform/win/WinTypes.h"

// The game window's handle as the game passes it around (g_hWnd); dialogs hand their own window out
// under the same type. Nothing outside the platform looks inside.
struct OpaqueWindowPtr;
typedef OpaqueWindowPtr* HWND;

enum {
    WM_DESTROY = 2,
    WM_CLOSE = 16,
    WM_KEYDOWN = 256,
    WM_KEYUP = 257,
    WM_CHAR = 258,
    WM_INITDIALOG = 272,
    WM_COMMAND = 273,
    WM_SYSCOMMAND = 274,
};

enum { SC_MINIMIZE = 0xF020 };

// The dispatch status of a sent message that no receiver took.
enum { eventNotHandledErr = -9874 };

// Queues the message on the main event loop and returns at once; it is delivered later on the main
// thread, after everything posted before it. 0 when it was queued. Any thread may post.
int PostMessage(OpaqueWindowPtr* wnd, int msg, WPARAM wParam, LPARAM lParam);

// Main thread: delivers the message to the window's receivers (the application's when wnd is null)
// before returning. 0 when a receiver took it, eventNotHandledErr when none did.
int SendMessage(OpaqueWindowPtr* wnd, int msg, WPARAM wParam, LPARAM lParam);
