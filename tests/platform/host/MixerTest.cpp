// The mixer sample by sample: what one voice puts out at each level and format, how it ends, loops
// and restarts from its completion hook, and that a render cut into pieces is the same render.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/host/Mixer.h"

namespace {

// Low byte first, as the mixer reads 16-bit samples. The cast to uint16_t before the shift keeps a
// negative sample's bits as they are: -200 is 0xFF38 and goes out as 0x38, 0xFF.
std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        bytes.push_back((uint8_t)((uint16_t)s & 0xFF));
        bytes.push_back((uint8_t)((uint16_t)s >> 8));
    }
    return bytes;
}

std::vector<int16_t> Render(host::Mixer& mixer, int nFrames)
{
    // Two values a frame, left then right. The buffer starts full of 12345, not zero, so a frame
    // the mixer skips, or adds to instead of overwriting, shows up in tests that expect silence.
    std::vector<int16_t> out((size_t)nFrames * 2, 12345);
    mixer.Render(out.data(), nFrames);
    return out;
}

// What OnDone records and acts on. looped gets one entry for each call of the hook, so its size is
// the number of calls; pMixer is used only while nRestarts is above zero and may stay null
// otherwise.
struct Done {
    std::vector<bool> looped;
    host::Mixer* pMixer = nullptr;
    int nRestarts = 0; // Start again from the hook this many times
};

void OnDone(void* ctx, int nVoice, bool bLooped)
{
    Done* d = static_cast<Done*>(ctx);
    d->looped.push_back(bLooped);
    // The count goes down before Start, so the number of restarts is bounded: with nRestarts 1 the
    // first end starts the voice again and the second is only recorded. Start is called here from
    // inside the mixer's Render.
    if (d->nRestarts > 0) {
        --d->nRestarts;
        d->pMixer->Start(nVoice);
    }
}

} // namespace

TEST(Mixer, LevelsScaleEachSideAndClipAtTheSixteenBitRange)
{
    // The odd negative value checks the rounding: -1001 at level 128 is -128128 >> 8 = -501, where
    // a division would give -500. The two large ones check clipping: 30000 at 511 comes to 59882
    // and is held at 32767, -32768 at 384 comes to -49152 and is held at -32768.
    const std::vector<int16_t> samples = { 1000, -1001, 30000, -32768, 0, 1 };
    const std::vector<uint8_t> pcm = Pcm16(samples);
    struct Case {
        // Level 256 leaves a sample as it is, 0 silences the side and 511 is the highest. The last
        // pair lies outside on both sides and must be taken as 0 and 511, not refused.
        int nLeft, nRight;
    } cases[] = { { 256, 256 }, { 128, 384 }, { 0, 511 }, { 511, 0 }, { 1, 255 }, { -40, 900 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "levels " << c.nLeft << "/" << c.nRight);
        // A new mixer for each case, so no voice from an earlier case is summed in. Init is not
        // called, and the expected values need the output rate to be 44100 without it, one sample
        // to a frame.
        host::Mixer mixer;
        int v = mixer.CreateVoice();
        ASSERT_TRUE(mixer.SetVoiceData(v, pcm.data(), (uint32_t)pcm.size(), 1, 16, 44100));
        ASSERT_TRUE(mixer.SetLevels(v, c.nLeft, c.nRight));
        int nLeft = c.nLeft < 0 ? 0 : (c.nLeft > 511 ? 511 : c.nLeft);
        int nRight = c.nRight < 0 ? 0 : (c.nRight > 511 ? 511 : c.nRight);
        // The levels read back are the limited ones, not those passed in: -40 and 900 come back as
        // 0 and 511.
        EXPECT_EQ(mixer.GetLeftLevel(v), nLeft);
        EXPECT_EQ(mixer.GetRightLevel(v), nRight);
        ASSERT_TRUE(mixer.Start(v));
        std::vector<int16_t> out = Render(mixer, (int)samples.size());
        for (size_t i = 0; i < samples.size(); ++i) {
            // The product is made in int and clipped only after the shift. Narrowing to 16 bits
            // first would wrap a loud sample round to the other sign.
            int l = (samples[i] * nLeft) >> 8, r = (samples[i] * nRight) >> 8;
            EXPECT_EQ(out[2 * i], (int16_t)(l > 32767 ? 32767 : (l < -32768 ? -32768 : l))) << "frame " << i;
            EXPECT_EQ(out[2 * i + 1], (int16_t)(r > 32767 ? 32767 : (r < -32768 ? -32768 : r)))
                << "frame " << i;
        }
    }
}

