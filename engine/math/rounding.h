// The last step shared by the rounded functions: turning an extended-precision
// value into the double nearest to it, ties to even, with gradual underflow and
// overflow to infinity, or saying that the value is not yet known well enough.
#pragma once

#include "double_double.h"

namespace keldarro::math::detail {

// (hi + lo) · 2^exponent with |hi + lo − exact| ≤ relError · hi; hi lies in
// [1/2, 4) and |lo| is below 2^-30 hi (more than an ulp is fine: the rounding
// test never assumes hi to be the rounded sum).
struct Approx {
  double hi, lo;
  int exponent;
  double relError;
};

// c[0] + c[1] + c[2] + c[3] in the same sense as Approx.
struct QuadApprox {
  Quad v;
  int exponent;
  double relError;
};

// Rounds the exact sum of terms[0..n) times 2^scale, n ≤ 6, given that the true
// value lies within err of that sum (err = 0 when the terms are exact: the
// rounding is then always decided, ties going to even). The sum must be
// positive and lie in [1/8, 32]. Returns false when a rounding boundary lies
// within err.
bool roundSum(const double* terms, int n, int scale, double err, double& out);

bool roundApproxSubnormal(const Approx& a, double& out);

// Fast-path rounding: relError must lie in [2^-100, 2^-20].
inline bool roundApprox(const Approx& a, double& out) {
  if (a.exponent < -1021) return roundApproxSubnormal(a, out);
  // Both ends of the error interval round to the same double: so does the
  // exact value. err is far above an ulp of lo, so lo ± err round outwards.
  const double err = a.relError * a.hi;
  const double up = a.hi + (a.lo + err);
  const double down = a.hi + (a.lo - err);
  if (up != down) return false;
  out = scaleNormal(up, a.exponent);
  return true;
}

bool roundApprox(const QuadApprox& a, double& out);

}  // namespace keldarro::math::detail
