// The key-code maps and the held-key test, the numbered strings file, and the small helpers:
// terminating copy, byte order, movable memory, colour records.
#include <gtest/gtest.h>

#include <SDL_scancode.h>
#include <cstring>
#include <string>

#include "platform/host/EventHost.h"
#include "platform/host/HostEvent.h"
#include "platform/host/MacKeyCodes.h"
#include "platform/win/KeyMap.h"
#include "platform/win/StringResources.h"
#include "platform/win/WinUtils.h"
#include "support/TestEnv.h"

namespace {

// Exercises the key translations, the numbered strings file and small platform helpers against
// fixed expected values. The key tests first compare both tables entry by entry, then check which
// rule wins when several could apply, and last post key events to the main event host and read
// them back as held keys. This handler exists because the host is given one at Init; it does
// nothing, so what the test sees comes from the host's own key map. The strings test writes a
// temporary file with good and damaged lines, loads it and looks the numbers up.
class CNullHandler : public host::CEventHandler {
public:
    bool OnHostEvent(const host::HostEvent&) override { return false; }
    void OnHostTimer() override { }
};

} // namespace

TEST(KeyMap, TablesArePinnedInLookupOrder)
{
    const BYTE kMac[] = { 0x7A, 0x78, 0x63, 0x76, 0x60, 0x61, 0x62, 0x64, 0x65, 0x6D, 0x67, 0x6F, 0x69, 0x6B,
        0x71, 0x7B, 0x7C, 0x7E, 0x7D, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5B, 0x5C, 0x00, 0x75,
        0x73, 0x77, 0x74, 0x79 };
    const BYTE kWin[] = { 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D,
        0x7E, 0x25, 0x27, 0x26, 0x28, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x2D, 0x2E,
        0x24, 0x23, 0x21, 0x22 };
    int n;
    const KeyCodePair* t = KeyCodeTable(&n);
    // The count must match before the loop, which uses n to index the expected arrays as well.
    ASSERT_EQ(n, (int)sizeof(kMac));
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(t[i].byMac, kMac[i]) << i;
        EXPECT_EQ(t[i].byWin, kWin[i]) << i;
    }
    const BYTE kRegWin[] = { 0x09, 0x0D, 0x10, 0x11, 0x1B, 0x20, 0x7F, 0x24, 0x23 };
    const BYTE kRegMac[] = { 0x30, 0x24, 0x38, 0x3B, 0x35, 0x31, 0x75, 0x73, 0x77 };
    const KeyCodePair* r = RegularKeyTable(&n);
    ASSERT_EQ(n, (int)sizeof(kRegWin));
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(r[i].byWin, kRegWin[i]) << i;
        EXPECT_EQ(r[i].byMac, kRegMac[i]) << i;
    }
    // The host's physical keys land on the codes these tables are written against.
    EXPECT_EQ(host::MacKeyFromScancode(SDL_SCANCODE_LSHIFT), 56);
    EXPECT_EQ(host::MacKeyFromScancode(SDL_SCANCODE_F1), 0x7A);
    EXPECT_EQ(host::MacKeyFromScancode(SDL_SCANCODE_F15), 0x71);
    EXPECT_EQ(host::MacKeyFromScancode(SDL_SCANCODE_LEFT), 0x7B);
    EXPECT_EQ(host::MacKeyFromScancode(SDL_SCANCODE_KP_9), 0x5C);
    EXPECT_EQ(host::MacKeyFromScancode(SDL_SCANCODE_PAGEDOWN), 0x79);
    EXPECT_EQ(host::MacKeyFromScancode(SDL_SCANCODE_DELETE), 0x75);
}

TEST(KeyMap, TranslationsFollowTheirTestOrder)
{
    // A printable character is normally returned as it is, whatever the key code. With modifier
    // 0x100 it is passed over and the key code is looked up instead, so code 0x00 gives 0x2D.
    EXPECT_EQ(MacKeyToPCKey('a', 0x00, 0), (DWORD)'a');
    EXPECT_EQ(MacKeyToPCKey('A', 0x00, 0x200), (DWORD)'A');
    EXPECT_EQ(MacKeyToPCKey('a', 0x00, 0x100), 0x2Du); // key code 0 is also insert
    EXPECT_EQ(MacKeyToPCKey(13, 0x24, 0x1000), 13u);
    // 16 is not a printable character, so the key code decides: 0x7A is paired with 0x70.
    EXPECT_EQ(MacKeyToPCKey(16, 0x7A, 0), 0x70u); // F1
    EXPECT_EQ(MacKeyToPCKey(28, 0x7B, 0), 0x25u); // left
    EXPECT_EQ(MacKeyToPCKey('{', 0x21, 0), 0u); // 123 is past the printable range and no key matches
    EXPECT_EQ(MacKeyToPCKey((char)0xE9, 0x30, 0), 0u); // a high byte is negative as a char
    // The range test comes before the table: 0x25 is returned unchanged, although the table pairs
    // it with 0x7B.
    EXPECT_EQ(PCKeyToMacKey(0x25), 0x25u); // in the pass-through range
    EXPECT_EQ(PCKeyToMacKey(0x7B), 0x6Fu); // F12 converts
    EXPECT_EQ(PCKeyToMacKey(0x7E), 0x71u); // F15
    EXPECT_EQ(PCKeyToMacKey(0x21), 0x21u);
    EXPECT_EQ(PCKeyToMacKey(0x08), 0u);
    // This lookup takes 0x10 from the regular-key table; 0x7D is missing there and is found in the
    // key-code table as 0x6B.
    EXPECT_EQ(PCKeyToMacGetKeys(0x10), 0x38u);
    EXPECT_EQ(PCKeyToMacGetKeys(0x24), 0x73u);
    EXPECT_EQ(PCKeyToMacGetKeys(0x7D), 0x6Bu);
}

