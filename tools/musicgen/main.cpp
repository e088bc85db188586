// musicgen: renders a short score (data/music/*.txt) on the data tools' synthesiser and writes it as
// Ogg Vorbis through libvorbisenc, with the ORIGSIZE comment (the decoded PCM bytes) the game's
// decoder sizes its buffer from. A looping score is rendered with its ring-out folded back onto its
// start, so the last sample runs on into the first and the loop has no seam.
//   musicgen SCORE OUT.OGG
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "synth/OggVorbisWrite.h"
#include "synth/RecipeFile.h"
#include "synth/Synth.h"
#include "core/host/AtomicFile.h"

namespace {

// The rate shared by synthesis, encoding and the printed length; sample counts below are seconds
// times this.
const int kRate = 22050;

// One chord lasts one bar, so the number of chords in a score sets its length.
struct Chord {
    int nRoot; // MIDI note of the root in octave 4
    std::vector<int> tones; // semitones above the root
};

// One instrument line of the score. It plays in bars nFrom up to but not including nTo, counted
// from 0; the large default for nTo means up to the last chord. fLegato scales how long a note
// sounds within its steps.
struct Part {
    std::string sInst, sVoice, sPattern;
    int nOctave = 4, nFrom = 0, nTo = 1 << 20, nEvery = 1;
    double fAmp = 0.5, fLegato = 0.9;
    uint32_t nSeed = 1;
};

// Reads a letter A to G, an optional # or b, then the kind of chord. "F#m7" gives root 60 + 5 + 1
// = 66 and tones 0, 3, 7, 10; "Bb" gives 60 + 11 - 1 = 70. An unknown ending is refused.
bool ParseChord(const std::string& s, Chord* c)
{
    // Semitones above C, ordered from A to G because the letter is the index.
    static const int kSemis[7] = { 9, 11, 0, 2, 4, 5, 7 };
    if (s.empty() || s[0] < 'A' || s[0] > 'G')
        return false;
    int root = 60 + kSemis[s[0] - 'A'];
    size_t p = 1;
    if (p < s.size() && s[p] == '#') {
        ++root;
        ++p;
    } else if (p < s.size() && s[p] == 'b') {
        --root;
        ++p;
    }
    std::string q = s.substr(p);
    c->nRoot = root;
    if (q == "")
        c->tones = { 0, 4, 7 };
    else if (q == "m")
        c->tones = { 0, 3, 7 };
    else if (q == "7")
        c->tones = { 0, 4, 7, 10 };
    else if (q == "m7")
        c->tones = { 0, 3, 7, 10 };
    else if (q == "maj7")
        c->tones = { 0, 4, 7, 11 };
    else if (q == "sus")
        c->tones = { 0, 5, 7 };
    else if (q == "6")
        c->tones = { 0, 4, 7, 9 };
    else
        return false;
    return true;
}

// Equal temperament around note 69 at 440 Hz: 81 gives 880 and 60 about 261.6.
double MidiFreq(double midi)
{
    return 440.0 * pow(2.0, (midi - 69) / 12.0);
}

bool Fail(const std::string& path, int line, const std::string& what)
{
    fprintf(stderr, "musicgen: %s: line %d: %s\n", path.c_str(), line, what.c_str());
    return false;
}

struct Score {
    double fTempo = 110;
    int nSteps = 16; // steps per bar
    bool bLoop = true;
    double fTail = 1.5;
    std::string sEcho;
    std::vector<Chord> chords;
    std::map<std::string, SynthRecipe> insts;
    std::vector<Part> parts;
};

// Lines are taken in order, so an inst line must stand before the first part that plays it.
// Several chords lines add up, while a second inst with the same name replaces the first.
bool ReadScore(const std::string& path, Score* score)
{
    std::vector<std::pair<int, std::string>> lines;
    std::string error;
    if (!ReadRecipeLines(path, &lines, &error)) {
        fprintf(stderr, "musicgen: %s\n", error.c_str());
        return false;
    }
    for (auto& l : lines) {
        std::istringstream in(l.second);
        std::string word;
        in >> word;
        if (word == "tempo") {
            in >> score->fTempo;
        } else if (word == "steps") {
            in >> score->nSteps;
        } else if (word == "loop") {
            std::string v;
            in >> v;
            // Any word other than yes turns the loop off.
            score->bLoop = v == "yes";
        } else if (word == "tail") {
            in >> score->fTail;
        } else if (word == "echo") {
            in >> score->sEcho;
        } else if (word == "chords") {
            std::string c;
            while (in >> c) {
                Chord chord;
                if (!ParseChord(c, &chord))
                    return Fail(path, l.first, "cannot read the chord " + c);
                score->chords.push_back(chord);
            }
        } else if (word == "inst") {
            SynthRecipe r;
            // Cuts off the four letters of "inst" and leaves the rest to the recipe parser.
            if (!ParseRecipe(l.second.substr(4), l.first, false, &r, &error))
                return Fail(path, l.first, error);
            score->insts[r.sName] = r;
        } else if (word == "part") {
            CSynthParams p;
            std::string rest;
            std::getline(in, rest);
            if (!p.Parse(rest, &error))
                return Fail(path, l.first, error);
            Part part;
            part.sInst = p.Text("inst", "");
            part.sVoice = p.Text("voice", "root");
            part.sPattern = p.Text("pat", "");
            part.nOctave = (int)p.Num("oct", 4);
            part.fAmp = p.Num("amp", 0.5);
            part.fLegato = p.Num("legato", 0.9);
            part.nFrom = (int)p.Num("from", 0);
            part.nTo = (int)p.Num("to", 1 << 20);
            // At least 1, since Render divides by it to pick the bars.
            part.nEvery = std::max(1, (int)p.Num("every", 1));
            // Without seed= the first part gets 1, the second 2 and so on, so inserting a part
            // shifts the default seeds, and with them the melodies, of the later ones.
            part.nSeed = (uint32_t)p.Num("seed", (double)(score->parts.size() + 1));
            if (!score->insts.count(part.sInst))
                return Fail(path, l.first, "the part plays an unknown instrument '" + part.sInst + "'");
            if (part.sPattern.empty())
                return Fail(path, l.first, "the part has no pat=");
            // Must match the voices Render tells apart: its last branch plays whatever is left as
            // fixed, so a name added only here would sound as that.
            static const char* kVoices[] = { "root", "bass", "chord", "arp", "melody", "fixed" };
            bool known = false;
            for (const char* v : kVoices)
                known = known || part.sVoice == v;
            if (!known)
                return Fail(path, l.first, "unknown voice " + part.sVoice);
            score->parts.push_back(part);
        } else {
            return Fail(path, l.first, "unknown word " + word);
        }
    }
    if (score->chords.empty() || score->parts.empty() || score->fTempo <= 0) {
        fprintf(stderr, "musicgen: %s: a score needs a tempo, chords and parts\n", path.c_str());
        return false;
    }
    return true;
}

// The melody's notes come from a motif of chord-tone steps that repeats every four bars, so the tune
// is recognisable and follows the chords.
int MelodyNote(const Part& part, const Chord& chord, int bar, int step)
{
    // A fresh generator seeded from part, bar within four and step makes the choice repeatable:
    // with seed 1, bar 5 step 3 and bar 1 step 3 both start from 1000 + 64 + 3 = 1067. The 64
    // keeps bars apart as long as a bar has at most 64 steps.
    CSynthRandom r(part.nSeed * 1000u + (uint32_t)((bar % 4) * 64 + step));
    r.Next();
    // Two degrees more than the chord has tones let the tune rise into the next octave. For a
    // major triad, degree 4 means tones[1] one octave up, 4 + 12 = 16 semitones above the root.
    int degree = (int)(r.Next() % (chord.tones.size() + 2));
    int octave = degree / (int)chord.tones.size();
    int tone = chord.tones[degree % chord.tones.size()];
    return chord.nRoot + tone + 12 * (part.nOctave - 4 + octave);
}

// Runs every part through the synthesiser into one buffer, then adds the echo, and last folds or
// trims the end and sets the level. loopSamples is the length of the bars alone, without ring-out.
bool Render(const Score& score, std::vector<float>* out, size_t* loopSamples)
{
    CSynth synth(kRate);
    // A step is a quarter of a beat. At tempo 120 it lasts 0.125 s, a bar of 16 steps 2 s, and
    // eight bars come to 352800 samples.
    double stepDur = 60.0 / score.fTempo / 4.0;
    int bars = (int)score.chords.size();
    *loopSamples = (size_t)lround(bars * score.nSteps * stepDur * kRate);
    std::string error;
    for (const Part& part : score.parts) {
        const SynthRecipe& inst = score.insts.at(part.sInst);
        int patLen = (int)part.sPattern.size();
        // Counts on across bars, so an arpeggio continues where the previous bar left it, and
        // starts again only with a new part.
        int arpIndex = 0;
        for (int bar = part.nFrom; bar < bars && bar < part.nTo; ++bar) {
            // Counted from the part's first bar: from=2 every=4 plays bars 2, 6, 10.
            if ((bar - part.nFrom) % part.nEvery)
                continue;
            const Chord& chord = score.chords[bar];
            for (int step = 0; step < score.nSteps; ++step) {
                // The pattern runs on from the start of the piece, not of the bar or the part. A
                // 12-character pattern over 16-step bars starts the second bar at index 4.
                int idx = (bar * score.nSteps + step) % patLen;
                if (part.sPattern[idx] != 'x' && part.sPattern[idx] != 'o')
                    continue;
                // Each '-' after a note holds it one step longer, also across the pattern's end
                // onto its beginning. "x--o" holds the x for 3 steps and the o for 1; at 0.125 s a
                // step and legato 0.9 the x lasts 0.3375 s.
                int hold = 1;
                while (part.sPattern[(idx + hold) % patLen] == '-' && hold < patLen)
                    ++hold;
                double start = (bar * score.nSteps + step) * stepDur;
                double length = hold * stepDur * part.fLegato;
                double accent = part.sPattern[idx] == 'o' ? 0.6 : 1.0;
                std::vector<int> notes;
                // oct=4 keeps the chord's own root and oct=3 lies 12 semitones lower. The bass
                // voice plays this note in steps 0 to 3 and 8 to 11, and the fifth above it, 7
                // semitones, in the groups of four between.
                int base = chord.nRoot + 12 * (part.nOctave - 4);
                if (part.sVoice == "root")
                    notes = { base };
                else if (part.sVoice == "bass")
                    notes = { base + ((step / 4) % 2 ? 7 : 0) };
                else if (part.sVoice == "chord")
                    for (int t : chord.tones)
                        notes.push_back(base + t);
                else if (part.sVoice == "arp") {
                    // One place more than the chord has tones, filled by the root an octave up: a
                    // major triad cycles through 0, 4, 7, 12.
                    int n = (int)chord.tones.size() + 1;
                    int k = arpIndex++ % n;
                    notes = { k == (int)chord.tones.size() ? base + 12 : base + chord.tones[k] };
                } else if (part.sVoice == "melody")
                    notes = { MelodyNote(part, chord, bar, step) };
                else
                    notes = { 69 };
                for (int midi : notes) {
                    for (size_t li = 0; li < inst.layers.size(); ++li) {
                        // A copy, because the length set below belongs to this note alone and the
                        // instrument is used again for the next.
                        CSynthParams layer = inst.layers[li];
                        // Pitched voices get the note's length plus the layer's ring time, even
                        // over a d of its own. For the fixed voice a d in the layer wins, so the
                        // pattern's holds don't change it.
                        if (!layer.Has("d") || part.sVoice != "fixed")
                            layer.Set("d", std::to_string(length + layer.Num("ring", 0)));
                        // Pitch is passed as a ratio to 440 Hz: note 81 gives 2, note 57 gives
                        // 0.5. The fixed voice stays at 1, so its layers sound as written.
                        double scale = part.sVoice == "fixed" ? 1.0 : MidiFreq(midi) / 440.0;
                        // Dividing by the number of notes keeps a full chord from outweighing a
                        // single note: amp 0.5 on an 'o' step with three tones gives 0.5 * 0.6 / 3
                        // = 0.1 each.
                        if (!synth.RenderLayer(layer, start, scale, part.fAmp * accent / notes.size(),
                                part.nSeed * 977u + (uint32_t)(bar * 131 + step), out, &error)) {
                            fprintf(stderr, "musicgen: instrument %s: %s\n", part.sInst.c_str(), error.c_str());
                            return false;
                        }
                    }
                }
            }
        }
    }
    if (!score.sEcho.empty()) {
        // The text is seconds, then optionally a colon and a second number, which is 0.3 if left
        // out. "0.3:0.25" passes 6615 samples and 0.25.
        size_t colon = score.sEcho.find(':');
        // Makes the buffer reach at least the tail's length past the last bar before the echo
        // runs, and never shortens it. The echo has to come before the fold, so that its repeats
        // past the loop point are folded as well.
        out->resize(std::max(out->size(), *loopSamples + (size_t)(score.fTail * kRate)), 0.0f);
        CSynth::Echo(out, (int)(atof(score.sEcho.c_str()) * kRate),
            colon == std::string::npos ? 0.3 : atof(score.sEcho.c_str() + colon + 1));
    }
    if (score.bLoop) {
        // Fold everything that rings past the loop point back onto the start.
        std::vector<float> loop(*loopSamples, 0.0f);
        // The remainder wraps as often as needed: sample loopSamples + 100 is added to sample 100,
        // and a ring longer than the whole loop goes round again. Levelling waits until
        // afterwards, because these sums can raise the peaks.
        for (size_t i = 0; i < out->size(); ++i)
            loop[i % *loopSamples] += (*out)[i];
        *out = loop;
        CSynth::Normalise(out, 0.8);
    } else {
        // Brings the track to bars plus tail exactly, padding with silence or cutting what rings
        // longer.
        out->resize(*loopSamples + (size_t)(score.fTail * kRate), 0.0f);
        CSynth::Normalise(out, 0.8);
        // Gets 22050 / 200 = 110 samples, about 5 ms, and 80 percent of the tail, 26460 samples
        // for the default 1.5 s.
        CSynth::Fades(out, kRate / 200, (int)(score.fTail * kRate * 0.8));
    }
    return true;
}

// The track as the game will decode it: the 16-bit samples, with ORIGSIZE their size in bytes.
bool Encode(const std::vector<int16_t>& pcm, std::vector<unsigned char>* out)
{
    // Built from the rounded 16-bit samples, not from the rendered floats. Dividing by 32768 maps
    // them to -1 up to just below 1, and two bytes per mono sample give the size: 352800 samples
    // make 705600.
    std::vector<float> samples(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i)
        samples[i] = pcm[i] / 32768.0f;
    return OggVorbis_Encode(1, kRate, 0.35f, samples,
        { { "ORIGSIZE", std::to_string(pcm.size() * 2) }, { "ENCODER", "lexitrope2 musicgen" } }, 20, out);
}

} // namespace

