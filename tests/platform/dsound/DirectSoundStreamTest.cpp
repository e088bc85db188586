// Streams: the WAV layout of an archive item, a small looping buffer refilled from the item as it
// plays (with silence once the data runs out, or the data again when looping), and streams that
// reload or delete themselves when they have finished.
#include <gtest/gtest.h>

#include <cstring>

#include "DSoundTestSupport.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "platform/dsound/DirectSoundStream.h"

namespace {

using dstest::PcmFormat;
using dstest::WavBuilder;

// As the time, this stands for the present reading of the clock, so moving the fake clock is what
// makes a refill due.
const DWORD kNow = 0xFFFFFFFF;

// An archive item over bytes in memory, read the way the archive's items read.
class FakeRezItm {
public:
    explicit FakeRezItm(const std::vector<uint8_t>& bytes)
        : m_bytes(bytes)
    {
    }
    int Seek(DWORD offset)
    {
        m_dwPos = offset;
        return 1;
    }
    // An offset of 0xFFFFFFFF means to read on from where the last read ended; any other value
    // seeks first.
    DWORD Read(void* buffer, DWORD length, DWORD offset)
    {
        if (offset != 0xFFFFFFFF)
            m_dwPos = offset;
        if (m_dwPos >= m_bytes.size())
            return 0;
        // A read across the end is cut to what is left: 100 bytes asked at 300 of 344 give 44. The
        // next read gives 0, which is how a stream learns that the data has run out.
        if (length > m_bytes.size() - m_dwPos)
            length = (DWORD)m_bytes.size() - m_dwPos;
        memcpy(buffer, m_bytes.data() + m_dwPos, length);
        m_dwPos += length;
        // Counts only reads that delivered bytes, so an attempt at the end does not show.
        ++m_nReads;
        return length;
    }
    DWORD GetSeekPos() const { return m_dwPos; }
    DWORD GetSize() const { return (DWORD)m_bytes.size(); }
    // The result is only a handle and must never be used as a real CRezItm. It works because the
    // reader set in SetUp turns it back into a FakeRezItm.
    CRezItm* Item() { return reinterpret_cast<CRezItm*>(this); }

    std::vector<uint8_t> m_bytes;
    DWORD m_dwPos = 0;
    int m_nReads = 0;
};

std::vector<uint8_t> Ramp(int n)
{
    // Steps of 7 modulo 250 give 250 different values before any repeats, so a byte played from
    // the wrong place is noticed.
    std::vector<uint8_t> v;
    for (int i = 0; i < n; ++i)
        v.push_back((uint8_t)(1 + (i * 7) % 250));
    return v;
}

class DirectSoundStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reader is set on the class, not on one manager, and has to be there before an item
        // is opened.
        CDirectSoundMgrStreamRez::UseRezItmType<FakeRezItm>();
        ASSERT_EQ(m_mgr.Init(nullptr, DSSCL_NORMAL), 1);
    }
    // Plays nFrames, then lets a little more than the refill interval pass and updates.
    std::vector<int16_t> Step(int nFrames)
    {
        std::vector<int16_t> out = m_mixer.Render(nFrames);
        // Rendering comes first and moves the play position; the update then refills what was
        // played. A step must therefore stay shorter than the buffer, or old bytes would be heard
        // again before they are replaced.
        m_clock.Advance(101);
        m_mgr.UpdateStreams(kNow);
        return out;
    }
    std::vector<uint8_t> Memory(CDirectSoundBufferInst* b, DWORD n)
    {
        void *p1, *p2;
        DWORD n1, n2;
        EXPECT_TRUE(b->Lock(0, n, &p1, &n1, &p2, &n2, 0));
        std::vector<uint8_t> v((uint8_t*)p1, (uint8_t*)p1 + n1);
        b->Unlock(p1, n1, p2, n2);
        return v;
    }

    host::FakeClock m_clock { 1000 };
    dstest::ScopedMixer m_mixer;
    CDirectSoundMgrStreamRez m_mgr;
};

