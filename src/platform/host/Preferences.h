// The game's preferences: options, profiles and settings stored as text under "section:key" names
// in one file, $XDG_CONFIG_HOME/lexitrope2/preferences. Every change is written to disk at once,
// through a temporary file that replaces the old one, so a crash or a full disk never leaves a
// half-written file where a good one was; changes made inside a group (a profile, the options, a
// score cache) go out together as one such rewrite when the group ends.
#pragma once
#include <map>
#include <string>
#include <sys/types.h>

namespace host {

class Preferences {
public:
    // The write(2) the store uses; tests put a failing one in its place.
    typedef ssize_t (*WriteFn)(int fd, const void* p, size_t n);
    // The rename(2) that puts a new file in place; tests count the rewrites through it.
    typedef int (*RenameFn)(const char* from, const char* to);

    Preferences();
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // Loads the file at pszPath (DefaultPath() when null). A missing file is an empty store; lines
    // that cannot be read are skipped. False when the file exists and cannot be read at all: the
    // store then lives in memory only and never writes over that file.
    bool Init(const char* pszPath = nullptr);
    void Term();

    // The stored text of a key, false when there is none.
    bool Get(const std::string& sKey, std::string* psValue) const;
    // Stores a value and writes the whole store to disk. False when the file could not be replaced:
    // the old file is then untouched and the value is kept in memory, to go out with the next write.
    // Inside a group the value is only stored (true), and goes out when the group ends.
    bool Set(const std::string& sKey, const std::string& sValue);
    // Groups nest; the outermost EndGroup writes every change made since its BeginGroup in one
    // rewrite. EndGroup is false when that write failed (the changes stay in memory, as for Set).
    // Term writes what an open group still holds.
    void BeginGroup();
    bool EndGroup();
    bool InGroup() const { return m_nGroupDepth > 0; }
    size_t GetCount() const { return m_map.size(); }
    const std::string& GetPath() const { return m_sPath; }

    void SetWriteTap(WriteFn fn);
    void SetRenameTap(RenameFn fn);

    // $XDG_CONFIG_HOME/lexitrope2/preferences, or ~/.config/lexitrope2/preferences when that is
    // unset or not an absolute path.
    static std::string DefaultPath();

    // One line holds escaped key '=' escaped value. Backslash, '=', line feed, carriage return and
    // the other control bytes are written as \\, \=, \n, \r and \xHH; every other byte as it is.
    static std::string Escape(const std::string& s);
    // False for a text that is not a valid escaped form (a lone backslash, an unknown escape).
    static bool Unescape(const std::string& s, std::string* pOut);

private:
    void Clear();
    bool Load();
    bool ParseLine(const std::string& sLine);
    bool Save();

    std::string m_sPath;
    std::map<std::string, std::string> m_map; // sorted, so the file reads the same after every write
    WriteFn m_pfnWrite;
    RenameFn m_pfnRename;
    int m_nGroupDepth; // open groups; changes wait for the outermost to end
    bool m_bDirty; // a change that has not reached the disk yet
    bool m_bKeepFile; // the file could not be read, so it must not be replaced
};

} // namespace host
