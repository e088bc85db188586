// The data scrambler: round trips, the lengths of each form, the check byte, the web-request forms and
// the key file that holds the game's tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/web/QorEncrypt.h"
#include "support/TestEnv.h"

namespace {

// Exercises the scrambler in its letter, web-request and simple binary forms, mostly by
// scrambling, reading back and comparing, and then with sizes, ranges and arguments that must be
// refused. The calls work from one set of keys that stays loaded between them, so it has to be
// loaded before anything else is called. The fixture loads it from this path for every test that
// uses it. The key-file test stands outside the fixture because it replaces and unloads the keys
// itself, and it loads them again before it ends.
const std::string kKeyFile = std::string(LEX_SOURCE_DIR) + "/data/online/scrambler.key";

class QorEncryptTest : public ::testing::Test {
protected:
    // Loading before each test keeps it independent of what an earlier one left loaded. A fatal
    // failure here makes gtest skip the test body, so a missing key file is reported once per test
    // and not as a string of odd mismatches.
    void SetUp() override { ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str())); }
};

// Repeatable noise: the same count and seed give the same bytes, so a failure can be run again.
// Each step lets the unsigned seed wrap, which is well defined, and takes bits 16 to 23, because
// the lowest bits of such a generator repeat after very few steps.
std::vector<unsigned char> SomeBytes(int n, unsigned seed)
{
    std::vector<unsigned char> bytes(n);
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = (unsigned char)(seed >> 16);
    }
    return bytes;
}

} // namespace

TEST_F(QorEncryptTest, LetterFormRoundTripsOneToTenThousandBytesAtTwoLettersPerBytePlusCheck)
{
    for (int n : { 1, 2, 3, 17, 255, 256, 1000, 4097, 10000 }) {
        std::vector<unsigned char> plain = SomeBytes(n, n);
        // The upper-case filler fails the a-to-z check below, so any position the call skipped
        // would show.
        std::vector<char> letters(2 * n + 4, 'X');
        ASSERT_EQ(qorEncryptFromBuf(plain.data(), n, letters.data(), (int)letters.size(), 0), 1) << n;
        // Two letters for each byte and two for the check byte: 3 bytes give 8 letters, in a
        // buffer of 10.
        ASSERT_EQ((int)strlen(letters.data()), 2 * n + 2) << n;
        for (int i = 0; i < 2 * n + 2; ++i)
            ASSERT_TRUE(letters[i] >= 'a' && letters[i] <= 'z') << n << " at " << i;

        // Exactly n bytes are enough here, as the raw form adds no terminator. The text form below
        // needs one more.
        std::vector<unsigned char> back(n, 0);
        // Starts at a value no success can give, so a length that was not set is noticed.
        int length = -1;
        ASSERT_EQ(qorDecryptToBuf(letters.data(), back.data(), n, &length, 0), 1) << n;
        EXPECT_EQ(length, n);
        EXPECT_EQ(back, plain) << n;
    }
}

TEST_F(QorEncryptTest, TextFormRoundTripsAndNeedsTwoNPlusFourBytes)
{
    const char* text = "a penny saved is a penny earned";
    int n = (int)strlen(text);
    char letters[128];
    // The text has 31 characters, so 65 bytes are refused and 66 accepted, although the 64 letters
    // and their terminator take only 65. Callers must size by 2n + 4.
    EXPECT_EQ(qorEncrypt(text, letters, 2 * n + 3, 0), 0);
    ASSERT_EQ(qorEncrypt(text, letters, 2 * n + 4, 0), 1);
    EXPECT_EQ((int)strlen(letters), 2 * n + 2);

    char back[64];
    EXPECT_EQ(qorDecrypt(letters, back, n, 0), 0); // needs L / 2 = n + 1 bytes
    ASSERT_EQ(qorDecrypt(letters, back, n + 1, 0), 1);
    EXPECT_STREQ(back, text);

    // The chain carries each byte into the next: a repeated letter does not repeat in the output.
    ASSERT_EQ(qorEncrypt("aaaa", letters, sizeof(letters), 0), 1);
    // Fails only if the first three pairs are all alike, which is what a plain byte-for-byte
    // substitution would give for "aaaa".
    EXPECT_FALSE(letters[0] == letters[2] && letters[1] == letters[3] && letters[2] == letters[4]
        && letters[3] == letters[5]);
}

