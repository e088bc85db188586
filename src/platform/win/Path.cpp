// Path calls on POSIX. The resources folder is the host's (the game's built data folder); the
// user's folder follows the XDG base directory rules.
#include "platform/win/Path.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/HostPaths.h"

namespace {

// Copies text into buf when it fits with its terminator.
bool CopyOut(const std::string& text, char* buf, unsigned long size)
{
    // One extra byte is counted for the terminator, so a text of 5 characters needs a size of 6.
    // On failure buf is left as it was.
    if (!buf || text.size() + 1 > size)
        return false;
    memcpy(buf, text.c_str(), text.size() + 1);
    return true;
}

std::string WithoutTrailingSlash(std::string s)
{
    // The length test keeps a lone "/" whole: "/a//" becomes "/a", while "/" stays the root
    // instead of turning into an empty path.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

std::string Absolute(const char* path)
{
    // Joins text only: "." and ".." parts stay in the result, and a relative path comes back
    // unchanged when the current folder can't be read.
    if (path[0] == '/')
        return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof(cwd)))
        return path;
    return std::string(cwd) + "/" + path;
}

// "Volume:folder:file" -> "/folder/file": the volume is the root of the file system.
std::string FromColonPath(const char* path)
{
    // The caller must know that path holds a colon, because the walk starts there. The volume name
    // in front of it is dropped.
    const char* colon = strchr(path, ':');
    std::string out;
    for (const char* p = colon; *p; p++)
        out.push_back(*p == ':' ? '/' : *p);
    return out;
}

// Fills spec for noErr and fnfErr only; on -1 it keeps its old contents.
int ResolvePosix(const std::string& path, FSSpec* spec)
{
    struct stat st;
    if (path.empty() || path.size() >= sizeof(spec->m_szPath))
        return -1;
    std::string abs = Absolute(path.c_str());
    // Measured again because joining the current folder can make a short relative path too long
    // for the specification.
    if (abs.size() >= sizeof(spec->m_szPath))
        return -1;
    if (stat(abs.c_str(), &st) == 0) {
        memcpy(spec->m_szPath, abs.c_str(), abs.size() + 1);
        return noErr;
    }
    // ENOENT also comes back when a folder on the way is missing, so the parent has to be checked
    // before fnfErr can be reported.
    if (errno != ENOENT)
        return -1;
    // Missing, but its folder is there: a specification of a file about to be made.
    std::string folder = WithoutTrailingSlash(abs);
    // For "/new" the last slash is at 0 and cutting there would leave an empty name, so the root
    // is used. "/a/b" gives "/a".
    size_t slash = folder.rfind('/');
    folder = slash == 0 ? "/" : folder.substr(0, slash);
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    memcpy(spec->m_szPath, abs.c_str(), abs.size() + 1);
    return fnfErr;
}

void CopyPart(char* out, const char* from, size_t n)
{
    if (!out)
        return;
    // Cutting to 255 puts the terminator at index 255 at most, the last byte of a 256-byte output.
    if (n > 255)
        n = 255;
    memcpy(out, from, n);
    out[n] = 0;
}

} // namespace

bool GetResourcePath(const char* name, void* buf, int size)
{
    std::string path = WithoutTrailingSlash(host::ResourcesDir());
    if (name && *name) {
        path += "/";
        path += name;
    }
    struct stat st;
    // Checked before the '/' is added, since stat on a regular file's name with a trailing slash
    // fails.
    if (stat(path.c_str(), &st) != 0)
        return false;
    path += "/";
    // The sign test must come before the cast: a negative size would turn into a huge unsigned
    // one.
    return size > 0 && CopyOut(path, static_cast<char*>(buf), (unsigned long)size);
}

int PathToFSSpec(const char* path, FSSpec* spec)
{
    if (!path || !spec)
        return -1;
    int rc = ResolvePosix(path, spec);
    if (rc == noErr || rc == fnfErr)
        return rc;
    if (strchr(path, ':') && !strchr(path, '/')) {
        rc = ResolvePosix(FromColonPath(path), spec);
        if (rc == noErr || rc == fnfErr)
            return rc;
    }
    return -1;
}

