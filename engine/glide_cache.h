// What the glide of a call keeps for the next ones: the frames' glide
// quotients and the curve reaches of the last rates. Each frame's glided
// values are w · end + f · start with f = remaining / frames, the frames of
// the call after the frame over the call's frame count: f is the one costly
// part (a division a frame), and it follows from the frame count alone, so a
// host's fixed block size finds it worked out whatever its settings do. The
// rest costs a few multiplies and is worked out in every call; keeping it
// too would make each call read many rows more than it writes (what costs
// most where many instances share the caches).
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/curve_resampler.h"
#include "engine/engine_state.h"
#include "engine/math_policies.h"
#include "engine/word_lanes.h"

namespace keldarro {

// The six glided values, in the order of their rows in a run (ControlRun).
constexpr int kGlides = 6;

inline uint64_t bitsOf(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// Whether a steady pair (start and end the same bits) glides to its very
// value at every frame of a call of so many frames, as found the last time
// each glided value was steady: w · v + f · v rounds back to v at every
// frame for many values and frame counts, and wobbles in the last bit for
// the others. It follows from the value and the frame count alone.
class SteadyGlides {
 public:
  enum class Found : uint8_t { kNotYet, kSame, kVaries };

  Found found(int glide, uint64_t bits, int32_t frames) const {
    const Entry& e = entries_[glide];
    return e.bits == bits && e.frames == frames ? e.found : Found::kNotYet;
  }
  void note(int glide, uint64_t bits, int32_t frames, Found found) { entries_[glide] = {bits, frames, found}; }

 private:
  struct Entry {
    uint64_t bits = 0;
    int32_t frames = -1;
    Found found = Found::kNotYet;
  };
  Entry entries_[kGlides];
};

class GlideCache {
 public:
  // Calls up to this many frames keep their quotients; longer ones divide
  // frame by frame.
  static constexpr int32_t kFrames = 4096;
  // The control pass goes two frames at a time: one more than the call.
  static constexpr int32_t kCapacity = kFrames + 2;

  // Whether the quotients held are those of a call of `frames` frames.
  bool holds(int32_t frames) const { return frames == frames_; }

  // Notes a call of `frames` frames as the one whose quotients are held: the
  // caller fills them in where the call is short enough, and they count as
  // held from now.
  void remember(int32_t frames) { frames_ = frames <= kFrames ? frames : -1; }

  bool fits(int32_t frames) const { return frames <= kFrames; }

  // The quotients from frame `first` of the call on; for a call too long to
  // keep, whose quotients hold nothing for the next one, a run's from its
  // start (the caller then asks with first = 0 for every run).
  double* quotients(int32_t first) { return &quotients_[first]; }

  // Whether the last call had these very glide pairs and as many frames: a
  // call of one run then finds its glided values in the run's rows still
  // (what a steady setting in a host's small fixed block size gives, call
  // after call). Compared as bits: a NaN pair is the same pair again, and
  // -0.0 is not 0.0.
  bool sameCall(const EngineState& s, int32_t frames) const {
    double key[kKeySize];
    keyOf(s, key);
    return frames == callFrames_ && sameBits(key, key_);
  }
  void noteCall(const EngineState& s, int32_t frames) {
    keyOf(s, key_);
    callFrames_ = frames;
  }

  SteadyGlides& steady() { return steady_; }

  // The reaches of the last curve rates, which a steady Cutoff gives call
  // after call: one memory per encoding, since an engine keeps to one.
  template <typename Math>
  CurveReachCache<Math>& reaches() {
    if constexpr (std::is_same_v<Math, FusedMath>)
      return fusedReaches_;
    else
      return baselineReaches_;
  }

 private:
  static constexpr int kKeySize = 2 * kGlides;

  static void keyOf(const EngineState& s, double* key) {
    const double values[kKeySize] = {s.cutoffStart, s.cutoffEnd, s.overStart,  s.overEnd,
                                     s.underStart,  s.underEnd,  s.meltdownStart, s.meltdownEnd,
                                     s.driveStart,  s.driveEnd,  s.outputStart,   s.outputEnd};
    std::memcpy(key, values, sizeof values);
  }

  // memcmp's answer without a call, which would have the caller save its
  // vector registers around it in every call of the engine.
  static bool sameBits(const double* a, const double* b) {
    WordLanes same = allWords(0xFFFFFFFFu);
    for (int i = 0; i < kKeySize; i += 2) same = same & equalWords(loadWords(a + i), loadWords(b + i));
    return allBitsSet(same);
  }

  double key_[kKeySize] = {};
  int32_t callFrames_ = -1;
  int32_t frames_ = -1;
  SteadyGlides steady_;
  CurveReachCache<BaselineMath> baselineReaches_;
  CurveReachCache<FusedMath> fusedReaches_;
  double quotients_[kCapacity];
};

}  // namespace keldarro
