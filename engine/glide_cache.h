// The glided values of a whole call, kept for the next one. They follow from
// the start and end of the six pairs and the call's frame count alone, so a
// call with the same pairs and as many frames (what a steady setting in a
// host's fixed block size gives, call after call) has these very values.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/engine_state.h"
#include "engine/word_lanes.h"

namespace keldarro {

class GlideCache {
 public:
  // Calls up to this many frames are kept; longer ones glide frame by frame.
  static constexpr int32_t kFrames = 512;
  // The control pass goes two frames at a time: one more than the call.
  static constexpr int32_t kCapacity = kFrames + 2;

  // One row per glided value and the curve reach, a fixed stride apart, so
  // that one pointer reaches them all.
  enum Row { kCutoff, kReach, kOver, kUnder, kMeltdown, kDrive, kOutput, kRows };
  struct Values {
    double rows[kRows][kCapacity];
  };

  // Whether the values held are this call's.
  bool holdsCall(const EngineState& s, int32_t frames) const {
    double key[kKeySize];
    keyOf(s, key);
    // Compared as bits: a NaN pair is the same pair again, and -0.0 is not 0.0.
    return frames == frames_ && sameBits(key, key_);
  }

  // Notes this call as the one whose values are held: the caller fills them
  // in where the call is short enough, and they count as held from now.
  void remember(const EngineState& s, int32_t frames) {
    keyOf(s, key_);
    frames_ = frames <= kFrames ? frames : -1;
  }

  bool fits(int32_t frames) const { return frames <= kFrames; }

  Values& values() { return values_; }

  // The same rows for a call too long to keep, which holds nothing for the
  // next one: a run's values at its start, one run after the other.
  Values& scratch() {
    frames_ = -1;
    return values_;
  }

 private:
  static constexpr int kKeySize = 12;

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
  int32_t frames_ = -1;
  Values values_;
};

}  // namespace keldarro
