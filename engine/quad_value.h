// Four doubles in one AVX register, for the code compiled for CPUs with AVX
// and fused multiply-adds: two frames of a stereo pair, or two pairs side by
// side. The wide counterpart of stereo_value.h, with its rules: each lane
// goes through the operations a scalar double would, each wrapper is one
// instruction forced inline, and where operand order decides a result it is
// that of the instruction. The wrappers carry the target themselves, so
// they inline into any function compiled for it (or for more).
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "engine/stereo_value.h"

#define KELDARRO_QUAD_INLINE inline __attribute__((always_inline, target("avx,fma")))

namespace keldarro {

struct QuadValue {
  __m256d v;
};

// Lane masks: all ones where the condition holds.
struct QuadMask {
  __m256d m;
};

KELDARRO_QUAD_INLINE QuadValue quadOf(double x) { return {_mm256_set1_pd(x)}; }
// Lanes 0 and 1 from `low`, 2 and 3 from `high`.
KELDARRO_QUAD_INLINE QuadValue quadOf(StereoValue low, StereoValue high) {
  return {_mm256_set_m128d(high.v, low.v)};
}
KELDARRO_QUAD_INLINE StereoValue lowPairOf(QuadValue x) { return {_mm256_castpd256_pd128(x.v)}; }
KELDARRO_QUAD_INLINE StereoValue highPairOf(QuadValue x) { return {_mm256_extractf128_pd(x.v, 1)}; }

// Unaligned on purpose: 64-bit Windows compilers do not realign the stack to
// 32 bytes.
KELDARRO_QUAD_INLINE QuadValue loadQuad(const double* x) { return {_mm256_loadu_pd(x)}; }
KELDARRO_QUAD_INLINE void storeQuad(double* to, QuadValue x) { _mm256_storeu_pd(to, x.v); }
// Lanes 0 and 1 from `low`, 2 and 3 from `high`, each two doubles side by
// side.
KELDARRO_QUAD_INLINE QuadValue loadQuad(const double* high, const double* low) {
  return {_mm256_loadu2_m128d(high, low)};
}
KELDARRO_QUAD_INLINE void storeQuad(double* high, double* low, QuadValue x) { _mm256_storeu2_m128d(high, low, x.v); }

KELDARRO_QUAD_INLINE QuadValue operator+(QuadValue a, QuadValue b) { return {_mm256_add_pd(a.v, b.v)}; }
KELDARRO_QUAD_INLINE QuadValue operator-(QuadValue a, QuadValue b) { return {_mm256_sub_pd(a.v, b.v)}; }
KELDARRO_QUAD_INLINE QuadValue operator*(QuadValue a, QuadValue b) { return {_mm256_mul_pd(a.v, b.v)}; }
// a · b − c and a · b + c, each rounded once.
KELDARRO_QUAD_INLINE QuadValue fusedMultiplySubtract(QuadValue a, QuadValue b, QuadValue c) {
  return {_mm256_fmsub_pd(a.v, b.v, c.v)};
}
KELDARRO_QUAD_INLINE QuadValue fusedMultiplyAdd(QuadValue a, QuadValue b, QuadValue c) {
  return {_mm256_fmadd_pd(a.v, b.v, c.v)};
}

// Per lane a > b ? a : b: where either is NaN, or they are equal, b's lane.
KELDARRO_QUAD_INLINE QuadValue maxOf(QuadValue a, QuadValue b) { return {_mm256_max_pd(a.v, b.v)}; }

// The sign bit cleared.
KELDARRO_QUAD_INLINE QuadValue absOf(QuadValue x) {
  return {_mm256_and_pd(x.v, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL)))};
}

// Ordered comparisons: a lane where either side is NaN is never set.
KELDARRO_QUAD_INLINE QuadMask lessThan(QuadValue a, QuadValue b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ)}; }
KELDARRO_QUAD_INLINE QuadMask greaterOrEqual(QuadValue a, QuadValue b) {
  return {_mm256_cmp_pd(a.v, b.v, _CMP_GE_OQ)};
}
KELDARRO_QUAD_INLINE QuadMask equalTo(QuadValue a, QuadValue b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_EQ_OQ)}; }

KELDARRO_QUAD_INLINE QuadMask allSetQuad() { return {_mm256_castsi256_pd(_mm256_set1_epi32(-1))}; }
KELDARRO_QUAD_INLINE QuadMask noneSetQuad() { return {_mm256_setzero_pd()}; }
KELDARRO_QUAD_INLINE QuadMask operator&(QuadMask a, QuadMask b) { return {_mm256_and_pd(a.m, b.m)}; }
KELDARRO_QUAD_INLINE QuadMask operator|(QuadMask a, QuadMask b) { return {_mm256_or_pd(a.m, b.m)}; }
// The mask's lanes as bits 0 to 3.
KELDARRO_QUAD_INLINE int laneBits(QuadMask m) { return _mm256_movemask_pd(m.m); }
// The two halves of a mask folded into one stereo mask: set where both
// halves' lanes are.
KELDARRO_QUAD_INLINE StereoMask bothHalves(QuadMask m) {
  return {_mm_and_pd(_mm256_castpd256_pd128(m.m), _mm256_extractf128_pd(m.m, 1))};
}

// The larger of the two halves' lanes: maxOf(low half, high half).
KELDARRO_QUAD_INLINE StereoValue maxOfHalves(QuadValue x) {
  return {_mm_max_pd(_mm256_castpd256_pd128(x.v), _mm256_extractf128_pd(x.v, 1))};
}

// Where the mask is set, `ifSet`; elsewhere `otherwise` (a blend: the
// masks are all ones or all zeros).
KELDARRO_QUAD_INLINE QuadValue select(QuadMask m, QuadValue ifSet, QuadValue otherwise) {
  return {_mm256_blendv_pd(otherwise.v, ifSet.v, m.m)};
}

}  // namespace keldarro
