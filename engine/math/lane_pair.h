// Two doubles side by side in one SSE2 register: the one two-lane type of
// the code base. The rounded functions work out two arguments at once in
// it, and the engine, which knows it as StereoValue (see
// engine/stereo_value.h), carries the left and the right channel in it.
// It lives here, below the engine, because the rounded functions must not
// depend on the engine's files and the engine builds on them. Each lane
// goes through the very operations of the scalar code, so each rounds
// exactly as one double alone would.
#pragma once

#include <immintrin.h>

namespace keldarro::math {

struct LanePair {
  __m128d v;
};

// The first value in the low lane (the engine's left channel).
inline LanePair pairOf(double first, double second) { return {_mm_set_pd(second, first)}; }
inline double firstOf(LanePair x) { return _mm_cvtsd_f64(x.v); }
inline double secondOf(LanePair x) { return _mm_cvtsd_f64(_mm_unpackhi_pd(x.v, x.v)); }

inline LanePair operator+(LanePair a, LanePair b) { return {_mm_add_pd(a.v, b.v)}; }
inline LanePair operator-(LanePair a, LanePair b) { return {_mm_sub_pd(a.v, b.v)}; }
inline LanePair operator*(LanePair a, LanePair b) { return {_mm_mul_pd(a.v, b.v)}; }
inline LanePair operator/(LanePair a, LanePair b) { return {_mm_div_pd(a.v, b.v)}; }
// The sign flipped, as scalar negation does it (0 becomes −0, a NaN keeps
// its payload).
inline LanePair operator-(LanePair x) { return {_mm_xor_pd(x.v, _mm_set1_pd(-0.0))}; }

// A double beside a pair stands for itself in both lanes, in its place, so
// that a formula templated on its type reads the same for one value and two.
inline LanePair operator+(LanePair a, double b) { return a + LanePair{_mm_set1_pd(b)}; }
inline LanePair operator-(LanePair a, double b) { return a - LanePair{_mm_set1_pd(b)}; }
inline LanePair operator*(LanePair a, double b) { return a * LanePair{_mm_set1_pd(b)}; }
inline LanePair operator+(double a, LanePair b) { return LanePair{_mm_set1_pd(a)} + b; }
inline LanePair operator-(double a, LanePair b) { return LanePair{_mm_set1_pd(a)} - b; }
inline LanePair operator*(double a, LanePair b) { return LanePair{_mm_set1_pd(a)} * b; }
inline LanePair operator/(double a, LanePair b) { return {_mm_div_pd(_mm_set1_pd(a), b.v)}; }

// The magnitude: the sign bit cleared, so that −0 becomes +0 and a NaN's
// sign goes too. The mask is the second operand, which the VEX encoding can
// read from memory: no register held for it.
inline LanePair absOf(LanePair x) {
  return {_mm_and_pd(x.v, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL)))};
}

// a · b − c per lane, rounded once, for code compiled for CPUs with fused
// multiply-adds.
inline __attribute__((always_inline, target("fma"))) LanePair fusedMultiplySubtract(LanePair a, LanePair b, LanePair c) {
  return {_mm_fmsub_pd(a.v, b.v, c.v)};
}

}  // namespace keldarro::math