TEST(Mixer, EightBitAndStereoSamplesReachTheirSides)
{
    host::Mixer mixer;
    // 8-bit mono: unsigned around 128, scaled to the 16-bit range.
    const uint8_t mono8[] = { 0, 128, 255, 64 };
    // No levels are set, so the voice plays at its starting level, which these values show to be
    // full on both sides. A mono sample goes to left and right alike.
    int a = mixer.CreateVoice();
    ASSERT_TRUE(mixer.SetVoiceData(a, mono8, sizeof(mono8), 1, 8, 44100));
    ASSERT_TRUE(mixer.Start(a));
    // Each byte becomes (byte - 128) * 256: 0 gives -32768, 128 gives 0, 255 gives 127 * 256 =
    // 32512 and 64 gives -16384. The top value thus stays below 32767.
    EXPECT_EQ(
        Render(mixer, 4), (std::vector<int16_t> { -32768, -32768, 0, 0, 32512, 32512, -16384, -16384 }));
    // Four samples in four frames end the voice exactly. It has to be idle here, because the same
    // mixer plays the next voices and would add this one to them.
    EXPECT_FALSE(mixer.IsBusy(a));

    // 8-bit stereo and 16-bit stereo keep left and right apart; a side at level 0 is silent.
    const uint8_t stereo8[] = { 255, 0, 129, 127 };
    int b = mixer.CreateVoice();
    ASSERT_TRUE(mixer.SetVoiceData(b, stereo8, sizeof(stereo8), 2, 8, 44100));
    ASSERT_TRUE(mixer.Start(b));
    // One step either side of the middle is enough to tell the sides apart: 129 gives 256 on the
    // left, 127 gives -256 on the right.
    EXPECT_EQ(Render(mixer, 2), (std::vector<int16_t> { 32512, -32768, 256, -256 }));

    const std::vector<uint8_t> stereo16 = Pcm16({ 100, -200, 300, -400 });
    int c = mixer.CreateVoice();
    ASSERT_TRUE(mixer.SetVoiceData(c, stereo16.data(), (uint32_t)stereo16.size(), 2, 16, 44100));
    ASSERT_TRUE(mixer.SetLevels(c, 0, 256));
    ASSERT_TRUE(mixer.Start(c));
    // Three frames are asked of a voice that has two. The third must be written as silence, not
    // left as it was in the buffer.
    EXPECT_EQ(Render(mixer, 3), (std::vector<int16_t> { 0, -200, 0, -400, 0, 0 }));
}

TEST(Mixer, VoicesSumAndAVoiceAtHalfRateIsInterpolated)
{
    host::Mixer mixer;
    ASSERT_TRUE(mixer.Init(44100));
    // At 22050 into 44100 each source frame covers two output frames, so three of them last six:
    // 0, 500, 1000, 0, -1000, -1000. The fourth is the midpoint of 1000 and -1000.
    const std::vector<uint8_t> slow = Pcm16({ 0, 1000, -1000 });
    int a = mixer.CreateVoice();
    ASSERT_TRUE(mixer.SetVoiceData(a, slow.data(), (uint32_t)slow.size(), 1, 16, 22050));
    // Six frames at the output rate, as long as the slow voice lasts, so both end together and the
    // seventh frame is silent on both sides.
    const std::vector<uint8_t> loud = Pcm16({ 30000, 30000, 30000, 30000, 30000, 30000 });
    int b = mixer.CreateVoice();
    ASSERT_TRUE(mixer.SetVoiceData(b, loud.data(), (uint32_t)loud.size(), 1, 16, 44100));
    ASSERT_TRUE(mixer.SetLevels(b, 0, 256));
    ASSERT_TRUE(mixer.Start(a));
    ASSERT_TRUE(mixer.Start(b));
    // Left: voice a alone, each source frame then the midpoint to the next; the last frame holds.
    // Right: a + 30000, clipped.
    EXPECT_EQ(Render(mixer, 7),
        (std::vector<int16_t> {
            0, 30000, 500, 30500, 1000, 31000, 0, 30000, -1000, 29000, -1000, 29000, 0, 0 }));
}

