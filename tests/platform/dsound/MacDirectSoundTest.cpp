// The DirectSound emulation over the mixer: levels from volume and pan as rendered samples,
// playing, looping and stopping, status words, locking regions of the memory, and duplicates.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/dsound/MacDirectSound.h"
#include "platform/host/Mixer.h"
#include "DSoundTestSupport.h"

namespace {

using dstest::PcmFormat;

// Every test gets its own mixer and device, with no audio device attached. Sound moves on when
// Render is called, so positions and samples can be predicted to the frame.
class MacDirectSoundTest : public ::testing::Test {
protected:
    MacDirectSoundTest()
        : m_ds(&m_mixer)
    {
    }
    ~MacDirectSoundTest() override
    {
        // Release leaves the object alive, as tests go on calling a buffer after it, so each one
        // is deleted here once. This body runs before the members are destroyed, so the mixer
        // still exists while the buffers go.
        for (macDirectSoundBuffer* b : m_made)
            delete b;
    }

    // A buffer holding bytes, written in through Lock as the manager does.
    macDirectSoundBuffer* Make(const WAVEFORMATEX& format, const std::vector<uint8_t>& bytes)
    {
        // The descriptor wants a pointer it could write through, which the const parameter cannot
        // give, hence the copy.
        WAVEFORMATEX f = format;
        _DSBUFFERDESC desc = { 20, 0xC8, (DWORD)bytes.size(), 0, &f };
        macDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(m_ds.CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
        // Recorded before the Lock, so the destructor frees the buffer whatever the checks below
        // find.
        m_made.push_back(b);
        void *p1, *p2;
        DWORD n1, n2;
        EXPECT_EQ(b->Lock(0, (DWORD)bytes.size(), &p1, &n1, &p2, &n2, 0), DS_OK);
        // A lock of the whole buffer from offset 0 puts every byte in the first region, so the
        // second needs no copy. With no bytes p1 may be null, which memcpy must not be given even
        // for a length of 0.
        if (n1)
            memcpy(p1, bytes.data(), n1);
        EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
        return b;
    }
    // A 16-bit mono buffer at the mixer's rate, one sample per frame.
    macDirectSoundBuffer* Make16(const std::vector<int16_t>& samples)
    {
        return Make(PcmFormat(1, 16, 44100), dstest::Samples16(samples));
    }
    // Output is interleaved stereo: frame f has its left sample at out[2 * f] and its right at
    // out[2 * f + 1]. Each call carries on from where the last one ended.
    std::vector<int16_t> Render(int nFrames)
    {
        std::vector<int16_t> out((size_t)nFrames * 2);
        m_mixer.Render(out.data(), nFrames);
        return out;
    }
    DWORD Status(macDirectSoundBuffer* b)
    {
        // 99 matches no status the tests expect, so a GetStatus that wrote nothing would be
        // noticed.
        DWORD dw = 99;
        EXPECT_EQ(b->GetStatus(&dw), DS_OK);
        return dw;
    }

    // Must stay declared before m_ds, which is built with its address and has to be destroyed
    // first.
    host::Mixer m_mixer;
    MACDIRECTSOUND m_ds;
    std::vector<macDirectSoundBuffer*> m_made;
};

TEST_F(MacDirectSoundTest, RenderedLevelsFollowVolumeAndPanTogether)
{
    struct Case {
        LONG lVolume, lPan;
        int nLevel, nLeft, nRight; // channel level, then the samples of a constant 1000
    };
    // The level is (volume + 10000) * 256 / 10000 rounded down and held at 0 from below: -1 gives
    // 255.97, so 255, and 1000 * 255 / 256 is 996. Above 0 it is not capped: 100 gives 258 and
    // 1007. Pan lowers the far side and leaves the near one whole, so 5000 halves the left.
    const Case cases[] = {
        { 0, 0, 256, 1000, 1000 }, { -1, 0, 255, 996, 996 }, { -5000, 0, 128, 500, 500 },
        { -10000, 0, 0, 0, 0 }, { 100, 0, 258, 1007, 1007 },
        { -20000, 0, 0, 0, 0 }, // below silence stays silent
        { 0, -10000, 256, 1000, 0 }, { 0, 10000, 256, 0, 1000 }, { 0, 5000, 256, 500, 1000 },
        { -5000, -10000, 128, 500, 0 }, // a panned sound keeps its volume
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.lVolume << " pan " << c.lPan);
        macDirectSoundBuffer* b = Make16(std::vector<int16_t>(64, 1000));
        EXPECT_EQ(b->SetVolume(c.lVolume), DS_OK);
        EXPECT_EQ(b->SetPan(c.lPan), DS_OK);
        EXPECT_EQ(b->GetLevel(), c.nLevel);
        ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
        std::vector<int16_t> out = Render(8);
        EXPECT_EQ(out[0], c.nLeft);
        EXPECT_EQ(out[1], c.nRight);
        // Samples 14 and 15 are the last of the 8 frames, so the level must hold through the whole
        // block.
        EXPECT_EQ(out[14], c.nLeft);
        EXPECT_EQ(out[15], c.nRight);
        // 56 of the 64 samples are still unplayed; without the stop they would be mixed into the
        // next case.
        b->Stop();
        LONG v = 1;
        b->GetVolume(&v);
        // Volume reads back as it was set, not worked out from the rounded level: -20000 comes
        // back whole though the level is 0.
        EXPECT_EQ(v, c.lVolume);
    }
}

TEST_F(MacDirectSoundTest, AVolumeChangeMidSoundShowsInTheNextSamples)
{
    macDirectSoundBuffer* b = Make16(std::vector<int16_t>(1000, 2000));
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> before = Render(100);
    b->SetVolume(-5000);
    std::vector<int16_t> after = Render(100);
    // The volume set before still counts: the left stays at 1000 and the right (odd indexes) drops
    // to 0.
    b->SetPan(-10000);
    std::vector<int16_t> panned = Render(100);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(before[i], 2000) << i;
        ASSERT_EQ(after[i], 1000) << i;
        ASSERT_EQ(panned[i], i % 2 ? 0 : 1000) << i;
    }
}

