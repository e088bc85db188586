// The UTF conversions (room, truncated and ill-formed input in both modes) and the character
// translation table's tolerant file reader.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "lib/font/QorConvertUTF.h"
#include "lib/font/QorTranslateCharsToUniCode.h"
#include "core/rez/QorRez.h"

namespace {

// Items by path, handed out as the archive's resource interface would.
class CMapRez : public CQorRez {
public:
    std::map<std::string, std::string> m_items;
    bool Get(const char* path, void** data, long* size, char**, int*) override
    {
        auto it = m_items.find(path);
        if (it == m_items.end())
            return false;
        char* bytes = new char[it->second.size() + 1];
        memcpy(bytes, it->second.data(), it->second.size());
        *data = bytes;
        *size = (long)it->second.size();
        return true;
    }
};

} // namespace

TEST(QorConvertUTF, RoundTripsThroughEveryForm)
{
    // A, e acute, euro sign, G clef (a surrogate pair in UTF-16).
    const char* utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";
    unsigned long u32[8];
    ASSERT_TRUE(QorConvertUTF8ToUTF32(utf8, u32, 8, strictConversion));
    const unsigned long want[] = { 0x41, 0xE9, 0x20AC, 0x1D11E, 0 };
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(u32[i], want[i]) << i;
    unsigned short u16[8];
    ASSERT_TRUE(QorConvertUTF32ToUTF16(u32, u16, 8, strictConversion));
    const unsigned short want16[] = { 0x41, 0xE9, 0x20AC, 0xD834, 0xDD1E, 0 };
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(u16[i], want16[i]) << i;
    char back[16];
    ASSERT_TRUE(QorConvertUTF16ToUTF8(u16, back, 16, strictConversion));
    EXPECT_STREQ(back, utf8);
    unsigned long again[8];
    ASSERT_TRUE(QorConvertUTF16ToUTF32(u16, again, 8, strictConversion));
    EXPECT_EQ(again[3], 0x1D11Eu);
    ASSERT_TRUE(QorConvertUTF8ToUTF16(utf8, u16, 8, strictConversion));
    EXPECT_EQ(u16[4], 0xDD1E);
    ASSERT_TRUE(QorConvertUTF32ToUTF8(want, back, 16, lenientConversion));
    EXPECT_STREQ(back, utf8);
}

TEST(QorConvertUTF, RoomAndTerminator)
{
    unsigned short out[4] = { 9, 9, 9, 9 };
    ASSERT_TRUE(QorConvertUTF8ToUTF16("\xC3\xA9", out, 2, strictConversion));
    EXPECT_EQ(out[0], 0xE9);
    EXPECT_EQ(out[1], 0);
    EXPECT_FALSE(QorConvertUTF8ToUTF16("\xC3\xA9", out, 1, strictConversion));
    EXPECT_EQ(out[0], 0);
    // Out of room part way: what fitted stays, terminated; the rest of the buffer is cleared.
    char small[4];
    unsigned long src[] = { 'a', 'b', 0x20AC, 0 };
    EXPECT_FALSE(QorConvertUTF32ToUTF8(src, small, 4, strictConversion));
    EXPECT_STREQ(small, "ab");
    // A surrogate pair needs both units below the terminator.
    unsigned short pair[2];
    unsigned long clef[] = { 0x1D11E, 0 };
    EXPECT_FALSE(QorConvertUTF32ToUTF16(clef, pair, 2, strictConversion));
    EXPECT_EQ(pair[0], 0);
    EXPECT_FALSE(QorConvertUTF8ToUTF32("a", nullptr, 4, strictConversion));
    unsigned long one[1];
    EXPECT_FALSE(QorConvertUTF8ToUTF32("a", one, 0, strictConversion));
}

