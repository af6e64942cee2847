/*
 * Plays hours or seconds of random audio through one instance and records the first broken
 * expectation along with peak and timing figures. longRun hands its options to a Runner, whose
 * loop changes parameters, fills a block from the current Segment and lets processBlock make the
 * call and check it. At set points of the audio timeSilence takes over and measures whether
 * silence after a loud burst costs more than noise does. All of it adds to one LongRunResult: its
 * frame count decides when the run ends, and a problem text in it stops every loop. The random
 * choices all descend from the seed in the options.
 */
#include "long_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <vector>

#include "hosts.h"
#include "signal_source.h"
#include "stored_values.h"

namespace keldarro::reliability {
namespace {

using Clock = std::chrono::steady_clock;

// Every buffer in Runner has this many frames, so no call may ask for more.
constexpr int32_t kLargestBlock = 2048;
constexpr int32_t kTimedBlock = 256;
constexpr int kTimingWindow = 16;
// Seconds of audio before the first timed silence and between the others,
// and their lengths. A tail left to itself would take the DC blocker, the
// slowest part of the chain, some 23 s of silence to decay from full scale
// into subnormal numbers; the timed silences last longer than that.
constexpr double kFirstTiming = 5.0;
constexpr double kTimingInterval = 120.0;
constexpr double kTimedLoudSeconds = 0.5;
constexpr double kTimedSilenceSeconds = 30.0;
// About one non-finite input sample per ten seconds of audio.
constexpr double kNonFinitePerFrame = 1.0 / (10.0 * 44100.0);

constexpr float kFarOutOfRange[] = {std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::max(),
                                    -1e30f,
                                    std::numeric_limits<float>::denorm_min(),
                                    -1e-40f,
                                    -1.0f,
                                    2.0f,
                                    100.0f};

// A new value for parameter `index`: mostly within 0..1, sometimes far
// outside; the output gain only ever within ±kLargestRunGain.
float automatedValue(Random& random, int index) {
  // The bound on the output is computed for kLargestRunGain. A larger gain could push correct
  // output past it and be reported as a problem.
  if (index == 5) {
    return random.chance(0.9) ? static_cast<float>(random.unit())
                              : static_cast<float>(kLargestRunGain * random.symmetric());
  }
  if (random.chance(0.02)) return kFarOutOfRange[random.below(std::size(kFarOutOfRange))];
  return static_cast<float>(random.unit());
}

// Returns 0 to kLargestBlock frames. One draw in twenty gives an empty call and another one a
// single frame; for the rest a draw of 0.5 gives exp(0.5 * ln 2048), about 45.3, hence 45 frames.
int32_t blockSize(Random& random) {
  const double r = random.unit();
  if (r < 0.05) return 0;
  if (r < 0.10) return 1;
  // Log-uniform: small blocks as often as large ones.
  return static_cast<int32_t>(std::exp(random.unit() * std::log(static_cast<double>(kLargestBlock))));
}

// A stretch of input with one kind of signal. The sources keep their position between blocks, so a
// signal runs on smoothly however the stretch is cut up.
struct Segment {
  SignalSource left, right;
  int64_t framesLeft;
};

// Lasts 0.2 to 3 seconds; a draw of 0.5 gives 1.6 s, or 70560 frames at 44100 Hz. The thresholds
// below are cumulative: 25% silence, 30% full-scale noise, 15% DC, 15% impulses and 15% quieter
// noise.
Segment newSegment(Random& random, float sampleRate) {
  const int64_t frames = static_cast<int64_t>((0.2 + 2.8 * random.unit()) * sampleRate);
  const uint64_t seed = random.next();
  const double r = random.unit();
  if (r < 0.25) return {{Signal::kSilence, 0, 1, seed}, {Signal::kSilence, 0, 1, seed}, frames};
  if (r < 0.55) return {{Signal::kNoise, 1.0, 1, seed}, {Signal::kNoise, 1.0, 1, seed + 1}, frames};
  if (r < 0.70) {
    // Half of the DC stretches sit at exactly plus or minus full scale, the others at a random
    // level. The right channel gets the opposite sign.
    const double level = random.chance(0.5) ? (random.chance(0.5) ? 1.0 : -1.0) : random.symmetric();
    return {{Signal::kDc, level, 1, seed}, {Signal::kDc, -level, 1, seed}, frames};
  }
  if (r < 0.85) {
    // The right channel's period is 7 frames longer, so the two impulse trains drift apart instead
    // of always striking together.
    const uint32_t period = 1 + random.below(static_cast<uint32_t>(sampleRate));
    return {{Signal::kImpulses, 1.0, period, seed}, {Signal::kImpulses, -1.0, period + 7, seed}, frames};
  }
  // Spreads the level evenly by decades from 1 down to a millionth: a draw of 0.5 gives 0.001.
  const double level = std::pow(10.0, -6.0 * random.unit());
  return {{Signal::kNoise, level, 1, seed}, {Signal::kNoise, level, 1, seed + 1}, frames};
}

// Takes a copy because nth_element reorders it. For an even count this is the upper of the two
// middle values: of 16, the ninth smallest.
double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// State of one run, meant for a single call of run. The float and double buffers carry the same
// input, so either precision can be used for any block.
class Runner {
 public:
  Runner(const PluginUnderTest& plugin, const LongRunOptions& options)
      : plugin_(plugin),
        options_(options),
        random_(options.seed),
        inL_(kLargestBlock),
        inR_(kLargestBlock),
        outL_(kLargestBlock),
        outR_(kLargestBlock),
        inLd_(kLargestBlock),
        inRd_(kLargestBlock),
        outLd_(kLargestBlock),
        outRd_(kLargestBlock) {
    result_.bound = outputBound(options.sampleRate, kLargestRunGain);
  }

