#include "rounding.h"

namespace keldarro::math::detail {

namespace {

constexpr uint64_t kInfBits = 0x7ff0000000000000ULL;
constexpr uint64_t kMantissaMask = 0x000fffffffffffffULL;

int biasedExponent(uint64_t b) { return static_cast<int>(b >> 52); }

// Exponent of the gap from the double with bit pattern b to the next one up,
// and to the next one down.
int gapAboveExponent(uint64_t b) {
  const int be = biasedExponent(b);
  return (be == 0 ? 1 : be) - 1075;
}

int gapBelowExponent(uint64_t b) {
  const int be = biasedExponent(b);
  if ((b & kMantissaMask) == 0 && be > 1) return be - 1076;
  return (be == 0 ? 1 : be) - 1075;
}

// The value of pattern b (infinity standing for 2^1024) times 2^-scale.
double scaledValue(uint64_t b, int scale) {
  if (b == kInfBits) return scaleNormal(1.0, 1024 - scale);
  return scaleNormal(fromBits(b), -scale);
}

// Adds up the terms exactly into a nonoverlapping expansion (Shewchuk's
// Grow-Expansion), whose largest nonzero component carries the sign of the
// sum. Returns that sign and, through approx, the sum to a few ulps.
int exactSign(const double* t, int n, double& approx) {
  double e[8];
  int m = 0;
  for (int k = 0; k < n; ++k) {
    double q = t[k];
    for (int i = 0; i < m; ++i) {
      const DD s = twoSum(q, e[i]);
      q = s.hi;
      e[i] = s.lo;
    }
    e[m++] = q;
  }
  approx = 0.0;
  for (int i = 0; i < m; ++i) approx += e[i];
  for (int i = m - 1; i >= 0; --i) {
    if (e[i] > 0) return 1;
    if (e[i] < 0) return -1;
  }
  return 0;
}

// Whether a signed distance d (sign s) is known to exceed the error bound.
bool beyond(int s, double d, double err) {
  if (err == 0.0) return s != 0;
  return absOf(d) * (1.0 - 0x1p-40) > err;
}

}  // namespace

bool roundSum(const double* terms, int n, int scale, double err, double& out) {
  double approx = 0.0;
  for (int i = 0; i < n; ++i) approx += terms[i];

  // A first guess within a few ulps; the exact midpoint tests below correct it.
  // Far outside the range the answer needs no midpoint tests (err is small
  // against the sum).
  const int e = biasedExponent(bitsOf(approx)) - 1023 + scale;
  if (e < -1077 || e > 1024) {
    out = e < 0 ? 0.0 : fromBits(kInfBits);
    return true;
  }
  uint64_t b = e == 1024 ? kInfBits : bitsOf(scaleNormal(approx, scale));

  double t[8];
  for (int i = 0; i < n; ++i) t[i] = terms[i];
  for (int iteration = 0; iteration < 8; ++iteration) {
    t[n] = -scaledValue(b, scale);
    double d;
    if (b != kInfBits) {
      t[n + 1] = -scaleNormal(1.0, gapAboveExponent(b) - 1 - scale);
      const int s = exactSign(t, n + 2, d);
      if (!beyond(s, d, err)) {
        if (err != 0.0) return false;
        out = fromBits((b & 1) ? b + 1 : b);
        return true;
      }
      if (s > 0) {
        ++b;
        continue;
      }
    }
    if (b != 0) {
      t[n + 1] = scaleNormal(1.0, gapBelowExponent(b) - 1 - scale);
      const int s = exactSign(t, n + 2, d);
      if (!beyond(s, d, err)) {
        if (err != 0.0) return false;
        out = fromBits((b & 1) ? b - 1 : b);
        return true;
      }
      if (s < 0) {
        --b;
        continue;
      }
    }
    out = fromBits(b);
    return true;
  }
  return false;
}

bool roundApproxSubnormal(const Approx& a, double& out) {
  const double t[2] = {a.hi, a.lo};
  return roundSum(t, 2, a.exponent, a.relError * a.hi, out);
}

bool roundApprox(const QuadApprox& a, double& out) {
  return roundSum(a.v.c, 4, a.exponent, a.relError * a.v.c[0], out);
}

}  // namespace keldarro::math::detail
