// Escaping the values of the web services' form texts: the escapes, the room each needs, the decoder's
// refusal of values outside its range, and the legacy pair.
#include <gtest/gtest.h>
#include <string>

#include "core/web/QorHTTPChars.h"

namespace {

// Runs texts through the encoder and decoder by way of two helpers that turn a refused call into
// "<fail>", so that a result and a failure can be compared in one line. The escape is a backslash
// and three octal digits, and a backslash itself is doubled. Later tests call the functions
// directly where the return value, the older pair or the allocating forms matter.
std::string Enc(const char* s, int size = 256)
{
    char out[256];
    return QorEncodeSpecialHTTPChars(s, out, size) ? std::string(out) : std::string("<fail>");
}

// The size is only what the call is told. The buffer stays at 256 bytes, so a test may pass less
// but not more.
std::string Dec(const char* s, int size = 256)
{
    char out[256];
    return QorDecodeSpecialHTTPChars(s, out, size) ? std::string(out) : std::string("<fail>");
}

TEST(QorHTTPChars, EncodesTheFormCharactersBackslashAndHighBytes)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        { "a&b=c", "a\\046b\\075c" },
        { "[x]", "\\133x\\135" },
        { "a\\b", "a\\\\b" },
        { "\xe9t\xc3\xa9", "\\351t\\303\\251" },
        { "\x7f~", "\\177~" },
        { "plain text 123", "plain text 123" },
        { "", "" },
    };
    // Each row is read both ways. '&' is 38, which is 046 in octal (4 x 8 + 6), and byte 0xe9 is
    // 233, or 351 (3 x 64 + 5 x 8 + 1).
    for (auto& c : cases) {
        EXPECT_EQ(Enc(c.in), c.out) << c.in;
        EXPECT_EQ(Dec(c.out), c.in) << c.out;
    }
}

TEST(QorHTTPChars, EncodingNeedsRoomForEveryEscapeAndTheTerminator)
{
    // One character, an escape of four, one more and the terminator make 7.
    EXPECT_EQ(Enc("a&b", 7), "a\\046b");
    EXPECT_EQ(Enc("a&b", 6), "<fail>");
    // The doubled backslash asks for the room of a full escape.
    EXPECT_EQ(Enc("\\", 4), "\\\\");
    EXPECT_EQ(Enc("\\", 3), "<fail>");
    EXPECT_EQ(Enc("ab", 2), "<fail>");
    char out[4];
    EXPECT_EQ(QorEncodeSpecialHTTPChars(nullptr, out, 4), 0);
    EXPECT_EQ(QorEncodeSpecialHTTPChars("a", out, 0), 0);
}

TEST(QorHTTPChars, DecoderLeavesWhatIsNoEscape)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        { "\\000", "\\000" }, // value 0 would end the text
        { "\\400", "\\400" }, // 256 is no byte
        { "ab\\", "ab\\" }, // a lone backslash at the end
        { "\\12", "\\12" }, // too short
        { "\\9xx", "\\9xx" },
        { "\\\\046", "\\046" },
        { "\\101\\102", "AB" },
    };
    // The value of \400 is 4 x 64 = 256, while \101 is 65, the letter A. A doubled backslash is
    // taken as a pair first, so the 046 after it stays as digits.
    for (auto& c : cases)
        EXPECT_EQ(Dec(c.in), c.out) << c.in;
    EXPECT_EQ(Dec("abc", 3), "<fail>");
    EXPECT_EQ(Dec("abc", 4), "abc");
}

TEST(QorHTTPChars, LegacyPairLeavesHighBytesAlone)
{
    char out[64];
    ASSERT_EQ(encodeSpecialHTTPChars("\xe9&", out, sizeof(out)), 1);
    EXPECT_STREQ(out, "\xe9\\046");
    // The older decoder leaves \351 as it stands but still turns \046 into '&'.
    ASSERT_EQ(decodeSpecialHTTPChars("\\351\\046", out, sizeof(out)), 1);
    EXPECT_STREQ(out, "\\351&");
    ASSERT_EQ(QorDecodeSpecialHTTPChars("\\351", out, sizeof(out)), 1);
    EXPECT_STREQ(out, "\xe9");
}

TEST(QorHTTPChars, AllocatingFormsRoundTripTheWorstCase)
{
    std::string all;
    // Starts at 1 because a zero byte would end the text.
    for (int c = 1; c < 256; ++c)
        all += (char)c;
    // Without a buffer the function returns an array of its own, which the caller must release
    // with delete[].
    char* enc = QorEncodeSpecialHTTPChars(all.c_str());
    ASSERT_NE(enc, nullptr);
    char* dec = QorDecodeSpecialHTTPChars(enc);
    ASSERT_NE(dec, nullptr);
    EXPECT_EQ(std::string(dec), all);
    delete[] enc;
    delete[] dec;
    EXPECT_EQ(QorEncodeSpecialHTTPChars(nullptr), nullptr);
    char* old = encodeSpecialHTTPChars("a=b");
    ASSERT_NE(old, nullptr);
    EXPECT_STREQ(old, "a\\075b");
    delete[] old;
}

} // namespace
