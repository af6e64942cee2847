// Two doubles side by side in one SSE2 register, for working out two
// arguments at once: each lane goes through the very operations of the
// scalar code, so each rounds exactly as one double alone would.
#pragma once

#include <immintrin.h>

namespace keldarro::math::detail {

struct DoublePair {
  __m128d v;
};

inline DoublePair pairOf(double first, double second) { return {_mm_set_pd(second, first)}; }
inline double firstOf(DoublePair x) { return _mm_cvtsd_f64(x.v); }
inline double secondOf(DoublePair x) { return _mm_cvtsd_f64(_mm_unpackhi_pd(x.v, x.v)); }

inline DoublePair operator+(DoublePair a, DoublePair b) { return {_mm_add_pd(a.v, b.v)}; }
inline DoublePair operator-(DoublePair a, DoublePair b) { return {_mm_sub_pd(a.v, b.v)}; }
inline DoublePair operator*(DoublePair a, DoublePair b) { return {_mm_mul_pd(a.v, b.v)}; }
inline DoublePair operator-(DoublePair a) { return {_mm_xor_pd(a.v, _mm_set1_pd(-0.0))}; }

inline DoublePair operator+(DoublePair a, double b) { return a + DoublePair{_mm_set1_pd(b)}; }
inline DoublePair operator-(DoublePair a, double b) { return a - DoublePair{_mm_set1_pd(b)}; }
inline DoublePair operator*(DoublePair a, double b) { return a * DoublePair{_mm_set1_pd(b)}; }
inline DoublePair operator+(double a, DoublePair b) { return DoublePair{_mm_set1_pd(a)} + b; }
inline DoublePair operator-(double a, DoublePair b) { return DoublePair{_mm_set1_pd(a)} - b; }
inline DoublePair operator*(double a, DoublePair b) { return DoublePair{_mm_set1_pd(a)} * b; }

inline DoublePair absOf(DoublePair x) { return {_mm_andnot_pd(_mm_set1_pd(-0.0), x.v)}; }

}  // namespace keldarro::math::detail
