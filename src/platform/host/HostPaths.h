// Where the game keeps its files: the user folder (profiles, saved games, the phrase database, the
// log, downloaded themes) and the resources folder (the archives and information files it ships).
// Every folder path handed out ends in '/', so a file name can be appended directly.
#pragma once
#include <string>
#include <vector>

namespace host {

// The user folder, $XDG_DATA_HOME/LEXITROPE2/ (~/.local/share/LEXITROPE2/ when XDG_DATA_HOME is unset
// or not absolute). It is created, with its parents, on first use; an empty string when it cannot be.
std::string UserDir();

// The resources folder: the one given to SetResourcesDir (the --data option), else $LEXITROPE2_DATA,
// else the folder "data" beside the program, else (an installed program) share/lexitrope2 of its
// prefix.
std::string ResourcesDir();
// An empty or null dir forgets the override.
void SetResourcesDir(const char* dir);

// The folder the running program lives in.
std::string ProgramDir();

struct DirEntry {
    std::string sName;
    bool bDirectory;
};

// The entries of a folder ("." and ".." left out), sorted by name as the game's lookups expect:
// letters compared without case, ties in byte order. False when the folder cannot be read.
bool ListDir(const std::string& dir, std::vector<DirEntry>* out);

// Creates a folder and its parents; true when it exists afterwards.
bool MakeDirs(const std::string& dir);

} // namespace host