TEST_F(DirectSoundStreamTest, WaveLayoutOfAnItem)
{
    const WAVEFORMATEX f = PcmFormat(2, 16, 22050);
    std::vector<uint8_t> data(40, 3);
    struct Case {
        const char* pszName;
        std::vector<uint8_t> wav;
        int nResult;
        DWORD dwStart;
    };
    std::vector<uint8_t> cut = WavBuilder().Format(f).Data(data).Bytes();
    // The fmt chunk ends at 12 + 8 + 16 = 36, so 30 bytes break off inside the format itself.
    cut.resize(30);
    // The start is an offset into the item: 12 for the RIFF header, 24 for fmt, 14 for LIST with
    // its 5 bytes and a pad, and 8 for the data header make 58. Unlike GetWaveData, this parser
    // takes data before fmt and refuses reversed tags.
    const Case cases[] = {
        { "fmt, LIST, data",
            WavBuilder().Format(f).Chunk("LIST", { 'I', 'N', 'F', 'O', 1 }).Data(data).Bytes(), 1,
            12 + 24 + 14 + 8 },
        { "data first", WavBuilder().Data(data).Format(f).Bytes(), 1, 20 },
        { "no data", WavBuilder().Format(f).Bytes(), 0, 0 },
        { "cut short", cut, 0, 0 },
        { "not RIFF", WavBuilder(true).Format(f).Data(data).Bytes(), 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        FakeRezItm item(c.wav);
        WAVEFORMATEX got;
        memset(&got, 0, sizeof(got));
        DWORD dwStart = 0, dwSize = 0;
        ASSERT_EQ(CDirectSoundMgrStreamRez::GetWaveInformationFromRez(item.Item(), &got, &dwStart, &dwSize),
            c.nResult);
        if (!c.nResult)
            continue;
        EXPECT_EQ(dwStart, c.dwStart);
        EXPECT_EQ(dwSize, 40u);
        EXPECT_EQ(got.nChannels, 2);
        EXPECT_EQ(got.nSamplesPerSec, 22050u);
        EXPECT_EQ(got.wBitsPerSample, 16);
        EXPECT_EQ(memcmp(item.m_bytes.data() + dwStart, data.data(), 40), 0);
    }
}

TEST_F(DirectSoundStreamTest, ShortDataEndsInSilenceAndThePlayAndDeleteStreamGoes)
{
    std::vector<uint8_t> data = Ramp(300);
    FakeRezItm item(WavBuilder().Format(PcmFormat(1, 8, 44100)).Data(data).Bytes());
    CDirectSoundBufferStreamRez* s
        = m_mgr.CreatePlayDeleteStreamingBufferFromRez(item.Item(), 1000, 100, 0x100E0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(m_mgr.GetFirstStream(), s);
    EXPECT_EQ(m_mgr.GetFirstBuffer(), nullptr); // streamed buffers live in their own list
    EXPECT_EQ(s->GetDuration(), 6); // 300 bytes at 44100 a second
    CDirectSoundMgrStreamForRez* stream = s->GetStream();
    // Silence is the middle of the range in unsigned 8-bit samples, 128; for 16-bit data it is 0.
    EXPECT_EQ(stream->GetSilenceByte(), 128);
    EXPECT_EQ(stream->GetSilenceCount(), 700u);
    EXPECT_TRUE(stream->IsPlaying()); // not a whole buffer of silence yet
    std::vector<uint8_t> mem = Memory(s, 1000);
    EXPECT_EQ(std::vector<uint8_t>(mem.begin(), mem.begin() + 300), data);
    EXPECT_EQ(std::vector<uint8_t>(mem.begin() + 300, mem.end()), std::vector<uint8_t>(700, 128));

    // The first load left 700 bytes of silence, and refilling the 500 just played carries the
    // count past the 1000 of a whole buffer. That ends the stream and deletes it, so neither s nor
    // stream may be used after this line.
    std::vector<int16_t> out = Step(500);
    for (int f = 0; f < 500; ++f)
        ASSERT_EQ(out[2 * f], f < 300 ? (data[f] - 128) * 256 : 0) << "frame " << f;
    // The refill wrote the rest of a buffer of silence, so the stream stopped and went.
    EXPECT_EQ(m_mgr.GetFirstStream(), nullptr);
    EXPECT_EQ(m_mixer.Render(1)[0], 0);
}

TEST_F(DirectSoundStreamTest, ALoopingStreamGoesRoundWithoutAGap)
{
    std::vector<uint8_t> data = Ramp(300);
    FakeRezItm item(WavBuilder().Format(PcmFormat(1, 8, 44100)).Data(data).Bytes());
    CDirectSoundBufferStreamRez* s
        = m_mgr.CreateStreamingBufferFromRez(item.Item(), 1000, 100, 0x100E0, 0, 0);
    ASSERT_NE(s, nullptr);
    // Has to come before the first load: 1000 bytes are then filled with three rounds of the 300
    // and 100 more, where a stream that does not loop would get silence after the first round.
    s->SetLooping(1);
    ASSERT_TRUE(s->GetStream()->Start());
    ASSERT_TRUE(s->GetStream()->LoadInitialData(kNow));
    EXPECT_EQ(s->GetStream()->GetSilenceCount(), 0u);
    ASSERT_TRUE(s->Play());
    std::vector<int16_t> all;
    // 3400 frames in all, more than three times round the buffer and eleven times through the
    // data. As 170 divides neither length, the refills meet both wrap points at changing places.
    for (int k = 0; k < 20; ++k) {
        std::vector<int16_t> out = Step(170);
        all.insert(all.end(), out.begin(), out.end());
    }
    for (size_t f = 0; f < all.size() / 2; ++f)
        ASSERT_EQ(all[2 * f], (data[f % 300] - 128) * 256) << "frame " << f;
    EXPECT_TRUE(s->GetStream()->IsPlaying());
    EXPECT_EQ(m_mgr.GetFirstStream(), s);
    m_mgr.StopAll();
    EXPECT_FALSE(s->GetStream()->IsPlaying());
}

TEST_F(DirectSoundStreamTest, EmptyDataFillsWithSilenceInsteadOfReadingForever)
{
    FakeRezItm item(WavBuilder().Format(PcmFormat(1, 16, 44100)).Data({}).Bytes());
    CDirectSoundBufferStreamRez* s = m_mgr.CreateStreamingBufferFromRez(item.Item(), 400, 100, 0x100E0, 0, 0);
    ASSERT_NE(s, nullptr);
    s->SetLooping(1);
    ASSERT_TRUE(s->GetStream()->Start());
    // Looping back to the start of empty data never yields a byte, so the load must give up on it
    // and fill the buffer with silence to finish.
    ASSERT_TRUE(s->GetStream()->LoadInitialData(kNow));
    EXPECT_EQ(s->GetStream()->GetSilenceByte(), 0);
    EXPECT_EQ(Memory(s, 400), std::vector<uint8_t>(400, 0));
    EXPECT_EQ(s->GetStream()->GetSilenceCount(), 400u);
}

TEST_F(DirectSoundStreamTest, AFinishedStreamReloadsItsStartOnce)
{
    std::vector<uint8_t> data = Ramp(300);
    FakeRezItm item(WavBuilder().Format(PcmFormat(1, 8, 44100)).Data(data).Bytes());
    // The fifth argument, 1 here and 0 in the other tests, asks for the reload. The stream stays
    // in the list when it finishes instead of being deleted.
    CDirectSoundBufferStreamRez* s
        = m_mgr.CreateStreamingBufferFromRez(item.Item(), 1000, 100, 0x100E0, 1, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->Play(100, 0, 0, false) || s->GetStream()->IsPlaying());
    Step(500);
    ASSERT_EQ(m_mgr.GetFirstStream(), s);
    EXPECT_FALSE(s->GetStream()->IsPlaying());
    std::vector<uint8_t> mem = Memory(s, 1000);
    EXPECT_EQ(std::vector<uint8_t>(mem.begin(), mem.begin() + 300), data);
    // Taken after the reload. Two more updates with time gone by must not read again, or a
    // finished stream would go on reloading for as long as it exists.
    int nReads = item.m_nReads;
    Step(100);
    Step(100);
    EXPECT_EQ(item.m_nReads, nReads);
    // Started again, it plays from the start.
    ASSERT_TRUE(s->Play());
    std::vector<int16_t> out = m_mixer.Render(2);
    EXPECT_EQ(out[0], (data[0] - 128) * 256);
}

TEST_F(DirectSoundStreamTest, TermDestroysEveryStream)
{
    FakeRezItm item(WavBuilder().Format(PcmFormat(2, 16, 22050)).Data(Ramp(5000)).Bytes());
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(m_mgr.CreatePlayDeleteStreamingBufferFromRez(item.Item(), 2000, 500, 0x100E0), nullptr);
    // Leaves an effect pending on a streamed buffer; Term has to drop it together with the buffer
    // it points at.
    m_mgr.GetFirstStream()->FadeVolume(0, 1000, 1);
    // 300 frames are 1200 bytes, so with the first 2000 loaded the 5000 of data have not run out
    // and Term meets streams that are still playing.
    Step(300);
    m_mgr.Term();
    EXPECT_EQ(m_mgr.GetFirstStream(), nullptr);
    EXPECT_EQ(m_mgr.GetEffectList()->GetFirst(), nullptr);
    EXPECT_EQ(m_mixer.Get().CreateVoice(), 1);
}

TEST_F(DirectSoundStreamTest, WithoutAnItemReaderNothingStreams)
{
    FakeRezItm item(WavBuilder().Format(PcmFormat(1, 8, 44100)).Data(Ramp(10)).Bytes());
    CDirectSoundMgrStreamRez::SetRezItmReader(nullptr);
    testing::internal::CaptureStderr();
    CDirectSoundBufferStreamRez* s = m_mgr.CreateStreamingBufferFromRez(item.Item(), 100, 10, 0x100E0, 0, 0);
    std::string sErr = testing::internal::GetCapturedStderr();
    // Put back before the checks so that the last call is refused for its null item and not for
    // want of a reader.
    CDirectSoundMgrStreamRez::UseRezItmType<FakeRezItm>();
    EXPECT_EQ(s, nullptr);
    EXPECT_NE(sErr.find("no archive item reader"), std::string::npos) << sErr;
    EXPECT_EQ(m_mgr.GetFirstStream(), nullptr);
    EXPECT_EQ(m_mgr.CreateStreamingBufferFromRez(nullptr, 100, 10, 0x100E0, 0, 0), nullptr);
}

} // namespace
