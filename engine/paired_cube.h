// Correctly rounded cubes two or four at once: the curve's q³ and t³ side by
// side in one register. Each lane gets a candidate close to its exact cube
// and a test whether that closeness already decides the rounding; a lane the
// test does not settle, or whose argument lies where the bound does not
// hold, is recomputed by math::cube. Both routes give the correctly rounded
// cube, so the result is the same bits as two calls of math::cube.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "engine/math/rounded_math.h"
#include "engine/quad_value.h"
#include "engine/stereo_value.h"

namespace keldarro {

namespace paired_cube_detail {

// x with all but its leading 17 significant bits cleared (sign, exponent and
// 16 fraction bits kept): h = x − r with r of x's sign and |r| < 2^-16 |x|.
// h² (34 bits) and h³ (51 bits) are then exact products.
constexpr uint64_t kHeadBits = 0xfffffff000000000ULL;

// The lanes the test leaves, one by one through math::cube; kept out of
// line, so that the calls' saved registers stay off the frame loop.
[[gnu::noinline]] inline StereoValue cubeUnsettled(StereoValue x, StereoValue settledCubes, int settled) {
  const double left = (settled & 1) ? leftOf(settledCubes) : math::cube(leftOf(x));
  const double right = (settled & 2) ? rightOf(settledCubes) : math::cube(rightOf(x));
  return pairOf(left, right);
}

}  // namespace paired_cube_detail

// (x³ of each lane), correctly rounded, in plain SSE2 arithmetic (no fused
// multiply-adds: a product is exact only where its factors' bits fit).
//
// With x = h + r as above, x³ = h³ + r · (x · (x + h) + h²) exactly: h³ is
// exact, and the rest, at most 3 · 2^-16 of the cube, is rounded in four
// operations without cancellation (x and h share their sign), each within
// 2^-53: the rest and with it the candidate h³ + rest lie within
// 12.1 · 2^-69 < 2^-65.4 of |x³|. Widened by e ≥ 2^-64 |h³| on both sides
// (the rounding of rest ± e included, and |h³| ≥ (1 − 2^-16)³ |x³|), the
// interval [h³ + (rest − e), h³ + (rest + e)] holds x³, and rounding is
// monotone: where both ends round to the same double, so does x³. About one
// lane in 1400 has a midpoint inside and goes to math::cube.
//
// The bound needs every operation free of underflow, which holds for |x| ≥
// 2^-316. Below that, e's term 2^-950 keeps the two ends more than 2^-950
// apart where their doubles are spaced by at most 2^-999, so no such lane
// settles; zeros go to math::cube as well. Above, an h³ that overflows makes
// e infinite and the lower end NaN, which settles nothing either (as NaN and
// infinite arguments do); where only the sums overflow, both ends round to
// infinity, and so does the cube between them.
KELDARRO_ALWAYS_INLINE StereoValue cubePair(StereoValue x) {
  using namespace paired_cube_detail;
  const StereoValue head = keepBits(x, kHeadBits);
  const StereoValue square = head * head;
  const StereoValue headCube = square * head;
  const StereoValue rest = (x - head) * (x * (x + head) + square);
  const StereoValue e = absOf(headCube) * both(0x1p-64) + both(0x1p-950);
  const StereoValue up = headCube + (rest + e);
  const int settled = laneBits(equalTo(up, headCube + (rest - e)));
  if (__builtin_expect(settled == 3, 1)) return up;
  return cubeUnsettled(x, up, settled);
}

// Four lanes at once on a CPU with AVX and fused multiply-adds: the square's
// and the cube's low parts come exact from fused a · b − p, and the tail
// sl · x + cl in one fused rounding, which is nearer than the two of
// math::cube's own fast path (engine/math/cube.cpp), so the same error bound
// and the same test hold. A lane settles where the bound leaves one
// rounding possible and the cube is far above the range where the low parts
// could lose bits (|h| ≥ 2^-890 needs |x| ≥ 2^-297); a cube that overflows
// makes h or l infinite or NaN, which never settles. A lane that does not
// settle goes to math::cube. Every lane's result is thus the correctly
// rounded cube: the bits of cubePair, though by another route.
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