  LongRunResult run() {
    effect_ = plugin_.entry(quietHost);
    if (effect_ == nullptr) {
      result_.problem = "the entry point gave no instance";
      return result_;
    }
    effect_->dispatcher(effect_, effSetSampleRate, 0, 0, nullptr, options_.sampleRate);
    effect_->dispatcher(effect_, effSetBlockSize, 0, kLargestBlock, nullptr, 0.0f);
    effect_->dispatcher(effect_, effMainsChanged, 0, 1, nullptr, 0.0f);

    // The wall time includes making the signals and checking the output, unlike the times
    // processBlock returns.
    const auto start = Clock::now();
    const int64_t total = static_cast<int64_t>(options_.seconds * options_.sampleRate);
    const int64_t timingInterval = static_cast<int64_t>(kTimingInterval * options_.sampleRate);
    int64_t nextTiming = static_cast<int64_t>(kFirstTiming * options_.sampleRate);
    Segment segment = newSegment(random_, options_.sampleRate);
    while (result_.frames < total && result_.problem.empty()) {
      // Due points are counted in frames from the start: 5 s, 125 s, 245 s and so on. The next one
      // is set even if timeSilence could do nothing, otherwise the loop would come back here
      // without advancing.
      if (result_.frames >= nextTiming) {
        timeSilence();
        nextTiming += timingInterval;
        continue;
      }
      if (segment.framesLeft <= 0) segment = newSegment(random_, options_.sampleRate);
      automate();
      const int32_t frames = blockSize(random_);
      fill(segment, frames);
      // May go below zero: a block is not cut at the end of a segment, and the next one starts
      // with the following block.
      segment.framesLeft -= frames;
      // The precision is drawn anew for each block, so both processing paths keep taking over the
      // signal state that the other left in the same instance.
      processBlock(random_.chance(0.5), frames);
    }
    result_.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Reached after a failed check too, as a problem only ends the loop above.
    effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f);
    return result_;
  }

 private:
  void automate() {
    for (int index = 0; index < 6; ++index)
      if (random_.chance(0.5)) effect_->setParameter(effect_, index, automatedValue(random_, index));
  }

  void fill(Segment& segment, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
      inLd_[i] = segment.left.next();
      inRd_[i] = segment.right.next();
    }
    // Scaled by the block length, so the rate per frame is the same for small and large blocks:
    // 2048 frames give a chance of about 0.0046. A block gets at most one such sample, in one
    // channel.
    const double chance = kNonFinitePerFrame * frames;
    if (frames > 0 && random_.chance(chance)) {
      const uint32_t at = random_.below(static_cast<uint32_t>(frames));
      std::vector<double>& channel = random_.chance(0.5) ? inLd_ : inRd_;
      channel[at] = nonFinite(random_.below(3));
      ++result_.nonFiniteInputs;
    }
    // Converted only after the bad sample is in place, so that the float path receives it as well.
    for (int32_t i = 0; i < frames; ++i) {
      inL_[i] = static_cast<float>(inLd_[i]);
      inR_[i] = static_cast<float>(inRd_[i]);
    }
  }