TEST_F(MacDirectSoundTest, PanReadsBackThroughTheChannelScale)
{
    // Pan is kept as (pan + 10000) * 256 / 20000, limited to 0..256 with 128 as centre, and read
    // back as (level - 128) * 10000 / 128. One step is about 78 units, so small values change on
    // the way: -1 becomes 127 and returns as -78, while 1 stays at 128 and returns as 0.
    const struct {
        LONG lSet;
        int nPan;
        LONG lGet;
    } cases[] = { { 0, 128, 0 }, { 5000, 192, 5000 }, { -1, 127, -78 }, { 1, 128, 0 }, { 100, 129, 78 },
        { -10000, 0, -10000 }, { 10000, 256, 10000 }, { 30000, 256, 10000 } };
    macDirectSoundBuffer* b = Make16(std::vector<int16_t>(8, 0));
    for (const auto& c : cases) {
        EXPECT_EQ(b->SetPan(c.lSet), DS_OK);
        EXPECT_EQ(b->GetPanLevel(), c.nPan) << c.lSet;
        LONG p = 12345;
        EXPECT_EQ(b->GetPan(&p), DS_OK);
        EXPECT_EQ(p, c.lGet) << c.lSet;
    }
}

TEST_F(MacDirectSoundTest, PlayStatusStopAndLooping)
{
    std::vector<int16_t> ramp;
    for (int i = 1; i <= 10; ++i)
        ramp.push_back((int16_t)(i * 100));
    macDirectSoundBuffer* b = Make16(ramp);
    EXPECT_EQ(Status(b), 0u);

    // Once through, then idle again.
    EXPECT_EQ(b->Play(0, 0, 0), DS_OK);
    // A buffer that is already playing refuses a second Play, and the first goes on undisturbed.
    EXPECT_EQ(b->Play(0, 0, 0), DSERR_GENERIC);
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);
    // Two frames more than the ten samples: out[18] is the last sample, out[20] the first frame
    // after the end.
    std::vector<int16_t> out = Render(12);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[18], 1000);
    EXPECT_EQ(out[20], 0);
    EXPECT_EQ(Status(b), 0u);

    // Looping goes round with no gap.
    EXPECT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // Three and a half rounds, so the stop below comes mid-buffer, with 600 next; the new play
    // must give 100 instead.
    out = Render(35);
    for (int f = 0; f < 35; ++f)
        ASSERT_EQ(out[2 * f], ramp[f % 10]) << "frame " << f;
    EXPECT_EQ(Status(b), 5u);

    // Stop is at once, and the next play starts from the beginning.
    EXPECT_EQ(b->Stop(), DS_OK);
    EXPECT_EQ(Status(b), 0u);
    out = Render(4);
    EXPECT_EQ(out, std::vector<int16_t>(8, 0));
    EXPECT_EQ(b->Play(0, 0, 0), DS_OK);
    out = Render(2);
    EXPECT_EQ(out[0], 100);
}

