// The archive's items serve the sound layer's streams: a WAV item in an archive is laid out, read
// piece by piece and played looping through a small streamed buffer.
#include <gtest/gtest.h>

#include "engine/rez/RezBytes.h"
#include "engine/rez/RezMgr.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "platform/dsound/DSoundTestSupport.h"
#include "platform/dsound/DirectSoundStream.h"

using namespace reztest;

// One WAV goes through the whole chain: packed into an archive image, found by name and type,
// measured, then streamed in a loop and compared frame by frame with the source samples.
TEST(RezItmSoundStream, AWavItemStreamsFromTheArchive)
{
    std::vector<uint8_t> samples;
    // Values stay within 1..250 and repeat every 250 samples. As 700 is no multiple of 250, a
    // missed wrap shows: the pattern would go on with 201 where the loop restarts at 1.
    for (int i = 0; i < 700; ++i)
        samples.push_back((uint8_t)(1 + (i * 11) % 250));
    std::vector<uint8_t> wav = dstest::WavBuilder()
                                   .Format(dstest::PcmFormat(1, 8, 44100))
                                   .Chunk("LIST", { 'I', 'N', 'F', 'O', 'x' })
                                   .Data(samples)
                                   .Bytes();
    // The iterator-range string keeps the WAV's zero bytes; a C string would stop at the first.
    Bytes b = SimpleArchive({ { "THEME", Type("WAV"), std::string(wav.begin(), wav.end()) } });
    CRezMgr rez;
    ASSERT_EQ(rez.OpenFromMemory(b.Data(), b.Length()), 1);
    CRezItm* item = rez.GetRezFromPath("THEME", Type("WAV"));
    ASSERT_NE(item, nullptr);

    CDirectSoundMgrStreamRez::UseRezItmType<CRezItm>();
    WAVEFORMATEX f;
    DWORD dwStart = 0, dwSize = 0;
    ASSERT_EQ(CDirectSoundMgrStreamRez::GetWaveInformationFromRez(item, &f, &dwStart, &dwSize), 1);
    // RIFF header, fmt chunk, LIST chunk (8 + 5 + 1 pad byte) and data header give 58, counted
    // from the item's start, not the archive's.
    EXPECT_EQ(dwStart, 12u + 24u + 14u + 8u);
    EXPECT_EQ(dwSize, 700u);
    EXPECT_EQ(f.wBitsPerSample, 8);

    host::FakeClock clock(1000);
    dstest::ScopedMixer mixer;
    CDirectSoundMgrStreamRez mgr;
    ASSERT_EQ(mgr.Init(nullptr, DSSCL_NORMAL), 1);
    CDirectSoundBufferStreamRez* s = mgr.CreateStreamingBufferFromRez(item, 512, 64, 0x100E0, 0, 0);
    ASSERT_NE(s, nullptr);
    s->SetLooping(1);
    ASSERT_TRUE(s->GetStream()->Start());
    ASSERT_TRUE(s->GetStream()->LoadInitialData(0xFFFFFFFF));
    ASSERT_TRUE(s->Play());
    // 12 rounds of 150 frames make 1800, so playback wraps at 700 and 1400.
    for (int k = 0; k < 12; ++k) {
        std::vector<int16_t> out = mixer.Render(150);
        for (int i = 0; i < 150; ++i)
            ASSERT_EQ(out[2 * i], (samples[(k * 150 + i) % 700] - 128) * 256) << "frame " << k * 150 + i;
        clock.Advance(101);
        mgr.UpdateStreams(0xFFFFFFFF);
    }
    mgr.Term();
}
