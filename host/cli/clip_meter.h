// Watches the samples on their way to the output for values beyond full
// scale, which an integer format can only clip.
#pragma once

#include <cmath>
#include <cstdint>

#include "offline_render.h"

namespace vst2host {

class ClipMeter : public AudioSink {
 public:
  explicit ClipMeter(AudioSink& next) : next_(next) {}

  void write(const double* interleaved, std::size_t frames, int channels) override {
    const std::size_t count = frames * static_cast<std::size_t>(channels);
    for (std::size_t i = 0; i < count; ++i) {
      const double magnitude = std::fabs(interleaved[i]);
      if (magnitude > 1.0) ++clipped_;
      if (magnitude > peak_) peak_ = magnitude;
    }
    next_.write(interleaved, frames, channels);
  }

  std::int64_t clippedSamples() const { return clipped_; }
  double peak() const { return peak_; }

 private:
  AudioSink& next_;
  std::int64_t clipped_ = 0;
  double peak_ = 0.0;
};

}  // namespace vst2host
