// The two sets of correctly rounded functions the passes are compiled with,
// one per encoding: BaselineMath for every SSE2 machine, FusedMath for CPUs
// with AVX and fused multiply-adds. Both give the same values.
#pragma once

#include "engine/chain_math.h"
#include "engine/paired_cube.h"
#include "engine/quad_value.h"
#include "engine/stereo_value.h"

namespace keldarro {

// The correctly rounded functions of the control pass: the curve weights'
// cubes of two frames, q³ and t³, and the curve reach. With SSE2, two paired
// cubes; with AVX and fused multiply-adds, one four-lane cube and the fused
// reach. Either gives the same values. The fused cubes are not forced
// inline: the control pass is compiled without those instructions on its own
// and takes them only once inlined into the code for CPUs that have them,
// which then inlines this as well (see engine.cpp).
struct BaselineMath : LogicalPick {
  // The guard pass steps its generator chains two to a register.
  static constexpr bool kWideChains = false;
  // The cubes take one pass: the paired cube's chain is short (ten
  // operations deep), and the two halves' parts would cost more to store
  // and load than they spare. The control pass stores them straight into
  // their rows.
  static constexpr bool kCubesInOnePass = true;
  KELDARRO_ALWAYS_INLINE void cubes(StereoValue q, StereoValue t, StereoValue& q3, StereoValue& t3) const {
    q3 = cubePair(q);
    t3 = cubePair(t);
  }
  static double curveReach(double c) { return chain_math::curveReach(c); }
  static void curveReachPair(double c0, double c1, double& reach0, double& reach1) {
    chain_math::curveReachPair(c0, c1, reach0, reach1);
  }
  static void curveReachRun(const double* c, double* reach, int32_t n) { chain_math::curveReachRun(c, reach, n); }
};
// The blend picks where the CPU has AVX (see BlendPick).
struct FusedMath : BlendPick {
  // The guard pass steps its generator chains four to a register (see
  // guard_pass.h).
  static constexpr bool kWideChains = true;
  // The four-lane cube in two passes: the candidates, then the rounding test
  // on them, so that each pass keeps fewer operations waiting.
  static constexpr bool kCubesInOnePass = false;
  __attribute__((target("avx,fma"))) inline void cubeCandidates(StereoValue q, StereoValue t, double* parts) const {
    const FusedCandidate c = fusedCubeCandidate(quadOf(q, t).v);
    storeQuad(parts, {c.h});
    storeQuad(parts + 4, {c.l});
  }
  __attribute__((target("avx,fma"))) inline void settleCubes(StereoValue q, StereoValue t, const double* parts,
                                                             StereoValue& q3, StereoValue& t3) const {
    const QuadValue cubes = {fusedSettleQuad(quadOf(q, t).v, {loadQuad(parts).v, loadQuad(parts + 4).v})};
    q3 = lowPairOf(cubes);
    t3 = highPairOf(cubes);
  }
  // Both passes at once, where nothing goes beside them (the short call).
  __attribute__((target("avx,fma"))) inline void cubes(StereoValue q, StereoValue t, StereoValue& q3,
                                                       StereoValue& t3) const {
    // Read and written unaligned: 64-bit Windows compilers do not realign
    // the stack to 32 bytes.
    double parts[8];
    cubeCandidates(q, t, parts);
    settleCubes(q, t, parts, q3, t3);
  }
  static double curveReach(double c) { return chain_math::curveReachFused(c); }
  static void curveReachPair(double c0, double c1, double& reach0, double& reach1) {
    chain_math::curveReachPairFused(c0, c1, reach0, reach1);
  }
  static void curveReachRun(const double* c, double* reach, int32_t n) { chain_math::curveReachRunFused(c, reach, n); }
};
}  // namespace keldarro
