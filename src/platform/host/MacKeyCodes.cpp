// The table is by physical position (ANSI layout), as the Mac's virtual key codes are.
#include "platform/host/MacKeyCodes.h"

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include "platform/host/HostEvent.h"

namespace host {
namespace {

    // One row ties an SDL scancode to a Mac virtual key code. Both lookups below walk the same
    // rows from the top, one matching the scancode and the other the Mac code, so one row serves
    // both directions.
    struct KeyPair {
        int nScancode;
        BYTE byMac;
    };

    // Row order matters where a code repeats: 0x72 stands for both Insert and Help, so either key
    // gives 0x72, while the way back stops at the first row and gives Insert. A second row for the
    // same scancode would never be reached by MacKeyFromScancode.
    const KeyPair s_keys[] = {
        { SDL_SCANCODE_A, 0x00 },
        { SDL_SCANCODE_S, 0x01 },
        { SDL_SCANCODE_D, 0x02 },
        { SDL_SCANCODE_F, 0x03 },
        { SDL_SCANCODE_H, 0x04 },
        { SDL_SCANCODE_G, 0x05 },
        { SDL_SCANCODE_Z, 0x06 },
        { SDL_SCANCODE_X, 0x07 },
        { SDL_SCANCODE_C, 0x08 },
        { SDL_SCANCODE_V, 0x09 },
        { SDL_SCANCODE_NONUSBACKSLASH, 0x0A },
        { SDL_SCANCODE_B, 0x0B },
        { SDL_SCANCODE_Q, 0x0C },
        { SDL_SCANCODE_W, 0x0D },
        { SDL_SCANCODE_E, 0x0E },
        { SDL_SCANCODE_R, 0x0F },
        { SDL_SCANCODE_Y, 0x10 },
        { SDL_SCANCODE_T, 0x11 },
        { SDL_SCANCODE_1, 0x12 },
        { SDL_SCANCODE_2, 0x13 },
        { SDL_SCANCODE_3, 0x14 },
        { SDL_SCANCODE_4, 0x15 },
        { SDL_SCANCODE_6, 0x16 },
        { SDL_SCANCODE_5, 0x17 },
        { SDL_SCANCODE_EQUALS, 0x18 },
        { SDL_SCANCODE_9, 0x19 },
        { SDL_SCANCODE_7, 0x1A },
        { SDL_SCANCODE_MINUS, 0x1B },
        { SDL_SCANCODE_8, 0x1C },
        { SDL_SCANCODE_0, 0x1D },
        { SDL_SCANCODE_RIGHTBRACKET, 0x1E },
        { SDL_SCANCODE_O, 0x1F },
        { SDL_SCANCODE_U, 0x20 },
        { SDL_SCANCODE_LEFTBRACKET, 0x21 },
        { SDL_SCANCODE_I, 0x22 },
        { SDL_SCANCODE_P, 0x23 },
        { SDL_SCANCODE_RETURN, 0x24 },
        { SDL_SCANCODE_L, 0x25 },
        { SDL_SCANCODE_J, 0x26 },
        { SDL_SCANCODE_APOSTROPHE, 0x27 },
        { SDL_SCANCODE_K, 0x28 },
        { SDL_SCANCODE_SEMICOLON, 0x29 },
        { SDL_SCANCODE_BACKSLASH, 0x2A },
        { SDL_SCANCODE_COMMA, 0x2B },
        { SDL_SCANCODE_SLASH, 0x2C },
        { SDL_SCANCODE_N, 0x2D },
        { SDL_SCANCODE_M, 0x2E },
        { SDL_SCANCODE_PERIOD, 0x2F },
        { SDL_SCANCODE_TAB, 0x30 },
        { SDL_SCANCODE_SPACE, 0x31 },
        { SDL_SCANCODE_GRAVE, 0x32 },
        { SDL_SCANCODE_BACKSPACE, 0x33 },
        { SDL_SCANCODE_ESCAPE, 0x35 },
        { SDL_SCANCODE_RGUI, 0x36 },
        { SDL_SCANCODE_LGUI, 0x37 },
        { SDL_SCANCODE_LSHIFT, 0x38 },
        { SDL_SCANCODE_CAPSLOCK, 0x39 },
        { SDL_SCANCODE_LALT, 0x3A },
        { SDL_SCANCODE_LCTRL, 0x3B },
        { SDL_SCANCODE_RSHIFT, 0x3C },
        { SDL_SCANCODE_RALT, 0x3D },
        { SDL_SCANCODE_RCTRL, 0x3E },
        { SDL_SCANCODE_F17, 0x40 },
        { SDL_SCANCODE_KP_PERIOD, 0x41 },
        { SDL_SCANCODE_KP_MULTIPLY, 0x43 },
        { SDL_SCANCODE_KP_PLUS, 0x45 },
        { SDL_SCANCODE_NUMLOCKCLEAR, 0x47 },
        { SDL_SCANCODE_VOLUMEUP, 0x48 },
        { SDL_SCANCODE_VOLUMEDOWN, 0x49 },
        { SDL_SCANCODE_MUTE, 0x4A },
        { SDL_SCANCODE_KP_DIVIDE, 0x4B },
        { SDL_SCANCODE_KP_ENTER, 0x4C },
        { SDL_SCANCODE_KP_MINUS, 0x4E },
        { SDL_SCANCODE_F18, 0x4F },
        { SDL_SCANCODE_F19, 0x50 },
        { SDL_SCANCODE_KP_EQUALS, 0x51 },
        { SDL_SCANCODE_KP_0, 0x52 },
        { SDL_SCANCODE_KP_1, 0x53 },
        { SDL_SCANCODE_KP_2, 0x54 },
        { SDL_SCANCODE_KP_3, 0x55 },
        { SDL_SCANCODE_KP_4, 0x56 },
        { SDL_SCANCODE_KP_5, 0x57 },
        { SDL_SCANCODE_KP_6, 0x58 },
        { SDL_SCANCODE_KP_7, 0x59 },
        { SDL_SCANCODE_F20, 0x5A },
        { SDL_SCANCODE_KP_8, 0x5B },
        { SDL_SCANCODE_KP_9, 0x5C },
        { SDL_SCANCODE_F5, 0x60 },
        { SDL_SCANCODE_F6, 0x61 },
        { SDL_SCANCODE_F7, 0x62 },
        { SDL_SCANCODE_F3, 0x63 },
        { SDL_SCANCODE_F8, 0x64 },
        { SDL_SCANCODE_F9, 0x65 },
        { SDL_SCANCODE_F11, 0x67 },
        { SDL_SCANCODE_F13, 0x69 },
        { SDL_SCANCODE_F16, 0x6A },
        { SDL_SCANCODE_F14, 0x6B },
        { SDL_SCANCODE_F10, 0x6D },
        { SDL_SCANCODE_F12, 0x6F },
        { SDL_SCANCODE_F15, 0x71 },
        { SDL_SCANCODE_INSERT, 0x72 },
        { SDL_SCANCODE_HELP, 0x72 },
        { SDL_SCANCODE_HOME, 0x73 },
        { SDL_SCANCODE_PAGEUP, 0x74 },
        { SDL_SCANCODE_DELETE, 0x75 },
        { SDL_SCANCODE_F4, 0x76 },
        { SDL_SCANCODE_END, 0x77 },
        { SDL_SCANCODE_F2, 0x78 },
        { SDL_SCANCODE_PAGEDOWN, 0x79 },
        { SDL_SCANCODE_F1, 0x7A },
        { SDL_SCANCODE_LEFT, 0x7B },
        { SDL_SCANCODE_RIGHT, 0x7C },
        { SDL_SCANCODE_DOWN, 0x7D },
        { SDL_SCANCODE_UP, 0x7E },
    };

