// Correctly rounded replacements for the C library's pow and tan, and the
// curve-reach formula built on them. The C libraries of the three builds
// disagree in the last bit of these functions, and the recursive filters keep
// such a difference forever; these return the double nearest to the exact
// result (ties to even) and compute it with IEEE double +, -, *, / and sqrt
// alone, so every build produces the same bits.
//
// Subnormal results are rounded as IEEE prescribes, which assumes the usual
// floating-point environment: a caller that sets flush-to-zero or
// denormals-are-zero gets zeros there instead, on every build alike.
#pragma once

namespace keldarro::math {

// x², for the curve weights: a single multiplication is already correctly rounded.
inline double square(double x) { return x * x; }

// x³ correctly rounded for every double: curve weights on [0, 1] and the
// cutoff parameter, whatever finite value a host sets. Overflows to ±inf and
// underflows through the subnormals to ±0 as the exact cube would round; NaN
// and ±inf come back unchanged.
double cube(double x);

// x^y correctly rounded for x > 0: the curve reach and the rate law.
//
// Correct rounding is established for x in [2^-20, 2^20] and |y| ≤ 2^16, which
// holds the curve reach (x in [0.00005, 0.5], y the double nearest 1/x) and the
// rate law (x in [0.0226, 22.7], y in [-0.31, 0.54]); results round correctly
// into the subnormals, to +0 below half the least subnormal and to +inf above
// the largest double. Exact results (0.25^2, 4^0.5, 2^-1074, ...) and results
// exactly halfway between two doubles are found and rounded exactly. The same
// algorithm runs for every other positive x and finite y, where it has the same
// accuracy but no guarantee beyond it.
//
// Special arguments follow C's pow where x ≥ 0: x^0 = 1 and 1^y = 1 even for
// NaN, 0^y is +0 for y > 0 and +inf for y < 0 (−0 counts as +0), +inf^y is +inf
// or +0, and x^±inf is +0 or +inf by whether x^y shrinks or grows. Negative x
// gives NaN.
double power(double x, double y);

// Where the curve reach saturates: for 0 < h ≤ kReachSaturation,
// power(h, 1.0 / h) ≤ 2^-54 and so 1 − power(h, 1.0 / h) is exactly 1.0 (2^-54
// itself rounds to 1.0, the even neighbour); for any larger h it is not. As h
// grows, 1.0 / h shrinks and ln h grows towards 0, so h^(1.0/h) grows with h:
// the bound holds for every smaller h as well. (About 0.0707584.)
inline constexpr double kReachSaturation = 0x1.21d39391cc9a1p-4;

// 1 − h^(1/h) with h = c · 0.5 and the exponent 1.0 / h as a double, the
// curve's phase reach; returns 1.0 straight away where that is the result.
double curveReach(double c);

// The same values as curveReach, computed with fused multiply-adds: only for
// CPUs with AVX and FMA.
double curveReachFused(double c);

// Two rates' curveReach at once (the two side by side in one register where
// both lie above saturation), and the same with fused multiply-adds.
void curveReachPair(double c0, double c1, double& reach0, double& reach1);
void curveReachPairFused(double c0, double c1, double& reach0, double& reach1);

// curveReach of c[0] to c[n − 1] into reach[0] to reach[n − 1], for runs
// whose rates change from frame to frame: the frames go side by side, two to
// a register (four in the fused form, which needs AVX2 and FMA), and each
// group is independent of the one before.
void curveReachRun(const double* c, double* reach, int n);
void curveReachRunFused(const double* c, double* reach, int n);

// tan(x) correctly rounded for |x| ≤ 0x1.921fb54442d18p+0, the double nearest
// below π/2 (about 1.6e16 there): the stage prewarping at x = F · π, F ≤ 0.5.
// Larger |x| below 2^40 are reduced by π and come out accurate but are not
// promised correctly rounded; from 2^40 on, and for ±inf and NaN, the result is
// NaN.
double tangent(double x);

}  // namespace keldarro::math