TEST(Mixer, AVoiceEndsOnceLoopsAndRestartsFromItsHook)
{
    const std::vector<uint8_t> pcm = Pcm16({ 10, 20, 30 });
    {
        SCOPED_TRACE("one shot: idle afterwards, rewound, hook told it stopped");
        host::Mixer mixer;
        Done done;
        int v = mixer.CreateVoice();
        ASSERT_TRUE(mixer.SetVoiceData(v, pcm.data(), (uint32_t)pcm.size(), 1, 16, 44100));
        ASSERT_TRUE(mixer.SetCompletion(v, &OnDone, &done));
        ASSERT_TRUE(mixer.Start(v));
        EXPECT_TRUE(mixer.IsBusy(v));
        EXPECT_EQ(Render(mixer, 2), (std::vector<int16_t> { 10, 10, 20, 20 }));
        // The position counts bytes: two mono 16-bit frames played make 4.
        EXPECT_EQ(mixer.GetPosition(v), 4u);
        EXPECT_TRUE(done.looped.empty());
        // The hook runs as the last frame is played, not a render later.
        EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t> { 30, 30 }));
        EXPECT_FALSE(mixer.IsBusy(v));
        EXPECT_EQ(done.looped, std::vector<bool> { false });
        EXPECT_EQ(mixer.GetPosition(v), 0u);
        // An idle voice puts out silence and does not end a second time, so the hook's count stays
        // at one.
        EXPECT_EQ(Render(mixer, 2), (std::vector<int16_t> { 0, 0, 0, 0 }));
        EXPECT_EQ(done.looped.size(), 1u);
    }
    {
        SCOPED_TRACE("looping: starts over from the first frame, hook told each time");
        host::Mixer mixer;
        Done done;
        int v = mixer.CreateVoice();
        ASSERT_TRUE(mixer.SetVoiceData(v, pcm.data(), (uint32_t)pcm.size(), 1, 16, 44100));
        ASSERT_TRUE(mixer.SetCompletion(v, &OnDone, &done));
        ASSERT_TRUE(mixer.SetLooping(v, true));
        ASSERT_TRUE(mixer.Start(v));
        // Eight frames are two full plays of three and two frames more. The voice passes its end
        // twice, and each pass calls the hook with true while the voice goes on playing.
        EXPECT_EQ(Render(mixer, 8),
            (std::vector<int16_t> { 10, 10, 20, 20, 30, 30, 10, 10, 20, 20, 30, 30, 10, 10, 20, 20 }));
        EXPECT_EQ(done.looped, (std::vector<bool> { true, true }));
        EXPECT_TRUE(mixer.IsBusy(v));
        // Loop turned off while playing: plays to the end once more and stops.
        ASSERT_TRUE(mixer.SetLooping(v, false));
        // The voice stood at its third frame, so only 30 is left of this play. With looping off,
        // reaching the end now stops it and the hook gets false.
        EXPECT_EQ(Render(mixer, 3), (std::vector<int16_t> { 30, 30, 0, 0, 0, 0 }));
        EXPECT_FALSE(mixer.IsBusy(v));
        EXPECT_EQ(done.looped, (std::vector<bool> { true, true, false }));
    }
    {
        SCOPED_TRACE("restarted from the completion hook: no gap between the plays");
        host::Mixer mixer;
        Done done;
        // The hook calls Start through this pointer, so it must be set before a render that
        // reaches the end.
        done.pMixer = &mixer;
        done.nRestarts = 1;
        int v = mixer.CreateVoice();
        ASSERT_TRUE(mixer.SetVoiceData(v, pcm.data(), (uint32_t)pcm.size(), 1, 16, 44100));
        ASSERT_TRUE(mixer.SetCompletion(v, &OnDone, &done));
        ASSERT_TRUE(mixer.Start(v));
        // The second play begins in the very next frame, inside the same render: three frames,
        // three more, then one of silence. The mixer must therefore look at the voice again after
        // the hook returns instead of leaving it idle until the next call.
        EXPECT_EQ(Render(mixer, 7),
            (std::vector<int16_t> { 10, 10, 20, 20, 30, 30, 10, 10, 20, 20, 30, 30, 0, 0 }));
        // A restart from the hook is not a loop: both ends are reported as false.
        EXPECT_EQ(done.looped, (std::vector<bool> { false, false }));
        EXPECT_FALSE(mixer.IsBusy(v));
    }
}

