// Reading the data tools' recipe files: one entry a line, "#" starts a comment, a line ending in "\"
// goes on on the next, and an entry is "NAME header words | layer ; layer ; ...".
#pragma once
#include <string>
#include <vector>

#include "synth/Synth.h"

struct SynthRecipe {
    std::string sName;
    CSynthParams header;
    std::vector<CSynthParams> layers;
    int nLine = 0;
};

// Reads every logical line of path (comments and blank lines dropped), with its first line number.
bool ReadRecipeLines(const std::string& path, std::vector<std::pair<int, std::string>>* lines, std::string* error);
// Parses "NAME header | layer ; layer"; the layers part may be missing when allowEmpty is set.
bool ParseRecipe(const std::string& text, int line, bool allowEmpty, SynthRecipe* out, std::string* error);
// "GAME_BUTTONCLICK" -> "GAME/<kind>/BUTTONCLICK.<ext>", the archive's folder for the name's prefix.
std::string RecipeItemPath(const std::string& name, const char* kind, const char* ext);
// Makes every folder of path's parent.
bool MakeParentDirs(const std::string& path);
