// The folders follow the XDG base-directory rules, so the game's files sit with every other program's.
#include "platform/host/HostPaths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <limits.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

    // Guards s_sResourcesOverride, which SetResourcesDir writes and ResourcesDir reads.
    std::mutex s_lock;
    std::string s_sResourcesOverride;

    // An empty string stays empty: a slash added to it would name the root folder.
    std::string WithSlash(std::string s)
    {
        if (!s.empty() && s.back() != '/')
            s += '/';
        return s;
    }

    // A relative HOME is passed over for the user database's entry, since paths built on it would
    // shift with the working directory. Empty when neither source gives a folder.
    std::string HomeDir()
    {
        const char* home = getenv("HOME");
        if (home && home[0] == '/')
            return home;
        struct passwd* pw = getpwuid(getuid());
        return pw && pw->pw_dir ? pw->pw_dir : "";
    }

    // Folds ASCII letters only, whatever the locale. Bytes compare unsigned, so those of UTF-8
    // characters sort after ASCII, and a name that is a prefix of another comes first: "Ab" before
    // "abc".
    int FoldedCompare(const std::string& a, const std::string& b)
    {
        size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; i++) {
            unsigned char ca = (unsigned char)a[i], cb = (unsigned char)b[i];
            if (ca >= 'A' && ca <= 'Z')
                ca = (unsigned char)(ca - 'A' + 'a');
            if (cb >= 'A' && cb <= 'Z')
                cb = (unsigned char)(cb - 'A' + 'a');
            if (ca != cb)
                return ca < cb ? -1 : 1;
        }
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
        return 0;
    }

} // namespace

bool MakeDirs(const std::string& dir)
{
    if (dir.empty())
        return false;
    std::string path;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 steps over a leading slash. "/a/b/" tries "/a", "/a/b" and then
        // "/a/b/", where the last one merely finds the folder already there.
        size_t next = dir.find('/', pos + 1);
        path = dir.substr(0, next);
        if (!path.empty() && mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
            fprintf(stderr, "host: cannot create folder '%s': %s\n", path.c_str(), strerror(errno));
            return false;
        }
        pos = next;
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so only this check proves
    // that a folder is there.
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string UserDir()
{
    const char* xdg = getenv("XDG_DATA_HOME");
    std::string base;
    // The XDG rules ignore a relative value.
    if (xdg && xdg[0] == '/')
        base = xdg;
    else {
        std::string home = HomeDir();
        if (home.empty())
            return "";
        base = home + "/.local/share";
    }
    std::string dir = WithSlash(base) + "LEXITROPE2/";
    // Runs on every call, so a folder deleted while the program runs is made again.
    if (!MakeDirs(dir))
        return "";
    return dir;
}

void SetResourcesDir(const char* dir)
{
    std::lock_guard<std::mutex> lock(s_lock);
    s_sResourcesOverride = dir ? dir : "";
}

std::string ProgramDir()
{
    char buf[PATH_MAX];
    // readlink writes no terminator; the byte held back leaves room for the one added below.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return "./";
    buf[n] = '\0';
    char* slash = strrchr(buf, '/');
    // Cutting after the last slash, not at it, drops the program's name but keeps the trailing
    // slash callers append to.
    if (slash)
        slash[1] = '\0';
    return buf;
}

std::string ResourcesDir()
{
    {
        // The lock covers only the override; the environment and disk checks below run without it.
        std::lock_guard<std::mutex> lock(s_lock);
        if (!s_sResourcesOverride.empty())
            return WithSlash(s_sResourcesOverride);
    }
    const char* env = getenv("LEXITROPE2_DATA");
    if (env && *env)
        return WithSlash(env);
    // An installed program (bin/lexitrope2) finds its resources in share/lexitrope2 of its prefix.
    std::string beside = ProgramDir() + "data/";
    std::string installed = ProgramDir() + "../share/lexitrope2/";
    struct stat st;
    // The installed folder is taken only if "data" is absent and MAIN.REZ is really there. If
    // neither is found, the path beside the program is returned without having been checked.
    if (stat(beside.c_str(), &st) != 0 && stat((installed + "MAIN.REZ").c_str(), &st) == 0)
        return installed;
    return beside;
}

bool ListDir(const std::string& dir, std::vector<DirEntry>* out)
{
    // Cleared before the folder is opened, so a failed call leaves an empty list, not the previous
    // one.
    out->clear();
    DIR* d = opendir(dir.c_str());
    if (!d)
        return false;
    std::string prefix = WithSlash(dir);
    while (struct dirent* e = readdir(d)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
            continue;
        DirEntry entry;
        entry.sName = e->d_name;
        struct stat st;
        // stat follows links, so a link to a folder lists as a folder.
        entry.bDirectory = stat((prefix + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        out->push_back(entry);
    }
    closedir(d);
    std::sort(out->begin(), out->end(), [](const DirEntry& a, const DirEntry& b) {
        // Names that differ only in case, such as "README" and "readme", fall back to byte order,
        // so the result doesn't depend on the order readdir gives.
        int c = FoldedCompare(a.sName, b.sName);
        return c != 0 ? c < 0 : a.sName < b.sName;
    });
    return true;
}

} // namespace host