  // One call and its checks; the seconds the call itself took.
  double processBlock(bool doublePrecision, int32_t frames) {
    // The clock is read right before and right after the call, which keeps the output checks out
    // of the returned time.
    Clock::time_point start, end;
    if (doublePrecision) {
      double* ins[2] = {inLd_.data(), inRd_.data()};
      double* outs[2] = {outLd_.data(), outRd_.data()};
      start = Clock::now();
      effect_->processDoubleReplacing(effect_, ins, outs, frames);
      end = Clock::now();
      check(outLd_.data(), outRd_.data(), frames, result_.bound.doublePath);
    } else {
      float* ins[2] = {inL_.data(), inR_.data()};
      float* outs[2] = {outL_.data(), outR_.data()};
      start = Clock::now();
      effect_->processReplacing(effect_, ins, outs, frames);
      end = Clock::now();
      check(outL_.data(), outR_.data(), frames, result_.bound.floatPath);
    }
    // Advanced only after the check, which adds its own index to this count to name a frame by its
    // position in the whole run.
    result_.frames += frames;
    ++result_.calls;
    return std::chrono::duration<double>(end - start).count();
  }

  // Stops at the first bad frame, but looks at both channels of it; if both are bad, the text
  // names the right one's value. The engine state is inspected only when all the output passed.
  template <typename Sample>
  void check(const Sample* left, const Sample* right, int32_t frames, double bound) {
    for (int32_t i = 0; i < frames && result_.problem.empty(); ++i) {
      for (const Sample value : {left[i], right[i]}) {
        const double magnitude = std::fabs(static_cast<double>(value));
        // Written as a negated <= so that a NaN magnitude, for which every comparison is false,
        // would count as beyond the bound too.
        if (!isFiniteValue(value) || !(magnitude <= bound)) {
          char text[160];
          std::snprintf(text, sizeof text, "frame %lld: output %.9g, beyond the bound %.9g",
                        static_cast<long long>(result_.frames + i), static_cast<double>(value), bound);
          result_.problem = text;
        }
        result_.largestOutput = std::max(result_.largestOutput, magnitude);
      }
    }
    if (result_.problem.empty() && plugin_.engineStateOf != nullptr) {
      int slot = -1;
      const char* name = firstSubnormal(*plugin_.engineStateOf(effect_), slot);
      if (*name != '\0')
        result_.problem = "after call " + std::to_string(result_.calls) + " the engine state holds a subnormal in " +
                          name + (slot >= 0 ? "[" + std::to_string(slot) + "]" : "");
    }
  }

