// The only place the engine reaches for transcendental functions. Every call
// of the chain and the block setup goes through these names, so that the
// implementation behind them can be exchanged in one spot.
#pragma once

#include <cmath>

namespace keldarro::chain_math {

// q², where the chain asks for a square.
inline double square(double x) { return std::pow(x, 2.0); }

// x³, for the curve weights and the rate law.
inline double cube(double x) { return std::pow(x, 3.0); }

// x^y for positive x: the curve reach and the rate law's exponent.
inline double power(double x, double y) { return std::pow(x, y); }

// tan(x) for the stage design's prewarping, x in [0, π/2).
inline double tangent(double x) { return std::tan(x); }

// 2^e, exact: a power of two is a scaling, not an approximation.
inline double powerOfTwo(int e) { return std::ldexp(1.0, e); }

}  // namespace keldarro::chain_math
