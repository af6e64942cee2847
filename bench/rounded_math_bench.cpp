// Cost per call of the rounded functions next to the C library's, on the
// engine's arguments: curve parameters for the cube, the curve reach and the
// rate law for the power, the stage prewarping for the tangent.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math/rounded_math.h"

namespace {

// 4096 doubles take 32 KiB per vector, so a run cycles through many different inputs instead of
// repeating one.
constexpr int kArguments = 4096;

// Deterministic arguments spread over [lo, hi).
std::vector<double> spread(double lo, double hi, uint64_t seed) {
  std::vector<double> v(kArguments);
  for (double& x : v) {
    // Unsigned arithmetic wraps modulo 2^64, so a given seed yields the same sequence on each run.
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // The top 53 bits fill a double's significand exactly, and 2^-53 scales them into [0, 1). A
    // shifted value of 2^52 becomes 0.5, which spread(0.0708, 0.5, 2) maps to 0.2854.
    x = lo + (hi - lo) * static_cast<double>(seed >> 11) * 0x1p-53;
  }
  return v;
}

// xs must not be empty, because the index is reduced modulo its size. Indexing and wrapping are
// timed along with f, equally for both sides of a comparison.
template <typename F>
void unary(benchmark::State& state, const std::vector<double>& xs, F f) {
  size_t i = 0;
  for (auto _ : state) {
    // Without this the compiler could drop a call whose result is unused and time an empty loop.
    benchmark::DoNotOptimize(f(xs[i]));
    i = (i + 1) % xs.size();
  }
}

// Element i of xs is paired with element i of ys, and only xs sets the wrap, so ys must be at
// least as long.
template <typename F>
void binary(benchmark::State& state, const std::vector<double>& xs, const std::vector<double>& ys, F f) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(xs[i], ys[i]));
    i = (i + 1) % xs.size();
  }
}

// The vector is built on the first call, while the arguments of unary are evaluated and so before
// its timed loop.
const std::vector<double>& curveParameters() {
  static const std::vector<double> v = spread(0.0, 1.0, 1);
  return v;
}

// h beyond the saturation bound, where the power is really computed.
const std::vector<double>& reachBases() {
  static const std::vector<double> v = spread(0.0708, 0.5, 2);
  return v;
}

const std::vector<double>& reachExponents() {
  static const std::vector<double> v = [] {
    std::vector<double> y(reachBases());
    // Replacing elements in place keeps each exponent paired with its base: h = 0.25 gets 4. The
    // exponents run from just over 2 to about 14.1.
    for (double& e : y) e = 1.0 / e;
    return y;
  }();
  return v;
}

const std::vector<double>& rateScales() {
  static const std::vector<double> v = [] {
    std::vector<double> s = spread(22050.0, 192000.0, 3);
    // The rate is rounded to float first, then divided by 44100 through its reciprocal: 22050
    // gives 0.5 and 192000 about 4.354.
    for (double& e : s) e = static_cast<double>(static_cast<float>(e)) * 2.2675736961451248e-05;
    return s;
  }();
  return v;
}

const std::vector<double>& rateExponents() {
  static const std::vector<double> v = [] {
    std::vector<double> e(rateScales());
    // A scale of 1 gives 0.5, a scale of 0.5 gives 0.51875, and the top of the range about 0.374.
    for (double& x : e) x = 0.5 - (x - 1.0) * 0.0375;
    return e;
  }();
  return v;
}

const std::vector<double>& prewarpArguments() {
  static const std::vector<double> v = [] {
    std::vector<double> x = spread(31001.0, 384000.0, 4);
    // Rates from 31001 up keep the quotient below one half, so the argument stays under the
    // tangent's pole at pi/2.
    for (double& e : x) e = (15500.0 / e) * 3.141592653589793;
    return x;
  }();
  return v;
}

void BM_CubeRounded(benchmark::State& s) { unary(s, curveParameters(), keldarro::math::cube); }
void BM_CubeCLibrary(benchmark::State& s) {
  // std::pow is overloaded, so its bare name could not be deduced as F; the lambda picks the
  // double version.
  unary(s, curveParameters(), [](double x) { return std::pow(x, 3.0); });
}
void BM_PowerReachRounded(benchmark::State& s) {
  binary(s, reachBases(), reachExponents(), keldarro::math::power);
}
void BM_PowerReachCLibrary(benchmark::State& s) {
  binary(s, reachBases(), reachExponents(), [](double x, double y) { return std::pow(x, y); });
}
void BM_PowerRateRounded(benchmark::State& s) {
  binary(s, rateScales(), rateExponents(), keldarro::math::power);
}
void BM_PowerRateCLibrary(benchmark::State& s) {
  binary(s, rateScales(), rateExponents(), [](double x, double y) { return std::pow(x, y); });
}
void BM_CurveReachRounded(benchmark::State& s) { unary(s, curveParameters(), keldarro::math::curveReach); }
void BM_CurveReachCLibrary(benchmark::State& s) {
  unary(s, curveParameters(), [](double c) {
    // For c = 0.5, h is 0.25 and the result is 1 - 0.25^4 = 0.99609375.
    const double h = c * 0.5;
    return 1.0 - std::pow(h, 1.0 / h);
  });
}
void BM_TangentRounded(benchmark::State& s) { unary(s, prewarpArguments(), keldarro::math::tangent); }
void BM_TangentCLibrary(benchmark::State& s) {
  unary(s, prewarpArguments(), [](double x) { return std::tan(x); });
}

}  // namespace

// Each rounded function is registered just before its C library counterpart, so that the two are
// neighbours in the report.
BENCHMARK(BM_CubeRounded);
BENCHMARK(BM_CubeCLibrary);
BENCHMARK(BM_PowerReachRounded);
BENCHMARK(BM_PowerReachCLibrary);
BENCHMARK(BM_PowerRateRounded);
BENCHMARK(BM_PowerRateCLibrary);
BENCHMARK(BM_CurveReachRounded);
BENCHMARK(BM_CurveReachCLibrary);
BENCHMARK(BM_TangentRounded);
BENCHMARK(BM_TangentCLibrary);