  // A loud burst, then silence, all in blocks of one size with the
  // parameters held, each silent block timed against a block of full-scale
  // noise through a second instance with the same settings just before it:
  // a machine shared with others slows both alike, a subnormal tail only
  // the silent one.
  void timeSilence() {
    AEffect* companion = plugin_.entry(quietHost);
    // Without a companion there is nothing to compare with; this timing is skipped and the run
    // goes on.
    if (companion == nullptr) return;
    companion->dispatcher(companion, effSetSampleRate, 0, 0, nullptr, options_.sampleRate);
    for (int index = 0; index < 6; ++index) {
      // Parameter 4 is at 1 in every timed phase while the others vary. Both instances must get
      // the same values, or the ratio of their times would compare different work.
      const float value = index == 4 ? 1.0f : static_cast<float>(random_.unit());
      effect_->setParameter(effect_, index, value);
      companion->setParameter(companion, index, value);
    }
    // Alternates between float and double by the number of phases finished so far.
    const bool doublePrecision = (result_.silence.phases % 2) == 1;
    SignalSource loudL(Signal::kNoise, 1.0, 1, random_.next()), loudR(Signal::kNoise, 1.0, 1, random_.next());
    SignalSource quiet(Signal::kSilence, 0.0, 1, 1);
    // The frame counts stay 0 because fill does not look at them; the loop below counts blocks
    // instead.
    Segment loud{loudL, loudR, 0}, silent{quiet, quiet, 0};
    std::vector<float> noiseF(2 * kTimedBlock), scratchF(2 * kTimedBlock);
    std::vector<double> noiseD(2 * kTimedBlock), scratchD(2 * kTimedBlock);
    Random noise(random_.next());
    std::vector<double> ratios;
    // At 44100 Hz this comes to 86 loud blocks and 5167 silent ones, fractions dropped.
    const int loudBlocks = static_cast<int>(kTimedLoudSeconds * options_.sampleRate / kTimedBlock);
    const int silentBlocks = static_cast<int>(kTimedSilenceSeconds * options_.sampleRate / kTimedBlock);
    for (int b = 0; b < loudBlocks + silentBlocks && result_.problem.empty(); ++b) {
      for (std::size_t i = 0; i < noiseD.size(); ++i) noiseF[i] = static_cast<float>(noiseD[i] = noise.symmetric());
      const double reference =
          doublePrecision ? timedCall(companion, noiseD, scratchD) : timedCall(companion, noiseF, scratchF);
      // These blocks go through the normal fill and processBlock, so they are checked, count
      // towards the length of the run and may contain a non-finite sample even in the silence.
      fill(b < loudBlocks ? loud : silent, kTimedBlock);
      const double t = processBlock(doublePrecision, kTimedBlock);
      // The loud blocks only prepare the tail and are not recorded. A reference too short for the
      // clock to measure is left out, as it cannot be divided by.
      if (b >= loudBlocks && reference > 0.0) ratios.push_back(t / reference);
    }
    companion->dispatcher(companion, effClose, 0, 0, nullptr, 0.0f);
    if (ratios.empty()) return;
    // The windows do not overlap, and a short remainder is dropped: 5167 ratios make 322 windows
    // with 15 left over. Each counts by its median, so a few interrupted blocks do not matter; at
    // least 8 of 16 must be slow to raise it.
    for (std::size_t w = 0; w + kTimingWindow <= ratios.size(); w += kTimingWindow) {
      const std::vector<double> window(ratios.begin() + static_cast<std::ptrdiff_t>(w),
                                       ratios.begin() + static_cast<std::ptrdiff_t>(w + kTimingWindow));
      result_.silence.windowFactor = std::max(result_.silence.windowFactor, median(window));
    }
    // Looks at each ratio by itself, the dropped remainder included, so one interruption by the
    // system can raise this figure.
    const double worst = *std::max_element(ratios.begin(), ratios.end());
    result_.silence.worstBlockFactor = std::max(result_.silence.worstBlockFactor, worst);
    ++result_.silence.phases;
  }

  // One block of kTimedBlock frames through `e`, in place in `buffer` (both
  // channels, one after the other) from `input`; the seconds it took.
  template <typename Sample>
  static double timedCall(AEffect* e, const std::vector<Sample>& input, std::vector<Sample>& buffer) {
    // Processing in place destroys the noise, so it is copied in anew for every call, before the
    // clock starts.
    buffer = input;
    Sample* channels[2] = {buffer.data(), buffer.data() + kTimedBlock};
    const auto start = Clock::now();
    if constexpr (sizeof(Sample) == sizeof(double)) {
      e->processDoubleReplacing(e, channels, channels, kTimedBlock);
    } else {
      e->processReplacing(e, channels, channels, kTimedBlock);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  PluginUnderTest plugin_;
  LongRunOptions options_;
  Random random_;
  // Created and closed within run; the companion used for timing is a local of timeSilence.
  AEffect* effect_ = nullptr;
  LongRunResult result_;
  std::vector<float> inL_, inR_, outL_, outR_;
  std::vector<double> inLd_, inRd_, outLd_, outRd_;
};

}  // namespace

LongRunResult longRun(const PluginUnderTest& plugin, const LongRunOptions& options) {
  return Runner(plugin, options).run();
}

// Puts the figures of a run on one line. The 64-bit counts are cast to long long to match %lld on
// every platform, and text beyond the buffer is cut off, not written past it.
std::string describe(const LongRunOptions& options, const LongRunResult& r) {
  char text[512];
  std::snprintf(text, sizeof text,
                "%.0f Hz: %lld frames (%.1f s of audio) in %lld calls, %.2f s wall; %lld non-finite inputs; "
                "max |output| %.6f, bound %.6f (0.8232 x L1 %.6f x gain %.1f, 32-bit %.6f); "
                "silent block time over a loud twin's: %.2fx over 16 blocks, %.2fx worst block, %d timed silences",
                static_cast<double>(options.sampleRate), static_cast<long long>(r.frames),
                static_cast<double>(r.frames) / options.sampleRate, static_cast<long long>(r.calls), r.wallSeconds,
                static_cast<long long>(r.nonFiniteInputs), r.largestOutput, r.bound.doublePath, r.bound.stageBL1,
                r.bound.largestGain, r.bound.floatPath, r.silence.windowFactor, r.silence.worstBlockFactor,
                r.silence.phases);
  return text;
}

}  // namespace keldarro::reliability
