// The keyboard shortcuts of the game's hidden accelerator menu: a key pressed with its modifiers
// becomes the command the menu item would have sent, and the key itself reaches no screen.
#pragma once
#include "std/FixedTypes.h"

namespace host {

// The command ids the shortcuts send (the game's own ids for these menu items).
enum {
    kKeyCommandQuit = 40002,
    kKeyCommandFullScreen = 40009,
    kKeyCommandHelp = 42060,
};

struct KeyBinding {
    BYTE byMacKey;
    DWORD dwModifiers; // Command, Control, Option and Shift must match exactly; Caps Lock is ignored
    DWORD dwCommand;
};

// Ctrl+Q quit; Alt+Enter (either Enter) and F11 full screen; F1 help.
const KeyBinding* KeyBindingTable(int* count);

// The command bound to a key press, 0 when the key is not a shortcut.
DWORD FindKeyBinding(BYTE macKey, DWORD modifiers);

} // namespace host
