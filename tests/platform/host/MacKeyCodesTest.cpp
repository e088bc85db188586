// The keyboard table: physical keys to the Mac key codes the game's key handling expects, and the
// character each key types.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>
#include <set>

#include "platform/host/HostEvent.h"
#include "platform/host/MacKeyCodes.h"

using namespace host;

TEST(MacKeyCodes, ScancodesMapToMacKeyCodes)
{
    struct {
        int scancode;
        int mac;
    } cases[] = {
        { SDL_SCANCODE_A, 0x00 },
        { SDL_SCANCODE_S, 0x01 },
        { SDL_SCANCODE_Q, 0x0C },
        { SDL_SCANCODE_1, 0x12 },
        { SDL_SCANCODE_0, 0x1D },
        { SDL_SCANCODE_RETURN, 0x24 },
        { SDL_SCANCODE_TAB, 0x30 },
        { SDL_SCANCODE_SPACE, 0x31 },
        { SDL_SCANCODE_BACKSPACE, 0x33 },
        { SDL_SCANCODE_ESCAPE, 0x35 },
        { SDL_SCANCODE_LSHIFT, 56 },
        { SDL_SCANCODE_LCTRL, 0x3B },
        { SDL_SCANCODE_F1, 0x7A },
        { SDL_SCANCODE_F2, 0x78 },
        { SDL_SCANCODE_F11, 0x67 },
        { SDL_SCANCODE_F15, 0x71 },
        { SDL_SCANCODE_LEFT, 0x7B },
        { SDL_SCANCODE_RIGHT, 0x7C },
        { SDL_SCANCODE_DOWN, 0x7D },
        { SDL_SCANCODE_UP, 0x7E },
        { SDL_SCANCODE_KP_0, 0x52 },
        { SDL_SCANCODE_KP_7, 0x59 },
        { SDL_SCANCODE_KP_8, 0x5B },
        { SDL_SCANCODE_KP_9, 0x5C },
        { SDL_SCANCODE_HOME, 0x73 },
        { SDL_SCANCODE_DELETE, 0x75 },
        { SDL_SCANCODE_PAGEDOWN, 0x79 },
        { SDL_SCANCODE_KP_ENTER, 0x4C },
        { SDL_SCANCODE_UNKNOWN, kMacKeyNone },
        { SDL_SCANCODE_APPLICATION, kMacKeyNone },
    };
    for (auto& c : cases)
        EXPECT_EQ(MacKeyFromScancode(c.scancode), c.mac) << "scancode " << c.scancode;

    // Every known key has a code of its own (the help key shares insert's), and the inverse agrees.
    std::set<int> seen;
    // Scancode 0 is SDL_SCANCODE_UNKNOWN, already checked in the table above, so the sweep over
    // the remaining scancodes starts at 1.
    for (int sc = 1; sc < SDL_NUM_SCANCODES; sc++) {
        BYTE mac = MacKeyFromScancode(sc);
        if (mac == kMacKeyNone)
            continue;
        EXPECT_LT(mac, 128) << sc;
        // Help is left out of the uniqueness check alone; its code still goes through the range
        // and inverse checks.
        if (sc != SDL_SCANCODE_HELP) {
            EXPECT_TRUE(seen.insert(mac).second) << "code " << (int)mac << " given twice";
        }
        // The round trip compares Mac codes, not scancodes. Two keys that share a code can give
        // back only one scancode, but that one must map to the same code again.
        EXPECT_EQ(MacKeyFromScancode(ScancodeFromMacKey(mac)), mac);
    }
    // 56 is the code the table above gives for the left shift key.
    EXPECT_TRUE(IsMacModifierKey(56));
    EXPECT_TRUE(IsMacModifierKey(kMacKeyRightControl));
    EXPECT_FALSE(IsMacModifierKey(kMacKeyEscape));
    EXPECT_FALSE(IsMacModifierKey(kMacKeyKeypadEnter));
}

