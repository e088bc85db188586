// The synthesiser of the data tools: oscillators (sine, square, saw, triangle, white noise, two-operator
// FM, a plucked string, a metallic cluster), an attack and exponential-decay envelope with a short
// release, exponential pitch glides, vibrato, a resonant filter with a cutoff glide, soft drive, and
// an echo over the mixed result.
#include "synth/Synth.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include "core/host/AtomicFile.h"

namespace {

// Renders described sounds into float buffers and writes them as WAV files. CSynthParams holds the
// words of one layer; RenderLayer reads its settings from them, runs each sample through
// oscillator, filters, drive and envelope, and adds it to the caller's buffer, so that several
// layers mix. Echo, Normalise and Fades then work on the mixed buffer in place, and ToPcm turns it
// into 16-bit samples. The random generators start from the seed passed in, so a recipe gives the
// same noise on each run.
const double kTwoPi = 6.283185307179586;

// The resonant filter: a biquad from the usual cookbook formulas.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    // The last two inputs and outputs. Set leaves them alone, so the cutoff can move in the middle
    // of a sound without a jump.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void Set(const std::string& kind, double freq, double q, double rate)
    {
        // The cutoff has to stay below half the sample rate, where the formulas break down; at
        // 22050 Hz the limit is 9922.5 Hz.
        if (freq > rate * 0.45)
            freq = rate * 0.45;
        if (freq < 10)
            freq = 10;
        // q must be above zero, since alpha divides by it.
        double w = kTwoPi * freq / rate, cw = cos(w), alpha = sin(w) / (2 * q);
        double a0 = 1 + alpha;
        if (kind == "lp") {
            b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2;
        } else if (kind == "hp") {
            b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2;
        } else {
            b0 = alpha; b1 = 0; b2 = -alpha;
        }
        a1 = -2 * cw;
        a2 = 1 - alpha;
        // Dividing by a0 here lets Run leave it out for each sample.
        b0 /= a0; b1 /= a0; b2 /= a0; a1 /= a0; a2 /= a0;
    }
    double Run(double x)
    {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1; x1 = x; y2 = y1; y1 = y;
        return y;
    }
};

} // namespace

// Splits the text at blanks: a word without "=" is the wave name, which may appear once, and the
// others are pairs. A repeated key keeps its last value.
bool CSynthParams::Parse(const std::string& text, std::string* error)
{
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        size_t eq = word.find('=');
        if (eq == std::string::npos) {
            if (!m_sWave.empty()) {
                *error = "two wave names: " + m_sWave + " and " + word;
                return false;
            }
            m_sWave = word;
        } else if (eq == 0 || eq + 1 == word.size()) {
            *error = "a key=value pair lacks its key or value: " + word;
            return false;
        } else {
            m_mapValues[word.substr(0, eq)] = word.substr(eq + 1);
        }
    }
    return true;
}

double CSynthParams::Num(const char* key, double fallback) const
{
    auto it = m_mapValues.find(key);
    if (it == m_mapValues.end())
        return fallback;
    char* end = nullptr;
    double v = strtod(it->second.c_str(), &end);
    // No number at the start means the value may be a note name, so f=A4 gives 440. Text that is
    // neither gives the fallback.
    if (end == it->second.c_str()) {
        double note = SynthNoteFrequency(it->second);
        return note > 0 ? note : fallback;
    }
    return v;
}

std::string CSynthParams::Text(const char* key, const char* fallback) const
{
    auto it = m_mapValues.find(key);
    return it == m_mapValues.end() ? fallback : it->second;
}

std::vector<double> CSynthParams::List(const char* key) const
{
    std::vector<double> out;
    auto it = m_mapValues.find(key);
    if (it == m_mapValues.end())
        return out;
    std::string s = it->second;
    size_t p = 0;
    while (p <= s.size()) {
        size_t c = s.find(',', p);
        if (c == std::string::npos)
            c = s.size();
        // Empty items are skipped, so "0,,7" gives 0 and 7; an item that is no number counts as 0.
        if (c > p)
            out.push_back(atof(s.substr(p, c - p).c_str()));
        p = c + 1;
    }
    return out;
}

