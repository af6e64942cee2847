// The last step of every frame: the 32-bit path adds a noise scaled to each
// value's float exponent and rounds to float; the 64-bit path stores the
// doubles. Both step each generator once per frame, so the input guard sees
// the same sequence whichever path the host uses.
#pragma once

#include <cmath>
#include <cstdint>

#include "chain_math.h"
#include "engine_state.h"
#include "generator.h"

namespace keldarro {

constexpr double kDitherCentre = 2147483647.0;
constexpr double kDitherScale = 5.5e-36;
constexpr int kDitherExponentOffset = 62;

// The base-2 exponent the value will have as a float (frexp convention; 0 for
// 0). Taken after rounding to float: a double just below 1.0 that rounds up
// to 1.0f gets the exponent of 1.0f.
inline int floatExponent(double z) {
  const double rounded = static_cast<double>(static_cast<float>(z));
  if (!std::isfinite(rounded)) return 0;  // the sum stays non-finite anyway
  int e = 0;
  std::frexp(rounded, &e);
  return e;
}

// Adds about ±0.91 of a float ulp of noise and steps the generator.
inline double dither(double z, uint32_t& generator) {
  const int e = floatExponent(z);
  generator = xorshiftStep(generator);
  return z + chain_math::powerOfTwo(e + kDitherExponentOffset) *
                 ((static_cast<double>(generator) - kDitherCentre) * kDitherScale);
}

inline void storeFrame(EngineState& s, double zL, double zR, float& outL, float& outR) {
  zL = dither(zL, s.ditherSeedL);
  zR = dither(zR, s.ditherSeedR);
  outL = static_cast<float>(zL);
  outR = static_cast<float>(zR);
}

inline void storeFrame(EngineState& s, double zL, double zR, double& outL, double& outR) {
  s.ditherSeedL = xorshiftStep(s.ditherSeedL);
  s.ditherSeedR = xorshiftStep(s.ditherSeedR);
  outL = zL;
  outR = zR;
}

}  // namespace keldarro