TEST(Mixer, StopKeepsThePositionAndPositionIsInBytes)
{
    host::Mixer mixer;
    const std::vector<uint8_t> pcm = Pcm16({ 1, 2, 3, 4, 5, 6, 7, 8 });
    int v = mixer.CreateVoice();
    ASSERT_TRUE(mixer.SetVoiceData(v, pcm.data(), (uint32_t)pcm.size(), 2, 16, 44100)); // 4 frames
    ASSERT_TRUE(mixer.Start(v));
    EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t> { 1, 2 }));
    ASSERT_TRUE(mixer.Stop(v));
    EXPECT_FALSE(mixer.IsBusy(v));
    // A stopped voice gives silence and does not move on: the position stays at 4, the start of
    // the second frame, and the next Start goes on from there with 3, 4.
    EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t> { 0, 0 }));
    EXPECT_EQ(mixer.GetPosition(v), 4u);
    ASSERT_TRUE(mixer.Start(v));
    EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t> { 3, 4 }));
    // Positions fall to a frame's start; past the end is refused.
    ASSERT_TRUE(mixer.SetPosition(v, 13));
    // A frame is 4 bytes here, so 13 lies inside the last one and falls to 12. Keeping 13 would
    // split samples and mix up the sides.
    EXPECT_EQ(mixer.GetPosition(v), 12u);
    // 16 is the length of the data, so even the position just past the last frame is refused. The
    // refusal leaves the voice at 12 and still playing, as the next render shows with 7, 8.
    EXPECT_FALSE(mixer.SetPosition(v, 16));
    EXPECT_EQ(Render(mixer, 2), (std::vector<int16_t> { 7, 8, 0, 0 }));
    ASSERT_TRUE(mixer.SetPosition(v, 0));
    // The voice ran out in the render before, and moving its position does not start it again.
    ASSERT_TRUE(mixer.Start(v));
    EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t> { 1, 2 }));
    // New samples stop and rewind the voice.
    ASSERT_TRUE(mixer.SetVoiceData(v, pcm.data(), (uint32_t)pcm.size(), 1, 16, 44100));
    // One frame of four had been played, so the voice was busy and away from the start until the
    // new samples came.
    EXPECT_FALSE(mixer.IsBusy(v));
    EXPECT_EQ(mixer.GetPosition(v), 0u);
}

TEST(Mixer, RefusesWhatItCannotPlayAndForgetsDestroyedVoices)
{
    host::Mixer mixer;
    const uint8_t pcm[8] = { 0 };
    int v = mixer.CreateVoice();
    // Each refused call has one wrong argument: three channels, 24 bits, a rate of zero, a null
    // pointer. None may leave the voice with samples, or the Start after them would succeed.
    EXPECT_FALSE(mixer.SetVoiceData(v, pcm, sizeof(pcm), 3, 16, 44100));
    EXPECT_FALSE(mixer.SetVoiceData(v, pcm, sizeof(pcm), 1, 24, 44100));
    EXPECT_FALSE(mixer.SetVoiceData(v, pcm, sizeof(pcm), 1, 16, 0));
    EXPECT_FALSE(mixer.SetVoiceData(v, nullptr, sizeof(pcm), 1, 16, 44100));
    EXPECT_FALSE(mixer.Start(v)); // no samples yet
    // One byte is taken as data, but it holds no whole 16-bit frame, so it is Start that refuses.
    ASSERT_TRUE(mixer.SetVoiceData(v, pcm, 1, 1, 16, 44100)); // less than one frame
    EXPECT_FALSE(mixer.Start(v));
    EXPECT_FALSE(mixer.Init(0));

    // From here the old handle must be refused by every call, without a crash. It was the only
    // voice, so 0 and 99 name no voice either.
    mixer.DestroyVoice(v);
    EXPECT_FALSE(mixer.Start(v));
    EXPECT_FALSE(mixer.SetLevels(v, 1, 1));
    EXPECT_FALSE(mixer.IsBusy(v));
    EXPECT_FALSE(mixer.Start(0));
    EXPECT_FALSE(mixer.Start(99));
    // Handles are reused, so one kept after DestroyVoice may later name another voice.
    EXPECT_EQ(mixer.CreateVoice(), v); // the slot is used again
}

