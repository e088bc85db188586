// soundgen: turns the sound-effect recipes (data/sounds/effects.txt) into the game's WAV files, one
// PCM format for all of them (16-bit mono 22,050 Hz), peak-normalised, with short fades at both ends.
//   soundgen RECIPES OUTDIR      writes OUTDIR/<FOLDER>/SOUNDS/<NAME>.WAV for each FOLDER_NAME
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "synth/RecipeFile.h"
#include "synth/Synth.h"

// Reads and checks the whole recipe file first, then renders and writes the effects in file order,
// so a like= entry may name a recipe further down. MakeEffect fills one float buffer per effect,
// and main converts it to 16 bits and writes it. The first error ends the run with exit code 1,
// and files written before it stay.
static const int kRate = 22050;

// One effect: its layers mixed, the echo, the gain to the target peak, the length and the fades.
static bool MakeEffect(const SynthRecipe& recipe, const std::map<std::string, SynthRecipe>& all,
    std::vector<float>* out, std::string* error)
{
    // A like= recipe plays the layers of the recipe it names and ignores its own. Its seed, echo,
    // len and level override the borrowed ones, while pitch is not inherited and falls back to 1.
    const SynthRecipe* source = &recipe;
    std::string like = recipe.header.Text("like", "");
    if (!like.empty()) {
        auto it = all.find(like);
        // Borrowing goes one level deep: the named recipe may not have like= itself, which also
        // rules out circles.
        if (it == all.end() || !it->second.header.Text("like", "").empty()) {
            *error = recipe.sName + ": like=" + like + " names no recipe of its own";
            return false;
        }
        source = &it->second;
    }
    uint32_t seed = (uint32_t)recipe.header.Num("seed", source->header.Num("seed", 1));
    double pitch = recipe.header.Num("pitch", 1);
    CSynth synth(kRate);
    // Each layer gets its own seed, so two noise layers differ: seed 1 gives 131 and 132.
    for (size_t i = 0; i < source->layers.size(); ++i)
        if (!synth.RenderLayer(source->layers[i], 0, pitch, 1, seed * 131u + (uint32_t)i, out, error)) {
            *error = recipe.sName + ": " + *error;
            return false;
        }
    std::string echo = recipe.header.Text("echo", source->header.Text("echo", "").c_str());
    double len = recipe.header.Num("len", source->header.Num("len", 0));
    // This cuts the mix or pads it with silence. It comes before the echo, which never lengthens
    // the buffer and needs the padding to ring out.
    if (len > 0)
        out->resize((size_t)(len * kRate), 0.0f);
    if (!echo.empty()) {
        size_t colon = echo.find(':');
        // The form is seconds:feedback. "0.25:0.4" means a delay of 5512 samples at 0.4, and
        // "0.25" alone takes 0.3.
        double delay = atof(echo.c_str()), feedback = colon == std::string::npos ? 0.3 : atof(echo.c_str() + colon + 1);
        CSynth::Echo(out, (int)(delay * kRate), feedback);
    }
    if (out->empty()) {
        *error = recipe.sName + ": the recipe makes no samples";
        return false;
    }
    // -3 dBFS, or lower for effects marked quieter, so nothing clips and loud and soft cues stay apart.
    CSynth::Normalise(out, 0.708 * recipe.header.Num("level", source->header.Num("level", 1)));
    // The fades last 2 ms and 6 ms, or 44 and 132 samples.
    CSynth::Fades(out, kRate * 2 / 1000, kRate * 6 / 1000);
    return true;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: soundgen RECIPES OUTDIR\n");
        return 2;
    }
    std::vector<std::pair<int, std::string>> lines;
    std::string error;
    if (!ReadRecipeLines(argv[1], &lines, &error)) {
        fprintf(stderr, "soundgen: %s\n", error.c_str());
        return 1;
    }
    std::map<std::string, SynthRecipe> recipes;
    std::vector<std::string> order;
    for (auto& l : lines) {
        SynthRecipe r;
        if (!ParseRecipe(l.second, l.first, true, &r, &error)) {
            fprintf(stderr, "soundgen: %s: %s\n", argv[1], error.c_str());
            return 1;
        }
        if (r.layers.empty() && !r.header.Has("like")) {
            fprintf(stderr, "soundgen: %s: line %d: %s has neither layers nor like=\n", argv[1], l.first, r.sName.c_str());
            return 1;
        }
        if (recipes.count(r.sName)) {
            fprintf(stderr, "soundgen: %s: line %d: %s is written twice\n", argv[1], l.first, r.sName.c_str());
            return 1;
        }
        // The map sorts by name, so this list keeps the file's order.
        order.push_back(r.sName);
        recipes[r.sName] = r;
    }
    for (const std::string& name : order) {
        std::vector<float> buf;
        if (!MakeEffect(recipes[name], recipes, &buf, &error)) {
            fprintf(stderr, "soundgen: %s: line %d: %s\n", argv[1], recipes[name].nLine, error.c_str());
            return 1;
        }
        std::string path = std::string(argv[2]) + "/" + RecipeItemPath(name, "SOUNDS", "WAV");
        if (!MakeParentDirs(path) || !SynthWriteWav(path, CSynth::ToPcm(buf), kRate, 1, &error)) {
            // MakeParentDirs sets no error text, so an empty one means that a folder could not be
            // made.
            fprintf(stderr, "soundgen: %s\n", error.empty() ? ("cannot write " + path).c_str() : error.c_str());
            return 1;
        }
    }
    printf("soundgen: %zu effects\n", order.size());
    return 0;
}
