// The clamped linear map, the edit distance, number, time and GUID texts, the e-mail test and
// the small string helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <regex>
#include <set>
#include <string>

#include "core/kit/UtilsNumbers.h"

// The expected integers follow from start + (value - inStart) * outSpan / inSpan with the division
// dropping its remainder, so the result leans to the output start whichever way the output runs.
TEST(UtilsScale, IntegerFormsRoundTowardTheOutputStart)
{
    EXPECT_EQ(Utils_ScaleToRange(0, 100, 0, 10, 55), 5); // 5.5 toward 0
    EXPECT_EQ(Utils_ScaleToRange(0, 100, 10, 0, 55), 5); // 4.5 toward 10
    EXPECT_EQ(Utils_ScaleToRange(0, 100, 0, 255, 100), 255);
    // Inputs outside the range clamp to the nearer output end: 1000 gives 255, and -3 below gives
    // 0.
    EXPECT_EQ(Utils_ScaleToRange(0, 100, 0, 255, 1000), 255);
    EXPECT_EQ(Utils_ScaleToRange(0, 100, 0, 255, 0), 0);
    EXPECT_EQ(Utils_ScaleToRange(0, 100, 0, 255, -3), 0);
    // The offset is 5 of 20, a quarter of the 200 wide output, and -100 + 50 is -50.
    EXPECT_EQ(Utils_ScaleToRange(-10, 10, -100, 100, -5), -50);
    // An empty input range never divides.
    EXPECT_EQ(Utils_ScaleToRange(5, 5, 1, 2, 5), 1);
    EXPECT_EQ(Utils_ScaleToRange(5, 5, 1, 2, 6), 2);
    // A reversed input range: at or below the start the start, else the end.
    EXPECT_EQ(Utils_ScaleToRange(10, 0, 1, 2, 10), 1);
    EXPECT_EQ(Utils_ScaleToRange(10, 0, 1, 2, 11), 2);
    EXPECT_EQ(Utils_ScaleToRange(10, 0, 1, 2, 5), 1);
    // A product past 31 bits still maps (it is formed wider).
    EXPECT_EQ(Utils_ScaleToRange(0, 1000000, 0, 1000000, 500000), 500000);

    // The output start is above INT_MAX, so this form has to stay unsigned. The output also
    // descends: 4000000000 less half of itself.
    EXPECT_EQ(Utils_ScaleToRangeDword(0, 1000, 4000000000u, 0, 500), 2000000000u);
    // 999 * 255 / 1000 is 254.745, so the last step before the end still gives 254.
    EXPECT_EQ(Utils_ScaleToRangeDword(1000, 2000, 0, 255, 1999), 254u);
    int64_t big = 5000000000LL;
    // 2500000000 * 5000000000 is 1.25e19, above the signed 64-bit maximum of about 9.22e18, so a
    // plain int64_t product would overflow here.
    EXPECT_EQ(Utils_ScaleToRange((int64_t)0, big, (int64_t)0, big, (int64_t)(big / 2)), big / 2);
    EXPECT_EQ(Utils_ScaleToRange((int64_t)0, (int64_t)3, (int64_t)0, (int64_t)-10, (int64_t)1), -3);
    EXPECT_DOUBLE_EQ(Utils_ScaleToRange(0.0, 100.0, 0.0, 10.0, 55.0), 5.5);
    EXPECT_DOUBLE_EQ(Utils_ScaleToRange(0.0, 100.0, 10.0, 0.0, 55.0), 4.5);
    EXPECT_FLOAT_EQ(Utils_ScaleToRangeFloat(0.f, 2.f, 1.f, 2.f, 1.f), 1.5f);
}

TEST(UtilsScale, ColoursMapEachChannel)
{
    COLORREF from = 0x00FF0010, to = 0x0000FF30; // r 0x10 -> 0x30, g 0 -> 0xFF, b 0xFF -> 0
    EXPECT_EQ(Utils_ScaleToRangeCOLORREF(0, 100, from, to, 0), from);
    EXPECT_EQ(Utils_ScaleToRangeCOLORREF(0, 100, from, to, 100), to);
    // Each channel is scaled by itself; scaling the packed value as one number would carry between
    // channels. Green is 255 * 50 / 100 = 127, while blue is 255 - 127 = 128.
    COLORREF mid = Utils_ScaleToRangeCOLORREF(0, 100, from, to, 50);
    EXPECT_EQ(mid & 0xFF, 0x20u);
    EXPECT_EQ((mid >> 8) & 0xFF, 127u);
    EXPECT_EQ((mid >> 16) & 0xFF, 128u); // descending rounds up
    EXPECT_EQ(mid >> 24, 0u);
}

