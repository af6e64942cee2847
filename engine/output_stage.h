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

// 2^(e + 62) per lane, where e is the base-2 exponent (frexp convention, 0
// for 0) that the value has once rounded to float. Every float, subnormal
// ones included, widens to a normal double, whose exponent bits alone are
// the power 2^(e − 1); times 2^63 that is 2^(e + 62), exactly. Zero and
// non-finite values (their exponent bits give 0 and infinity) take e = 0 (a
// non-finite sum stays non-finite whatever the noise). Only floating-point
// operations: moving between the integer and the floating-point side of the
// register file costs latency that the whole frame waits for.
KELDARRO_ALWAYS_INLINE StereoValue ditherScale(__m128 rounded) {
  const __m128d exponentBits = _mm_castsi128_pd(_mm_set1_epi64x(0x7ff0000000000000LL));
  const __m128d power = _mm_and_pd(_mm_cvtps_pd(rounded), exponentBits);
  const StereoValue scale = {_mm_mul_pd(power, _mm_set1_pd(0x1p63))};
  // Every other float gives a scale from 2^-86 to 2^190.
  const StereoMask special = {_mm_or_pd(_mm_cmplt_pd(scale.v, _mm_set1_pd(0x1p-100)),
                                        _mm_cmpgt_pd(scale.v, _mm_set1_pd(0x1p200)))};
  return select(special, both(0x1p62), scale);
}

// The largest finite float. An output gain far above 1 takes finite values
// beyond it, which rounding would turn into infinities; they stay at this
// magnitude instead, as finite as the 64-bit path keeps them.
constexpr double kLargestFloat = 3.4028234663852886e38;

// A frame's dither noise before its scale: (state − 2147483647) · 5.5e-36 per
// lane. The state with its top bit flipped converts to state − 2^31 exactly,
// and state − 2147483647 is that plus 1: whole numbers far below 2^53, so
// every step is exact and the value the one of the formula.
KELDARRO_ALWAYS_INLINE StereoValue ditherNoise(GeneratorPair stepped) {
  const __m128i flipped = _mm_xor_si128(stepped.states, _mm_set1_epi32(static_cast<int32_t>(0x80000000u)));
  const StereoValue centred = StereoValue{_mm_cvtepi32_pd(flipped)} + both(2147483648.0 - kDitherCentre);
  return centred * both(kDitherScale);
}

// Adds about ±0.91 of a float ulp of noise to each lane and rounds to float.
KELDARRO_ALWAYS_INLINE __m128 ditherToFloat(StereoValue z, GeneratorPair stepped) {
  const StereoValue scale = ditherScale(_mm_cvtpd_ps(z.v));
  return _mm_cvtpd_ps(clampTo(z + scale * ditherNoise(stepped), -kLargestFloat, kLargestFloat).v);
}

KELDARRO_ALWAYS_INLINE void storeRounded(__m128 rounded, float& outL, float& outR) {
  _mm_store_ss(&outL, rounded);
  _mm_store_ss(&outR, _mm_shuffle_ps(rounded, rounded, _MM_SHUFFLE(1, 1, 1, 1)));
}

// Two consecutive frames at once: both rounded, then each channel's pair
// stored with one instruction.
KELDARRO_ALWAYS_INLINE void storeSteppedFrames(StereoValue z0, GeneratorPair stepped0, StereoValue z1,
                                               GeneratorPair stepped1, float* outL, float* outR) {
  const __m128 frames = _mm_movelh_ps(ditherToFloat(z0, stepped0), ditherToFloat(z1, stepped1));
  const __m128 channels = _mm_shuffle_ps(frames, frames, _MM_SHUFFLE(3, 1, 2, 0));
  _mm_storel_pi(reinterpret_cast<__m64*>(outL), channels);
  _mm_storeh_pi(reinterpret_cast<__m64*>(outR), channels);
}

// Stores a frame whose generator step the caller has already taken; the
// 64-bit path stores the values as they are and has no use for it.
KELDARRO_ALWAYS_INLINE void storeSteppedFrame(StereoValue z, GeneratorPair stepped, float& outL, float& outR) {
  storeRounded(ditherToFloat(z, stepped), outL, outR);
}

KELDARRO_ALWAYS_INLINE void storeSteppedFrame(StereoValue z, GeneratorPair, double& outL, double& outR) {
  outL = leftOf(z);
  outR = rightOf(z);
}

// One frame taken alone: steps the generators, then stores.
template <typename Sample>
KELDARRO_ALWAYS_INLINE void storeFrame(StereoValue z, GeneratorPair& generators, Sample& outL, Sample& outR) {
  generators = xorshiftStep(generators);
  storeSteppedFrame(z, generators, outL, outR);
}

}  // namespace keldarro
