// Input that every platform produces bit for bit: integer noise and a ramp,
// built from exact operations only, never from the math library.
#pragma once

#include <cstdint>
#include <vector>

namespace keldarro::testing {

template <typename Sample>
struct StereoBuffer {
  std::vector<Sample> left, right;
  explicit StereoBuffer(int frames) : left(frames), right(frames) {}
  Sample* channel(int c) { return c == 0 ? left.data() : right.data(); }
  bool operator==(const StereoBuffer& o) const { return left == o.left && right == o.right; }
};

// Noise below ±0.5 plus a slow sawtooth, never exactly zero; `start` is the
// frame number of the first sample, so that consecutive blocks join up.
template <typename Sample>
StereoBuffer<Sample> testSignal(int frames, uint32_t start = 0) {
  StereoBuffer<Sample> s(frames);
  for (int i = 0; i < frames; ++i) {
    const uint32_t n = start + static_cast<uint32_t>(i);
    uint32_t h = n * 2654435761u;
    h ^= h >> 15;
    const double noise = static_cast<double>(h >> 8) / 16777216.0 - 0.5;
    const double saw = static_cast<double>(n % 441) / 441.0 - 0.5;
    s.left[i] = static_cast<Sample>(0.25 * noise + 0.5 * saw + 1e-3);
    s.right[i] = static_cast<Sample>(0.5 * noise - 0.25 * saw - 1e-3);
  }
  return s;
}

}  // namespace keldarro::testing
