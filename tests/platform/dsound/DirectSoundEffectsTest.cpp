// Volume fades and pan slides, driven by an injected clock: where a fade stands at a given time,
// how it ends, and how effects on one buffer replace each other.
#include <gtest/gtest.h>

#include "DSoundTestSupport.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "platform/dsound/DirectSoundMgr.h"

namespace {

using dstest::PcmFormat;
using dstest::Samples16;
using dstest::WavBuilder;

// Passed as the time, this makes the manager read the clock itself: after Advance(250) a fade of
// length 1000 stands at a quarter of its way, where a literal time this large would have ended it.
const unsigned int kNow = 0xFFFFFFFF;

class DirectSoundEffectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_mgr.Init(nullptr, DSSCL_NORMAL, 0), 1);
        // Equal samples of 1000 let the gain be read from any rendered frame, wherever the sound
        // stands.
        std::vector<uint8_t> wav = WavBuilder()
                                       .Format(PcmFormat(1, 16, 44100))
                                       .Data(Samples16(std::vector<int16_t>(100, 1000)))
                                       .Bytes();
        m_pSound = m_mgr.CreateBufferFromWaveData(wav.data(), (DWORD)wav.size(), 0x100EA, 0);
        ASSERT_NE(m_pSound, nullptr);
    }
    int Count() { return m_mgr.GetEffectList()->Count(); }

    // The clock and the mixer are declared before the manager, so they are destroyed after it and
    // still exist while it lets its sounds go.
    host::FakeClock m_clock { 5000 };
    dstest::ScopedMixer m_mixer;
    CDirectSoundMgr m_mgr;
    CDirectSoundBuffer* m_pSound = nullptr;
};

TEST_F(DirectSoundEffectsTest, AFadeIsLinearInPercentAndEndsOnItsTarget)
{
    ASSERT_TRUE(m_pSound->Play(100, 0, 0, true) || m_pSound->IsPlaying());
    ASSERT_EQ(m_pSound->FadeVolume(0, 1000, 0), 1);
    EXPECT_EQ(Count(), 1);
    m_clock.Advance(250);
    EXPECT_EQ(m_mgr.UpdateEffects(kNow), 1);
    // 100 - 100 * 250 / 1000 = 75, which the volume table turns into -415 hundredths of a decibel.
    EXPECT_EQ(m_pSound->GetVolume(), 75);
    EXPECT_EQ(m_pSound->GetVolumeDB(), -415);
    // A second update at the same time touches nothing.
    m_pSound->SetVolume(10);
    EXPECT_EQ(m_mgr.UpdateEffects(kNow), 1);
    EXPECT_EQ(m_pSound->GetVolume(), 10);
    m_clock.Advance(250);
    m_mgr.UpdateEffects(kNow);
    // The fade works from its own start volume and the time gone by, so the 10 set by hand leaves
    // no trace: half way from 100 to 0 is 50.
    EXPECT_EQ(m_pSound->GetVolume(), 50);
    EXPECT_EQ(m_mixer.Render(1)[0], 1000 * 230 / 256);
    // The time is now 1100, past the fade's 1000: the volume stays on the target and the effect
    // leaves the list. The sound plays on in silence because FadeVolume's last argument was 0.
    m_clock.Advance(600);
    m_mgr.UpdateEffects(kNow);
    EXPECT_EQ(m_pSound->GetVolume(), 0);
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(m_pSound->IsPlaying());
    EXPECT_EQ(m_mgr.UpdateEffects(kNow), 0); // nothing left to run
}

TEST_F(DirectSoundEffectsTest, StopWhenDoneStopsAndRewindsOnTheLastUpdate)
{
    m_pSound->Play(100, 0, 0, true);
    // Moves the play position off 0, so that the rewind can be seen at the end.
    m_mixer.Render(30);
    m_pSound->FadeVolume(20, 100, 1);
    m_clock.Advance(99);
    m_mgr.UpdateEffects(kNow);
    EXPECT_TRUE(m_pSound->IsPlaying());
    m_clock.Advance(1);
    m_mgr.UpdateEffects(kNow);
    EXPECT_FALSE(m_pSound->IsPlaying());
    EXPECT_EQ(Count(), 0);
    DWORD play = 9, write = 9;
    ASSERT_TRUE(m_pSound->GetCurrentPosition(&play, &write));
    EXPECT_EQ(play, 0u);
}

TEST_F(DirectSoundEffectsTest, AZeroLengthFadeSetsAtOnceAndNeverStops)
{
    m_pSound->Play(100, 0, 0, true);
    EXPECT_EQ(m_pSound->FadeVolume(0, 0, 1), 1);
    EXPECT_EQ(m_pSound->GetVolumeDB(), -10000);
    EXPECT_TRUE(m_pSound->IsPlaying());
    EXPECT_EQ(Count(), 0);
}

TEST_F(DirectSoundEffectsTest, ANewFadeReplacesTheOldOneAndLeavesThePanSlide)
{
    m_pSound->Play(100, 0, 0, true);
    m_pSound->FadeVolume(0, 1000, 0);
    m_pSound->SlidePan(-100, 100, 1000, 0);
    EXPECT_EQ(m_pSound->GetPan(), -100);
    m_pSound->SetVolume(50);
    m_pSound->FadeVolume(100, 1000, 0);
    // Three effects were started and two are left: the second fade took the place of the first,
    // while the slide is of another type.
    ASSERT_EQ(Count(), 2);
    int nVolume = 0, nPan = 0;
    for (auto* e = m_mgr.GetEffectList()->GetFirst(); e; e = e->Next())
        (e->GetType() == CDirectSoundMgr::EFFECT_VOLUME ? nVolume : nPan)++;
    EXPECT_EQ(nVolume, 1);
    EXPECT_EQ(nPan, 1);
    m_clock.Advance(500);
    m_mgr.UpdateEffects(kNow);
    EXPECT_EQ(m_pSound->GetPan(), 0);
    EXPECT_EQ(m_pSound->GetVolume(), 75); // from 50 (read back), half way to 100
    std::vector<int16_t> out = m_mixer.Render(1);
    EXPECT_EQ(out[0], out[1]); // centred
    m_clock.Advance(500);
    m_mgr.UpdateEffects(kNow);
    // Full right pan mutes the left channel and leaves the right one at its whole level.
    out = m_mixer.Render(1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 1000);
}

TEST_F(DirectSoundEffectsTest, AnEffectOnAFinishedSoundGoesWithoutAChange)
{
    m_pSound->Play(100, 0, 0, false);
    m_pSound->FadeVolume(0, 1000, 1);
    m_mixer.Render(200);
    ASSERT_FALSE(m_pSound->IsPlaying());
    m_clock.Advance(100);
    // A sound still playing would be set to 90 here, 100 of 1000 on the way to 0.
    m_mgr.UpdateEffects(kNow);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(m_pSound->GetVolume(), 100);
}

TEST_F(DirectSoundEffectsTest, EndEffectsCompletesEveryEffectAtOnce)
{
    m_pSound->Play(100, 0, 0, true);
    m_pSound->FadeVolume(25, 1000, 0);
    m_pSound->SlidePan(0, 100, 1000, 0);
    EXPECT_EQ(m_mgr.EndEffects(), 1);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(m_pSound->GetVolume(), 25);
    EXPECT_EQ(m_pSound->GetPanDB(), 10000);
    EXPECT_TRUE(m_pSound->IsPlaying());
}

} // namespace