int FSpLocationFromFullPath(short, const void* path, FSSpec* spec)
{
    if (!path || !spec)
        return -1;
    return ResolvePosix(static_cast<const char*>(path), spec);
}

bool FSSpecToFullPath(FSSpec* spec, char* buf, int size)
{
    if (!spec || size <= 0)
        return false;
    struct stat st;
    // A specification can name a file that was still to be made when it was filled, so existence
    // is tested at the time of this call.
    if (stat(spec->m_szPath, &st) != 0)
        return false;
    return CopyOut(spec->m_szPath, buf, (unsigned long)size);
}

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext)
{
    if (!path)
        path = "";
    char sep = strchr(path, '/') ? '/' : (strchr(path, '\\') ? '\\' : ':');
    const char* rest = path;
    if (path[0] == sep) {
        CopyPart(drive, "", 0);
    } else if (const char* first = strchr(path, sep)) {
        // The drive keeps its separator: "data/pics/a.bmp" splits into "data/", "pics/", "a" and
        // ".bmp".
        CopyPart(drive, path, (size_t)(first + 1 - path));
        rest = first + 1;
    }
    const char* lastSep = strrchr(rest, sep);
    const char* file = lastSep ? lastSep + 1 : rest;
    CopyPart(dir, rest, (size_t)(file - rest));
    // Searching from the file name on keeps dots in folder names out of it. The last dot counts:
    // "a.tar.gz" gives "a.tar" and ".gz".
    const char* dot = strrchr(file, '.');
    if (dot) {
        CopyPart(fname, file, (size_t)(dot - file));
        CopyPart(ext, dot, strlen(dot));
    } else {
        CopyPart(fname, file, strlen(file));
        CopyPart(ext, "", 0);
    }
}

unsigned long GetTempPath(unsigned long size, char* buf)
{
    const char* tmp = getenv("TMPDIR");
    std::string path = WithoutTrailingSlash(tmp && *tmp ? tmp : "/tmp");
    return CopyOut(path, buf, size) ? path.size() : 0;
}

unsigned long GetWindowsDirectory(char* buf, unsigned long size)
{
    std::string path = "/usr";
    return CopyOut(path, buf, size) ? path.size() : 0;
}

unsigned long GetAppSupportPath(char* buf, unsigned long size)
{
    std::string path;
    const char* xdg = getenv("XDG_DATA_HOME");
    const char* home = getenv("HOME");
    // A relative XDG_DATA_HOME is passed over, as the XDG rules ask, and HOME is tried next.
    if (xdg && xdg[0] == '/')
        path = xdg;
    else if (home && *home)
        path = std::string(home) + "/.local/share";
    else
        return 0;
    path = WithoutTrailingSlash(path);
    // The folder is made before the copy, so it may exist afterwards even when 0 is returned for a
    // small buffer.
    if (!host::MakeDirs(path))
        return 0;
    return CopyOut(path, buf, size) ? path.size() : 0;
}

unsigned long GetCurrentDirectory(unsigned long size, char* buf)
{
    char cwd[4096];
    if (!getcwd(cwd, sizeof(cwd)))
        return 0;
    std::string path(cwd);
    // A result of size or more means that nothing was written: "/home" returns 5 with a 6-byte
    // buffer, but 6 with a 5-byte one.
    if (!CopyOut(path, buf, size))
        return path.size() + 1;
    return path.size();
}

unsigned long GetFullPathName(const char* name, unsigned long size, char* buf, char** filePart)
{
    if (!name || !*name)
        return 0;
    std::string path = Absolute(name);
    if (!CopyOut(path, buf, size))
        return path.size() + 1;
    // filePart is set only after a successful copy. A name ending in '/' leaves it pointing at the
    // empty text at the end.
    if (filePart) {
        char* slash = strrchr(buf, '/');
        *filePart = slash ? slash + 1 : buf;
    }
    return path.size();
}