TEST(Mixer, ARenderCutIntoPiecesIsTheSameRender)
{
    // Long and odd enough to cross the mixer's internal chunks, a loop, a restart and a rate change.
    std::vector<int16_t> a(1000), b(777);
    // The remainder is cast to int before 30000 is taken off, so it can go below zero. The values
    // run from -30000 to 29999 and fit 16 bits; those of b run from -25000 to 24999.
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = (int16_t)((int)((i * 7919) % 60000) - 30000);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = (int16_t)((int)((i * 104729) % 50000) - 25000);
    const std::vector<uint8_t> pa = Pcm16(a), pb = Pcm16(b);
    // Gives both mixers the same two voices. The first is 500 stereo frames at 32000, so it loops
    // about every 689 output frames; the second is 777 frames at 48000, about 714 output frames a
    // play. Only the second has the hook, so the record holds its ends alone.
    auto setup = [&](host::Mixer& m, Done& done) {
        int va = m.CreateVoice();
        m.SetVoiceData(va, pa.data(), (uint32_t)pa.size(), 2, 16, 32000);
        m.SetLooping(va, true);
        m.SetLevels(va, 300, 200);
        int vb = m.CreateVoice();
        m.SetVoiceData(vb, pb.data(), (uint32_t)pb.size(), 1, 16, 48000);
        done.pMixer = &m;
        done.nRestarts = 2;
        m.SetCompletion(vb, &OnDone, &done);
        m.Start(va);
        m.Start(vb);
    };
    host::Mixer whole, pieces;
    Done d1, d2;
    setup(whole, d1);
    setup(pieces, d2);
    const int kFrames = 5000;
    std::vector<int16_t> expected = Render(whole, kFrames);
    std::vector<int16_t> got;
    // Sizes just below, at and just above 256, besides very short and long ones. The first six
    // make 1796 frames, and the last is cut from 4203 to the 3204 that remain.
    const int cuts[] = { 1, 255, 256, 257, 3, 1024, 4203 };
    int nDone = 0;
    for (int n : cuts) {
        n = n < kFrames - nDone ? n : kFrames - nDone;
        std::vector<int16_t> part = Render(pieces, n);
        got.insert(got.end(), part.begin(), part.end());
        nDone += n;
    }
    ASSERT_EQ(nDone, kFrames);
    // Any part of a source position or of a mixing state lost between two calls would shift or
    // change the samples after a cut.
    EXPECT_EQ(got, expected);
    EXPECT_EQ(d1.looped, d2.looped);
    // The first start and two restarts make three ends, about 2142 frames in all, so all of them
    // fall within the 5000.
    EXPECT_EQ(d1.looped.size(), 3u);
}

namespace {

// Samples in memory given in order, counting what is read again.
class VectorSource : public host::MixerSource {
public:
    explicit VectorSource(const std::vector<uint8_t>& bytes)
        : m_bytes(bytes)
    {
    }
    // Goes back to the first byte and counts the call. m_nRead is left alone, so it is the total
    // over all passes.
    bool Rewind() override
    {
        m_pos = 0;
        ++m_nRewinds;
        return true;
    }
    uint32_t Read(uint8_t* pOut, uint32_t dwBytes) override
    {
        // Near the end this gives fewer bytes than asked, and 0 once all are read. m_pos never
        // passes the size, so the subtraction cannot wrap.
        uint32_t n = (uint32_t)std::min<size_t>(dwBytes, m_bytes.size() - m_pos);
        std::copy(m_bytes.begin() + (long)m_pos, m_bytes.begin() + (long)(m_pos + n), pOut);
        m_pos += n;
        m_nRead += n;
        return n;
    }
    // The copy starts at the first byte with its counters at zero, whatever this source has read.
    // It is made with new and belongs to the caller.
    host::MixerSource* Clone() const override { return new VectorSource(m_bytes); }

    std::vector<uint8_t> m_bytes;
    size_t m_pos = 0;
    int m_nRewinds = 0;
    size_t m_nRead = 0;
};

} // namespace

