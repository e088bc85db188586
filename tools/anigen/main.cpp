// anigen: writes the game's animation items (ANI: a 32-byte header, the name, then one 20-byte record
// per command, little-endian) from data/anis.txt, where a line is "NAME | command ; command" and a
// command gives action, state, coord, image, delay, user, x, y and flags as key=value.
//   anigen ANIS OUTDIR      writes OUTDIR/<FOLDER>/ANIS/<NAME>.ANI for each FOLDER_NAME
#include <cstdio>
#include <string>
#include <vector>

#include "synth/RecipeFile.h"
#include "core/host/AtomicFile.h"

static void PutU32(std::vector<unsigned char>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((unsigned char)(v >> (8 * i)));
}

static void PutU16(std::vector<unsigned char>& b, int v)
{
    b.push_back((unsigned char)(v & 0xFF));
    b.push_back((unsigned char)((v >> 8) & 0xFF));
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: anigen ANIS OUTDIR\n");
        return 2;
    }
    std::vector<std::pair<int, std::string>> lines;
    std::string error;
    if (!ReadRecipeLines(argv[1], &lines, &error)) {
        fprintf(stderr, "anigen: %s\n", error.c_str());
        return 1;
    }
    for (auto& l : lines) {
        SynthRecipe r;
        // The command "waves" are the word "cmd"; the synthesiser's parser reads the pairs.
        if (!ParseRecipe(l.second, l.first, false, &r, &error)) {
            fprintf(stderr, "anigen: %s: %s\n", argv[1], error.c_str());
            return 1;
        }
        size_t u = r.sName.find('_');
        std::string shortName = u == std::string::npos ? r.sName : r.sName.substr(u + 1);
        std::vector<unsigned char> b = { 'A', 'N', 'I', ' ' };
        PutU32(b, 1); // layout version
        PutU32(b, (uint32_t)r.header.Num("flags", 0));
        PutU32(b, (uint32_t)r.layers.size());
        PutU32(b, (uint32_t)shortName.size());
        while (b.size() < 32)
            b.push_back(0);
        b.insert(b.end(), shortName.begin(), shortName.end());
        for (const CSynthParams& c : r.layers) {
            if (c.Wave() != "cmd") {
                fprintf(stderr, "anigen: %s: line %d: a command starts with the word cmd, not %s\n", argv[1], l.first,
                    c.Wave().c_str());
                return 1;
            }
            PutU16(b, (int)c.Num("flags", 0));
            for (const char* key : { "action", "state", "coord", "image", "delay", "user", "x", "y" })
                PutU16(b, (int)c.Num(key, 0));
            PutU16(b, 0);
        }
        std::string path = std::string(argv[2]) + "/" + RecipeItemPath(r.sName, "ANIS", "ANI");
        if (!MakeParentDirs(path)
            || !host::WriteFileAtomic(path.c_str(), b.data(), b.size(), "anigen", &host::kBuildOutput)) {
            fprintf(stderr, "anigen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    printf("anigen: %zu animations\n", lines.size());
    return 0;
}
