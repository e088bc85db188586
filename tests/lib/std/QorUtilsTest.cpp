// The library's random draws, system clock, trimmed comparison and wildcard match.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "std/QorRandom.h"
#include "std/QorStrings.h"
#include "std/QorSystem.h"

namespace {

// Random draws are checked by range, by distinct values and by replaying a seed, and the clock is
// checked against two controlled sources. The tests set s_calendarUs, which FakeCalendar reports
// as calendar time, while host::FakeClock supplies the uptime. Setting the calendar tap makes the
// next reading take a new start value, and from then on the uptime alone moves the time. The tap
// outlives a test, so it has to be set back to null.
int64_t s_calendarUs = 0;
int64_t FakeCalendar()
{
    return s_calendarUs;
}

// 2006-01-01 00:00:00 UTC in microseconds since 1970.
const int64_t k2006Us = 1136073600LL * 1000000;

} // namespace

TEST(QorRandom, RangesAndChances)
{
    Qor_Randomize(7);
    std::set<int> seen;
    for (int i = 0; i < 500; i++) {
        EXPECT_EQ(Qor_GetRandom(5, 5), 5);
        // The limit is included, so the draw has five outcomes, 0 to 4, and seen must end up with
        // five members.
        int v = Qor_GetRandom(4);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 4);
        seen.insert(v);
        int w = Qor_GetRandom(-3, 3);
        ASSERT_GE(w, -3);
        ASSERT_LE(w, 3);
        EXPECT_FALSE(Qor_IsRandomChance(0));
        EXPECT_TRUE(Qor_IsRandomChance(100));
        int e = Qor_GetRandom(-1); // an empty range: one of its two ends
        EXPECT_TRUE(e == 0 || e == -1);
        int f = Qor_GetRandom(10, 9);
        EXPECT_TRUE(f == 10 || f == 9);
        ASSERT_GE(Qor_GetRandom(), 0);
        // This span holds 2^32 values, one more than a 32-bit unsigned can express, so its width
        // cannot be computed in int. No check follows because every int is a valid result. The
        // minimum is written as a subtraction because 2147483648 does not fit an int.
        int g = Qor_GetRandom(-2147483647 - 1, 2147483647); // as wide as int, without overflow
        (void)g;
    }
    EXPECT_EQ(seen.size(), 5u);

    Qor_Randomize(99);
    int a = Qor_GetRandom(), b = Qor_GetRandom();
    Qor_Randomize(99);
    EXPECT_EQ(Qor_GetRandom(), a);
    EXPECT_EQ(Qor_GetRandom(), b);
}

TEST(CQorRandom, RangeLimitAndUniqueDraws)
{
    static CQorRandom r; // 20 KB of tables: kept off the stack
    r.Clear();
    EXPECT_FALSE(r.IsInitialized());
    // The limit is on how many values there are, not on how large they are: 1 to 4096 just fits,
    // and so does 100 to 4195 below.
    EXPECT_TRUE(r.Init(1, 4096));
    EXPECT_FALSE(r.Init(0, 4096)); // 4097 values refused
    EXPECT_TRUE(r.Init(5, 4)); // an empty range is accepted but not initialised
    EXPECT_FALSE(r.IsInitialized());
    // Without a usable range the caller's fallback comes back, even when a restart is allowed.
    EXPECT_EQ(r.GetUniqueValue(-7, true), -7);

    ASSERT_TRUE(r.Init(1, 3));
    EXPECT_EQ(r.m_aNumbers[2], 3);
    std::set<int> round;
    for (int i = 0; i < 3; i++)
        round.insert(r.GetUniqueValue(-1, false));
    EXPECT_EQ(round, (std::set<int> { 1, 2, 3 }));
    // The three values are used up. With false the fallback is returned; with true the draw begins
    // another round.
    EXPECT_EQ(r.GetUniqueValue(-1, false), -1);
    int next = r.GetUniqueValue(-1, true); // a new round starts
    EXPECT_TRUE(next >= 1 && next <= 3);
    r.ResetUnique();
    round.clear();
    for (int i = 0; i < 3; i++)
        round.insert(r.GetUniqueValue(-1, false));
    EXPECT_EQ(round.size(), 3u);

    ASSERT_TRUE(r.Init(100, 4195));
    std::set<int> all;
    for (int i = 0; i < 4096; i++)
        all.insert(r.GetUniqueValue(-1, false));
    // 4096 distinct results with 100 as the smallest and 4195 as the largest mean that no value
    // was repeated or left out, and that the fallback -1 did not occur.
    EXPECT_EQ(all.size(), 4096u);
    EXPECT_EQ(*all.begin(), 100);
    EXPECT_EQ(*all.rbegin(), 4195);
    r.Term();
    EXPECT_EQ(r.m_nCount, 0);
}

