// MPFR as the oracle: the correctly rounded double result of each function,
// with double's exponent range and gradual underflow, and the error of an
// extended-precision approximation against the exact value.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>

namespace keldarro::math::testing {

double mpfrCube(double x);
double mpfrPower(double x, double y);
double mpfrTangent(double x);

// What curveReach must return: 1 minus the correctly rounded power, the
// subtraction done in double as the formula does.
double expectedCurveReach(double c);

// |approx − exact| / |exact| where approx = Σ terms · 2^exponent; exact is
// x^y (tangent = false) or tan x.
double relativeError(const double* terms, int n, int exponent, double x, double y, bool tangent);

uint64_t bitsOf(double x);
double fromBits(uint64_t u);
// Equal bit patterns, or both NaN.
bool sameBits(double a, double b);
std::string hex(double x);

// Compares results with MPFR's over many arguments: one failure for the
// whole batch, naming the first few arguments that differ.
class Comparison {
 public:
  explicit Comparison(std::string what) : what_(std::move(what)) {}
  Comparison(const Comparison&) = delete;
  Comparison& operator=(const Comparison&) = delete;
  ~Comparison() {
    EXPECT_EQ(mismatches_, 0) << what_ << ": " << mismatches_ << " of " << checked_
                              << " results differ from MPFR, first:" << first_;
  }
  void check(double got, double expected, const std::string& arguments) {
    ++checked_;
    if (sameBits(got, expected)) return;
    if (++mismatches_ <= 5) first_ += "\n  " + arguments + ": " + hex(got) + " instead of " + hex(expected);
  }
  long checked() const { return checked_; }

 private:
  std::string what_, first_;
  long checked_ = 0, mismatches_ = 0;
};

// Deterministic arguments: the same sequence from every standard library.
class Arguments {
 public:
  explicit Arguments(uint64_t seed) : engine_(seed) {}
  uint64_t bits() { return engine_(); }
  // Uniform on [lo, hi).
  double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
  // m · 2^e with m uniform on [1, 2) and e uniform in [lowExponent, highExponent].
  double logUniform(int lowExponent, int highExponent);
  // Any finite double, every exponent equally likely, either sign.
  double anyFinite();

 private:
  double unit() { return static_cast<double>(engine_() >> 11) * 0x1p-53; }
  std::mt19937_64 engine_;
};

}  // namespace keldarro::math::testing
