#include "ServerRandom.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/random.h>
#include <sys/types.h>

namespace lexserver {

bool ServerRandomBytes(void* out, size_t n)
{
    unsigned char* p = (unsigned char*)out;
    size_t got = 0;
    while (got < n) {
        // Reads of up to 256 bytes are never cut short once the pool is ready; longer ones may be.
        ssize_t r = getrandom(p + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            fprintf(stderr, "lexitrope2-server: getrandom of %zu bytes failed: %s\n", n, strerror(errno));
            return false;
        }
        got += (size_t)r;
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
