// Correctly rounded cubes two or four at once: the curve's q³ and t³ side by
// side in one register. Each lane runs the exact-product fast path of
// math::cube (Dekker products, then a rounding test); a lane whose test is
// inconclusive, or whose argument lies outside the range where the exact
// products cannot under- or overflow, is recomputed by math::cube itself.
// Both routes give the correctly rounded cube, so the result is the same bits
// as two calls of math::cube.
#pragma once

#include <immintrin.h>

#include "engine/math/rounded_math.h"
#include "engine/stereo_value.h"

namespace keldarro {

namespace paired_cube_detail {

struct Pair {
  StereoValue hi, lo;
};

// Veltkamp split into two halves of at most 26 significant bits.
KELDARRO_ALWAYS_INLINE Pair split(StereoValue a) {
  const StereoValue c = both(134217729.0) * a;
  const StereoValue hi = c - (c - a);
  return {hi, a - hi};
}

// a · b = p + e exactly (Dekker).
KELDARRO_ALWAYS_INLINE Pair twoProduct(StereoValue a, const Pair& as, StereoValue b, const Pair& bs) {
  const StereoValue p = a * b;
  const StereoValue e = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
  return {p, e};
}

// The candidate cube h and its remainder l from the exact products.
KELDARRO_ALWAYS_INLINE Pair candidateCube(const Pair& a, StereoValue bHi) {
  const StereoValue tail = a.lo + bHi;
  const StereoValue h = a.hi + tail;
  return {h, tail - (h - a.hi)};
}

// The rounding test on the candidate: the lanes it settles, as a movemask,
// with their cubes in `up`.
KELDARRO_ALWAYS_INLINE int settledLanes(StereoValue x, const Pair& c, StereoValue& up) {
  const StereoValue ax = absOf(x);
  const StereoMask inRange = {_mm_and_pd(_mm_cmpge_pd(ax.v, both(0x1p-300).v),
                                         _mm_cmple_pd(ax.v, both(0x1p300).v))};
  const StereoValue e = absOf(c.hi) * both(0x1p-102);
  up = c.hi + (c.lo + e);
  const StereoValue down = c.hi + (c.lo - e);
  return _mm_movemask_pd(_mm_and_pd(inRange.m, _mm_cmpeq_pd(up.v, down.v)));
}

}  // namespace paired_cube_detail

// The first half of cubePair: the candidate cube of each lane and its
// remainder, as hi and lo.
KELDARRO_ALWAYS_INLINE paired_cube_detail::Pair cubeCandidatePair(StereoValue x) {
  using namespace paired_cube_detail;
  const Pair xs = split(x);
  const Pair p = twoProduct(x, xs, x, xs);
  const Pair a = twoProduct(p.hi, split(p.hi), x, xs);
  return candidateCube(a, p.lo * x);
}

// The second half: the rounding test, and the fallback where it fails.
KELDARRO_ALWAYS_INLINE StereoValue settleCubePair(StereoValue x, const paired_cube_detail::Pair& candidate) {
  StereoValue up;
  const int settled = paired_cube_detail::settledLanes(x, candidate, up);
  if (settled == 3) return up;
  const double left = (settled & 1) ? leftOf(up) : math::cube(leftOf(x));
  const double right = (settled & 2) ? rightOf(up) : math::cube(rightOf(x));
  return pairOf(left, right);
}

// (x³ of each lane), correctly rounded.
KELDARRO_ALWAYS_INLINE StereoValue cubePair(StereoValue x) { return settleCubePair(x, cubeCandidatePair(x)); }

// Four lanes at once on a CPU with AVX and fused multiply-adds: the square's
// and the cube's low parts come exact from fused a · b − p, and the tail
// sl · x + cl in one fused rounding, which is nearer than cubePair's two, so
// the same error bound holds. A lane settles where the bound leaves one
// rounding possible and the cube is far above the range where the low parts
// could lose bits (|h| ≥ 2^-890 needs |x| ≥ 2^-297); a cube that overflows
// makes h or l infinite or NaN, which never settles. A lane that does not
// settle goes to math::cube. Every lane's result is thus the correctly
// rounded cube: the bits of cubePair.
struct FusedCandidate {
  __m256d h, l;
};

__attribute__((target("avx,fma"))) inline FusedCandidate fusedCubeCandidate(__m256d x) {
  const __m256d square = _mm256_mul_pd(x, x);
  const __m256d squareLow = _mm256_fmsub_pd(x, x, square);
  const __m256d cube = _mm256_mul_pd(square, x);
  const __m256d cubeLow = _mm256_fmsub_pd(square, x, cube);
  const __m256d tail = _mm256_fmadd_pd(squareLow, x, cubeLow);
  const __m256d h = _mm256_add_pd(cube, tail);
  return {h, _mm256_sub_pd(tail, _mm256_sub_pd(h, cube))};
}

__attribute__((target("avx,fma"))) inline __m256d fusedSettleQuad(__m256d x, const FusedCandidate& c) {
  const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
  const __m256d magnitude = _mm256_and_pd(c.h, absMask);
  const __m256d e = _mm256_mul_pd(magnitude, _mm256_set1_pd(0x1p-102));
  const __m256d up = _mm256_add_pd(c.h, _mm256_add_pd(c.l, e));
  const __m256d down = _mm256_add_pd(c.h, _mm256_sub_pd(c.l, e));
  const __m256d inRange = _mm256_cmp_pd(magnitude, _mm256_set1_pd(0x1p-890), _CMP_GE_OQ);
  const int settled = _mm256_movemask_pd(_mm256_and_pd(inRange, _mm256_cmp_pd(up, down, _CMP_EQ_OQ)));
  if (settled == 15) return up;
  // Unaligned on purpose: 64-bit Windows compilers do not realign the stack
  // to 32 bytes.
  double lanes[4], args[4];
  _mm256_storeu_pd(lanes, up);
  _mm256_storeu_pd(args, x);
  for (int i = 0; i < 4; ++i)
    if (!(settled & (1 << i))) lanes[i] = math::cube(args[i]);
  return _mm256_loadu_pd(lanes);
}

__attribute__((target("avx,fma"))) inline __m256d fusedCubeQuad(__m256d x) {
  return fusedSettleQuad(x, fusedCubeCandidate(x));
}

}  // namespace keldarro
