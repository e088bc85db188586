// The frame countdown, which steps by the game's frame time, and the typing speed beside it.
#include <gtest/gtest.h>

#include "core/kit/UtilsNumbers.h"
#include "game/kit/ShellGlobals.h"

TEST(UtilsTime, CountdownAndTypingSpeed)
{
    DWORD saved = g_dwDeltaTime;
    DWORD timer = 30;
    g_dwDeltaTime = 29;
    EXPECT_FALSE(Utils_UpdateCountdownTimer(timer, 100));
    EXPECT_EQ(timer, 1u);
    timer = 30;
    g_dwDeltaTime = 30;
    EXPECT_TRUE(Utils_UpdateCountdownTimer(timer, 100));
    EXPECT_EQ(timer, 100u);
    g_dwDeltaTime = saved;

    EXPECT_EQ(Utils_CalcLettersPerMinute(10, 999), 0);
    EXPECT_EQ(Utils_CalcLettersPerMinute(10, 1000), 605);
    EXPECT_EQ(Utils_CalcLettersPerMinute(30, 60000), 35);
}
