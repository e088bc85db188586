// Shared by the shell's sound tests: Ogg Vorbis streams encoded here with libvorbisenc, small WAV
// files, a folder tree packed with rezpack into the archive the game reads (g_RezMgr), and the game's
// engine (g_Kez) started on an offscreen window with its sound going to a mixer the test renders.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Kez.h"
#include "engine/Sound.h"
#include "engine/SoundMgr.h"
#include "engine/rez/RezMgr.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "game/kit/GameMgrOptions.h"
#include "game/kit/MusicLoader.h"
#include "game/kit/QorOggVorbisDecoderKez32.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "platform/dsound/DSoundTestSupport.h"
#include "platform/dsound/DirectSoundBuffer.h"
#include "platform/dsound/DirectSoundMgr.h"
#include "platform/host/SdlWindow.h"
#include "rezpack/RezPack.h"
#include "support/OggEncode.h"
#include "support/TestEnv.h"

namespace shelltest {

typedef std::vector<unsigned char> Bytes;

// A sine tone of the given length as one Ogg Vorbis stream, with the "ORIGSIZE" comment the game's
// decoder sizes its output by.
inline Bytes EncodeOggTone(int channels, long rate, double seconds, double amplitude = 0.5)
{
    size_t frames = (size_t)(rate * seconds);
    std::vector<float> samples(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * channels + c] = (float)(amplitude * sin(2 * M_PI * (440.0 + 110.0 * c) * i / rate));
    return lextest::EncodeOgg(
        channels, rate, samples, { { "ORIGSIZE", std::to_string(frames * channels * 2) } }, 77);
}

// A short 8-bit mono WAV at 11,025 Hz whose samples are all value.
inline Bytes Wav8(uint8_t value = 200, int samples = 400)
{
    return dstest::WavBuilder()
        .Format(dstest::PcmFormat(1, 8, 11025))
        .Data(std::vector<uint8_t>((size_t)samples, value))
        .Bytes();
}

// The percent a buffer's volume was last set to: the layer keeps decibels, and reading them back as
// a percent is not exact, so the table entry is looked up instead; -1 when it is no entry.
inline int PercentOf(CDirectSoundBufferBase* buffer)
{
    LONG db = buffer->GetVolumeDB();
    for (int p = 100; p >= 0; --p)
        if (VolumePercentToDB(p) == db)
            return p;
    return -1;
}

// A folder tree written file by file, then packed into archive bytes by the game's own packer.
class CTestArchive {
public:
    CTestArchive()
        : m_sDir(lextest::MakeTempDir("shellsnd"))
    {
    }
    ~CTestArchive() { lextest::RemoveTree(m_sDir); }
    void Put(const std::string& path, const Bytes& bytes)
    {
        std::string full = m_sDir + "/" + path;
        std::string mk = "mkdir -p '" + full.substr(0, full.rfind('/')) + "'";
        ASSERT_EQ(0, system(mk.c_str()));
        ASSERT_TRUE(lextest::WriteFile(full, bytes.data(), bytes.size())) << full;
    }
    void Put(const std::string& path, const std::string& text) { Put(path, Bytes(text.begin(), text.end())); }
    // Packs the tree and opens it as the game's main archive; the bytes stay alive here.
    bool OpenAsGameArchive()
    {
        std::string error;
        if (!RezPackFolder(m_sDir, "TEST", &m_bytes, &error)) {
            ADD_FAILURE() << error;
            return false;
        }
        return g_RezMgr.OpenFromMemory(m_bytes.data(), (DWORD)m_bytes.size()) == 1;
    }

private:
    std::string m_sDir;
    std::vector<uint8_t> m_bytes;
};

// One offscreen window for the whole test run, drawn by Mesa's softpipe (the leak checker that ends a
// sanitized run can trip over the LLVM library behind llvmpipe).
inline host::CSdlWindow& SharedWindow()
{
    static host::CSdlWindow* s_pWindow = nullptr;
    if (!s_pWindow) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("GALLIUM_DRIVER", "softpipe", 0);
        s_pWindow = new host::CSdlWindow;
        host::WindowDesc desc = { "shell sound test", 64, 48, false, true, false };
        EXPECT_TRUE(s_pWindow->Open(desc));
    }
    return *s_pWindow;
}

// The game's engine started with its sound manager holding the Ogg decoder, as start-up leaves it,
// and the game's archive open. Sound goes to a mixer the test renders unless a test starts the
// engine on the real device itself.
class ShellSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MACDIRECTSOUND::SetOutputMixer(&m_mixer);
        // The sound switch is the engine's, kept across starts; a test may have left it off.
        CSound::s_bSoundOn = 1;
        StartEngine();
        g_MusicLoader.Init();
        g_nMusicTrack = 1;
        g_nLastMusicTrack = 0;
        g_nMusicVolume = 100;
    }
    void TearDown() override
    {
        g_MusicLoader.Term();
        StopEngine();
        g_RezMgr.Close();
        MACDIRECTSOUND::SetOutputMixer(nullptr);
    }
    void StartEngine()
    {
        ASSERT_EQ(1, g_Kez.Init(&SharedWindow(), 64, 48, 32, 0x1680)) << "error " << g_Kez.GetInitError();
        ASSERT_NE(nullptr, g_Kez.GetDirectSoundMgr()) << "no sound layer";
        g_pOggVorbisDecoder = new CQorOggVorbisDecoderKez32;
        ASSERT_EQ(1, Sounds()->AddSoundFormat(g_pOggVorbisDecoder));
    }
    void StopEngine()
    {
        g_Kez.Term();
        delete g_pOggVorbisDecoder;
        g_pOggVorbisDecoder = nullptr;
    }
    CSoundMgr* Sounds() { return g_Kez.GetSoundMgr(); }
    // Advances the clock the fades run on and lets the frame's effect update run.
    void Frame(DWORD ms)
    {
        m_clock.Advance(ms);
        Sounds()->UpdateEffects();
    }
    // nFrames stereo frames of what the sound layer plays now.
    std::vector<int16_t> Render(int nFrames)
    {
        std::vector<int16_t> out((size_t)nFrames * 2);
        m_mixer.Render(out.data(), nFrames);
        return out;
    }

    host::FakeClock m_clock { 100000 };
    host::Mixer m_mixer;
    CTestArchive m_archive;
};

} // namespace shelltest
