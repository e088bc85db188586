// The injectable clock and the seedable random source: the two things every timed or random rule of
// the game is tested through.
#include <gtest/gtest.h>

#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "std/HostRandom.h"

TEST(HostClock, FakeClockDrivesTimeAndSleepAndRestoresRealClock)
{
    {
        host::FakeClock clock(1000);
        EXPECT_EQ(host::ClockMs(), 1000u);
        clock.Advance(25);
        EXPECT_EQ(host::ClockMs(), 1025u);
        host::ClockSleep(100); // takes no real time under the fake clock
        EXPECT_EQ(host::ClockMs(), 1125u);
        clock.Set(0xFFFFFFF0u);
        clock.Advance(0x20);
        EXPECT_EQ(host::ClockMs(), 0x10u); // wraps like a 32-bit tick count
    }
    uint32_t a = host::ClockMs();
    host::ClockSleep(20);
    uint32_t b = host::ClockMs();
    EXPECT_GE(b - a, 19u);
    EXPECT_LT(b - a, 2000u);
}

TEST(HostRandom, SameSeedSameSequenceAndDrawsStayInRange)
{
    host::RandomSeed(42);
    std::vector<uint32_t> first;
    for (int i = 0; i < 16; i++)
        first.push_back(host::RandomNext());
    host::RandomSeed(42);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(host::RandomNext(), first[i]);
    host::RandomSeed(43);
    EXPECT_NE(host::RandomNext(), first[0]);

    int counts[6] = {0};
    for (int i = 0; i < 6000; i++) {
        uint32_t v = host::RandomBelow(6);
        ASSERT_LT(v, 6u);
        counts[v]++;
    }
    for (int c : counts)
        EXPECT_GT(c, 800); // roughly uniform
    EXPECT_EQ(host::RandomBelow(0), 0u);
}