TEST_F(QorEncryptTest, TrailingLineEndIsIgnored)
{
    char letters[64];
    ASSERT_EQ(qorEncrypt("big deal", letters, sizeof(letters), 0), 1);
    char back[32];
    for (const char* tail : { "\n", "\r\n", " \n", "\n\n" }) {
        std::string withEnd = std::string(letters) + tail;
        // Cleared on each turn, or the text left by the previous tail would satisfy the
        // comparison.
        memset(back, 0, sizeof(back));
        ASSERT_EQ(qorDecrypt(withEnd.c_str(), back, sizeof(back), 0), 1);
        EXPECT_STREQ(back, "big deal");
    }
}

TEST_F(QorEncryptTest, AnyChangedLetterFailsTheCheck)
{
    char letters[64];
    ASSERT_EQ(qorEncrypt("hello world", letters, sizeof(letters), 0), 1);
    int length = (int)strlen(letters);
    char back[32];
    int failures = 0;
    for (int i = 0; i < length; ++i) {
        std::string changed = letters;
        // Change the letter to another letter of the same alphabet, so the pair is still well formed.
        bool high = (i % 2) == 0;
        // Letters at even places come from the high alphabet and those at odd places from the low
        // one, so the place decides which alphabet to search.
        int pos = hexCharToDecimalSecret(changed[i], high);
        ASSERT_LT(pos, 16);
        // Position 15 wraps to 0, so the new letter differs from the old one yet stays in its
        // alphabet. The refusal must then come from the check byte.
        changed[i] = decimalToHexCharSecret((pos + 1) % 16, high);
        if (qorDecrypt(changed.c_str(), back, sizeof(back), 0) == 0)
            ++failures;
    }
    // Eleven characters make 24 letters, and changing any one of them must be caught, including
    // the last two, which carry the check byte itself.
    EXPECT_EQ(failures, length);
    // A letter outside both alphabets fails too.
    std::string foreign = letters;
    for (char c = 'a'; c <= 'z'; ++c) {
        // Place 0 takes a high letter, so the high alphabet decides here; 32 is the answer for a
        // character it does not hold. One such letter is enough, hence the break.
        if (hexCharToDecimalSecret(c, true) == 32) {
            foreign[0] = c;
            EXPECT_EQ(qorDecrypt(foreign.c_str(), back, sizeof(back), 0), 0);
            break;
        }
    }
}

TEST_F(QorEncryptTest, KeyIndexOneFailsEverywhere)
{
    const unsigned char bytes[4] = { 1, 2, 3, 4 };
    unsigned char out[256];
    char text[256];
    int length = 0;
    char letters[64];
    // Scrambled with key 0, so the input below is well formed and only the key index can make the
    // decryption fail.
    ASSERT_EQ(qorEncrypt("abc", letters, sizeof(letters), 0), 1);
    memset(text, '#', sizeof(text));

    EXPECT_EQ(qorEncrypt("abc", text, sizeof(text), 1), 0);
    EXPECT_EQ(qorEncryptFromBuf(bytes, 4, text, sizeof(text), 1), 0);
    EXPECT_EQ(qorEncryptToHTTPString("abc", text, sizeof(text), 1), 0);
    EXPECT_EQ(qorEncryptFromBufToHTTPString(bytes, 4, text, sizeof(text), 1), 0);
    EXPECT_EQ(qorDecrypt(letters, text, sizeof(text), 1), 0);
    EXPECT_EQ(qorDecryptToBuf(letters, out, sizeof(out), &length, 1), 0);
    // Key 0 also returns 0 for this plain reply, but copies it to the output. Only the '#' check
    // at the end shows that key 1 is refused before the copy.
    EXPECT_EQ(qorDecryptFromHTTPString("retval=ok", text, sizeof(text), 1), 0);
    EXPECT_EQ(qorDecryptFromHTTPStringToBuf("retval=ok", out, sizeof(out), &length, 1), 0);
    EXPECT_EQ(qorEncryptSimpleBinary(bytes, out, 4, 1), 0);
    EXPECT_EQ(qorDecryptSimpleBinary(bytes, out, 4, 1), 0);
    EXPECT_EQ(qorEncryptSimpleBinary(bytes, 0, 3, out, 0, sizeof(out), 1), 0);
    EXPECT_EQ(qorDecryptSimpleBinary(bytes, 0, 3, out, 0, sizeof(out), 1), 0);
    EXPECT_EQ(qorEncryptSimpleBinaryToHTTPString(bytes, text, 4, 1), 0);
    // The length is that of the whole string: 39 characters of prefix and 4 of data.
    EXPECT_EQ(
        qorDecryptSimpleBinaryFromHTTPString("action=decrypt&type=simpbin&key=1&data=abcd", out, 43, 1), 0);
    EXPECT_EQ(text[0], '#'); // nothing was written
}