uint32_t CSynthRandom::Next()
{
    // xorshift32: small, fast and the same on every machine.
    uint32_t x = m_nState;
    // A state of zero would stay zero for good, and no other state ever leads to it.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return m_nState = x;
}

bool CSynth::RenderLayer(const CSynthParams& layer, double start, double freqScale, double ampScale, uint32_t seed,
    std::vector<float>* out, std::string* error) const
{
    const std::string& wave = layer.Wave();
    // Each name here needs its branch in the sample loop below; without one the layer would be
    // silent.
    static const char* kWaves[] = { "sine", "square", "saw", "tri", "noise", "fm", "pluck", "metal" };
    bool known = false;
    for (const char* w : kWaves)
        known = known || wave == w;
    if (!known) {
        *error = "unknown wave '" + wave + "'";
        return false;
    }
    const double rate = m_nRate;
    const double f = layer.Num("f", 440) * freqScale;
    // Without f2 the end pitch equals the start pitch, so there is no glide.
    const double f2 = layer.Num("f2", layer.Num("f", 440)) * freqScale;
    const double d = layer.Num("d", 0.2);
    const double attack = layer.Num("a", 0.002);
    const double decay = layer.Num("r", 0);
    const double release = layer.Num("rel", 0.006);
    const double amp = layer.Num("amp", 1) * ampScale;
    const int reps = (int)layer.Num("rep", 1);
    // By default each repeat starts where the one before it ends.
    const double gap = layer.Num("gap", d);
    const double semis = layer.Num("semis", 0);
    const std::vector<double> seq = layer.List("seq");
    const double jitter = layer.Num("jit", 0);
    const double ampStep = layer.Num("ampstep", 1);
    const double vib = layer.Num("vib", 0), vibRate = layer.Num("vibr", 5.5);
    const double ratio = layer.Num("ratio", 2), index = layer.Num("idx", 2), index2 = layer.Num("idx2", index);
    const double drive = layer.Num("drive", 0);
    const double damp = layer.Num("damp", 0.996);
    const double duty = layer.Num("duty", 0.5);
    std::string filter;
    double cut = 0, cut2 = 0, q = layer.Num("q", 0.707);
    // When a layer names several filters, the last in this order wins. The glide target is the
    // same key with a 2, such as lp2, and defaults to no glide.
    for (const char* kind : { "lp", "hp", "bp" })
        if (layer.Has(kind)) {
            filter = kind;
            cut = layer.Num(kind, 1000) * (kind[0] == 'h' ? 1 : 1);
            cut2 = layer.Num((std::string(kind) + "2").c_str(), cut);
        }
    const double hpAfter = filter == "hp" ? 0 : layer.Num("hpf", 0);
    CSynthRandom jitterRandom(seed ^ 0x9e3779b9u);

    for (int k = 0; k < reps; ++k) {
        double onset = start + layer.Num("t", 0) + k * gap + jitter * gap * jitterRandom.Unit();
        // Steps are semitones, and seq starts over when it runs out: semis=2 with seq=0,7 gives 0,
        // 9 and 4 for the first three repeats.
        double steps = semis * k + (seq.empty() ? 0 : seq[k % seq.size()]);
        double mult = pow(2.0, steps / 12.0);
        double level = amp * pow(ampStep, k);
        int n = (int)(d * rate);
        int first = (int)lround(onset * rate);
        if (n <= 0 || first < 0)
            continue;
        // The buffer only grows, so what earlier layers and repeats put there is kept.
        if ((int)out->size() < first + n)
            out->resize(first + n, 0.0f);
        // Each repeat has its own noise seed, so repeated hits are not identical.
        CSynthRandom noise(seed + 7919u * (uint32_t)k + 1u);
        Biquad bq, hp;
        if (hpAfter > 0)
            hp.Set("hp", hpAfter, 0.707, rate);
        double phase = 0, modPhase = 0, vibPhase = 0;
        double metalPhase[6] = { 0, 0, 0, 0, 0, 0 };
        static const double kMetal[6] = { 1.0, 1.342, 1.2312, 1.6532, 1.9523, 2.1523 };
        std::vector<double> string;
        size_t stringPos = 0;
        if (wave == "pluck") {
            // The string holds one period of noise, and its length sets the pitch: 440 Hz at a
            // rate of 22050 takes 50 samples. As the length is fixed here, glides and vibrato do
            // not reach a plucked string.
            size_t len = (size_t)std::max(2.0, rate / (f * mult));
            string.resize(len);
            for (double& s : string)
                s = noise.Bipolar();
        }
        double relStart = d - release;
        for (int i = 0; i < n; ++i) {
            double t = i / rate, x = (double)i / n;
            // The glide is even in pitch, not in hertz: from 200 to 800 it passes 400 halfway.
            double freq = f2 == f ? f * mult : f * mult * pow(f2 / f, x);
            if (vib > 0) {
                // vib is the largest swing in semitones, and vibRate is in swings per second.
                vibPhase += kTwoPi * vibRate / rate;
                freq *= pow(2.0, vib * sin(vibPhase) / 12.0);
            }
            double s = 0;
            if (wave == "sine") {
                s = sin(phase);
            } else if (wave == "square") {
                s = fmod(phase / kTwoPi, 1.0) < duty ? 1 : -1;
            } else if (wave == "saw") {
                s = 2 * fmod(phase / kTwoPi, 1.0) - 1;
            } else if (wave == "tri") {
                double p = fmod(phase / kTwoPi, 1.0);
                // The triangle rises from -1 at p = 0 to 1 at p = 0.5 and falls back.
                s = p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
            } else if (wave == "noise") {
                s = noise.Bipolar();
            } else if (wave == "fm") {
                double idx = index + (index2 - index) * x;
                s = sin(phase + idx * sin(modPhase));
                modPhase += kTwoPi * freq * ratio / rate;
            } else if (wave == "pluck") {
                size_t next = (stringPos + 1) % string.size();
                s = string[stringPos];
                // Averaging each sample with its neighbour dulls the string a little on each
                // round, so high overtones die first; damp sets the extra loss.
                string[stringPos] = damp * 0.5 * (string[stringPos] + string[next]);
                stringPos = next;
            } else if (wave == "metal") {
                for (int m = 0; m < 6; ++m) {
                    s += fmod(metalPhase[m] / kTwoPi, 1.0) < 0.5 ? 1 : -1;
                    metalPhase[m] += kTwoPi * freq * kMetal[m] / rate;
                }
                s /= 6;
            }
            phase += kTwoPi * freq / rate;
            // Dropping whole turns leaves the wave unchanged and keeps the phase small enough for
            // precise sines.
            if (phase > 1e6)
                phase = fmod(phase, kTwoPi);
            if (!filter.empty()) {
                // The coefficients are worked out once every 16 samples, which follows the glide
                // closely enough at far less cost.
                if ((i & 15) == 0)
                    bq.Set(filter, cut * pow(cut2 / cut, x), q, rate);
                s = bq.Run(s);
            }
            if (hpAfter > 0)
                s = hp.Run(s);
            // Dividing by tanh(1 + drive) keeps full scale at 1 while quieter samples rise: with
            // drive 1, 0.5 becomes about 0.79.
            if (drive > 0)
                s = tanh(s * (1 + drive)) / tanh(1 + drive);
            double env = attack > 0 && t < attack ? t / attack : 1.0;
            // r is a time constant: r seconds after the attack the level is down to about 37
            // percent.
            if (decay > 0 && t > attack)
                env *= exp(-(t - attack) / decay);
            // The release is a straight ramp to zero at d; with d=0.2 and rel=0.006 it starts at
            // 0.194 s.
            if (t > relStart && release > 0)
                env *= std::max(0.0, (d - t) / release);
            (*out)[first + i] += (float)(s * env * level);
        }
    }
    return true;
}

