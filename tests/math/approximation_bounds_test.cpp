// The rounding of power and tangent is only as right as the error bounds
// their approximations claim: a bound that is too small lets a wrong double
// through on the rare argument close to a midpoint. These hold each
// approximation against its claim, which is far more sensitive than
// comparing rounded results.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "approximations.h"
#include "mpfr_reference.h"

namespace keldarro::math::testing {
namespace {

using detail::Approx;
using detail::QuadApprox;

// The largest ratio of actual to claimed error over the checks.
class BoundCheck {
 public:
  explicit BoundCheck(std::string what) : what_(std::move(what)) {}
  ~BoundCheck() {
    EXPECT_LE(worst_, 1.0) << what_ << ": error reaches " << worst_ << " times the bound at " << at_;
  }
  void add(double error, double bound, const std::string& arguments) {
    if (error / bound > worst_) {
      worst_ = error / bound;
      at_ = arguments;
    }
  }

 private:
  std::string what_, at_;
  double worst_ = 0.0;
};

// Arguments from the curve reach, the rate law, the promised domain and
// bases next to 1.
template <typename F>
void forPowerArguments(int count, F f) {
  Arguments a(401);
  for (int i = 0; i < count; ++i) {
    double x, y;
    switch (i % 4) {
      case 0:
        x = a.uniform(0.00005, 0.5);
        y = 1.0 / x;
        break;
      case 1:
        x = static_cast<double>(static_cast<float>(a.uniform(1000.0, 1000000.0))) * 2.2675736961451248e-05;
        y = 0.5 - (x - 1.0) * 0.0375;
        break;
      case 2:
        x = a.logUniform(-20, 19);
        y = a.uniform(-740.0, 705.0) / std::log(x);
        break;
      default:
        x = 1.0 + a.uniform(-1.0, 1.0) * std::ldexp(1.0, -static_cast<int>(a.bits() % 52));
        y = a.uniform(-65536.0, 65536.0);
        break;
    }
    if (x != 1.0 && std::fabs(y) <= 65536.0) f(x, y);
  }
}

std::string pair(double x, double y) { return "(" + hex(x) + ", " + hex(y) + ")"; }

TEST(ApproximationBounds, PowerFastPath) {
  BoundCheck check("powerFast");
  forPowerArguments(60000, [&](double x, double y) {
    const Approx a = detail::powerFast(x, y);
    if (a.relError == 0.0) return;
    const double terms[2] = {a.hi, a.lo};
    check.add(relativeError(terms, 2, a.exponent, x, y, false), a.relError, pair(x, y));
  });
}

TEST(ApproximationBounds, PowerAccuratePath) {
  BoundCheck check("powerAccurate");
  forPowerArguments(4000, [&](double x, double y) {
    const QuadApprox a = detail::powerAccurate(x, y);
    if (a.relError == 0.0) return;
    check.add(relativeError(a.v.c, 4, a.exponent, x, y, false), a.relError, pair(x, y));
  });
}

template <typename F>
void forTangentArguments(int count, F f) {
  Arguments a(402);
  for (int i = 0; i < count; ++i) {
    double x;
    switch (i % 3) {
      case 0:
        x = a.uniform(0x1p-27, 0x1.921fb54442d18p+0);
        break;
      case 1:
        x = a.logUniform(-27, 0);
        break;
      default:
        x = 0x1.921fb54442d18p+0 - static_cast<double>(a.bits() % (1u << 24)) * 0x1p-52;
        break;
    }
    if (x <= 0x1.921fb54442d18p+0) f(x);
  }
}

TEST(ApproximationBounds, TangentFastPath) {
  BoundCheck check("tangentFast");
  forTangentArguments(60000, [&](double x) {
    const Approx a = detail::tangentFast(x);
    const double terms[2] = {a.hi, a.lo};
    check.add(relativeError(terms, 2, a.exponent, x, 0.0, true), a.relError, hex(x));
  });
}

TEST(ApproximationBounds, TangentAccuratePath) {
  BoundCheck check("tangentAccurate");
  forTangentArguments(6000, [&](double x) {
    bool negative;
    const QuadApprox a = detail::tangentAccurate(x, negative);
    EXPECT_FALSE(negative);
    check.add(relativeError(a.v.c, 4, a.exponent, x, 0.0, true), a.relError, hex(x));
  });
}

}  // namespace
}  // namespace keldarro::math::testing
