// A left and a right double side by side in one SSE2 register. Both lanes go
// through exactly the operations a scalar double would, in the same order, so
// each lane's bits equal those of the scalar computation: this is a way of
// doing two channels at once, not an approximation. SSE2 is part of every
// x86_64 CPU and is required of 32-bit builds as well.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "engine/inlining.h"

namespace keldarro {

struct StereoValue {
  __m128d v;
};

inline StereoValue both(double x) { return {_mm_set1_pd(x)}; }
inline StereoValue pairOf(double left, double right) { return {_mm_set_pd(right, left)}; }
inline void storePair(double* leftThenRight, StereoValue x) { _mm_storeu_pd(leftThenRight, x.v); }
inline double leftOf(StereoValue x) { return _mm_cvtsd_f64(x.v); }
inline double rightOf(StereoValue x) { return _mm_cvtsd_f64(_mm_unpackhi_pd(x.v, x.v)); }

inline StereoValue operator+(StereoValue a, StereoValue b) { return {_mm_add_pd(a.v, b.v)}; }
inline StereoValue operator-(StereoValue a, StereoValue b) { return {_mm_sub_pd(a.v, b.v)}; }
inline StereoValue operator*(StereoValue a, StereoValue b) { return {_mm_mul_pd(a.v, b.v)}; }
inline StereoValue operator/(StereoValue a, StereoValue b) { return {_mm_div_pd(a.v, b.v)}; }

// Lane masks: all ones where the condition holds.
struct StereoMask {
  __m128d m;
};

// The mask is the second operand, which the VEX encoding can read from
// memory: no register held for it.
inline StereoValue absOf(StereoValue x) {
  return {_mm_and_pd(x.v, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL)))};
}
inline StereoMask lessThan(StereoValue a, StereoValue b) { return {_mm_cmplt_pd(a.v, b.v)}; }
// x − x is 0 for every finite x and NaN for infinities and NaN.
inline StereoMask isFinite(StereoValue x) {
  const __m128d zero = _mm_setzero_pd();
  return {_mm_cmpeq_pd(_mm_sub_pd(x.v, x.v), zero)};
}
inline bool allLanes(StereoMask m) { return _mm_movemask_pd(m.m) == 3; }

// Where the mask is set, `ifSet`; elsewhere `otherwise`. As a policy for
// code that has a faster way where the CPU has it (see FusedMath::pick).
struct LogicalPick {
  static KELDARRO_ALWAYS_INLINE __m128d pick(__m128d mask, __m128d ifSet, __m128d otherwise) {
    return _mm_or_pd(_mm_and_pd(mask, ifSet), _mm_andnot_pd(mask, otherwise));
  }
};
inline StereoValue select(StereoMask m, StereoValue ifSet, StereoValue otherwise) {
  return {LogicalPick::pick(m.m, ifSet.v, otherwise.v)};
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
  const __m128d upper = _mm_min_pd(_mm_set1_pd(hi), x.v);
  return {_mm_max_pd(_mm_set1_pd(lo), upper)};
}

}  // namespace keldarro
