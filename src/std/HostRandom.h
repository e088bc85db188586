// The one seedable random source behind every random draw of the game (letters, power-ups, phrases,
// animations). A test seeds it to make draws repeatable; the game seeds it from the clock at start.
#pragma once
#include <cstdint>

namespace host {

// Seeds the source; the same seed always gives the same sequence.
void RandomSeed(uint32_t seed);

// The next 32 random bits.
uint32_t RandomNext();

// A uniform draw in [0, n); 0 when n is 0.
uint32_t RandomBelow(uint32_t n);

} // namespace host
