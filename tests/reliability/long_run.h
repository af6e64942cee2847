// A long stretch of audio through one instance, the way a host that does odd
// things would send it: parameters automated every block, with the odd
// value far out of range; block sizes from 0 up, 0 and 1 included; the two
// precisions switching at random; silence, full-scale noise, DC, impulses
// and now and then a non-finite sample. After every call: every output
// sample finite and within the derived bound (output_bound.h), and, when
// the engine state can be reached, no subnormal number stored in it. Now
// and then a loud burst and then a long silence in fixed blocks is timed, to
// catch the slowdown that subnormal arithmetic brings.
#pragma once

#include <cstdint>
#include <string>

#include "output_bound.h"
#include "plugin_under_test.h"

namespace keldarro::reliability {

struct LongRunOptions {
  float sampleRate;
  double seconds;  // of audio
  uint64_t seed;
};

struct SilenceTiming {
  // Each silent block's time over that of a block of full-scale noise
  // through a second instance with the same settings, processed just before
  // it: the median over 16 consecutive silent blocks, for the 16 where it
  // was largest.
  double windowFactor = 0.0;
  // The same ratio for the single slowest silent block; preemption by other
  // processes shows here, so it is reported, not judged.
  double worstBlockFactor = 0.0;
  int phases = 0;
};

struct LongRunResult {
  std::string problem;  // the first broken expectation, or ""
  int64_t frames = 0;
  int64_t calls = 0;
  int64_t nonFiniteInputs = 0;
  double wallSeconds = 0.0;
  double largestOutput = 0.0;
  OutputBound bound{};
  SilenceTiming silence;
};

// Output gains are automated within ±kLargestRunGain, so the bound holds
// for that gain; every other parameter also gets values far out of range.
constexpr double kLargestRunGain = 2.0;

// The limit on SilenceTiming::windowFactor in the long runs. Silent blocks
// take as long as noisy ones through the twin (1.00 to 1.04 times here, with
// other processes busy on the machine). With the engine's flushes and input
// guard taken out, the subnormal tail of the DC blocker and stage A makes
// them 1.36 to 1.48 times as long; the check of the state after every call
// catches that exactly, this one by its cost.
constexpr double kSilenceTimeFactor = 1.3;

LongRunResult longRun(const PluginUnderTest& plugin, const LongRunOptions& options);

// One line of figures for the report.
std::string describe(const LongRunOptions& options, const LongRunResult& result);

}  // namespace keldarro::reliability
