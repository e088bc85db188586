// Random identity bytes and the user's name; see HostSystem.h.
#include "core/host/HostSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <pwd.h>
#include <sys/random.h>
#include <unistd.h>

namespace host {

int KernelRandomBytes(void* buf, size_t n)
{
    unsigned char* p = (unsigned char*)buf;
    size_t got = 0;
    while (got < n) {
        // Reads of up to 256 bytes are never cut short once the pool is ready; longer ones may be.
        ssize_t r = getrandom(p + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        got += (size_t)r;
    }
    return 0;
}

bool RandomIdentityBytes(void* buf, size_t n)
{
    int err = KernelRandomBytes(buf, n);
    if (err != 0) {
        fprintf(stderr, "getrandom of %zu bytes failed: %s\n", n, strerror(err));
        return false;
    }
    return true;
}

bool SystemUserName(std::string* out)
{
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof(buf), &found) != 0 || !found)
        return false;
    std::string name = pw.pw_gecos ? pw.pw_gecos : "";
    name = name.substr(0, name.find(','));
    if (name.empty() && pw.pw_name)
        name = pw.pw_name;
    if (name.empty())
        return false;
    *out = name;
    return true;
}

} // namespace host
