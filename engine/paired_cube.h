// Two correctly rounded cubes at once: the curve's q³ and t³ of a frame side
// by side in one register. Each lane runs the exact-product fast path of
// math::cube (Dekker products, then a rounding test); a lane whose test is
// inconclusive, or whose argument lies outside the range where the exact
// products cannot under- or overflow, is recomputed by math::cube itself.
// Both routes give the correctly rounded cube, so the result is the same bits
// as two calls of math::cube.
#pragma once

#include <immintrin.h>

#include "rounded_math.h"
#include "stereo_value.h"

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

// The rounding test on the exact products, and the fallback where it fails.
KELDARRO_ALWAYS_INLINE StereoValue settleCube(StereoValue x, const Pair& a, StereoValue bHi) {
  const StereoValue ax = absOf(x);
  const StereoMask inRange = {_mm_and_pd(_mm_cmpge_pd(ax.v, both(0x1p-300).v),
                                         _mm_cmple_pd(ax.v, both(0x1p300).v))};
  const StereoValue tail = a.lo + bHi;
  const StereoValue h = a.hi + tail;
  const StereoValue l = tail - (h - a.hi);
  const StereoValue e = absOf(h) * both(0x1p-102);
  const StereoValue up = h + (l + e);
  const StereoValue down = h + (l - e);
  const int settled = _mm_movemask_pd(_mm_and_pd(inRange.m, _mm_cmpeq_pd(up.v, down.v)));
  if (settled == 3) return up;
  const double left = (settled & 1) ? leftOf(up) : math::cube(leftOf(x));
  const double right = (settled & 2) ? rightOf(up) : math::cube(rightOf(x));
  return pairOf(left, right);
}

}  // namespace paired_cube_detail

// (x³ of each lane), correctly rounded.
KELDARRO_ALWAYS_INLINE StereoValue cubePair(StereoValue x) {
  using namespace paired_cube_detail;
  const Pair xs = split(x);
  const Pair p = twoProduct(x, xs, x, xs);
  const Pair a = twoProduct(p.hi, split(p.hi), x, xs);
  return settleCube(x, a, p.lo * x);
}

// The same on a CPU with fused multiply-adds. Where the rounding test counts
// (the range above), Dekker's products are exact, so a fused a · b − p gives
// the very same low parts: every intermediate, the test and the result are
// the bits of cubePair.
__attribute__((target("fma"))) KELDARRO_ALWAYS_INLINE StereoValue fusedCubePair(StereoValue x) {
  using namespace paired_cube_detail;
  const StereoValue square = x * x;
  const StereoValue squareLow = {_mm_fmsub_pd(x.v, x.v, square.v)};
  const StereoValue cube = square * x;
  const Pair a = {cube, {_mm_fmsub_pd(square.v, x.v, cube.v)}};
  return settleCube(x, a, squareLow * x);
}

}  // namespace keldarro
