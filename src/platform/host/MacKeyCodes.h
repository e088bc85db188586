// The keyboard translation: a physical key (SDL scancode) becomes the Mac virtual key code the game's
// key handling and key map are written against, and the character byte the key types.
#pragma once
#include "std/FixedTypes.h"

namespace host {

// Mac virtual key codes the host itself names (the key bindings, the modifiers).
enum {
    kMacKeyA = 0x00,
    kMacKeyQ = 0x0C,
    kMacKeyReturn = 0x24,
    kMacKeyTab = 0x30,
    kMacKeySpace = 0x31,
    kMacKeyEscape = 0x35,
    kMacKeyRightCommand = 0x36,
    kMacKeyCommand = 0x37,
    kMacKeyShift = 0x38,
    kMacKeyCapsLock = 0x39,
    kMacKeyOption = 0x3A,
    kMacKeyControl = 0x3B,
    kMacKeyRightShift = 0x3C,
    kMacKeyRightOption = 0x3D,
    kMacKeyRightControl = 0x3E,
    kMacKeyKeypadEnter = 0x4C,
    kMacKeyF11 = 0x67,
    kMacKeyF1 = 0x7A,
    kMacKeyNone = 0xFF, // a key the Mac keyboard does not have
};

// The Mac virtual key code of an SDL scancode, kMacKeyNone when there is none.
BYTE MacKeyFromScancode(int scancode);

// The SDL scancode of a Mac virtual key code (the inverse of the table), 0 when there is none.
int ScancodeFromMacKey(BYTE macKey);

// The character byte a key types: the layout's character for printable keys (keycode is the SDL
// keycode), upper case with Shift or Caps Lock, shifted symbols as on a US keyboard, the control
// character with Control, and the Mac's codes for the editing and movement keys (return 13, enter 3,
// backspace 8, tab 9, escape 27, forward delete 127, home 1, end 4, page up 11, page down 12, help 5,
// arrows 28-31, function keys 16). 0 for keys that type nothing (modifiers).
BYTE MacCharForKey(int scancode, int keycode, DWORD modifiers);

// The character byte of typed text (UTF-8, as the window system's text input gives it): the
// character's Latin-1 code when the text is one character from U+0001 to U+00FF, 0 otherwise
// (several characters, characters beyond Latin-1, broken UTF-8).
BYTE Latin1FromUtf8(const char* text);

// True for Shift, Control, Option, Command and Caps Lock: they change the key map but send no key record.
bool IsMacModifierKey(BYTE macKey);

} // namespace host
