// A left and a right double side by side in one SSE2 register. Both lanes go
// through exactly the operations a scalar double would, in the same order, so
// each lane's bits equal those of the scalar computation: this is a way of
// doing two channels at once, not an approximation. SSE2 is part of every
// x86_64 CPU and is required of 32-bit builds as well.
//
// This is the engine's one vocabulary for two lanes: the signal code speaks
// it, and only these wrappers (and the loads, stores and conversions beside
// them) name instructions. Each wrapper is a single instruction or a fixed
// pair of them and inlines to exactly that. Most are forced inline; the
// ones the frame loop has long used (building and reading pairs, the
// arithmetic and absOf in engine/math/lane_pair.h, lessThan, isFinite, allLanes, keepWhere, zeroWhere,
// flushBelow, clampTo) stay plain `inline`, which GCC inlines all the same:
// forcing them changes the order in which it inlines the loop, and with it
// the loop's registers. Where operand order decides a result (a NaN
// in a minimum, the lanes a blend takes), the order is that of the
// instruction and is said.
#pragma once

#include <emmintrin.h>
#include <immintrin.h>

#include <cstdint>

#include "engine/inlining.h"
#include "engine/math/lane_pair.h"

namespace keldarro {

// The left channel in the low lane, the right in the high one. The type and
// its arithmetic are those of the rounded functions' pairs (the engine's
// math builds on it too); what follows is the engine's vocabulary for it.
using StereoValue = math::LanePair;

using math::absOf;
using math::pairOf;
inline StereoValue both(double x) { return {_mm_set1_pd(x)}; }
KELDARRO_ALWAYS_INLINE StereoValue loadPair(const double* leftThenRight) { return {_mm_loadu_pd(leftThenRight)}; }
inline void storePair(double* leftThenRight, StereoValue x) { _mm_storeu_pd(leftThenRight, x.v); }
inline double leftOf(StereoValue x) { return math::firstOf(x); }
inline double rightOf(StereoValue x) { return math::secondOf(x); }

// Per lane a < b ? a : b, as minpd has it: where either lane is NaN, or the
// two are equal (−0 against +0), the lane of b. Put the value that must win
// such a tie second.
KELDARRO_ALWAYS_INLINE StereoValue minOf(StereoValue a, StereoValue b) { return {_mm_min_pd(a.v, b.v)}; }
// Per lane a > b ? a : b, with the same rule for NaN and ties.
KELDARRO_ALWAYS_INLINE StereoValue maxOf(StereoValue a, StereoValue b) { return {_mm_max_pd(a.v, b.v)}; }

// The lanes' bits and a 64-bit pattern: the lanes keep the pattern's bits
// only. The pattern comes as a constant of its own, which the VEX encoding
// can read from memory: no register held for it.
KELDARRO_ALWAYS_INLINE StereoValue keepBits(StereoValue x, uint64_t pattern) {
  return {_mm_and_pd(x.v, _mm_castsi128_pd(_mm_set1_epi64x(static_cast<int64_t>(pattern))))};
}
// The sign bits of the two lanes as bits 0 (left) and 1 (right): set for −0
// and for a NaN with its sign bit, clear for +0.
KELDARRO_ALWAYS_INLINE int signBitsOf(StereoValue x) { return _mm_movemask_pd(x.v); }

// Lane masks: all ones where the condition holds.
struct StereoMask {
  __m128d m;
};

// Ordered comparisons: a lane where either side is NaN is never set.
inline StereoMask lessThan(StereoValue a, StereoValue b) { return {_mm_cmplt_pd(a.v, b.v)}; }
KELDARRO_ALWAYS_INLINE StereoMask lessOrEqual(StereoValue a, StereoValue b) { return {_mm_cmple_pd(a.v, b.v)}; }
KELDARRO_ALWAYS_INLINE StereoMask greaterThan(StereoValue a, StereoValue b) { return {_mm_cmpgt_pd(a.v, b.v)}; }
KELDARRO_ALWAYS_INLINE StereoMask greaterOrEqual(StereoValue a, StereoValue b) {
  return {_mm_cmpge_pd(a.v, b.v)};
}
// Equal as numbers: −0 equals +0, a NaN equals nothing.
KELDARRO_ALWAYS_INLINE StereoMask equalTo(StereoValue a, StereoValue b) { return {_mm_cmpeq_pd(a.v, b.v)}; }
// x − x is 0 for every finite x and NaN for infinities and NaN.
inline StereoMask isFinite(StereoValue x) {
  const __m128d zero = _mm_setzero_pd();
  return {_mm_cmpeq_pd(_mm_sub_pd(x.v, x.v), zero)};
}

KELDARRO_ALWAYS_INLINE StereoMask allSetMask() { return {_mm_castsi128_pd(_mm_set1_epi32(-1))}; }
KELDARRO_ALWAYS_INLINE StereoMask operator&(StereoMask a, StereoMask b) { return {_mm_and_pd(a.m, b.m)}; }
KELDARRO_ALWAYS_INLINE StereoMask operator|(StereoMask a, StereoMask b) { return {_mm_or_pd(a.m, b.m)}; }

// The mask's lanes as bits 0 (left) and 1 (right).
KELDARRO_ALWAYS_INLINE int laneBits(StereoMask m) { return _mm_movemask_pd(m.m); }
inline bool allLanes(StereoMask m) { return laneBits(m) == 3; }
KELDARRO_ALWAYS_INLINE bool anyLane(StereoMask m) { return laneBits(m) != 0; }

// Where the mask is set, `ifSet`; elsewhere `otherwise`. As a policy for
// code that has a faster way where the CPU has it (BlendPick).
struct LogicalPick {
  static KELDARRO_ALWAYS_INLINE __m128d pick(__m128d mask, __m128d ifSet, __m128d otherwise) {
    return _mm_or_pd(_mm_and_pd(mask, ifSet), _mm_andnot_pd(mask, otherwise));
  }
};
// One blend instead of three logical operations, on CPUs with AVX. A blend
// looks at each lane's sign bit only; the masks are all ones or all zeros,
// so it picks the lanes LogicalPick picks. Not forced inline: it takes the
// blend only once inlined into code compiled for such CPUs.
struct BlendPick {
  __attribute__((target("avx,fma"))) static inline __m128d pick(__m128d mask, __m128d ifSet, __m128d otherwise) {
    return _mm_blendv_pd(otherwise, ifSet, mask);
  }
};
template <typename Pick = LogicalPick>
KELDARRO_ALWAYS_INLINE StereoValue select(StereoMask m, StereoValue ifSet, StereoValue otherwise) {
  return {Pick::pick(m.m, ifSet.v, otherwise.v)};
}

// Where the mask is set, x; elsewhere 0.
inline StereoValue keepWhere(StereoMask m, StereoValue x) { return {_mm_and_pd(m.m, x.v)}; }
// Where the mask is set, 0; elsewhere x.
inline StereoValue zeroWhere(StereoMask m, StereoValue x) { return {_mm_andnot_pd(m.m, x.v)}; }
// Lanes of magnitude below the threshold become 0.
inline StereoValue flushBelow(StereoValue x, double threshold) {
  return zeroWhere(lessThan(absOf(x), both(threshold)), x);
}

// min(x, hi) then max(·, lo) as `if (x > hi) x = hi; if (x < lo) x = lo;`
// would do it: a NaN stays NaN (minpd and maxpd return their second operand
// when either is NaN).
inline StereoValue clampTo(StereoValue x, double lo, double hi) {
  return maxOf(both(lo), minOf(both(hi), x));
}

// The left lane to one place and the right lane to another, one store each:
// the compiler merges no such store with its neighbours into a shuffle and
// a pair store.
KELDARRO_ALWAYS_INLINE void storeLanes(StereoValue x, double* left, double* right) {
  _mm_storel_pd(left, x.v);
  _mm_storeh_pd(right, x.v);
}

// A frame's pair from the two channels' buffers.
KELDARRO_ALWAYS_INLINE StereoValue loadFrame(const double* left, const double* right) {
  return {_mm_loadh_pd(_mm_load_sd(left), right)};
}
// The first lanes of a and b, and the second lanes: two frames from two
// frames of each channel.
KELDARRO_ALWAYS_INLINE StereoValue firstLanesOf(StereoValue a, StereoValue b) { return {_mm_unpacklo_pd(a.v, b.v)}; }
KELDARRO_ALWAYS_INLINE StereoValue secondLanesOf(StereoValue a, StereoValue b) {
  return {_mm_unpackhi_pd(a.v, b.v)};
}

// Rounding to float and back, the two floats in the low half of an SSE
// register (where the float stores and the dither take them).
KELDARRO_ALWAYS_INLINE __m128 roundToFloatPair(StereoValue x) { return _mm_cvtpd_ps(x.v); }
KELDARRO_ALWAYS_INLINE StereoValue widenFloatPair(__m128 x) { return {_mm_cvtps_pd(x)}; }

// A recurrence of one double that each step picks between two candidates
// (the curve's phase) runs in the left lane alone: these operations leave
// the right lane of their first operand as it is, so that a value begun
// with leftOnly keeps +0 there, which no comparison below sets.
KELDARRO_ALWAYS_INLINE StereoValue leftOnly(double x) { return {_mm_set_sd(x)}; }
KELDARRO_ALWAYS_INLINE StereoValue addLeft(StereoValue a, StereoValue b) { return {_mm_add_sd(a.v, b.v)}; }
KELDARRO_ALWAYS_INLINE StereoValue subtractLeft(StereoValue a, StereoValue b) { return {_mm_sub_sd(a.v, b.v)}; }
// The left lane set where a < b; the right lane is a's right lane, as bits.
KELDARRO_ALWAYS_INLINE StereoMask lessThanLeft(StereoValue a, StereoValue b) { return {_mm_cmplt_sd(a.v, b.v)}; }

// The low 32 bits of a double's pattern, without a trip through memory.
KELDARRO_ALWAYS_INLINE int32_t lowWordOf(double x) { return _mm_cvtsi128_si32(_mm_castpd_si128(_mm_set_sd(x))); }

}  // namespace keldarro
