// Profile strings: the game's options, profiles, high scores and registry-like values, kept under
// "section:key" names in the one preferences store. The file argument of these calls is ignored;
// every "file" is the same store. Each write reaches the disk at once, or, inside a write group, with
// the group's other writes when the group ends.
#pragma once
#include "platform/win/WinTypes.h"

namespace host {
class Preferences;
}

// Longest key the store takes: section, ':' and key together; longer names are cut to this.
enum { kProfileKeyMax = 63 };

// Copies the stored text into buf when it fits with its terminator, else the default (cut to fit;
// null counts as empty). Returns the length of what buf now holds (0 when buf is null or size < 1).
int GetPrivateProfileString(
    const char* section, const char* key, const char* def, char* buf, int size, const char* file);

// The stored value when it reads as a whole decimal integer (optional sign, surrounding blanks),
// else def.
int GetPrivateProfileInt(const char* section, const char* key, int def, const char* file);

// Stores value as text under the key and writes the store to disk. 1 when stored, 0 when nothing was
// stored (a null section, key or value) or the disk write failed (the value is then kept for this run
// and goes out with the next write that works). Inside a write group, 1 once stored in memory.
int WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);

// A write group: the writes made while one is open (groups nest) reach the disk as one rewrite of the
// store when the outermost ends, instead of one rewrite each. EndProfileWriteGroup is false when that
// rewrite failed.
void BeginProfileWriteGroup();
bool EndProfileWriteGroup();
// Holds a write group open for its scope: a profile, the options or a score cache saved as a whole.
class CProfileWriteGroup {
public:
    CProfileWriteGroup() { BeginProfileWriteGroup(); }
    ~CProfileWriteGroup() { EndProfileWriteGroup(); }
    CProfileWriteGroup(const CProfileWriteGroup&) = delete;
    CProfileWriteGroup& operator=(const CProfileWriteGroup&) = delete;
};

// The store behind the calls above, loaded from its default place on first use.
host::Preferences& ProfileStore();
// Loads the store from pszPath (its default place when null), dropping what it held. False when the
// file exists and cannot be read.
bool InitProfileStore(const char* pszPath);