// A voice over a source puts out exactly what the same voice over the bytes in memory puts out:
// played through, at another rate (interpolated between window edges), looping round many times,
// positioned, stopped and started again, 8-bit and stereo; and a loop does not read its start again.
TEST(Mixer, AVoiceOverASourcePlaysAsTheSameBytesInMemory)
{
    struct Case {
        const char* name;
        int channels;
        int bits;
        uint32_t rate;
        uint32_t frames;
    } cases[] = {
        { "mono 16-bit, the output rate", 1, 16, 44100, 20000 },
        { "stereo 16-bit at half rate", 2, 16, 22050, 9001 },
        { "stereo 8-bit, a little faster", 2, 8, 48000, 13000 },
        { "shorter than the window", 1, 16, 44100, 1000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes;
        // A fixed seed gives the same noise in every run, so a failure can be repeated. Noise also
        // makes a sample from the wrong place very unlikely to match.
        uint32_t seed = 46;
        for (uint32_t i = 0; i < c.frames * (uint32_t)c.channels * (uint32_t)(c.bits / 8); ++i) {
            seed = seed * 1103515245u + 12345u;
            bytes.push_back((uint8_t)(seed >> 16));
        }
        // Declared before the mixers, so it is destroyed after them and the streamed voice never
        // outlives its source.
        VectorSource source(bytes);
        host::Mixer inMemory, streamed;
        ASSERT_TRUE(inMemory.Init(44100));
        ASSERT_TRUE(streamed.Init(44100));
        int a = inMemory.CreateVoice(), b = streamed.CreateVoice();
        ASSERT_TRUE(inMemory.SetVoiceData(a, bytes.data(), (uint32_t)bytes.size(), c.channels, c.bits, c.rate));
        ASSERT_TRUE(streamed.SetVoiceSource(b, &source, (uint32_t)bytes.size(), c.channels, c.bits, c.rate));
        // Taken after the source is handed over, so a rewind done while setting the voice up does
        // not count against the short sound below.
        int rewindsAtStart = source.m_nRewinds;
        // Both mixers go forward by the same number of frames, so they stay in step only if each
        // change is made to both between calls. Differences are counted, so one fault gives one
        // message and not thousands.
        auto same = [&](int nFrames, const char* step) {
            std::vector<int16_t> x = Render(inMemory, nFrames), y = Render(streamed, nFrames);
            size_t bad = 0;
            for (size_t i = 0; i < x.size(); ++i)
                bad += x[i] != y[i];
            EXPECT_EQ(bad, 0u) << step;
        };
        // Through once, then looping round three times.
        inMemory.Start(a);
        streamed.Start(b);
        // Twice the source frames are enough even at half rate: 9001 frames last 18002 output
        // frames, and the 777 beyond them compare the silence after the end.
        same((int)c.frames * 2 + 777, "through to the end");
        EXPECT_FALSE(streamed.IsBusy(b));
        inMemory.SetLooping(a, true);
        streamed.SetLooping(b, true);
        inMemory.Start(a);
        streamed.Start(b);
        size_t readBefore = source.m_nRead;
        // Six times the source length in output frames: three rounds at half rate, six at the
        // output rate, about six and a half at 48000.
        same((int)c.frames * 3 * 2, "looping");
        EXPECT_EQ(inMemory.GetPosition(a), streamed.GetPosition(b));
        if (c.frames > host::Mixer::kWindowFrames) {
            // Each time round the samples are read once: the start comes from what the voice kept.
            size_t rounds = (size_t)((uint64_t)c.frames * 6 * c.rate / 44100 / c.frames) + 1;
            // The extra round allows for one only partly played: 9001 frames at half rate give 3 +
            // 1 = 4. The product needs 64 bits, since 20000 * 6 * 44100 is more than 32 bits hold.
            EXPECT_LE(source.m_nRead - readBefore, bytes.size() * rounds);
        } else {
            // The total since the source was made, not since the loop began: setting up, playing
            // through and looping together read each byte once.
            EXPECT_EQ(source.m_nRead, bytes.size()) << "a short sound is read once";
            EXPECT_EQ(source.m_nRewinds, rewindsAtStart);
        }
        // Positioned into the middle and back, stopped and started again.
        uint32_t frameBytes = (uint32_t)(c.channels * c.bits / 8);
        // The voices are still playing and looping, so each jump is made in mid-play. The last one
        // starts three frames before the end and goes round almost at once. The positions are in
        // bytes, hence the factor frameBytes.
        for (uint32_t frame : { c.frames / 2, c.frames / 5, 0u, c.frames - 3 }) {
            ASSERT_TRUE(inMemory.SetPosition(a, frame * frameBytes));
            ASSERT_TRUE(streamed.SetPosition(b, frame * frameBytes));
            same(1500, "positioned");
        }
        inMemory.Stop(a);
        streamed.Stop(b);
        same(100, "stopped");
        // Both must go on from where they stopped, so the streamed voice has to keep its place in
        // the source through the stop.
        inMemory.Start(a);
        streamed.Start(b);
        same(5000, "started again");
    }
}
