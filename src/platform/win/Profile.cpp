// The key is formed with bounded formatting, so a long section or key is cut rather than written
// past the key buffer; the default is copied with the same bound.
#include "platform/win/Profile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/Preferences.h"
#include "platform/win/WinUtils.h"

namespace {

host::Preferences s_store;
// Records that a load was tried, not that it worked.
bool s_bLoaded = false;

bool FormKey(const char* section, const char* key, std::string* out)
{
    if (!section || !key)
        return false;
    // Reads and writes cut a name in the same way, so a long one still finds its value; names that
    // differ only after the first 63 characters share one entry.
    char buf[kProfileKeyMax + 1];
    snprintf(buf, sizeof(buf), "%s:%s", section, key);
    *out = buf;
    return true;
}

int CopyDefault(const char* def, char* buf, int size)
{
    qor_strncpy(buf, def ? def : "", (unsigned long)size);
    // Measures the buffer rather than def, so a cut default reports its cut length.
    return (int)strlen(buf);
}

bool ParseInt(const std::string& s, int* out)
{
    const char* p = s.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but doesn't clear it on success, so an older ERANGE would
    // reject a good number.
    errno = 0;
    long v = strtol(p, &end, 10);
    if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    // Blanks may follow the digits but nothing else may: "12 " reads as 12, while "12abc" and an
    // empty text fail.
    while (*end == ' ' || *end == '\t')
        end++;
    if (*end)
        return false;
    *out = (int)v;
    return true;
}

} // namespace

host::Preferences& ProfileStore()
{
    if (!s_bLoaded)
        InitProfileStore(nullptr);
    return s_store;
}

bool InitProfileStore(const char* pszPath)
{
    // Set before loading, so ProfileStore neither retries a failed load on each call nor replaces
    // a store loaded from a given path with the default one.
    s_bLoaded = true;
    s_store.Term();
    return s_store.Init(pszPath);
}

void BeginProfileWriteGroup()
{
    ProfileStore().BeginGroup();
}

bool EndProfileWriteGroup()
{
    return ProfileStore().EndGroup();
}

int GetPrivateProfileString(
    const char* section, const char* key, const char* def, char* buf, int size, const char* /*file*/)
{
    if (!buf || size < 1)
        return 0;
    std::string sKey, sValue;
    // A value too long for buf yields the default, not a cut value. One with an inner NUL does
    // too, as a C string would show only its first part.
    if (FormKey(section, key, &sKey) && ProfileStore().Get(sKey, &sValue) && sValue.size() < (size_t)size
        && !memchr(sValue.data(), 0, sValue.size())) {
        memcpy(buf, sValue.c_str(), sValue.size() + 1);
        return (int)sValue.size();
    }
    return CopyDefault(def, buf, size);
}

int GetPrivateProfileInt(const char* section, const char* key, int def, const char* /*file*/)
{
    std::string sKey, sValue;
    int v;
    if (FormKey(section, key, &sKey) && ProfileStore().Get(sKey, &sValue) && ParseInt(sValue, &v))
        return v;
    return def;
}

int WritePrivateProfileString(const char* section, const char* key, const char* value, const char* /*file*/)
{
    std::string sKey;
    if (!value || !FormKey(section, key, &sKey)) {
        fprintf(stderr, "profile: nothing stored for %s:%s (%s)\n", section ? section : "(null)",
            key ? key : "(null)", value ? "bad name" : "null value");
        return 0;
    }
    return ProfileStore().Set(sKey, value) ? 1 : 0;
}