TEST(MacKeyCodes, CharacterBytesFollowTheModifiers)
{
    // Each row gives both the physical key and the layout's keycode, because a result may depend
    // on either. Shift and caps lock cancel each other for letters, and control turns a letter
    // into its place in the alphabet, so Q gives 17. Return gives 13 but keypad enter gives 3, and
    // a modifier pressed alone gives 0, meaning no character.
    struct {
        int scancode;
        int keycode;
        DWORD mods;
        int ch;
    } cases[] = {
        { SDL_SCANCODE_A, SDLK_a, 0, 'a' },
        { SDL_SCANCODE_A, SDLK_a, kModShift, 'A' },
        { SDL_SCANCODE_A, SDLK_a, kModCapsLock, 'A' },
        { SDL_SCANCODE_A, SDLK_a, kModCapsLock | kModShift, 'a' },
        { SDL_SCANCODE_Q, SDLK_q, kModControl, 17 },
        { SDL_SCANCODE_Q, SDLK_a, 0, 'a' }, // the layout decides the letter (AZERTY)
        { SDL_SCANCODE_1, SDLK_1, 0, '1' },
        { SDL_SCANCODE_1, SDLK_1, kModShift, '!' },
        { SDL_SCANCODE_SLASH, SDLK_SLASH, kModShift, '?' },
        { SDL_SCANCODE_SPACE, SDLK_SPACE, 0, ' ' },
        { SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 13 },
        { SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, 3 },
        { SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, 8 },
        { SDL_SCANCODE_TAB, SDLK_TAB, 0, 9 },
        { SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 27 },
        { SDL_SCANCODE_DELETE, SDLK_DELETE, 0, 127 },
        { SDL_SCANCODE_LEFT, SDLK_LEFT, 0, 28 },
        { SDL_SCANCODE_DOWN, SDLK_DOWN, 0, 31 },
        { SDL_SCANCODE_F5, SDLK_F5, 0, 16 },
        { SDL_SCANCODE_KP_5, SDLK_KP_5, 0, '5' },
        { SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, kModShift, 0 },
    };
    for (auto& c : cases)
        EXPECT_EQ(MacCharForKey(c.scancode, c.keycode, c.mods), c.ch)
            << "scancode " << c.scancode << " mods " << c.mods;
}

TEST(MacKeyCodes, TypedTextBecomesOneLatin1ByteOrNothing)
{
    // The result is 0 unless the text is exactly one character up to U+00FF. For the bytes C3 A9
    // the low bits combine as (3 << 6) + 0x29 = 0xE9, while C4 80 gives 0x100 and no longer fits
    // in a byte. C1 A9 would work out as 0x69, but UTF-8 forbids two bytes for a character that
    // fits in one, so it must be refused.
    struct {
        const char* text;
        BYTE ch;
    } rows[] = {
        { "a", 'a' },
        { "~", '~' },
        { "\xC2\xA0", 0xA0 },
        { "\xC3\xA9", 0xE9 },
        { "\xC3\xBF", 0xFF },
        { "", 0 },
        { "ab", 0 },
        { "\xC4\x80", 0 }, // U+0100, past Latin-1
        { "\xE2\x82\xAC", 0 }, // the euro sign
        { "\xF0\x9F\x98\x80", 0 },
        { "\xC3", 0 }, // cut short
        { "\xC3\x28", 0 }, // not a continuation
        { "\xC1\xA9", 0 }, // overlong 'i'
        { "\xC3\xA9x", 0 },
        { "\xA9", 0 },
    };
    // A failure prints the raw text, which for the malformed rows may not show up readably in the
    // log.
    for (auto& r : rows)
        EXPECT_EQ(Latin1FromUtf8(r.text), r.ch) << r.text;
    // A null pointer counts as no text and gives 0, the same as an empty string.
    EXPECT_EQ(Latin1FromUtf8(nullptr), 0);
}
