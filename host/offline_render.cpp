/*
 * Pulls interleaved blocks from a source, runs them through an effect by way of BlockProcessor and
 * pushes the results to a sink. The options and the sample rate are checked before the effect is
 * started, and from then on a scope object stops it, even when a callback throws. The loop feeds
 * input until the source returns 0 frames, then silence until the tail is used up.
 */
#include "offline_render.h"

#include <algorithm>

#include "effect.h"
#include "host_error.h"

namespace vst2host {
namespace {

// Processing is stopped again however the render ends.
class ProcessingScope {
 public:
  // If start throws, the object was never completed, so its destructor does not call stop.
  ProcessingScope(Effect& effect, double sampleRate, int maxFrames, SamplePrecision precision) : effect_(effect) {
    effect_.start(sampleRate, maxFrames, precision);
  }
  ~ProcessingScope() { effect_.stop(); }
  ProcessingScope(const ProcessingScope&) = delete;
  ProcessingScope& operator=(const ProcessingScope&) = delete;

 private:
  Effect& effect_;
};

// Sample rates arrive from file headers; these bounds keep the float the
// plug-in gets meaningful.
constexpr double kMinSampleRate = 1.0;
constexpr double kMaxSampleRate = 16.0 * 192000.0;
constexpr int kMaxBlockSize = 1 << 20;

}  // namespace

// With no known input length the end value holds throughout. From 0.2 to 1.0 over 1000 frames,
// frame 512 gives 0.2 + 0.8 * 0.512 = 0.6096.
float rampValueAt(const ParameterRamp& ramp, std::int64_t frame, std::int64_t inputFrames) {
  if (inputFrames <= 0 || frame >= inputFrames) return ramp.to;
  const double position = static_cast<double>(std::max<std::int64_t>(frame, 0)) / static_cast<double>(inputFrames);
  return static_cast<float>(ramp.from + (static_cast<double>(ramp.to) - ramp.from) * position);
}

std::int64_t renderOffline(Effect& effect, AudioSource& source, AudioSink& sink, const RenderOptions& options) {
  if (options.blockSize < 1 || options.blockSize > kMaxBlockSize) {
    throw HostError("block size " + std::to_string(options.blockSize) + " is outside 1 to " +
                    std::to_string(kMaxBlockSize));
  }
  const double rate = source.sampleRate();
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(rate >= kMinSampleRate && rate <= kMaxSampleRate)) {
    throw HostError("sample rate " + std::to_string(rate) + " Hz is not one a plug-in can run at");
  }
  if (options.tailFrames < 0) throw HostError("the tail cannot be negative");
  for (const ParameterRamp& ramp : options.ramps) {
    if (ramp.index < 0 || ramp.index >= static_cast<int>(effect.parameters().size())) {
      throw HostError("parameter " + std::to_string(ramp.index) + " does not exist");
    }
  }

  const int fileChannels = source.channels();
  BlockProcessor processor(effect, fileChannels, options.blockSize, options.precision);
  const int outputChannels = processor.outputChannels();
  const auto blockFrames = static_cast<std::size_t>(options.blockSize);
  std::vector<double> in(blockFrames * static_cast<std::size_t>(fileChannels));
  std::vector<double> out(blockFrames * static_cast<std::size_t>(outputChannels));

  const std::int64_t inputFrames = source.frames();
  const std::int64_t total = std::max<std::int64_t>(inputFrames, 0) + options.tailFrames;

  std::vector<ParameterChange> changes;
  changes.reserve(options.ramps.size());
  ProcessingScope processing(effect, rate, options.blockSize, options.precision);

  std::int64_t done = 0;
  bool inputEnded = false;
  std::int64_t tailLeft = options.tailFrames;
  for (;;) {
    if (options.cancelled && options.cancelled()) throw HostError("interrupted");
    std::size_t frames = 0;
    if (!inputEnded) {
      frames = source.read(in.data(), blockFrames);
      // A short read is simply a short block; only 0 ends the input, and the source is not read
      // again.
      if (frames == 0) inputEnded = true;
    }
    if (inputEnded) {
      if (tailLeft <= 0) break;
      // A tail of 1200 frames with blocks of 512 runs as 512, 512 and 176.
      frames = static_cast<std::size_t>(std::min<std::int64_t>(tailLeft, options.blockSize));
      std::fill(in.begin(), in.end(), 0.0);
      tailLeft -= static_cast<std::int64_t>(frames);
    }
    changes.clear();
    for (const ParameterRamp& ramp : options.ramps) {
      changes.push_back({0, ramp.index, static_cast<double>(rampValueAt(ramp, done, inputFrames))});
    }
    processor.process(in.data(), out.data(), static_cast<int>(frames), changes.data(), changes.size());
    sink.write(out.data(), frames, outputChannels);
    done += static_cast<std::int64_t>(frames);
    // A source may deliver more frames than it announced, so the total is raised to keep progress
    // from passing it.
    if (options.progress) options.progress(done, std::max(total, done));
  }
  return done;
}

}  // namespace vst2host
