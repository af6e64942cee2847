// Error-free transformations and the two extended formats the rounded
// functions compute in: a pair of doubles for the fast paths and a four-double
// expansion for the rare accurate paths. Everything here is built from IEEE
// double +, -, * and / only (no fused multiply-add), so every build computes
// the same bits.
#pragma once

#include <cstdint>
#include <cstring>

namespace keldarro::math::detail {

inline uint64_t bitsOf(double x) {
  uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

inline double fromBits(uint64_t u) {
  double x;
  std::memcpy(&x, &u, sizeof x);
  return x;
}

// 2^e for e in [-1022, 1023], made from its bit pattern.
inline double pow2(int e) { return fromBits(static_cast<uint64_t>(e + 1023) << 52); }

// x · 2^e, exact whenever the result is a normal double; overflows to ±inf.
inline double scaleNormal(double x, int e) {
  if (e > 1023) return (x * pow2(1023)) * pow2(e - 1023);
  if (e < -1022) return (x * pow2(-1022)) * pow2(e + 1022);
  return x * pow2(e);
}

inline double absOf(double x) { return fromBits(bitsOf(x) & 0x7fffffffffffffffULL); }

// An unevaluated sum hi + lo, of doubles or of lanes of doubles (see
// lane_pair.h): the transformations below are written once for both.
template <typename V>
struct DDOf {
  V hi, lo;
};
using DD = DDOf<double>;

// a + b = s + e exactly, for any a and b (Knuth).
template <typename V>
[[gnu::always_inline]] inline DDOf<V> twoSum(V a, V b) {
  const V s = a + b;
  const V bb = s - a;
  const V e = (a - (s - bb)) + (b - bb);
  return {s, e};
}

// a + b = s + e exactly when a = 0 or the exponent of a is not below that of b (Dekker).
template <typename V>
[[gnu::always_inline]] inline DDOf<V> fastTwoSum(V a, V b) {
  const V s = a + b;
  return {s, b - (s - a)};
}

// Splits a into two halves of at most 26 significant bits each (Veltkamp);
// |a| must stay below 2^996.
template <typename V>
[[gnu::always_inline]] inline DDOf<V> split(V a) {
  const V c = 134217729.0 * a;
  const V hi = c - (c - a);
  return {hi, a - hi};
}

// a · b = p + e exactly from the splits of a and b (Dekker), as long as
// nothing overflows and a · b stays above about 2^-969.
template <typename V>
[[gnu::always_inline]] inline DDOf<V> twoProdSplit(V a, const DDOf<V>& as, V b, const DDOf<V>& bs) {
  const V p = a * b;
  const V e = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
  return {p, e};
}

template <typename V>
inline DDOf<V> twoProd(V a, V b) {
  return twoProdSplit(a, split(a), b, split(b));
}

// Four doubles whose sum carries about 190 bits; used only off the fast paths.
struct Quad {
  double c[4];
};

// Four passes of error-free summation over n terms, each moving the rounding
// errors of the pass before into the terms behind it, leave four leading terms
// whose sum differs from the exact sum by about 2^-195 times the sum of the
// magnitudes. Under cancellation those four can still overlap (the first
// no better than the rounding errors beside it), so the same passes run once
// more over them: the result is then led by the nearly rounded sum.
template <int N>
inline void distilPasses(double (&t)[N]) {
  for (int pass = 0; pass < 4; ++pass) {
    for (int i = N - 1; i > pass; --i) {
      const DD s = twoSum(t[i - 1], t[i]);
      t[i - 1] = s.hi;
      t[i] = s.lo;
    }
  }
}

template <int N>
inline Quad distil(double (&t)[N]) {
  static_assert(N >= 4, "distil needs at least four terms");
  distilPasses(t);
  double rest = 0.0;
  for (int i = N - 1; i >= 4; --i) rest += t[i];
  double u[5] = {t[0], t[1], t[2], t[3], rest};
  distilPasses(u);
  return {{u[0], u[1], u[2], u[3] + u[4]}};
}

inline Quad quad(double a) { return {{a, 0.0, 0.0, 0.0}}; }
inline Quad quad(const DD& a) { return {{a.hi, a.lo, 0.0, 0.0}}; }
inline Quad quad(const double (&c)[4]) { return {{c[0], c[1], c[2], c[3]}}; }

inline Quad neg(const Quad& a) { return {{-a.c[0], -a.c[1], -a.c[2], -a.c[3]}}; }

inline Quad add(const Quad& a, const Quad& b) {
  double t[8] = {a.c[0], b.c[0], a.c[1], b.c[1], a.c[2], b.c[2], a.c[3], b.c[3]};
  return distil(t);
}

inline Quad add(const Quad& a, double b) {
  double t[5] = {a.c[0], b, a.c[1], a.c[2], a.c[3]};
  return distil(t);
}

inline Quad mul(const Quad& a, double b) {
  const DD bs = split(b);
  const DD p0 = twoProdSplit(a.c[0], split(a.c[0]), b, bs);
  const DD p1 = twoProdSplit(a.c[1], split(a.c[1]), b, bs);
  const DD p2 = twoProdSplit(a.c[2], split(a.c[2]), b, bs);
  double t[7] = {p0.hi, p0.lo, p1.hi, p1.lo, p2.hi, p2.lo, a.c[3] * b};
  return distil(t);
}

// Products of components whose index sum is at most 2 are kept exactly, those
// summing to 3 rounded once; the rest lie below 2^-210 of the product.
inline Quad mul(const Quad& a, const Quad& b) {
  const DD a0 = split(a.c[0]), a1 = split(a.c[1]), a2 = split(a.c[2]);
  const DD b0 = split(b.c[0]), b1 = split(b.c[1]), b2 = split(b.c[2]);
  const DD p00 = twoProdSplit(a.c[0], a0, b.c[0], b0);
  const DD p01 = twoProdSplit(a.c[0], a0, b.c[1], b1);
  const DD p10 = twoProdSplit(a.c[1], a1, b.c[0], b0);
  const DD p02 = twoProdSplit(a.c[0], a0, b.c[2], b2);
  const DD p11 = twoProdSplit(a.c[1], a1, b.c[1], b1);
  const DD p20 = twoProdSplit(a.c[2], a2, b.c[0], b0);
  double t[16] = {p00.hi,          p00.lo,          p01.hi,          p10.hi,         p01.lo, p10.lo,
                  p02.hi,          p11.hi,          p20.hi,          p02.lo,         p11.lo, p20.lo,
                  a.c[0] * b.c[3], a.c[1] * b.c[2], a.c[2] * b.c[1], a.c[3] * b.c[0]};
  return distil(t);
}

// Long division, one double of quotient per step against an accurate
// remainder; b.c[0] must not be zero.
inline Quad div(const Quad& a, const Quad& b) {
  double q[5];
  Quad r = a;
  for (int i = 0; i < 4; ++i) {
    q[i] = r.c[0] / b.c[0];
    r = add(r, neg(mul(b, q[i])));
  }
  q[4] = r.c[0] / b.c[0];
  return distil(q);
}

}  // namespace keldarro::math::detail
