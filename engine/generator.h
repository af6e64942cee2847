// The per-channel xorshift generators that feed the input guard and the dither.
#pragma once

#include <cstdint>

#include "engine.h"
#include "stereo_value.h"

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

// Both channels' generators in the two low 32-bit lanes of one register,
// stepped together with the same shifts.
struct GeneratorPair {
  __m128i states;
};

inline GeneratorPair generatorPair(uint32_t left, uint32_t right) {
  return {_mm_set_epi32(0, 0, static_cast<int32_t>(right), static_cast<int32_t>(left))};
}
inline uint32_t leftOf(GeneratorPair g) { return static_cast<uint32_t>(_mm_cvtsi128_si32(g.states)); }
inline uint32_t rightOf(GeneratorPair g) {
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(g.states, 4)));
}

inline GeneratorPair xorshiftStep(GeneratorPair g) {
  __m128i s = g.states;
  s = _mm_xor_si128(s, _mm_slli_epi32(s, 13));
  s = _mm_xor_si128(s, _mm_srli_epi32(s, 17));
  s = _mm_xor_si128(s, _mm_slli_epi32(s, 5));
  return {s};
}

// Both states as exact non-negative doubles: flip the top bit to make them
// signed, convert, and add 2^31 back.
inline StereoValue asDoubles(GeneratorPair g) {
  const __m128i flipped = _mm_xor_si128(g.states, _mm_set1_epi32(static_cast<int32_t>(0x80000000u)));
  return {_mm_add_pd(_mm_cvtepi32_pd(flipped), _mm_set1_pd(2147483648.0))};
}

}  // namespace keldarro
