// The per-channel xorshift generators that feed the input guard and the dither.
#pragma once

#include <cstdint>

#include "engine/seed_draw.h"
#include "engine/sound_constants.h"
#include "engine/stereo_value.h"
#include "engine/word_lanes.h"

namespace keldarro {

// One step of the 32-bit xorshift with shifts 13, 17, 5. Maps every nonzero
// state to a nonzero state, so a seeded generator never sticks at 0.
constexpr uint32_t xorshiftStep(uint32_t state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// The xorshift is linear over the bits (shifts and exclusive ors only), so n
// steps of it are one fixed linear map: the exclusive or of the images of
// the state's set bits. A leap table holds that map for one n, as the images
// of every value of each of the state's eight nibbles.
struct LeapTable {
  uint32_t nibbles[8][16];
};

constexpr uint32_t leap(uint32_t state, const LeapTable& table) {
  uint32_t result = 0;
  for (int nibble = 0; nibble < 8; ++nibble) result ^= table.nibbles[nibble][(state >> (4 * nibble)) & 15];
  return result;
}

// The table of the map that sends each bit to its image.
constexpr LeapTable leapTableOf(const uint32_t (&images)[32]) {
  LeapTable table = {};
  for (int nibble = 0; nibble < 8; ++nibble)
    for (int value = 0; value < 16; ++value)
      for (int b = 0; b < 4; ++b)
        if (value & (1 << b)) table.nibbles[nibble][value] ^= images[4 * nibble + b];
  return table;
}

// Leaps of 1, 2, 4, ... 2^15 steps, each the one before taken twice.
constexpr int kLeapTables = 16;
constexpr int32_t kLongestLeap = (1 << kLeapTables) - 1;
struct LeapTables {
  LeapTable by[kLeapTables];
};
constexpr LeapTables leapTables() {
  LeapTables tables = {};
  uint32_t images[32] = {};
  for (int bit = 0; bit < 32; ++bit) images[bit] = xorshiftStep(UINT32_C(1) << bit);
  for (int p = 0; p < kLeapTables; ++p) {
    tables.by[p] = leapTableOf(images);
    for (int bit = 0; bit < 32; ++bit) images[bit] = leap(images[bit], tables.by[p]);
  }
  return tables;
}
inline constexpr LeapTables kLeaps = leapTables();

// `steps` xorshift steps at once, for 0 to kLongestLeap steps, a table for
// each set bit of the count: the state's bits go through integer registers,
// not the signal's vector units.
constexpr uint32_t leapBy(uint32_t state, int32_t steps) {
  for (uint32_t rest = static_cast<uint32_t>(steps); rest != 0; rest &= rest - 1)
    state = leap(state, kLeaps.by[__builtin_ctz(rest)]);
  return state;
}

// Seeds below kMinimumSeed are redrawn; with rand()-sized draws only a draw
// of 0 ever lands there, so every seed ends up in the upper half of the
// 32-bit range.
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
  WordLanes states;
};

inline GeneratorPair generatorPair(uint32_t left, uint32_t right) { return {lowWordsOf(left, right)}; }
inline uint32_t leftOf(GeneratorPair g) { return firstWordOf(g.states); }
inline uint32_t rightOf(GeneratorPair g) { return secondWordOf(g.states); }

inline GeneratorPair xorshiftStep(GeneratorPair g) {
  WordLanes s = g.states;
  s = s ^ shiftedLeft<13>(s);
  s = s ^ shiftedRight<17>(s);
  s = s ^ shiftedLeft<5>(s);
  return {s};
}

// A frame's two states in eight bytes, the low pair of a register's lanes,
// as a run's buffer holds them for the dither.
struct PackedGenerators {
  uint32_t left, right;
};

inline void pack(PackedGenerators& to, WordLanes states) { storeLowHalf(&to, states); }
inline GeneratorPair unpacked(const PackedGenerators& from) { return {loadLowHalf(&from)}; }

// Out of line: the signal path calls it where few of its values are live.
__attribute__((noinline)) inline GeneratorPair leapBy(GeneratorPair g, int32_t steps) {
  return generatorPair(leapBy(leftOf(g), steps), leapBy(rightOf(g), steps));
}

// Both states as exact non-negative doubles: flip the top bit to make them
// signed, convert, and add 2^31 back.
inline StereoValue asDoubles(GeneratorPair g) {
  const WordLanes flipped = g.states ^ allWords(0x80000000u);
  return lowWordsAsSigned(flipped) + both(2147483648.0);
}

}  // namespace keldarro
