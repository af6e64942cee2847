#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "disagreement_cases.h"
#include "mpfr_reference.h"
#include "rounded_math.h"

namespace keldarro::math::testing {
namespace {

constexpr double kInverseReferenceRate = 2.2675736961451248e-05;

void checkPower(Comparison& c, double x, double y) {
  c.check(power(x, y), mpfrPower(x, y), "power(" + hex(x) + ", " + hex(y) + ")");
}

// ln x with MPFR, so that arguments do not depend on the C library.
double naturalLog(double x) {
  mpfr_t a;
  mpfr_init2(a, 53);
  mpfr_set_d(a, x, MPFR_RNDN);
  mpfr_log(a, a, MPFR_RNDN);
  const double r = mpfr_get_d(a, MPFR_RNDN);
  mpfr_clear(a);
  return r;
}

// The curve reach: h in [0.00005, 0.5] with the exponent 1.0 / h, spread both
// evenly and by magnitude. Below h ≈ 0.0066 the result underflows to zero.
TEST(PowerAgainstMpfr, CurveReachDomain) {
  Comparison c("power(h, 1/h)");
  Arguments a(201);
  for (int i = 0; i < 200000; ++i) {
    const double h = a.uniform(0.00005, 0.5);
    checkPower(c, h, 1.0 / h);
  }
  while (c.checked() < 400000) {
    const double h = a.logUniform(-15, -2);
    if (h >= 0.00005 && h <= 0.5) checkPower(c, h, 1.0 / h);
  }
}

void checkRateLaw(Comparison& c, float sampleRate) {
  const double s = static_cast<double>(sampleRate) * kInverseReferenceRate;
  checkPower(c, s, 0.5 - (s - 1.0) * 0.0375);
}

TEST(PowerAgainstMpfr, RateLawAtEveryIntegerSampleRate) {
  Comparison c("rate law at integer rates");
  for (int rate = 1000; rate <= 1000000; ++rate) checkRateLaw(c, static_cast<float>(rate));
}

TEST(PowerAgainstMpfr, RateLawAtRandomFloatSampleRates) {
  Comparison c("rate law at float rates");
  Arguments a(202);
  for (int i = 0; i < 100000; ++i) checkRateLaw(c, static_cast<float>(a.uniform(1000.0, 1000000.0)));
}

// x in [2^-20, 2^20], |y| ≤ 2^16: y either anywhere (mostly overflow or
// underflow) or chosen so that y · ln x covers the whole range of results,
// the subnormals and both ends included.
TEST(PowerAgainstMpfr, PromisedDomain) {
  Comparison c("power on the promised domain");
  Arguments a(203);
  for (int i = 0; i < 200000; ++i) {
    const double x = a.logUniform(-20, 19);
    const double y = (i % 4 == 0) ? a.uniform(-65536.0, 65536.0) : a.uniform(-750.0, 712.0) / naturalLog(x);
    if (std::fabs(y) <= 65536.0) checkPower(c, x, y);
  }
}

// Any positive x, subnormals included, and |y| up to 2^40: no promise is
// made there, but the same algorithm runs and has held everywhere tried.
TEST(PowerAgainstMpfr, BeyondThePromisedDomain) {
  Comparison c("power beyond the promised domain");
  Arguments a(208);
  for (int i = 0; i < 50000; ++i) {
    const double x = a.logUniform(-1074, 1023);
    if (x == 1.0) continue;
    const double y = (i % 4 == 0) ? a.logUniform(-40, 40) : a.uniform(-750.0, 712.0) / naturalLog(x);
    checkPower(c, x, (i & 1) ? -y : y);
  }
}

// Close to 1 with large exponents: the hardest case for the logarithm.
TEST(PowerAgainstMpfr, BasesNearOne) {
  Comparison c("power with x near 1");
  Arguments a(204);
  for (int i = 0; i < 50000; ++i) {
    const double x = 1.0 + a.uniform(-1.0, 1.0) * std::ldexp(1.0, -static_cast<int>(a.bits() % 52));
    checkPower(c, x, a.uniform(-65536.0, 65536.0));
  }
}

// Results that are doubles or lie exactly halfway between two: x a power of
// two, w^n for odd w, and roots w^(n/2^f) of perfect powers.
TEST(PowerAgainstMpfr, ExactAndMidpointResults) {
  Comparison c("exact and midpoint results");
  Arguments a(205);
  for (int e = -20; e <= 20; ++e) {
    if (e == 0) continue;
    for (int k = -1080; k <= 1030; k += (k > -1078 && k < -1070) || k > 1018 ? 1 : 7) {
      checkPower(c, std::ldexp(1.0, e), static_cast<double>(k) / e);
    }
  }
  for (int i = 0; i < 20000; ++i) {
    const int n = 2 + static_cast<int>(a.bits() % 33);
    const double top = std::floor(std::pow(2.0, 54.5 / n));
    const double w = static_cast<double>(static_cast<uint64_t>(a.uniform(3.0, top)) | 1);
    const int shift = static_cast<int>(a.bits() % 41) - 20;
    checkPower(c, std::ldexp(w, shift), n);
    const int f = 1 + static_cast<int>(a.bits() % 5);
    const int m = 1 << f;
    const double root =
        static_cast<double>(static_cast<uint64_t>(a.uniform(3.0, std::pow(2.0, 53.0 / m))) | 1);
    double x = root;
    for (int j = 0; j < f; ++j) x *= x;
    const int odd = 1 + 2 * static_cast<int>(a.bits() % 17);
    checkPower(c, std::ldexp(x, m * (shift / m)), static_cast<double>(odd) / m);
  }
  // 1551^5 · 2^-1075 lies halfway between two subnormals.
  checkPower(c, 1551.0 * 0x1p-215, 5.0);
  checkPower(c, 1549.0 * 0x1p-215, 5.0);
}

// x^y next to DBL_MAX, 2^-1022, the least subnormal and half of it.
TEST(PowerAgainstMpfr, ResultsAtTheEndsOfTheRange) {
  Comparison c("power near the range ends");
  Arguments a(206);
  const double logs[] = {709.782712893384, -708.3964185322641, -744.4400719213812, -745.1332191019412};
  for (int i = 0; i < 40000; ++i) {
    const double x = a.logUniform(-20, 19);
    if (x == 1.0) continue;
    const double t = logs[i % 4] + a.uniform(-1e-9, 1e-9);
    checkPower(c, x, t / naturalLog(x));
  }
}

TEST(PowerAgainstMpfr, SpecialArguments) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double cases[][3] = {
      {2.0, 0.0, 1.0},
      {nan, 0.0, 1.0},
      {1.0, nan, 1.0},
      {1.0, inf, 1.0},
      {0.0, 2.0, 0.0},
      {-0.0, 3.0, 0.0},
      {0.0, -1.0, inf},
      {-0.0, -0.5, inf},
      {inf, 0.5, inf},
      {inf, -2.0, 0.0},
      {0.5, inf, 0.0},
      {0.5, -inf, inf},
      {2.0, inf, inf},
      {2.0, -inf, 0.0},
      {0x1p-1074, 1.0, 0x1p-1074},
      {0x1p-1074, 0.5, 0x1p-537},
      {3.0, 0x1p-90, 1.0},
      {0.25, -0x1p-90, 1.0},
      {1.0000001, 0x1p70, inf},
      {1.0000001, -0x1p70, 0.0},
      {0.25, 2.0, 0.0625},
      {0.5, 3.0, 0.125},
      {4.0, 0.5, 2.0},
      {9.0, 0.5, 3.0},
      {0.5, 1074.0, 0x1p-1074},
      {0.5, 1075.0, 0.0},
      {2.0, 1023.0, 0x1p1023},
      {2.0, 1024.0, inf},
  };
  for (const auto& row : cases) {
    EXPECT_TRUE(sameBits(power(row[0], row[1]), row[2]))
        << "power(" << hex(row[0]) << ", " << hex(row[1]) << ")";
  }
  EXPECT_TRUE(std::isnan(power(nan, 1.0)));
  EXPECT_TRUE(std::isnan(power(2.0, nan)));
  EXPECT_TRUE(std::isnan(power(-2.0, 2.0)));
  EXPECT_TRUE(std::isnan(power(-inf, 2.0)));
}

TEST(PowerAgainstMpfr, ArgumentsWhereTheCLibrariesDisagree) {
  Comparison c("power where C libraries disagree");
  for (const auto& row : kReachDisagreements) {
    c.check(row.expected, mpfrPower(row.x, row.y), "table entry " + hex(row.x));
    checkPower(c, row.x, row.y);
  }
  for (const auto& row : kRateDisagreements) {
    c.check(row.expected, mpfrPower(row.x, row.y), "table entry " + hex(row.x));
    checkPower(c, row.x, row.y);
  }
}

// The saturation bound is the exact edge: MPFR puts power(h, 1.0 / h) at or
// below 2^-54 there and above it one ulp further.
TEST(CurveReach, SaturationBoundIsExact) {
  const double h = kReachSaturation;
  const double above = std::nextafter(h, 1.0);
  EXPECT_LE(mpfrPower(h, 1.0 / h), 0x1p-54);
  EXPECT_GT(mpfrPower(above, 1.0 / above), 0x1p-54);
}

TEST(CurveReach, MatchesTheFullFormulaAroundTheBound) {
  Comparison c("curveReach near the saturation bound");
  double h = kReachSaturation;
  for (int k = 0; k < 200; ++k) h = std::nextafter(h, 0.0);
  for (int k = 0; k < 400; ++k, h = std::nextafter(h, 1.0)) {
    c.check(curveReach(2.0 * h), expectedCurveReach(2.0 * h), "curveReach(" + hex(2.0 * h) + ")");
  }
  EXPECT_EQ(curveReach(2.0 * kReachSaturation), 1.0);
  EXPECT_EQ(curveReach(2.0 * std::nextafter(kReachSaturation, 1.0)), 1.0 - 0x1p-53);
}

TEST(CurveReach, MatchesTheFullFormulaOverTheParameterRange) {
  Comparison c("curveReach on [0, 1]");
  Arguments a(207);
  for (int i = 0; i < 100000; ++i) {
    const double cutoff = a.uniform(0.0, 1.0);
    c.check(curveReach(cutoff), expectedCurveReach(cutoff), "curveReach(" + hex(cutoff) + ")");
  }
  const double edges[] = {0.0, 1.0, 0.5, 0.0001, 0x1p-1074, 1e-300};
  for (double cutoff : edges)
    c.check(curveReach(cutoff), expectedCurveReach(cutoff), "curveReach(" + hex(cutoff) + ")");
}

// The fused products are exact wherever the fast path forms one, so the
// fused reach must give every bit of the plain one.
TEST(CurveReach, FusedFormGivesTheSameBits) {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx") || !__builtin_cpu_supports("fma")) GTEST_SKIP() << "no AVX and FMA here";
  Arguments a(208);
  for (int i = 0; i < 2000000; ++i) {
    const double cutoff = (i % 4 == 0) ? a.uniform(0.1415, 0.16) : a.uniform(0.0, 1.0);
    const double plain = curveReach(cutoff), fused = curveReachFused(cutoff);
    ASSERT_EQ(std::memcmp(&plain, &fused, sizeof plain), 0) << "curveReach(" << hex(cutoff) << ")";
  }
  const double edges[] = {0.0, 1.0, 0.5, 0.0001, 0x1p-1074, 1e-300, 2.0 * kReachSaturation,
                          std::nextafter(2.0 * kReachSaturation, 1.0)};
  for (double cutoff : edges) EXPECT_EQ(curveReachFused(cutoff), curveReach(cutoff)) << hex(cutoff);
}

// Each lane of the paired reach must give every bit of curveReach, in both
// forms: rates across the whole range, and pairs where one or both lanes are
// saturated or beyond the paired range.
using PairedReach = void (*)(double, double, double&, double&);

void checkPairedReach(PairedReach paired, const char* name) {
  Arguments a(209);
  auto check = [&](double c0, double c1) {
    const double expected[2] = {curveReach(c0), curveReach(c1)};
    double got[2];
    paired(c0, c1, got[0], got[1]);
    ASSERT_EQ(std::memcmp(got, expected, sizeof got), 0) << name << "(" << hex(c0) << ", " << hex(c1) << ")";
  };
  for (int i = 0; i < 1000000; ++i) {
    const double c0 = a.uniform(0.1415, 1.0);
    check(c0, i % 2 ? a.uniform(0.1415, 1.0) : std::nextafter(c0, 1.0));
  }
  const double edges[] = {0.0, 0.0001, 0.1, 2.0 * kReachSaturation, std::nextafter(2.0 * kReachSaturation, 1.0),
                          0.5, 1.0, std::nextafter(1.0, 2.0), 1.5};
  for (double c0 : edges)
    for (double c1 : edges) check(c0, c1);
}

TEST(CurveReach, PairedFormGivesTheBitsOfSingleCalls) { checkPairedReach(curveReachPair, "curveReachPair"); }

TEST(CurveReach, FusedPairedFormGivesTheBitsOfSingleCalls) {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx") || !__builtin_cpu_supports("fma")) GTEST_SKIP() << "no AVX and FMA here";
  checkPairedReach(curveReachPairFused, "curveReachPairFused");
}

// Each frame of a run of reaches must give every bit of curveReach: runs of
// every length up to a few groups of four (the fused form's tail goes two at
// a time and then one), gliding as the engine's rates do (every frame new,
// from above saturation down across it and back), and rates at random and
// among edge values, so that groups of four mix saturated lanes, lanes beyond
// the paired range and lanes within it; and rates whose fast path cannot
// decide the rounding (found by search; for the last four the reach from the
// fast path's upper bound would be wrong), in each place of a group.
using ReachRun = void (*)(const double*, double*, int);

void checkReachRuns(ReachRun run, const char* name) {
  constexpr int kLongest = 19;
  auto check = [&](const double* c, int n, const char* kind) {
    double expected[kLongest], got[kLongest];
    for (int i = 0; i < n; ++i) expected[i] = curveReach(c[i]);
    run(c, got, n);
    ASSERT_EQ(std::memcmp(got, expected, n * sizeof(double)), 0) << name << ", " << kind << ", " << n;
  };
  Arguments a(210);
  const double saturated = 2.0 * kReachSaturation;
  const double edges[] = {0.0,  0.0001, saturated, std::nextafter(saturated, 1.0), 0.5, 1.0, std::nextafter(1.0, 2.0),
                          1.5, 0x1p-1074};
  double c[kLongest];
  for (int trial = 0; trial < 20000; ++trial) {
    const int n = trial % (kLongest + 1);
    // A glide from one rate to another, frame by frame.
    const double start = a.uniform(0.1, 1.0), end = a.uniform(0.1, 1.0);
    for (int i = 0; i < n; ++i) c[i] = start + (end - start) * (i + 1) / n;
    check(c, n, "gliding");
    for (int i = 0; i < n; ++i) c[i] = a.uniform(0.0, 1.0);
    check(c, n, "random");
    for (int i = 0; i < n; ++i) c[i] = (a.bits() % 3 == 0) ? edges[a.bits() % 9] : a.uniform(0.1415, 1.0);
    check(c, n, "with edges");
  }
  const double undecided[] = {0x1.85ab8d287ef1ap-1, 0x1.410b3bfe2e202p-1, 0x1.c216cd2773d84p-1,
                              0x1.662c935630e4ap-1, 0x1.d3771091b5c86p-2, 0x1.17f5b6502624ep-1,
                              0x1.c638a724debfcp-1, 0x1.e3f6bc5668beep-1, 0x1.de5d49847253p-1,
                              0x1.f278282b9f7cep-1};
  for (double hard : undecided)
    for (int n = 1; n <= 9; ++n)
      for (int at = 0; at < n; ++at) {
        for (int i = 0; i < n; ++i) c[i] = i == at ? hard : a.uniform(0.1415, 1.0);
        check(c, n, "undecided");
      }
}

TEST(CurveReach, RunsGiveTheBitsOfSingleCalls) { checkReachRuns(curveReachRun, "curveReachRun"); }

TEST(CurveReach, FusedRunsGiveTheBitsOfSingleCalls) {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) GTEST_SKIP() << "no AVX2 and FMA here";
  checkReachRuns(curveReachRunFused, "curveReachRunFused");
}

}  // namespace
}  // namespace keldarro::math::testing
