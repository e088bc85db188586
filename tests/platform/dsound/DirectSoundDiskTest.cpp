// The whole road of a sound to the audio output: a WAV loaded by the manager and played looping
// through SDL's disk driver reaches the file sample for sample as the mixer renders it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <sys/stat.h>
#include <thread>

#include "DSoundTestSupport.h"
#include "platform/dsound/DirectSoundMgr.h"
#include "platform/dsound/MacDirectSound.h"
#include "platform/host/AudioDevice.h"
#include "support/TestEnv.h"

namespace {

using dstest::PcmFormat;
using dstest::WavBuilder;

long FileSize(const std::string& sPath)
{
    struct stat st;
    return stat(sPath.c_str(), &st) == 0 ? (long)st.st_size : -1;
}

// A looping 16-bit sound at half the output rate and a one-shot 8-bit one, both off centre.
void PlayScene(CDirectSoundMgr& mgr)
{
    std::vector<int16_t> tone;
    for (int i = 0; i < 301; ++i)
        tone.push_back((int16_t)(5000 + (i * 97) % 3000 - 1500));
    std::vector<uint8_t> wav
        = WavBuilder().Format(PcmFormat(1, 16, 22050)).Data(dstest::Samples16(tone)).Bytes();
    CDirectSoundBuffer* loop = mgr.CreateBufferFromWaveData(wav.data(), (DWORD)wav.size(), 0x100EA, 0);
    std::vector<uint8_t> clicks;
    for (int i = 0; i < 4000; ++i)
        clicks.push_back((uint8_t)(128 + (i % 50) - 25));
    wav = WavBuilder().Format(PcmFormat(1, 8, 44100)).Data(clicks).Bytes();
    CDirectSoundBuffer* once = mgr.CreateBufferFromWaveData(wav.data(), (DWORD)wav.size(), 0x100EA, 0);
    ASSERT_TRUE(loop && once);
    // Both start in the same audio callback, so the twin can start them together too.
    std::lock_guard<std::recursive_mutex> lock(mgr.GetDirectSound()->GetMixer()->GetLock());
    loop->PlayInst(80, -30, 0, true);
    once->PlayInst(100, 60, 0, false);
}

TEST(DirectSoundDisk, ALoopingSoundReachesTheOutputAsTheMixerRendersIt)
{
    std::string sDir = lextest::MakeTempDir("dsound-disk");
    std::string sFile = sDir + "/out.raw";
    std::vector<uint8_t> bytes;
    {
        dstest::ScopedEnv env;
        env.Set("SDL_AUDIODRIVER", "disk");
        env.Set("SDL_DISKAUDIOFILE", sFile.c_str());
        env.Set("SDL_DISKAUDIODELAY", "0");
        CDirectSoundMgr mgr;
        ASSERT_EQ(mgr.Init(nullptr, DSSCL_NORMAL, 0), 1);
        PlayScene(mgr);
        // With no delay the device writes silence as fast as it can until the sounds start, and on a
        // busy machine that can be a lot: wait for enough bytes after what was there at the start.
        const size_t nBefore = (size_t)FileSize(sFile);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((size_t)FileSize(sFile) < nBefore + 256 * 1024 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        mgr.Term();
        ASSERT_TRUE(lextest::ReadFile(sFile, &bytes));
    }
    lextest::RemoveTree(sDir);
    ASSERT_GE(bytes.size(), 256u * 1024u);

    // The device writes whole buffers of silence until the sounds start, at a buffer's edge.
    const size_t kBuffer = (size_t)host::AudioDevice::kFrames * 4;
    size_t nStart = 0;
    while (nStart < bytes.size() && bytes[nStart] == 0)
        ++nStart;
    nStart -= nStart % 4;
    ASSERT_EQ(nStart % kBuffer, 0u) << "sound began inside a buffer, at byte " << nStart;
    // And it may write a few more after Term has taken the sounds away.
    size_t nEnd = bytes.size() - bytes.size() % kBuffer;
    while (nEnd > nStart
        && std::all_of(bytes.begin() + (long)(nEnd - kBuffer), bytes.begin() + (long)nEnd,
            [](uint8_t b) { return b == 0; }))
        nEnd -= kBuffer;
    size_t nFrames = (nEnd - nStart) / 4;
    ASSERT_GT(nFrames, 44100u) << "the loop should have gone round for a second at least";

    dstest::ScopedMixer twin;
    CDirectSoundMgr mgr;
    ASSERT_EQ(mgr.Init(nullptr, DSSCL_NORMAL, 0), 1);
    PlayScene(mgr);
    std::vector<int16_t> rendered = twin.Render((int)nFrames);
    size_t nFirstDiff = 0;
    for (; nFirstDiff < nFrames * 2; ++nFirstDiff) {
        const uint8_t* p = &bytes[nStart + 2 * nFirstDiff];
        if ((int16_t)(uint16_t)(p[0] | (p[1] << 8)) != rendered[nFirstDiff])
            break;
    }
    EXPECT_EQ(nFirstDiff, nFrames * 2) << "first differing sample at " << nFirstDiff;
    EXPECT_NE(rendered[nFrames * 2 - 2], 0); // still looping at the end
}

} // namespace
