#include "double_double.h"
#include "rounded_math.h"
#include "rounding.h"

namespace keldarro::math {

namespace {

using detail::DD;

// x³ written as x·x = p + pl exactly, then p·x = a + al exactly and pl·x =
// bh + bl exactly: the cube is a + al + bh + bl with nothing dropped.
struct ExactCube {
  double a, al, bh, bl;
};

ExactCube exactCube(double x) {
  const DD xs = detail::split(x);
  const DD p = detail::twoProdSplit(x, xs, x, xs);
  const DD a = detail::twoProdSplit(p.hi, detail::split(p.hi), x, xs);
  const DD b = detail::twoProdSplit(p.lo, detail::split(p.lo), x, xs);
  return {a.hi, a.lo, b.hi, b.lo};
}

// Every case the fast path leaves: zeros, infinities and NaN, cubes near or
// beyond the ends of the exponent range, and cubes that lie on or next to a
// midpoint between two doubles. The value is brought to [1, 2) and the exact
// cube rounded with its true exponent.
[[gnu::noinline]] double cubeSlow(double x) {
  if (x != x) return x + x;
  const double ax = detail::absOf(x);
  if (ax == 0.0 || ax > 0x1.fffffffffffffp+1023) return x;

  uint64_t b = detail::bitsOf(ax);
  int k = static_cast<int>(b >> 52) - 1023;
  if ((b >> 52) == 0) {
    b = detail::bitsOf(ax * 0x1p64);
    k = static_cast<int>(b >> 52) - 1023 - 64;
  }
  const double m = detail::fromBits((b & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL);
  const int scale = 3 * k;

  double r;
  if (scale >= 1024) {
    r = detail::fromBits(0x7ff0000000000000ULL);
  } else if (scale < -1080) {
    r = 0.0;
  } else {
    const ExactCube c = exactCube(m);
    const double terms[4] = {c.a, c.al, c.bh, c.bl};
    detail::roundSum(terms, 4, scale, 0.0, r);
  }
  return x < 0.0 ? -r : r;
}

}  // namespace

double cube(double x) {
  // Inside [2^-300, 2^300) nothing in the exact products over- or underflows.
  const uint64_t magnitude = detail::bitsOf(x) & 0x7fffffffffffffffULL;
  if (magnitude - 0x2d30000000000000ULL < 0x52b0000000000000ULL - 0x2d30000000000000ULL) {
    // x² = p + pl and p · x = a + al exactly (Dekker, sharing the split of
    // x); pl · x is rounded once.
    const DD xs = detail::split(x);
    const double p = x * x;
    const double pl = ((xs.hi * xs.hi - p) + 2.0 * (xs.hi * xs.lo)) + xs.lo * xs.lo;
    const DD ps = detail::split(p);
    const double a = p * x;
    const double al = ((ps.hi * xs.hi - a) + ps.hi * xs.lo + ps.lo * xs.hi) + ps.lo * xs.lo;
    // The rounded tail differs from the exact x³ − a by below 2^-104 of the
    // cube (|al| and |pl · x| are each at most 2^-53 of it, the rounding of
    // pl · x and of the sum at most 2^-106 and 2^-105): when the double
    // nearest to a + tail is the same at tail ± 2^-102 |h|, it is the rounded
    // cube.
    const double tail = al + pl * x;
    const double h = a + tail;
    const double l = tail - (h - a);
    const double e = detail::absOf(h) * 0x1p-102;
    const double up = h + (l + e);
    if (up == h + (l - e)) return up;
  }
  return cubeSlow(x);
}

}  // namespace keldarro::math