// The file is encoded completely in memory before the output path is touched, so a bad score or a
// refused encoding leaves an existing file alone.
int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: musicgen SCORE OUT.OGG\n");
        return 2;
    }
    Score score;
    if (!ReadScore(argv[1], &score))
        return 1;
    std::vector<float> buf;
    size_t loopSamples = 0;
    if (!Render(score, &buf, &loopSamples))
        return 1;
    std::vector<unsigned char> ogg;
    if (!Encode(CSynth::ToPcm(buf), &ogg)) {
        fprintf(stderr, "musicgen: the Vorbis encoder refused %d Hz mono\n", kRate);
        return 1;
    }
    std::string out = argv[2];
    if (!MakeParentDirs(out)) {
        fprintf(stderr, "musicgen: cannot make the folder of %s\n", out.c_str());
        return 1;
    }
    if (!host::WriteFileAtomic(out.c_str(), ogg.data(), ogg.size(), "musicgen", &host::kBuildOutput)) {
        fprintf(stderr, "musicgen: cannot write %s\n", out.c_str());
        return 1;
    }
    // Render has already brought buf to its final length, so a looping track shows the bars alone
    // and any other also its tail.
    printf("musicgen: %s, %.1f s\n", out.c_str(), (double)buf.size() / kRate);
    return 0;
}
