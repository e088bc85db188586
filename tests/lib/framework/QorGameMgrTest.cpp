// Frame timing on the injected clock: the capped frame time, the frame-rate limit's wait, frames
// counted per second, and what a manager needs to start.
#include "lib/framework/FrameTestSupport.h"

using namespace frametest;

namespace {

class FrameTiming : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Start();
        m_mgr = m_app.Mgr();
        ASSERT_NE(m_mgr, nullptr);
    }
    // Runs one frame at the current time; the ms it waited.
    DWORD Frame()
    {
        DWORD before = host::ClockMs();
        m_mgr->CQorGameMgr::OnUpdate();
        return host::ClockMs() - before;
    }
    CRecMgr* m_mgr = nullptr;
};

} // namespace

TEST_F(FrameTiming, FrameTimeIsTheGapCappedAt100)
{
    // The first frame after start reports the time since then.
    m_clock.Advance(30);
    Frame();
    EXPECT_EQ(m_mgr->GetFrameTime(), 30u);
    m_clock.Advance(250);
    Frame();
    EXPECT_EQ(m_mgr->GetFrameTime(), 100u);
    m_clock.Advance(100);
    Frame();
    EXPECT_EQ(m_mgr->GetFrameTime(), 100u);
    m_clock.Advance(101);
    Frame();
    EXPECT_EQ(m_mgr->GetFrameTime(), 100u);
    m_mgr->ResetTime();
    EXPECT_EQ(m_mgr->GetFrameTime(), 0u);
    Frame();
    EXPECT_EQ(m_mgr->GetFrameTime(), 0u);
    // Across the clock's wrap.
    m_clock.Set(0xFFFFFFF0u);
    m_mgr->ResetTime();
    m_clock.Set(0x10);
    Frame();
    EXPECT_EQ(m_mgr->GetFrameTime(), 0x20u);
}

TEST_F(FrameTiming, LimitWaitsOutTheRestOfTheInterval)
{
    m_mgr->SetFpsLimit(60); // frames at least 16 ms apart
    // No frame end is recorded after start or ResetTime, so the first frame does not wait.
    EXPECT_EQ(Frame(), 0u);
    m_clock.Advance(5);
    EXPECT_EQ(Frame(), 11u);
    EXPECT_EQ(m_mgr->GetFrameTime(), 5u);
    m_clock.Advance(16);
    EXPECT_EQ(Frame(), 0u);
    m_clock.Advance(1);
    EXPECT_EQ(Frame(), 15u);
    m_mgr->ResetTime();
    EXPECT_EQ(Frame(), 0u);
    // Without a limit nothing waits.
    m_mgr->ClearFpsLimit();
    m_clock.Advance(1);
    EXPECT_EQ(Frame(), 0u);
}

TEST_F(FrameTiming, ToggleTwiceLeavesNoLimit)
{
    EXPECT_FALSE(m_mgr->IsFpsLimit());
    EXPECT_EQ(m_mgr->ToggleFpsLimit(60), 1);
    EXPECT_TRUE(m_mgr->IsFpsLimit());
    EXPECT_EQ(m_mgr->ToggleFpsLimit(60), 0);
    EXPECT_FALSE(m_mgr->IsFpsLimit());
    Frame();
    m_clock.Advance(1);
    EXPECT_EQ(Frame(), 0u);
}

TEST_F(FrameTiming, FramesAreCountedOncePerSecond)
{
    m_mgr->ResetFps(true);
    for (int i = 0; i < 39; i++) {
        m_clock.Advance(25);
        Frame();
    }
    EXPECT_EQ(m_mgr->GetFps(), 0u); // 975 ms: the period is not over
    m_clock.Advance(25);
    Frame();
    EXPECT_EQ(m_mgr->GetFps(), 40u);
    for (int i = 0; i < 20; i++) {
        m_clock.Advance(50);
        Frame();
    }
    EXPECT_EQ(m_mgr->GetFps(), 20u);
}

TEST_F(FrameTest, ManagerNeedsAWindowWithItsNativeWindow)
{
    CQorGameMgr mgr;
    EXPECT_FALSE(mgr.Init(nullptr, ""));
    CQorGameWnd notOpen;
    EXPECT_FALSE(mgr.Init(&notOpen, ""));
    EXPECT_FALSE(mgr.IsValid());
    EXPECT_EQ(mgr.GetGameWnd(), nullptr);
    EXPECT_EQ(mgr.GetFrameTime(), 0u);

    Start();
    ASSERT_TRUE(mgr.Init(m_app.GetGameWnd(), "ignored"));
    EXPECT_TRUE(mgr.IsValid());
    EXPECT_EQ(mgr.GetGameApp(), &m_app);
    mgr.Term();
    EXPECT_FALSE(mgr.IsValid());
}