void CSynth::Echo(std::vector<float>* buf, int delaySamples, double feedback)
{
    if (delaySamples <= 0)
        return;
    // Going forward, this reads samples that already carry echo, so echoes repeat: with feedback
    // 0.5 a click returns at 0.5, then 0.25.
    for (size_t i = delaySamples; i < buf->size(); ++i)
        (*buf)[i] += (float)(feedback * (*buf)[i - delaySamples]);
}

double CSynth::Normalise(std::vector<float>* buf, double peak)
{
    double top = 0;
    for (float v : *buf)
        top = std::max(top, (double)fabsf(v));
    // A silent buffer is left as it is, which avoids dividing by zero.
    if (top > 1e-9)
        for (float& v : *buf)
            v = (float)(v * peak / top);
    return top;
}

void CSynth::Fades(std::vector<float>* buf, int inSamples, int outSamples)
{
    int n = (int)buf->size();
    for (int i = 0; i < inSamples && i < n; ++i)
        (*buf)[i] *= (float)i / inSamples;
    // This counts back from the end, so the very last sample becomes exactly 0.
    for (int i = 0; i < outSamples && i < n; ++i)
        (*buf)[n - 1 - i] *= (float)i / outSamples;
}

std::vector<int16_t> CSynth::ToPcm(const std::vector<float>& buf)
{
    std::vector<int16_t> pcm(buf.size());
    for (size_t i = 0; i < buf.size(); ++i) {
        // Clamping comes first because a value beyond 16 bits would not survive the cast.
        double v = std::max(-1.0, std::min(1.0, (double)buf[i]));
        pcm[i] = (int16_t)lrint(v * 32767.0);
    }
    return pcm;
}

