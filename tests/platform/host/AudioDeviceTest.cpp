// The audio device over SDL: what reaches the output is exactly what the mixer renders, the audio
// thread plays voices to their end on its own, and a missing output leaves the game silent, not
// broken.
#include <gtest/gtest.h>

#include <algorithm>

#include <SDL.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "platform/host/AudioDevice.h"
#include "platform/host/Mixer.h"
#include "support/TestEnv.h"

namespace {

using lextest::ScopedEnv;

// Two voices in different formats, one of them looping, so the stream never falls silent.
struct Scene {
    std::vector<uint8_t> m_tone;
    std::vector<uint8_t> m_buzz;

    Scene()
    {
        for (int i = 0; i < 3000; ++i) {
            int16_t s = (int16_t)(((i * 37) % 2000) - 999 + 5000);
            m_tone.push_back((uint8_t)((uint16_t)s & 0xFF));
            m_tone.push_back((uint8_t)((uint16_t)s >> 8));
        }
        for (int i = 0; i < 301; ++i)
            m_buzz.push_back((uint8_t)((i * 13) & 0xFF));
    }

    void Load(host::Mixer& mixer)
    {
        int a = mixer.CreateVoice();
        mixer.SetVoiceData(a, m_tone.data(), (uint32_t)m_tone.size(), 1, 16, 44100);
        mixer.SetLevels(a, 256, 100);
        int b = mixer.CreateVoice();
        mixer.SetVoiceData(b, m_buzz.data(), (uint32_t)m_buzz.size(), 1, 8, 11025);
        mixer.SetLevels(b, 40, 80);
        mixer.SetLooping(b, true);
        mixer.Start(a);
        mixer.Start(b);
    }
};

long FileSize(const std::string& sPath)
{
    struct stat st;
    return stat(sPath.c_str(), &st) == 0 ? (long)st.st_size : -1;
}

void OnDone(void* ctx, int, bool)
{
    static_cast<SDL_atomic_t*>(ctx)->value = 1;
}

} // namespace

