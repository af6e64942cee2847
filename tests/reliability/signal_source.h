// Input signals for the reliability runs, and the random numbers behind them:
// the same sequence on every platform and with every compiler.
#pragma once

#include <cstdint>
#include <limits>

namespace keldarro::reliability {

// xorshift64*: small, fast and good enough to drive tests.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed != 0 ? seed : UINT64_C(0x9E3779B97F4A7C15)) {}

  uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * UINT64_C(0x2545F4914F6CDD1D);
  }
  // [0, 1)
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  // [-1, 1)
  double symmetric() { return unit() * 2.0 - 1.0; }
  // [0, n)
  uint32_t below(uint32_t n) { return static_cast<uint32_t>((next() >> 32) % n); }
  bool chance(double p) { return unit() < p; }

 private:
  uint64_t state_;
};

enum class Signal { kSilence, kNoise, kDc, kImpulses };

// One channel's samples, one at a time. Noise is uniform over ±level;
// impulses are single samples of `level` every `period` samples.
class SignalSource {
 public:
  SignalSource(Signal kind, double level, uint32_t period, uint64_t seed)
      : kind_(kind), level_(level), period_(period != 0 ? period : 1), random_(seed) {}

  double next() {
    switch (kind_) {
      case Signal::kSilence: return 0.0;
      case Signal::kNoise: return level_ * random_.symmetric();
      case Signal::kDc: return level_;
      case Signal::kImpulses: return (count_++ % period_) == 0 ? level_ : 0.0;
    }
    return 0.0;
  }

 private:
  Signal kind_;
  double level_;
  uint32_t period_;
  uint32_t count_ = 0;
  Random random_;
};

// The non-finite samples an upstream plug-in gone wrong might send.
inline double nonFinite(uint32_t which) {
  switch (which % 3) {
    case 0: return std::numeric_limits<double>::quiet_NaN();
    case 1: return std::numeric_limits<double>::infinity();
    default: return -std::numeric_limits<double>::infinity();
  }
}

}  // namespace keldarro::reliability
