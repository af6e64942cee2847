// Four floats in one SSE register (and eight in an AVX one): the 32-bit
// host's samples, two frames of two channels, tested as they come before
// they widen to doubles. The float counterpart of stereo_value.h, with its
// rules: each wrapper is one instruction forced inline, and where operand
// order decides a result it is that of the instruction. The notes of a run
// keep float lanes in double registers (see guard_pass.h): the casts below
// move the bits unchanged.
#pragma once

#include <immintrin.h>

#include "engine/inlining.h"
#include "engine/quad_value.h"
#include "engine/stereo_value.h"

namespace keldarro {

struct FloatLanes {
  __m128 f;
};

// Lane masks: all ones where the condition holds.
struct FloatMask {
  __m128 m;
};

KELDARRO_ALWAYS_INLINE FloatLanes allFloats(float x) { return {_mm_set1_ps(x)}; }
// One float in lane 0, the rest zero; two floats in lanes 0 and 1.
KELDARRO_ALWAYS_INLINE FloatLanes loadFloat(const float* from) { return {_mm_load_ss(from)}; }
KELDARRO_ALWAYS_INLINE FloatLanes loadFloatPair(const float* from) {
  return {_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)))};
}

// Lanes a0 b0 a1 b1.
KELDARRO_ALWAYS_INLINE FloatLanes interleaveLow(FloatLanes a, FloatLanes b) { return {_mm_unpacklo_ps(a.f, b.f)}; }
// The low halves of a and b, a's first; the high half of x in both halves.
KELDARRO_ALWAYS_INLINE FloatLanes lowHalvesOf(FloatLanes a, FloatLanes b) { return {_mm_movelh_ps(a.f, b.f)}; }
KELDARRO_ALWAYS_INLINE FloatLanes highHalfOf(FloatLanes x) { return {_mm_movehl_ps(x.f, x.f)}; }

// The sign bits cleared. Not absOf: a call absOf({x}) on the two-double
// pair must find one candidate only.
KELDARRO_ALWAYS_INLINE FloatLanes magnitudesOf(FloatLanes x) {
  return {_mm_and_ps(x.f, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)))};
}
// Per lane a > b ? a : b: where either is NaN, or they are equal, b's lane.
KELDARRO_ALWAYS_INLINE FloatLanes maxOf(FloatLanes a, FloatLanes b) { return {_mm_max_ps(a.f, b.f)}; }

// Ordered comparisons: a lane where either side is NaN is never set.
KELDARRO_ALWAYS_INLINE FloatMask lessThan(FloatLanes a, FloatLanes b) { return {_mm_cmplt_ps(a.f, b.f)}; }
KELDARRO_ALWAYS_INLINE FloatMask greaterOrEqual(FloatLanes a, FloatLanes b) { return {_mm_cmpge_ps(a.f, b.f)}; }
KELDARRO_ALWAYS_INLINE FloatMask operator&(FloatMask a, FloatMask b) { return {_mm_and_ps(a.m, b.m)}; }
// The mask's lanes as bits 0 to 3.
KELDARRO_ALWAYS_INLINE int laneBits(FloatMask m) { return _mm_movemask_ps(m.m); }

// Lanes 0 and 1 widened to doubles, each exactly.
KELDARRO_ALWAYS_INLINE StereoValue widenLowPair(FloatLanes x) { return {_mm_cvtps_pd(x.f)}; }

// The same bits seen as the other type.
KELDARRO_ALWAYS_INLINE FloatLanes floatBitsOf(StereoValue x) { return {_mm_castpd_ps(x.v)}; }
KELDARRO_ALWAYS_INLINE StereoValue doubleBitsOf(FloatLanes x) { return {_mm_castps_pd(x.f)}; }
KELDARRO_ALWAYS_INLINE FloatMask floatBitsOf(StereoMask m) { return {_mm_castpd_ps(m.m)}; }
KELDARRO_ALWAYS_INLINE StereoMask doubleBitsOf(FloatMask m) { return {_mm_castps_pd(m.m)}; }

// Eight floats, for the code compiled for CPUs with AVX.
struct WideFloatLanes {
  __m256 f;
};
struct WideFloatMask {
  __m256 m;
};

KELDARRO_QUAD_INLINE WideFloatLanes allWideFloats(float x) { return {_mm256_set1_ps(x)}; }
KELDARRO_QUAD_INLINE WideFloatLanes loadWideFloats(const float* from) { return {_mm256_loadu_ps(from)}; }
KELDARRO_QUAD_INLINE WideFloatLanes magnitudesOf(WideFloatLanes x) {
  return {_mm256_and_ps(x.f, _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff)))};
}
KELDARRO_QUAD_INLINE WideFloatLanes maxOf(WideFloatLanes a, WideFloatLanes b) { return {_mm256_max_ps(a.f, b.f)}; }
KELDARRO_QUAD_INLINE WideFloatMask greaterOrEqual(WideFloatLanes a, WideFloatLanes b) {
  return {_mm256_cmp_ps(a.f, b.f, _CMP_GE_OQ)};
}
// The larger of the two halves' lanes: maxOf(low half, high half).
KELDARRO_QUAD_INLINE FloatLanes maxOfHalves(WideFloatLanes x) {
  return {_mm_max_ps(_mm256_castps256_ps128(x.f), _mm256_extractf128_ps(x.f, 1))};
}
// Four floats widened to doubles, each exactly.
KELDARRO_QUAD_INLINE QuadValue widenFloats(FloatLanes x) { return {_mm256_cvtps_pd(x.f)}; }

KELDARRO_QUAD_INLINE WideFloatLanes floatBitsOf(QuadValue x) { return {_mm256_castpd_ps(x.v)}; }
KELDARRO_QUAD_INLINE QuadValue doubleBitsOf(WideFloatLanes x) { return {_mm256_castps_pd(x.f)}; }
KELDARRO_QUAD_INLINE QuadMask doubleBitsOf(WideFloatMask m) { return {_mm256_castps_pd(m.m)}; }

}  // namespace keldarro
