// The keyboard as the game asks about it: whether a key is held (Shift at start-up opens the options
// dialog) and the maps between the Mac virtual key codes the host reports and Windows virtual-key codes.
#pragma once
#include "platform/win/WinTypes.h"

// True while the key with this Mac virtual key code is held (56 is Shift): bit code mod 8 of byte
// code / 8 of the main event loop's 16-byte key map.
bool macIsKeyDown(int code);
// True while the primary (left) mouse button is held.
bool macIsMouseButtonDown();

// A typed key as a Windows key code: printable characters (32 to 122 with no modifier or Shift
// alone) and tab, line feed, return, escape and space pass as they are; function keys, arrows, the
// keypad and the editing cluster map to their Windows codes; anything else is 0.
DWORD MacKeyToPCKey(char ch, DWORD keyCode, DWORD modifiers);
// A Windows key code as a Mac virtual key code: codes 32 to 122 and 9, 10, 13, 27 pass as they are;
// the rest are looked up in the same tables; 0 when none matches.
DWORD PCKeyToMacKey(DWORD vk);
// The same with tab, return, shift, control, escape, space, forward delete, home and end looked up
// first.
DWORD PCKeyToMacGetKeys(DWORD vk);

// The translation tables, in lookup order: function keys, arrows, keypad, editing cluster.
struct KeyCodePair {
    BYTE byMac;
    BYTE byWin;
};
const KeyCodePair* KeyCodeTable(int* count);
// The regular keys PCKeyToMacGetKeys looks up first.
const KeyCodePair* RegularKeyTable(int* count);