TEST_F(MacDirectSoundTest, RestartingALoopingBufferKeepsItLooping)
{
    std::vector<int16_t> ramp;
    for (int i = 1; i <= 10; ++i)
        ramp.push_back((int16_t)(i * 10));
    macDirectSoundBuffer* b = Make16(ramp);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Moves to the fifth sample, so without the restart the next frame would be 50 and not 10.
    Render(4);
    EXPECT_EQ(b->SetCurrentPosition(0), DS_OK);
    // Three whole rounds bring the loop back to its start. If position 6 were obeyed as a byte
    // offset, the next sample would be ramp[3], 40.
    std::vector<int16_t> out = Render(30);
    for (int f = 0; f < 30; ++f)
        ASSERT_EQ(out[2 * f], ramp[f % 10]) << "frame " << f;
    EXPECT_EQ(Status(b), 5u);
    // Any other position, or an idle buffer, is left alone.
    EXPECT_EQ(b->SetCurrentPosition(6), DS_OK);
    out = Render(1);
    EXPECT_EQ(out[0], ramp[0]);
}

TEST_F(MacDirectSoundTest, ADuplicatePlaysTheSourceMemoryAndLoopsToo)
{
    macDirectSoundBuffer* src = Make16({ 10, 20, 30 });
    macDirectSoundBuffer* dup = nullptr;
    ASSERT_EQ(m_ds.DuplicateSoundBuffer(src, &dup), DS_OK);
    m_made.push_back(dup);
    EXPECT_TRUE(dup->IsDuplicate());
    // Separate channels over the same samples let both play at once, each with its own position
    // and looping.
    EXPECT_NE(dup->GetChannel(), src->GetChannel());
    _DSBCAPS caps;
    EXPECT_EQ(dup->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwBufferBytes, 0u);

    ASSERT_EQ(dup->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    ASSERT_EQ(src->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> out = Render(7);
    // The first three frames are the sum of both, 10 + 10 and so on; then the source ends and the
    // duplicate loops alone.
    const int16_t expect[] = { 20, 40, 60, 10, 20, 30, 10 };
    for (int f = 0; f < 7; ++f)
        EXPECT_EQ(out[2 * f], expect[f]) << "frame " << f;
    EXPECT_EQ(Status(dup), 5u);
    EXPECT_EQ(Status(src), 0u);
    // The duplicate's memory is not its own: releasing it leaves the source playable.
    EXPECT_EQ(dup->Release(), DS_OK);
    EXPECT_EQ(src->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Render(1)[0], 10);
}

TEST_F(MacDirectSoundTest, LockWrapsPastTheEndAndNeverBeyondTheMemory)
{
    macDirectSoundBuffer* b = Make(PcmFormat(1, 8, 22050), std::vector<uint8_t>(100, 128));
    void *p0, *p1, *p2;
    DWORD n0, n1, n2;
    // Locking at offset 0 gives the start of the memory, from which the cases measure p1.
    ASSERT_EQ(b->Lock(0, 1, &p0, &n0, &p2, &n2, 0), DS_OK);
    BYTE* m = (BYTE*)p0;
    b->Unlock(p0, n0, p2, n2);
    // The first region runs from the offset to the end at most, and p2 is set as soon as that end
    // is reached, even with nothing left over. Each region is limited on its own, so 1000 bytes at
    // 50 give 50 and then 100, overlapping. An offset past the end is not wrapped: p1 stays on the
    // last byte with length 0.
    const struct {
        DWORD dwOffset, dwBytes;
        long lP1; // offset of p1 from the memory
        DWORD dwLen1;
        bool bP2;
        DWORD dwLen2;
    } cases[] = {
        { 10, 20, 10, 20, false, 0 }, // inside
        { 90, 20, 90, 10, true, 10 }, // wraps to the start
        { 0, 100, 0, 100, true, 0 }, // exactly the whole buffer
        { 100, 5, 99, 0, true, 5 }, // at or past the end: all of it from the start
        { 250, 7, 99, 0, true, 7 },
        { 50, 1000, 50, 50, true, 100 }, // never more than the memory
        { 400, 1000, 99, 0, true, 100 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Lock(" << c.dwOffset << ", " << c.dwBytes << ")");
        ASSERT_EQ(b->Lock(c.dwOffset, c.dwBytes, &p1, &n1, &p2, &n2, 0), DS_OK);
        EXPECT_EQ((BYTE*)p1 - m, c.lP1);
        EXPECT_EQ(n1, c.dwLen1);
        EXPECT_EQ(p2, c.bP2 ? (void*)m : nullptr);
        EXPECT_EQ(n2, c.dwLen2);
        EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    }
    // A buffer without memory hands out nothing.
    _DSBUFFERDESC desc = { 20, 0, 0, 0, nullptr };
    macDirectSoundBuffer* empty = nullptr;
    ASSERT_EQ(m_ds.CreateSoundBuffer(&desc, &empty, nullptr), DS_OK);
    m_made.push_back(empty);
    // Filled with non-null pointers and lengths, so the checks show that Lock cleared them itself.
    p1 = p2 = m;
    n1 = n2 = 9;
    ASSERT_EQ(empty->Lock(0, 10, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(p1, nullptr);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n1 + n2, 0u);
    empty->Unlock(p1, n1, p2, n2);
    // Play reports success though nothing starts, so DS_OK does not mean that a sound is running;
    // the status tells.
    EXPECT_EQ(empty->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Status(empty), 0u);
}

TEST_F(MacDirectSoundTest, EightBitBuffersPlayAsEightBit)
{
    // Unsigned 8-bit: 128 is silence, 192 half way up, 64 half way down.
    macDirectSoundBuffer* mono = Make(PcmFormat(1, 8, 44100), { 192, 64, 128, 255 });
    macDirectSoundBuffer* stereo = Make(PcmFormat(2, 8, 44100), { 160, 96 });
    ASSERT_EQ(mono->Play(0, 0, 0), DS_OK);
    // Each byte becomes (value - 128) * 256 on both sides: 192 gives 16384 and 255 gives 32512.
    // Four frames use up the mono buffer, so it adds nothing to the stereo check.
    std::vector<int16_t> out = Render(4);
    EXPECT_EQ(out, (std::vector<int16_t> { 16384, 16384, -16384, -16384, 0, 0, 32512, 32512 }));
    ASSERT_EQ(stereo->Play(0, 0, 0), DS_OK);
    out = Render(1);
    EXPECT_EQ(out[0], 8192);
    EXPECT_EQ(out[1], -8192);
}

TEST_F(MacDirectSoundTest, FormatsTheMixerCannotPlayAreRefused)
{
    WAVEFORMATEX f = PcmFormat(1, 24, 44100);
    _DSBUFFERDESC desc = { 20, 0, 300, 0, &f };
    macDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(m_ds.CreateSoundBuffer(&desc, &b, nullptr), DSERR_BADFORMAT);
    // The buffer is handed out along with the error, so the caller owns it and must delete it. Its
    // channel 0 means none, and Play and Stop refuse it.
    ASSERT_NE(b, nullptr);
    m_made.push_back(b);
    EXPECT_EQ(b->GetChannel(), 0);
    EXPECT_EQ(b->Play(0, 0, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Stop(), DSERR_INVALIDPARAM);
}

TEST_F(MacDirectSoundTest, FixedAnswersOfTheRestOfTheInterface)
{
    macDirectSoundBuffer* b = Make16(std::vector<int16_t>(50, 0));
    _DSBCAPS caps;
    // Filled with junk so that fields expected to be 0 must really be written.
    memset(&caps, 0xAB, sizeof(caps));
    ASSERT_EQ(b->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwSize, 20u);
    EXPECT_EQ(caps.dwFlags, 0xC8u);
    EXPECT_EQ(caps.dwBufferBytes, 100u);
    EXPECT_EQ(caps.dwUnlockTransferRate + caps.dwPlayCpuOverhead, 0u);

    DWORD f = 0;
    EXPECT_EQ(b->GetFrequency(&f), DS_OK);
    // The rate is 16.16 fixed point, with whole hertz in the upper half.
    EXPECT_EQ(f, 44100u << 16);
    EXPECT_EQ(Make(PcmFormat(1, 16, 11127), { 0, 0 })->GetFrequency(&f), DS_OK);
    // The upper half, 0x2B77, is 11127; the lower half adds a fraction of about 0.27 Hz.
    EXPECT_EQ(f, 0x2B7745D1u);
    f = 7;
    // A 32000 Hz buffer can be made, but its frequency is refused and the caller's variable left
    // as it was.
    EXPECT_EQ(Make(PcmFormat(1, 16, 32000), { 0, 0 })->GetFrequency(&f), DSERR_INVALIDPARAM);
    EXPECT_EQ(f, 7u);

    WAVEFORMATEX wfx;
    EXPECT_EQ(b->GetFormat(&wfx, sizeof(wfx), nullptr), DS_OK);
    EXPECT_EQ(wfx.nSamplesPerSec, 44100u);
    EXPECT_EQ(wfx.wBitsPerSample, 16);

    DWORD play = 1, write = 1;
    EXPECT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 0u);
    b->Play(0, 0, 0);
    Render(10);
    EXPECT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    // Positions are in bytes: 10 frames of 2 bytes. The write position is the same as the play
    // position.
    EXPECT_EQ(play, 20u);
    EXPECT_EQ(write, 20u);

    _DSCAPS dscaps;
    memset(&dscaps, 0xAB, sizeof(dscaps));
    EXPECT_EQ(m_ds.GetCaps(&dscaps), DS_OK);
    EXPECT_EQ(dscaps.dwFlags, 0xF20u);
    EXPECT_EQ(dscaps.dwMinSecondarySampleRate, 8000u);
    EXPECT_EQ(dscaps.dwMaxSecondarySampleRate, 44100u);
    EXPECT_EQ(dscaps.dwPrimaryBuffers, 1u);
    EXPECT_EQ(dscaps.dwReserved2, 0u);
    DWORD config = 0;
    EXPECT_EQ(m_ds.GetSpeakerConfig(&config), DSERR_UNSUPPORTED);
    EXPECT_EQ(m_ds.SetSpeakerConfig(config), DSERR_UNSUPPORTED);

    // A released buffer has no channel left to play on.
    EXPECT_EQ(b->Release(), DS_OK);
    EXPECT_EQ(b->GetChannel(), 0);
    EXPECT_EQ(b->Stop(), DSERR_INVALIDPARAM);
    EXPECT_EQ(Status(b), 0u);
}

} // namespace
