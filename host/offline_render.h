// A whole signal through an effect of any format, offline, as a host
// renders it: processing started with the sample rate and block size before
// the first block and stopped after the last, parameter ramps stepped block
// by block, and silence fed after the input for the effect's tail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "block_processor.h"

namespace vst2host {

class Effect;
class PluginInstance;

// Interleaved frames of double samples from wherever the caller keeps them.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual int channels() const = 0;
  virtual double sampleRate() const = 0;
  virtual std::int64_t frames() const = 0;
  // Fills up to `frames` frames; returns how many it filled, 0 at the end.
  virtual std::size_t read(double* interleaved, std::size_t frames) = 0;
};

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void write(const double* interleaved, std::size_t frames, int channels) = 0;
};

// A parameter moving linearly from `from` at the input's first frame to `to`
// at its end; each block gets the value at its first frame, the tail the end
// value. The value is a change at frame 0 of the block, which is what a
// host's automation at block starts is in every format, so that renders of
// one plug-in through different formats stay comparable.
struct ParameterRamp {
  int index;
  float from;
  float to;
};

float rampValueAt(const ParameterRamp& ramp, std::int64_t frame, std::int64_t inputFrames);

struct RenderOptions {
  int blockSize = 512;
  SamplePrecision precision = SamplePrecision::Single;
  std::vector<ParameterRamp> ramps;
  std::int64_t tailFrames = 0;
  // Told the frames done so far and the total after every block.
  std::function<void(std::int64_t done, std::int64_t total)> progress;
  // Asked before every block; true stops the render with a HostError.
  std::function<bool()> cancelled;
};

// Returns the number of frames written to the sink.
std::int64_t renderOffline(Effect& effect, AudioSource& source, AudioSink& sink, const RenderOptions& options);
// The same for a VST 2 plug-in loaded directly (defined with the VST 2 effect).
std::int64_t renderOffline(PluginInstance& plugin, AudioSource& source, AudioSink& sink,
                           const RenderOptions& options);

}  // namespace vst2host
