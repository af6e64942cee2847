// The approximations behind power and tangent, before their rounding: the
// tests hold each one against its error bound.
#pragma once

#include "rounding.h"

namespace keldarro::math::detail {

// x^y for finite x > 0 (subnormals included), x ≠ 1 and 2^-80 ≤ |y| ≤ 2^64,
// to a relative error of about 2^-75 (more when |y · (x − 1)| is large). A
// result beyond the range comes back as relError = 0 with hi = +inf or +0.
Approx powerFast(double x, double y);

// The same, for the same arguments, to 2^-170 in four doubles.
QuadApprox powerAccurate(double x, double y);

// tan x for 2^-27 ≤ x ≤ 0x1.921fb54442d18p+0, to 2^-67.
Approx tangentFast(double x);

// |tan x| for 2^-27 ≤ |x| < 2^40 to 2^-170 (arguments beyond the double
// nearest π/2 reduced by π first); negative tells the sign.
QuadApprox tangentAccurate(double x, bool& negative);

}  // namespace keldarro::math::detail
