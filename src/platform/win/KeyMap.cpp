// The tables are one list in lookup order, so the first match wins exactly as the game expects
// (key code 0 is both the A key and insert).
#include "platform/win/KeyMap.h"

#include "platform/host/EventHost.h"

namespace {

const KeyCodePair kKeyCodes[] = {
    // F1 ... F15
    { 0x7A, 0x70 },
    { 0x78, 0x71 },
    { 0x63, 0x72 },
    { 0x76, 0x73 },
    { 0x60, 0x74 },
    { 0x61, 0x75 },
    { 0x62, 0x76 },
    { 0x64, 0x77 },
    { 0x65, 0x78 },
    { 0x6D, 0x79 },
    { 0x67, 0x7A },
    { 0x6F, 0x7B },
    { 0x69, 0x7C },
    { 0x6B, 0x7D },
    { 0x71, 0x7E },
    // left, right, up, down
    { 0x7B, 0x25 },
    { 0x7C, 0x27 },
    { 0x7E, 0x26 },
    { 0x7D, 0x28 },
    // keypad 0 ... 9
    { 0x52, 0x60 },
    { 0x53, 0x61 },
    { 0x54, 0x62 },
    { 0x55, 0x63 },
    { 0x56, 0x64 },
    { 0x57, 0x65 },
    { 0x58, 0x66 },
    { 0x59, 0x67 },
    { 0x5B, 0x68 },
    { 0x5C, 0x69 },
    // insert, delete, home, end, page up, page down
    { 0x00, 0x2D },
    { 0x75, 0x2E },
    { 0x73, 0x24 },
    { 0x77, 0x23 },
    { 0x74, 0x21 },
    { 0x79, 0x22 },
};

const KeyCodePair kRegularKeys[] = {
    { 0x30, 0x09 }, // tab
    { 0x24, 0x0D }, // return
    { 0x38, 0x10 }, // shift
    { 0x3B, 0x11 }, // control
    { 0x35, 0x1B }, // escape
    { 0x31, 0x20 }, // space
    { 0x75, 0x7F }, // forward delete
    { 0x73, 0x24 }, // home
    { 0x77, 0x23 }, // end
};

const DWORD kModShiftOnly = 0x200;

} // namespace

const KeyCodePair* KeyCodeTable(int* count)
{
    *count = (int)(sizeof(kKeyCodes) / sizeof(kKeyCodes[0]));
    return kKeyCodes;
}

const KeyCodePair* RegularKeyTable(int* count)
{
    *count = (int)(sizeof(kRegularKeys) / sizeof(kRegularKeys[0]));
    return kRegularKeys;
}

bool macIsKeyDown(int code)
{
    if (code < 0 || code >= 128)
        return false;
    BYTE map[16];
    host::MainEventHost().GetKeyMap(map);
    return (map[code / 8] >> (code % 8)) & 1;
}

bool macIsMouseButtonDown()
{
    return host::MainEventHost().IsMouseButtonDown(host::kButtonLeft);
}

DWORD MacKeyToPCKey(char ch, DWORD keyCode, DWORD modifiers)
{
    signed char c = (signed char)ch;
    if (c >= 32 && c <= 122 && (modifiers == 0 || modifiers == kModShiftOnly))
        return (DWORD)c;
    if (c == 9 || c == 10 || c == 13 || c == 27 || c == 32)
        return (DWORD)c;
    for (const KeyCodePair& k : kKeyCodes) {
        if (k.byMac == keyCode)
            return k.byWin;
    }
    return 0;
}

DWORD PCKeyToMacKey(DWORD vk)
{
    if ((vk >= 32 && vk <= 122) || vk == 9 || vk == 10 || vk == 13 || vk == 27)
        return vk;
    for (const KeyCodePair& k : kKeyCodes) {
        if (k.byWin == vk)
            return k.byMac;
    }
    return 0;
}

DWORD PCKeyToMacGetKeys(DWORD vk)
{
    for (const KeyCodePair& k : kRegularKeys) {
        if (k.byWin == vk)
            return k.byMac;
    }
    return PCKeyToMacKey(vk);
}