TEST(QorConvertUTF, IllFormedInput)
{
    struct Case {
        const char* text;
        bool strictOk, lenientOk;
    } cases[] = {
        { "ab\xC3", false, false }, // cut short by the terminator
        { "\xE2\x82", false, false }, { "\x80", false, false }, // a lone continuation byte
        { "\xC0\xAF", false, false }, // overlong
        { "\xE0\x80\xAF", false, false }, // overlong in three bytes
        { "\xF5\x80\x80\x80", false, false }, // past U+10FFFF
        { "\xED\xA0\x80", false, true }, // an encoded surrogate
        { "\xC3\x28", false, false }, // a lead followed by a plain byte
    };
    for (const Case& c : cases) {
        unsigned long out[8];
        EXPECT_EQ(QorConvertUTF8ToUTF32(c.text, out, 8, strictConversion), c.strictOk) << c.text;
        EXPECT_EQ(QorConvertUTF8ToUTF32(c.text, out, 8, lenientConversion), c.lenientOk) << c.text;
    }
    unsigned long out[8];
    ASSERT_TRUE(QorConvertUTF8ToUTF32("\xED\xA0\x80x", out, 8, lenientConversion));
    EXPECT_EQ(out[0], 0xFFFDu);
    EXPECT_EQ(out[1], (unsigned long)'x');
    // What converted before a failure stays.
    EXPECT_FALSE(QorConvertUTF8ToUTF32("ok\x80", out, 8, strictConversion));
    EXPECT_EQ(out[0], (unsigned long)'o');
    EXPECT_EQ(out[2], 0u);

    unsigned short lone[] = { 'a', 0xDC00, 'b', 0 };
    char u8[16];
    EXPECT_FALSE(QorConvertUTF16ToUTF8(lone, u8, 16, strictConversion));
    EXPECT_STREQ(u8, "a");
    ASSERT_TRUE(QorConvertUTF16ToUTF8(lone, u8, 16, lenientConversion));
    EXPECT_STREQ(u8,
        "a\xEF\xBF\xBD"
        "b");
    unsigned short cut[] = { 0xD834, 0 };
    EXPECT_FALSE(QorConvertUTF16ToUTF8(cut, u8, 16, lenientConversion));
    unsigned long big[] = { 0x110000, 0 };
    EXPECT_FALSE(QorConvertUTF32ToUTF16(big, lone, 4, strictConversion));
    ASSERT_TRUE(QorConvertUTF32ToUTF16(big, lone, 4, lenientConversion));
    EXPECT_EQ(lone[0], 0xFFFD);
}

TEST(QorTranslateCharsToUniCode, FreshTableIsTheIdentity)
{
    CQorTranslateCharsToUniCode table;
    for (unsigned long c = 0; c < 65536; c += 257)
        EXPECT_EQ(table.ToUniCode((unsigned short)c), c);
    EXPECT_EQ(table.FromUniCode(0x1234), 0x1234);
    EXPECT_EQ(CQorTranslateCharsToUniCode::CalcVal('2', '0', 'a', 'c'), 0x20AC);
}

TEST(QorTranslateCharsToUniCode, ReadsTolerantLines)
{
    CMapRez rez;
    rez.m_items["T1"] = "0x0080,0x20AC\n";
    rez.m_items["T2"] = "0X0080 ,0x20ac";
    rez.m_items["T3"] = "0x80,0x20AC\r\n";
    rez.m_items["T4"] = "0x0041,0x0042\r\n0x0041,0x0043 trailing 0x0044,0x0045\n";
    rez.m_items["T5"] = "0x0041,0x00\n42\n";
    rez.m_items["T6"] = "; code 0x0061, value 0x00e4 ok\n";
    rez.m_items["EMPTY"] = "";
    struct Case {
        const char* path;
        unsigned short code, value;
    } cases[] = {
        { "T1", 0x80, 0x20AC }, { "T2", 0x80, 0x20AC },
        { "T3", 0x80, 0x80 }, // too few digits: the line changes nothing
        { "T4", 0x41, 0x43 }, // the later line wins; the rest of a line is ignored
        { "T4", 0x44, 0x44 }, { "T5", 0x41, 0x41 }, // a pair broken by a line end is dropped
        { "T6", 0x61, 0xE4 }, // anything that does not fit the next position is skipped
    };
    for (const Case& c : cases) {
        CQorTranslateCharsToUniCode table;
        ASSERT_TRUE(table.LoadTable(&rez, c.path)) << c.path;
        EXPECT_EQ(table.ToUniCode(c.code), c.value) << c.path;
    }
    CQorTranslateCharsToUniCode table;
    ASSERT_TRUE(table.LoadTable(&rez, "T1"));
    EXPECT_EQ(table.FromUniCode(0x20AC), 0x80); // the lowest code: 0x20AC itself still maps there too
    EXPECT_EQ(table.FromUniCode(0x80), 0xFFFF); // nothing maps to 0x80 any more
    EXPECT_FALSE(table.LoadTable(&rez, "EMPTY"));
    EXPECT_FALSE(table.LoadTable(&rez, "MISSING"));
    EXPECT_FALSE(table.LoadTable(nullptr, "T1"));
    EXPECT_FALSE(table.LoadTable(&rez, nullptr));
    EXPECT_EQ(table.ToUniCode(0x80), 0x20AC);
}
