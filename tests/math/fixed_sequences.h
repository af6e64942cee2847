// Fixed argument sequences from every corner of the engine's domains, made
// with integer arithmetic and exact scalings only so that every build sees
// the same doubles. The MPFR test checks each result; the bits test checks a
// digest of all of them on every build, Windows ones included.
#pragma once

#include <cstdint>
#include <cstring>

namespace keldarro::math::testing {

enum class Function { Cube, Power, Tangent, CurveReach };

class SplitMix {
 public:
  explicit SplitMix(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform on [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
  // m · 2^e, m uniform on [1, 2), e uniform in [low, high].
  double logUniform(int low, int high) {
    const int e = low + static_cast<int>(next() % static_cast<uint64_t>(high - low + 1));
    uint64_t b = (next() >> 12) | (static_cast<uint64_t>(e + 1023) << 52);
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
  }

 private:
  uint64_t state_;
};

inline constexpr int kSequenceLength = 4000;

// Calls f(function, x, y) for every argument of every sequence (y is 0 for
// the functions of one argument).
template <typename F>
void forEachSequenceArgument(F f) {
  SplitMix r(20240611);
  for (int i = 0; i < kSequenceLength; ++i) {
    f(Function::Cube, r.unit(), 0.0);
    uint64_t b = r.next();
    double any;
    std::memcpy(&any, &b, sizeof any);
    if (any - any == 0.0) f(Function::Cube, any, 0.0);

    const double h = 0.00005 + r.unit() * (0.5 - 0.00005);
    f(Function::Power, h, 1.0 / h);
    const double s =
        static_cast<double>(static_cast<float>(1000.0 + r.unit() * 999000.0)) * 2.2675736961451248e-05;
    f(Function::Power, s, 0.5 - (s - 1.0) * 0.0375);
    // Drawn one after the other: argument order is unspecified in C++.
    const double exponent = (r.unit() - 0.5) * 100.0;
    f(Function::Power, r.logUniform(-20, 19), exponent);

    f(Function::Tangent, r.unit() * 0x1.921fb54442d18p+0, 0.0);
    f(Function::Tangent, (15500.0 / static_cast<double>(31001 + r.next() % 969000)) * 3.141592653589793, 0.0);

    f(Function::CurveReach, r.unit(), 0.0);
  }
}

}  // namespace keldarro::math::testing
