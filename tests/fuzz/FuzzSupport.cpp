// The shared helpers of the fuzz targets; see FuzzSupport.h.
#include "FuzzSupport.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace fuzz {

// Serves resource lookups from a map in memory and moves bytes between memory and disk for the
// fuzz targets. The scratch folder's path is shared state: the first write sets it, and the exit
// handler reads it to delete the folder.
bool MemRez::Get(const char* path, void** data, long* size, char** foundName, int* foundNameSize)
{
    auto it = items.find(path ? path : "");
    if (it == items.end())
        return false;
    // A name is allocated only when the caller's pointer is null, so a caller's own buffer stays
    // untouched. The size counts the terminator: "ab" gives 3.
    if (foundName && !*foundName) {
        size_t n = it->first.size() + 1;
        *foundName = new char[n];
        memcpy(*foundName, it->first.c_str(), n);
        if (foundNameSize)
            *foundNameSize = (int)n;
    }
    long n = (long)it->second.size();
    // An empty item still counts as found, but *data is left unwritten, so callers must go by the
    // size.
    if (!data || n == 0) {
        if (size)
            *size = n;
        return true;
    }
    char* buf = new char[n];
    memcpy(buf, it->second.data(), (size_t)n);
    *data = buf;
    if (size)
        *size = n;
    return true;
}

Bytes ReadFile(const std::string& path)
{
    Bytes out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return out;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        out.insert(out.end(), buf, buf + n);
    fclose(f);
    return out;
}

namespace {

    std::string s_sScratch;

    void RemoveScratch()
    {
        std::error_code ec;
        if (!s_sScratch.empty())
            std::filesystem::remove_all(s_sScratch, ec);
    }

} // namespace

std::string WriteScratchFile(const char* name, const uint8_t* data, size_t size)
{
    if (s_sScratch.empty()) {
        const char* base = getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/lexfuzz-XXXXXX";
        if (!mkdtemp(&templ[0]))
            abort();
        s_sScratch = templ;
        atexit(&RemoveScratch);
    }
    std::string path = s_sScratch + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    // Closing is part of the check, since buffered bytes may fail to reach the disk only then.
    if (!f || (size && fwrite(data, 1, size, f) != size) || fclose(f) != 0)
        abort();
    return path;
}

std::string FontPath()
{
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

} // namespace fuzz
