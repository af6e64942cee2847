// Keldarro without a plug-in format: the engine and how it is seeded, the six
// parameters and their texts, the 24-byte state, the sample rate and the
// rules for bad values. Every format's adapter holds one of these per
// instance and translates its host's calls into these.
#pragma once

#include <cstdint>

#include "engine.h"
#include "parameter_table.h"
#include "state_chunk.h"

namespace keldarro {

class KeldarroCore {
 public:
  // Seeds the engine's generators from the C library's rand(), left first.
  KeldarroCore();

  // False, with nothing changed, for a rate that is not accepted
  // (sample_rate_rule.h); the rate is rounded to 32 bits first.
  bool setSampleRate(double rate);
  // kDefaultSampleRate until a rate is accepted.
  double sampleRate() const { return sampleRate_; }

  // A NaN would make the curve resampler's phase NaN for the rest of the
  // instance's life, so it is refused; infinite and out-of-range values are
  // stored as they come. Indices outside 0 .. 5 are ignored.
  void setParameter(int32_t index, float value);
  // The stored value; 0 for an index outside 0 .. 5. Safe on any thread.
  float parameter(int32_t index) const { return engine_.parameters().get(index); }

  // The display text of the stored value into `text`, which holds
  // kParameterTextLength + 1 characters; nothing is written for a bad index.
  void parameterText(int32_t index, char* text) const;
  // The display text of any value, as parameterText writes it.
  static void valueText(float value, char* text);
  // Reads a display text back: the value it gives shows as the same text
  // again. Spaces around the number are allowed; anything else that is not
  // a number, and NaN, gives false with `value` untouched.
  static bool parseParameterText(const char* text, float& value);

  // Writes the stored values into `block`, which holds kStateChunkSize bytes.
  void saveState(unsigned char* block) const;
  // Loads every parameter clamped to 0 .. 1; a null or short block gives false
  // and changes nothing.
  bool loadState(const void* block, int32_t byteSize);

  // One block of frames at the current rate: 32-bit samples take the dithered
  // path, 64-bit samples the undithered one. Inputs and outputs may be the same
  // arrays. With frames to process, a missing buffer makes the call a no-op;
  // a call of no frames still reaches the engine, which moves its glides on.
  void process(const float* const* inputs, float* const* outputs, int32_t frames);
  void process(const double* const* inputs, double* const* outputs, int32_t frames);

  const EngineState& engineState() const { return engine_.state(); }

 private:
  Engine engine_;
  float sampleRate_;
};

}  // namespace keldarro
