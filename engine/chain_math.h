// The only place the engine reaches for transcendental functions. Every call
// of the chain and the block setup goes through these names. Behind them are
// our own correctly rounded functions rather than the C library's: the C
// libraries of the three builds disagree in the last bit, and the recursive
// filters would carry such a difference on forever.
#pragma once

#include "engine/math/rounded_math.h"

namespace keldarro::chain_math {

// q², where the chain asks for a square.
inline double square(double x) { return math::square(x); }

// x³, for the curve weights and the rate law.
inline double cube(double x) { return math::cube(x); }

// x^y for positive x: the rate law's exponent.
inline double power(double x, double y) { return math::power(x, y); }

// 1 − h^(1/h) with h = c/2: how far along the curve the phase reaches.
inline double curveReach(double c) { return math::curveReach(c); }
// The same with fused multiply-adds, for CPUs with AVX and FMA.
inline double curveReachFused(double c) { return math::curveReachFused(c); }
// Two rates' reaches at once, plain and fused.
inline void curveReachPair(double c0, double c1, double& reach0, double& reach1) {
  math::curveReachPair(c0, c1, reach0, reach1);
}
inline void curveReachPairFused(double c0, double c1, double& reach0, double& reach1) {
  math::curveReachPairFused(c0, c1, reach0, reach1);
}
// A run of reaches, plain and fused (the fused one four frames at a time).
inline void curveReachRun(const double* c, double* reach, int n) { math::curveReachRun(c, reach, n); }
inline void curveReachRunFused(const double* c, double* reach, int n) { math::curveReachRunFused(c, reach, n); }

// tan(x) for the stage design's prewarping, x in [0, π/2).
inline double tangent(double x) { return math::tangent(x); }

}  // namespace keldarro::chain_math
