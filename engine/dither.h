// The last step of every frame: the 32-bit path adds a noise scaled to each
// value's float exponent and rounds to float; the 64-bit path stores the
// doubles. Both step each generator once per frame, so the input guard sees
// the same sequence whichever path the host uses.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/generator.h"
#include "engine/sound_constants.h"
#include "engine/stereo_value.h"

namespace keldarro {

// 2^(e − 1) per lane, where e is the base-2 exponent (frexp convention) that
// the value has once rounded to float; the noise comes scaled by 2^63 (see
// ditherNoise), so that the two make the 2^(e + 62) of the dither. Every
// float, subnormal ones included, widens to a normal double, whose exponent
// bits alone are that power. Zero and non-finite values (their exponent bits
// give 0 and infinity) take e = 0, the power 0.5 (a non-finite sum stays
// non-finite whatever the noise). Only floating-point operations: moving
// between the integer and the floating-point side of the register file costs
// latency that the whole frame waits for.
KELDARRO_ALWAYS_INLINE StereoValue exponentBitsOf(StereoValue x) { return keepBits(x, 0x7ff0000000000000ULL); }

template <typename Pick = LogicalPick>
KELDARRO_ALWAYS_INLINE StereoValue ditherPower(__m128 rounded) {
  const StereoValue power = exponentBitsOf(widenFloatPair(rounded));
  // Every other float gives a power from 2^-150 to 2^127.
  const StereoMask special = lessThan(power, both(0x1p-163)) | greaterThan(power, both(0x1p137));
  return select<Pick>(special, both(0.5), power);
}

// The largest finite float. An output gain far above 1 takes finite values
// beyond it, which rounding would turn into infinities; they stay at this
// magnitude instead, as finite as the 64-bit path keeps them.
constexpr double kLargestFloat = 3.4028234663852886e38;

// A frame's dither noise, (state − 2147483647) · 5.5e-36 per lane, times
// 2^63. The state in the low half of a double with the exponent of 2^52 is
// 2^52 + state exactly, and state − 2147483647 follows exactly: whole numbers
// below 2^53. The factor 2^63 goes with the constant, which scales the
// rounded product exactly, and the power of two that the noise meets then
// scales it exactly again: the value of the formula, 5.5e-36 and 2^(e + 62)
// applied one after the other.
KELDARRO_ALWAYS_INLINE StereoValue ditherNoise(GeneratorPair stepped) {
  const StereoValue biased = asDoubleBits(interleaveLow(stepped.states, allWords(0x43300000u)));
  const StereoValue centred = biased - both(0x1p52 + kDitherCentre);
  return centred * both(kDitherScale * 0x1p63);
}

// Adds about ±0.91 of a float ulp of noise to each lane and rounds to float.
template <typename Pick = LogicalPick>
KELDARRO_ALWAYS_INLINE __m128 ditherToFloat(StereoValue z, GeneratorPair stepped) {
  const StereoValue power = ditherPower<Pick>(roundToFloatPair(z));
  return roundToFloatPair(clampTo(z + power * ditherNoise(stepped), -kLargestFloat, kLargestFloat));
}

KELDARRO_ALWAYS_INLINE void storeRounded(__m128 rounded, float& outL, float& outR) {
  _mm_store_ss(&outL, rounded);
  _mm_store_ss(&outR, _mm_shuffle_ps(rounded, rounded, _MM_SHUFFLE(1, 1, 1, 1)));
}

// Two consecutive rounded frames, each channel's pair stored with one
// instruction.
KELDARRO_ALWAYS_INLINE void storeRoundedPair(__m128 first, __m128 second, float* outL, float* outR) {
  const __m128 frames = _mm_movelh_ps(first, second);
  const __m128 channels = _mm_shuffle_ps(frames, frames, _MM_SHUFFLE(3, 1, 2, 0));
  _mm_storel_pi(reinterpret_cast<__m64*>(outL), channels);
  _mm_storeh_pi(reinterpret_cast<__m64*>(outR), channels);
}

// Two consecutive frames at once: both rounded, then stored as a pair.
template <typename Pick = LogicalPick>
KELDARRO_ALWAYS_INLINE void storeSteppedFrames(StereoValue z0, GeneratorPair stepped0, StereoValue z1,
                                               GeneratorPair stepped1, float* outL, float* outR) {
  storeRoundedPair(ditherToFloat<Pick>(z0, stepped0), ditherToFloat<Pick>(z1, stepped1), outL, outR);
}

// The float exponent after rounding without the round trip through float,
// for values whose float is normal and far from overflow: 2^-126 <= |z| <
// 2^127, where the rounding to float keeps 24 significant bits. With P =
// 2^(e − 1) for the double's own exponent, the float rounds up into the next
// binade exactly where |z| >= 2P − P · 2^-24 (at the tie the largest float
// of the binade is odd and rounds up too), which is where |z| + P · 2^-24
// reaches 2P; below that the sum is a double of the same binade and exact.
// Nor can the noise take such a value beyond the largest float: no clamp.
// Notes the power of two of the double's own exponent in `smallest` and
// `largest`, and returns it.
KELDARRO_ALWAYS_INLINE StereoValue notePower(StereoValue z, StereoValue& smallest, StereoValue& largest) {
  const StereoValue power = exponentBitsOf(z);
  smallest = minOf(power, smallest);
  largest = maxOf(power, largest);
  return power;
}

KELDARRO_ALWAYS_INLINE StereoValue normalDitherPower(StereoValue z, StereoValue& smallest, StereoValue& largest) {
  const StereoValue power = notePower(z, smallest, largest);
  return exponentBitsOf(absOf(z) + power * both(0x1p-24));
}

// A frame as ditherToFloat rounds it, where every value is in the range
// above; `smallest` and `largest` take the lowest and the highest power of
// two among them, for the caller to check that they were.
KELDARRO_ALWAYS_INLINE __m128 normalDitherToFloat(StereoValue z, GeneratorPair stepped, StereoValue& smallest,
                                                  StereoValue& largest) {
  return roundToFloatPair(z + normalDitherPower(z, smallest, largest) * ditherNoise(stepped));
}

// Two consecutive frames so, stored as storeSteppedFrames stores them.
KELDARRO_ALWAYS_INLINE void storeNormalFrames(StereoValue z0, GeneratorPair stepped0, StereoValue z1,
                                              GeneratorPair stepped1, float* outL, float* outR,
                                              StereoValue& smallest, StereoValue& largest) {
  storeRoundedPair(normalDitherToFloat(z0, stepped0, smallest, largest),
                   normalDitherToFloat(z1, stepped1, smallest, largest), outL, outR);
}

// Whether every power noted by normalDitherToFloat (or notePower) was in its
// range.
KELDARRO_ALWAYS_INLINE bool allNormal(StereoValue smallest, StereoValue largest) {
  return allLanes(lessOrEqual(both(0x1p-126), smallest) & lessOrEqual(largest, both(0x1p126)));
}

// Stores a frame whose generator step the caller has already taken; the
// 64-bit path stores the values as they are and has no use for it.
template <typename Pick = LogicalPick>
KELDARRO_ALWAYS_INLINE void storeSteppedFrame(StereoValue z, GeneratorPair stepped, float& outL, float& outR) {
  storeRounded(ditherToFloat<Pick>(z, stepped), outL, outR);
}

template <typename Pick = LogicalPick>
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

// The dither of a run of the 32-bit path: the filtered values with the
// generators of their frames, stored to the run's outputs. Music needs no
// special case of the dither; a run with a value that does goes through again
// in the full form, and so do the runs after it (`special` on entry) until
// one has no such value. Returns whether this run had one.
template <typename Pick>
KELDARRO_ALWAYS_INLINE bool ditherRun(const StereoValue* filtered, const PackedGenerators* packed, int32_t count,
                                      float* outL, float* outR, bool special) {
  auto stepped = [packed](int32_t j) KELDARRO_ALWAYS_INLINE_LAMBDA { return unpacked(packed[j]); };
  const StereoValue noneYet = both(std::numeric_limits<double>::infinity());
  StereoValue smallest = noneYet, largest = both(0.0);
  if (!special) {
    int32_t j = 0;
    for (; j + 1 < count; j += 2)
      storeNormalFrames(filtered[j], stepped(j), filtered[j + 1], stepped(j + 1), &outL[j], &outR[j], smallest,
                        largest);
    if (j < count) storeRounded(normalDitherToFloat(filtered[j], stepped(j), smallest, largest), outL[j], outR[j]);
    if (allNormal(smallest, largest)) return false;
    smallest = noneYet, largest = both(0.0);
  }
  int32_t j = 0;
  for (; j + 1 < count; j += 2) {
    notePower(filtered[j], smallest, largest);
    notePower(filtered[j + 1], smallest, largest);
    storeSteppedFrames<Pick>(filtered[j], stepped(j), filtered[j + 1], stepped(j + 1), &outL[j], &outR[j]);
  }
  if (j < count) {
    notePower(filtered[j], smallest, largest);
    storeSteppedFrame<Pick>(filtered[j], stepped(j), outL[j], outR[j]);
  }
  return !allNormal(smallest, largest);
}

}  // namespace keldarro