TEST(KeyMap, HeldKeysComeFromTheMainLoopsKeyMap)
{
    host::CEventHost& events = host::MainEventHost();
    CNullHandler handler;
    events.Init(&handler, nullptr);
    EXPECT_FALSE(macIsKeyDown(56));
    events.PostInput(host::MakeKey(host::kEventKeyDown, host::kMacKeyShift, 0, 0x200));
    EXPECT_TRUE(macIsKeyDown(56));
    EXPECT_FALSE(macIsKeyDown(57));
    // Key codes run from 0 to 127; a number on either side must answer false and not index outside
    // the map.
    EXPECT_FALSE(macIsKeyDown(-1));
    EXPECT_FALSE(macIsKeyDown(128));
    events.PostInput(host::MakeKey(host::kEventKeyUp, host::kMacKeyShift, 0, 0));
    EXPECT_FALSE(macIsKeyDown(56));
    // Init was given the address of the local handler, so the host is shut down while that object
    // still exists.
    events.Term();
}

TEST(StringResources, NumberedStringsAreTranslatedAndMustFit)
{
    std::string sDir = lextest::MakeTempDir("strings");
    std::string sPath = sDir + "/strings.txt";
    // A str line gives a number and its text, a loc line a text and its translation, which applies
    // even though it comes after the str line. The first text for a number wins, so "duplicate" is
    // not used. A bad number, an unknown escape, a missing tab or a text of 256 characters drops
    // just that line, and the load still succeeds.
    std::string sText = "# comment\n"
                        "str\t128\tCould not start.\n"
                        "str\t129\tTab\\there\\nand a \\\\\r\n"
                        "str\t130\tUntranslated\n"
                        "loc\tCould not start.\tKonnte nicht starten.\n"
                        "str\t128\tduplicate\n"
                        "str\tx1\tbad number\n"
                        "str\t131\tbad \\q escape\n"
                        "loc\tmissing a tab\n"
                        "str\t132\t"
        + std::string(256, 'x') + "\n";
    ASSERT_TRUE(lextest::WriteFile(sPath, sText));
    ASSERT_TRUE(LoadStringResources(sPath.c_str()));

    char buf[64];
    EXPECT_EQ(LoadString(nullptr, 128, buf, sizeof(buf)), 21);
    EXPECT_STREQ(buf, "Konnte nicht starten.");
    // Counted after the escapes are resolved, and without the carriage return before the line end:
    // 3 + 1 + 4 + 1 + 7 = 16.
    EXPECT_EQ(LoadString(nullptr, 129, buf, sizeof(buf)), 16);
    EXPECT_STREQ(buf, "Tab\there\nand a \\");
    // Twelve characters need 13 bytes. With 12 the text is not cut short: the result is 0 and the
    // buffer holds an empty string.
    EXPECT_EQ(LoadString(nullptr, 130, buf, 13), 12);
    EXPECT_EQ(LoadString(nullptr, 130, buf, 12), 0); // no room for the terminator
    EXPECT_STREQ(buf, "");
    for (unsigned long id : { 131ul, 132ul, 999ul })
        EXPECT_EQ(LoadString(nullptr, id, buf, sizeof(buf)), 0) << id;

    // The shipped strings file loads.
    std::string sShipped = std::string(LEX_DATA_DIR) + "/strings.txt";
    EXPECT_TRUE(LoadStringResources(sShipped.c_str()));
    EXPECT_FALSE(LoadStringResources((sDir + "/none.txt").c_str()));
    lextest::RemoveTree(sDir);
}

TEST(WinUtils, SmallHelpers)
{
    char dst[4];
    // The filler shows that the terminator and the padding are really written and were not zero by
    // chance.
    memset(dst, '#', sizeof(dst));
    // Unlike strncpy, this keeps the last byte for the terminator: size 4 gives three characters.
    EXPECT_EQ(qor_strncpy(dst, "0123456789", 4), dst);
    EXPECT_STREQ(dst, "012");
    char pad[6];
    memset(pad, '#', sizeof(pad));
    qor_strncpy(pad, "ab", 6);
    EXPECT_EQ(memcmp(pad, "ab\0\0\0\0", 6), 0);

    EXPECT_EQ(swap2bytes(0x1234), 0x1234); // this host is little-endian
    EXPECT_EQ(swap4bytes(0x12345678u), 0x12345678u);

    // Without GMEM_MOVEABLE there is no allocation at all, and callers get null.
    EXPECT_EQ(GlobalAlloc(GMEM_ZEROINIT, 16), nullptr);
    HANDLE h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
    ASSERT_NE(h, nullptr);
    BYTE* p = static_cast<BYTE*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    // The handle is not the address of the memory; the bytes are reached through GlobalLock.
    ASSERT_NE((void*)p, h);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(p[i], 0);
    int plain = 0;
    // A pointer that is not a handle comes back unchanged, so an ordinary pointer can go through
    // the same call.
    EXPECT_EQ(GlobalLock(&plain), &plain);
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalLock(h), h); // no longer a handle

    RGBColor c;
    // Red is the lowest byte. Each 8-bit part moves to the high byte of its 16-bit field, so 0x40
    // becomes 0x4000.
    COLORREFToRGB(0x00C08040, &c);
    EXPECT_EQ(c.red, 0x4000);
    EXPECT_EQ(c.green, 0x8000);
    EXPECT_EQ(c.blue, 0xC000);

    EXPECT_TRUE(IsCursorShown());
    ShowCursor(false);
    ShowCursor(false);
    EXPECT_FALSE(IsCursorShown());
    ShowCursor(true); // no nesting count
    EXPECT_TRUE(IsCursorShown());
    EXPECT_NE(GetCurrentThreadId(), 0u);
}
