// The neutral record that carries every event of the game through the main-thread queue: posted
// commands and window messages, keys, mouse, focus, paint, size, close and quit. The window layer of
// the game library turns these back into its OnCommand, OnKeyDown, OnLButtonDown ... calls.
#pragma once
#include "std/FixedTypes.h"

namespace host {

enum HostEventKind {
    kEventNone = 0,
    kEventCommand, // a posted or sent WM_COMMAND: dwCommand, lParam (the attributes word)
    kEventMessage, // any other posted window message: dwMessage, wParam, lParam
    kEventKeyDown, // byMacKey, byChar, dwModifiers; auto-repeat is not delivered
    kEventKeyUp, // byMacKey, byChar, dwModifiers
    kEventMouseDown, // nButton, nClicks, nX, nY, dwModifiers
    kEventMouseUp, // nButton, nX, nY, dwModifiers
    kEventMouseMove, // nX, nY, nDX, nDY, dwButtons, dwModifiers
    kEventMouseWheel, // nDX, nDY (wheel steps; up and right positive), nX, nY
    kEventFocus, // bActive: the window gained (true) or lost (false) the keyboard focus
    kEventPaint, // the window's content must be drawn again
    kEventSize, // nX, nY: the new drawable width and height
    kEventClose, // the user asked to close the window (close box, window manager)
    kEventQuit, // the session asked the program to end (SIGTERM, logout)
    kEventText, // szText: UTF-8 text typed (after the key-down that typed it) or given by an input method
};

// Modifier bits of key and mouse records, as the game's key translation expects them.
enum {
    kModCommand = 0x0100, // the Super/Windows key
    kModShift = 0x0200,
    kModCapsLock = 0x0400,
    kModOption = 0x0800, // Alt
    kModControl = 0x1000,
};

// Mouse buttons.
enum { kButtonLeft = 1, kButtonRight = 2, kButtonMiddle = 3 };

// Mouse positions are in the game's own pixels (origin top left of the 1024 x 768 picture), whatever
// size the window has.
struct HostEvent {
    int nKind;
    DWORD dwTime; // host::ClockMs() when the record was posted

    DWORD dwCommand;
    DWORD dwMessage;
    WPARAM wParam;
    LPARAM lParam;
    void* pWindow; // the window a posted command names (the game window's handle), else null

    BYTE byMacKey; // the Mac virtual key code of the physical key
    BYTE byChar; // the character byte the key types (0 when none)
    DWORD dwModifiers;

    int nButton;
    int nClicks;
    int nX, nY;
    int nDX, nDY;
    DWORD dwButtons; // buttons held: bit (button - 1)

    bool bActive;
    char szText[32];
};

// Records of each kind, with every other field cleared.
HostEvent MakeEvent(int kind);
HostEvent MakeCommand(DWORD id, LPARAM param);
HostEvent MakeMessage(DWORD msg, WPARAM wParam, LPARAM lParam);
HostEvent MakeKey(int kind, BYTE macKey, BYTE ch, DWORD modifiers);
HostEvent MakeMouse(int kind, int button, int x, int y, DWORD modifiers);
// Text longer than the record holds is cut at a character boundary.
HostEvent MakeText(const char* utf8);

} // namespace host
