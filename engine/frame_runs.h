// How a call's frames are cut into runs: kRun frames each, the last run
// taking what is left.
#pragma once

#include <cstdint>

namespace keldarro {

// The runs of a call of `frames` frames, one after the other: frames [first,
// first + count) for each. The next run starts where this one ends, never
// beyond the call's frame count, so that no sum overflows for any count up
// to INT32_MAX (a step of a whole run past the last one would).
template <int32_t kRun>
class FrameRuns {
  static_assert(kRun > 0, "a run holds frames");

 public:
  explicit FrameRuns(int32_t frames) : frames_(frames) {}

  bool more() const { return first_ < frames_; }
  int32_t first() const { return first_; }
  int32_t count() const { return frames_ - first_ < kRun ? frames_ - first_ : kRun; }
  void next() { first_ += count(); }

 private:
  int32_t frames_;
  int32_t first_ = 0;
};

}  // namespace keldarro
