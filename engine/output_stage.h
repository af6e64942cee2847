// The last step of every frame: the 32-bit path adds a noise scaled to each
// value's float exponent and rounds to float; the 64-bit path stores the
// doubles. Both step each generator once per frame, so the input guard sees
// the same sequence whichever path the host uses.
#pragma once

#include <cstdint>

#include "generator.h"
#include "stereo_value.h"

namespace keldarro {

constexpr double kDitherCentre = 2147483647.0;
constexpr double kDitherScale = 5.5e-36;
constexpr int kDitherExponentOffset = 62;

// 2^(e + 62) per lane, where e is the base-2 exponent (frexp convention, 0
// for 0) that the value has once rounded to float. Read straight from the
// bits of the rounded value widened back to double: every float, subnormal
// ones included, is a normal double, so its exponent field is e + 1022. Zero
// and non-finite values take e = 0 (a non-finite sum stays non-finite
// whatever the noise).
KELDARRO_ALWAYS_INLINE StereoValue ditherScale(__m128 rounded) {
  const __m128i bits = _mm_castpd_si128(_mm_cvtps_pd(rounded));
  const __m128i field = _mm_and_si128(_mm_srli_epi64(bits, 52), _mm_set_epi32(0, 0x7ff, 0, 0x7ff));
  const __m128i special = _mm_or_si128(_mm_cmpeq_epi32(field, _mm_setzero_si128()),
                                       _mm_cmpeq_epi32(field, _mm_set_epi32(0, 0x7ff, 0, 0x7ff)));
  const __m128i unitField = _mm_set_epi32(0, 1022, 0, 1022);
  const __m128i exponentField = _mm_or_si128(_mm_and_si128(special, unitField), _mm_andnot_si128(special, field));
  // 2^(e + 62) has the exponent field (e + 62) + 1023 = field + 63.
  const __m128i scaleField = _mm_add_epi32(exponentField, _mm_set_epi32(0, 63, 0, 63));
  return {_mm_castsi128_pd(_mm_slli_epi64(scaleField, 52))};
}

// The largest finite float. An output gain far above 1 takes finite values
// beyond it, which rounding would turn into infinities; they stay at this
// magnitude instead, as finite as the 64-bit path keeps them.
constexpr double kLargestFloat = 3.4028234663852886e38;

// Adds about ±0.91 of a float ulp of noise to each lane after stepping the
// generators, and rounds to float.
KELDARRO_ALWAYS_INLINE __m128 ditherToFloat(StereoValue z, GeneratorPair& generators);

// The same with generators that have already been stepped for this frame.
KELDARRO_ALWAYS_INLINE __m128 ditherSteppedToFloat(StereoValue z, GeneratorPair generators) {
  const StereoValue scale = ditherScale(_mm_cvtpd_ps(z.v));
  const StereoValue noise = scale * ((asDoubles(generators) - both(kDitherCentre)) * both(kDitherScale));
  return _mm_cvtpd_ps(clampTo(z + noise, -kLargestFloat, kLargestFloat).v);
}

KELDARRO_ALWAYS_INLINE __m128 ditherToFloat(StereoValue z, GeneratorPair& generators) {
  generators = xorshiftStep(generators);
  return ditherSteppedToFloat(z, generators);
}

KELDARRO_ALWAYS_INLINE void storeRounded(__m128 rounded, float& outL, float& outR) {
  _mm_store_ss(&outL, rounded);
  _mm_store_ss(&outR, _mm_shuffle_ps(rounded, rounded, _MM_SHUFFLE(1, 1, 1, 1)));
}

KELDARRO_ALWAYS_INLINE void storeFrame(StereoValue z, GeneratorPair& generators, float& outL, float& outR) {
  storeRounded(ditherToFloat(z, generators), outL, outR);
}

// Stores a frame whose generator step the caller has already taken.
KELDARRO_ALWAYS_INLINE void storeSteppedFrame(StereoValue z, GeneratorPair stepped, float& outL, float& outR) {
  storeRounded(ditherSteppedToFloat(z, stepped), outL, outR);
}

KELDARRO_ALWAYS_INLINE void storeSteppedFrame(StereoValue z, GeneratorPair, double& outL, double& outR) {
  outL = leftOf(z);
  outR = rightOf(z);
}

KELDARRO_ALWAYS_INLINE void storeFrame(StereoValue z, GeneratorPair& generators, double& outL, double& outR) {
  generators = xorshiftStep(generators);
  outL = leftOf(z);
  outR = rightOf(z);
}

}  // namespace keldarro