TEST(AudioDevice, DiskDriverWritesExactlyTheBytesTheMixerRenders)
{
    std::string sDir = lextest::MakeTempDir("audio");
    std::string sFile = sDir + "/out.raw";
    std::vector<uint8_t> bytes;
    {
        ScopedEnv env;
        env.Set("SDL_AUDIODRIVER", "disk");
        env.Set("SDL_DISKAUDIOFILE", sFile.c_str());
        // A short wait between buffers: with none the driver's thread writes as fast as the disk takes
        // it, and while this thread waits for a turn on a busy machine the file grows by hundreds of
        // megabytes (once it ended cut short inside a buffer). With 2 ms a buffer of 23 ms the file
        // still fills ten times faster than sound plays, and at most 2 MB a second.
        env.Set("SDL_DISKAUDIODELAY", "2");
        Scene scene;
        host::Mixer mixer;
        scene.Load(mixer);
        host::AudioDevice device;
        ASSERT_TRUE(device.Init(&mixer));
        EXPECT_TRUE(device.IsOpen());
        EXPECT_EQ(device.GetRate(), 44100);
        EXPECT_EQ(mixer.GetOutputRate(), 44100);
        // The driver may already have written silence while paused, so wait for enough bytes beyond
        // what was there when the device started (the limit only stops a driver that never writes).
        const long nBefore = std::max(FileSize(sFile), 0L);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (FileSize(sFile) < nBefore + 64 * 1024 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        device.Term();
        EXPECT_FALSE(device.IsOpen());
        ASSERT_TRUE(lextest::ReadFile(sFile, &bytes));
    }
    lextest::RemoveTree(sDir);
    ASSERT_GE(bytes.size(), 64u * 1024u);

    // The device may write whole buffers of silence before it starts pulling from the mixer.
    const size_t kBuffer = (size_t)host::AudioDevice::kFrames * 4;
    size_t nStart = 0;
    while (nStart < bytes.size() && bytes[nStart] == 0)
        ++nStart;
    nStart -= nStart % 4;
    ASSERT_EQ(nStart % kBuffer, 0u) << "sound began inside a buffer, at byte " << nStart;
    ASSERT_LT(nStart, bytes.size());
    size_t nFrames = (bytes.size() - nStart) / 4;
    ASSERT_EQ((bytes.size() - nStart) % kBuffer, 0u);

    Scene scene;
    host::Mixer twin;
    scene.Load(twin);
    std::vector<int16_t> rendered(nFrames * 2);
    twin.Render(rendered.data(), (int)nFrames);
    std::vector<uint8_t> expected;
    for (int16_t s : rendered) {
        expected.push_back((uint8_t)((uint16_t)s & 0xFF));
        expected.push_back((uint8_t)((uint16_t)s >> 8));
    }
    std::vector<uint8_t> written(bytes.begin() + (long)nStart, bytes.end());
    ASSERT_EQ(written.size(), expected.size());
    size_t nFirstDiff = 0;
    while (nFirstDiff < written.size() && written[nFirstDiff] == expected[nFirstDiff])
        ++nFirstDiff;
    EXPECT_EQ(nFirstDiff, written.size())
        << "first differing byte at " << nFirstDiff << " of " << written.size();
}

TEST(AudioDevice, AudioThreadPlaysAVoiceToItsEndAndCallsItsHook)
{
    ScopedEnv env;
    env.Set("SDL_AUDIODRIVER", "dummy");
    std::vector<uint8_t> pcm(4410 * 2, 0x10); // 0.1 s of 16-bit mono
    host::Mixer mixer;
    int v = mixer.CreateVoice();
    ASSERT_TRUE(mixer.SetVoiceData(v, pcm.data(), (uint32_t)pcm.size(), 1, 16, 44100));
    SDL_atomic_t done;
    SDL_AtomicSet(&done, 0);
    ASSERT_TRUE(mixer.SetCompletion(v, &OnDone, &done));
    host::AudioDevice device;
    ASSERT_TRUE(device.Init(&mixer));
    ASSERT_TRUE(mixer.Start(v));
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (mixer.IsBusy(v) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    device.Term();
    EXPECT_FALSE(mixer.IsBusy(v));
    EXPECT_EQ(SDL_AtomicGet(&done), 1);
}

TEST(AudioDevice, WithoutAnOutputTheGameRunsSilent)
{
    ScopedEnv env;
    env.Set("SDL_AUDIODRIVER", "no-such-driver");
    host::Mixer mixer;
    host::AudioDevice device;
    EXPECT_FALSE(device.Init(&mixer));
    EXPECT_FALSE(device.IsOpen());
    EXPECT_FALSE(device.Init(nullptr));
    device.Term();
    // The mixer itself goes on working: the sound layer can still make and drive its voices.
    int v = mixer.CreateVoice();
    const uint8_t pcm[4] = { 1, 2, 3, 4 };
    EXPECT_TRUE(mixer.SetVoiceData(v, pcm, sizeof(pcm), 1, 16, 22050));
    EXPECT_TRUE(mixer.Start(v));
}

// Without a runtime folder the sound server's client makes a "pulse-*" folder in the temporary folder
// as it looks for a server; where it finds none the game starts silent and leaves nothing there.
TEST(AudioDevice, LookingForASoundServerLeavesNothingInTheTemporaryFolder)
{
    std::string sDir = lextest::MakeTempDir("audiotmp");
    std::string sTmp = sDir + "/tmp", sHome = sDir + "/home";
    ASSERT_EQ(mkdir(sTmp.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(sHome.c_str(), 0700), 0);
    std::string left;
    bool played = false;
    {
        ScopedEnv env;
        env.Set("XDG_RUNTIME_DIR", nullptr);
        env.Set("PULSE_RUNTIME_PATH", nullptr);
        env.Set("PULSE_SERVER", nullptr);
        env.Set("TMPDIR", sTmp.c_str());
        env.Set("HOME", sHome.c_str());
        env.Set("SDL_AUDIODRIVER", "pulseaudio");
        host::Mixer mixer;
        host::AudioDevice device;
        played = device.Init(&mixer);
        device.Term();
        DIR* d = opendir(sTmp.c_str());
        ASSERT_NE(d, nullptr);
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
                left += std::string(" ") + e->d_name;
        closedir(d);
    }
    lextest::RemoveTree(sDir);
    if (played)
        GTEST_SKIP() << "a sound server answered here";
    EXPECT_EQ(left, "");
}
