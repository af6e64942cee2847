// Stand-in for the format-free core while it is being written: the same
// names over the engine, the parameters and the state chunk.
#pragma once

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine.h"
#include "float2string.h"
#include "state_chunk.h"

namespace keldarro {

constexpr int kParameterTextLength = 8;

// The array size is fixed by kNumParameters, so a surplus row fails to compile, but a missing one
// compiles as a row with null texts and a default of 0.
struct ParameterSpec {
  const char* name;
  const char* symbol;
  const char* label;
  float defaultValue;
};
inline constexpr ParameterSpec kParameterSpecs[kNumParameters] = {
    {"Cutoff", "cutoff", "", kDefaultCutoff},       {"Over", "over", "", kDefaultOver},
    {"Under", "under", "", kDefaultUnder},          {"Meltdwn", "meltdown", "", kDefaultMeltdown},
    {"Drive", "drive", "", kDefaultDrive},          {"Output", "output", "", kDefaultOutput}};

class KeldarroCore {
 public:
  // Random integers come from std::rand, whose sequence is shared by the whole process, so several
  // instances draw from the same one.
  KeldarroCore() : engine_([] { return std::rand(); }) {}
  bool setSampleRate(double rate) {
    // NaN needs the isfinite test, since both range comparisons are false for it. A refused rate
    // leaves the previous one in force.
    if (!std::isfinite(rate) || rate < 1000.0 || rate > 1e7) return false;
    rate_ = rate;
    return true;
  }
  double sampleRate() const { return rate_; }
  void setParameter(int32_t index, float value) {
    // A NaN is dropped and the stored value stays; range is not checked here, and the VST 3
    // callers clamp to 0..1 beforehand.
    if (!std::isnan(value)) engine_.parameters().set(index, value);
  }
  float parameter(int32_t index) const { return engine_.parameters().get(index); }
  static void formatParameterValue(float value, char* text) { float2string(value, text, kParameterTextLength); }
  // The whole text must be one number, with trailing spaces allowed: "0.5 " gives 0.5, "0.5x"
  // fails and leaves value untouched. strtod also accepts "nan", so callers must test for it.
  static bool parseParameterText(const char* text, float& value) {
    if (text == nullptr) return false;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text) return false;
    while (*end == ' ') ++end;
    if (*end != '\0') return false;
    value = static_cast<float>(v);
    return true;
  }
  void saveState(unsigned char* block) const { writeStateChunk(engine_.parameters(), block); }
  bool loadState(const void* block, int32_t size) { return readStateChunk(block, size, engine_.parameters()); }
  void process(const float* const* in, float* const* out, int32_t frames) {
    // The rate goes along with each call, so a new one takes effect from the next piece.
    engine_.processReplacing(in, out, frames, static_cast<float>(rate_));
  }
  void process(const double* const* in, double* const* out, int32_t frames) {
    engine_.processDoubleReplacing(in, out, frames, static_cast<float>(rate_));
  }
  const EngineState& engineState() const { return engine_.state(); }

 private:
  Engine engine_;
  double rate_ = 44100.0;
};

}  // namespace keldarro
