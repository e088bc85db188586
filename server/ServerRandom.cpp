/*
 * Draws bytes from the kernel through the host layer and builds a 64-bit value from eight of them;
 * a failed draw is logged and returned as false, never replaced by other values.
 */
#include "ServerRandom.h"

#include <cstdio>
#include <cstring>

#include "core/host/HostSystem.h"

namespace lexserver {

bool ServerRandomBytes(void* out, size_t n)
{
    int err = host::KernelRandomBytes(out, n);
    if (err != 0) {
        fprintf(stderr, "lexitrope2-server: getrandom of %zu bytes failed: %s\n", n, strerror(err));
        return false;
    }
    return true;
}

bool ServerRandom64(uint64_t* out)
{
    unsigned char b[8];
    if (!ServerRandomBytes(b, sizeof(b)))
        return false;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | b[i];
    *out = v;
    return true;
}

} // namespace lexserver