TEST_F(QorEncryptTest, PlainReplyIsCopiedWithResultZero)
{
    char out[64];
    memset(out, '#', sizeof(out));
    // Result 0 does not mean an empty output. It says that nothing was unscrambled, and the caller
    // finds the reply as it came.
    EXPECT_EQ(qorDecryptFromHTTPString("retval=ok", out, sizeof(out), 0), 0);
    EXPECT_STREQ(out, "retval=ok");
    // Cut to the output's size and always terminated.
    char small[4];
    EXPECT_EQ(qorDecryptFromHTTPString("retval=ok", small, sizeof(small), 0), 0);
    EXPECT_STREQ(small, "ret");
    // The marker with data that does not unscramble is copied as well.
    EXPECT_EQ(qorDecryptFromHTTPString("action=decrypt&type=qorenc1&key=0&data=zz", out, sizeof(out), 0), 0);
    EXPECT_STREQ(out, "action=decrypt&type=qorenc1&key=0&data=zz");
}

TEST_F(QorEncryptTest, HttpLetterFormHasThePrefixAndReadsBack)
{
    const char* body = "action=get&lastid=17";
    char out[256];
    int n = (int)strlen(body);
    int prefix = (int)strlen("action=decrypt&type=qorenc1&key=0&data=");
    // The prefix has 39 characters and the body 20, so 82 bytes are refused and 83 accepted.
    EXPECT_EQ(qorEncryptToHTTPString(body, out, prefix + 2 * n + 3, 0), 0);
    ASSERT_EQ(qorEncryptToHTTPString(body, out, prefix + 2 * n + 4, 0), 1);
    EXPECT_EQ(std::string(out, prefix), "action=decrypt&type=qorenc1&key=0&data=");
    EXPECT_EQ((int)strlen(out), prefix + 2 * n + 2);

    char back[64];
    ASSERT_EQ(qorDecryptFromHTTPString(out, back, sizeof(back), 0), 1);
    EXPECT_STREQ(back, body);
    // The marker is compared without regard to case.
    std::string upper = out;
    // Covers "action=decrypt&" and stops there. The data must keep its case, since upper-case
    // letters are in neither alphabet.
    for (int i = 0; i < 15; ++i)
        upper[i] = (char)toupper(upper[i]);
    ASSERT_EQ(qorDecryptFromHTTPString(upper.c_str(), back, sizeof(back), 0), 1);
    EXPECT_STREQ(back, body);

    unsigned char buf[64];
    int length = 0;
    ASSERT_EQ(qorDecryptFromHTTPStringToBuf(out, buf, sizeof(buf), &length, 0), 1);
    // The string is built from the reported length, so a wrong length fails even when the bytes
    // are right.
    EXPECT_EQ(std::string((char*)buf, length), body);
    EXPECT_EQ(qorDecryptFromHTTPStringToBuf("retval=ok&x=1", buf, sizeof(buf), &length, 0), 0);
    EXPECT_EQ(std::string((char*)buf, length), "retval=ok&x=1");
}

TEST_F(QorEncryptTest, SimpleBinaryRoundTripsAndItsHttpFormReadsBack)
{
    std::vector<unsigned char> plain = SomeBytes(300, 7);
    plain[10] = 0; // raw bytes may hold zeros
    std::vector<unsigned char> scrambled(300), back(300);
    ASSERT_EQ(qorEncryptSimpleBinary(plain.data(), scrambled.data(), 300, 0), 1);
    EXPECT_NE(scrambled, plain);
    ASSERT_EQ(qorDecryptSimpleBinary(scrambled.data(), back.data(), 300, 0), 1);
    EXPECT_EQ(back, plain);

    // This call is given no output size, so the caller must leave room for the 39-character prefix
    // and the data; 364 bytes cover the 339 needed.
    std::vector<char> http(64 + 300);
    int written = qorEncryptSimpleBinaryToHTTPString(plain.data(), http.data(), 300, 0);
    int prefix = (int)strlen("action=decrypt&type=simpbin&key=0&data=");
    // Success is the number of bytes written and not 1. The data may hold zeros, so strlen could
    // not find the end.
    ASSERT_EQ(written, prefix + 300);
    EXPECT_EQ(std::string(http.data(), prefix), "action=decrypt&type=simpbin&key=0&data=");
    // The buffer still holds the right answer from the step before and would hide a call that did
    // nothing.
    std::fill(back.begin(), back.end(), 0);
    // Takes the length of the whole form, prefix included, and not that of the data.
    ASSERT_EQ(qorDecryptSimpleBinaryFromHTTPString(http.data(), back.data(), written, 0), 1);
    EXPECT_EQ(back, plain);
    // Not in the form: nothing is written.
    unsigned char untouched[8] = { 9, 9, 9, 9, 9, 9, 9, 9 };
    EXPECT_EQ(qorDecryptSimpleBinaryFromHTTPString("retval=ok&a=1&b=2", untouched, 17, 0), 0);
    EXPECT_EQ(qorDecryptSimpleBinaryFromHTTPString("action=decrypt&nothing", untouched, 22, 0), 0);
    EXPECT_EQ(untouched[0], 9);
}

