// xorshift64*: small, fast and good enough for a game; guarded by a mutex because network workers
// may draw too (connection ids, back-off jitter).
#include "std/HostRandom.h"

#include <mutex>

namespace host {
namespace {

std::mutex s_lock;
uint64_t s_state = 0x9E3779B97F4A7C15ull;

} // namespace

void RandomSeed(uint32_t seed)
{
    std::lock_guard<std::mutex> g(s_lock);
    // Spread the 32-bit seed over the 64-bit state; the state must never be zero.
    s_state = ((uint64_t)seed << 32 | (seed ^ 0xA5A5A5A5u)) * 0x2545F4914F6CDD1Dull + 1;
    if (s_state == 0)
        s_state = 0x9E3779B97F4A7C15ull;
}

uint32_t RandomNext()
{
    std::lock_guard<std::mutex> g(s_lock);
    uint64_t x = s_state;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    s_state = x;
    return (uint32_t)((x * 0x2545F4914F6CDD1Dull) >> 32);
}

uint32_t RandomBelow(uint32_t n)
{
    if (n == 0)
        return 0;
    return (uint32_t)(((uint64_t)RandomNext() * n) >> 32);
}

} // namespace host
