// Audio kept in memory for driving renders in tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "offline_render.h"

namespace vst2host::testing {

// Frames are counted from the front of an interleaved buffer. The channel count divides the sample
// count, so it must not be zero, and samples left over after the last whole frame are never handed
// out.
class MemorySource : public AudioSource {
 public:
  MemorySource(int channels, double rate, std::vector<double> interleaved)
      : channels_(channels), rate_(rate), samples_(std::move(interleaved)) {}

  int channels() const override { return channels_; }
  double sampleRate() const override { return rate_; }
  // The total length, which does not shrink as read moves on.
  std::int64_t frames() const override { return static_cast<std::int64_t>(samples_.size()) / channels_; }
  // Gives at most what is left and advances by that much, so a render loop ends on a zero. With 10
  // samples in 2 channels, reads of 4 frames return 4, then 1, then 0.
  std::size_t read(double* interleaved, std::size_t frames) override {
    const std::size_t available = samples_.size() / static_cast<std::size_t>(channels_) - position_;
    const std::size_t count = std::min(frames, available);
    const auto first = samples_.begin() + static_cast<std::ptrdiff_t>(position_ * static_cast<std::size_t>(channels_));
    std::copy(first, first + static_cast<std::ptrdiff_t>(count * static_cast<std::size_t>(channels_)), interleaved);
    position_ += count;
    return count;
  }

 private:
  int channels_;
  double rate_;
  std::vector<double> samples_;
  // Counted in frames, so read multiplies it by the channel count to find a sample.
  std::size_t position_ = 0;
};

// Collects written blocks end to end. The channel count of the latest write is used to divide the
// whole buffer, so it should stay the same between writes.
class MemorySink : public AudioSink {
 public:
  void write(const double* interleaved, std::size_t frames, int channels) override {
    channels_ = channels;
    samples_.insert(samples_.end(), interleaved, interleaved + frames * static_cast<std::size_t>(channels));
  }

  int channels() const { return channels_; }
  // Before the first write the channel count is zero, and the check avoids dividing by it.
  std::size_t frames() const { return channels_ == 0 ? 0 : samples_.size() / static_cast<std::size_t>(channels_); }
  // There is no bounds check; frame and channel must lie inside what was written.
  double at(std::size_t frame, int channel) const {
    return samples_[frame * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel)];
  }
  const std::vector<double>& samples() const { return samples_; }

 private:
  int channels_ = 0;
  std::vector<double> samples_;
};

// Interleaved sine frames, the same tone on every channel.
inline std::vector<double> sine(int channels, std::size_t frames, double rate, double hertz, double amplitude) {
  std::vector<double> samples;
  for (std::size_t i = 0; i < frames; ++i) {
    const double value = amplitude * std::sin(2.0 * 3.14159265358979323846 * hertz * static_cast<double>(i) / rate);
    for (int c = 0; c < channels; ++c) samples.push_back(value);
  }
  return samples;
}

}  // namespace vst2host::testing
