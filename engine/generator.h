// The per-channel xorshift generators that feed the input guard and the dither.
#pragma once

#include <cstdint>

#include "engine.h"

namespace keldarro {

// One step of the 32-bit xorshift with shifts 13, 17, 5. Maps every nonzero
// state to a nonzero state, so a seeded generator never sticks at 0.
inline uint32_t xorshiftStep(uint32_t state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// Seeds below this are redrawn; with rand()-sized draws only a draw of 0 ever
// lands here, so every seed ends up in the upper half of the 32-bit range.
constexpr uint32_t kMinimumSeed = 16386;

// Draws one generator seed: each draw v gives v × (2^32 − 1) mod 2^32, and a
// result below kMinimumSeed is drawn again.
inline uint32_t drawSeed(const SeedDraw& draw) {
  uint32_t seed = 0;
  do {
    seed = static_cast<uint32_t>(draw()) * UINT32_C(4294967295);
  } while (seed < kMinimumSeed);
  return seed;
}

}  // namespace keldarro
