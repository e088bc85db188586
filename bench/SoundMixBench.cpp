// How fast one core mixes the game's sound: 32 looping voices of mixed formats and rates, played
// through the sound-buffer manager, rendered to 44.1 kHz stereo. "x_realtime" is seconds of sound
// made per second of work: how many times faster than real time the mixing runs.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/dsound/DirectSoundMgr.h"
#include "platform/dsound/MacDirectSound.h"
#include "platform/host/Mixer.h"

namespace {

const int kVoices = 32;
const int kFrames = 1024; // one audio callback's worth

void Put16(std::vector<BYTE>* v, int n)
{
    v->push_back((BYTE)(n & 0xFF));
    v->push_back((BYTE)((n >> 8) & 0xFF));
}

// About a second of a ramp tone in the given format.
std::vector<BYTE> Tone(int nChannels, int nBits, DWORD dwRate, int nSeed)
{
    std::vector<BYTE> v;
    for (DWORD f = 0; f < dwRate; ++f) {
        for (int c = 0; c < nChannels; ++c) {
            int n = (int)((f * (DWORD)(nSeed + 3) * 37u + (DWORD)c * 911u) % 20000u) - 10000;
            if (nBits == 8)
                v.push_back((BYTE)(128 + n / 100));
            else
                Put16(&v, n);
        }
    }
    return v;
}

WAVEFORMATEX Format(int nChannels, int nBits, DWORD dwRate)
{
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = (WORD)nChannels;
    f.nSamplesPerSec = dwRate;
    f.nBlockAlign = (WORD)(nChannels * nBits / 8);
    f.nAvgBytesPerSec = dwRate * f.nBlockAlign;
    f.wBitsPerSample = (WORD)nBits;
    f.cbSize = 0;
    return f;
}

void BM_Mix32Voices(benchmark::State& state)
{
    host::Mixer mixer;
    mixer.Init(44100);
    MACDIRECTSOUND::SetOutputMixer(&mixer);
    CDirectSoundMgr mgr;
    if (!mgr.Init(nullptr, DSSCL_NORMAL, 0)) {
        state.SkipWithError("the sound manager did not open");
        MACDIRECTSOUND::SetOutputMixer(nullptr);
        return;
    }
    // Half at the output rate, the rest resampled from 22.05 and 11.025 kHz, some 8-bit.
    const struct {
        int nChannels, nBits;
        DWORD dwRate;
    } kinds[] = { { 2, 16, 44100 }, { 1, 16, 44100 }, { 1, 16, 22050 }, { 1, 8, 11025 } };
    for (int i = 0; i < kVoices; ++i) {
        const auto& k = kinds[i % 4];
        WAVEFORMATEX f = Format(k.nChannels, k.nBits, k.dwRate);
        std::vector<BYTE> samples = Tone(k.nChannels, k.nBits, k.dwRate, i);
        CDirectSoundBuffer* s
            = mgr.CreateBufferFromSplitWaveData(&f, samples.data(), (DWORD)samples.size(), 0x100EA, 0);
        if (!s) {
            state.SkipWithError("a sound could not be made");
            break;
        }
        s->PlayInst(40 + i, (i * 13) % 201 - 100, 0, true);
    }
    std::vector<int16_t> out((size_t)kFrames * 2);
    for (auto _ : state) {
        mixer.Render(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["x_realtime"]
        = benchmark::Counter((double)state.iterations() * kFrames / 44100.0, benchmark::Counter::kIsRate);
    mgr.Term();
    MACDIRECTSOUND::SetOutputMixer(nullptr);
}
BENCHMARK(BM_Mix32Voices)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