TEST(UtilsText, LevenshteinDistance)
{
    // Three edits: k to s, e to i, and a g added.
    EXPECT_EQ(Utils_LevenshteinDistance("kitten", "sitting"), 3);
    EXPECT_EQ(Utils_LevenshteinDistance("Abc", "abc"), 1);
    EXPECT_EQ(Utils_LevenshteinDistance("same", "same"), 0);
    EXPECT_EQ(Utils_LevenshteinDistance("a", "xyz"), 3);
    // An empty or null text gives -1, not the other text's length, so a caller must test for -1
    // before comparing distances.
    EXPECT_EQ(Utils_LevenshteinDistance("", "abc"), -1);
    EXPECT_EQ(Utils_LevenshteinDistance("abc", nullptr), -1);
    // Too large for the fixed matrix: refused rather than written past it.
    std::string longA(300, 'a'), longB(300, 'b');
    EXPECT_EQ(Utils_LevenshteinDistance(longA.c_str(), longB.c_str()), -1);
    // 255 characters a side still fit; with no letter in common, each one is a substitution.
    std::string fitA(255, 'a'), fitB(255, 'b');
    EXPECT_EQ(Utils_LevenshteinDistance(fitA.c_str(), fitB.c_str()), 255);
}

TEST(UtilsText, NumbersWithSeparators)
{
    // Groups of three count from the right, so the first separator comes at 1000. A separator may
    // be longer than one character, and the negative row expects no grouping.
    struct Case {
        int64_t value;
        const char* sep;
        const char* text;
    } cases[] = {
        { 999, ",", "999" },
        { 1000, ",", "1,000" },
        { 1234, ",", "1,234" },
        { 999999, ",", "999,999" },
        { 1000000, ",", "1,000,000" },
        { -5000, ",", "-5000" },
        { 1234567, ".", "1.234.567" },
        { 1234567, "<>", "1<>234<>567" },
        { 2147483647, ",", "2,147,483,647" },
    };
    char buf[64];
    for (const Case& c : cases) {
        // The cast loses nothing, since the largest value in the table is INT_MAX.
        ASSERT_EQ(Utils_FormatNumberStringWithCommas(buf, (int)c.value, c.sep), 1);
        EXPECT_STREQ(buf, c.text) << c.value;
    }
    EXPECT_EQ(Utils_FormatNumberStringWithCommas64(buf, 9223372036854775807LL, ","), 1);
    EXPECT_STREQ(buf, "9,223,372,036,854,775,807");
    EXPECT_EQ(Utils_FormatNumberStringWithCommas(nullptr, 1, ","), 0);

    // A null separator is the language's.
    strcpy(g_sThousandsSeparator, " ");
    Utils_FormatNumberStringWithCommas(buf, 12345, nullptr);
    EXPECT_STREQ(buf, "12 345");
    // The flag decides whether the minus sign counts as a place: 6 with it, 5 without.
    EXPECT_EQ(Utils_GetNumDigits(-12345, true), 6);
    EXPECT_EQ(Utils_GetNumDigits(-12345, false), 5);
    // INT_MIN has no positive counterpart in an int, so its ten digits cannot be counted by simply
    // negating it.
    EXPECT_EQ(Utils_GetNumDigits(INT_MIN, false), 10);
    // The separator is a global, so a comma is put back for tests that run later in the same
    // process.
    strcpy(g_sThousandsSeparator, ",");

    char rev[] = "abcde";
    EXPECT_STREQ(strrev(rev), "edcba");
}

TEST(UtilsText, VersionNumbers)
{
    int major = -1, minor = -1;
    EXPECT_EQ(Utils_GetVersionNumbersFromString("1.5", &major, &minor), 1);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 5);
    // A leading v is skipped and the minor part is read as a number, so "2.03" and "2.3" give the
    // same minor.
    EXPECT_EQ(Utils_GetVersionNumbersFromString("v2.03", &major, &minor), 1);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 3);
    EXPECT_EQ(Utils_GetVersionNumbersFromString("12.4", &major, &minor), 1);
    EXPECT_EQ(major, 12);
    EXPECT_EQ(minor, 4);
    EXPECT_EQ(Utils_GetVersionNumbersFromString("v1.1.linux", &major, &minor), 1);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 1);
    // The dot is what makes a version: without it the call fails, while a dot with nothing after
    // it gives minor 0.
    EXPECT_EQ(Utils_GetVersionNumbersFromString("v12", &major, &minor), 0);
    EXPECT_EQ(Utils_GetVersionNumbersFromString("v12.", &major, &minor), 1);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(Utils_GetVersionNumbersFromString("12", &major, &minor), 0);
    EXPECT_EQ(Utils_GetVersionNumbersFromString(nullptr, &major, &minor), 0);
    EXPECT_EQ(Utils_GetVersionNumbersFromString("1.5", nullptr, &minor), 0);
}

