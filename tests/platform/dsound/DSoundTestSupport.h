// Shared pieces of the sound-layer tests: a mixer the test renders by hand in place of the audio
// device, WAV files built chunk by chunk, and sample helpers.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dsound/DirectSoundMgr.h"
#include "platform/dsound/MacDirectSound.h"
#include "platform/host/Mixer.h"
#include "support/TestEnv.h"

namespace dstest {

using lextest::ScopedEnv;

// Sends every DirectSound object made meanwhile to a mixer the test owns and renders itself.
class ScopedMixer {
public:
    ScopedMixer() { MACDIRECTSOUND::SetOutputMixer(&m_mixer); }
    ~ScopedMixer() { MACDIRECTSOUND::SetOutputMixer(nullptr); }
    ScopedMixer(const ScopedMixer&) = delete;
    ScopedMixer& operator=(const ScopedMixer&) = delete;

    host::Mixer& Get() { return m_mixer; }
    // nFrames stereo frames, left and right interleaved.
    std::vector<int16_t> Render(int nFrames)
    {
        std::vector<int16_t> out((size_t)nFrames * 2);
        m_mixer.Render(out.data(), nFrames);
        return out;
    }

private:
    host::Mixer m_mixer;
};

inline void Put16(std::vector<uint8_t>* v, uint32_t n)
{
    v->push_back((uint8_t)(n & 0xFF));
    v->push_back((uint8_t)((n >> 8) & 0xFF));
}

inline void Put32(std::vector<uint8_t>* v, uint32_t n)
{
    Put16(v, n & 0xFFFF);
    Put16(v, n >> 16);
}

inline void PutTag(std::vector<uint8_t>* v, const char* tag, bool bReversed = false)
{
    for (int i = 0; i < 4; ++i)
        v->push_back((uint8_t)tag[bReversed ? 3 - i : i]);
}

// Little-endian signed 16-bit samples as bytes.
inline std::vector<uint8_t> Samples16(const std::vector<int16_t>& s)
{
    std::vector<uint8_t> v;
    for (int16_t n : s)
        Put16(&v, (uint16_t)n);
    return v;
}

inline WAVEFORMATEX PcmFormat(int nChannels, int nBits, uint32_t dwRate)
{
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = (uint16_t)nChannels;
    f.nSamplesPerSec = dwRate;
    f.nBlockAlign = (uint16_t)(nChannels * nBits / 8);
    f.nAvgBytesPerSec = dwRate * f.nBlockAlign;
    f.wBitsPerSample = (uint16_t)nBits;
    f.cbSize = 0;
    return f;
}

// A RIFF/WAVE file built chunk by chunk, so a test can put chunks in any order or shape.
class WavBuilder {
public:
    explicit WavBuilder(bool bReversedTags = false)
        : m_bReversed(bReversedTags)
    {
    }

    WavBuilder& Format(const WAVEFORMATEX& f, uint32_t dwChunkSize = 16)
    {
        std::vector<uint8_t> body;
        Put16(&body, f.wFormatTag);
        Put16(&body, f.nChannels);
        Put32(&body, f.nSamplesPerSec);
        Put32(&body, f.nAvgBytesPerSec);
        Put16(&body, f.nBlockAlign);
        Put16(&body, f.wBitsPerSample);
        while (body.size() < dwChunkSize)
            body.push_back(0);
        body.resize(dwChunkSize);
        return Chunk("fmt ", body);
    }
    WavBuilder& Data(const std::vector<uint8_t>& samples) { return Chunk("data", samples); }
    // Any chunk; an odd-sized one is followed by its pad byte.
    WavBuilder& Chunk(const char* id, const std::vector<uint8_t>& body, uint32_t dwClaimedSize = 0xFFFFFFFF)
    {
        PutTag(&m_chunks, id, m_bReversed && (std::string(id) == "fmt " || std::string(id) == "data"));
        Put32(&m_chunks, dwClaimedSize == 0xFFFFFFFF ? (uint32_t)body.size() : dwClaimedSize);
        m_chunks.insert(m_chunks.end(), body.begin(), body.end());
        if (body.size() & 1)
            m_chunks.push_back(0xEE);
        return *this;
    }
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> v;
        PutTag(&v, "RIFF", m_bReversed);
        Put32(&v, (uint32_t)(4 + m_chunks.size()));
        PutTag(&v, "WAVE", m_bReversed);
        v.insert(v.end(), m_chunks.begin(), m_chunks.end());
        return v;
    }

private:
    bool m_bReversed;
    std::vector<uint8_t> m_chunks;
};

} // namespace dstest
