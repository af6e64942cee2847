// Four doubles in one AVX register, for the rounded functions' four-lane
// path: the curve reach of four frames at a time. Only code compiled for CPUs
// with AVX2 and fused multiply-adds may use it; the wrappers carry that target
// and are not forced inline, so that they inline into such code (a formula
// templated on its value type, written once for one lane, two and four, has
// no target of its own). Each lane goes through the very operations of the
// scalar code, so each rounds exactly as one double alone would.
#pragma once

#include <immintrin.h>

#define KELDARRO_LANE_QUAD inline __attribute__((target("avx2,fma")))

namespace keldarro::math {

struct LaneQuad {
  __m256d v;
};

// Lane i from x[i].
KELDARRO_LANE_QUAD LaneQuad quadAt(const double* x) { return {_mm256_loadu_pd(x)}; }
KELDARRO_LANE_QUAD LaneQuad quadOf(double x0, double x1, double x2, double x3) {
  return {_mm256_set_pd(x3, x2, x1, x0)};
}
KELDARRO_LANE_QUAD void storeQuad(double* to, LaneQuad x) { _mm256_storeu_pd(to, x.v); }

KELDARRO_LANE_QUAD LaneQuad operator+(LaneQuad a, LaneQuad b) { return {_mm256_add_pd(a.v, b.v)}; }
KELDARRO_LANE_QUAD LaneQuad operator-(LaneQuad a, LaneQuad b) { return {_mm256_sub_pd(a.v, b.v)}; }
KELDARRO_LANE_QUAD LaneQuad operator*(LaneQuad a, LaneQuad b) { return {_mm256_mul_pd(a.v, b.v)}; }
KELDARRO_LANE_QUAD LaneQuad operator/(LaneQuad a, LaneQuad b) { return {_mm256_div_pd(a.v, b.v)}; }
KELDARRO_LANE_QUAD LaneQuad operator-(LaneQuad x) { return {_mm256_xor_pd(x.v, _mm256_set1_pd(-0.0))}; }

// A double beside a quad stands for itself in every lane, in its place.
KELDARRO_LANE_QUAD LaneQuad operator+(LaneQuad a, double b) { return a + LaneQuad{_mm256_set1_pd(b)}; }
KELDARRO_LANE_QUAD LaneQuad operator-(LaneQuad a, double b) { return a - LaneQuad{_mm256_set1_pd(b)}; }
KELDARRO_LANE_QUAD LaneQuad operator*(LaneQuad a, double b) { return a * LaneQuad{_mm256_set1_pd(b)}; }
KELDARRO_LANE_QUAD LaneQuad operator+(double a, LaneQuad b) { return LaneQuad{_mm256_set1_pd(a)} + b; }
KELDARRO_LANE_QUAD LaneQuad operator-(double a, LaneQuad b) { return LaneQuad{_mm256_set1_pd(a)} - b; }
KELDARRO_LANE_QUAD LaneQuad operator*(double a, LaneQuad b) { return LaneQuad{_mm256_set1_pd(a)} * b; }
KELDARRO_LANE_QUAD LaneQuad operator/(double a, LaneQuad b) { return LaneQuad{_mm256_set1_pd(a)} / b; }

KELDARRO_LANE_QUAD LaneQuad absOf(LaneQuad x) {
  return {_mm256_and_pd(x.v, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL)))};
}

// Whether low < x ≤ high in every lane (never where a lane is NaN).
KELDARRO_LANE_QUAD bool allWithin(LaneQuad x, double low, double high) {
  const __m256d above = _mm256_cmp_pd(x.v, _mm256_set1_pd(low), _CMP_GT_OQ);
  const __m256d below = _mm256_cmp_pd(x.v, _mm256_set1_pd(high), _CMP_LE_OQ);
  return _mm256_movemask_pd(_mm256_and_pd(above, below)) == 0xf;
}

// a · b − c per lane, rounded once.
KELDARRO_LANE_QUAD LaneQuad fusedMultiplySubtract(LaneQuad a, LaneQuad b, LaneQuad c) {
  return {_mm256_fmsub_pd(a.v, b.v, c.v)};
}

// The four lanes' bit patterns as 64-bit words, for the reductions that
// take doubles apart (exponent, fraction, table index) lane by lane.
struct QuadWords {
  __m256i v;
};

KELDARRO_LANE_QUAD QuadWords wordsOf(LaneQuad x) { return {_mm256_castpd_si256(x.v)}; }
KELDARRO_LANE_QUAD LaneQuad quadOfWords(QuadWords w) { return {_mm256_castsi256_pd(w.v)}; }
KELDARRO_LANE_QUAD QuadWords words(long long w) { return {_mm256_set1_epi64x(w)}; }

KELDARRO_LANE_QUAD QuadWords operator&(QuadWords a, QuadWords b) { return {_mm256_and_si256(a.v, b.v)}; }
KELDARRO_LANE_QUAD QuadWords operator|(QuadWords a, QuadWords b) { return {_mm256_or_si256(a.v, b.v)}; }
KELDARRO_LANE_QUAD QuadWords operator+(QuadWords a, QuadWords b) { return {_mm256_add_epi64(a.v, b.v)}; }
KELDARRO_LANE_QUAD QuadWords operator-(QuadWords a, QuadWords b) { return {_mm256_sub_epi64(a.v, b.v)}; }
// Shifts filling with zeros.
KELDARRO_LANE_QUAD QuadWords operator>>(QuadWords a, int n) { return {_mm256_srli_epi64(a.v, n)}; }
KELDARRO_LANE_QUAD QuadWords operator<<(QuadWords a, int n) { return {_mm256_slli_epi64(a.v, n)}; }
// All ones where a > b as signed words.
KELDARRO_LANE_QUAD QuadWords greaterThan(QuadWords a, QuadWords b) { return {_mm256_cmpgt_epi64(a.v, b.v)}; }
// Where `mask` is all ones, `ifSet`; elsewhere `otherwise`.
KELDARRO_LANE_QUAD QuadWords select(QuadWords mask, QuadWords ifSet, QuadWords otherwise) {
  return {_mm256_blendv_epi8(otherwise.v, ifSet.v, mask.v)};
}

// Lane i from table[index lane i], the index counted in doubles.
KELDARRO_LANE_QUAD LaneQuad gatherFrom(const double* table, QuadWords index) {
  return {_mm256_i64gather_pd(table, index.v, 8)};
}

// The lanes where a and b are equal, as bits 0 to 3 (none where either is NaN).
KELDARRO_LANE_QUAD int equalLanes(LaneQuad a, LaneQuad b) {
  return _mm256_movemask_pd(_mm256_cmp_pd(a.v, b.v, _CMP_EQ_OQ));
}

}  // namespace keldarro::math