TEST(UtilsText, EmailSyntax)
{
    EXPECT_FALSE(Utils_IsValidEmail("a@b.c")); // exactly 5
    EXPECT_TRUE(Utils_IsValidEmail("a@b.cd"));
    EXPECT_TRUE(Utils_IsValidEmail("x.y@zz")); // order not checked
    EXPECT_FALSE(Utils_IsValidEmail("a b@c.de"));
    EXPECT_FALSE(Utils_IsValidEmail("a,b@c.de"));
    EXPECT_FALSE(Utils_IsValidEmail("abcdef.gh"));
    EXPECT_FALSE(Utils_IsValidEmail("abc@defgh"));
    EXPECT_FALSE(Utils_IsValidEmail(nullptr));
}

TEST(UtilsText, Guids)
{
    std::regex braced("\\{[0-9A-F]{1,8}-[0-9A-F]{1,4}-[0-9A-F]{1,4}(-[0-9A-F]{1,2}){8}\\}");
    std::regex plain("[0-9A-F]{1,8}-[0-9A-F]{1,4}-[0-9A-F]{1,4}(-[0-9A-F]{1,2}){8}");
    std::set<std::string> seen;
    for (int i = 0; i < 50; i++) {
        // The longest form is 8 + 5 + 5 + 8 * 3 = 42 characters; two braces and the terminator
        // make 45.
        char buf[45];
        // True asks for the form without braces, so even rounds match the plain pattern.
        ASSERT_EQ(Utils_CreateGuid(buf, i % 2 == 0), 1);
        EXPECT_TRUE(std::regex_match(buf, i % 2 == 0 ? plain : braced)) << buf;
        EXPECT_LE(strlen(buf), i % 2 == 0 ? 42u : 44u);
        seen.insert(buf + (i % 2 == 0 ? 0 : 1));
    }
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_EQ(Utils_CreateGuid(nullptr, true), 0);
}

TEST(UtilsTime, SplitAndFormat)
{
    int h = -1, m = -1, s = -1;
    Utils_SplitTimeFromMs(3725999, &h, &m, &s);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 5);
    // Without an hours output the hour is carried into the minutes, 60 + 2; the odd 999 ms are
    // dropped in both forms.
    Utils_SplitTimeFromMs(3725999, &m, &s);
    EXPECT_EQ(m, 62);
    EXPECT_EQ(s, 5);
    Utils_SplitTimeFromMs(1000, nullptr, nullptr, nullptr);
    Utils_SplitTimeFromMs(1000, nullptr, nullptr);

    // Hours appear only from 61 minutes on: 3659000 ms is still "60:59", and 3660000 turns into
    // "1:01:00".
    struct Case {
        DWORD ms;
        const char* text;
    } cases[] = { { 0, "0:00" }, { 61000, "1:01" }, { 3599000, "59:59" }, { 3600000, "60:00" },
        { 3659000, "60:59" }, { 3660000, "1:01:00" }, { 36005000, "10:00:05" } };
    char buf[32];
    for (const Case& c : cases) {
        ASSERT_EQ(Utils_FormatTimeFromMS(buf, c.ms), 1);
        EXPECT_STREQ(buf, c.text) << c.ms;
    }
    EXPECT_EQ(Utils_FormatTimeFromMS(nullptr, 5), 0);
}

TEST(UtilsText, Alphabetize)
{
    char out[16];
    EXPECT_EQ(Utils_AlphabetizeString("banana", out), 1);
    EXPECT_STREQ(out, "aaabnn");
    EXPECT_EQ(Utils_AlphabetizeString("", out), 0);
    // Bytes of 128 and above sort first (signed order).
    EXPECT_EQ(Utils_AlphabetizeString("b\xE9"
                                      "a",
                  out),
        1);
    // As a signed char 0xE9 is -23, ahead of 'a' at 97. The literal is split because a and b are
    // hex digits and would be read as part of the escape.
    EXPECT_STREQ(out,
        "\xE9"
        "ab");
}