TEST_F(QorEncryptTest, RangedFormsMatchTheWholeFormAndRefuseBadRanges)
{
    std::vector<unsigned char> plain = SomeBytes(32, 3);
    std::vector<unsigned char> whole(10), ranged(20, 0), back(20, 0);
    ASSERT_EQ(qorEncryptSimpleBinary(plain.data() + 5, whole.data(), 10, 0), 1);
    // The range includes both ends: 5 to 14 is 10 bytes, written to places 3 to 12 of the output.
    // Matching the whole form shows that the result depends on the bytes and not on where they
    // lie.
    ASSERT_EQ(qorEncryptSimpleBinary(plain.data(), 5, 14, ranged.data(), 3, 20, 0), 1);
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), ranged.begin() + 3));
    ASSERT_EQ(qorDecryptSimpleBinary(ranged.data(), 3, 12, back.data(), 0, 20, 0), 1);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 10, plain.begin() + 5));

    struct Case {
        // Because last is included, 0 to 4 is five bytes: from offset 16 they would need places 16
        // to 20, one past a buffer of 20. A range of a single byte is refused too, as first must
        // be below last.
        int first, last, offset, outSize;
    } refused[] = {
        { 5, 5, 0, 20 }, // first must be below last
        { -1, 4, 0, 20 }, // negative first
        { 0, 20, 0, 20 }, // last at the output's size
        { 0, 4, -1, 20 }, // negative offset
        { 0, 4, 16, 20 }, // offset + (last - first) reaches the size
        { 0, 4, 0, 0 }, // no output
    };
    for (const Case& c : refused) {
        EXPECT_EQ(
            qorEncryptSimpleBinary(plain.data(), c.first, c.last, ranged.data(), c.offset, c.outSize, 0), 0)
            << c.first << " " << c.last << " " << c.offset << " " << c.outSize;
        EXPECT_EQ(
            qorDecryptSimpleBinary(plain.data(), c.first, c.last, ranged.data(), c.offset, c.outSize, 0), 0);
    }
}

TEST_F(QorEncryptTest, BadArgumentsFailWithoutEffect)
{
    char out[64];
    unsigned char buf[64];
    memset(out, '#', sizeof(out));
    EXPECT_EQ(qorEncrypt("", out, sizeof(out), 0), 0);
    EXPECT_EQ(qorEncrypt(nullptr, out, sizeof(out), 0), 0);
    EXPECT_EQ(qorEncrypt("abc", nullptr, sizeof(out), 0), 0);
    EXPECT_EQ(qorEncryptFromBuf(buf, 0, out, sizeof(out), 0), 0);
    EXPECT_EQ(qorDecrypt("", out, sizeof(out), 0), 0);
    // One letter is half a pair, and a text of line ends alone is empty once they are dropped.
    EXPECT_EQ(qorDecrypt("a", out, sizeof(out), 0), 0);
    EXPECT_EQ(qorDecrypt("\n\n", out, sizeof(out), 0), 0);
    EXPECT_EQ(qorEncryptSimpleBinary(buf, buf, 0, 0), 0);
    EXPECT_EQ(out[0], '#');
}