TEST(QorSystem, FileTimeScaleFollowsTheUptimeClock)
{
    host::FakeClock clock(5000);
    s_calendarUs = k2006Us;
    Qor_SetCalendarClockTap(&FakeCalendar);
    // The scale counts from 1601: 1136073600 seconds since 1970 plus the 11644473600 between the
    // two epochs. Qor_GetSystemTime gives the same moment in units of 100 ns.
    EXPECT_EQ(Qor_GetSystemTime_Seconds(), 12780547200LL);
    EXPECT_EQ(Qor_GetSystemTime(), 12780547200ULL * 10000000);
    int64_t ms = Qor_GetSystemTime_MS();
    clock.Advance(1000);
    EXPECT_EQ(Qor_GetSystemTime_MS() - ms, 1000);
    // Once taken, the start value ignores the calendar clock.
    s_calendarUs += 3600LL * 1000000;
    EXPECT_EQ(Qor_GetSystemTime_MS() - ms, 1000);

    // The uptime's fraction of a second is dropped from the start value: the clock runs ahead.
    clock.Set(5500);
    s_calendarUs = k2006Us;
    Qor_SetCalendarClockTap(&FakeCalendar);
    // The start value is the calendar less 5 whole seconds; adding the full 5.5 seconds of uptime
    // puts the clock 500 ms ahead.
    EXPECT_EQ(Qor_GetSystemTime_MS(), 12780547200LL * 1000 + 500);

    // The millisecond counter wrapping does not send the clock back.
    clock.Set(0xFFFFFF00u);
    Qor_SetCalendarClockTap(&FakeCalendar);
    // This reading comes before the wrap so that there is an earlier tick to compare with. The
    // counter then goes from 0xFFFFFF00 to 0x100, yet the time must advance by 0x200.
    int64_t before = Qor_GetSystemTime_MS();
    clock.Advance(0x200);
    EXPECT_EQ(Qor_GetSystemTime_MS() - before, 0x200);

    // The tick stands at 0x100 after the wrap. A snooze runs one tick past the time asked for, so
    // 0 ends at 0x101 and 10 ends 11 ticks later.
    EXPECT_EQ(Qor_Snooze(0), 0x101u); // returns once the tick has moved
    EXPECT_EQ(Qor_Snooze(10), 0x101u + 11);
    Qor_SetCalendarClockTap(nullptr);
}

TEST(QorSystem, RealClockIsNearTheCalendar)
{
    Qor_SetCalendarClockTap(nullptr);
    int64_t s = Qor_GetSystemTime_Seconds();
    int64_t unix = s - 11644473600LL;
    EXPECT_NEAR((double)unix, (double)time(nullptr), 3.0);
    UnsignedWide w = { 1, 2 };
    EXPECT_EQ(UnsignedWideToUInt64(w), 0x100000002ULL);
    EXPECT_EQ(QorGetWindowsVersion(), 0);
}

TEST(QorStrings, TrimmedComparison)
{
    EXPECT_EQ(QorCompareStringIgnoreLeadingAndTrailingBlanks("  Font ", "font", true), 0);
    EXPECT_NE(QorCompareStringIgnoreLeadingAndTrailingBlanks("  Font ", "font", false), 0);
    EXPECT_LT(QorCompareStringIgnoreLeadingAndTrailingBlanks("a", "b", true), 0);
    EXPECT_GT(QorCompareStringIgnoreLeadingAndTrailingBlanks("b", "a", false), 0);
    EXPECT_EQ(QorCompareStringIgnoreLeadingAndTrailingBlanks("\tkey\xA0", "key", false), 0);
    // A null argument gives 0, which a caller cannot tell from equality.
    EXPECT_EQ(QorCompareStringIgnoreLeadingAndTrailingBlanks(nullptr, "x", false), 0);
    std::string longA = "  " + std::string(3000, 'q') + "X ";
    std::string longB = std::string(3000, 'q') + "x";
    EXPECT_EQ(QorCompareStringIgnoreLeadingAndTrailingBlanks(longA.c_str(), longB.c_str(), true), 0);

    char out[6];
    QorCopyStringIgnoreLeadingAndTrailingBlanks("  abcdefgh  ", 12, out, sizeof(out));
    EXPECT_STREQ(out, "abcde");
    // The first five bytes are two blanks, "ab" and one blank, so "cd" is not seen and the blank
    // before it counts as trailing.
    QorCopyStringIgnoreLeadingAndTrailingBlanks("  ab  cd", 5, out, sizeof(out)); // only srcLen bytes
    EXPECT_STREQ(out, "ab");
    QorCopyStringIgnoreLeadingAndTrailingBlanks("    ", 4, out, sizeof(out));
    EXPECT_STREQ(out, "");
}

TEST(QorStrings, WildCompareTable)
{
    // A pattern has to cover the whole text: "?" needs a character, "*" may take none. For "A*B"
    // on "ABAB" the first B leaves "AB" over, so the star has to be widened until the last B ends
    // the text.
    struct {
        const char* pattern;
        const char* text;
        int fits;
    } cases[] = {
        { "*.PNG", "TITLE.PNG", 1 },
        { "*.PNG", "TITLE.JPG", 0 },
        { "T?TLE*", "TITLE.PNG", 1 },
        { "", "", 1 },
        { "", "A", 0 },
        { "*", "", 1 },
        { "*", "ANYTHING.AT.ALL", 1 },
        { "?", "", 0 },
        { "A*B*C", "AXXBYYC", 1 },
        { "A*B", "ABAB", 1 }, // needs the back-tracking point
        { "*.tez", "my.theme.tez", 1 },
        { "*a", "A", 0 }, // case-sensitive
        { "A?", "A", 0 },
        { "**", "X", 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Qor_WildCompare(c.pattern, c.text), c.fits) << c.pattern << " / " << c.text;
}
