/*
 * Turns one MPFR operation into the double that correct rounding would give, and measures how far
 * a sum of terms lies from an exact power or tangent. The reference functions load their inputs
 * into Number, let DoubleResult narrow MPFR's exponent range, run the operation once and pass its
 * ternary value to finish. relativeError works at 420 bits under the range already in force, so
 * nothing there is rounded as a double until the end.
 */
#include "mpfr_reference.h"

#include <mpfr.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace keldarro::math::testing {

namespace {

// Rounds like a double for as long as it lives: 53 bits, exponents from
// 2^-1074 (MPFR counts the significand in [1/2, 1), hence -1073) to 2^1024.
class DoubleResult {
 public:
  // The exponent range is state MPFR shares between variables, so the old one is kept here and put
  // back by the destructor.
  DoubleResult() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpfr_init2(value_, 53);
  }
  ~DoubleResult() {
    mpfr_clear(value_);
    mpfr_set_emin(emin_);
    mpfr_set_emax(emax_);
  }
  mpfr_ptr get() { return value_; }
  double finish(int ternary) {
    ternary = mpfr_check_range(value_, ternary, MPFR_RNDN);
    // The ternary value tells which way the 53-bit rounding went; without it, rounding again to
    // the fewer bits of a subnormal could settle a seeming tie the wrong way.
    mpfr_subnormalize(value_, ternary, MPFR_RNDN);
    return mpfr_get_d(value_, MPFR_RNDN);
  }

 private:
  mpfr_exp_t emin_, emax_;
  mpfr_t value_;
};

class Number {
 public:
  explicit Number(double x, mpfr_prec_t precision = 53) {
    mpfr_init2(value_, precision);
    mpfr_set_d(value_, x, MPFR_RNDN);
  }
  ~Number() { mpfr_clear(value_); }
  mpfr_ptr get() { return value_; }

 private:
  mpfr_t value_;
};

}  // namespace

double mpfrCube(double x) {
  Number a(x);
  DoubleResult r;
  return r.finish(mpfr_pow_ui(r.get(), a.get(), 3, MPFR_RNDN));
}

double mpfrPower(double x, double y) {
  Number a(x), b(y);
  DoubleResult r;
  return r.finish(mpfr_pow(r.get(), a.get(), b.get(), MPFR_RNDN));
}

double mpfrTangent(double x) {
  Number a(x);
  DoubleResult r;
  return r.finish(mpfr_tan(r.get(), a.get(), MPFR_RNDN));
}

double expectedCurveReach(double c) {
  const double h = c * 0.5;
  // For c = 0 the exponent 1.0 / h is infinite, the power is 0 and the result is 1.
  return 1.0 - mpfrPower(h, 1.0 / h);
}

double relativeError(const double* terms, int n, int exponent, double x, double y, bool tangent) {
  constexpr mpfr_prec_t kPrecision = 420;
  Number a(x, kPrecision), exact(0.0, kPrecision), sum(0.0, kPrecision);
  if (tangent) {
    mpfr_tan(exact.get(), a.get(), MPFR_RNDN);
  } else {
    Number b(y, kPrecision);
    mpfr_pow(exact.get(), a.get(), b.get(), MPFR_RNDN);
  }
  mpfr_abs(exact.get(), exact.get(), MPFR_RNDN);
  for (int i = 0; i < n; ++i) mpfr_add_d(sum.get(), sum.get(), terms[i], MPFR_RNDN);
  mpfr_mul_2si(sum.get(), sum.get(), exponent, MPFR_RNDN);
  mpfr_abs(sum.get(), sum.get(), MPFR_RNDN);
  mpfr_sub(sum.get(), sum.get(), exact.get(), MPFR_RNDN);
  mpfr_div(sum.get(), sum.get(), exact.get(), MPFR_RNDN);
  mpfr_abs(sum.get(), sum.get(), MPFR_RNDN);
  // Rounded up, so that the conversion cannot understate the error.
  return mpfr_get_d(sum.get(), MPFR_RNDU);
}

uint64_t bitsOf(double x) {
  uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

double fromBits(uint64_t u) {
  double x;
  std::memcpy(&x, &u, sizeof x);
  return x;
}

bool sameBits(double a, double b) { return (std::isnan(a) && std::isnan(b)) || bitsOf(a) == bitsOf(b); }

std::string hex(double x) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%a", x);
  return buffer;
}

double Arguments::logUniform(int lowExponent, int highExponent) {
  const uint64_t span = static_cast<uint64_t>(highExponent - lowExponent + 1);
  const int e = lowExponent + static_cast<int>(engine_() % span);
  // Keeps 52 random bits under the exponent of 1.0, which puts m in [1, 2).
  const double m = fromBits((engine_() >> 12) | 0x3ff0000000000000ULL);
  return std::ldexp(m, e);
}

double Arguments::anyFinite() {
  for (;;) {
    const double x = fromBits(engine_());
    if (std::isfinite(x)) return x;
  }
}

}  // namespace keldarro::math::testing