TEST_F(QorEncryptTest, AlphabetHelpers)
{
    for (int v = 0; v < 16; ++v) {
        EXPECT_EQ(hexCharToDecimalSecret(decimalToHexCharSecret(v, true), true), v);
        EXPECT_EQ(hexCharToDecimalSecret(decimalToHexCharSecret(v, false), false), v);
    }
    // A value outside 0 to 15 gives a blank, and a character outside the alphabet gives 32.
    // Neither can be mistaken for a real letter or position, so callers can test for them.
    EXPECT_EQ(decimalToHexCharSecret(16, true), ' ');
    EXPECT_EQ(decimalToHexCharSecret(-1, false), ' ');
    EXPECT_EQ(hexCharToDecimalSecret('A', true), 32);
    EXPECT_EQ(hexCharToDecimalSecret('#', false), 32);

    const unsigned char bytes[3] = { 0x00, 0x7f, 0xff };
    char letters[8];
    // The bare conversion adds no check byte: 3 bytes make 6 letters, where the letter form would
    // make 8.
    ASSERT_EQ(QorEncryptRawBytesToHexString(bytes, 3, letters), 1);
    EXPECT_EQ(strlen(letters), 6u);
    unsigned char back[3];
    ASSERT_EQ(QorEncryptHexStringToRawBytes(letters, 6, back), 1);
    EXPECT_EQ(memcmp(back, bytes, 3), 0);

    unsigned char table[256];
    // Holds each value once, in falling order, so value v sits at index 255 - v: 200 is found at
    // 55.
    for (int i = 0; i < 256; ++i)
        table[i] = (unsigned char)(255 - i);
    EXPECT_EQ(QorEncryptFindIndexFromValueInKey(table, 0), 255);
    EXPECT_EQ(QorEncryptFindIndexFromValueInKey(table, 200), 55);
    // A null table gives 0, which is also a valid index, so the result cannot serve as an error
    // sign.
    EXPECT_EQ(QorEncryptFindIndexFromValueInKey(nullptr, 3), 0);
}

TEST(QorEncryptKeyFile, BadKeyFilesAreRefusedAndKeepTheLoadedKeys)
{
    std::string dir = lextest::MakeTempDir("qorkey");
    std::vector<uint8_t> good;
    ASSERT_TRUE(lextest::ReadFile(kKeyFile, &good));
    std::string text(good.begin(), good.end());
    ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str()));
    char before[32];
    // Serves as a fingerprint of the loaded keys: the same text must give these letters after
    // every refused file.
    ASSERT_EQ(qorEncrypt("keep", before, sizeof(before), 0), 1);

    auto replaceLine = [&](const std::string& prefix, const std::string& with) {
        std::string changed = text;
        // Searching from the line break matches the prefix only at the start of a line. Each call
        // edits a fresh copy of the file, so a case carries one defect and nothing else can cause
        // its refusal.
        size_t at = changed.find("\n" + prefix);
        EXPECT_NE(at, std::string::npos);
        size_t end = changed.find('\n', at + 1);
        changed.replace(at + 1, end - at - 1, with);
        return changed;
    };
    std::string aLine = text.substr(text.find("\na ") + 1);
    aLine = aLine.substr(0, aLine.find('\n'));
    // Writes the first byte of the line over the second: a line starting "a 01 02 03" would become
    // "a 01 01 03". The length stays right, but one value occurs twice and another is lost, so the
    // table could not be reversed.
    std::string twiceTheSameByte = aLine.substr(0, 5) + aLine.substr(2, 3) + aLine.substr(8);
    struct Case {
        const char* what;
        std::string content;
    } cases[] = {
        { "missing file", "" },
        { "repeated letter in an alphabet", replaceLine("high ", "high aacdefghijklmnop") },
        { "short alphabet", replaceLine("low ", "low abc") },
        { "upper-case alphabet", replaceLine("low ", "low ABCDEFGHIJKLMNOP") },
        { "chain not a byte", replaceLine("chain ", "chain 1ff") },
        { "unknown line", text + "extra 00\n" },
        { "table too long", text + "a 00\n" },
        { "table not a permutation", replaceLine("a ", twiceTheSameByte) },
        { "no chain", replaceLine("chain ", "# none") },
    };
    for (const Case& c : cases) {
        std::string path = dir + "/key";
        // Empty content stands for the missing file: nothing is written, and the path names a file
        // that does not exist.
        if (c.content.empty())
            path = dir + "/absent";
        else
            ASSERT_TRUE(lextest::WriteFile(path, c.content));
        EXPECT_FALSE(QorEncryptLoadKeyFile(path.c_str())) << c.what;
        char after[32];
        // A load takes effect whole or not at all. If a refused file had replaced even one table,
        // these letters would differ.
        ASSERT_EQ(qorEncrypt("keep", after, sizeof(after), 0), 1) << c.what;
        EXPECT_STREQ(after, before) << c.what;
    }

    QorEncryptUnloadKeys();
    EXPECT_FALSE(QorEncryptHasKeys());
    char out[32];
    // Without keys both directions fail, even with good arguments and enough room.
    EXPECT_EQ(qorEncrypt("keep", out, sizeof(out), 0), 0);
    EXPECT_EQ(qorDecrypt(before, out, sizeof(out), 0), 0);
    ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str()));
    // Letters made before the unload must still read back, so the result depends on the key file
    // and not on when it was loaded.
    ASSERT_EQ(qorDecrypt(before, out, sizeof(out), 0), 1);
    EXPECT_STREQ(out, "keep");
    lextest::RemoveTree(dir);
}
