// Small helpers for driving the engine in tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/engine.h"

namespace keldarro::testing {

// A seed source that hands out the given draws in order, then repeats the last.
inline SeedDraw drawsOf(std::initializer_list<int> draws) {
  auto values = std::make_shared<std::vector<int>>(draws);
  auto next = std::make_shared<size_t>(0);
  return [values, next] {
    const int v = (*values)[*next < values->size() ? *next : values->size() - 1];
    ++*next;
    return v;
  };
}

// An engine with fixed, known seeds.
inline std::unique_ptr<Engine> makeEngine() {
  return std::make_unique<Engine>(drawsOf({41, 18467}));
}

template <typename Sample>
struct Stereo {
  std::vector<Sample> left, right;

  explicit Stereo(size_t frames, Sample value = Sample(0)) : left(frames, value), right(frames, value) {}
  size_t frames() const { return left.size(); }
};

// Runs one call through the path of the sample type, from `in` into `out`.
inline void process(Engine& e, const Stereo<float>& in, Stereo<float>& out, float rate = 44100.0f) {
  const float* ins[2] = {in.left.data(), in.right.data()};
  float* outs[2] = {out.left.data(), out.right.data()};
  e.processReplacing(ins, outs, static_cast<int32_t>(in.frames()), rate);
}
inline void process(Engine& e, const Stereo<double>& in, Stereo<double>& out, float rate = 44100.0f) {
  const double* ins[2] = {in.left.data(), in.right.data()};
  double* outs[2] = {out.left.data(), out.right.data()};
  e.processDoubleReplacing(ins, outs, static_cast<int32_t>(in.frames()), rate);
}

// Runs one call and returns the output.
template <typename Sample>
Stereo<Sample> processed(Engine& e, const Stereo<Sample>& in, float rate = 44100.0f) {
  Stereo<Sample> out(in.frames());
  process(e, in, out, rate);
  return out;
}

// A two-tone oscillator built from plain multiplications and additions, so
// that every platform produces the same samples bit for bit.
class ToneGenerator {
 public:
  // `coefficient` is 2·cos(ω): 1.99 is a low tone, 0.5 a high one.
  ToneGenerator(double coefficient, double amplitude)
      : coefficient_(coefficient),
        previous_(0.0),
        // sin ω from cos ω with a square root, which IEEE rounds exactly.
        current_(amplitude * std::sqrt(1.0 - (coefficient * 0.5) * (coefficient * 0.5))) {}
  double next() {
    const double value = coefficient_ * current_ - previous_;
    previous_ = current_;
    current_ = value;
    return value;
  }

 private:
  double coefficient_, previous_, current_;
};

// A deterministic test signal: two tones and some noise, amplitude below 0.6.
template <typename Sample>
Stereo<Sample> testSignal(size_t frames, uint32_t seed = 1) {
  Stereo<Sample> s(frames);
  ToneGenerator low(1.999, 0.3), high(0.7, 0.1), other(1.99, 0.25);
  uint32_t lcg = seed;
  for (size_t i = 0; i < frames; ++i) {
    lcg = lcg * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(lcg >> 8) / 16777216.0 - 0.5) * 0.05;
    s.left[i] = static_cast<Sample>(low.next() + high.next() + noise);
    s.right[i] = static_cast<Sample>(other.next() + noise);
  }
  return s;
}

}  // namespace keldarro::testing
