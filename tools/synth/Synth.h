// The data tools' small synthesiser: every sound effect and every music track of the game is made
// from text recipes by these oscillators, envelopes and filters, so the game needs no recorded audio.
// One recipe layer is a line of key=value pairs (see data/sounds/effects.txt for the keys); the same
// layers play the notes of the music scores. Rendering is deterministic for a given seed.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// key=value pairs of one recipe layer or header, in the order written; the first bare word is the wave.
class CSynthParams {
public:
    bool Parse(const std::string& text, std::string* error);
    double Num(const char* key, double fallback) const;
    std::string Text(const char* key, const char* fallback) const;
    bool Has(const char* key) const { return m_mapValues.count(key) != 0; }
    // A comma-separated list of numbers ("0,4,7").
    std::vector<double> List(const char* key) const;
    void Set(const std::string& key, const std::string& value) { m_mapValues[key] = value; }
    const std::string& Wave() const { return m_sWave; }
    void SetWave(const std::string& wave) { m_sWave = wave; }

private:
    std::string m_sWave;
    std::map<std::string, std::string> m_mapValues;
};

// The seeded random source every noise and variation comes from.
class CSynthRandom {
public:
    explicit CSynthRandom(uint32_t seed) : m_nState(seed * 2654435761u + 1u) {}
    uint32_t Next();
    // Uniform in [-1, 1).
    double Bipolar() { return (Next() >> 8) / 8388608.0 - 1.0; }
    double Unit() { return (Next() >> 8) / 16777216.0; }

private:
    uint32_t m_nState;
};

class CSynth {
public:
    explicit CSynth(int rate) : m_nRate(rate) {}
    int GetRate() const { return m_nRate; }

    // Mixes one layer into out (grown as needed), starting at second start; freqScale multiplies every
    // pitch, ampScale the level. Returns false for an unknown wave.
    bool RenderLayer(const CSynthParams& layer, double start, double freqScale, double ampScale, uint32_t seed,
        std::vector<float>* out, std::string* error) const;

    // A feedback echo over the whole buffer.
    static void Echo(std::vector<float>* buf, int delaySamples, double feedback);
    // Scales so the largest sample is peak (no scaling of silence); returns the old peak.
    static double Normalise(std::vector<float>* buf, double peak);
    // Linear fades at both ends so nothing clicks.
    static void Fades(std::vector<float>* buf, int inSamples, int outSamples);
    // 16-bit PCM, rounded and clamped.
    static std::vector<int16_t> ToPcm(const std::vector<float>& buf);

private:
    int m_nRate;
};

// A note name such as "C4", "F#3" or "Bb5" as a frequency in Hz; 0 for a name it cannot read.
double SynthNoteFrequency(const std::string& name);
// Writes 16-bit PCM mono WAV to path (through a temporary file and a rename).
bool SynthWriteWav(const std::string& path, const std::vector<int16_t>& pcm, int rate, int channels, std::string* error);