    // US shifted symbols, by the unshifted character.
    const char s_shiftFrom[] = "`1234567890-=[]\\;',./";
    // Parallel to s_shiftFrom, index by index, so both strings must keep the same length and
    // order: '2' is at index 2 there and '@' at index 2 here.
    const char s_shiftTo[] = "~!@#$%^&*()_+{}|:\"<>?";

} // namespace

// A scancode without a row, such as F21, gives 0xFF rather than 0, because 0 is the valid code of
// the A key.
BYTE MacKeyFromScancode(int scancode)
{
    for (const KeyPair& k : s_keys)
        if (k.nScancode == scancode)
            return k.byMac;
    return kMacKeyNone;
}

// Here 0 can mean "none", since no row has scancode 0 (SDL's unknown key). Passing kMacKeyNone
// also ends there.
int ScancodeFromMacKey(BYTE macKey)
{
    for (const KeyPair& k : s_keys)
        if (k.byMac == macKey)
            return k.nScancode;
    return 0;
}

// The tests run left to right and stop at the terminator, so a short string is not read past its
// end. For example C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
BYTE Latin1FromUtf8(const char* text)
{
    // Unsigned bytes are needed for the comparisons: where char is signed, a lead byte such as
    // 0xC3 would be negative and pass as ASCII.
    const unsigned char* p = (const unsigned char*)text;
    if (!p || !p[0])
        return 0;
    // One ASCII byte must be the whole text: "A" gives 0x41, "AB" gives 0.
    if (p[0] < 0x80)
        return p[1] == 0 ? p[0] : 0;
    // U+0080 to U+00FF are exactly the two-byte sequences led by C2 and C3.
    if ((p[0] == 0xC2 || p[0] == 0xC3) && (p[1] & 0xC0) == 0x80 && p[2] == 0)
        return (BYTE)(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
    return 0;
}

// One range test is enough because the left and right modifiers and Caps Lock occupy the unbroken
// run 0x36 to 0x3E; kMacKeyNone lies outside it.
bool IsMacModifierKey(BYTE macKey)
{
    return macKey >= kMacKeyRightCommand && macKey <= kMacKeyRightControl;
}

// Keys with a fixed character are settled by scancode first; what remains is decided by the
// layout's keycode. The modifiers are read only in that last part, so Control with Return still
// gives 13.
BYTE MacCharForKey(int scancode, int keycode, DWORD modifiers)
{
    // This has to come before the printable range check below, which would turn these keys into 0:
    // SDL's keycodes for them are control characters, 127, or values far above 126.
    switch (scancode) {
    case SDL_SCANCODE_RETURN:
        return 13;
    case SDL_SCANCODE_KP_ENTER:
        return 3;
    case SDL_SCANCODE_BACKSPACE:
        return 8;
    case SDL_SCANCODE_TAB:
        return 9;
    case SDL_SCANCODE_ESCAPE:
        return 27;
    case SDL_SCANCODE_DELETE:
        return 127;
    case SDL_SCANCODE_HOME:
        return 1;
    case SDL_SCANCODE_END:
        return 4;
    case SDL_SCANCODE_PAGEUP:
        return 11;
    case SDL_SCANCODE_PAGEDOWN:
        return 12;
    // Both keys give the same character, matching the Mac code 0x72 they share in s_keys.
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_HELP:
        return 5;
    case SDL_SCANCODE_LEFT:
        return 28;
    case SDL_SCANCODE_RIGHT:
        return 29;
    case SDL_SCANCODE_UP:
        return 30;
    case SDL_SCANCODE_DOWN:
        return 31;
    case SDL_SCANCODE_KP_DIVIDE:
        return '/';
    case SDL_SCANCODE_KP_MULTIPLY:
        return '*';
    case SDL_SCANCODE_KP_MINUS:
        return '-';
    case SDL_SCANCODE_KP_PLUS:
        return '+';
    case SDL_SCANCODE_KP_PERIOD:
        return '.';
    case SDL_SCANCODE_KP_EQUALS:
        return '=';
    default:
        break;
    }
    // SDL numbers keypad 1 to 9 in sequence, so keypad 7 gives '1' + 6 = '7'. Keypad 0 comes after
    // 9 in that numbering and needs its own test.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return (BYTE)('1' + (scancode - SDL_SCANCODE_KP_1));
    if (scancode == SDL_SCANCODE_KP_0)
        return '0';
    // Two ranges, because SDL's scancodes for F13 to F24 do not follow on from F12. F21 to F24
    // also give 16, though s_keys has no Mac code for them.
    if ((scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        || (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24))
        return 16;
    // Drops modifier keys and layout characters beyond ASCII, and guarantees that the cast to char
    // below loses nothing.
    if (keycode < 32 || keycode > 126)
        return 0;
    char c = (char)keycode;
    if (c >= 'a' && c <= 'z') {
        // Control is tested first and so wins over Shift and Caps Lock: 'c' gives 3 whichever of
        // those is also down.
        if (modifiers & kModControl)
            return (BYTE)(c - 'a' + 1);
        // Shift and Caps Lock cancel each other: 'a' gives 'A' with either one, but 'a' with both.
        bool upper = ((modifiers & kModShift) != 0) != ((modifiers & kModCapsLock) != 0);
        return (BYTE)(upper ? c - 'a' + 'A' : c);
    }
    // Caps Lock and Control have no effect on non-letters. A character missing from s_shiftFrom,
    // such as the space, falls through unchanged.
    if (modifiers & kModShift) {
        for (int i = 0; s_shiftFrom[i]; i++)
            if (s_shiftFrom[i] == c)
                return (BYTE)s_shiftTo[i];
    }
    return (BYTE)c;
}

} // namespace host
