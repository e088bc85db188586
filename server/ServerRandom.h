// The random values that guard what a client must not guess: seat tokens, session and player IDs.
// They come from the kernel's random source (getrandom(2)), each drawn afresh, so that no value a
// client sees tells anything about another. Callable from any thread.
#pragma once
#include <cstddef>
#include <cstdint>

namespace lexserver {

// Fills out with n random bytes; false (out unspecified) when the kernel gives none.
bool ServerRandomBytes(void* out, size_t n);

// One random 64-bit value into *out; false when the kernel gives none.
bool ServerRandom64(uint64_t* out);

} // namespace lexserver
