// Correctly rounded cubes two or four at once: the curve's q³ and t³ side by
// side in one register. Each lane runs the exact-product fast path of
// math::cube (Dekker products, then a rounding test); a lane whose test is
// inconclusive, or whose argument lies outside the range where the exact
// products cannot under- or overflow, is recomputed by math::cube itself.
// Both routes give the correctly rounded cube, so the result is the same bits
// as two calls of math::cube.
#pragma once

#include <immintrin.h>

#include "engine/math/double_double.h"
#include "engine/math/rounded_math.h"
#include "engine/quad_value.h"
#include "engine/stereo_value.h"

namespace keldarro {

namespace paired_cube_detail {

// A value and its remainder, hi + lo, per lane: the error-free
// transformations of the rounded functions (engine/math/double_double.h),
// which are written for one double and for a pair alike.
using Pair = math::detail::DDOf<StereoValue>;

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
  const StereoMask inRange = greaterOrEqual(ax, both(0x1p-300)) & lessOrEqual(ax, both(0x1p300));
  const StereoValue e = absOf(c.hi) * both(0x1p-102);
  up = c.hi + (c.lo + e);
  const StereoValue down = c.hi + (c.lo - e);
  return laneBits(inRange & equalTo(up, down));
}

}  // namespace paired_cube_detail

// The first half of cubePair: the candidate cube of each lane and its
// remainder, as hi and lo.
KELDARRO_ALWAYS_INLINE paired_cube_detail::Pair cubeCandidatePair(StereoValue x) {
  using namespace paired_cube_detail;
  const Pair xs = math::detail::split(x);
  const Pair p = math::detail::twoProdSplit(x, xs, x, xs);
  const Pair a = math::detail::twoProdSplit(p.hi, math::detail::split(p.hi), x, xs);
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
//
// The candidate's halves and the cubes cross to the control pass as bare
// registers, which it stores and loads as they are.
struct FusedCandidate {
  __m256d h, l;
};

__attribute__((target("avx,fma"))) inline FusedCandidate fusedCubeCandidate(__m256d arguments) {
  const QuadValue x = {arguments};
  const QuadValue square = x * x;
  const QuadValue squareLow = fusedMultiplySubtract(x, x, square);
  const QuadValue cube = square * x;
  const QuadValue cubeLow = fusedMultiplySubtract(square, x, cube);
  const QuadValue tail = fusedMultiplyAdd(squareLow, x, cubeLow);
  const QuadValue h = cube + tail;
  return {h.v, (tail - (h - cube)).v};
}

__attribute__((target("avx,fma"))) inline __m256d fusedSettleQuad(__m256d arguments, const FusedCandidate& c) {
  const QuadValue h = {c.h}, l = {c.l};
  const QuadValue magnitude = absOf(h);
  const QuadValue e = magnitude * quadOf(0x1p-102);
  const QuadValue up = h + (l + e);
  const QuadValue down = h + (l - e);
  const int settled = laneBits(greaterOrEqual(magnitude, quadOf(0x1p-890)) & equalTo(up, down));
  if (settled == 15) return up.v;
  double lanes[4], args[4];
  storeQuad(lanes, up);
  storeQuad(args, {arguments});
  for (int i = 0; i < 4; ++i)
    if (!(settled & (1 << i))) lanes[i] = math::cube(args[i]);
  return loadQuad(lanes).v;
}

__attribute__((target("avx,fma"))) inline __m256d fusedCubeQuad(__m256d x) {
  return fusedSettleQuad(x, fusedCubeCandidate(x));
}

}  // namespace keldarro
