// Recipe files of the data tools (sounds, music scores, animations).
#include "synth/RecipeFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

// Turns recipe text into SynthRecipe entries and gives the tools their output paths.
// ReadRecipeLines joins continued lines into one entry each, and ParseRecipe splits such an entry
// at the bar and the semicolons and leaves the words to CSynthParams.
static std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool ReadRecipeLines(const std::string& path, std::vector<std::pair<int, std::string>>* lines, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::string raw, pending;
    int number = 0, first = 0;
    while (std::getline(in, raw)) {
        ++number;
        // The comment is cut first, so a backslash inside it does not continue the line.
        size_t hash = raw.find('#');
        if (hash != std::string::npos)
            raw = raw.substr(0, hash);
        std::string t = Trim(raw);
        bool more = !t.empty() && t.back() == '\\';
        if (more)
            t = Trim(t.substr(0, t.size() - 1));
        if (pending.empty())
            first = number;
        if (!t.empty())
            pending += (pending.empty() ? "" : " ") + t;
        if (!more && !pending.empty()) {
            lines->push_back({ first, pending });
            pending.clear();
        }
    }
    // A backslash on the last line leaves an entry pending, which still counts.
    if (!pending.empty())
        lines->push_back({ first, pending });
    return true;
}

bool ParseRecipe(const std::string& text, int line, bool allowEmpty, SynthRecipe* out, std::string* error)
{
    // Header words and layers are added to what out already holds, so callers pass a fresh
    // SynthRecipe.
    out->nLine = line;
    size_t bar = text.find('|');
    // Without a bar, substr takes the whole text as the header.
    std::string head = Trim(text.substr(0, bar));
    size_t space = head.find_first_of(" \t");
    out->sName = head.substr(0, space);
    std::string e;
    if (space != std::string::npos && !out->header.Parse(head.substr(space), &e)) {
        *error = "line " + std::to_string(line) + ": " + e;
        return false;
    }
    if (bar == std::string::npos) {
        if (allowEmpty)
            return true;
        *error = "line " + std::to_string(line) + ": " + out->sName + " has no layers after '|'";
        return false;
    }
    std::string rest = text.substr(bar + 1);
    size_t p = 0;
    while (p <= rest.size()) {
        size_t semi = rest.find(';', p);
        if (semi == std::string::npos)
            semi = rest.size();
        std::string part = Trim(rest.substr(p, semi - p));
        // Empty parts are skipped, so a trailing semicolon does no harm.
        if (!part.empty()) {
            CSynthParams layer;
            if (!layer.Parse(part, &e) || layer.Wave().empty()) {
                *error = "line " + std::to_string(line) + ": " + (e.empty() ? "a layer names no wave: " + part : e);
                return false;
            }
            out->layers.push_back(layer);
        }
        p = semi + 1;
    }
    if (out->layers.empty() && !allowEmpty) {
        *error = "line " + std::to_string(line) + ": " + out->sName + " has no layers";
        return false;
    }
    return true;
}

std::string RecipeItemPath(const std::string& name, const char* kind, const char* ext)
{
    // Only the first underscore splits: "GAME_BIG_CLICK" gives "GAME/SOUNDS/BIG_CLICK.WAV", and
    // "CLICK" gives "SOUNDS/CLICK.WAV".
    size_t u = name.find('_');
    if (u == std::string::npos)
        return std::string(kind) + "/" + name + "." + ext;
    return name.substr(0, u) + "/" + kind + "/" + name.substr(u + 1) + "." + ext;
}

bool MakeParentDirs(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has no folder to make.
    if (parent.empty())
        return true;
    std::filesystem::create_directories(parent, ec);
    return !ec;
}