double SynthNoteFrequency(const std::string& name)
{
    if (name.size() < 2)
        return 0;
    // Semitones above C, since octave numbers change at C and not at A.
    static const int kSemis[7] = { 9, 11, 0, 2, 4, 5, 7 }; // A B C D E F G
    char letter = (char)toupper((unsigned char)name[0]);
    if (letter < 'A' || letter > 'G')
        return 0;
    int semi = kSemis[letter - 'A'];
    size_t p = 1;
    if (name[p] == '#') {
        ++semi;
        ++p;
    } else if (name[p] == 'b') {
        --semi;
        ++p;
    }
    if (p >= name.size() || !isdigit((unsigned char)name[p]))
        return 0;
    int octave = atoi(name.c_str() + p);
    // A4 gives 12 * 5 + 9 = 69 and so 440 Hz; Bb3 gives 58, about 233 Hz.
    int midi = 12 * (octave + 1) + semi;
    return 440.0 * pow(2.0, (midi - 69) / 12.0);
}

static void PutU32(std::vector<uint8_t>& b, uint32_t v)
{
    // WAV numbers are stored with the lowest byte first.
    for (int i = 0; i < 4; ++i)
        b.push_back((uint8_t)(v >> (8 * i)));
}

static void PutU16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}

bool SynthWriteWav(const std::string& path, const std::vector<int16_t>& pcm, int rate, int channels, std::string* error)
{
    std::vector<uint8_t> b;
    uint32_t dataBytes = (uint32_t)(pcm.size() * 2);
    b.insert(b.end(), { 'R', 'I', 'F', 'F' });
    // The size counts what follows this field: 4 bytes for WAVE, 24 for the fmt chunk and 8 for
    // the data header, plus the samples.
    PutU32(b, 36 + dataBytes);
    b.insert(b.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    PutU32(b, 16);
    // Format 1 is plain PCM.
    PutU16(b, 1);
    PutU16(b, (uint16_t)channels);
    PutU32(b, (uint32_t)rate);
    PutU32(b, (uint32_t)(rate * channels * 2));
    PutU16(b, (uint16_t)(channels * 2));
    PutU16(b, 16);
    b.insert(b.end(), { 'd', 'a', 't', 'a' });
    PutU32(b, dataBytes);
    for (int16_t s : pcm)
        PutU16(b, (uint16_t)s);
    if (!host::WriteFileAtomic(path.c_str(), b.data(), b.size(), "synth", &host::kBuildOutput)) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}
